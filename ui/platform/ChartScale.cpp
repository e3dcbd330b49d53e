// SPDX-License-Identifier: GPL-3.0-or-later
// Label pictures, full-view fits, what the axes draw, zoom and pan limits and
// tick generators of the result charts.
#include "ui/platform/ChartScale.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>
#include <limits>
#include <string_view>
#include <vector>

namespace sc {

namespace {

// The "#,##0.###" picture shows three decimals; from 1e15 on its texts grow
// past the digits a double holds.
constexpr int LinearPictureDecimals = 3;
constexpr double LinearPictureLimit = 1e15;
// The readout writes rounded magnitudes 10^-3 <= |v| < 10^5 in fixed notation.
constexpr int ReadoutFixedMinExponent = -3;
constexpr int ReadoutFixedMaxExponent = 4;
// Decimals a scientific label may need at most to tell ticks apart.
constexpr int MaxScientificDecimals = 15;
// A linear full view narrower than this (relative to its values, or at all)
// becomes a band around the level: the plot cannot draw narrower ranges and
// its labels could not tell the ticks apart.
constexpr double FlatRelativeSpan = 1e-12;
constexpr double FlatAbsoluteSpan = 1e-270;
// The band around a single level: half a unit, or a tenth of the level.
constexpr double FlatBandHalf = 0.5;
constexpr double FlatBandRelative = 0.1;
// A zoom stops at ranges this narrow relative to their values.
constexpr double ZoomRelativeSpan = 1e-9;
constexpr double ZoomAbsoluteSpan = 1e-270;
// Ranges must be wider than this absolutely (the plot's own limit is 1e-280).
constexpr double PlotMinSpan = 1e-279;
constexpr int PlotMinDecade = -279;
// Rounding slack of tick and range comparisons.
constexpr double Slack = 1e-9;
constexpr double RangeSlack = 1e-12;
// Whole-decade label steps of a log axis, and the mantissas of a narrow one.
constexpr int DecadeSteps[] = {1, 2, 5, 10, 20, 50, 100, 200, 500};
constexpr int CoarseMantissas[] = {1, 2, 5};
constexpr int CoarseMinorMantissas[] = {3, 4, 6, 7, 8, 9};
constexpr int FineMantissas[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
// Whole decades are labelled alone from this many labels on, and a log axis
// shows at least this many labels.
constexpr int MinDecadeLabels = 3;
constexpr int MinLogLabels = 3;
// More ticks than this means a range the fits never make: draw none.
constexpr double MaxTickCount = 1000;

std::vector<double> DecadeValues(int first, int last, int step)
{
    std::vector<double> values;
    for (int e = first; e <= last; e += step)
        values.push_back(std::pow(10.0, e));
    return values;
}

// Labels a step puts into [lower, upper] (values k * step).
double LabelCount(double lower, double upper, double step)
{
    return std::floor(upper / step + Slack) - std::ceil(lower / step - Slack) + 1;
}

// The next round step after step: 1 -> 2 -> 5 -> 10 ...
double NextNiceStep(double step)
{
    const double power = std::pow(10.0, std::floor(std::log10(step) + Slack));
    const double m = step / power;
    return m < 1.5 ? 2 * power : m < 3.5 ? 5 * power : 10 * power;
}

// The smallest round step giving at most maxLabels labels in [lower, upper].
double LabelStep(double lower, double upper, int maxLabels)
{
    double step = NiceStep(upper - lower, maxLabels);
    while (LabelCount(lower, upper, step) > maxLabels)
        step = NextNiceStep(step);
    return step;
}

// Ticks k * step inside [lower, upper].
QVector<double> StepTicks(double lower, double upper, double step)
{
    QVector<double> ticks;
    const double first = std::ceil(lower / step - Slack);
    const double last = std::floor(upper / step + Slack);
    if (!(last - first < MaxTickCount))
        return ticks;
    for (double k = first; k <= last; ++k)
        ticks.append(k * step);
    return ticks;
}

// Decimals a scientific label needs so that values step apart read apart.
int DecimalsForStep(double largest, double step)
{
    if (!(largest > 0) || !(step > 0))
        return 1;
    const int needed = int(std::floor(std::log10(largest) + Slack) - std::floor(std::log10(step) + Slack));
    return std::clamp(needed, 1, MaxScientificDecimals);
}

// Minor ticks halfway between labels step apart, before the first and after
// the last too, inside [lower, upper].
QVector<double> HalfwayTicks(const QVector<double>& ticks, double step, double lower, double upper)
{
    QVector<double> halfway;
    if (ticks.isEmpty())
        return halfway;
    for (double t = ticks.first() - step / 2; t <= ticks.last() + step; t += step)
        halfway.append(t);
    const double slack = (upper - lower) * Slack;
    halfway.erase(std::remove_if(halfway.begin(), halfway.end(),
                                 [&](double t) { return t < lower - slack || t > upper + slack; }),
                  halfway.end());
    return halfway;
}

// A span in the axis' own measure: values, or decades on a log axis.
double AxisMeasure(double value, bool logarithmic) { return logarithmic ? std::log10(value) : value; }
double FromAxisMeasure(double measure, bool logarithmic) { return logarithmic ? std::pow(10.0, measure) : measure; }

// The narrowest span, in the axis' measure, ZoomableRange lets a range about
// these ends have.
double NarrowestSpan(const QCPRange& range, bool logarithmic)
{
    if (logarithmic)
        return std::log10(1 + ZoomRelativeSpan);
    return std::max(ZoomRelativeSpan * std::max(std::fabs(range.lower), std::fabs(range.upper)), ZoomAbsoluteSpan);
}

// The decimals a scientific label keeps however many of them are zeros: all
// of them once a step needs more than two, so that neighbours read alike
// ("4.050000000e+1", "4.050000002e+1"); else as few as one.
int KeptDecimals(int decimals) { return decimals > 2 ? decimals : 1; }

// Whether a linear axis can hold y at all.
bool OnLinearAxis(double y) { return std::isfinite(y) && std::fabs(y) <= LinearValueLimit; }

bool InLogRange(double value, double lower, double upper)
{
    return value >= lower * (1 - RangeSlack) && value <= upper * (1 + RangeSlack);
}

// The window of at most span log units over sorted logs that holds the most
// of them (the higher one of equals): the first and last index.
std::pair<size_t, size_t> DensestWindow(const std::vector<double>& logs, double span)
{
    std::pair<size_t, size_t> best{0, 0};
    size_t first = 0;
    for (size_t last = 0; last < logs.size(); ++last) {
        while (logs[last] - logs[first] > span)
            ++first;
        if (last - first >= best.second - best.first)
            best = {first, last};
    }
    return best;
}

} // namespace

// --- labels -------------------------------------------------------------------

QLocale ChartLabelLocale(const QLocale& base)
{
    QLocale locale = base;
    locale.setNumberOptions(QLocale::DefaultNumberOptions);
    return locale;
}

QString ScientificLabel(double value, const QLocale& locale, int minDecimals, int maxDecimals)
{
    if (!std::isfinite(value))
        return QString::number(value);
    char text[64];
    const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, maxDecimals).ptr;
    const std::string_view printed(text, size_t(end - text));
    const size_t e = printed.find('e');
    std::string_view mantissa = printed.substr(0, e);
    const size_t point = mantissa.find('.');
    while (point != std::string_view::npos && mantissa.size() > point + 1 + size_t(minDecimals) &&
           mantissa.back() == '0')
        mantissa.remove_suffix(1);
    int exponent = 0;
    std::from_chars(printed.data() + e + 1 + (printed[e + 1] == '+'), printed.data() + printed.size(), exponent);
    QString label = QString::fromLatin1(mantissa.data(), qsizetype(mantissa.size()));
    if (point != std::string_view::npos)
        label.replace(qsizetype(point), 1, ChartLabelLocale(locale).decimalPoint());
    return label + (exponent < 0 ? QStringLiteral("e-") : QStringLiteral("e+")) + QString::number(std::abs(exponent));
}

QString ReadoutNumber(double value, const QLocale& locale)
{
    if (value == 0)
        return QStringLiteral("0"); // never "-0"
    if (!std::isfinite(value))
        return QString::number(value);
    // The exponent after rounding decides: 99999.7 is written as 1.0e+5.
    char text[64];
    const auto end =
        std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, ReadoutDigits - 1).ptr;
    const std::string_view printed(text, size_t(end - text));
    int exponent = 0;
    const size_t e = printed.find('e');
    std::from_chars(printed.data() + e + 1 + (printed[e + 1] == '+'), printed.data() + printed.size(), exponent);
    if (exponent < ReadoutFixedMinExponent || exponent > ReadoutFixedMaxExponent)
        return ScientificLabel(value, locale, 1, ReadoutDigits - 1);
    const int decimals = std::max(0, ReadoutDigits - 1 - exponent);
    const auto fixedEnd = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals).ptr;
    std::string_view fixed(text, size_t(fixedEnd - text));
    if (decimals > 0) {
        while (fixed.back() == '0')
            fixed.remove_suffix(1);
        if (fixed.back() == '.')
            fixed.remove_suffix(1);
    }
    QString number = QString::fromLatin1(fixed.data(), qsizetype(fixed.size()));
    return number.replace(u'.', ChartLabelLocale(locale).decimalPoint());
}

QString LinearAxisLabel(double value, double step, const QLocale& locale)
{
    if (value == 0)
        return QStringLiteral("0");
    if (std::fabs(step) < std::pow(10.0, -LinearPictureDecimals) || std::fabs(value) >= LinearPictureLimit) {
        const int decimals = std::max(DecimalsForStep(std::fabs(value), std::fabs(step)), 2);
        return ScientificLabel(value, locale, KeptDecimals(decimals), decimals);
    }
    if (std::round(value * 1000) == 0)
        return QStringLiteral("0"); // never "-0"
    const QLocale labels = ChartLabelLocale(locale);
    QString text = labels.toString(value, 'f', LinearPictureDecimals);
    const qsizetype point = text.lastIndexOf(labels.decimalPoint());
    if (point >= 0) {
        while (text.endsWith(labels.zeroDigit()))
            text.chop(labels.zeroDigit().size());
        if (text.size() == point + labels.decimalPoint().size())
            text.truncate(point);
    }
    return text;
}

double NiceStep(double span, int maxSteps)
{
    if (!(span > 0) || !std::isfinite(span) || maxSteps < 1)
        return 1;
    const double raw = span / maxSteps;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0})
        if (m * power >= raw * (1 - 1e-12))
            return m * power;
    return 10 * power;
}

// --- full views ---------------------------------------------------------------

TAxisFit FitLinearAxis(std::span<const double> values)
{
    TAxisFit fit;
    double low = std::numeric_limits<double>::infinity();
    double high = -low;
    for (double v : values) {
        if (!OnLinearAxis(v)) {
            ++fit.leftOut;
            continue;
        }
        low = std::min(low, v);
        high = std::max(high, v);
    }
    if (!(low <= high))
        return fit; // [0, 1]
    const double magnitude = std::max(std::fabs(low), std::fabs(high));
    if (high - low <= std::max(magnitude * FlatRelativeSpan, FlatAbsoluteSpan)) {
        const double middle = low + (high - low) / 2;
        const double half = std::max(FlatBandHalf, std::fabs(middle) * FlatBandRelative);
        low = middle - half;
        high = middle + half;
    }
    // Round ends on the label step, so that both carry a label.
    double step = NiceStep(high - low, MaxLeftLabels);
    double lower = low, upper = high;
    for (;;) {
        lower = std::floor(low / step) * step;
        upper = std::ceil(high / step) * step;
        if (lower > low)
            lower -= step;
        if (upper < high)
            upper += step;
        if (LabelCount(lower, upper, step) <= MaxLeftLabels)
            break;
        step = NextNiceStep(step);
    }
    if (!QCPRange::validRange(lower, upper)) {
        lower = low;
        upper = high;
    }
    fit.lower = lower;
    fit.upper = upper;
    return fit;
}

TAxisFit FitLogAxis(std::span<const double> values)
{
    TAxisFit fit;
    fit.lower = 1;
    fit.upper = 10;
    const double smallest = std::pow(10.0, LowestLogDecade);
    const double largest = std::pow(10.0, HighestLogDecade);
    std::vector<double> shown;
    shown.reserve(values.size());
    for (double v : values) {
        if (v <= 0)
            ++fit.nonPositive;
        else if (!(v >= smallest && v <= largest))
            ++fit.leftOut; // NaN, infinite, or beyond what a log range can hold
        else
            shown.push_back(v);
    }
    if (shown.empty())
        return fit;
    std::sort(shown.begin(), shown.end());
    std::vector<double> logs(shown.size());
    std::transform(shown.begin(), shown.end(), logs.begin(), [](double v) { return std::log10(v); });
    // floor and ceil below add up to two decades.
    const auto [first, last] = DensestWindow(logs, MaxLogDecades - 2);
    fit.leftOut += int(logs.size() - (last - first + 1));
    const double low = shown[first];
    const double high = shown[last];
    int lo = int(std::floor(logs[first]));
    int hi = int(std::ceil(logs[last]));
    if (std::pow(10.0, lo) > low)
        --lo;
    if (std::pow(10.0, hi) < high)
        ++hi;
    lo = std::max(lo, LowestLogDecade);
    hi = std::min(hi, HighestLogDecade);
    // The plot refuses ranges narrower than 1e-280: reach up to 1e-279.
    hi = std::max(hi, PlotMinDecade);
    if (hi <= lo) {
        if (hi < HighestLogDecade)
            hi = lo + 1;
        else
            lo = hi - 1;
    }
    // Ends on a multiple of the label step, so that both carry a label.
    for (int step : DecadeSteps) {
        const int roundedLo = int(std::floor(double(lo) / step)) * step;
        const int roundedHi = int(std::ceil(double(hi) / step)) * step;
        if ((roundedHi - roundedLo) / step + 1 > MaxLogLabels)
            continue;
        if (roundedLo >= LowestLogDecade && roundedHi <= HighestLogDecade && roundedHi - roundedLo <= MaxLogDecades) {
            lo = roundedLo;
            hi = roundedHi;
        }
        break;
    }
    fit.lower = std::pow(10.0, lo);
    fit.upper = std::pow(10.0, hi);
    return fit;
}

bool IsDrawable(double y, const TAxisFit& fit, bool logarithmic)
{
    return logarithmic ? y > 0 && y >= fit.lower && y <= fit.upper : OnLinearAxis(y);
}

QCPRange ZoomableRange(const QCPRange& target, const QCPRange& current, bool logarithmic)
{
    double lower = std::min(target.lower, target.upper);
    double upper = std::max(target.lower, target.upper);
    if (!std::isfinite(lower) || !std::isfinite(upper))
        return current;
    if (logarithmic) {
        if (!(lower > 0))
            return current;
        if (upper / lower < 1 + ZoomRelativeSpan) {
            const double middle = std::sqrt(lower) * std::sqrt(upper);
            lower = middle / (1 + ZoomRelativeSpan / 2);
            upper = middle * (1 + ZoomRelativeSpan / 2);
        }
        if (!(upper - lower > PlotMinSpan) || !std::isfinite(upper / lower))
            return current;
    } else {
        const double minSpan =
            std::max(ZoomRelativeSpan * std::max(std::fabs(lower), std::fabs(upper)), ZoomAbsoluteSpan);
        if (upper - lower < minSpan) {
            const double middle = lower + (upper - lower) / 2;
            lower = middle - minSpan / 2;
            upper = middle + minSpan / 2;
        }
    }
    if (!QCPRange::validRange(lower, upper))
        return current;
    return QCPRange(lower, upper);
}

QCPRange ZoomedRange(const QCPRange& now, double centre, double factor, const QCPRange& full, bool logarithmic)
{
    const double c = AxisMeasure(centre, logarithmic);
    const double lo = AxisMeasure(now.lower, logarithmic), hi = AxisMeasure(now.upper, logarithmic);
    const double span = hi - lo;
    if (!(span > 0) || !std::isfinite(c))
        return now;
    if (span * factor >= AxisMeasure(full.upper, logarithmic) - AxisMeasure(full.lower, logarithmic))
        return full;
    double scale = factor;
    const double narrowest = NarrowestSpan(now, logarithmic);
    if (span * factor < narrowest) {
        if (span <= narrowest * (1 + Slack))
            return now; // already as near as the labels allow
        scale = narrowest / span;
    }
    const QCPRange target(FromAxisMeasure(c - (c - lo) * scale, logarithmic),
                          FromAxisMeasure(c + (hi - c) * scale, logarithmic));
    return ZoomableRange(target, now, logarithmic);
}

QCPRange PannedRange(const QCPRange& now, double fraction, const QCPRange& full, bool logarithmic)
{
    const double lo = AxisMeasure(now.lower, logarithmic), hi = AxisMeasure(now.upper, logarithmic);
    const double fullLo = AxisMeasure(full.lower, logarithmic), fullHi = AxisMeasure(full.upper, logarithmic);
    if (!(hi - lo < fullHi - fullLo))
        return now;
    const double shift = std::clamp(fraction * (hi - lo), fullLo - lo, fullHi - hi);
    if (shift == 0 || !std::isfinite(shift))
        return now;
    const QCPRange moved(FromAxisMeasure(lo + shift, logarithmic), FromAxisMeasure(hi + shift, logarithmic));
    return QCPRange::validRange(moved) ? moved : now;
}

// --- ticks ----------------------------------------------------------------------

namespace {

// A ticker fills what the axis asked for afresh on every call.
void ClearTickOutputs(QVector<double>& ticks, QVector<double>* subTicks, QVector<QString>* tickLabels)
{
    ticks.clear();
    if (subTicks)
        subTicks->clear();
    if (tickLabels)
        tickLabels->clear();
}

} // namespace

void TLinearTicker::generate(const QCPRange& range, const QLocale& locale, QChar, int, QVector<double>& ticks,
                             QVector<double>* subTicks, QVector<QString>* tickLabels)
{
    ClearTickOutputs(ticks, subTicks, tickLabels);
    const double lower = range.lower, upper = range.upper;
    if (!(upper > lower) || !std::isfinite(upper - lower))
        return;
    double step = LabelStep(lower, upper, maxLabels_);
    QVector<QString> labels;
    for (;;) {
        ticks = StepTicks(lower, upper, step);
        labels.clear();
        for (double t : ticks)
            labels.append(LinearAxisLabel(t, step, locale));
        if (!fit_ || ticks.size() <= 1 || fit_(ticks, labels))
            break;
        step = NextNiceStep(step);
    }
    if (subTicks)
        *subTicks = HalfwayTicks(ticks, step, lower, upper);
    if (tickLabels)
        *tickLabels = labels;
}

void TLogTicker::generate(const QCPRange& range, const QLocale& locale, QChar, int, QVector<double>& ticks,
                          QVector<double>* subTicks, QVector<QString>* tickLabels)
{
    ClearTickOutputs(ticks, subTicks, tickLabels);
    const double lower = range.lower, upper = range.upper;
    if (!(lower > 0) || !(upper > lower) || !std::isfinite(upper))
        return;
    const double lgLo = std::log10(lower), lgHi = std::log10(upper);
    const int floorLo = int(std::floor(lgLo)), ceilHi = int(std::ceil(lgHi));
    const auto decadeCount = [&](int step) {
        return int(std::floor(lgHi / step + Slack) - std::ceil(lgLo / step - Slack)) + 1;
    };
    QVector<QString> labels;
    QVector<double> minor;
    const auto labelled = [&](const QVector<double>& candidate, int minDecimals, int maxDecimals) {
        ticks = candidate;
        labels.clear();
        for (double t : ticks)
            labels.append(ScientificLabel(t, locale, minDecimals, maxDecimals));
        return !fit_ || ticks.size() <= 1 || fit_(ticks, labels);
    };
    // Values m x 10^e for the mantissas inside the range.
    const auto mantissaValues = [&](std::span<const int> mantissas, double offset) {
        QVector<double> found;
        for (int e = floorLo - 1; e <= ceilHi; ++e)
            for (int m : mantissas)
                if (const double v = (m + offset) * std::pow(10.0, e); InLogRange(v, lower, upper))
                    found.append(v);
        return found;
    };
    bool done = false;
    if (decadeCount(1) >= MinDecadeLabels) {
        int step = DecadeSteps[0];
        for (size_t i = 0; i < std::size(DecadeSteps); ++i) {
            step = DecadeSteps[i];
            const bool widest = i + 1 == std::size(DecadeSteps);
            if (decadeCount(step) > maxLabels_ && !widest)
                continue;
            const int first = int(std::ceil(lgLo / step - Slack)) * step;
            const int last = int(std::floor(lgHi / step + Slack)) * step;
            QVector<double> values;
            for (double v : DecadeValues(first, last, step))
                values.append(v);
            if (labelled(values, 1, 2) || widest)
                break;
        }
        if (step == 1) {
            for (int e = floorLo; e <= ceilHi; ++e)
                for (int m = 2; m <= 9; ++m)
                    minor.append(m * std::pow(10.0, e));
        } else {
            const int minorStep = step >= 10 ? step / 10 : 1;
            const int minorFirst = int(std::floor(double(floorLo) / minorStep)) * minorStep;
            for (int e = minorFirst; e <= ceilHi; e += minorStep)
                if (e % step != 0)
                    minor.append(std::pow(10.0, e));
        }
        done = true;
    } else {
        // Fewer than three whole decades: round mantissas, then finer ones.
        const auto usable = [&](const QVector<double>& values) {
            return values.size() >= MinLogLabels && values.size() <= maxLabels_;
        };
        if (const QVector<double> coarse = mantissaValues(CoarseMantissas, 0);
            usable(coarse) && labelled(coarse, 1, 2)) {
            minor = mantissaValues(CoarseMinorMantissas, 0);
            done = true;
        } else if (const QVector<double> fine = mantissaValues(FineMantissas, 0);
                   usable(fine) && labelled(fine, 1, 2)) {
            minor = mantissaValues(FineMantissas, 0.5);
            done = true;
        }
    }
    if (!done) {
        // A narrow range: round linear steps, as many as keep apart.
        double step = LabelStep(lower, upper, maxLabels_);
        const auto decimals = [&] { return std::max(2, DecimalsForStep(upper, step)); };
        while (!labelled(StepTicks(lower, upper, step), KeptDecimals(decimals()), decimals()))
            step = NextNiceStep(step);
        minor = HalfwayTicks(ticks, step, lower, upper);
    }
    if (subTicks) {
        for (double t : minor)
            if (InLogRange(t, lower, upper) && !ticks.contains(t))
                subTicks->append(t);
    }
    if (tickLabels)
        *tickLabels = labels;
}

} // namespace sc
