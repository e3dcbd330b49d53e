// SPDX-License-Identifier: GPL-3.0-or-later
// The grid's number text, rounded half-up on the exact decimal expansion,
// and the "%g" form of the fit tables.
#include "ui/platform/NumberText.h"

#include "base/NumberText.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace sc {

namespace {

constexpr int SignificantDigits = 15;
// Digits printed beyond the kept ones. The printed tail decides unless it
// reads "500000", which may be a rounded-up 4999995...: then the exact
// expansion decides.
constexpr int GuardDigits = 6;
constexpr int PrintedDigits = SignificantDigits + GuardDigits;
// A double's exact decimal expansion has at most 767 significant digits.
constexpr int ExactDigits = 780;
// Fixed notation for exponents E (value = 0.d1d2... x 10^E) in this range.
constexpr int FixedMinE = -3;
constexpr int FixedMaxE = 15;

// The kept digits of a magnitude and E of 0.d1d2... x 10^E.
struct TRoundedDigits {
    std::array<char, SignificantDigits> digits{};
    int count = 0;
    int exponent10 = 0;
};

// Prints magnitude in scientific form with the given number of significant
// digits into text; returns the position of the 'e'.
char* PrintScientific(double magnitude, int significant, char* first, char* last)
{
    const auto result = std::to_chars(first, last, magnitude, std::chars_format::scientific, significant - 1);
    return std::find(first, result.ptr, 'e');
}

// The significant digit at index (0 = first) of scientific text "d.ddd...e..".
char DigitAt(const char* text, int index) { return index == 0 ? text[0] : text[index + 1]; }

// Whether the digits after the kept ones of the exact expansion amount to one
// half or more, decided on text printed to PrintedDigits.
bool TailRoundsUp(double magnitude, const char* printed)
{
    bool exactHalfLook = DigitAt(printed, SignificantDigits) == '5';
    for (int i = SignificantDigits + 1; i < PrintedDigits && exactHalfLook; ++i)
        exactHalfLook = DigitAt(printed, i) == '0';
    if (!exactHalfLook)
        return DigitAt(printed, SignificantDigits) >= '5';
    std::vector<char> exact(ExactDigits + 16);
    PrintScientific(magnitude, ExactDigits, exact.data(), exact.data() + exact.size());
    return DigitAt(exact.data(), SignificantDigits) >= '5';
}

// The magnitude rounded to 15 significant digits, trailing zeros dropped.
TRoundedDigits RoundToSignificant(double magnitude)
{
    std::array<char, PrintedDigits + 16> printed{};
    const char* e = PrintScientific(magnitude, PrintedDigits, printed.data(), printed.data() + printed.size());
    TRoundedDigits out;
    for (int i = 0; i < SignificantDigits; ++i)
        out.digits[size_t(i)] = DigitAt(printed.data(), i);
    out.exponent10 = std::atoi(e + 1) + 1;
    if (TailRoundsUp(magnitude, printed.data())) {
        int i = SignificantDigits - 1;
        while (i >= 0 && out.digits[size_t(i)] == '9')
            out.digits[size_t(i--)] = '0';
        if (i >= 0) {
            ++out.digits[size_t(i)];
        } else {
            out.digits[0] = '1'; // 999...9 carried to 1000...0
            ++out.exponent10;
        }
    }
    out.count = SignificantDigits;
    while (out.count > 1 && out.digits[size_t(out.count - 1)] == '0')
        --out.count;
    return out;
}

QString FixedNotation(const QString& digits, int e, const QString& separator)
{
    const int k = int(digits.size());
    if (e <= 0)
        return QStringLiteral("0") + separator + QString(-e, u'0') + digits;
    if (k <= e)
        return digits + QString(e - k, u'0');
    return digits.left(e) + separator + digits.mid(e);
}

QString ScientificNotation(const QString& digits, int e, const QString& separator)
{
    QString text = digits.left(1);
    if (digits.size() > 1)
        text += separator + digits.mid(1);
    return text + u'E' + QString::number(e - 1);
}

} // namespace

QString FormatGridNumber(double value, const QString& decimalSeparator)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    if (value == 0)
        return QStringLiteral("0");
    const TRoundedDigits rounded = RoundToSignificant(std::fabs(value));
    const QString digits = QString::fromLatin1(rounded.digits.data(), rounded.count);
    const QString sign = value < 0 ? QStringLiteral("-") : QString();
    if (rounded.exponent10 >= FixedMinE && rounded.exponent10 <= FixedMaxE)
        return sign + FixedNotation(digits, rounded.exponent10, decimalSeparator);
    return sign + ScientificNotation(digits, rounded.exponent10, decimalSeparator);
}

QString FormatSignificantNumber(double value, int digits, const QString& decimalSeparator)
{
    if (!std::isfinite(value))
        return QStringLiteral("—");
    QString text = QString::fromStdString(FormatGeneralNumber(value, digits));
    return text.replace(u'.', decimalSeparator);
}

} // namespace sc
