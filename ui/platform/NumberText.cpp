// The grid's number text, rounded half-up on the exact decimal expansion.
#include "NumberText.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace sc {

namespace {

constexpr int SignificantDigits = 15;
// Digits printed beyond the kept ones. The printed tail decides unless it
// reads "500000", which may be a rounded-up 4999995...: then the exact
// expansion decides.
constexpr int GuardDigits = 6;
// A double's exact decimal expansion has at most 767 significant digits.
constexpr int ExactDigits = 780;
// Fixed notation for exponents E (value = 0.d1d2... x 10^E) in this range.
constexpr int FixedMinE = -3;
constexpr int FixedMaxE = 15;

// Scientific digits of magnitude: mantissa digits (no point) and the power of
// ten of the first digit.
struct TDecimalDigits {
    std::string digits;
    int exponent10 = 0;
};

TDecimalDigits PrintScientific(double magnitude, int fractionDigits)
{
    std::string text(size_t(fractionDigits) + 16, '\0');
    int n = std::snprintf(text.data(), text.size(), "%.*e", fractionDigits, magnitude);
    text.resize(size_t(n));
    size_t e = text.find('e');
    TDecimalDigits out;
    out.digits = text.substr(0, 1) + text.substr(2, e - 2);
    out.exponent10 = std::stoi(text.substr(e + 1));
    return out;
}

// Whether the digits after the kept ones amount to one half or more.
// printed holds the kept digits and GuardDigits more.
bool TailRoundsUp(double magnitude, const TDecimalDigits& printed)
{
    const std::string tail = printed.digits.substr(SignificantDigits);
    if (tail != "5" + std::string(GuardDigits - 1, '0'))
        return tail[0] >= '5';
    // The printed tail may be a rounded-up 4999...: look at the exact digits.
    const TDecimalDigits exact = PrintScientific(magnitude, ExactDigits);
    return exact.digits[SignificantDigits] >= '5';
}

// The magnitude rounded to 15 significant digits, trailing zeros dropped;
// exponent10 is E of 0.d1d2... x 10^E.
TDecimalDigits RoundToSignificant(double magnitude)
{
    const TDecimalDigits printed = PrintScientific(magnitude, SignificantDigits - 1 + GuardDigits);
    TDecimalDigits out;
    out.digits = printed.digits.substr(0, SignificantDigits);
    out.exponent10 = printed.exponent10 + 1;
    if (TailRoundsUp(magnitude, printed)) {
        int i = SignificantDigits - 1;
        while (i >= 0 && out.digits[size_t(i)] == '9')
            out.digits[size_t(i--)] = '0';
        if (i >= 0) {
            ++out.digits[size_t(i)];
        } else {
            out.digits.insert(out.digits.begin(), '1');
            out.digits.pop_back();
            ++out.exponent10;
        }
    }
    size_t last = out.digits.find_last_not_of('0');
    out.digits.resize(last + 1);
    return out;
}

QString FixedNotation(const TDecimalDigits& d, const QString& separator)
{
    const QString digits = QString::fromLatin1(d.digits.data(), qsizetype(d.digits.size()));
    const int k = int(digits.size());
    const int e = d.exponent10;
    if (e <= 0)
        return QStringLiteral("0") + separator + QString(-e, u'0') + digits;
    if (k <= e)
        return digits + QString(e - k, u'0');
    return digits.left(e) + separator + digits.mid(e);
}

QString ScientificNotation(const TDecimalDigits& d, const QString& separator)
{
    const QString digits = QString::fromLatin1(d.digits.data(), qsizetype(d.digits.size()));
    QString text = digits.left(1);
    if (digits.size() > 1)
        text += separator + digits.mid(1);
    return text + u'E' + QString::number(d.exponent10 - 1);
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
    const TDecimalDigits d = RoundToSignificant(std::fabs(value));
    const QString sign = value < 0 ? QStringLiteral("-") : QString();
    if (d.exponent10 >= FixedMinE && d.exponent10 <= FixedMaxE)
        return sign + FixedNotation(d, decimalSeparator);
    return sign + ScientificNotation(d, decimalSeparator);
}

} // namespace sc
