// SPDX-License-Identifier: GPL-3.0-or-later
// The about box: layout, bevelled panel, keys and centring.
#include "ui/Unit2.h"

#include "ui/AppIdentity.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <qdrawutil.h>

TAboutBox* AboutBox = nullptr;

namespace sc {
namespace {

constexpr QSize AboutClientSize{298, 213};
constexpr int BevelWidth = 1;

QLabel* CreateAboutLabel(QWidget* parent, const char* name, const QString& text, const QRect& geometry)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(geometry);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

} // namespace

TBevelPanel::TBevelPanel(QWidget* parent) : QFrame(parent)
{
    // Children start at the panel's corner, inside the two bevels' 2 px.
    setFrameShape(QFrame::NoFrame);
}

void TBevelPanel::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    const QRect outer = rect();
    const QRect inner = outer.adjusted(BevelWidth, BevelWidth, -BevelWidth, -BevelWidth);
    qDrawShadePanel(&painter, outer, palette(), true, BevelWidth);
    qDrawShadePanel(&painter, inner, palette(), false, BevelWidth);
}

} // namespace sc

TAboutBox::TAboutBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("バージョン情報"));
    setWindowIcon(sc::ApplicationIcon());
    setFont(sc::WindowFont());
    setFixedSize(sc::AboutClientSize);
    setModal(true);

    Panel1 = new sc::TBevelPanel(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(8, 8, 281, 161);

    ProgramIcon = new QLabel(Panel1);
    ProgramIcon->setObjectName(QStringLiteral("ProgramIcon"));
    ProgramIcon->setGeometry(8, 8, 65, 57);
    ProgramIcon->setScaledContents(true);
    ProgramIcon->setPixmap(sc::ApplicationIcon());

    ProductName = sc::CreateAboutLabel(Panel1, "ProductName", sc::ApplicationName(), {88, 16, 165, 14});
    Version = sc::CreateAboutLabel(Panel1, "Version", QStringLiteral("Version 1.0"), {88, 40, 165, 14});
    Copyright = sc::CreateAboutLabel(Panel1, "Copyright", QStringLiteral("Copyright (C) 2026 シリコン物性計算室"),
                                     {8, 80, 265, 14});
    Comments = sc::CreateAboutLabel(Panel1, "Comments", QStringLiteral("Comments"), {8, 104, 265, 48});
    Comments->setWordWrap(true);

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setGeometry(111, 180, 75, 25);
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &TAboutBox::OKButtonClick);
    OKButton->setFocus();
}

void TAboutBox::OKButtonClick() { accept(); }

void TAboutBox::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TAboutBox::showEvent(QShowEvent* event)
{
    const QScreen* shownOn = screen();
    if (shownOn)
        move(shownOn->geometry().center() - QPoint(width() / 2, height() / 2));
    QDialog::showEvent(event);
}
