// SPDX-License-Identifier: GPL-3.0-or-later
// The parameter box: QLineEdit's own drawing, or its frame with the elided text.
#include "ui/ParameterEdit.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

namespace sc {

namespace {

// QLineEdit's own space between its contents' rectangle and the text.
constexpr int LineEditTextMargin = 2;

} // namespace

TParameterEdit::TParameterEdit(QWidget* parent) : QLineEdit(parent) {}

QRect TParameterEdit::TextRoom() const
{
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    return contents.marginsRemoved(textMargins()).adjusted(LineEditTextMargin, 0, -LineEditTextMargin, 0);
}

QString TParameterEdit::ShownText() const
{
    const int room = TextRoom().width();
    if (fontMetrics().horizontalAdvance(text()) <= room)
        return text();
    return fontMetrics().elidedText(text(), Qt::ElideMiddle, room);
}

void TParameterEdit::paintEvent(QPaintEvent* event)
{
    // Editing, or a text that fits: the box as every other box.
    if (hasFocus() || ShownText() == text()) {
        QLineEdit::paintEvent(event);
        return;
    }
    QPainter painter(this);
    QStyleOptionFrame option;
    initStyleOption(&option);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    painter.drawText(TextRoom(), int(alignment() & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter, ShownText());
}

} // namespace sc
