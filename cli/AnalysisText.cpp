// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/AnalysisText.h"

#include "cli/CarrierSweep.h"
#include "engine/ParameterText.h"
#include "base/SafeFileWrite.h"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>

namespace sc {

namespace {
constexpr std::string_view TextFormatName = "text";
constexpr std::string_view CsvFormatName = "csv";
constexpr std::string_view JsonFormatName = "json";
constexpr std::string_view DecimalSeparator = ".";
} // namespace

void AddReportFormatOption(CLI::App& app, std::string& formatName)
{
    app.add_option("--format", formatName, "Output format: text, csv or json (default \"text\")")
        ->type_name("FORMAT")
        ->check(CLI::IsMember({std::string(TextFormatName), std::string(CsvFormatName), std::string(JsonFormatName)}));
}

TReportFormat ReportFormatFromName(const std::string& name)
{
    if (name == CsvFormatName)
        return TReportFormat::Csv;
    if (name == JsonFormatName)
        return TReportFormat::Json;
    return TReportFormat::Text;
}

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

bool ParseAnalysisArguments(CLI::App& app, const std::vector<std::string>& args)
{
    // CLI11 takes its arguments last first.
    std::vector<std::string> reversed = SplitEmptyGluedValues(args);
    std::reverse(reversed.begin(), reversed.end());
    try {
        app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        return false;
    } catch (const CLI::ParseError& e) {
        throw UsageError(e.what());
    }
    return true;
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
