// A result chart: one fast line series against 1000/T on a fixed 1..100
// bottom axis, with a linear or logarithmic left axis. The series keeps its
// own points; Qt Charts draws a copy rebuilt once when events run again, so
// adding a thousand points costs no chart work, and the Qt Charts objects
// are made only when the chart is first shown, so hidden pages cost nothing.
#pragma once

#include <QColor>
#include <QFrame>
#include <QLocale>
#include <QString>
#include <QVector>
#include <functional>

class QChart;
class QChartView;
class QLineSeries;
class QValueAxis;
class QLogValueAxis;
class QAbstractAxis;

namespace sc {

struct TChartPoint {
    double x;
    double y;
};

// The points of one curve, kept sorted by x; the y values are not ordered.
class TFastLineSeries {
public:
    // An empty series drawn in color; changed is called after every change.
    explicit TFastLineSeries(QColor color = Qt::black, std::function<void()> changed = {});
    // Adds (x, y) after every point whose x <= x (ties keep their arrival order).
    void AddPoint(double x, double y);
    // Removes every point.
    void Clear();
    // Number of points.
    int Count() const { return int(points_.size()); }
    // Point i, 0 <= i < Count(), in x order.
    TChartPoint Point(int i) const { return points_[i]; }
    // The series' line colour.
    QColor Color() const { return color_; }
    // All points in x order.
    const QVector<TChartPoint>& Points() const { return points_; }

private:
    QVector<TChartPoint> points_;
    QColor color_;
    std::function<void()> changed_;
};

struct TChartSettings {
    QString title;
    QString leftAxisTitle;
    bool logarithmic = false;
    QColor lineColor;
};

// The bottom axis: x = 1000/T, fixed.
inline constexpr double BottomAxisMin = 1;
inline constexpr double BottomAxisMax = 100;
inline constexpr const char* BottomAxisTitle = "Temperature [1000/K]";

// The locale a chart formats its labels in: the user's separators, and for a
// logarithmic chart exponents without leading zeros ("1.0e-3").
QLocale ChartLocale(bool logarithmic, const QLocale& base = QLocale::system());

// The label text of a logarithmic axis at value (whole decades read "1.0e+16",
// "1.0e-3"); mirrors the axis' configuration.
QString LogAxisLabel(double value, const QLocale& base = QLocale::system());

// The label format of a linear axis over min..max with ticks tickInterval
// apart: "#,##0.###" for the tick values (at most three decimals, trailing
// zeros dropped, thousands grouped by the locale).
QString LinearLabelFormat(double min, double max, double tickInterval);

// The label text of a linear axis at value for that range and interval;
// mirrors the axis' configuration.
QString LinearAxisLabel(double value, double min, double max, double tickInterval,
                        const QLocale& base = QLocale::system());

// A round tick interval (1, 2 or 5 times a power of ten) giving at most
// maxTicks intervals over span.
double NiceTickInterval(double span, int maxTicks);

// A boxed white panel holding the chart view. The view, its chart, axes and
// drawn copy are made on the first show (or when a caller asks for them);
// until then changes of the series cost nothing. A made chart that is hidden
// catches up with its series when it is shown again.
class TChart : public QFrame {
public:
    // A white chart without legend; drag to zoom, right click for the full view.
    TChart(const TChartSettings& settings, QWidget* parent);
    // The chart's one series.
    TFastLineSeries& Series() { return series_; }
    const TFastLineSeries& Series() const { return series_; }
    // Rebuilds the drawn copy and the left axis now if the series changed since
    // the last rebuild (normally this runs by itself when events run again);
    // does nothing before the view is made.
    void SyncNow();
    // Whether the shown picture waits for a rebuild: false while the view is
    // not made yet or the chart is hidden (it catches up when shown).
    bool IsDirty() const { return dirty_ && isVisible(); }
    // Whether the view and its chart have been made.
    bool IsBuilt() const { return view_ != nullptr; }
    // The view drawing the chart; makes it if not made yet.
    QChartView* View();
    // The drawn copy (points with y <= 0 are left out on a logarithmic axis);
    // makes the view if not made yet.
    QLineSeries* DrawnSeries();
    // The left axis (linear or logarithmic); makes the view if not made yet.
    QAbstractAxis* LeftAxis();
    // The bottom axis; makes the view if not made yet.
    QValueAxis* BottomAxis();
    // Restores the full view: bottom axis 1..100, left axis from the points.
    void ResetView();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Build();
    QChart* BuildChart();
    void MarkDirty();
    void Rebuild();
    void FitLeftAxis();
    QVector<QPointF> DrawablePoints() const;

    TChartSettings settings_;
    TFastLineSeries series_;
    QChartView* view_ = nullptr;
    QLineSeries* drawn_ = nullptr;
    QValueAxis* bottomAxis_ = nullptr;
    QValueAxis* linearAxis_ = nullptr;
    QLogValueAxis* logAxis_ = nullptr;
    bool dirty_ = false;
    bool syncQueued_ = false;
};

} // namespace sc
