// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/ReportText.h"

#include "base/Errors.h"
#include "base/NumberText.h"

#include <cmath>
#include <cstdio>

namespace sc {

namespace {

constexpr unsigned char FirstPrintable = 0x20;
constexpr unsigned char FirstNonAscii = 0x80;

std::string ByteEscape(const char* format, unsigned char byte)
{
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, format, static_cast<unsigned>(byte));
    return escaped;
}

} // namespace

std::string FormatDouble(const char* format, double value) { return FormatCNumber(format, value); }

std::string MachineNumber(double value) { return FormatShortestNumber(value); }

// JSON has no literal for NaN or the infinities.
std::string JsonNumber(double value) { return std::isfinite(value) ? MachineNumber(value) : std::string("null"); }

std::string JsonString(std::string_view text)
{
    std::string quoted = "\"";
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte == '"' || byte == '\\') {
            quoted += '\\';
            quoted += text[i++];
        } else if (byte < FirstPrintable) {
            quoted += ByteEscape("\\u%04x", byte);
            ++i;
        } else if (byte < FirstNonAscii) {
            quoted += text[i++];
        } else if (const std::size_t length = Utf8SequenceLength(text.substr(i))) {
            quoted.append(text.substr(i, length));
            i += length;
        } else {
            // The backslash is doubled inside the literal, so 0xFF reads back as the four
            // characters \xFF.
            quoted += ByteEscape("\\\\x%02X", byte);
            ++i;
        }
    }
    return quoted + "\"";
}

std::string CsvField(std::string_view text)
{
    // A field without a comma, quote or line end is written as it is.
    if (text.find_first_of(",\"\r\n") == std::string_view::npos)
        return std::string(text);
    std::string quoted = "\"";
    for (const char c : text) {
        // Each quote is doubled: a"b becomes "a""b".
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

} // namespace sc
