// SPDX-License-Identifier: GPL-3.0-or-later
// The write policy of WriteFileSafely: which way each kind of target is
// written (rename a complete copy over it, write it in place, or write
// through the descriptor) and what a failure on each way leaves behind.
#include "base/SafeFileWrite.h"

#include "base/Errors.h"
#include "base/FileDescriptor.h"
#include "base/FolderEntry.h"
#include "base/MetadataCopy.h"
#include "base/RemovalOnSignal.h"
#include "base/ReplacementCopy.h"

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace sc {

namespace {

constexpr mode_t NewFileMode = 0666; // open() takes the umask off
constexpr mode_t AnyWriteBits = 0222;

[[noreturn]] void ThrowWriteError(const std::string& fileName, int error, bool mayBeIncomplete = false)
{
    throw FileWriteError(fileName, error, mayBeIncomplete);
}

// Writes, syncs and closes fd; 0 or the errno of the step that failed.
int WriteSyncClose(TFileDescriptor& file, std::string_view bytes)
{
    if (const int error = WriteAllBytes(file.Get(), bytes))
        return error;
    if (fsync(file.Get()) != 0)
        return errno;
    return file.Close();
}

// Replaces the regular file open as `old` by a complete copy, if the copy can
// carry everything it had. Returns false, having changed nothing, when it
// cannot; throws FileError when writing the copy fails.
bool TryReplace(const std::string& fileName, int old, const struct stat& status, std::string_view bytes)
{
    if (status.st_nlink != 1)
        return false; // the other names would keep the old contents
    const std::optional<TFolderEntry> entry = EntryOf(fileName, old, status);
    if (!entry)
        return false;
    TReplacement replacement(*entry);
    if (const int error = replacement.Create()) {
        if (error == EACCES || error == EPERM)
            return false; // a folder we may not write: the file itself may still be writable
        ThrowWriteError(fileName, error);
    }
    if (!TakeOverMetadata(old, status, replacement.File().Get()))
        return false;
    if (const int error = WriteSyncClose(replacement.File(), bytes))
        ThrowWriteError(fileName, error);
    if (const int error = replacement.RenameOver())
        ThrowWriteError(fileName, error);
    return true;
}

// Truncates and writes the open file; what it held is gone from the first
// write on, so a failure says the file may be incomplete.
void WriteInPlace(const std::string& fileName, TFileDescriptor& file, std::string_view bytes)
{
    if (ftruncate(file.Get(), 0) != 0)
        ThrowWriteError(fileName, errno);
    if (const int error = WriteSyncClose(file, bytes))
        ThrowWriteError(fileName, error, true);
}

// A name that does not exist: created as ">" creates it (through a dangling
// link too), written, and removed again if anything fails.
void WriteNewFile(const std::string& fileName, std::string_view bytes)
{
    const bool throughLink = IsSymlink(fileName);
    // O_EXCL refuses any link, so only a dangling link goes without it.
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | (throughLink ? 0 : O_EXCL);
    TFileDescriptor file(open(fileName.c_str(), flags, NewFileMode));
    if (!file.IsOpen())
        ThrowWriteError(fileName, errno);
    struct stat status;
    if (fstat(file.Get(), &status) != 0)
        ThrowWriteError(fileName, errno);
    std::optional<TFolderEntry> entry = EntryOf(fileName, file.Get(), status);
    std::optional<TRemovalOnSignal> guard;
    if (entry)
        guard.emplace(entry->Folder.Get(), entry->Name);
    if (const int error = WriteSyncClose(file, bytes)) {
        if (entry)
            unlinkat(entry->Folder.Get(), entry->Name.c_str(), 0);
        ThrowWriteError(fileName, error);
    }
    guard.reset(); // complete: a signal from here on keeps the file
    if (entry)
        if (const int error = SyncFolder(entry->Folder.Get()))
            ThrowWriteError(fileName, error);
}

} // namespace

FileWriteError::FileWriteError(const std::string& fileName, int error, bool mayBeIncomplete)
    : FileError(FileWriteErrorSubject(fileName), error, std::string(mayBeIncomplete ? IncompleteFileNote : "")),
      fileName_(fileName), mayBeIncomplete_(mayBeIncomplete)
{
}

int WriteRefusal(const std::string& fileName)
{
    if (fileName.empty())
        return ENOENT;
    struct stat status;
    if (stat(fileName.c_str(), &status) == 0) {
        if (!S_ISREG(status.st_mode))
            return S_ISDIR(status.st_mode) ? EISDIR : 0;
        if ((status.st_mode & AnyWriteBits) == 0)
            return EACCES;
        return access(fileName.c_str(), W_OK) == 0 ? 0 : errno;
    }
    if (errno != ENOENT)
        return errno;
    // A new file: its folder must let it be created.
    const std::size_t slash = fileName.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : fileName.substr(0, slash);
    return access(folder.c_str(), W_OK | X_OK) == 0 ? 0 : errno;
}

std::string FileWriteErrorSubject(const std::string& fileName)
{
    return "ファイル '" + EscapedForMessage(fileName) + "' を書き込めません";
}

std::string FileWriteErrorMessage(const std::string& fileName, std::string_view reason)
{
    std::string message = FileWriteErrorSubject(fileName) + ": ";
    message += reason;
    return message;
}

void WriteFileSafely(const std::string& fileName, std::string_view bytes)
{
    if (fileName.empty())
        ThrowWriteError(fileName, ENOENT);
    // Opening first lets the system decide: permissions, read-only mounts,
    // links that the protected-symlink rule forbids to follow.
    TFileDescriptor file(open(fileName.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY));
    if (!file.IsOpen()) {
        if (errno != ENOENT)
            ThrowWriteError(fileName, errno);
        WriteNewFile(fileName, bytes);
        return;
    }
    struct stat status;
    if (fstat(file.Get(), &status) != 0)
        ThrowWriteError(fileName, errno);
    if (!S_ISREG(status.st_mode)) {
        // A pipe, terminal or device: it cannot be synced or replaced.
        if (const int error = WriteAllBytes(file.Get(), bytes))
            ThrowWriteError(fileName, error);
        if (const int error = file.Close())
            ThrowWriteError(fileName, error);
        return;
    }
    // A file nobody may write is read-only, even to root who passes every
    // permission check.
    if ((status.st_mode & AnyWriteBits) == 0)
        ThrowWriteError(fileName, EACCES);
    if (!TryReplace(fileName, file.Get(), status, bytes))
        WriteInPlace(fileName, file, bytes);
    else if (const int error = file.Close())
        ThrowWriteError(fileName, error);
}

} // namespace sc
