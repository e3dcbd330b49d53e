// The progress bar. A START run keeps the event loop waiting, so each visible
// step is painted synchronously.
#include "ProgressBar.h"

#include <QStyle>
#include <QStyleOptionProgressBar>

namespace sc {

TProgressBar::TProgressBar(QWidget* parent) : QProgressBar(parent)
{
    setRange(0, Maximum);
    setValue(0);
    setTextVisible(false);
}

int TProgressBar::FilledWidth(int position) const
{
    QStyleOptionProgressBar option;
    initStyleOption(&option);
    const int groove = style()->subElementRect(QStyle::SE_ProgressBarGroove, &option, this).width();
    const int span = maximum() - minimum();
    return span > 0 ? int(qint64(groove) * (position - minimum()) / span) : 0;
}

void TProgressBar::SetPosition(int position)
{
    setValue(position);
    // Qt may have repainted already; only a bar that still looks stale is drawn.
    if (isVisible() && FilledWidth(value()) != paintedWidth_)
        repaint();
}

void TProgressBar::paintEvent(QPaintEvent* event)
{
    paintedWidth_ = FilledWidth(value());
    QProgressBar::paintEvent(event);
}

} // namespace sc
