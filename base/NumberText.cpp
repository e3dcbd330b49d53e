// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/NumberText.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <locale.h>
#include <stdexcept>
#include <stdlib.h>
#include <system_error>

namespace sc {

namespace {

constexpr std::size_t ShortTextLength = 63;  // longer texts go through the heap
constexpr std::size_t NumberBufferSize = 32; // "-1.2345678901234567e-308" and the like

locale_t CLocale()
{
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t{});
    return c;
}

// Calls read with a NUL-terminated copy of text (strtod needs one).
template <typename Read>
auto WithTerminatedCopy(std::string_view text, Read read)
{
    if (text.size() <= ShortTextLength) {
        char copy[ShortTextLength + 1];
        std::memcpy(copy, text.data(), text.size());
        copy[text.size()] = '\0';
        return read(copy);
    }
    const std::string copy(text);
    return read(copy.c_str());
}

// The text to_chars wrote at the start of buffer. A failure can only be a
// buffer too small for the form asked, a fault of this code.
std::string WrittenText(const char* buffer, std::to_chars_result result)
{
    if (result.ec != std::errc())
        throw std::logic_error("a number text does not fit its buffer");
    return {buffer, static_cast<std::size_t>(result.ptr - buffer)};
}

} // namespace

long double ReadCLongDouble(std::string_view text)
{
    return WithTerminatedCopy(text, [](const char* s) { return strtold_l(s, nullptr, CLocale()); });
}

double ReadCDouble(std::string_view text)
{
    return WithTerminatedCopy(text, [](const char* s) { return strtod_l(s, nullptr, CLocale()); });
}

std::string FormatGeneralNumber(double value, int digits)
{
    char buffer[NumberBufferSize];
    return WrittenText(buffer,
                       std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, digits));
}

std::string FormatCNumber(const char* format, double value)
{
    // uselocale changes the calling thread's locale only: safe on a worker.
    const locale_t previous = uselocale(CLocale());
    char text[ShortTextLength + 1];
    std::snprintf(text, sizeof text, format, value);
    uselocale(previous);
    return text;
}

std::string FormatShortestNumber(double value)
{
    char buffer[NumberBufferSize];
    return WrittenText(buffer, std::to_chars(buffer, buffer + sizeof buffer, value));
}

} // namespace sc
