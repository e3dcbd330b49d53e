// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/Errors.h"

#include <cstring>

namespace sc {

namespace {

constexpr unsigned char FirstPrintable = 0x20;
constexpr unsigned char Delete = 0x7F;
constexpr char HexDigits[] = "0123456789ABCDEF";

void AppendByteEscape(std::string& out, unsigned char byte)
{
    out += "\\x";
    out += HexDigits[byte >> 4];
    out += HexDigits[byte & 0xF];
}

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// C1 controls (U+0080..U+009F) and the characters that reorder text around
// them (U+202A..U+202E, U+2066..U+2069): shown as bytes, as they could make
// the message say something else on a terminal.
bool IsHiddenCharacter(std::string_view sequence)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(sequence[i]); };
    if (sequence.size() == 2)
        return byte(0) == 0xC2 && byte(1) <= 0x9F;
    if (sequence.size() == 3 && byte(0) == 0xE2) {
        const bool embedding = byte(1) == 0x80 && byte(2) >= 0xAA && byte(2) <= 0xAE;
        const bool isolate = byte(1) == 0x81 && byte(2) >= 0xA6 && byte(2) <= 0xA9;
        return embedding || isolate;
    }
    return false;
}

} // namespace

std::size_t Utf8SequenceLength(std::string_view text)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF; // allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0; // no overlong forms
        if (lead == 0xED)
            high = 0x9F; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        if (lead == 0xF4)
            high = 0x8F; // nothing above U+10FFFF
    } else {
        return 0;
    }
    if (text.size() < length || byte(1) < low || byte(1) > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (!IsContinuation(byte(i)))
            return 0;
    return length;
}

std::string EscapedForMessage(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            if (c < FirstPrintable || c == Delete)
                AppendByteEscape(out, c);
            else
                out += static_cast<char>(c);
            ++i;
            continue;
        }
        const std::size_t length = Utf8SequenceLength(text.substr(i));
        if (length == 0) {
            AppendByteEscape(out, c);
            ++i;
            continue;
        }
        const std::string_view sequence = text.substr(i, length);
        if (IsHiddenCharacter(sequence))
            for (char b : sequence)
                AppendByteEscape(out, static_cast<unsigned char>(b));
        else
            out += sequence;
        i += length;
    }
    return out;
}

FileError::FileError(const std::string& message) : UserVisibleError(message) {}

FileError::FileError(std::string subject, int errorNumber, std::string note)
    : UserVisibleError(subject + ": " + std::strerror(errorNumber) + note), subject_(std::move(subject)),
      note_(std::move(note)), errorNumber_(errorNumber)
{
}

} // namespace sc
