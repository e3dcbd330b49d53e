// SPDX-License-Identifier: GPL-3.0-or-later
// The result chart's hover readout: a vertical line at the pointer, a mark on
// the nearest shown point of each run and a label with their T, 1000/T and
// value, which stands in for the legend while it is shown.
#include "ui/platform/AppPlatform.h"
#include "ui/platform/Chart.h"
#include "ui/platform/ChartShared.h"
#include "ui/platform/NumberText.h"

#include <QLabel>

#include <algorithm>

namespace sc {

namespace {

// The hover readout's distance from the plot area's corner.
constexpr int ReadoutInset = 6;
const QString OverlayLayer = QStringLiteral("overlay");

} // namespace

void TChart::CreateReadout()
{
    readout_ = new QLabel(plot_);
    readout_->setObjectName(QStringLiteral("Readout"));
    readout_->setTextFormat(Qt::RichText);
    readout_->setFont(PixelFont(font().family(), ChartSmallPixelSize));
    readout_->setStyleSheet(QStringLiteral("QLabel { background: rgba(255,255,255,235); border: 1px solid #a0a0a0;"
                                           " padding: 2px 4px; color: black; }"));
    readout_->setAttribute(Qt::WA_TransparentForMouseEvents);
    readout_->hide();
}

void TChart::ShowReadout(const QPointF& at)
{
    QCPAxisRect* area = Plot()->axisRect();
    if (!area->rect().contains(at.toPoint()) || IsZooming() || ShownRunCount() == 0) {
        HideReadout();
        return;
    }
    const double x = Plot()->xAxis->pixelToCoord(at.x());
    const QString separator = ChartDecimalSeparator(locale());
    QStringList html;
    QStringList plain;
    RemoveReadoutMarks();
    Plot()->setCurrentLayer(OverlayLayer);
    auto* line = new QCPItemStraightLine(plot_);
    line->setPen(QPen(QColor(120, 120, 120), 0, Qt::DashLine));
    line->point1->setCoords(x, Plot()->yAxis->range().lower);
    line->point2->setCoords(x, Plot()->yAxis->range().upper);
    const bool several = ShownRunCount() > 1;
    for (int r = 0; r < shownPoints_.size(); ++r) {
        const QVector<QPointF>& points = shownPoints_[r];
        if (points.isEmpty())
            continue;
        auto it =
            std::lower_bound(points.begin(), points.end(), x, [](const QPointF& p, double v) { return p.x() < v; });
        if (it == points.end() || (it != points.begin() && x - (it - 1)->x() <= it->x() - x))
            --it;
        const QPointF nearest = *it;
        const QColor color = Plot()->graph(r)->pen().color();
        auto* mark = new QCPItemTracer(plot_);
        mark->setStyle(QCPItemTracer::tsCircle);
        mark->setSize(7);
        mark->setPen(QPen(color, 1.5));
        mark->position->setCoords(nearest.x(), nearest.y());
        const QString place =
            QStringLiteral("T = %1 K,  1000/T = %2")
                .arg(FormatGridNumber(1000.0 / nearest.x(), separator), FormatGridNumber(nearest.x(), separator));
        const QString value =
            QStringLiteral("%1 = %2").arg(settings_.leftAxisTitle, FormatGridNumber(nearest.y(), separator));
        if (several) {
            html << QStringLiteral("<span style=\"color:%1\">&#9632;</span> %2")
                        .arg(color.name(), Plot()->graph(r)->name().toHtmlEscaped());
            plain << Plot()->graph(r)->name();
        }
        html << place.toHtmlEscaped() << value.toHtmlEscaped();
        plain << place << value;
    }
    Plot()->setCurrentLayer(QStringLiteral("main"));
    readout_->setText(html.join(QStringLiteral("<br>")));
    readout_->setToolTip(QString());
    readout_->setProperty("plainText", plain.join(u'\n'));
    readout_->adjustSize();
    // In the upper corner away from the pointer; it names the runs in their
    // colours, so it stands in for the legend meanwhile.
    const QRect inner = area->rect().adjusted(ReadoutInset, ReadoutInset, -ReadoutInset, -ReadoutInset);
    const bool pointerLeft = at.x() < inner.center().x();
    const int leftEdge = pointerLeft ? inner.right() + 1 - readout_->width() : inner.left();
    readout_->move(std::max(inner.left(), leftEdge), inner.top());
    readout_->show();
    readout_->raise();
    if (Plot()->legend->visible()) {
        Plot()->legend->setVisible(false);
        Plot()->replot(QCustomPlot::rpQueuedRefresh);
    } else {
        Plot()->layer(OverlayLayer)->replot();
    }
}

void TChart::RemoveReadoutMarks()
{
    QList<QCPAbstractItem*> marks;
    for (int i = 0; i < Plot()->itemCount(); ++i)
        if (Plot()->item(i)->layer() == Plot()->layer(OverlayLayer))
            marks.append(Plot()->item(i));
    for (QCPAbstractItem* mark : marks)
        Plot()->removeItem(mark);
}

void TChart::HideReadout()
{
    if (!readout_ || !readout_->isVisible())
        return;
    readout_->hide();
    RemoveReadoutMarks();
    const bool legend = ShownRunCount() > 1;
    if (legend != Plot()->legend->visible()) {
        Plot()->legend->setVisible(legend);
        Redraw();
    } else if (isVisible()) {
        Plot()->layer(OverlayLayer)->replot();
    }
}

QString TChart::ReadoutText() const
{
    return readout_ && readout_->isVisible() ? readout_->property("plainText").toString() : QString();
}

} // namespace sc
