// SPDX-License-Identifier: GPL-3.0-or-later
// The progress bar. A START run keeps the event loop waiting, so each visible
// step is painted synchronously. Only the strip that changed is painted: on
// X11 a repaint overlapping the previous one waits for the server, and a run
// makes about as many repaints as the bar is wide.
#include "ui/platform/ProgressBar.h"

#include <QPaintEvent>
#include <QPainter>
#include <QProxyStyle>
#include <qdrawutil.h>

namespace sc {

namespace {

constexpr int FrameWidth = 1;

// Keeps QProgressBar::setValue from repainting the whole bar by itself (it
// does so whenever a step exceeds a "chunk"); SetPosition paints instead.
class TNoChunkStyle : public QProxyStyle {
public:
    static constexpr int HugeChunk = 1 << 30;

    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        if (metric == PM_ProgressBarChunkWidth)
            return HugeChunk;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

} // namespace

TProgressBar::TProgressBar(QWidget* parent) : QProgressBar(parent)
{
    auto* style = new TNoChunkStyle();
    style->setParent(this);
    setStyle(style);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setRange(0, Maximum);
    setValue(0);
    setTextVisible(false);
}

QRect TProgressBar::GrooveRect() const { return rect().adjusted(FrameWidth, FrameWidth, -FrameWidth, -FrameWidth); }

int TProgressBar::FilledWidth(int position) const
{
    const qint64 span = qint64(maximum()) - minimum();
    if (span <= 0)
        return 0;
    return int(GrooveRect().width() * (qint64(position) - minimum()) / span);
}

QRect TProgressBar::StripBetween(int width1, int width2) const
{
    const QRect groove = GrooveRect();
    const int from = std::min(width1, width2);
    return QRect(groove.left() + from, groove.top(), std::abs(width2 - width1), groove.height());
}

void TProgressBar::SetPosition(int position)
{
    setValue(position);
    const int filled = FilledWidth(value());
    if (isVisible() && filled != paintedWidth_)
        repaint(StripBetween(paintedWidth_, filled));
}

void TProgressBar::paintEvent(QPaintEvent* event)
{
    const int filled = FilledWidth(value());
    if ((QRegion(StripBetween(paintedWidth_, filled)) - event->region()).isEmpty())
        paintedWidth_ = filled;

    QPainter painter(this);
    painter.setClipRegion(event->region());
    qDrawShadePanel(&painter, rect(), palette(), true, FrameWidth);
    const QRect groove = GrooveRect();
    painter.fillRect(QRect(groove.left(), groove.top(), filled, groove.height()), palette().brush(QPalette::Highlight));
    painter.fillRect(QRect(groove.left() + filled, groove.top(), groove.width() - filled, groove.height()),
                     palette().brush(QPalette::Window));
}

} // namespace sc
