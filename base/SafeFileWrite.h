// SPDX-License-Identifier: GPL-3.0-or-later
// Writing a whole file the way a careful editor saves, from text at hand or
// streamed from a producer that writes it piece by piece: the name is opened
// first so that the system's own checks decide whether it may be written;
// a regular file is replaced by renaming a complete copy over it only when
// the copy can carry everything the old file had, and is written in place
// otherwise; anything that is not a regular file is written through the
// opened descriptor.
#pragma once

#include "base/Errors.h"

#include <functional>
#include <string>
#include <string_view>

namespace sc {

// "ファイル '<fileName>' を書き込めません", what a failed write could not do
// (the name escaped for the message).
std::string FileWriteErrorSubject(const std::string& fileName);

// "<FileWriteErrorSubject(fileName)>: <reason>", the message of a failed write.
std::string FileWriteErrorMessage(const std::string& fileName, std::string_view reason);

// What a failed in-place write adds to its reason: the old contents are gone.
inline constexpr std::string_view IncompleteFileNote = " (ファイルは不完全かもしれません)";

// A failed write: what() is FileWriteErrorMessage's; the parts stay at hand
// for a front end that words the message in its own language.
class FileWriteError : public FileError {
public:
    // error: the errno of the step that failed (ErrorNumber()).
    FileWriteError(const std::string& fileName, int error, bool mayBeIncomplete);
    const std::string& FileName() const { return fileName_; }
    bool MayBeIncomplete() const { return mayBeIncomplete_; } // written in place and failed part-way

private:
    std::string fileName_;
    bool mayBeIncomplete_;
};

// 0 when WriteFileSafely may open or create fileName, or the errno with which
// it would refuse before writing anything (no permission, a missing folder,
// a file nobody may write). Opens nothing: a pipe or device is not checked.
int WriteRefusal(const std::string& fileName);

// Makes fileName hold exactly bytes.
// - fileName is opened for writing as given (links followed by the system,
//   no truncation) before anything else; where that is refused, or the file
//   has no write permission for anybody, nothing is written.
// - A missing name (a dangling link too) is created as the shell's ">"
//   creates it (mode 0666 less the umask) and removed again if writing fails.
// - A regular file with one link whose owner, group, mode and extended
//   attributes (the ACL among them) a new file in its folder can take over is
//   replaced by renaming a complete copy over it; the folder is synced after.
// - Any other regular file is truncated and written in place; if that fails
//   part-way the message ends with IncompleteFileNote.
// - A pipe, terminal, socket or device is written through the descriptor,
//   never truncated or renamed over.
// SIGINT and SIGTERM during the save remove the temporary or newly created
// file before the signal takes its course. Throws FileWriteError.
void WriteFileSafely(const std::string& fileName, std::string_view bytes);

// Takes the bytes of a streamed save, piece by piece, in order. Throws
// FileWriteError when a piece cannot be written.
using TByteSink = std::function<void(std::string_view)>;

// Writes what the producer gives its sink as a whole file, as WriteFileSafely
// writes bytes, without holding them all: into the complete copy that is
// renamed over a regular file, into a new file, or through the descriptor of
// a pipe or device; for a file written in place, into an unnamed temporary
// file first, copied in only once complete. When produce throws (its own
// error or the sink's), what it threw leaves WriteFileSafelyStreamed with
// the same guarantees as a failed write: the old file untouched, a new file
// removed (a pipe keeps what it was given).
void WriteFileSafelyStreamed(const std::string& fileName, const std::function<void(const TByteSink&)>& produce);

} // namespace sc
