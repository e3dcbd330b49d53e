// SPDX-License-Identifier: GPL-3.0-or-later
// The result chart's vertical markers: dashed lines across the plot area at
// given places of the bottom axis, each with a small label beside it, drawn
// on a layer of their own behind the runs. Each label takes the place beside
// its line, inside the plot area and apart from the other labels, that
// covers the least of the runs.
#include "ui/platform/AppPlatform.h"
#include "ui/platform/Chart.h"
#include "ui/platform/ChartShared.h"

#include <QFontMetrics>

#include <algorithm>
#include <cmath>
#include <limits>

namespace sc {

namespace {

// The labels keep this far from the plot area's edges, from their own line
// and from each other; their text has this padding.
constexpr int LabelInset = 4;
constexpr int LineGap = 3;
constexpr int LabelGap = 2;
constexpr int LabelPadding = 2;
// Heights tried for a label, this many pixels apart.
constexpr int LabelStep = 4;
// What a place costs beside the runs it covers (pixels of line): lying to
// the left of its line, lying across its own line, crossing another
// marker's line, and each pixel down from the top.
constexpr double LeftSideCost = 4;
constexpr double OwnLineCost = 200;
constexpr double OtherLineCost = 100;
constexpr double DepthCost = 0.05;

} // namespace

// The layerable that draws the markers (the chart lays them out).
class TChartMarkerLayer : public QCPLayerable {
public:
    TChartMarkerLayer(const TChart* chart, QCustomPlot* plot) : QCPLayerable(plot, MarkerLayerName), chart_(chart) {}

    // The markers' font.
    QFont Font() const { return PixelFont(chart_->font().family(), ChartSmallPixelSize); }

protected:
    void applyDefaultAntialiasingHint(QCPPainter* painter) const override
    {
        applyAntialiasingHint(painter, mAntialiased, QCP::aeOther);
    }

    // Drawn inside the plot area only.
    QRect clipRect() const override { return mParentPlot->axisRect()->rect(); }

    void draw(QCPPainter* painter) override
    {
        const QRect area = mParentPlot->axisRect()->rect();
        const QVector<TShownMarker> markers = chart_->ShownMarkers();
        // Every line first: a label crossing another marker's line stays legible.
        painter->setPen(QPen(MarkerLineColor, 0, Qt::DashLine));
        painter->setBrush(Qt::NoBrush);
        for (const TShownMarker& shown : markers)
            painter->drawLine(QLineF(shown.pixel, area.top(), shown.pixel, area.bottom()));
        painter->setFont(Font());
        for (const TShownMarker& shown : markers) {
            if (shown.labelBox.isEmpty())
                continue;
            painter->setPen(Qt::NoPen);
            painter->setBrush(MarkerLabelBackground);
            painter->drawRect(shown.labelBox);
            painter->setPen(MarkerLabelTextColor);
            painter->drawText(shown.labelBox, Qt::AlignCenter, shown.text);
        }
    }

private:
    const TChart* chart_;
};

void TChart::CreateMarkerLayer()
{
    // Behind the runs: the runs are drawn over the markers, never under them.
    plot_->addLayer(MarkerLayerName, plot_->layer(QStringLiteral("main")), QCustomPlot::limBelow);
    markerLayer_ = new TChartMarkerLayer(this, plot_);
}

void TChart::SetMarkers(const QVector<TChartMarker>& markers)
{
    markers_ = markers;
    if (plot_)
        Redraw();
}

QVector<TShownMarker> TChart::ShownMarkers() const
{
    QVector<TShownMarker> shown;
    if (markers_.isEmpty())
        return shown;
    const QCPAxis* bottom = Plot()->xAxis;
    const QRect inner = Plot()->axisRect()->rect().adjusted(LabelInset, LabelInset, -LabelInset, -LabelInset);
    QVector<int> inView;
    for (int i = 0; i < markers_.size(); ++i)
        if (bottom->range().contains(markers_[i].x))
            inView.append(i);
    std::stable_sort(inView.begin(), inView.end(), [&](int a, int b) { return markers_[a].x < markers_[b].x; });
    QVector<double> pixels;
    for (int i : inView)
        pixels.append(bottom->coordToPixel(markers_[i].x));
    if (inner.width() <= 0 || inner.height() <= 0) {
        for (qsizetype k = 0; k < inView.size(); ++k)
            shown.append({inView[k], pixels[k], QString(), QRect()});
        return shown;
    }

    const QFontMetrics metrics(markerLayer_->Font());
    const TPixelLines lines = PixelLines();
    QVector<QRect> taken;
    for (qsizetype k = 0; k < inView.size(); ++k) {
        const double pixel = pixels[k];
        const QString text =
            metrics.elidedText(markers_[inView[k]].label, Qt::ElideRight, inner.width() - 2 * LabelPadding);
        const QSize size(metrics.horizontalAdvance(text) + 2 * LabelPadding, metrics.height() + 2 * LabelPadding);
        // Right of the line, left of it, or (where neither has room) across it.
        const int right = int(std::ceil(pixel)) + LineGap;
        const int left = int(std::floor(pixel)) - LineGap - size.width();
        const int across = std::clamp(right, inner.left(), inner.right() + 1 - size.width());
        QRect best;
        double bestCost = std::numeric_limits<double>::infinity();
        for (int x : {right, left, across}) {
            const QRect column(x, inner.top(), size.width(), inner.height());
            if (!inner.contains(column))
                continue;
            double sideCost = x == left ? LeftSideCost : 0;
            for (qsizetype j = 0; j < pixels.size(); ++j)
                if (pixels[j] >= column.left() && pixels[j] <= column.right())
                    sideCost += j == k ? OwnLineCost : OtherLineCost;
            for (int y = inner.top(); y + size.height() <= inner.bottom() + 1; y += LabelStep) {
                const QRect box(QPoint(x, y), size);
                const double placeCost = sideCost + (y - inner.top()) * DepthCost;
                if (placeCost >= bestCost)
                    break; // lower places cost more still
                if (std::any_of(taken.begin(), taken.end(), [&](const QRect& other) {
                        return other.adjusted(-LabelGap, -LabelGap, LabelGap, LabelGap).intersects(box);
                    }))
                    continue;
                const double cost = placeCost + LineLengthIn(lines, QRectF(box), bestCost - placeCost);
                if (cost < bestCost) {
                    best = box;
                    bestCost = cost;
                }
            }
        }
        // No room left for this label: its line alone.
        if (!best.isNull())
            taken.append(best);
        shown.append({inView[k], pixel, best.isNull() ? QString() : text, best});
    }
    return shown;
}

} // namespace sc
