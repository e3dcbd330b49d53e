// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/AnalysisText.h"

#include "base/SafeFileWrite.h"
#include "cli/CarrierSweep.h"
#include "engine/ParameterText.h"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>

namespace sc {

namespace {
constexpr std::string_view DecimalSeparator = ".";
} // namespace

std::string FormatDouble(const char* format, double value)
{
    // The program never changes LC_NUMERIC, so printf writes a period.
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string JsonNumber(double value)
{
    return std::isfinite(value) ? FormatDouble("%.17g", value) : std::string("null");
}

std::string JsonString(std::string_view text)
{
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(static_cast<unsigned char>(c)));
            quoted += escaped;
        } else {
            quoted += c;
        }
    }
    return quoted + "\"";
}

double ConvertOptionText(const std::string& text) { return ParseParameterText(text, DecimalSeparator); }

void WriteReport(const std::optional<std::string>& file, const std::string& bytes)
{
    if (file && !IsStandardOutput(*file))
        WriteFileSafely(*file, bytes);
    else
        WriteStandardOutput(bytes);
}

} // namespace sc
