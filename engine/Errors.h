// SPDX-License-Identifier: GPL-3.0-or-later
// The errors the calculator raises. Each carries the exact message users
// see; the front ends show it unchanged (the window's error box adds the
// final period). Their root and the file error are in base/Errors.h.
#pragma once

#include "base/Errors.h"

#include <string>
#include <string_view>

namespace sc {

// A parameter text that is not a number.
class ConversionError : public UserVisibleError {
public:
    // Builds "'<text>' は浮動小数点数ではありません" for the whole text, the
    // text escaped as EscapedForMessage does.
    explicit ConversionError(std::string_view text);
};

// A value that leaves the range of a double when it is stored.
class FloatOverflowError : public UserVisibleError {
public:
    FloatOverflowError();
};

// A floating-point division by zero (a loaded row with T = 0).
class FloatZeroDivideError : public UserVisibleError {
public:
    FloatZeroDivideError();
};

inline constexpr std::string_view ConversionErrorPrefix = "'";
inline constexpr std::string_view ConversionErrorSuffix = "' は浮動小数点数ではありません";
inline constexpr std::string_view FloatOverflowMessage = "浮動小数点数のオーバーフロー";
inline constexpr std::string_view FloatZeroDivideMessage = "0 による浮動小数点数除算";

// The report of an overflowing exponential ("%s: %s error"); a report, not an
// error: the computation goes on with +inf.
inline constexpr std::string_view ExpOverflowReportText = "exp: OVERFLOW error";

} // namespace sc
