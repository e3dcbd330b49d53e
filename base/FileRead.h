// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a whole file into memory with a cap on its size. Failures are
// typed, not worded: each caller words them for its users.
#pragma once

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>

namespace sc {

// Why a whole-file read failed.
enum class TFileReadFailure {
    Open,     // the name could not be opened (missing, no permission, ...)
    Read,     // reading (or asking the system about) the open file failed
    Folder,   // the name is a folder, which has no bytes to read (EISDIR)
    TooLarge, // the file is larger than the cap
};

// A failed ReadFile. Not a message for users: callers catch it and word
// their own from Failure() and ErrorNumber().
class FileReadError : public std::runtime_error {
public:
    // failure with the system's errno (0 for TooLarge).
    FileReadError(TFileReadFailure failure, int errorNumber);
    // Why the read failed.
    TFileReadFailure Failure() const noexcept { return failure_; }
    // The errno of the call that failed: EISDIR for Folder, 0 for TooLarge.
    int ErrorNumber() const noexcept { return errorNumber_; }

private:
    TFileReadFailure failure_;
    int errorNumber_;
};

// All bytes of path: a regular file, or a pipe, terminal or device read to
// its end. A regular file larger than maxBytes is refused before anything is
// read; one without a size once more than maxBytes have come, checked after
// each read of up to 64 KiB. With endByte, reading ends at the first endByte,
// the last byte returned (the read that brought it is not checked against
// maxBytes). Throws FileReadError.
std::string ReadFile(const std::string& path, std::size_t maxBytes, std::optional<char> endByte = std::nullopt);

} // namespace sc
