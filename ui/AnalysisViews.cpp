// SPDX-License-Identifier: GPL-3.0-or-later
// The 解析 menu's reading and chart contents.
#include "ui/AnalysisViews.h"

#include "analysis/PreciseNeutrality.h"
#include "engine/Errors.h"

#include <cmath>
#include <limits>

namespace sc {

namespace {

constexpr double AbscissaScale = 1000.0; // the charts' x is 1000/T
// Decimals of a regime temperature in its label, as the regimes command writes them.
constexpr int RegimeDecimals = 2;

QString TemperatureText(double T, const QString& decimalSeparator)
{
    return QString::number(T, 'f', RegimeDecimals).replace(u'.', decimalSeparator) + QStringLiteral(" K");
}

} // namespace

double ChartAbscissa(double T)
{
    if (T == 0.0)
        throw FloatZeroDivideError();
    const double x = AbscissaScale / T;
    if (std::isinf(x))
        throw FloatOverflowError();
    return x;
}

TMeasuredSeries ReadMeasuredFile(const std::string& fileName)
{
    try {
        return LoadMeasuredSeries(fileName);
    } catch (const MeasuredDataError& e) {
        throw MeasuredDataError("測定データを読み込めません: " + std::string(e.what()));
    }
}

void ShowMeasuredRun(TFastLineSeries& series, const QString& label, const std::vector<TMeasuredPoint>& points)
{
    series.BeginRun(label, TRunStyle::Markers);
    for (const TMeasuredPoint& p : points)
        series.AddPoint(ChartAbscissa(p.T), p.Density, p.T,
                        p.Uncertainty.value_or(std::numeric_limits<double>::quiet_NaN()));
}

TRegimes FindRegimesOf(const TSweepOutcome& outcome)
{
    try {
        return FindRegimes(outcome);
    } catch (const ModelDomainError& e) {
        throw ModelDomainError("温度領域を求められません: " + std::string(e.what()));
    }
}

QVector<TChartMarker> RegimeMarkers(const TRegimes& regimes, const QString& decimalSeparator)
{
    QVector<TChartMarker> markers;
    if (regimes.FreezeOutEnd)
        markers.append(
            {ChartAbscissa(*regimes.FreezeOutEnd),
             QStringLiteral("凍結領域の終わり ") + TemperatureText(*regimes.FreezeOutEnd, decimalSeparator)});
    if (regimes.IntrinsicStart)
        markers.append(
            {ChartAbscissa(*regimes.IntrinsicStart),
             QStringLiteral("真性領域の始まり ") + TemperatureText(*regimes.IntrinsicStart, decimalSeparator)});
    return markers;
}

} // namespace sc
