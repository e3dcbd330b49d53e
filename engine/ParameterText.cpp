// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/ParameterText.h"

#include "base/NumberText.h"
#include "engine/CarrierModel.h"
#include "engine/Errors.h"

#include <string>

namespace sc {

namespace {

constexpr char Blank = ' ';
// Exponent digits are read only while the exponent is below this value.
constexpr int ExponentDigitLimit = 500;
// Seventeen significant digits tell every pair of doubles apart.
constexpr int MaxRoundTripDigits = 17;

bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

class TTextScanner {
public:
    explicit TTextScanner(std::string_view text) : text_(text) {}

    bool AtEnd() const { return pos_ == text_.size(); }
    char Peek() const { return AtEnd() ? '\0' : text_[pos_]; }
    bool Accept(char c)
    {
        if (AtEnd() || text_[pos_] != c)
            return false;
        ++pos_;
        return true;
    }
    bool Accept(std::string_view s)
    {
        if (s.empty() || text_.substr(pos_, s.size()) != s)
            return false;
        pos_ += s.size();
        return true;
    }
    void SkipBlanks()
    {
        while (Accept(Blank)) {
        }
    }
    // Appends the run of ASCII digits at the cursor to out; returns how many.
    std::size_t TakeDigits(std::string& out)
    {
        std::size_t count = 0;
        while (!AtEnd() && IsAsciiDigit(text_[pos_])) {
            out += text_[pos_++];
            ++count;
        }
        return count;
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

} // namespace

double ParseParameterText(std::string_view text, std::string_view decimalSeparator)
{
    TTextScanner scan(text);
    std::string normalised; // sign, digits, '.', digits, 'e', sign, digits

    scan.SkipBlanks();
    if (scan.Accept('-'))
        normalised += '-';
    else
        scan.Accept('+');

    std::string mantissa;
    std::size_t mantissaChars = scan.TakeDigits(mantissa);
    if (scan.Accept(decimalSeparator)) {
        ++mantissaChars;
        mantissa += '.';
        mantissaChars += scan.TakeDigits(mantissa);
    }
    if (mantissaChars == 0)
        throw ConversionError(text);
    normalised += '0'; // "." and "5." must read as numbers
    normalised += mantissa;
    if (normalised.back() == '.')
        normalised += '0';

    if (scan.Accept('e') || scan.Accept('E')) {
        bool negative = false;
        if (scan.Accept('-'))
            negative = true;
        else
            scan.Accept('+');
        int exponent = 0;
        while (IsAsciiDigit(scan.Peek())) {
            if (exponent >= ExponentDigitLimit)
                throw ConversionError(text);
            exponent = exponent * 10 + (scan.Peek() - '0');
            scan.Accept(scan.Peek());
        }
        normalised += 'e';
        if (negative)
            normalised += '-';
        normalised += std::to_string(exponent);
    }

    scan.SkipBlanks();
    if (!scan.AtEnd())
        throw ConversionError(text);

    // The normalised text always uses "."; it is read in the C locale whatever
    // LC_NUMERIC the front end set (Qt sets the user's), rounded correctly to
    // the extended type.
    return StoreDouble(ReadCLongDouble(normalised));
}

std::string FormatParameterText(double value, std::string_view decimalSeparator)
{
    std::string text;
    for (int digits = 1; digits <= MaxRoundTripDigits; ++digits) {
        text = FormatGeneralNumber(value, digits);
        if (const std::size_t point = text.find('.'); point != std::string::npos)
            text.replace(point, 1, decimalSeparator);
        // Read back by the rule itself, so that its rounding decides.
        if (ParseParameterText(text, decimalSeparator) == value)
            break;
    }
    return text;
}

} // namespace sc
