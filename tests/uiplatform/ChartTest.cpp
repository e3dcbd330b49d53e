// SPDX-License-Identifier: GPL-3.0-or-later
// The result chart: the series' point order, runs and their names, one line
// and legend entry per run in the same colours on every chart, the legend
// and note beside the plot area, redraws tied to visibility, the clamped
// full view, the label pictures as the axes draw them (in three locales),
// the log ticks, the mouse's zoom, pan, reset and wheel, the keys, the hover
// readout and the context menu's pictures (at the size asked) and points;
// runs of markers with error bars, and vertical markers with their labels.
#include "ui/platform/Chart.h"

#include "base/Errors.h"
#include "tests/common/ModalBoxReader.h"
#include "ui/platform/AppPlatform.h"
#include "ui/platform/ChartScale.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>

#include <cmath>
#include <limits>

namespace {

constexpr int FirstT = 10, LastT = 1000;
constexpr int RowsPerRun = LastT - FirstT + 1;

sc::TChartSettings LinearSettings()
{
    return {QStringLiteral("Ef(T)"), QStringLiteral("Ef(T) [eV]"), false, QColor(255, 0, 0)};
}

sc::TChartSettings LogSettings()
{
    return {QStringLiteral("p(T)"), QStringLiteral("p(T) [cm^-3]"), true, QColor(255, 0, 255)};
}

// A run's points in sweep order: x = 1000/T for T = 10..1000.
void AddRun(sc::TFastLineSeries& series, double (*y)(int T))
{
    for (int T = FirstT; T <= LastT; ++T)
        series.AddPoint(1000.0 / T, y(T));
}

// A chart of the window's size, shown and exposed.
struct TShownChart {
    explicit TShownChart(const sc::TChartSettings& settings) : chart(settings, nullptr)
    {
        chart.resize(505, 433);
        chart.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chart));
    }
    // Brings the plot up to date and draws it (a shown chart draws at once),
    // as the event loop would.
    void Draw() { chart.SyncNow(); }
    sc::TChart chart;
};

// The widget that takes the chart's mouse: the plot, which fills its box
// (its corner lies outside the plot area, where no zoom rectangle reaches).
QWidget* Surface(const sc::TChart& chart) { return chart.childAt(chart.contentsRect().topLeft()); }

QPoint PlotPoint(const sc::TChart& chart, double fx, double fy)
{
    const QRect area = chart.PlotArea();
    return QPoint(area.left() + int(area.width() * fx), area.top() + int(area.height() * fy));
}

// The bottom axis (linear) maps the plot area's width onto its range.
double BottomValueAt(const sc::TChart& chart, double pixel)
{
    const QRect area = chart.PlotArea();
    return chart.BottomRange().lower + (pixel - area.left()) / area.width() * chart.BottomRange().size();
}

double BottomPixelOf(const sc::TChart& chart, double x)
{
    const QRect area = chart.PlotArea();
    return area.left() + (x - chart.BottomRange().lower) / chart.BottomRange().size() * area.width();
}

// The values a run's line draws (its breaks left out).
QVector<double> DrawnValues(const sc::TChart& chart, int r)
{
    QVector<double> values;
    for (const QPointF& p : chart.RunLine(r))
        if (!std::isnan(p.y()))
            values.append(p.y());
    return values;
}

void Drag(sc::TChart& chart, QPoint from, QPoint to)
{
    QWidget* surface = Surface(chart);
    QTest::mousePress(surface, Qt::LeftButton, {}, from);
    QTest::mouseMove(surface, (from + to) / 2);
    QTest::mouseMove(surface, to);
    QTest::mouseRelease(surface, Qt::LeftButton, {}, to);
}

// A pointer move without buttons (hover), delivered straight to the widget.
void Hover(QWidget* widget, QPoint at)
{
    QMouseEvent event(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

void Wheel(QWidget* widget, QPoint at, int delta)
{
    QWheelEvent event(at, widget->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
}

// The pixel boxes of an axis' labels as last drawn (its ticks' places, its
// label font's widths and height).
QList<QRectF> LabelBoxes(const QCPAxis* axis)
{
    const QFontMetricsF metrics(axis->tickLabelFont());
    const QVector<double> ticks = axis->tickVector();
    const QVector<QString> labels = axis->tickVectorLabels();
    QList<QRectF> boxes;
    for (qsizetype i = 0; i < ticks.size(); ++i) {
        const double at = axis->coordToPixel(ticks[i]);
        const double width = metrics.horizontalAdvance(labels[i]);
        boxes << (axis->orientation() == Qt::Horizontal
                      ? QRectF(at - width / 2, 0, width, metrics.height())
                      : QRectF(0, at - metrics.height() / 2, width, metrics.height()));
    }
    return boxes;
}

// Whether no two of boxes overlap, and no two texts are equal.
bool LabelsKeepApart(const QCPAxis* axis)
{
    const QList<QRectF> boxes = LabelBoxes(axis);
    for (qsizetype i = 1; i < boxes.size(); ++i)
        if (boxes[i].intersects(boxes[i - 1]))
            return false;
    const QVector<QString> labels = axis->tickVectorLabels();
    return QSet<QString>(labels.begin(), labels.end()).size() == labels.size();
}

// A name far too long for any legend column.
const QString LongName = QStringLiteral("measurement-of-sample-A17-annealed-at-450C-for-two-hours-then-quenched"
                                        "-in-water-run-3.txt");

// Whether pixel has about the hue of color (antialiased edges blend it with white).
bool HasHue(QRgb pixel, const QColor& color)
{
    const QColor c(pixel);
    if (c.hsvSaturationF() < 0.3)
        return false; // white, black, the grey of grid and text
    const int apart = std::abs(c.hsvHue() - color.hsvHue());
    return std::min(apart, 360 - apart) <= 12;
}

bool SameRange(const QCPRange& a, const QCPRange& b)
{
    return std::fabs(a.lower - b.lower) <= 1e-12 * std::fabs(b.size()) &&
           std::fabs(a.upper - b.upper) <= 1e-12 * std::fabs(b.size());
}

} // namespace

class ChartTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { sc::RegisterFontSubstitutes(); }
    void newPointGoesAfterEveryPointWithXNotAbove();
    void twoRunsKeepBothInXOrderWithTheirRuns();
    void aNameTakenIsNumbered();
    void eachRunIsALineAndTheLegendComesWithTheSecond();
    void laterRunsTakeDistinctColoursTheSameOnEveryChart();
    void legendStaysInTheChartBesideThePlot_data();
    void legendStaysInTheChartBesideThePlot();
    void hiddenChartDoesNotRedrawAndCatchesUpWhenShown();
    void neverShownChartBuildsNoPlotUntilShown();
    void changesAreDrawnOnceWhenEventsRun();
    void logChartLeavesGapsForNonPositiveValues();
    void fullViewKeepsEveryShowablePoint_data();
    void fullViewKeepsEveryShowablePoint();
    void pointsOffTheBottomAxisAreCountedAndNotFitted_data();
    void pointsOffTheBottomAxisAreCountedAndNotFitted();
    void readoutNumbers_data();
    void readoutNumbers();
    void scientificPicture_data();
    void scientificPicture();
    void linearPicture_data();
    void linearPicture();
    void axesDrawTheLabelsOfTheLocale_data();
    void axesDrawTheLabelsOfTheLocale();
    void logTicksStepByRoundDecadesWithMinorTicks_data();
    void logTicksStepByRoundDecadesWithMinorTicks();
    void dragZoomsAnimatedAndDoubleClickRestores();
    void otherButtonStopsARunningZoomAtOnce();
    void wheelZoomsAboutThePointerUpToTheFullView();
    void zoomStopsAtTheNarrowestDrawableRange();
    void logAxisKeepsThreeLabelsAtEveryZoom();
    void middleOrCtrlDragPans();
    void keysZoomPanAndOpenTheMenu();
    void hoverReadsTheNearestPointOfEachRun();
    void readoutStaysInsideAndReadsOnlyWhatIsInView();
    void contextMenuCopiesPointsAndPictures();
    void savedPicturesAreWholeFilesOfTheirFormat();
    void picturesDrawTheRunsOnlyInsideThePlotArea_data();
    void picturesDrawTheRunsOnlyInsideThePlotArea();
    void sizeDialogGivesThePictureItsSizeAndResolution();
    void failedSaveShowsTheErrorBoxAndWritesNothing();
    void markerRunIsDotsWithErrorBars();
    void eachMeasuredFileHasItsOwnMarkerAndShortBarsShowCaps();
    void markersStandApartBesideTheRuns();
};

void ChartTest::newPointGoesAfterEveryPointWithXNotAbove()
{
    sc::TFastLineSeries series(Qt::red);
    series.AddPoint(2, 10);
    series.AddPoint(1, 20);
    series.AddPoint(2, 30);
    QCOMPARE(series.Point(0).y, 20.0); // read in between: the later points merge in
    series.AddPoint(std::numeric_limits<double>::quiet_NaN(), 70);
    series.AddPoint(1, 40);
    series.AddPoint(1.5, 50);
    series.AddPoint(0.5, 60);
    const double expectedY[] = {60, 20, 40, 50, 10, 30, 70};
    QCOMPARE(series.Count(), 7);
    for (int i = 0; i < series.Count(); ++i)
        QCOMPARE(series.Point(i).y, expectedY[i]);
    QCOMPARE(series.Color(), QColor(Qt::red));
    QCOMPARE(series.RunCount(), 1); // an unnamed run
}

void ChartTest::twoRunsKeepBothInXOrderWithTheirRuns()
{
    sc::TFastLineSeries series;
    series.BeginRun(QStringLiteral("first"));
    series.BeginRun(QStringLiteral("START")); // still empty: renamed, not added
    AddRun(series, [](int T) { return double(T); });
    series.BeginRun(QStringLiteral("b.txt"));
    AddRun(series, [](int T) { return -double(T); });
    QCOMPARE(series.RunCount(), 2);
    QCOMPARE(series.RunLabel(0), QStringLiteral("START"));
    QCOMPARE(series.RunLabel(1), QStringLiteral("b.txt"));
    QCOMPARE(series.Count(), 2 * RowsPerRun);
    QCOMPARE(series.Point(0).x, 1.0);
    QCOMPARE(series.Point(series.Count() - 1).x, 100.0);
    for (int i = 0; i + 1 < series.Count(); i += 2) {
        // Two points at each x, the first run's before the second's.
        QCOMPARE(series.Point(i).x, series.Point(i + 1).x);
        QCOMPARE(series.Point(i).run, 0);
        QCOMPARE(series.Point(i + 1).run, 1);
        QVERIFY(series.Point(i).y > 0 && series.Point(i + 1).y == -series.Point(i).y);
    }
    series.Clear();
    QCOMPARE(series.Count(), 0);
    QCOMPARE(series.RunCount(), 0);
}

void ChartTest::aNameTakenIsNumbered()
{
    sc::TFastLineSeries series;
    const QStringList labels = {"x.txt", "x.txt", "y.txt", "x.txt", "x.txt (2)", "", ""};
    for (const QString& label : labels) {
        series.BeginRun(label);
        series.AddPoint(1, 1);
    }
    // A renamed empty run is numbered against the others too.
    series.BeginRun(QStringLiteral("z.txt"));
    series.BeginRun(QStringLiteral("y.txt"));
    QCOMPARE(series.RunCount(), int(labels.size()) + 1);
    QStringList names;
    for (int r = 0; r < series.RunCount(); ++r)
        names << series.RunLabel(r);
    QCOMPARE(names, (QStringList{"x.txt", "x.txt (2)", "y.txt", "x.txt (3)", "x.txt (2) (2)", "", "", "y.txt (2)"}));
}

void ChartTest::eachRunIsALineAndTheLegendComesWithTheSecond()
{
    TShownChart shown(LogSettings());
    sc::TChart& chart = shown.chart;
    chart.Series().BeginRun(QStringLiteral("START ⊿Ed1=45 ⊿Ea1=45 Nd1=1e16 Na1=1e15"));
    AddRun(chart.Series(), [](int T) { return 1e10 * T; });
    shown.Draw();
    QCOMPARE(chart.ShownRunCount(), 1);
    QVERIFY(!chart.IsLegendShown());
    QCOMPARE(chart.RunLine(0).size(), RowsPerRun);

    chart.Series().BeginRun(QStringLiteral("sweep.txt"));
    AddRun(chart.Series(), [](int T) { return 1e12 * T; });
    shown.Draw();
    QCOMPARE(chart.ShownRunCount(), 2);
    QVERIFY(chart.IsLegendShown());
    // Each run is its own line in x order, not a zigzag through both.
    for (int r = 0; r < 2; ++r) {
        const QVector<QPointF> line = chart.RunLine(r);
        QCOMPARE(line.size(), RowsPerRun);
        for (qsizetype i = 0; i + 1 < line.size(); ++i)
            QVERIFY(line[i].x() < line[i + 1].x() && line[i].y() > line[i + 1].y());
    }
    QCOMPARE(chart.LegendNames(), (QStringList{"START ⊿Ed1=45 ⊿Ea1=45 Nd1=1e16 Na1=1e15", "sweep.txt"}));
    QCOMPARE(chart.LegendTexts(), chart.LegendNames()); // room for both whole

    // A run with nothing the log axis can show is not a shown run.
    chart.Series().Clear();
    AddRun(chart.Series(), [](int T) { return 1e12 * T; });
    chart.Series().BeginRun(QStringLiteral("zeros.txt"));
    AddRun(chart.Series(), [](int) { return 0.0; });
    shown.Draw();
    QCOMPARE(chart.ShownRunCount(), 1);
    QVERIFY(!chart.IsLegendShown());

    chart.Series().Clear();
    shown.Draw();
    QCOMPARE(chart.ShownRunCount(), 0);
    QVERIFY(chart.RunLine(0).isEmpty());
    QVERIFY(chart.LegendNames().isEmpty());
    QVERIFY(!chart.IsLegendShown());
}

void ChartTest::laterRunsTakeDistinctColoursTheSameOnEveryChart()
{
    const QColor firsts[] = {QColor(255, 0, 0), QColor(0, 128, 255), QColor(255, 0, 255), QColor(255, 128, 0)};
    for (const QColor& first : firsts) {
        QCOMPARE(sc::RunColor(first, 0), first);
        QList<QColor> seen{first};
        for (int r = 1; r <= 8; ++r) {
            // A run is one colour on every chart, whatever colour each chart's first run has.
            QCOMPARE(sc::RunColor(first, r), sc::RunColor(firsts[0], r));
            const QColor c = sc::RunColor(first, r);
            for (const QColor& earlier : seen) {
                const double d =
                    std::hypot(c.red() - earlier.red(), c.green() - earlier.green(), c.blue() - earlier.blue());
                QVERIFY2(d >= 60, qPrintable(c.name() + u' ' + earlier.name()));
            }
            // Readable on white: not pale.
            QVERIFY2(c.lightnessF() < 0.75, qPrintable(c.name()));
            seen << c;
        }
    }
}

void ChartTest::hiddenChartDoesNotRedrawAndCatchesUpWhenShown()
{
    TShownChart shown(LinearSettings());
    sc::TChart& chart = shown.chart;
    const int drawnBefore = chart.DrawCount();
    const auto replots = [&] { return chart.DrawCount() - drawnBefore; };
    chart.hide();
    AddRun(chart.Series(), [](int T) { return 2.0 + T * 1e-3; });
    QCoreApplication::processEvents();
    QVERIFY(!chart.IsDirty());
    QCOMPARE(replots(), 0);
    QVERIFY(chart.RunLine(0).isEmpty());

    // Shown again, it has caught up before its first paint.
    chart.show();
    QCOMPARE(replots(), 1);
    QCOMPARE(chart.RunLine(0).size(), RowsPerRun);
    QVERIFY(!chart.IsDirty());
    const QCPRange left = chart.LeftRange();
    QVERIFY(left.lower <= 2.01 && left.upper >= 3.0 && left.upper < 3.5);

    // Hidden between a change and the events that would draw it: it waits.
    chart.Series().Clear();
    QVERIFY(chart.IsDirty());
    chart.hide();
    QCoreApplication::processEvents();
    QCOMPARE(replots(), 1);
    chart.show();
    QCOMPARE(replots(), 2);
    QCOMPARE(chart.ShownRunCount(), 0);
}

void ChartTest::neverShownChartBuildsNoPlotUntilShown()
{
    QWidget page;
    page.resize(505, 433);
    sc::TChart chart(LogSettings(), &page);
    chart.setGeometry(0, 0, 505, 433);
    AddRun(chart.Series(), [](int T) { return 1e10 * T; });
    QCoreApplication::processEvents();
    QVERIFY(!chart.IsPlotBuilt());
    QCOMPARE(chart.ReadoutText(), QString());

    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QVERIFY(chart.IsPlotBuilt());
    // Built after the chart was shown, the plot is shown too and fills the box.
    QWidget* surface = Surface(chart);
    QVERIFY(surface && surface->isVisible());
    QCOMPARE(surface->geometry(), chart.contentsRect());
    QCOMPARE(chart.RunLine(0).size(), RowsPerRun);
    QVERIFY(!chart.IsDirty());
}

void ChartTest::changesAreDrawnOnceWhenEventsRun()
{
    TShownChart shown(LinearSettings());
    sc::TChart& chart = shown.chart;
    const int drawnBefore = chart.DrawCount();
    chart.Series().Clear();
    AddRun(chart.Series(), [](int T) { return 1.0 + T * 1e-4; });
    QVERIFY(chart.RunLine(0).isEmpty());
    QVERIFY(chart.IsDirty());
    QTRY_VERIFY(!chart.IsDirty());
    QCOMPARE(chart.DrawCount() - drawnBefore, 1);
    QCOMPARE(chart.RunLine(0).size(), RowsPerRun);
    QCOMPARE(chart.RunLine(0).constFirst().y(), 1.1);
    QCOMPARE(chart.LineColor(0), QColor(255, 0, 0));
    QCoreApplication::processEvents();
    chart.SyncNow();
    QCOMPARE(chart.DrawCount() - drawnBefore, 1);
}

void ChartTest::logChartLeavesGapsForNonPositiveValues()
{
    TShownChart shown(LogSettings());
    sc::TChart& chart = shown.chart;
    // p is exactly 0 at the lowest temperatures of a default run.
    AddRun(chart.Series(), [](int T) { return T < 19 ? 0.0 : std::pow(10.0, T / 100.0); });
    chart.Series().AddPoint(50, -1);
    shown.Draw();
    QCOMPARE(chart.Series().Count(), RowsPerRun + 1);
    const QVector<QPointF> line = chart.RunLine(0);
    QCOMPARE(line.size(), RowsPerRun + 1);
    QCOMPARE(line.size() - DrawnValues(chart, 0).size(), 10); // gaps in the line
    const QCPRange left = chart.LeftRange();
    QVERIFY(left.lower <= std::pow(10.0, 0.19) && left.upper >= 1e10);
    // The note counts them, under the plot area where it hides no line.
    QCOMPARE(chart.NoteText(), QStringLiteral("対数軸に描けない 0 以下の 10 点は表示していません"));
    QVERIFY(!chart.NoteRect().isEmpty());
    QVERIFY(!chart.NoteRect().intersects(chart.PlotArea()));
    QVERIFY(chart.Plot()->rect().contains(chart.NoteRect()));
}

void ChartTest::fullViewKeepsEveryShowablePoint_data()
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::addColumn<bool>("logarithmic");
    QTest::addColumn<QVector<double>>("values");
    QTest::addColumn<int>("leftOut");
    // The file that froze the former chart: Ef from -1e14 to 0.67.
    QTest::newRow("Ef -1e14..0.67") << false << QVector<double>{-1e14, -3.5e7, 0.2, 0.67} << 0;
    QTest::newRow("linear extremes") << false << QVector<double>{-1.7e308, 1e-300, 1.7e308, 5} << 2;
    QTest::newRow("linear one level") << false << QVector<double>{1.12, 1.12, 1.12} << 0;
    QTest::newRow("linear huge level") << false << QVector<double>{3e248, 3e248} << 0;
    QTest::newRow("linear tiny apart") << false << QVector<double>{1e-300, 2e-300} << 0;
    QTest::newRow("linear not finite") << false << QVector<double>{inf, -inf, nan, 1} << 3;
    // Beyond 1e249, and then 400 decades: the higher of two equal windows.
    QTest::newRow("log 1e-300..1.7e308") << true << QVector<double>{1e-300, 1e-100, 1e100, 1.7e308} << 2;
    QTest::newRow("log too many decades") << true << QVector<double>{1e-300, 1e-299, 1e10, 1e20} << 2;
    QTest::newRow("log all tiny") << true << QVector<double>{1e-300, 1e-300} << 0;
    QTest::newRow("log all equal") << true << QVector<double>{1e16, 1e16} << 0;
    QTest::newRow("log subnormal") << true << QVector<double>{5e-320, 1} << 1;
    QTest::newRow("log zeros and negatives") << true << QVector<double>{0, -5, 1e3, 1e4} << 0;
}

void ChartTest::fullViewKeepsEveryShowablePoint()
{
    QFETCH(bool, logarithmic);
    QFETCH(QVector<double>, values);
    QFETCH(int, leftOut);
    TShownChart shown(logarithmic ? LogSettings() : LinearSettings());
    sc::TChart& chart = shown.chart;
    for (int i = 0; i < values.size(); ++i)
        chart.Series().AddPoint(1 + i, values[i]);
    shown.Draw();
    const QCPRange left = chart.LeftRange();
    QCOMPARE(left, chart.FullLeftRange()); // the plot took the range
    const QVector<double> drawn = DrawnValues(chart, 0);
    for (double value : drawn)
        QVERIFY2(left.contains(value) || value == left.lower || value == left.upper,
                 qPrintable(QString::number(value)));
    const int nonPositive =
        logarithmic ? int(std::count_if(values.begin(), values.end(), [](double v) { return v <= 0; })) : 0;
    QCOMPARE(int(drawn.size()), int(values.size()) - leftOut - nonPositive);
    // One note counts both what the axis cannot hold and, on a log axis, zero and below.
    QCOMPARE(chart.NoteText().isEmpty(), leftOut + nonPositive == 0);
    if (leftOut > 0)
        QVERIFY2(chart.NoteText().contains(QStringLiteral("軸の範囲に収まらない %1 点").arg(leftOut)),
                 qPrintable(chart.NoteText()));
    if (nonPositive > 0)
        QVERIFY2(chart.NoteText().contains(QStringLiteral("0 以下の %1 点").arg(nonPositive)),
                 qPrintable(chart.NoteText()));
    const QStringList labels = chart.LeftLabels();
    QVERIFY2(labels.size() >= 2 && labels.size() <= 20, qPrintable(labels.join(u'|')));
}

void ChartTest::pointsOffTheBottomAxisAreCountedAndNotFitted_data()
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::addColumn<bool>("logarithmic");
    QTest::addColumn<QVector<double>>("offTemperatures");
    QTest::addColumn<QString>("note");
    QTest::newRow("log, 6-9 K") << true << QVector<double>{6, 7, 8, 9}
                                << QStringLiteral("軸の範囲に収まらない 4 点は表示していません");
    QTest::newRow("log, 1050-1150 K") << true << QVector<double>{1050, 1100, 1150}
                                      << QStringLiteral("軸の範囲に収まらない 3 点は表示していません");
    QTest::newRow("linear, both ends and no T")
        << false << QVector<double>{6, 1150, nan} << QStringLiteral("軸の範囲に収まらない 3 点は表示していません");
}

void ChartTest::pointsOffTheBottomAxisAreCountedAndNotFitted()
{
    QFETCH(bool, logarithmic);
    QFETCH(QVector<double>, offTemperatures);
    QFETCH(QString, note);
    TShownChart shown(logarithmic ? LogSettings() : LinearSettings());
    sc::TChart& chart = shown.chart;
    // Measured points from 20 to 400 K between 1e14 and 5e14, and points
    // with their bars far above them at temperatures the axis has no place for.
    chart.Series().BeginRun(QStringLiteral("hall.txt"), sc::TRunStyle::Markers);
    for (const double T : {20.0, 50.0, 100.0, 400.0})
        chart.Series().AddPoint(1000.0 / T, 1e12 * T + 1e14, T, 1e12);
    for (const double T : offTemperatures)
        chart.Series().AddPoint(1000.0 / T, 1e20, T, 1e19);
    shown.Draw();

    QCOMPARE(chart.NoteText(), note);
    QCOMPARE(chart.RunLine(0).size(), 4);
    // The full view is the drawn points' own: they are not squashed to the
    // bottom of an axis reaching 1e20.
    const QCPRange full = chart.FullLeftRange();
    QVERIFY2(full.lower <= 1e14 && full.upper >= 5.1e14 && full.upper < 1e16,
             qPrintable(QStringLiteral("%1 %2").arg(full.lower).arg(full.upper)));
    QCOMPARE(chart.LeftRange(), full);
}

void ChartTest::readoutNumbers_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("expected");
    // Densities and their uncertainties as the readout read them before.
    QTest::newRow("density") << 2852942344307.15 << "C"
                             << "2.8529e+12";
    QTest::newRow("measured density") << 1.802e15 << "C"
                                      << "1.802e+15";
    QTest::newRow("uncertainty") << 5.4e13 << "C"
                                 << "5.4e+13";
    QTest::newRow("round density") << 2e11 << "C"
                                   << "2.0e+11";
    QTest::newRow("tiny density") << 1.23456789e-20 << "C"
                                  << "1.2346e-20";
    // 1000/T, T and Ef: fixed, five significant digits.
    QTest::newRow("1000/T") << 9.70873786407767 << "C"
                            << "9.7087";
    QTest::newRow("T") << 1000 / 30.0 << "C"
                       << "33.333";
    QTest::newRow("whole T") << 103.00000000000001 << "C"
                             << "103";
    QTest::newRow("Ef") << -0.552342198 << "C"
                        << "-0.55234";
    QTest::newRow("smallest fixed") << 0.0012345678 << "C"
                                    << "0.0012346";
    QTest::newRow("below fixed") << 0.00099999 << "C"
                                 << "9.9999e-4";
    QTest::newRow("largest fixed") << 99999.4 << "C"
                                   << "99999";
    QTest::newRow("rounds past fixed") << 99999.7 << "C"
                                       << "1.0e+5";
    QTest::newRow("zero") << -0.0 << "C"
                          << "0";
    // The decimal separator follows the locale, and nothing is grouped.
    QTest::newRow("German fixed") << 12345.678 << "de_DE"
                                  << "12346";
    QTest::newRow("German decimals") << 9.70873786407767 << "de_DE"
                                     << "9,7087";
    QTest::newRow("German scientific") << 2852942344307.15 << "de_DE"
                                       << "2,8529e+12";
}

void ChartTest::readoutNumbers()
{
    QFETCH(double, value);
    QFETCH(QString, locale);
    QFETCH(QString, expected);
    QCOMPARE(sc::ReadoutNumber(value, QLocale(locale)), expected);
}

void ChartTest::scientificPicture_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("1e16") << 1e16 << "1.0e+16";
    QTest::newRow("3.16e15") << 3.16e15 << "3.16e+15";
    QTest::newRow("3.1e15") << 3.1e15 << "3.1e+15";
    QTest::newRow("2.999e15 rounds") << 2.999e15 << "3.0e+15";
    QTest::newRow("1e-3") << 1e-3 << "1.0e-3";
    QTest::newRow("1") << 1.0 << "1.0e+0";
    QTest::newRow("1e-300") << 1e-300 << "1.0e-300";
    QTest::newRow("1e100") << 1e100 << "1.0e+100";
    QTest::newRow("9.996e99 carries") << 9.996e99 << "1.0e+100";
}

void ChartTest::scientificPicture()
{
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(sc::ScientificLabel(value, QLocale::c()), expected);
}

void ChartTest::linearPicture_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("step");
    QTest::addColumn<QString>("expected");
    QTest::newRow("two decimals") << 1.17 << 0.01 << "1.17";
    QTest::newRow("whole one") << 1.0 << 0.2 << "1";
    QTest::newRow("binary noise hidden") << 0.1 + 0.2 << 0.1 << "0.3";
    QTest::newRow("thousands grouped") << 1000.0 << 1000.0 << "1,000";
    QTest::newRow("large grouped") << -1e14 << 2e13 << "-100,000,000,000,000";
    QTest::newRow("at most three decimals") << 0.0125 << 0.0025 << "0.013";
    QTest::newRow("negative") << -0.25 << 0.25 << "-0.25";
    QTest::newRow("never minus zero") << -1e-17 << 0.1 << "0";
    QTest::newRow("steps below the picture") << 2.5e-5 << 5e-6 << "2.5e-5";
    QTest::newRow("beyond 15 digits") << 1.5e20 << 5e18 << "1.5e+20";
    QTest::newRow("tick apart only in 4th digit") << 1.2345e20 << 5e16 << "1.2345e+20";
    QTest::newRow("zeros kept beyond two decimals") << 40.5 << 2e-9 << "4.0500000000e+1";
}

void ChartTest::linearPicture()
{
    QFETCH(double, value);
    QFETCH(double, step);
    QFETCH(QString, expected);
    QCOMPARE(sc::LinearAxisLabel(value, step, QLocale::c()), expected);
}

void ChartTest::axesDrawTheLabelsOfTheLocale_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QStringList>("logLabels");
    QTest::addColumn<QStringList>("linearLabels");
    QTest::newRow("C") << "C" << QStringList{"1.0e+15", "1.0e+16", "1.0e+17"}
                       << QStringList{"-2,000", "-1,500", "-1,000", "-500", "0", "500"};
    QTest::newRow("ja_JP") << "ja_JP" << QStringList{"1.0e+15", "1.0e+16", "1.0e+17"}
                           << QStringList{"-2,000", "-1,500", "-1,000", "-500", "0", "500"};
    QTest::newRow("de_DE") << "de_DE" << QStringList{"1,0e+15", "1,0e+16", "1,0e+17"}
                           << QStringList{"-2.000", "-1.500", "-1.000", "-500", "0", "500"};
}

void ChartTest::axesDrawTheLabelsOfTheLocale()
{
    QFETCH(QString, locale);
    QFETCH(QStringList, logLabels);
    QFETCH(QStringList, linearLabels);
    TShownChart log(LogSettings());
    log.chart.setLocale(QLocale(locale));
    AddRun(log.chart.Series(), [](int T) { return 1e15 * T / 10.0; });
    log.Draw();
    QCOMPARE(log.chart.LeftLabels(), logLabels);
    // The fitted ends carry labels (a decade below and above the points).
    QCOMPARE(log.chart.LeftRange().lower, 1e15);
    QCOMPARE(log.chart.LeftRange().upper, 1e17);

    TShownChart linear(LinearSettings());
    linear.chart.setLocale(QLocale(locale));
    AddRun(linear.chart.Series(), [](int T) { return 400.0 - 2.0 * T; });
    linear.Draw();
    QCOMPARE(linear.chart.LeftLabels(), linearLabels);
    QCOMPARE(linear.chart.BottomLabels(), (QStringList{"10", "20", "30", "40", "50", "60", "70", "80", "90", "100"}));
}

void ChartTest::logTicksStepByRoundDecadesWithMinorTicks_data()
{
    QTest::addColumn<double>("lower");
    QTest::addColumn<double>("upper");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<int>("minorTicks");
    QTest::newRow("3 decades, minor 2..9") << 1e2 << 1e5 << QStringList{"1.0e+2", "1.0e+3", "1.0e+4", "1.0e+5"} << 24;
    QTest::newRow("16 decades by 2") << 1e2 << 1e18 << QStringList{"1.0e+2",  "1.0e+4",  "1.0e+6",  "1.0e+8", "1.0e+10",
                                                                   "1.0e+12", "1.0e+14", "1.0e+16", "1.0e+18"}
                                     << 8;
    QTest::newRow("30 decades by 5") << 1e-10 << 1e20 << QStringList{"1.0e-10", "1.0e-5",  "1.0e+0", "1.0e+5",
                                                                     "1.0e+10", "1.0e+15", "1.0e+20"}
                                     << 24;
    QTest::newRow("80 decades by 10") << 1e-60 << 1e20
                                      << QStringList{"1.0e-60", "1.0e-50", "1.0e-40", "1.0e-30", "1.0e-20",
                                                     "1.0e-10", "1.0e+0",  "1.0e+10", "1.0e+20"}
                                      << 72;
    QTest::newRow("300 decades by 50") << 1e-300 << 1e0 << QStringList{"1.0e-300", "1.0e-250", "1.0e-200", "1.0e-150",
                                                                       "1.0e-100", "1.0e-50",  "1.0e+0"}
                                       << 54;
    QTest::newRow("one decade: 1-2-5, minor 3 4 6..9")
        << 1e15 << 1e16 << QStringList{"1.0e+15", "2.0e+15", "5.0e+15", "1.0e+16"} << 6;
    QTest::newRow("two decades: 1-2-5") << 2e15 << 5e17 << QStringList{"2.0e+15", "5.0e+15", "1.0e+16", "2.0e+16",
                                                                       "5.0e+16", "1.0e+17", "2.0e+17", "5.0e+17"}
                                        << 14;
    QTest::newRow("1e16..3e16: 1-2-5 gives two, 1..9 three")
        << 1e16 << 3e16 << QStringList{"1.0e+16", "2.0e+16", "3.0e+16"} << 2;
    QTest::newRow("within a decade: 1..9, minor halfway")
        << 2.1e15 << 9.5e15 << QStringList{"3.0e+15", "4.0e+15", "5.0e+15", "6.0e+15", "7.0e+15", "8.0e+15", "9.0e+15"}
        << 8;
    QTest::newRow("1.1e16..2.9e16: linear steps")
        << 1.1e16 << 2.9e16 << QStringList{"1.2e+16", "1.4e+16", "1.6e+16", "1.8e+16", "2.0e+16",
                                           "2.2e+16", "2.4e+16", "2.6e+16", "2.8e+16"}
        << 10;
    QTest::newRow("narrow: linear steps")
        << 3.11e15 << 3.19e15 << QStringList{"3.11e+15", "3.12e+15", "3.13e+15", "3.14e+15", "3.15e+15",
                                             "3.16e+15", "3.17e+15", "3.18e+15", "3.19e+15"}
        << 8;
    QTest::newRow("very narrow: more digits")
        << 3.14115e15 << 3.1419e15 << QStringList{"3.1412e+15", "3.1413e+15", "3.1414e+15", "3.1415e+15",
                                                  "3.1416e+15", "3.1417e+15", "3.1418e+15", "3.1419e+15"}
        << 8;
}

void ChartTest::logTicksStepByRoundDecadesWithMinorTicks()
{
    QFETCH(double, lower);
    QFETCH(double, upper);
    QFETCH(QStringList, labels);
    QFETCH(int, minorTicks);
    sc::TLogTicker ticker(sc::MaxLogLabels);
    QVector<double> ticks, minor;
    QVector<QString> texts;
    ticker.generate(QCPRange(lower, upper), QLocale::c(), u'g', 6, ticks, &minor, &texts);
    QCOMPARE(texts.toList(), labels);
    QCOMPARE(minor.size(), minorTicks);
    for (double t : minor)
        QVERIFY(t >= lower * (1 - 1e-12) && t <= upper * (1 + 1e-12) && !ticks.contains(t));
}

void ChartTest::dragZoomsAnimatedAndDoubleClickRestores()
{
    TShownChart shown(LinearSettings());
    sc::TChart& chart = shown.chart;
    AddRun(chart.Series(), [](int T) { return 0.2 + 0.9 * (T - FirstT) / (LastT - FirstT); });
    shown.Draw();
    const QCPRange fullLeft = chart.LeftRange();

    Drag(chart, PlotPoint(chart, 0.2, 0.2), PlotPoint(chart, 0.5, 0.6));
    QVERIFY(chart.IsZooming());
    QCOMPARE(chart.ReadoutText(), QString()); // no readout while a zoom runs
    QTRY_VERIFY(!chart.IsZooming());
    const QCPRange bottom = chart.BottomRange();
    QVERIFY(bottom.lower > 15 && bottom.lower < 25 && bottom.upper > 45 && bottom.upper < 55);
    QVERIFY(chart.LeftRange().size() < 0.5 * fullLeft.size());
    // The labels follow the zoomed range.
    QVERIFY(chart.BottomLabels().size() >= 3);

    // A second drag while the first still animates starts from where it is.
    Drag(chart, PlotPoint(chart, 0.1, 0.1), PlotPoint(chart, 0.9, 0.9));
    Drag(chart, PlotPoint(chart, 0.1, 0.1), PlotPoint(chart, 0.9, 0.9));
    QTRY_VERIFY(!chart.IsZooming());
    QVERIFY(chart.BottomRange().size() < bottom.size());

    QTest::mouseDClick(Surface(chart), Qt::LeftButton, {}, PlotPoint(chart, 0.5, 0.5));
    QTRY_VERIFY(!chart.IsZooming());
    QVERIFY(SameRange(chart.BottomRange(), QCPRange(sc::BottomAxisMin, sc::BottomAxisMax)));
    QVERIFY(SameRange(chart.LeftRange(), fullLeft));

    // A click without a drag does not zoom.
    QTest::mouseClick(Surface(chart), Qt::LeftButton, {}, PlotPoint(chart, 0.5, 0.5));
    QVERIFY(!chart.IsZooming());
}

void ChartTest::otherButtonStopsARunningZoomAtOnce()
{
    TShownChart shown(LogSettings());
    sc::TChart& chart = shown.chart;
    AddRun(chart.Series(), [](int T) { return 1e3 * T * T; });
    shown.Draw();
    Drag(chart, PlotPoint(chart, 0.2, 0.2), PlotPoint(chart, 0.6, 0.7));
    QVERIFY(chart.IsZooming());
    QTest::mousePress(Surface(chart), Qt::RightButton, {}, PlotPoint(chart, 0.5, 0.5));
    QVERIFY(!chart.IsZooming());
    QTest::mouseRelease(Surface(chart), Qt::RightButton, {}, PlotPoint(chart, 0.5, 0.5));
    // A right drag does not zoom.
    const QCPRange before = chart.BottomRange();
    QTest::mousePress(Surface(chart), Qt::RightButton, {}, PlotPoint(chart, 0.2, 0.2));
    QTest::mouseMove(Surface(chart), PlotPoint(chart, 0.6, 0.6));
    QTest::mouseRelease(Surface(chart), Qt::RightButton, {}, PlotPoint(chart, 0.6, 0.6));
    QTest::qWait(50);
    QCOMPARE(chart.BottomRange(), before);
    // Interrupted many times over, the chart stays drawable.
    for (int i = 0; i < 50; ++i) {
        Drag(chart, PlotPoint(chart, 0.1 + 0.005 * i, 0.1), PlotPoint(chart, 0.8, 0.9 - 0.005 * i));
        QTest::qWait(i % 7);
        if (i % 2)
            chart.ShowFullView();
        else
            QTest::mousePress(Surface(chart), Qt::RightButton, {}, PlotPoint(chart, 0.5, 0.5));
        QVERIFY(!chart.ImageBytes(sc::TImageFormat::Png).isEmpty());
    }
    QTest::mouseDClick(Surface(chart), Qt::LeftButton, {}, PlotPoint(chart, 0.5, 0.5));
    QTRY_VERIFY(!chart.IsZooming());
    QVERIFY(SameRange(chart.LeftRange(), chart.FullLeftRange()));
    if (QWidget* menu = QApplication::activePopupWidget())
        menu->close();
}

void ChartTest::wheelZoomsAboutThePointerUpToTheFullView()
{
    TShownChart shown(LogSettings());
    sc::TChart& chart = shown.chart;
    AddRun(chart.Series(), [](int T) { return 1e3 * T * T; });
    shown.Draw();
    const QPoint at = PlotPoint(chart, 0.25, 0.5);
    const double xAt = BottomValueAt(chart, at.x());
    Wheel(Surface(chart), at, 120);
    const QCPRange zoomed = chart.BottomRange();
    QVERIFY(std::fabs(zoomed.size() - 0.8 * 99) < 1e-9);
    QVERIFY(std::fabs(BottomValueAt(chart, at.x()) - xAt) < 0.2); // the point under the pointer stays
    QVERIFY(chart.LeftRange().upper / chart.LeftRange().lower <
            chart.FullLeftRange().upper / chart.FullLeftRange().lower);
    for (int i = 0; i < 10; ++i)
        Wheel(Surface(chart), at, -120);
    QVERIFY(SameRange(chart.BottomRange(), chart.FullBottomRange()));
    QVERIFY(SameRange(chart.LeftRange(), chart.FullLeftRange()));
}

void ChartTest::zoomStopsAtTheNarrowestDrawableRange()
{
    // Narrower than the plot can draw: widened about the middle.
    const QCPRange current(1, 100);
    const QCPRange narrow = sc::ZoomableRange(QCPRange(5, 5 + 1e-14), current, false);
    QVERIFY(narrow.size() >= 5e-9 * 0.99 && narrow.contains(5));
    const QCPRange tinyLog = sc::ZoomableRange(QCPRange(1e16, 1e16 * (1 + 1e-13)), QCPRange(1, 1e20), true);
    QVERIFY(tinyLog.upper / tinyLog.lower >= 1 + 1e-9 * 0.99);
    // What cannot be drawn at all leaves the range as it is.
    QCOMPARE(sc::ZoomableRange(QCPRange(1e-300, 2e-300), QCPRange(1e-305, 1e-270), true), QCPRange(1e-305, 1e-270));
    QCOMPARE(sc::ZoomableRange(QCPRange(0, 1), QCPRange(1, 10), true), QCPRange(1, 10));

    TShownChart shown(LinearSettings());
    AddRun(shown.chart.Series(), [](int T) { return double(T); });
    shown.Draw();
    for (int i = 0; i < 200; ++i)
        Wheel(Surface(shown.chart), PlotPoint(shown.chart, 0.3, 0.5), 120);
    QCoreApplication::processEvents(); // the wheel's redraw waits for the events
    const QStringList labels = shown.chart.BottomLabels();
    QVERIFY(labels.size() >= 2 && labels.size() <= 20);
    // Neither equal nor overlapping: the zoom stopped where they keep apart.
    QVERIFY2(LabelsKeepApart(shown.chart.Plot()->xAxis), qPrintable(labels.join(u' ')));
    const QCPRange stopped = shown.chart.BottomRange();
    QVERIFY(stopped.size() >= 0.99e-9 * std::fabs(stopped.upper));
    Wheel(Surface(shown.chart), PlotPoint(shown.chart, 0.3, 0.5), 120);
    QCOMPARE(shown.chart.BottomRange(), stopped); // another notch changes nothing
}

void ChartTest::logAxisKeepsThreeLabelsAtEveryZoom()
{
    // Ranges from a tenth of a decade to two decades, the ticker alone.
    sc::TLogTicker ticker(sc::MaxLogLabels);
    for (int k = 1; k <= 40; ++k) {
        const QCPRange range(1.3e16, 1.3e16 * std::pow(10.0, k / 20.0));
        QVector<double> ticks, minor;
        QVector<QString> texts;
        ticker.generate(range, QLocale::c(), u'g', 6, ticks, &minor, &texts);
        QVERIFY2(texts.size() >= 3 && texts.size() <= sc::MaxLogLabels, qPrintable(texts.join(u' ')));
        QCOMPARE(QSet<QString>(texts.begin(), texts.end()).size(), texts.size());
        QVERIFY2(!minor.isEmpty(), qPrintable(QString::number(k)));
    }
    // On a chart under one decade, wheel step by wheel step.
    TShownChart shown(LogSettings());
    AddRun(shown.chart.Series(), [](int T) { return 1e16 * (1 + T / 1000.0); });
    shown.Draw();
    for (int i = 0; i < 100; ++i) {
        Wheel(Surface(shown.chart), PlotPoint(shown.chart, 0.3, 0.7), 120);
        QCoreApplication::processEvents(); // the wheel's redraw waits for the events
        const QStringList labels = shown.chart.LeftLabels();
        QVERIFY2(labels.size() >= 3, qPrintable(QString::number(i) + u' ' + labels.join(u' ')));
        QVERIFY2(LabelsKeepApart(shown.chart.Plot()->yAxis), qPrintable(labels.join(u' ')));
        QVERIFY2(LabelsKeepApart(shown.chart.Plot()->xAxis), qPrintable(shown.chart.BottomLabels().join(u' ')));
    }
}

void ChartTest::middleOrCtrlDragPans()
{
    TShownChart shown(LinearSettings());
    sc::TChart& chart = shown.chart;
    AddRun(chart.Series(), [](int T) { return double(T); });
    shown.Draw();
    QWidget* surface = Surface(chart);
    for (int i = 0; i < 4; ++i)
        chart.ZoomAtPixel(PlotPoint(chart, 0.5, 0.5), 1);
    const QPoint from = PlotPoint(chart, 0.5, 0.5);
    const double perPixel = chart.BottomRange().size() / chart.PlotArea().width();
    struct TPan {
        Qt::MouseButton button;
        Qt::KeyboardModifiers modifiers;
    };
    for (const TPan& pan : {TPan{Qt::MiddleButton, {}}, TPan{Qt::LeftButton, Qt::ControlModifier}}) {
        const QCPRange bottom = chart.BottomRange(), left = chart.LeftRange();
        QTest::mousePress(surface, pan.button, pan.modifiers, from);
        QTest::mouseMove(surface, from + QPoint(30, 0));
        QTest::mouseMove(surface, from + QPoint(40, -20));
        QTest::mouseRelease(surface, pan.button, pan.modifiers, from + QPoint(40, -20));
        // The picture followed the pointer: what lay 40 px left is under it now.
        QVERIFY(!chart.IsZooming());
        QVERIFY(std::fabs(chart.BottomRange().lower - (bottom.lower - 40 * perPixel)) < 1e-9 * bottom.size());
        QVERIFY(std::fabs(chart.BottomRange().size() - bottom.size()) < 1e-9 * bottom.size());
        QVERIFY(chart.LeftRange().lower < left.lower);
    }
    // Never beyond the full view.
    QTest::mousePress(surface, Qt::MiddleButton, {}, from);
    QTest::mouseMove(surface, from + QPoint(5000, -5000));
    QTest::mouseRelease(surface, Qt::MiddleButton, {}, from + QPoint(5000, -5000));
    QCOMPARE(chart.BottomRange().lower, chart.FullBottomRange().lower);
    QCOMPARE(chart.LeftRange().lower, chart.FullLeftRange().lower);
}

void ChartTest::keysZoomPanAndOpenTheMenu()
{
    TShownChart shown(LinearSettings());
    sc::TChart& chart = shown.chart;
    AddRun(chart.Series(), [](int T) { return double(T); });
    shown.Draw();
    QCOMPARE(chart.focusPolicy(), Qt::StrongFocus);
    const QCPRange full = chart.BottomRange();
    const auto centre = [](const QCPRange& r) { return (r.lower + r.upper) / 2; };
    QTest::keyClick(&chart, Qt::Key_Plus);
    QVERIFY(std::fabs(chart.BottomRange().size() - 0.8 * full.size()) < 1e-9);
    QVERIFY(std::fabs(centre(chart.BottomRange()) - centre(full)) < 0.2);
    QTest::keyClick(&chart, Qt::Key_Minus);
    QVERIFY(SameRange(chart.BottomRange(), full));
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(&chart, Qt::Key_Equal); // + without Shift
    const QCPRange zoomed = chart.BottomRange(), zoomedLeft = chart.LeftRange();
    // The arrows move the view a tenth of its span.
    QTest::keyClick(&chart, Qt::Key_Right);
    QVERIFY(std::fabs(chart.BottomRange().lower - (zoomed.lower + 0.1 * zoomed.size())) < 1e-9 * zoomed.size());
    QTest::keyClick(&chart, Qt::Key_Left);
    QVERIFY(SameRange(chart.BottomRange(), zoomed));
    QTest::keyClick(&chart, Qt::Key_Up);
    QVERIFY(chart.LeftRange().lower > zoomedLeft.lower);
    QTest::keyClick(&chart, Qt::Key_Down);
    QVERIFY(SameRange(chart.LeftRange(), zoomedLeft));
    for (int i = 0; i < 30; ++i)
        QTest::keyClick(&chart, Qt::Key_Right);
    QCOMPARE(chart.BottomRange().upper, full.upper); // stops at the full view's end
    QVERIFY(std::fabs(chart.BottomRange().size() - zoomed.size()) < 1e-9 * zoomed.size());
    for (const Qt::Key key : {Qt::Key_Home, Qt::Key_Escape}) {
        QTest::keyClick(&chart, Qt::Key_Plus);
        QTest::keyClick(&chart, key);
        QTRY_VERIFY(!chart.IsZooming());
        QVERIFY(SameRange(chart.BottomRange(), full));
    }
    // Shift+F10 and the Menu key open the chart's menu.
    struct TMenuKey {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    for (const TMenuKey& menuKey : {TMenuKey{Qt::Key_F10, Qt::ShiftModifier}, TMenuKey{Qt::Key_Menu, {}}}) {
        QTest::keyClick(&chart, menuKey.key, menuKey.modifiers);
        QTRY_COMPARE(QApplication::activePopupWidget(), static_cast<QWidget*>(chart.ContextMenu()));
        chart.ContextMenu()->close();
        QTRY_VERIFY(!QApplication::activePopupWidget());
    }
}

void ChartTest::legendStaysInTheChartBesideThePlot_data()
{
    QTest::addColumn<int>("runs");
    QTest::addColumn<bool>("longNames");
    QTest::newRow("two runs") << 2 << false;
    QTest::newRow("a name of 90 characters") << 2 << true;
    QTest::newRow("eight long names") << 8 << true;
    QTest::newRow("thirty runs") << 30 << false;
}

void ChartTest::legendStaysInTheChartBesideThePlot()
{
    QFETCH(int, runs);
    QFETCH(bool, longNames);
    TShownChart shown(LogSettings());
    sc::TChart& chart = shown.chart;
    for (int r = 0; r < runs; ++r) {
        chart.Series().BeginRun(longNames ? QStringLiteral("%1-%2").arg(r).arg(LongName)
                                          : QStringLiteral("run-%1.txt").arg(r));
        AddRun(chart.Series(), [](int T) { return 1e10 * T; });
    }
    shown.Draw();
    QVERIFY(chart.IsLegendShown());
    const QRect legend = chart.LegendRect();
    QVERIFY(chart.Plot()->rect().contains(legend));
    QVERIFY(!legend.intersects(chart.PlotArea()));
    QVERIFY(chart.PlotArea().height() > chart.Plot()->height() / 2);

    // The newest runs, each whole or elided in the middle, and the oldest
    // counted in a last line.
    const QStringList names = chart.LegendNames(), texts = chart.LegendTexts();
    QCOMPARE(names.size(), runs);
    qsizetype listed = texts.size();
    if (texts.last().startsWith(QStringLiteral("ほか "))) {
        listed = texts.size() - 1;
        QCOMPARE(texts.last(), QStringLiteral("ほか %1 本").arg(runs - listed));
    }
    QVERIFY(listed >= std::min(runs, 8));
    const qsizetype oldestShown = runs - listed;
    for (qsizetype i = 0; i < listed; ++i) {
        const QString& name = names[oldestShown + i];
        if (texts[i] == name)
            continue;
        QVERIFY2(longNames, qPrintable(texts[i]));
        const qsizetype dots = texts[i].indexOf(u'…');
        QVERIFY2(dots > 0, qPrintable(texts[i]));
        QVERIFY(name.startsWith(texts[i].left(dots)) && name.endsWith(texts[i].mid(dots + 1)));
    }
    // The first entry's whole name as its tooltip, also as Qt shows it.
    const QPoint first = legend.topLeft() + QPoint(30, 8);
    QCOMPARE(chart.LegendToolTip(first), names[oldestShown]);
    QCOMPARE(chart.LegendToolTip(PlotPoint(chart, 0.5, 0.5)), QString());
    QHelpEvent help(QEvent::ToolTip, first, Surface(chart)->mapToGlobal(first));
    QApplication::sendEvent(Surface(chart), &help);
    QTRY_COMPARE(QToolTip::text(), names[oldestShown]);
    QToolTip::hideText();
}

void ChartTest::hoverReadsTheNearestPointOfEachRun()
{
    TShownChart shown(LogSettings());
    sc::TChart& chart = shown.chart;
    chart.Series().BeginRun(QStringLiteral("START"));
    AddRun(chart.Series(), [](int T) { return 1e10 * T; });
    shown.Draw();
    QWidget* surface = Surface(chart);
    // At T = 20 K the neighbours lie pixels apart.
    const int pixel = int(std::lround(BottomPixelOf(chart, 1000.0 / 20)));
    Hover(surface, QPoint(pixel, PlotPoint(chart, 0, 0.5).y()));
    QCOMPARE(chart.ReadoutText(), QStringLiteral("T = 20 K,  1000/T = 50\np(T) [cm^-3] = 2.0e+11"));

    chart.Series().BeginRun(QStringLiteral("b.txt"));
    AddRun(chart.Series(), [](int T) { return 2.5e16 * T; });
    shown.Draw();
    Hover(surface, QPoint(pixel, PlotPoint(chart, 0, 0.4).y()));
    // The place once, then one line per run.
    QCOMPARE(chart.ReadoutText(), QStringLiteral("T = 20 K,  1000/T = 50\nSTART: 2.0e+11\nb.txt: 5.0e+17"));
    QVERIFY(chart.IsLegendShown()); // beside the plot, the legend stays
    // Hidden while dragging and outside the plot area.
    QTest::mousePress(surface, Qt::LeftButton, {}, PlotPoint(chart, 0.3, 0.3));
    QTest::mouseMove(surface, PlotPoint(chart, 0.5, 0.5));
    QCOMPARE(chart.ReadoutText(), QString());
    QTest::mouseRelease(surface, Qt::LeftButton, {}, PlotPoint(chart, 0.5, 0.5));
    QTRY_VERIFY(!chart.IsZooming());
    // Hidden while the view moves to the full view; back at the pointer once it has landed.
    QTest::mouseDClick(surface, Qt::LeftButton, {}, PlotPoint(chart, 0.5, 0.5));
    QVERIFY(chart.IsZooming());
    QCOMPARE(chart.ReadoutText(), QString());
    QTRY_VERIFY(!chart.IsZooming());
    QVERIFY(!chart.ReadoutText().isEmpty());
    Hover(surface, QPoint(2, 2));
    QCOMPARE(chart.ReadoutText(), QString());
}

void ChartTest::readoutStaysInsideAndReadsOnlyWhatIsInView()
{
    TShownChart shown(LinearSettings());
    sc::TChart& chart = shown.chart;
    QWidget* surface = Surface(chart);
    // Ten long-named runs: one line each, inside the plot area, never under the pointer.
    for (int r = 0; r < 10; ++r) {
        chart.Series().BeginRun(QStringLiteral("%1-%2").arg(r).arg(LongName));
        for (int T = FirstT; T <= LastT; ++T)
            chart.Series().AddPoint(1000.0 / T, 0.1 * r + T * 1e-3);
    }
    shown.Draw();
    for (const QPointF& f :
         {QPointF(0.05, 0.05), QPointF(0.95, 0.05), QPointF(0.5, 0.5), QPointF(0.05, 0.95), QPointF(0.95, 0.95)}) {
        const QPoint at = PlotPoint(chart, f.x(), f.y());
        Hover(surface, at);
        const QRect box = chart.ReadoutRect();
        QVERIFY2(chart.PlotArea().contains(box), qPrintable(QStringLiteral("%1 %2").arg(f.x()).arg(f.y())));
        QVERIFY(!box.contains(at));
        // The place, then a line per run, or as many as leave the pointer
        // free and the count of the rest.
        const QStringList lines = chart.ReadoutText().split(u'\n');
        if (lines.size() < 11)
            QCOMPARE(lines.last(), QStringLiteral("ほか %1 本").arg(10 - (lines.size() - 2)));
        QVERIFY2(lines.size() >= 5, qPrintable(lines.join(u'|')));
        QVERIFY(lines[1].contains(u'…')); // the long names elided
    }

    // Points at 1000/T = 10, 20 ... 100; in view only 30, on one run only.
    chart.Series().Clear();
    for (const QString& name : {QStringLiteral("a"), QStringLiteral("b")}) {
        chart.Series().BeginRun(name);
        for (int x = 10; x <= 100; x += 10)
            chart.Series().AddPoint(x, (name == u"a" ? 0 : 0.5) + x / 100.0);
    }
    shown.Draw();
    chart.ZoomTo(QCPRange(24, 36), QCPRange(0.25, 0.35));
    QTRY_VERIFY(!chart.IsZooming());
    // Nearer 20, which lies outside the view, than 30.
    const QPoint at(int(std::lround(BottomPixelOf(chart, 25))), PlotPoint(chart, 0, 0.5).y());
    Hover(surface, at);
    QCOMPARE(chart.ReadoutText(), QStringLiteral("T = 33.333 K,  1000/T = 30\na: 0.3"));
    // A wheel step zooms, and the readout comes back without the pointer moving.
    Wheel(surface, at, -120);
    QVERIFY(chart.BottomRange().size() > 12);
    QVERIFY(!chart.ReadoutText().isEmpty());
}

void ChartTest::contextMenuCopiesPointsAndPictures()
{
    TShownChart shown(LinearSettings());
    sc::TChart& chart = shown.chart;
    QMenu* menu = chart.ContextMenu();
    QStringList names;
    for (QAction* action : menu->actions())
        if (!action->isSeparator()) {
            names << action->objectName();
            QVERIFY2(!action->isEnabled(), qPrintable(action->objectName())); // nothing to act on yet
        }
    QCOMPARE(names, (QStringList{"FullView", "CopyImage", "SaveImage", "CopyPoints"}));

    chart.Series().BeginRun(QStringLiteral("START"));
    chart.Series().AddPoint(1000.0 / 300, 0.1 + 0.2, 300);
    chart.Series().AddPoint(1000.0 / 10, -1e-300, 10);
    // A name with a tab, a line break and a quote stays in its column.
    chart.Series().BeginRun(QStringLiteral("b\t\"x\"\n.txt"));
    chart.Series().AddPoint(1000.0 / 3, 1.0 / 3); // no temperature given: 1000/x
    chart.Series().AddPoint(1000.0 / 0.1, 2, 0.1);
    shown.Draw();
    for (QAction* action : chart.ContextMenu()->actions())
        QVERIFY2(action->isEnabled(), qPrintable(action->objectName()));

    menu->findChild<QAction*>(QStringLiteral("CopyPoints"))->trigger();
    QCOMPARE(QApplication::clipboard()->text(),
             QStringLiteral("run\tT [K]\t1000/T\tEf(T) [eV]\n"
                            "\"START\"\t300\t3.3333333333333335\t0.30000000000000004\n"
                            "\"START\"\t10\t100\t-1e-300\n"
                            "\"b\t\"\"x\"\"\n.txt\"\t3\t333.3333333333333\t0.3333333333333333\n"
                            "\"b\t\"\"x\"\"\n.txt\"\t0.1\t10000\t2\n"));
    menu->findChild<QAction*>(QStringLiteral("CopyImage"))->trigger();
    const QImage copied = QApplication::clipboard()->image();
    QCOMPARE(copied.size(), chart.contentsRect().size());
    QCOMPARE(copied.pixelColor(2, 2), QColor(Qt::white));
}

void ChartTest::savedPicturesAreWholeFilesOfTheirFormat()
{
    TShownChart shown(LogSettings());
    AddRun(shown.chart.Series(), [](int T) { return 1e10 * T; });
    shown.Draw();
    QTemporaryDir folder;
    const QString png = folder.filePath(QStringLiteral("n.png"));
    const QString svg = folder.filePath(QStringLiteral("n.SVG"));
    const QString pdf = folder.filePath(QStringLiteral("n.pdf"));
    // The size dialog's proposal taken as it is.
    shown.chart.AskImageOptions = [](sc::TImageFormat, const sc::TImageOptions& proposal) { return proposal; };
    for (const QString& name : {png, svg, pdf}) {
        shown.chart.AskImageFileName = [name] { return std::optional<QString>(name); };
        shown.chart.ContextMenu()->findChild<QAction*>(QStringLiteral("SaveImage"))->trigger();
    }
    // The shown size at 300 dpi.
    QImage image(png);
    QCOMPARE(image.size(), QSize(std::lround(shown.chart.contentsRect().width() * 300 / 96.0),
                                 std::lround(shown.chart.contentsRect().height() * 300 / 96.0)));
    QCOMPARE(std::lround(image.dotsPerMeterX() * 0.0254), 300L);
    QFile svgFile(svg);
    QVERIFY(svgFile.open(QIODevice::ReadOnly));
    const QByteArray svgText = svgFile.readAll();
    QVERIFY(svgText.contains("<svg") && svgText.trimmed().endsWith("</svg>"));
    QVERIFY(svgText.contains("p(T) [cm^-3]"));
    QFile pdfFile(pdf);
    QVERIFY(pdfFile.open(QIODevice::ReadOnly));
    const QByteArray pdfBytes = pdfFile.readAll();
    QVERIFY(pdfBytes.startsWith("%PDF-") && pdfBytes.trimmed().endsWith("%%EOF"));
    QVERIFY(pdfBytes.contains("/FontFile")); // fonts embedded
}

void ChartTest::picturesDrawTheRunsOnlyInsideThePlotArea_data()
{
    QTest::addColumn<int>("formatIndex");
    QTest::newRow("PNG") << int(sc::TImageFormat::Png);
    QTest::newRow("SVG") << int(sc::TImageFormat::Svg);
}

void ChartTest::picturesDrawTheRunsOnlyInsideThePlotArea()
{
    QFETCH(int, formatIndex);
    const auto format = sc::TImageFormat(formatIndex);
    TShownChart shown(LinearSettings());
    sc::TChart& chart = shown.chart;
    // A fitted curve, and measured points with bars longer than the view is high.
    chart.Series().BeginRun(QStringLiteral("fit"));
    AddRun(chart.Series(), [](int T) { return double(T); });
    chart.Series().BeginRun(QStringLiteral("hall.txt"), sc::TRunStyle::Markers);
    for (int x = 10; x <= 100; x += 5)
        chart.Series().AddPoint(x, 1000.0 / x + 2, 1000.0 / x, 10);
    shown.Draw();
    // The curve leaves the zoomed view through its top and bottom edges.
    chart.ZoomTo(QCPRange(20, 40), QCPRange(30, 45));
    QTRY_VERIFY(!chart.IsZooming());

    const QByteArray bytes = chart.ImageBytes(format);
    QImage picture;
    if (format == sc::TImageFormat::Svg) {
        QSvgRenderer svg(bytes);
        QVERIFY(svg.isValid());
        picture = QImage(chart.Plot()->size(), QImage::Format_RGB32);
        picture.fill(Qt::white);
        QPainter painter(&picture);
        svg.render(&painter);
    } else {
        QVERIFY(picture.loadFromData(bytes, "PNG"));
    }
    QCOMPARE(picture.size(), chart.Plot()->size());
    const QRect area = chart.PlotArea().adjusted(-1, -1, 1, 1), legend = chart.LegendRect();
    int inside = 0, outside = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb pixel = picture.pixel(x, y);
            if (legend.contains(x, y) || !(HasHue(pixel, chart.LineColor(0)) || HasHue(pixel, chart.LineColor(1))))
                continue;
            ++(area.contains(x, y) ? inside : outside);
        }
    QVERIFY2(inside > 100 && outside == 0, qPrintable(QStringLiteral("%1 %2").arg(inside).arg(outside)));
}

void ChartTest::sizeDialogGivesThePictureItsSizeAndResolution()
{
    TShownChart shown(LinearSettings());
    AddRun(shown.chart.Series(), [](int T) { return 0.5 + T * 1e-3; });
    shown.Draw();
    QTemporaryDir folder;
    QString fileName = folder.filePath(QStringLiteral("ef.png"));
    shown.chart.AskImageFileName = [&] { return std::optional<QString>(fileName); };
    QSize proposed;
    int proposedDpi = 0;
    bool dpiAsked = false, hugeAccepted = true;
    QString summary;
    QSize asked(400, 320);
    sc::testing::TModalBoxReader reader;
    reader.onDialog = [&](QDialog* dialog) {
        auto* width = dialog->findChild<QSpinBox*>(QStringLiteral("ImageWidth"));
        auto* height = dialog->findChild<QSpinBox*>(QStringLiteral("ImageHeight"));
        auto* dpi = dialog->findChild<QSpinBox*>(QStringLiteral("ImageDpi"));
        QPushButton* ok = dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
        proposed = QSize(width->value(), height->value());
        proposedDpi = dpi->value();
        dpiAsked = dpi->isEnabled();
        // A PNG of 10,000 pixels a side is refused before anything is made.
        width->setValue(1000);
        dpi->setValue(1000);
        hugeAccepted = ok->isEnabled();
        width->setValue(asked.width());
        height->setValue(asked.height());
        dpi->setValue(150);
        dialog->findChild<QCheckBox*>(QStringLiteral("ImageFrame"))->setChecked(true);
        summary = dialog->findChild<QLabel*>(QStringLiteral("ImageSummary"))->text();
        ok->click();
    };
    shown.chart.ContextMenu()->findChild<QAction*>(QStringLiteral("SaveImage"))->trigger();
    QCOMPARE(proposed, shown.chart.contentsRect().size());
    QCOMPARE(proposedDpi, 300);
    QVERIFY(dpiAsked);
    QVERIFY(!hugeAccepted);
    QCOMPARE(summary, QStringLiteral("PNG: 625 × 500 ピクセル (150 dpi で 105.8 × 84.7 mm)"));
    const QImage framed(fileName);
    QCOMPARE(framed.size(), QSize(625, 500));
    QCOMPARE(std::lround(framed.dotsPerMeterX() * 0.0254), 150L);

    // The frame: a dark line across the upper half and down the right half,
    // as the same picture without it has not.
    const auto darkLines = [](const QImage& image) {
        const auto dark = [&](int x, int y) { return qGray(image.pixel(x, y)) < 100; };
        bool across = false, down = false;
        for (int y = 0; y < image.height() / 2 && !across; ++y) {
            int run = 0;
            for (int x = 0; x < image.width(); ++x)
                run += dark(x, y) ? 1 : 0;
            across = run > image.width() / 2;
        }
        for (int x = image.width() / 2; x < image.width() && !down; ++x) {
            int run = 0;
            for (int y = 0; y < image.height(); ++y)
                run += dark(x, y) ? 1 : 0;
            down = run > image.height() / 2;
        }
        return across && down;
    };
    QVERIFY(darkLines(framed));
    QImage plain;
    plain.loadFromData(shown.chart.ImageBytes(sc::TImageFormat::Png, {asked, 150, false}), "PNG");
    QCOMPARE(plain.size(), framed.size());
    QVERIFY(!darkLines(plain));
    // The screen keeps its own layout, without the frame.
    QVERIFY(!shown.chart.Plot()->xAxis2->visible());

    // A vector picture has no resolution to ask; cancelling writes nothing.
    fileName = folder.filePath(QStringLiteral("ef.svg"));
    reader.onDialog = [&](QDialog* dialog) {
        dpiAsked = dialog->findChild<QSpinBox*>(QStringLiteral("ImageDpi"))->isEnabled();
        dialog->reject();
    };
    shown.chart.ContextMenu()->findChild<QAction*>(QStringLiteral("SaveImage"))->trigger();
    QVERIFY(!dpiAsked);
    QVERIFY(!QFile::exists(fileName));
}

void ChartTest::failedSaveShowsTheErrorBoxAndWritesNothing()
{
    TShownChart shown(LinearSettings());
    AddRun(shown.chart.Series(), [](int T) { return double(T); });
    shown.Draw();
    QTemporaryDir folder;
    const QString missingFolder = folder.filePath(QStringLiteral("none/n.png"));
    const QString unknown = folder.filePath(QStringLiteral("n.bmp"));
    try {
        shown.chart.SaveImage(unknown);
        QFAIL("no error");
    } catch (const sc::TChartError& e) {
        QCOMPARE(QString::fromUtf8(e.what()),
                 QStringLiteral("'%1' は画像の形式 (.png, .svg, .pdf) の名前ではありません").arg(unknown));
    }
    // Through the menu, the error box shows it in the window's words and the chart goes on.
    sc::testing::TModalBoxReader reader;
    shown.chart.AskImageOptions = [](sc::TImageFormat, const sc::TImageOptions& proposal) { return proposal; };
    for (const QString& name : {unknown, missingFolder}) {
        shown.chart.AskImageFileName = [name] { return std::optional<QString>(name); };
        shown.chart.ContextMenu()->findChild<QAction*>(QStringLiteral("SaveImage"))->trigger();
    }
    QCOMPARE(int(reader.boxes.size()), 2);
    QCOMPARE(
        reader.boxes[0].text,
        sc::ErrorBoxText(QStringLiteral("'%1' は画像の形式 (.png, .svg, .pdf) の名前ではありません").arg(unknown)));
    QCOMPARE(reader.boxes[1].text,
             sc::ErrorBoxText(QStringLiteral("ファイル '%1' を書き込めません: ファイルまたはフォルダが見つかりません")
                                  .arg(missingFolder)));
    QCOMPARE(QDir(folder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

void ChartTest::markerRunIsDotsWithErrorBars()
{
    TShownChart shown(LogSettings());
    sc::TChart& chart = shown.chart;
    chart.Series().BeginRun(QStringLiteral("START"));
    AddRun(chart.Series(), [](int T) { return 1e12 * T; }); // 1e13..1e15
    chart.Series().BeginRun(QStringLiteral("hall.txt"), sc::TRunStyle::Markers);
    // A bar reaching two decades below every point, an ordinary one, one
    // reaching below 0 and above every point, a point without one, one at 0.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double T, y, error;
    } measured[] = {{20, 3e13, 2.99e13}, {50, 5e13, 4e13}, {100, 1e14, 4e15}, {200, 2e14, nan}, {400, 0, 1e13}};
    for (const auto& m : measured)
        chart.Series().AddPoint(1000.0 / m.T, m.y, m.T, m.error);
    shown.Draw();

    QVERIFY(chart.IsRunJoined(0));
    QVERIFY(!chart.IsRunJoined(1));
    QCOMPARE(chart.LegendNames(), (QStringList{"START", "hall.txt"}));
    QCOMPARE(chart.NoteText(), QStringLiteral("対数軸に描けない 0 以下の 1 点は表示していません"));
    // The full view takes in the bars' ends above 0.
    const QCPRange full = chart.FullLeftRange();
    QVERIFY2(full.lower <= 1e11 && full.upper >= 4.1e15,
             qPrintable(QStringLiteral("%1 %2").arg(full.lower).arg(full.upper)));
    QCOMPARE(chart.LeftRange(), full);
    // In x order (400 K first): none, none, clipped at the axis' lowest value, whole, whole.
    const QVector<QCPRange> bars = chart.ErrorBars(1);
    QCOMPARE(bars.size(), 5);
    QVERIFY(std::isnan(bars[0].lower) && std::isnan(bars[0].upper));
    QVERIFY(std::isnan(bars[1].lower) && std::isnan(bars[1].upper));
    QCOMPARE(bars[2].lower, full.lower);
    QCOMPARE(bars[2].upper, 1e14 + 4e15);
    QCOMPARE(bars[3].lower, 5e13 - 4e13);
    QCOMPARE(bars[3].upper, 5e13 + 4e13);
    QCOMPARE(bars[4].lower, 3e13 - 2.99e13);
    QVERIFY(chart.ErrorBars(0).isEmpty());

    // In the picture the markers' colour lies only on the points' columns
    // (discs, bars, whiskers: no line joins them), and the legend shows a
    // disc for the markers and a line for START.
    const QImage picture = chart.Plot()->toPixmap().toImage();
    const QColor dots = chart.LineColor(1), line = chart.LineColor(0);
    QVector<double> columns;
    for (const auto& m : measured)
        columns.append(chart.Plot()->xAxis->coordToPixel(1000.0 / m.T));
    const QRect area = chart.PlotArea(), legend = chart.LegendRect();
    QSet<int> dotColumnsInLegend, lineColumnsInLegend;
    int onBars = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb pixel = picture.pixel(x, y);
            if (legend.contains(x, y)) {
                if (HasHue(pixel, dots))
                    dotColumnsInLegend.insert(x);
                if (HasHue(pixel, line))
                    lineColumnsInLegend.insert(x);
            } else if (area.contains(x, y) && HasHue(pixel, dots)) {
                QVERIFY2(std::any_of(columns.begin(), columns.end(), [&](double c) { return std::fabs(c - x) <= 7; }),
                         qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
                ++onBars;
            }
        }
    QVERIFY(onBars > 100); // the bars reach far above and below their discs
    QVERIFY2(!dotColumnsInLegend.isEmpty() && dotColumnsInLegend.size() <= 8,
             qPrintable(QString::number(dotColumnsInLegend.size())));
    QVERIFY2(lineColumnsInLegend.size() >= 20, qPrintable(QString::number(lineColumnsInLegend.size())));
    // The bar of 50 K in its column, below its disc.
    const int below = int(chart.Plot()->yAxis->coordToPixel(1.3e13));
    QVERIFY(HasHue(picture.pixel(int(std::lround(columns[1])), below), dots) ||
            HasHue(picture.pixel(int(columns[1]), below), dots));

    // The readout and the copied points carry the uncertainty.
    Hover(Surface(chart), QPoint(int(std::lround(columns[1])), PlotPoint(chart, 0, 0.5).y()));
    QVERIFY2(chart.ReadoutText().contains(QStringLiteral("hall.txt: 5.0e+13 ± 4.0e+13")),
             qPrintable(chart.ReadoutText()));
    const QStringList lines = chart.PointsText().split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.first(), QStringLiteral("run\tT [K]\t1000/T\tp(T) [cm^-3]\tuncertainty"));
    QVERIFY(lines[1].startsWith(QStringLiteral("\"START\"\t")) && lines[1].endsWith(u'\t'));
    const QStringList at50 = lines.filter(QStringLiteral("\"hall.txt\"\t50\t"));
    QCOMPARE(at50.size(), 1);
    QCOMPARE(at50[0].split(u'\t').value(4).toDouble(), 4e13);
}

void ChartTest::eachMeasuredFileHasItsOwnMarkerAndShortBarsShowCaps()
{
    TShownChart shown(LogSettings());
    sc::TChart& chart = shown.chart;
    // Two files at the same temperatures and values; the first with bars far
    // shorter than its markers.
    const double Ts[] = {50, 100, 200};
    for (const QString& file : {QStringLiteral("a.txt"), QStringLiteral("b.txt")}) {
        chart.Series().BeginRun(file, sc::TRunStyle::Markers);
        for (const double T : Ts)
            chart.Series().AddPoint(1000.0 / T, 1e12 * T, T,
                                    file == u"a.txt" ? 1e9 * T : std::numeric_limits<double>::quiet_NaN());
    }
    shown.Draw();
    const QCPScatterStyle first = chart.Plot()->graph(0)->scatterStyle(),
                          second = chart.Plot()->graph(1)->scatterStyle();
    QVERIFY(first.shape() != second.shape());
    QVERIFY(chart.LineColor(0) != chart.LineColor(1));

    // At each point both files' colours show, and the first file's bar shows
    // as caps reaching beyond both markers, just above and below its centre.
    const QImage picture = chart.Plot()->toPixmap().toImage();
    for (const double T : Ts) {
        const int cx = int(std::lround(chart.Plot()->xAxis->coordToPixel(1000.0 / T)));
        const int cy = int(std::lround(chart.Plot()->yAxis->coordToPixel(1e12 * T)));
        int firstColour = 0, secondColour = 0, caps = 0;
        for (int dy = -8; dy <= 8; ++dy)
            for (int dx = -8; dx <= 8; ++dx) {
                const QRgb pixel = picture.pixel(cx + dx, cy + dy);
                firstColour += HasHue(pixel, chart.LineColor(0));
                secondColour += HasHue(pixel, chart.LineColor(1));
                caps += std::abs(dx) >= 5 && std::abs(dy) <= 1 && HasHue(pixel, chart.LineColor(0));
            }
        QVERIFY2(firstColour >= 10 && secondColour >= 10 && caps >= 2,
                 qPrintable(QStringLiteral("%1 K: %2 %3 %4").arg(T).arg(firstColour).arg(secondColour).arg(caps)));
    }
}

void ChartTest::markersStandApartBesideTheRuns()
{
    TShownChart shown(LinearSettings());
    sc::TChart& chart = shown.chart;
    // A level near the top, where labels would rather go, and a point at 0.
    chart.Series().BeginRun(QStringLiteral("level"));
    for (int i = 0; i <= 198; ++i)
        chart.Series().AddPoint(1 + i * 0.5, 0.95);
    chart.Series().BeginRun(QStringLiteral("zero"));
    chart.Series().AddPoint(50, 0);
    // Two of them a few pixels apart.
    const QVector<sc::TChartMarker> markers = {{16, QStringLiteral("凍結領域の終わり 62.50 K")},
                                               {1.8, QStringLiteral("真性領域の始まり 555.56 K")},
                                               {17, QStringLiteral("すぐ隣 58.82 K")}};
    chart.SetMarkers(markers);
    shown.Draw();
    QCOMPARE(chart.Markers().size(), 3);
    const QVector<sc::TShownMarker> drawn = chart.ShownMarkers();
    QCOMPARE(drawn.size(), 3);
    QCOMPARE((QList<int>{drawn[0].marker, drawn[1].marker, drawn[2].marker}), (QList<int>{1, 0, 2}));
    const QRect area = chart.PlotArea();
    const double level = chart.Plot()->yAxis->coordToPixel(0.95);
    const QImage picture = chart.Plot()->toPixmap().toImage();
    for (const sc::TShownMarker& d : drawn) {
        const QString name = d.text;
        QCOMPARE(d.text, markers[d.marker].label);
        QVERIFY(std::fabs(d.pixel - BottomPixelOf(chart, markers[d.marker].x)) < 1);
        QVERIFY2(area.contains(d.labelBox), qPrintable(name));
        QVERIFY2(!(d.labelBox.top() <= level && level <= d.labelBox.bottom()), qPrintable(name)); // off the level
        QVERIFY(!d.labelBox.intersects(chart.LegendRect()));
        for (const sc::TShownMarker& other : drawn)
            QVERIFY2(other.marker == d.marker || !other.labelBox.intersects(d.labelBox), qPrintable(name));
        // The dashed line is in the picture: grey on many rows of its column.
        int grey = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = int(d.pixel) - 1; x <= int(d.pixel) + 1; ++x) {
                const QColor c = picture.pixelColor(x, y);
                grey += c.red() == c.green() && c.green() == c.blue() && c.red() < 200 ? 1 : 0;
            }
        QVERIFY2(grey > area.height() / 4, qPrintable(name));
    }
    // Out of the view, not drawn; none once removed.
    chart.ZoomTo(QCPRange(10, 40), chart.FullLeftRange());
    QTRY_VERIFY(!chart.IsZooming());
    QCOMPARE(chart.ShownMarkers().size(), 2);
    chart.SetMarkers({});
    QVERIFY(chart.ShownMarkers().isEmpty());
}

QTEST_MAIN(ChartTest)
#include "ChartTest.moc"
