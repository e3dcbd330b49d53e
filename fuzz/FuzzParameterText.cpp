// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzzes the parameter text rule against an independent matcher written with
// std::regex: a text is accepted exactly when the matcher accepts it, and an
// accepted text's value agrees with the C library's reading of it; a refused
// text's message holds no control byte.
#include "engine/Errors.h"
#include "engine/ParameterText.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <regex>
#include <string>

namespace {

const char* const Separators[] = {".", ",", "\xd9\xab"}; // ".", ",", "٫"

std::string RegexQuote(const std::string& s)
{
    std::string quoted;
    for (char c : s) {
        if (c == '.')
            quoted += "\\.";
        else
            quoted += c;
    }
    return quoted;
}

// Exponent digits are read while their value is below 500: the digits before
// the last one, read as a number, must stay below 500.
bool ExponentDigitsAllowed(const std::string& digits)
{
    if (digits.size() <= 1)
        return true;
    const std::string head = digits.substr(0, digits.size() - 1);
    const auto first = head.find_first_not_of('0');
    if (first == std::string::npos)
        return true;
    const std::string significant = head.substr(first);
    return significant.size() < 3 || (significant.size() == 3 && std::stoi(significant) < 500);
}

std::regex RuleFor(const std::string& separator)
{
    return std::regex("^ *([+-]?)([0-9]*)(?:" + RegexQuote(separator) + "([0-9]*))?(?:[eE]([+-]?)([0-9]*))? *$");
}

bool MatcherAccepts(const std::string& text, int separatorIndex, std::string* cText)
{
    static const std::regex rules[] = {RuleFor(Separators[0]), RuleFor(Separators[1]), RuleFor(Separators[2])};
    const std::regex& rule = rules[separatorIndex];
    const std::string separator = Separators[separatorIndex];
    std::smatch m;
    if (!std::regex_match(text, m, rule))
        return false;
    const bool hasSeparator = text.find(separator) != std::string::npos;
    if (m[2].length() == 0 && m[3].length() == 0 && !hasSeparator)
        return false; // empty mantissa
    if (!ExponentDigitsAllowed(m[5].str()))
        return false;
    *cText = m[1].str() + "0" + m[2].str() + "." + m[3].str() + "0";
    if (m[5].length() > 0)
        *cText += "e" + m[4].str() + m[5].str();
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 64)
        return 0;
    const int separatorIndex = data[0] % 3;
    const std::string separator = Separators[separatorIndex];
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

    std::string cText;
    const bool expectAccepted = MatcherAccepts(text, separatorIndex, &cText);
    try {
        const double value = sc::ParseParameterText(text, separator);
        if (!expectAccepted)
            std::abort();
        const double reference = std::strtod(cText.c_str(), nullptr);
        // Rounding through the extended type can differ from a direct
        // rounding by one unit in the last place, no more.
        if (value != reference && std::nextafter(value, reference) != reference)
            std::abort();
    } catch (const sc::FloatOverflowError&) {
        if (!expectAccepted || std::isfinite(std::strtod(cText.c_str(), nullptr)))
            std::abort();
    } catch (const sc::ConversionError& e) {
        // The platform's text around the quoted text, escaped so that no
        // control byte reaches a terminal.
        const std::string message = e.what();
        if (expectAccepted || message != "'" + sc::EscapedForMessage(text) + "' は浮動小数点数ではありません")
            std::abort();
        for (char c : message)
            if (static_cast<unsigned char>(c) < 0x20 || c == '\x7f')
                std::abort();
    }
    return 0;
}
