// SPDX-License-Identifier: GPL-3.0-or-later
// The chart over random extreme tables: for each axis kind, many tables of
// values from +-1e-300 to +-1.7e308 (levels, near-levels, zeros, negatives,
// infinities) go through the fit and a full render; each must finish (a hang
// watchdog, not a speed check), keep every point the axis can hold in view,
// carry at most 20 labelled ticks per axis and say what it left out (zero and
// below on a log axis too).
#include "ui/platform/AppPlatform.h"
#include "ui/platform/Chart.h"
#include "ui/platform/ChartScale.h"

#include <QElapsedTimer>
#include <QTest>

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>

namespace {

constexpr int TablesPerKind = 10000;
// The sanitizer build takes ten times as long per table: it may ask for fewer.
constexpr const char* TablesVariable = "SC_CHART_PROPERTY_TABLES";
constexpr int MaxLabels = 20;
// A table taking this long has hung (the usual is well below a millisecond).
constexpr qint64 HangMs = 5000;
constexpr unsigned Seed = 20261214;

class TTableMaker {
public:
    explicit TTableMaker(bool logarithmic) : logarithmic_(logarithmic), random_(Seed + logarithmic) {}

    std::vector<double> Next()
    {
        const int shape = Pick(0, 9);
        const int size = Pick(0, 3) == 0 ? 991 : Pick(1, 40);
        std::vector<double> values;
        const double level = Value();
        for (int i = 0; i < size; ++i) {
            switch (shape) {
            case 0: values.push_back(level); break;                                  // all equal
            case 1: values.push_back(level * (1 + Pick(0, 3) * 1e-15)); break;       // nearly equal
            case 2: values.push_back(Pick(0, 4) == 0 ? 0.0 : Value()); break;        // zeros among them
            case 3: values.push_back(Pick(0, 20) == 0 ? Special() : Value()); break; // now and then not finite
            case 4: values.push_back(level * std::pow(10.0, Uniform(-3, 3))); break; // a few decades
            default: values.push_back(Value()); break;                               // anything
            }
        }
        return values;
    }

private:
    int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
    double Uniform(double low, double high) { return std::uniform_real_distribution<double>(low, high)(random_); }

    // +-1e-300 .. +-1.7e308 spread over the exponents; negatives also on log axes.
    double Value()
    {
        const double magnitude = std::min(std::pow(10.0, Uniform(-300, 308.23)), 1.7e308);
        return Pick(0, logarithmic_ ? 5 : 1) == 0 ? -magnitude : magnitude;
    }

    double Special()
    {
        const double specials[] = {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                                   std::numeric_limits<double>::quiet_NaN(), 0.0, -0.0};
        return specials[Pick(0, 4)];
    }

    bool logarithmic_;
    std::mt19937_64 random_;
};

// Whether the axis can hold value at all (apart from how many decades a log
// axis spans at once).
bool Holdable(double value, bool logarithmic)
{
    if (logarithmic)
        return value >= std::pow(10.0, sc::LowestLogDecade) && value <= std::pow(10.0, sc::HighestLogDecade);
    return std::isfinite(value) && std::fabs(value) <= sc::LinearValueLimit;
}

// Whether value lies in range (a tiny relative slack for rounding).
bool InView(double value, const QCPRange& range, bool logarithmic)
{
    if (logarithmic)
        return value >= range.lower * (1 - 1e-12) && value <= range.upper * (1 + 1e-12);
    const double slack = range.size() * 1e-12;
    return value >= range.lower - slack && value <= range.upper + slack;
}

} // namespace

class ChartPropertyTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { sc::RegisterFontSubstitutes(); }
    void randomTablesFitAndDraw_data();
    void randomTablesFitAndDraw();
};

void ChartPropertyTest::randomTablesFitAndDraw_data()
{
    QTest::addColumn<bool>("logarithmic");
    QTest::newRow("linear") << false;
    QTest::newRow("log") << true;
}

void ChartPropertyTest::randomTablesFitAndDraw()
{
    QFETCH(bool, logarithmic);
    sc::TChart chart({QStringLiteral("t"), QStringLiteral("y"), logarithmic, Qt::red}, nullptr);
    chart.resize(505, 433);
    chart.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chart));
    TTableMaker maker(logarithmic);
    const int tables =
        qEnvironmentVariableIsSet(TablesVariable) ? qEnvironmentVariableIntValue(TablesVariable) : TablesPerKind;
    QElapsedTimer total;
    total.start();
    qint64 slowest = 0;
    int withNote = 0;
    for (int table = 0; table < tables; ++table) {
        const std::vector<double> values = maker.Next();
        QElapsedTimer clock;
        clock.start();
        chart.Series().Clear();
        for (size_t i = 0; i < values.size(); ++i)
            chart.Series().AddPoint(1 + 99.0 * double(i) / double(values.size()), values[i]);
        chart.SyncNow(); // a shown chart draws at once
        const QPixmap picture = chart.grab();
        const qint64 ms = clock.elapsed();
        slowest = std::max(slowest, ms);
        const QString context =
            QStringLiteral("table %1 (%2 values, first %3)").arg(table).arg(values.size()).arg(values[0]);
        QVERIFY2(ms < HangMs, qPrintable(context));
        QVERIFY2(!picture.isNull(), qPrintable(context));

        // The plot took the fitted range.
        const QCPRange range = chart.LeftRange();
        QVERIFY2(range == chart.FullLeftRange(), qPrintable(context));
        QVERIFY2(chart.LeftLabels().size() <= MaxLabels, qPrintable(context));
        QVERIFY2(chart.LeftLabels().size() >= 1, qPrintable(context));
        QVERIFY2(chart.BottomLabels().size() <= MaxLabels, qPrintable(context));

        // Every value the axis can hold is in view, unless a log table spans
        // more decades than a log range can; whatever is out is told.
        std::vector<double> holdable;
        for (double v : values)
            if (Holdable(v, logarithmic))
                holdable.push_back(v);
        const auto [low, high] = std::minmax_element(holdable.begin(), holdable.end());
        const bool spanFits =
            holdable.empty() || !logarithmic || std::log10(*high) - std::log10(*low) <= sc::MaxLogDecades - 2;
        int inView = 0;
        for (double v : holdable)
            inView += InView(v, range, logarithmic) ? 1 : 0;
        if (spanFits)
            QVERIFY2(inView == int(holdable.size()), qPrintable(context));
        else
            QVERIFY2(inView >= 1, qPrintable(context));
        // Zero and below on a log axis are told in the same note.
        const int notShown = int(values.size()) - inView;
        QVERIFY2(chart.NoteText().isEmpty() == (notShown == 0), qPrintable(context + u' ' + chart.NoteText()));
        withNote += notShown > 0 ? 1 : 0;
    }
    std::printf("%s: %d tables in %lld ms, slowest %lld ms, %d with points left out\n", logarithmic ? "log" : "linear",
                tables, static_cast<long long>(total.elapsed()), static_cast<long long>(slowest), withNote);
}

QTEST_MAIN(ChartPropertyTest)
#include "ChartPropertyTest.moc"
