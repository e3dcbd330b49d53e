// SPDX-License-Identifier: GPL-3.0-or-later
// The scales of the result charts: the label pictures of both axis kinds,
// the full-view fit of a left axis (clamped to what the plot can show), which
// values it draws, the limits of a zoom and a pan, and the tick generators
// the axes draw with.
#pragma once

#include <QLocale>
#include <QString>
#include <qcustomplot.h>

#include <functional>
#include <span>

namespace sc {

// The limits of the plot's ranges: a range wider than about 1e250, narrower
// than about 1e-280 or spanning more than about 308 decades is refused.
// Linear axes show |y| up to this bound.
inline constexpr double LinearValueLimit = 1e249;
// Log axes show y in [1e-307, 1e249], over at most this many decades at once.
inline constexpr int LowestLogDecade = -307;
inline constexpr int HighestLogDecade = 249;
inline constexpr int MaxLogDecades = 300;

// Labelled ticks an axis carries at most.
inline constexpr int MaxLeftLabels = 8;
inline constexpr int MaxLogLabels = 9;
inline constexpr int MaxBottomLabels = 10;

// The locale the labels are written in: base's separators, thousands always
// grouped.
QLocale ChartLabelLocale(const QLocale& base);

// The "0.0#e+0" picture: one integer digit, one or two decimals (more only
// when minDecimals asks), a lower-case "e" and a signed exponent without
// leading zeros ("1.0e+16", "3.16e+15", "1.0e-3"); only the decimal separator
// follows the locale.
QString ScientificLabel(double value, const QLocale& locale, int minDecimals = 1, int maxDecimals = 2);

// A number of the hover readout: ReadoutDigits significant digits, trailing
// zeros dropped; fixed notation without grouping for rounded magnitudes from
// 0.001 below 100000 ("9.7087", "-0.55234", "103"), else the "0.0#e+0"
// picture with up to four decimals ("2.8529e+12", "5.4e+13", "1.0e+5"); only
// the decimal separator follows the locale.
inline constexpr int ReadoutDigits = 5;
QString ReadoutNumber(double value, const QLocale& locale);

// The "#,##0.###" picture ("1,000", "0.5", "-0.25"); where the picture cannot
// tell ticks step apart (step below 0.001) or a value reaches 1e15, the
// scientific picture with as many decimals as the step needs (trailing zeros
// kept once it needs more than two).
QString LinearAxisLabel(double value, double step, const QLocale& locale);

// A round step (1, 2 or 5 times a power of ten) giving at most maxSteps steps
// over span; 1 for a span that is not positive.
double NiceStep(double span, int maxSteps);

// A left axis' full view and what it had to leave out.
struct TAxisFit {
    double lower = 0;
    double upper = 1;
    int leftOut = 0;     // finite or infinite values outside what the axis can show
    int nonPositive = 0; // values <= 0 on a log axis (never drawn there)
};

// The full view of a linear left axis for values: round ends on a tick step,
// every value with |y| <= LinearValueLimit inside; [0, 1] without any.
TAxisFit FitLinearAxis(std::span<const double> values);

// The full view of a log left axis for values: whole decades, every positive
// value inside [1e-307, 1e249] inside when they span at most MaxLogDecades
// decades (else the window of that many decades holding most of them);
// [1, 10] without any.
TAxisFit FitLogAxis(std::span<const double> values);

// Whether a left axis with the full view fit draws the value y: on a linear
// axis |y| <= LinearValueLimit, on a log axis y inside the full view. The one
// rule of what a chart draws; a point it does not draw leaves a gap.
bool IsDrawable(double y, const TAxisFit& fit, bool logarithmic);

// The range a zoom may go to: target widened (about its middle) to the
// narrowest range the axis can draw and label; current when even that cannot
// be shown.
QCPRange ZoomableRange(const QCPRange& target, const QCPRange& current, bool logarithmic);

// now zoomed by factor (below 1: in) about the value centre, which keeps its
// place: no wider than full (full itself once as wide), and no narrower than
// the narrowest range ZoomableRange allows (now itself once that narrow).
QCPRange ZoomedRange(const QCPRange& now, double centre, double factor, const QCPRange& full, bool logarithmic);

// now moved by fraction of its span (positive: towards higher values; a log
// axis by decades), stopping at the ends of full; now when it is not
// narrower than full.
QCPRange PannedRange(const QCPRange& now, double fraction, const QCPRange& full, bool logarithmic);

// Whether labels drawn at ticks keep apart on their axis.
using TLabelFit = std::function<bool(const QVector<double>& ticks, const QVector<QString>& labels)>;

// Ticks of a linear axis: round steps, at most maxLabels labels (fewer where
// fit says they would touch), one minor tick halfway between labels,
// "#,##0.###" texts.
class TLinearTicker : public QCPAxisTicker {
public:
    explicit TLinearTicker(int maxLabels, TLabelFit fit = {}) : maxLabels_(maxLabels), fit_(std::move(fit)) {}
    // Fills ticks, the minor ticks and the labels for range.
    void generate(const QCPRange& range, const QLocale& locale, QChar formatChar, int precision, QVector<double>& ticks,
                  QVector<double>* subTicks, QVector<QString>* tickLabels) override;

private:
    int maxLabels_;
    TLabelFit fit_;
};

// Ticks of a log axis: whole decades 1, 2, 5, 10, 20, 50 or 100 apart with
// minor ticks between; inside fewer than three decades, mantissas 1-2-5 (the
// other whole mantissas as minor ticks) or 1..9 (minor ticks halfway); in a
// narrower range, round linear steps with minor ticks halfway: at least
// three labels wherever fit lets them keep apart. Labels in the "0.0#e+0"
// picture.
class TLogTicker : public QCPAxisTicker {
public:
    explicit TLogTicker(int maxLabels, TLabelFit fit = {}) : maxLabels_(maxLabels), fit_(std::move(fit)) {}
    // Fills ticks, the minor ticks and the labels for range.
    void generate(const QCPRange& range, const QLocale& locale, QChar formatChar, int precision, QVector<double>& ticks,
                  QVector<double>* subTicks, QVector<QString>* tickLabels) override;

private:
    int maxLabels_;
    TLabelFit fit_;
};

} // namespace sc
