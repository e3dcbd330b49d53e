// SPDX-License-Identifier: GPL-3.0-or-later
// The result chart over QCustomPlot: the series' own point storage by run,
// the plot built on first view, the deferred rebuild tied to visibility with
// the clamped full view, runs drawn as lines or as markers with error bars,
// and what the plot shows for those who check it.
#include "ui/platform/Chart.h"

#include "ui/platform/AppPlatform.h"
#include "ui/platform/ChartFooter.h"
#include "ui/platform/ChartPlotSurface.h"
#include "ui/platform/ChartScale.h"
#include "ui/platform/ChartShared.h"

#include <QFontMetricsF>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <vector>

namespace sc {

namespace {

constexpr int AxisFontPixelSize = 12;
constexpr const char* AxisFontFamily = "ＭＳ Ｐ明朝";
constexpr int TitlePixelSize = 12;
constexpr int LineWidth = 1;
// Each run of markers (a measured file) has its own shape: the first filled
// discs, the later ones outlines a little larger, so that a file at the same
// temperatures as another leaves the other's markers visible inside its own.
// Seven shapes against eight colours: a shape comes back in another colour.
struct TMarkerShape {
    QCPScatterStyle::ScatterShape shape;
    bool filled;
};
const TMarkerShape MarkerShapes[] = {{QCPScatterStyle::ssDisc, true},
                                     {QCPScatterStyle::ssSquare, false},
                                     {QCPScatterStyle::ssTriangle, false},
                                     {QCPScatterStyle::ssDiamond, false},
                                     {QCPScatterStyle::ssTriangleInverted, false},
                                     {QCPScatterStyle::ssCircle, false},
                                     {QCPScatterStyle::ssCross, false}};
constexpr int MarkerShapeCount = int(std::size(MarkerShapes));
constexpr double OutlineMarkerSize = ChartMarkerSize + 3;
// Error bars start clear of the marker; their whiskers are wider than any
// marker, so a bar shorter than the marker still shows as two caps across it.
constexpr double ErrorBarWhisker = OutlineMarkerSize + 3;
constexpr double ErrorBarClearance = 2;
const QColor GridColor(215, 215, 215);
// Ticks point outwards, as the labels hang off the axis.
constexpr int TickOutside = 4;
constexpr int SubTickOutside = 2;
// Blank space around the plot inside the box.
const QMargins PlotMargins(12, 4, 24, 10);
// The later runs' colours, the same on every chart: readable on white, apart
// from each other and from the red, blue, magenta and orange of first runs.
const QColor RunPalette[] = {QColor(0, 158, 115),   QColor(148, 103, 189), QColor(140, 86, 75), QColor(0, 0, 0),
                             QColor(204, 121, 167), QColor(0, 0, 128),     QColor(128, 128, 0), QColor(128, 128, 128)};
constexpr int RunPaletteSize = int(std::size(RunPalette));

// Neighbouring labels keep this many pixels apart.
constexpr double LabelGap = 6;

QFont AxisFont() { return PixelFont(QString::fromUtf8(AxisFontFamily), AxisFontPixelSize); }

// Whether labels keep apart on axis as it is laid out: along the bottom axis
// half of each neighbour's width and a gap, up the left one a line's height
// and half a gap, within their ticks' distance.
TLabelFit LabelsFitOn(const QCPAxis* axis)
{
    return [axis](const QVector<double>& ticks, const QVector<QString>& labels) {
        const bool across = axis->orientation() == Qt::Horizontal;
        if ((across ? axis->axisRect()->width() : axis->axisRect()->height()) <= 0)
            return true; // not laid out yet
        const QFontMetricsF metrics(axis->tickLabelFont());
        for (qsizetype i = 1; i < ticks.size() && i < labels.size(); ++i) {
            const double apart = std::fabs(axis->coordToPixel(ticks[i]) - axis->coordToPixel(ticks[i - 1]));
            const double needed =
                across
                    ? (metrics.horizontalAdvance(labels[i - 1]) + metrics.horizontalAdvance(labels[i])) / 2 + LabelGap
                    : metrics.height() + LabelGap / 2;
            if (apart < needed)
                return false;
        }
        return true;
    };
}

// A dashed line once the palette has been used up.
Qt::PenStyle RunPenStyle(int r)
{
    if (r == 0)
        return Qt::SolidLine;
    const int cycle = (r - 1) / RunPaletteSize;
    return cycle % 2 ? Qt::DashLine : Qt::SolidLine;
}

// label, or label with the first " (n)", n >= 2, that no name in taken has.
QString UnusedName(const QString& label, const QVector<QString>& taken)
{
    if (label.isEmpty() || !taken.contains(label))
        return label;
    for (int n = 2;; ++n)
        if (const QString name = QStringLiteral("%1 (%2)").arg(label).arg(n); !taken.contains(name))
            return name;
}

// Whether x has a place on the fixed bottom axis (a NaN has none): a point
// without one is never drawn, so the note counts it and the left axis leaves
// it out.
bool IsOnBottomAxis(double x) { return x >= BottomAxisMin && x <= BottomAxisMax; }

// The values the left axis' full view takes in: the points on the bottom
// axis, and the ends of their error bars (on a log axis those above 0).
std::vector<double> ValuesToFit(const QVector<TChartPoint>& points, bool logarithmic)
{
    std::vector<double> values;
    values.reserve(size_t(points.size()));
    for (const TChartPoint& p : points) {
        if (std::isnan(p.yError) || !IsOnBottomAxis(p.x))
            continue;
        values.push_back(p.y + p.yError);
        if (const double lower = p.y - p.yError; !logarithmic || lower > 0)
            values.push_back(lower);
    }
    return values;
}

// How far the error bar of p reaches down and up from y: its uncertainty,
// down no further than the axis' lowest value on a log axis (where y - yError
// may have no place); NaN for a point without one.
QCPErrorBarsData ErrorBarOf(const TChartPoint& p, double lowest, bool logarithmic)
{
    if (std::isnan(p.yError))
        return QCPErrorBarsData(std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN());
    const bool clipped = logarithmic && !(p.y - p.yError >= lowest);
    return QCPErrorBarsData(clipped ? p.y - lowest : p.yError, p.yError);
}

void StyleAxis(QCPAxis* axis, const QString& title)
{
    axis->setLabel(title);
    axis->setLabelFont(AxisFont());
    axis->setLabelColor(Qt::black);
    axis->setTickLabelFont(AxisFont());
    axis->setTickLabelColor(Qt::black);
    // The labels are written whole by the tickers: no typeset powers of ten.
    axis->setNumberFormat(QStringLiteral("g"));
    axis->setTickLength(0, TickOutside);
    axis->setSubTickLength(0, SubTickOutside);
    axis->grid()->setPen(QPen(GridColor, 0, Qt::SolidLine));
    axis->grid()->setSubGridPen(QPen(GridColor, 0, Qt::SolidLine));
    axis->grid()->setZeroLinePen(Qt::NoPen);
}

} // namespace

// --- TFastLineSeries --------------------------------------------------------

TFastLineSeries::TFastLineSeries(QColor color, std::function<void()> changed)
    : color_(color), changed_(std::move(changed))
{
}

void TFastLineSeries::Changed()
{
    if (changed_)
        changed_();
}

void TFastLineSeries::BeginRun(const QString& label, TRunStyle style)
{
    if (!runSizes_.isEmpty() && runSizes_.last() == 0) {
        runLabels_.removeLast();
        runStyles_.removeLast();
    } else {
        runSizes_.append(0);
    }
    runLabels_.append(UnusedName(label, runLabels_));
    runStyles_.append(style);
    Changed();
}

void TFastLineSeries::AddPoint(double x, double y) { AddPoint(x, y, std::numeric_limits<double>::quiet_NaN()); }

void TFastLineSeries::AddPoint(double x, double y, double T)
{
    AddPoint(x, y, T, std::numeric_limits<double>::quiet_NaN());
}

void TFastLineSeries::AddPoint(double x, double y, double T, double yError)
{
    if (runSizes_.isEmpty()) {
        runLabels_.append(QString());
        runStyles_.append(TRunStyle::Line);
        runSizes_.append(0);
    }
    points_.append(TChartPoint{x, y, int(runSizes_.size()) - 1, T, yError});
    ++runSizes_.last();
    Changed();
}

const QVector<TChartPoint>& TFastLineSeries::Points() const
{
    if (sortedCount_ < points_.size()) {
        // Ascending x, a NaN after everything; stable, so a point lands after
        // every earlier point whose x is not above its own.
        const auto before = [](const TChartPoint& a, const TChartPoint& b) {
            return (!std::isnan(a.x) && std::isnan(b.x)) || a.x < b.x;
        };
        const auto tail = points_.begin() + sortedCount_;
        std::stable_sort(tail, points_.end(), before);
        std::inplace_merge(points_.begin(), tail, points_.end(), before);
        sortedCount_ = points_.size();
    }
    return points_;
}

void TFastLineSeries::Clear()
{
    points_.clear();
    sortedCount_ = 0;
    runLabels_.clear();
    runStyles_.clear();
    runSizes_.clear();
    Changed();
}

QColor RunColor(const QColor& first, int r) { return r == 0 ? first : RunPalette[(r - 1) % RunPaletteSize]; }

// --- TChart: set-up, the plot and its deferred rebuild --------------------------

TChart::TChart(const TChartSettings& settings, QWidget* parent)
    : QFrame(parent), settings_(settings), series_(settings.lineColor, [this] { MarkDirty(); })
{
    setFrameShape(QFrame::Box);
    setFrameShadow(QFrame::Plain);
    setLineWidth(1);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);
    CreateZoomAnimation();
    UseOwnImageFiles();
}

TChart::~TChart() = default;

void TChart::BuildPlot()
{
    plot_ = new TPlotSurface(this, this);
    plot_->setGeometry(contentsRect());
    plot_->setBackground(Qt::white);
    plot_->setNoAntialiasingOnDrag(false);
    plot_->setFocusPolicy(Qt::NoFocus);
    // The plot keeps a locale of its own; the labels follow the chart's.
    plot_->setLocale(locale());
    connect(plot_, &QCustomPlot::afterReplot, this, [this] { ++drawCount_; });

    auto* title = new QCPTextElement(plot_, settings_.title, PixelFont(font().family(), TitlePixelSize));
    title->setTextColor(Qt::black);
    plot_->plotLayout()->insertRow(0);
    plot_->plotLayout()->addElement(0, 0, title);
    plot_->plotLayout()->setRowSpacing(0);
    plot_->plotLayout()->setMargins(PlotMargins);

    QCPAxis* bottom = plot_->xAxis;
    StyleAxis(bottom, QString::fromUtf8(BottomAxisTitle));
    bottom->setTicker(QSharedPointer<QCPAxisTicker>(new TLinearTicker(MaxBottomLabels, LabelsFitOn(bottom))));
    bottom->setSubTicks(false);
    bottom->setRange(BottomAxisMin, BottomAxisMax);

    QCPAxis* left = plot_->yAxis;
    StyleAxis(left, settings_.leftAxisTitle);
    if (settings_.logarithmic) {
        left->setScaleType(QCPAxis::stLogarithmic);
        left->setTicker(QSharedPointer<QCPAxisTicker>(new TLogTicker(MaxLogLabels, LabelsFitOn(left))));
        left->setSubTicks(true);
        left->setRange(1, 10);
    } else {
        left->setTicker(QSharedPointer<QCPAxisTicker>(new TLinearTicker(MaxLeftLabels, LabelsFitOn(left))));
        // Grid lines lie between the labels: only the minor lines are drawn.
        left->setSubTicks(true);
        left->grid()->setPen(Qt::NoPen);
        left->grid()->setSubGridVisible(true);
        left->setRange(0, 1);
    }

    // The legend is the footer's, under the plot area.
    plot_->legend->setVisible(false);
    plot_->setAutoAddPlottableToLegend(false);

    CreateFooter();
    CreateMarkerLayer();
    CreateReadout();
    // Built after the chart was shown, the plot is not shown with it.
    plot_->show();
}

QCustomPlot* TChart::Plot() const
{
    // Four charts of QCustomPlot cost the window a sixth of its start-up, and
    // three of them are hidden then: each is built when it is first shown or
    // asked for. Building changes nothing a caller can see.
    if (!plot_)
        const_cast<TChart*>(this)->BuildPlot();
    return plot_;
}

QRect TChart::PlotArea() const { return Plot()->axisRect()->rect(); }

QCPRange TChart::BottomRange() const { return Plot()->xAxis->range(); }
QCPRange TChart::LeftRange() const { return Plot()->yAxis->range(); }

QStringList TChart::BottomLabels() const { return Plot()->xAxis->tickVectorLabels().toList(); }
QStringList TChart::LeftLabels() const { return Plot()->yAxis->tickVectorLabels().toList(); }

QVector<QPointF> TChart::RunLine(int r) const
{
    QVector<QPointF> line;
    if (r >= Plot()->graphCount())
        return line;
    for (const QCPGraphData& point : *Plot()->graph(r)->data())
        line.append(QPointF(point.key, point.value));
    return line;
}

QColor TChart::LineColor(int r) const { return r < Plot()->graphCount() ? Plot()->graph(r)->pen().color() : QColor(); }

bool TChart::IsRunJoined(int r) const
{
    return r < Plot()->graphCount() && Plot()->graph(r)->lineStyle() != QCPGraph::lsNone;
}

QVector<QCPRange> TChart::ErrorBars(int r) const
{
    QVector<QCPRange> bars;
    Plot();
    if (r >= errorBars_.size() || !errorBars_[r])
        return bars;
    const QVector<QPointF> line = RunLine(r);
    const QCPErrorBarsDataContainer& errors = *errorBars_[r]->data();
    for (qsizetype i = 0; i < line.size() && i < errors.size(); ++i)
        bars.append(QCPRange(line[i].y() - errors[i].errorMinus, line[i].y() + errors[i].errorPlus));
    return bars;
}

int TChart::ShownRunCount() const
{
    return int(std::count_if(shownPoints_.begin(), shownPoints_.end(), [](const auto& p) { return !p.isEmpty(); }));
}

bool TChart::IsDirty() const { return dirty_ && isVisible(); }

void TChart::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
    if (dirty_)
        SyncNow(); // changes made while hidden, before the first paint
    else
        Redraw();
}

void TChart::hideEvent(QHideEvent* event)
{
    QFrame::hideEvent(event);
    LandZoom();
    ForgetPointer();
}

void TChart::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    if (!plot_)
        return;
    plot_->setGeometry(contentsRect());
    // The plot chose its labels for its former size: once more for this one.
    Redraw();
}

void TChart::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    if (event->type() == QEvent::LocaleChange && plot_) {
        plot_->setLocale(locale());
        Redraw(); // the labels follow the locale
    }
}

void TChart::MarkDirty()
{
    dirty_ = true;
    // A hidden chart catches up when it is shown again.
    if (syncQueued_ || !isVisible())
        return;
    syncQueued_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            syncQueued_ = false;
            if (isVisible())
                SyncNow();
        },
        Qt::QueuedConnection);
}

void TChart::SyncNow()
{
    if (!dirty_ || !isVisible())
        return;
    Rebuild();
}

void TChart::Rebuild()
{
    dirty_ = false;
    animation_->stop();
    HideReadout();
    const bool logarithmic = settings_.logarithmic;
    std::vector<double> values;
    values.reserve(size_t(series_.Count()));
    int offBottomAxis = 0;
    for (const TChartPoint& p : series_.Points()) {
        if (IsOnBottomAxis(p.x))
            values.push_back(p.y);
        else
            ++offBottomAxis;
    }
    // The note counts the points left out; the view takes in the error bars too.
    const TAxisFit fit = logarithmic ? FitLogAxis(values) : FitLinearAxis(values);
    TAxisFit view = fit;
    if (std::vector<double> reach = ValuesToFit(series_.Points(), logarithmic); !reach.empty()) {
        reach.insert(reach.end(), values.begin(), values.end());
        view = logarithmic ? FitLogAxis(reach) : FitLinearAxis(reach);
    }
    fullLeft_ = QCPRange(view.lower, view.upper);

    const int runs = series_.RunCount();
    while (Plot()->graphCount() > runs)
        Plot()->removeGraph(Plot()->graphCount() - 1);
    while (Plot()->graphCount() < runs)
        Plot()->addGraph(Plot()->xAxis, Plot()->yAxis);
    QVector<QVector<double>> keys(runs), drawn(runs);
    QVector<QCPErrorBarsDataContainer> bars(runs);
    QVector<bool> hasBars(runs, false);
    shownPoints_ = QVector<QVector<QPointF>>(runs);
    shownErrors_ = QVector<QVector<double>>(runs);
    for (const TChartPoint& p : series_.Points()) {
        if (!IsOnBottomAxis(p.x))
            continue;
        const bool shown = IsDrawable(p.y, view, logarithmic);
        keys[p.run].append(p.x);
        // A point the axis cannot show leaves a gap in its run's line.
        drawn[p.run].append(shown ? p.y : std::numeric_limits<double>::quiet_NaN());
        bars[p.run].append(ErrorBarOf(p, view.lower, logarithmic));
        hasBars[p.run] = hasBars[p.run] || !std::isnan(p.yError);
        if (shown) {
            shownPoints_[p.run].append(QPointF(p.x, p.y));
            shownErrors_[p.run].append(p.yError);
        }
    }
    for (QCPErrorBars* old : errorBars_)
        if (old)
            Plot()->removePlottable(old);
    errorBars_ = QVector<QCPErrorBars*>(runs, nullptr);
    for (int r = 0; r < runs; ++r) {
        QCPGraph* graph = Plot()->graph(r);
        StyleRun(graph, r);
        graph->setData(keys[r], drawn[r], true);
        graph->setName(ChartRunName(series_.RunLabel(r), r));
        if (hasBars[r])
            errorBars_[r] = CreateErrorBars(graph, bars[r]);
    }
    UpdateFooter(fit.leftOut + offBottomAxis, logarithmic ? fit.nonPositive : 0);
    ApplyRanges(FullBottomRange(), FullLeftRange());
    Redraw();
    ViewChanged();
}

void TChart::StyleRun(QCPGraph* graph, int r) const
{
    const QColor color = RunColor(settings_.lineColor, r);
    graph->setPen(QPen(color, LineWidth, RunPenStyle(r)));
    if (series_.RunStyle(r) == TRunStyle::Markers) {
        graph->setLineStyle(QCPGraph::lsNone);
        int earlierMarkerRuns = 0;
        for (int k = 0; k < r; ++k)
            earlierMarkerRuns += series_.RunStyle(k) == TRunStyle::Markers;
        const TMarkerShape& marker = MarkerShapes[earlierMarkerRuns % MarkerShapeCount];
        graph->setScatterStyle(QCPScatterStyle(marker.shape, QPen(color, LineWidth),
                                               marker.filled ? QBrush(color) : QBrush(Qt::NoBrush),
                                               marker.filled ? ChartMarkerSize : OutlineMarkerSize));
    } else {
        graph->setLineStyle(QCPGraph::lsLine);
        graph->setScatterStyle(QCPScatterStyle::ssNone);
    }
}

QCPErrorBars* TChart::CreateErrorBars(QCPGraph* graph, const QCPErrorBarsDataContainer& bars)
{
    auto* errors = new QCPErrorBars(Plot()->xAxis, Plot()->yAxis);
    errors->setErrorType(QCPErrorBars::etValueError);
    errors->setPen(QPen(graph->pen().color(), LineWidth));
    errors->setWhiskerWidth(ErrorBarWhisker);
    errors->setSymbolGap(graph->scatterStyle().size() + ErrorBarClearance);
    errors->setData(QSharedPointer<QCPErrorBarsDataContainer>::create(bars));
    errors->setDataPlottable(graph);
    return errors;
}

void TChart::ApplyRanges(const QCPRange& bottom, const QCPRange& left)
{
    Plot()->xAxis->setRange(bottom);
    Plot()->yAxis->setRange(left);
}

void TChart::Redraw()
{
    if (isVisible())
        Plot()->replot(QCustomPlot::rpQueuedRefresh);
}

} // namespace sc
