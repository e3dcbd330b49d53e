// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/Errors.h"

namespace sc {

namespace {

std::string ConversionMessage(std::string_view text)
{
    std::string message(ConversionErrorPrefix);
    message += EscapedForMessage(text);
    message += ConversionErrorSuffix;
    return message;
}

} // namespace

ConversionError::ConversionError(std::string_view text) : UserVisibleError(ConversionMessage(text)) {}

FloatOverflowError::FloatOverflowError() : UserVisibleError(std::string(FloatOverflowMessage)) {}

FloatZeroDivideError::FloatZeroDivideError() : UserVisibleError(std::string(FloatZeroDivideMessage)) {}

} // namespace sc
