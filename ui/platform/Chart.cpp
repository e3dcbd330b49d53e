// The result chart over Qt Charts: own point storage, the chart view made on
// first show, a deferred rebuild of the drawn copy, axes fitted to the
// points, drag zoom and right-click reset.
#include "Chart.h"

#include <QChart>
#include <QChartView>
#include <QFont>
#include <QLineSeries>
#include <QLogValueAxis>
#include <QMouseEvent>
#include <QPalette>
#include <QPen>
#include <QResizeEvent>
#include <QShowEvent>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <limits>

namespace sc {

namespace {

constexpr int AxisFontPixelSize = 12;
constexpr const char* AxisFontFamily = "ＭＳ Ｐ明朝";
constexpr int LineWidth = 1;
// Labels the axes may carry at most: 433 px of height, 505 px of width.
constexpr int MaxLeftTicks = 8;
constexpr int MaxBottomTicks = 10;
constexpr int MaxLogLabels = 9;
// Decimals the "#,##0.###" picture shows at most.
constexpr int MaxLabelDecimals = 3;
// The log label picture at whole decades: "1.0e+16".
constexpr const char* LogLabelFormat = "%.1e";
constexpr int LogLabelPrecision = 1;
// Lowest decade a log axis may start at: 10^-307 is still a normal double.
constexpr int LowestLogDecade = -307;
constexpr int HighestLogDecade = 307;
constexpr double LogEndNudge = 1e-9;
constexpr double LinearEndNudge = 1e-9;
// Ranges shown while a series has nothing to draw.
constexpr double EmptyLinearMin = 0, EmptyLinearMax = 1;
constexpr double EmptyLogMin = 1, EmptyLogMax = 10;

QFont AxisFont()
{
    QFont font{QString::fromUtf8(AxisFontFamily)};
    font.setPixelSize(AxisFontPixelSize);
    return font;
}

void StyleAxis(QAbstractAxis* axis, const QString& title)
{
    axis->setTitleText(title);
    axis->setTitleFont(AxisFont());
    axis->setTitleBrush(Qt::black);
    axis->setLabelsFont(AxisFont());
    axis->setLabelsColor(Qt::black);
}

// Decimals needed to write multiples of interval, at most MaxLabelDecimals.
int IntervalDecimals(double interval)
{
    int decimals = 0;
    double scaled = interval;
    while (decimals < MaxLabelDecimals && std::fabs(scaled - std::round(scaled)) > 1e-9 * std::fabs(scaled)) {
        scaled *= 10;
        ++decimals;
    }
    return decimals;
}

int FloorToMultiple(int value, int step) { return int(std::floor(double(value) / step)) * step; }
int CeilToMultiple(int value, int step) { return int(std::ceil(double(value) / step)) * step; }

// The round decade steps a log axis may label: 1, 2, 5, 10, 20, 50 ...
int NextDecadeStep(int step)
{
    int power = 1;
    while (power * 10 <= step)
        power *= 10;
    const int m = step / power;
    return m == 1 ? 2 * power : m == 2 ? 5 * power : 10 * power;
}

// Labels a step of whole decades puts between the exponents low and high.
int DecadeLabels(double low, double high, int step)
{
    constexpr double slack = 1e-6; // the axis' logarithms are not exact
    return int(std::floor(high / step + slack) - std::ceil(low / step - slack)) + 1;
}

// The smallest round step of whole decades that labels low..high at most
// MaxLogLabels times.
int LogDecadeStep(double low, double high)
{
    int step = 1;
    while (DecadeLabels(low, high, step) > MaxLogLabels)
        step = NextDecadeStep(step);
    return step;
}

// Sets the base of a log axis so its labels fall on a readable number of
// whole decades of its current range (after a zoom).
void ApplyLogTicks(QLogValueAxis* axis)
{
    const double base = std::pow(10.0, LogDecadeStep(std::log10(axis->min()), std::log10(axis->max())));
    if (axis->base() != base)
        axis->setBase(base);
}

// Round ticks anchored at 0 and a "#,##0.###" label format for the axis'
// current range.
void ApplyLinearTicks(QValueAxis* axis, int maxTicks)
{
    const double interval = NiceTickInterval(axis->max() - axis->min(), maxTicks);
    axis->setTickAnchor(0);
    axis->setTickInterval(interval);
    axis->setLabelFormat(LinearLabelFormat(axis->min(), axis->max(), interval));
}

// The chart's drawing surface: Qt's view with an animated drag zoom, where a
// right click means the full view rather than one step out.
class TChartCanvas : public QChartView {
public:
    TChartCanvas(QChart* chart, std::function<void()> resetView, QWidget* parent)
        : QChartView(chart, parent), resetView_(std::move(resetView)) {}

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::RightButton) {
            event->accept();
            return;
        }
        QChartView::mousePressEvent(event);
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        chart()->setAnimationOptions(QChart::SeriesAnimations | QChart::GridAxisAnimations);
        if (event->button() == Qt::RightButton) {
            // Qt zooms out one step on a right click; here it means the full view.
            resetView_();
            event->accept();
            return;
        }
        QChartView::mouseReleaseEvent(event);
    }

private:
    std::function<void()> resetView_;
};

} // namespace

// --- number texts of the axes ---------------------------------------------

QLocale ChartLocale(bool logarithmic, const QLocale& base)
{
    QLocale locale = base;
    QLocale::NumberOptions options = QLocale::DefaultNumberOptions;
    if (logarithmic)
        options |= QLocale::OmitLeadingZeroInExponent;
    locale.setNumberOptions(options);
    return locale;
}

QString LogAxisLabel(double value, const QLocale& base)
{
    return ChartLocale(true, base).toString(value, 'e', LogLabelPrecision);
}

QString LinearLabelFormat(double min, double max, double tickInterval)
{
    // 'g' drops trailing zeros; its precision covers the integer digits of the
    // largest label plus the interval's decimals.
    // The digits before the point may be fewer than one (0.05 has -1).
    const double largest = std::max(std::fabs(min), std::fabs(max));
    const int integerDigits = largest > 0 ? int(std::floor(std::log10(largest))) + 1 : 1;
    return QStringLiteral("%.%1g").arg(std::max(1, integerDigits + IntervalDecimals(tickInterval)));
}

QString LinearAxisLabel(double value, double min, double max, double tickInterval, const QLocale& base)
{
    const int precision = LinearLabelFormat(min, max, tickInterval).mid(2).chopped(1).toInt();
    return ChartLocale(false, base).toString(value, 'g', precision);
}

double NiceTickInterval(double span, int maxTicks)
{
    if (!(span > 0) || maxTicks < 1)
        return 1;
    const double raw = span / maxTicks;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0})
        if (m * power >= raw * (1 - 1e-12))
            return m * power;
    return 10 * power;
}

// --- TFastLineSeries --------------------------------------------------------

TFastLineSeries::TFastLineSeries(QColor color, std::function<void()> changed)
    : color_(color), changed_(std::move(changed)) {}

void TFastLineSeries::AddPoint(double x, double y)
{
    auto after = std::upper_bound(points_.begin(), points_.end(), x,
                                  [](double value, const TChartPoint& p) { return value < p.x; });
    points_.insert(after, TChartPoint{x, y});
    if (changed_)
        changed_();
}

void TFastLineSeries::Clear()
{
    points_.clear();
    if (changed_)
        changed_();
}

// --- TChart -----------------------------------------------------------------

TChart::TChart(const TChartSettings& settings, QWidget* parent)
    : QFrame(parent), settings_(settings), series_(settings.lineColor, [this] { MarkDirty(); })
{
    setFrameShape(QFrame::Box);
    setFrameShadow(QFrame::Plain);
    setLineWidth(1);
    // White inside the box already before the view is made.
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);
}

QChart* TChart::BuildChart()
{
    auto* chart = new QChart();
    chart->setTitle(settings_.title);
    chart->legend()->hide();
    chart->setBackgroundBrush(Qt::white);
    chart->setBackgroundRoundness(0);
    chart->setPlotAreaBackgroundVisible(false);
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setLocalizeNumbers(true);
    chart->setLocale(ChartLocale(settings_.logarithmic));

    drawn_ = new QLineSeries(chart);
    drawn_->setPen(QPen(settings_.lineColor, LineWidth));
    chart->addSeries(drawn_);

    bottomAxis_ = new QValueAxis(chart);
    StyleAxis(bottomAxis_, QString::fromUtf8(BottomAxisTitle));
    bottomAxis_->setTickType(QValueAxis::TicksDynamic);
    bottomAxis_->setRange(BottomAxisMin, BottomAxisMax);
    ApplyLinearTicks(bottomAxis_, MaxBottomTicks);
    connect(bottomAxis_, &QValueAxis::rangeChanged, this, [this] { ApplyLinearTicks(bottomAxis_, MaxBottomTicks); });
    chart->addAxis(bottomAxis_, Qt::AlignBottom);
    drawn_->attachAxis(bottomAxis_);

    if (settings_.logarithmic) {
        logAxis_ = new QLogValueAxis(chart);
        StyleAxis(logAxis_, settings_.leftAxisTitle);
        logAxis_->setLabelFormat(QString::fromLatin1(LogLabelFormat));
        logAxis_->setRange(EmptyLogMin, EmptyLogMax);
        connect(logAxis_, &QLogValueAxis::rangeChanged, this, [this] { ApplyLogTicks(logAxis_); });
        chart->addAxis(logAxis_, Qt::AlignLeft);
        drawn_->attachAxis(logAxis_);
    } else {
        linearAxis_ = new QValueAxis(chart);
        StyleAxis(linearAxis_, settings_.leftAxisTitle);
        linearAxis_->setTickType(QValueAxis::TicksDynamic);
        // Grid lines lie between the labels: only the minor lines are drawn.
        linearAxis_->setGridLineVisible(false);
        linearAxis_->setMinorTickCount(1);
        linearAxis_->setMinorGridLineVisible(true);
        linearAxis_->setRange(EmptyLinearMin, EmptyLinearMax);
        connect(linearAxis_, &QValueAxis::rangeChanged, this, [this] { ApplyLinearTicks(linearAxis_, MaxLeftTicks); });
        ApplyLinearTicks(linearAxis_, MaxLeftTicks);
        chart->addAxis(linearAxis_, Qt::AlignLeft);
        drawn_->attachAxis(linearAxis_);
        // The theme dashes minor lines; these are the axis' only grid lines.
        linearAxis_->setMinorGridLinePen(linearAxis_->gridLinePen());
    }
    return chart;
}

void TChart::Build()
{
    if (view_)
        return;
    auto* view = new TChartCanvas(BuildChart(), [this] { ResetView(); }, this);
    // The view covers the whole panel and draws the same box itself: Qt sizes
    // the chart to the view's full size, frame included.
    view->setFrameShape(frameShape());
    view->setFrameShadow(frameShadow());
    view->setLineWidth(lineWidth());
    view->setBackgroundBrush(Qt::white);
    view->setRubberBand(QChartView::RectangleRubberBand);
    view->setFocusPolicy(focusPolicy());
    view->setGeometry(rect());
    view_ = view;
    // The first picture shows the points gathered while there was no view.
    Rebuild();
    // Made inside a shown panel, the view must be shown by hand.
    view->show();
}

QChartView* TChart::View()
{
    Build();
    return view_;
}

QLineSeries* TChart::DrawnSeries()
{
    Build();
    return drawn_;
}

QAbstractAxis* TChart::LeftAxis()
{
    Build();
    if (logAxis_)
        return logAxis_;
    return linearAxis_;
}

QValueAxis* TChart::BottomAxis()
{
    Build();
    return bottomAxis_;
}

void TChart::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
    Build();
    SyncNow(); // changes made while hidden, before the first paint
}

void TChart::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    if (view_)
        view_->setGeometry(rect());
}

void TChart::MarkDirty()
{
    if (!view_)
        return; // the build draws whatever the series holds then
    dirty_ = true;
    // A hidden chart catches up when it is shown again.
    if (syncQueued_ || !isVisible())
        return;
    syncQueued_ = true;
    QMetaObject::invokeMethod(this, [this] {
        syncQueued_ = false;
        if (isVisible())
            SyncNow();
    }, Qt::QueuedConnection);
}

QVector<QPointF> TChart::DrawablePoints() const
{
    QVector<QPointF> points;
    points.reserve(series_.Count());
    for (const TChartPoint& p : series_.Points()) {
        // A log axis cannot place y <= 0; Qt Charts would drop the whole curve.
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || (settings_.logarithmic && !(p.y > 0)))
            continue;
        points.append(QPointF(p.x, p.y));
    }
    return points;
}

void TChart::SyncNow()
{
    if (!view_ || !dirty_)
        return;
    Rebuild();
}

void TChart::Rebuild()
{
    dirty_ = false;
    view_->chart()->setAnimationOptions(QChart::NoAnimation);
    drawn_->replace(DrawablePoints());
    view_->chart()->zoomReset();
    bottomAxis_->setRange(BottomAxisMin, BottomAxisMax);
    FitLeftAxis();
}

void TChart::FitLeftAxis()
{
    double low = std::numeric_limits<double>::infinity();
    double high = -low;
    for (const QPointF& p : drawn_->points()) {
        low = std::min(low, p.y());
        high = std::max(high, p.y());
    }
    const bool empty = !(low <= high);
    if (logAxis_) {
        if (empty) {
            logAxis_->setRange(EmptyLogMin, EmptyLogMax);
            return;
        }
        int lowDecade = int(std::floor(std::log10(low)));
        int highDecade = int(std::ceil(std::log10(high)));
        if (highDecade == lowDecade)
            ++highDecade;
        // Ends on multiples of the step, so both carry a label.
        int step = 1;
        while (DecadeLabels(FloorToMultiple(lowDecade, step), CeilToMultiple(highDecade, step), step) > MaxLogLabels)
            step = NextDecadeStep(step);
        lowDecade = std::max(FloorToMultiple(lowDecade, step), LowestLogDecade);
        highDecade = std::min(CeilToMultiple(highDecade, step), HighestLogDecade);
        // Nudged outwards so that rounding in the axis' own logarithms cannot
        // drop the labels at the two ends.
        logAxis_->setRange(std::pow(10.0, lowDecade) * (1 - LogEndNudge), std::pow(10.0, highDecade) * (1 + LogEndNudge));
        logAxis_->setBase(std::pow(10.0, step));
        return;
    }
    if (empty) {
        linearAxis_->setRange(EmptyLinearMin, EmptyLinearMax);
        return;
    }
    if (high - low <= std::fabs(high) * 1e-12) {
        // One level only: give it a unit-wide band around it.
        low -= 0.5;
        high += 0.5;
    }
    const double interval = NiceTickInterval(high - low, MaxLeftTicks);
    // Qt steps from tick to tick by adding the interval; the nudge keeps the
    // last tick, a little above the rounded end, inside the range.
    const double nudge = interval * LinearEndNudge;
    linearAxis_->setRange(std::floor(low / interval) * interval - nudge, std::ceil(high / interval) * interval + nudge);
    ApplyLinearTicks(linearAxis_, MaxLeftTicks);
}

void TChart::ResetView()
{
    Build();
    view_->chart()->zoomReset();
    bottomAxis_->setRange(BottomAxisMin, BottomAxisMax);
    FitLeftAxis();
}

} // namespace sc
