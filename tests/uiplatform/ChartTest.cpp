// The result chart: the series' own point order, the view made on first show,
// the deferred drawn copy, the axes fitted to it, the label texts and the
// mouse's zoom and reset.
#include <QChartView>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QLineSeries>
#include <QLogValueAxis>
#include <QSignalSpy>
#include <QTest>
#include <QValueAxis>
#include <cmath>

#include "AppPlatform.h"
#include "Chart.h"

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

// The texts of every label item the chart's scene currently holds.
QStringList SceneTexts(sc::TChart& chart)
{
    QStringList texts;
    for (QGraphicsItem* item : chart.View()->scene()->items())
        if (auto* text = dynamic_cast<QGraphicsTextItem*>(item); text && text->isVisible())
            texts << text->toPlainText();
    return texts;
}

// How many labels a log axis shows: the powers of its base within its range.
int LogLabelCount(const QLogValueAxis* axis)
{
    const double perBase = std::log10(axis->base());
    const int first = int(std::ceil(std::log10(axis->min()) / perBase - 1e-9));
    const int last = int(std::floor(std::log10(axis->max()) / perBase + 1e-9));
    return last - first + 1;
}

bool IsPowerOfTen(double v)
{
    const double e = std::log10(v);
    return std::fabs(e - std::round(e)) < 1e-9;
}

} // namespace

class ChartTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { sc::RegisterFontSubstitutes(); }
    void newPointGoesAfterEveryPointWithXNotAbove();
    void twoRunsKeepBothInOrder();
    void clearRemovesEveryPoint();
    void viewIsMadeOnFirstShowWithEarlierPoints();
    void hiddenChartCatchesUpWhenShown();
    void drawnCopyIsRebuiltOnceWhenEventsRun();
    void logChartSkipsNonPositiveButKeepsThem();
    void logAxisSpansHundredsOfDecadesReadably();
    void logAxisLabelText_data();
    void logAxisLabelText();
    void linearAxisLabelText_data();
    void linearAxisLabelText();
    void linearAxisFitsRoundTicksAroundPoints();
    void shownLabelsFollowThePictures();
    void dragZoomsAndRightClickRestoresFullView();
};

void ChartTest::newPointGoesAfterEveryPointWithXNotAbove()
{
    sc::TFastLineSeries series(Qt::red);
    series.AddPoint(2, 10);
    series.AddPoint(1, 20);
    series.AddPoint(2, 30);
    series.AddPoint(1, 40);
    series.AddPoint(1.5, 50);
    series.AddPoint(0.5, 60);
    const double expectedY[] = {60, 20, 40, 50, 10, 30};
    QCOMPARE(series.Count(), 6);
    for (int i = 0; i < series.Count(); ++i)
        QCOMPARE(series.Point(i).y, expectedY[i]);
    QCOMPARE(series.Color(), QColor(Qt::red));
}

void ChartTest::twoRunsKeepBothInOrder()
{
    sc::TFastLineSeries series;
    AddRun(series, [](int T) { return double(T); });
    AddRun(series, [](int T) { return -double(T); });
    QCOMPARE(series.Count(), 2 * RowsPerRun);
    QCOMPARE(series.Point(0).x, 1.0);
    QCOMPARE(series.Point(series.Count() - 1).x, 100.0);
    for (int i = 0; i + 1 < series.Count(); i += 2) {
        // Two points at each x, the first run's before the second's.
        QCOMPARE(series.Point(i).x, series.Point(i + 1).x);
        QVERIFY(series.Point(i).y > 0 && series.Point(i + 1).y == -series.Point(i).y);
        if (i + 2 < series.Count())
            QVERIFY(series.Point(i).x < series.Point(i + 2).x);
    }
}

void ChartTest::clearRemovesEveryPoint()
{
    sc::TChart chart(LinearSettings(), nullptr);
    AddRun(chart.Series(), [](int T) { return 1.0 / T; });
    chart.SyncNow();
    chart.Series().Clear();
    QCOMPARE(chart.Series().Count(), 0);
    chart.SyncNow();
    QCOMPARE(chart.DrawnSeries()->count(), 0);
}

void ChartTest::viewIsMadeOnFirstShowWithEarlierPoints()
{
    sc::TChart chart(LogSettings(), nullptr);
    AddRun(chart.Series(), [](int T) { return 1e3 * T; });
    chart.SyncNow();
    QCoreApplication::processEvents();
    // Nothing on screen waits for the points: no view, no chart work.
    QVERIFY(!chart.IsDirty());
    QVERIFY(!chart.IsBuilt());
    QVERIFY(!chart.findChild<QChartView*>());

    chart.resize(505, 433);
    chart.show();
    QVERIFY(chart.IsBuilt());
    QCOMPARE(chart.findChild<QChartView*>(), chart.View());
    QVERIFY(chart.View()->isVisible());
    QCOMPARE(chart.View()->geometry(), chart.rect());
    QVERIFY(!chart.IsDirty());
    QCOMPARE(chart.DrawnSeries()->count(), RowsPerRun);
    QCOMPARE(chart.DrawnSeries()->at(0), QPointF(1.0, 1e6));
    auto* axis = qobject_cast<QLogValueAxis*>(chart.LeftAxis());
    QVERIFY(axis->min() <= 1e4 && axis->max() >= 1e6);
    QVERIFY(IsPowerOfTen(axis->min()) && IsPowerOfTen(axis->max()));
}

void ChartTest::hiddenChartCatchesUpWhenShown()
{
    sc::TChart chart(LinearSettings(), nullptr);
    chart.resize(505, 433);
    chart.show();
    QSignalSpy replaced(chart.DrawnSeries(), &QXYSeries::pointsReplaced);
    chart.hide();
    AddRun(chart.Series(), [](int T) { return 2.0 + T * 1e-3; });
    QCoreApplication::processEvents();
    QVERIFY(!chart.IsDirty());
    QCOMPARE(replaced.count(), 0);
    QCOMPARE(chart.DrawnSeries()->count(), 0);

    // Shown again, it has caught up before its first paint.
    chart.show();
    QCOMPARE(replaced.count(), 1);
    QCOMPARE(chart.DrawnSeries()->count(), RowsPerRun);
    QVERIFY(!chart.IsDirty());
    auto* axis = qobject_cast<QValueAxis*>(chart.LeftAxis());
    QVERIFY(axis->min() <= 2.01 && axis->max() >= 3.0 && axis->max() < 3.5);
    QCoreApplication::processEvents();
    QCOMPARE(replaced.count(), 1);

    // Hidden between a change and the events that would draw it: it waits.
    chart.Series().Clear();
    QVERIFY(chart.IsDirty());
    chart.hide();
    QCoreApplication::processEvents();
    QCOMPARE(replaced.count(), 1);
    chart.show();
    QCOMPARE(replaced.count(), 2);
    QCOMPARE(chart.DrawnSeries()->count(), 0);
}

void ChartTest::drawnCopyIsRebuiltOnceWhenEventsRun()
{
    sc::TChart chart(LinearSettings(), nullptr);
    chart.show();
    QSignalSpy replaced(chart.DrawnSeries(), &QXYSeries::pointsReplaced);
    chart.Series().Clear();
    AddRun(chart.Series(), [](int T) { return 1.0 + T * 1e-4; });
    QCOMPARE(chart.DrawnSeries()->count(), 0);
    QVERIFY(chart.IsDirty());
    QTRY_VERIFY(!chart.IsDirty());
    QCOMPARE(replaced.count(), 1);
    QCOMPARE(chart.DrawnSeries()->count(), RowsPerRun);
    QCOMPARE(chart.DrawnSeries()->at(0), QPointF(1.0, 1.1));
    QCOMPARE(chart.DrawnSeries()->pen().color(), QColor(255, 0, 0));
    // Nothing changed since: no second rebuild.
    QCoreApplication::processEvents();
    chart.SyncNow();
    QCOMPARE(replaced.count(), 1);
}

void ChartTest::logChartSkipsNonPositiveButKeepsThem()
{
    sc::TChart chart(LogSettings(), nullptr);
    // p is exactly 0 at the lowest temperatures of a default run.
    AddRun(chart.Series(), [](int T) { return T < 19 ? 0.0 : std::pow(10.0, T / 100.0); });
    chart.Series().AddPoint(50, -1);
    chart.SyncNow();
    QCOMPARE(chart.Series().Count(), RowsPerRun + 1);
    QCOMPARE(chart.DrawnSeries()->count(), RowsPerRun - 9);
    for (const QPointF& p : chart.DrawnSeries()->points())
        QVERIFY(p.y() > 0);
    auto* axis = qobject_cast<QLogValueAxis*>(chart.LeftAxis());
    QVERIFY(axis);
    QVERIFY(axis->min() <= std::pow(10.0, 0.19) && axis->max() >= 1e10);
    QVERIFY(IsPowerOfTen(axis->min()) && IsPowerOfTen(axis->max()));
}

void ChartTest::logAxisSpansHundredsOfDecadesReadably()
{
    sc::TChart chart(LogSettings(), nullptr);
    AddRun(chart.Series(), [](int T) { return std::pow(10.0, -300.0 + 318.0 * (T - FirstT) / (LastT - FirstT)); });
    chart.SyncNow();
    auto* axis = qobject_cast<QLogValueAxis*>(chart.LeftAxis());
    QVERIFY(axis->min() <= 1e-300 && axis->max() >= 1e18);
    QVERIFY(IsPowerOfTen(axis->base()));
    const int labels = LogLabelCount(axis);
    QVERIFY2(labels >= 3 && labels <= 10, qPrintable(QString::number(labels)));
    // A narrow range keeps single decades.
    chart.Series().Clear();
    AddRun(chart.Series(), [](int T) { return 1e15 + T * 1e13; });
    chart.SyncNow();
    QCOMPARE(axis->base(), 10.0);
    QVERIFY(std::fabs(axis->min() / 1e15 - 1) < 1e-6);
    QVERIFY(std::fabs(axis->max() / 1e17 - 1) < 1e-6);
}

void ChartTest::logAxisLabelText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("1e16") << 1e16 << "1.0e+16";
    QTest::newRow("1e-3") << 1e-3 << "1.0e-3";
    QTest::newRow("1") << 1.0 << "1.0e+0";
    QTest::newRow("1e-300") << 1e-300 << "1.0e-300";
    QTest::newRow("1e100") << 1e100 << "1.0e+100";
}

void ChartTest::logAxisLabelText()
{
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(sc::LogAxisLabel(value, QLocale::c()), expected);
}

void ChartTest::linearAxisLabelText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::addColumn<double>("interval");
    QTest::addColumn<QString>("expected");
    QTest::newRow("two decimals") << 1.17 << 0.8 << 1.2 << 0.01 << "1.17";
    QTest::newRow("half") << 0.5 << 0.0 << 1.2 << 0.1 << "0.5";
    QTest::newRow("whole one, no trailing zero") << 1.0 << 0.0 << 1.2 << 0.2 << "1";
    QTest::newRow("binary noise hidden") << 0.1 + 0.2 << 0.0 << 1.0 << 0.1 << "0.3";
    QTest::newRow("thousands grouped") << 1000.0 << 0.0 << 5000.0 << 1000.0 << "1,000";
    QTest::newRow("bottom axis") << 100.0 << 1.0 << 100.0 << 10.0 << "100";
    QTest::newRow("at most three decimals") << 0.0125 << 0.0 << 0.05 << 0.0025 << "0.013";
    QTest::newRow("negative") << -0.25 << -1.0 << 1.0 << 0.25 << "-0.25";
}

void ChartTest::linearAxisLabelText()
{
    QFETCH(double, value);
    QFETCH(double, min);
    QFETCH(double, max);
    QFETCH(double, interval);
    QFETCH(QString, expected);
    QCOMPARE(sc::LinearAxisLabel(value, min, max, interval, QLocale::c()), expected);
}

void ChartTest::linearAxisFitsRoundTicksAroundPoints()
{
    sc::TChart chart(LinearSettings(), nullptr);
    AddRun(chart.Series(), [](int T) { return 0.2 + 0.9 * (T - FirstT) / (LastT - FirstT); });
    chart.SyncNow();
    auto* axis = qobject_cast<QValueAxis*>(chart.LeftAxis());
    QVERIFY(axis);
    const double interval = axis->tickInterval();
    QVERIFY(axis->min() <= 0.2 && axis->max() >= 1.1);
    QVERIFY(axis->max() - axis->min() <= 1.1 - 0.2 + 2 * interval);
    QVERIFY(std::fabs(axis->min() / interval - std::round(axis->min() / interval)) < 1e-6);
    QVERIFY(std::fabs(axis->max() / interval - std::round(axis->max() / interval)) < 1e-6);
    const double ticks = (axis->max() - axis->min()) / interval;
    QVERIFY(ticks >= 3 && ticks <= 8);
    QCOMPARE(chart.BottomAxis()->min(), sc::BottomAxisMin);
    QCOMPARE(chart.BottomAxis()->max(), sc::BottomAxisMax);
}

void ChartTest::shownLabelsFollowThePictures()
{
    sc::TChart log(LogSettings(), nullptr);
    log.resize(505, 433);
    log.show();
    QVERIFY(QTest::qWaitForWindowExposed(&log));
    AddRun(log.Series(), [](int T) { return 1e15 * T / 10.0; });
    log.SyncNow();
    QCoreApplication::processEvents();
    QStringList texts = SceneTexts(log);
    for (const char* label : {"1.0e+15", "1.0e+16", "1.0e+17"})
        QVERIFY2(texts.contains(QString::fromLatin1(label)), qPrintable(texts.join(u'|')));
    QVERIFY(texts.contains(QStringLiteral("Temperature [1000/K]")));
    // Both ends of a range of hundreds of decades carry their labels.
    log.Series().Clear();
    AddRun(log.Series(), [](int T) { return std::pow(10.0, -290.0 + 308.0 * (T - FirstT) / (LastT - FirstT)); });
    log.SyncNow();
    QCoreApplication::processEvents();
    texts = SceneTexts(log);
    for (const char* label : {"1.0e-300", "1.0e+0", "1.0e+50"})
        QVERIFY2(texts.contains(QString::fromLatin1(label)), qPrintable(texts.join(u'|')));
    // The electron density of a default run: 639 to 2e16 cm^-3.
    log.Series().Clear();
    AddRun(log.Series(), [](int T) { return 639.0 * std::pow(2e16 / 639.0, (T - FirstT) / double(LastT - FirstT)); });
    log.SyncNow();
    QCoreApplication::processEvents();
    texts = SceneTexts(log);
    for (const char* label : {"1.0e+2", "1.0e+10", "1.0e+18"})
        QVERIFY2(texts.contains(QString::fromLatin1(label)), qPrintable(texts.join(u'|')));
    QVERIFY(texts.contains(QStringLiteral("p(T) [cm^-3]")));

    sc::TChart linear(LinearSettings(), nullptr);
    linear.resize(505, 433);
    linear.show();
    QVERIFY(QTest::qWaitForWindowExposed(&linear));
    AddRun(linear.Series(), [](int T) { return 0.9 + 0.27 * (T - FirstT) / (LastT - FirstT); });
    linear.SyncNow();
    QCoreApplication::processEvents();
    texts = SceneTexts(linear);
    for (const char* label : {"0.9", "1", "1.1", "10", "100"})
        QVERIFY2(texts.contains(QString::fromLatin1(label)), qPrintable(texts.join(u'|')));
    // The band gap of a run: both rounded ends carry labels.
    linear.Series().Clear();
    AddRun(linear.Series(), [](int T) { return 1.17 - 0.000473 * T * T / (T + 636.0); });
    linear.SyncNow();
    QCoreApplication::processEvents();
    texts = SceneTexts(linear);
    for (const char* label : {"0.85", "1.05", "1.2"})
        QVERIFY2(texts.contains(QString::fromLatin1(label)), qPrintable(texts.join(u'|')));
}

void ChartTest::dragZoomsAndRightClickRestoresFullView()
{
    sc::TChart chart(LinearSettings(), nullptr);
    chart.resize(505, 433);
    chart.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chart));
    AddRun(chart.Series(), [](int T) { return 0.2 + 0.9 * (T - FirstT) / (LastT - FirstT); });
    chart.SyncNow();
    auto* left = qobject_cast<QValueAxis*>(chart.LeftAxis());
    const double fullMin = left->min(), fullMax = left->max();

    const QRectF plot = chart.View()->chart()->plotArea();
    const QPoint from = plot.topLeft().toPoint() + QPoint(60, 60);
    const QPoint to = from + QPoint(150, 120);
    QTest::mousePress(chart.View()->viewport(), Qt::LeftButton, {}, from);
    QTest::mouseMove(chart.View()->viewport(), to);
    QTest::mouseRelease(chart.View()->viewport(), Qt::LeftButton, {}, to);
    QTRY_VERIFY(chart.BottomAxis()->max() - chart.BottomAxis()->min() < 99);
    QVERIFY(left->max() - left->min() < fullMax - fullMin);

    QTest::mouseClick(chart.View()->viewport(), Qt::RightButton, {}, from);
    QTRY_COMPARE(chart.BottomAxis()->min(), sc::BottomAxisMin);
    QCOMPARE(chart.BottomAxis()->max(), sc::BottomAxisMax);
    QCOMPARE(left->min(), fullMin);
    QCOMPARE(left->max(), fullMax);
}

QTEST_MAIN(ChartTest)
#include "ChartTest.moc"
