// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/AnalysisText.h"

#include "base/Errors.h"
#include "base/NumberText.h"
#include "base/SafeFileWrite.h"
#include "cli/CarrierSweep.h"
#include "engine/Errors.h"
#include "engine/ParameterText.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace sc {

namespace {

constexpr std::string_view DecimalSeparator = ".";
constexpr unsigned char FirstPrintable = 0x20;
constexpr unsigned char FirstNonAscii = 0x80;

std::string ByteEscape(const char* format, unsigned char byte)
{
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, format, static_cast<unsigned>(byte));
    return escaped;
}

[[noreturn]] void ThrowCannotWrite(const std::string& file, int error, bool mayBeIncomplete)
{
    throw FileError("cannot write " + EscapedForMessage(file) + ": " + std::strerror(error) +
                    (mayBeIncomplete ? " (the file may be incomplete)" : ""));
}

} // namespace

std::string FormatDouble(const char* format, double value)
{
    // The program never changes LC_NUMERIC, so printf writes a period.
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string MachineNumber(double value) { return FormatShortestNumber(value); }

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
            quoted += ByteEscape("\\\\x%02X", byte);
            ++i;
        }
    }
    return quoted + "\"";
}

std::string CsvField(std::string_view text)
{
    if (text.find_first_of(",\"\r\n") == std::string_view::npos)
        return std::string(text);
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

double ConvertOptionText(std::string_view optionName, const std::string& text)
{
    const std::string quoted = std::string(optionName) + ": '" + EscapedForMessage(text) + "' ";
    try {
        return ParseParameterText(text, DecimalSeparator);
    } catch (const ConversionError&) {
        throw UserVisibleError(quoted + "is not a number");
    } catch (const FloatOverflowError&) {
        throw UserVisibleError(quoted + "is beyond the range of a double");
    }
}

void CheckWritable(const std::string& file)
{
    if (IsStandardOutput(file))
        return;
    if (const int error = WriteRefusal(file))
        ThrowCannotWrite(file, error, false);
}

void WriteReport(const std::optional<std::string>& file, const std::string& bytes)
{
    if (!file || IsStandardOutput(*file)) {
        WriteStandardOutput(bytes);
        return;
    }
    try {
        WriteFileSafely(*file, bytes);
    } catch (const FileWriteError& e) {
        ThrowCannotWrite(e.FileName(), e.Error(), e.MayBeIncomplete());
    }
}

} // namespace sc
