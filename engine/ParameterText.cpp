// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/ParameterText.h"

#include "base/NumberText.h"
#include "engine/CarrierModel.h"
#include "engine/Errors.h"

#include <array>
#include <charconv>
#include <cmath>
#include <string>

namespace sc {

namespace {

constexpr char Blank = ' ';
// Exponent digits are read only while the exponent is below this value.
constexpr int ExponentDigitLimit = 500;
// Seventeen significant digits tell every pair of doubles apart.
constexpr int MaxRoundTripDigits = 17;
// Written texts use scientific notation for magnitudes from ScientificFrom
// on and below FixedFrom.
constexpr double ScientificFrom = 1e6;
constexpr double FixedFrom = 1e-4;
// Room for the shortest text of any double within either notation's magnitudes.
constexpr std::size_t ShortestTextSize = 64;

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
    const auto withSeparator = [&](std::string text) {
        if (const std::size_t point = text.find('.'); point != std::string::npos)
            text.replace(point, 1, decimalSeparator);
        return text;
    };
    const double magnitude = std::fabs(value);
    const bool scientific = magnitude >= ScientificFrom || (magnitude != 0.0 && magnitude < FixedFrom);
    std::array<char, ShortestTextSize> buffer{};
    const std::to_chars_result shortest =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                      scientific ? std::chars_format::scientific : std::chars_format::fixed);
    // Read back by the rule itself, whose rounding through long double decides.
    std::string text = withSeparator(std::string(buffer.data(), shortest.ptr));
    if (ParseParameterText(text, decimalSeparator) == value)
        return text;
    return withSeparator(FormatGeneralNumber(value, MaxRoundTripDigits));
}

} // namespace sc
