// SPDX-License-Identifier: GPL-3.0-or-later
// The root of the errors every part of the program raises, the error of a
// file that cannot be written or read, and the escaping that makes any text
// safe to show inside a message.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace sc {

// The length (2 to 4) of the well-formed multi-byte UTF-8 sequence at the
// start of text (not empty), or 0 where none starts there (ASCII included).
std::size_t Utf8SequenceLength(std::string_view text);

// text as it may be shown in a message: printable characters and valid
// UTF-8 stay as they are; control characters (C0, DEL, C1), the bidirectional
// overrides and bytes that are not UTF-8 become \xNN, one escape per byte.
std::string EscapedForMessage(std::string_view text);

// An error shown to the user as it is: the root of every error a command can
// end with; what() is the whole message, in the words users read.
class UserVisibleError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A file that cannot be written or read; the message names the file.
class FileError : public UserVisibleError {
public:
    using UserVisibleError::UserVisibleError;
};

} // namespace sc
