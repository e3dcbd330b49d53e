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
    // A failure worded whole by its maker (no system error number).
    explicit FileError(const std::string& message);
    // A failure the system reported with errno errorNumber: the message is
    // subject + ": " + the system's text for errorNumber + note, and each
    // part stays known so that a caller may word the reason its own way.
    FileError(std::string subject, int errorNumber, std::string note = {});
    // The system's error number behind the failure; 0 for a worded one.
    int ErrorNumber() const noexcept { return errorNumber_; }
    // What could not be done ("ファイル 'x' を書き込めません"); "" for a worded one.
    const std::string& Subject() const noexcept { return subject_; }
    // What follows the system's reason ("" when nothing does).
    const std::string& Note() const noexcept { return note_; }

private:
    std::string subject_;
    std::string note_;
    int errorNumber_ = 0;
};

} // namespace sc
