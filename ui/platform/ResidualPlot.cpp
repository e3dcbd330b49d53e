// SPDX-License-Identifier: GPL-3.0-or-later
// The residual plot over QCustomPlot: one graph of markers without a line, a
// straight item along y = 0, and the vertical markers as straight items with
// text items on a layer behind the graph.
#include "ui/platform/ResidualPlot.h"

#include "ui/platform/AppPlatform.h"
#include "ui/platform/ChartScale.h"
#include "ui/platform/ChartShared.h"

#include <QFontMetrics>
#include <QVBoxLayout>
#include <qcustomplot.h>

#include <algorithm>
#include <cmath>

namespace sc {

namespace {

const QColor MarkerColor(0, 90, 200);
const QColor ZeroLineColor(120, 120, 120);
const QColor GridColor(225, 225, 225);
// Room beside the outermost points, as a fraction of their span.
constexpr double RangeMargin = 0.05;
// The left axis leaves this fraction above the largest |y|; it shows -1..1
// when no y is finite and away from 0 (none to scale to).
constexpr double HeadRoom = 1.15;
constexpr double EmptyHalfRange = 1.0;
// Below this half range the axis could not be drawn (QCustomPlot's own limit is near 1e-280).
constexpr double SmallestDrawnHalfRange = 1e-250;
// A label's text keeps this far from its box's edges; the labels stack this
// far apart in the strip above the plot area.
constexpr int LabelPadding = 2;
constexpr int LabelGap = 2;
// Beyond this fraction of the bottom axis a label lies left of its line, so
// that it stays inside the plot.
constexpr double LabelFlipFraction = 0.6;

void StyleAxis(QCPAxis* axis, const QString& title, const QFont& font)
{
    axis->setLabel(title);
    axis->setLabelFont(font);
    axis->setTickLabelFont(font);
    axis->setNumberFormat(QStringLiteral("g"));
    axis->grid()->setPen(QPen(GridColor, 0, Qt::SolidLine));
    axis->grid()->setZeroLinePen(Qt::NoPen);
}

} // namespace

TResidualPlot::TResidualPlot(const QString& xTitle, const QString& yTitle, QWidget* parent)
    : QFrame(parent), plot_(new QCustomPlot(this))
{
    setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(plot_);
    plot_->setBackground(Qt::white);
    StyleAxis(plot_->xAxis, xTitle, font());
    StyleAxis(plot_->yAxis, yTitle, font());
    QCPGraph* graph = plot_->addGraph();
    graph->setLineStyle(QCPGraph::lsNone);
    graph->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, MarkerColor, ChartMarkerSize));
    auto* zero = new QCPItemStraightLine(plot_);
    zero->point1->setCoords(0, 0);
    zero->point2->setCoords(1, 0);
    zero->setPen(QPen(ZeroLineColor, 1, Qt::DashLine));
    plot_->addLayer(MarkerLayerName, plot_->layer(QStringLiteral("main")), QCustomPlot::limBelow);
    FitRanges(0);
}

void TResidualPlot::SetPoints(const QVector<QPointF>& points, double leastHalfRange)
{
    points_ = points;
    QVector<double> x;
    QVector<double> y;
    for (const QPointF& p : points) {
        x.append(p.x());
        y.append(p.y());
    }
    plot_->graph(0)->setData(x, y);
    FitRanges(leastHalfRange);
    PlaceMarkerLabels();
    plot_->replot(QCustomPlot::rpQueuedReplot);
}

void TResidualPlot::SetMarkers(const QVector<TChartMarker>& markers)
{
    for (QCPAbstractItem* item : markerItems_)
        plot_->removeItem(item);
    markerItems_.clear();
    markerLabels_.clear();
    markers_ = markers;
    const QFont font = PixelFont(this->font().family(), ChartSmallPixelSize);
    for (const TChartMarker& marker : markers_) {
        auto* line = new QCPItemStraightLine(plot_);
        line->setLayer(MarkerLayerName);
        line->point1->setCoords(marker.x, 0);
        line->point2->setCoords(marker.x, 1);
        line->setPen(QPen(MarkerLineColor, 0, Qt::DashLine));
        auto* label = new QCPItemText(plot_);
        label->setLayer(MarkerLayerName);
        label->setText(marker.label);
        label->setFont(font);
        label->setColor(MarkerLabelTextColor);
        label->setBrush(MarkerLabelBackground);
        label->setPadding(QMargins(LabelPadding, LabelPadding, LabelPadding, LabelPadding));
        label->setClipToAxisRect(false);
        label->position->setTypeX(QCPItemPosition::ptPlotCoords);
        if (markerLabels_.isEmpty()) {
            label->position->setTypeY(QCPItemPosition::ptAxisRectRatio);
            label->position->setCoords(marker.x, 0);
        } else {
            // Above the previous label, whatever the plot's height.
            label->position->setTypeY(QCPItemPosition::ptAbsolute);
            label->position->setParentAnchorY(markerLabels_.back()->top);
            label->position->setCoords(marker.x, -LabelGap);
        }
        markerItems_ << line << label;
        markerLabels_ << label;
    }
    // A strip above the plot area holds the labels, one row each: they never cover a point.
    const int row = QFontMetrics(font).height() + 2 * LabelPadding + LabelGap;
    plot_->axisRect()->setMinimumMargins(QMargins(0, int(markers_.size()) * row + LabelGap, 0, 0));
    PlaceMarkerLabels();
    plot_->replot(QCustomPlot::rpQueuedReplot);
}

void TResidualPlot::PlaceMarkerLabels()
{
    const QCPRange range = plot_->xAxis->range();
    for (QCPItemText* label : markerLabels_) {
        const double x = label->position->key();
        // Not clipped to the plot area: a label whose line lies outside it is not drawn.
        label->setVisible(range.contains(x));
        const bool right = x < range.lower + LabelFlipFraction * range.size();
        label->setPositionAlignment(Qt::AlignBottom | (right ? Qt::AlignLeft : Qt::AlignRight));
    }
}

void TResidualPlot::Clear() { SetPoints({}); }

void TResidualPlot::FitRanges(double leastHalfRange)
{
    double xLo = 0;
    double xHi = 1;
    double largest = 0;
    if (!points_.isEmpty()) {
        const auto [lo, hi] = std::minmax_element(points_.begin(), points_.end(),
                                                  [](const QPointF& a, const QPointF& b) { return a.x() < b.x(); });
        const double span = std::max(hi->x() - lo->x(), std::fabs(hi->x()) * RangeMargin + RangeMargin);
        xLo = lo->x() - span * RangeMargin;
        xHi = hi->x() + span * RangeMargin;
        for (const QPointF& p : points_)
            if (std::isfinite(p.y()))
                largest = std::max(largest, std::fabs(p.y()));
    }
    double yHalf = std::max(largest * HeadRoom, leastHalfRange);
    if (!(yHalf > SmallestDrawnHalfRange))
        yHalf = EmptyHalfRange;
    yHalf = std::min(yHalf, LinearValueLimit);
    plot_->xAxis->setRange(xLo, xHi);
    plot_->yAxis->setRange(-yHalf, yHalf);
}

} // namespace sc
