// SPDX-License-Identifier: GPL-3.0-or-later
// The write policy of WriteFileSafely: which way each kind of target is
// written (rename a complete copy over it, write it in place, or write
// through the descriptor) and what a failure on each way leaves behind. The
// bytes always come from a producer, which a whole text gives at once.
#include "base/SafeFileWrite.h"

#include "base/Errors.h"
#include "base/FileDescriptor.h"
#include "base/FolderEntry.h"
#include "base/MetadataCopy.h"
#include "base/RemovalOnSignal.h"
#include "base/ReplacementCopy.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace sc {

namespace {

constexpr mode_t NewFileMode = 0666; // open() takes the umask off
constexpr mode_t AnyWriteBits = 0222;
constexpr mode_t SpoolFileMode = 0600;
constexpr std::size_t SpoolCopyBytes = 1 << 20; // the piece in which a spooled text is copied in place
constexpr std::string_view DefaultSpoolFolder = "/tmp";

using TProducer = std::function<void(const TByteSink&)>;

[[noreturn]] void ThrowWriteError(const std::string& fileName, int error, bool mayBeIncomplete = false)
{
    throw FileWriteError(fileName, error, mayBeIncomplete);
}

// A sink into fd whose failed write throws FileWriteError for fileName.
TByteSink SinkInto(const std::string& fileName, int fd, bool mayBeIncomplete = false)
{
    return [&fileName, fd, mayBeIncomplete](std::string_view bytes) {
        if (const int error = WriteAllBytes(fd, bytes))
            ThrowWriteError(fileName, error, mayBeIncomplete);
    };
}

// Syncs and closes fd; 0 or the errno of the step that failed.
int SyncClose(TFileDescriptor& file)
{
    if (fsync(file.Get()) != 0)
        return errno;
    return file.Close();
}

// Produces into fd, then syncs and closes it. Throws what produce throws and
// FileWriteError for the steps after it.
void ProduceSyncClose(const std::string& fileName, TFileDescriptor& file, const TProducer& produce,
                      bool mayBeIncomplete = false)
{
    produce(SinkInto(fileName, file.Get(), mayBeIncomplete));
    if (const int error = SyncClose(file))
        ThrowWriteError(fileName, error, mayBeIncomplete);
}

// A file without a name in the temporary folder ($TMPDIR, else /tmp), gone
// when closed; a descriptor open for reading and writing.
TFileDescriptor OpenSpool(const std::string& fileName)
{
    const char* folder = std::getenv("TMPDIR");
    const std::string path = folder && *folder ? folder : std::string(DefaultSpoolFolder);
    TFileDescriptor spool(open(path.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, SpoolFileMode));
    if (!spool.IsOpen())
        ThrowWriteError(fileName, errno);
    return spool;
}

// Copies everything spool holds, from its start, into fd.
int CopySpool(int spool, int fd)
{
    if (lseek(spool, 0, SEEK_SET) != 0)
        return errno;
    std::string piece(SpoolCopyBytes, '\0');
    for (;;) {
        const ssize_t got = read(spool, piece.data(), piece.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return errno;
        if (got == 0)
            return 0;
        if (const int error = WriteAllBytes(fd, std::string_view(piece.data(), static_cast<std::size_t>(got))))
            return error;
    }
}

// Replaces the regular file open as `old` by a complete copy, if the copy can
// carry everything it had. Returns false, having changed nothing, when it
// cannot; throws FileError when writing the copy fails.
bool TryReplace(const std::string& fileName, int old, const struct stat& status, const TProducer& produce)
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
    ProduceSyncClose(fileName, replacement.File(), produce);
    if (const int error = replacement.RenameOver())
        ThrowWriteError(fileName, error);
    return true;
}

// Truncates and writes the open file; what it held is gone from the first
// write on, so a failure says the file may be incomplete. A producer that
// may fail part-way writes into a spool first, so that its failure leaves
// the file as it was.
void WriteInPlace(const std::string& fileName, TFileDescriptor& file, const TProducer& produce, bool spooled)
{
    TFileDescriptor spool;
    if (spooled) {
        spool = OpenSpool(fileName);
        produce(SinkInto(fileName, spool.Get()));
    }
    if (ftruncate(file.Get(), 0) != 0)
        ThrowWriteError(fileName, errno);
    if (!spooled) {
        ProduceSyncClose(fileName, file, produce, true);
        return;
    }
    if (const int error = CopySpool(spool.Get(), file.Get()))
        ThrowWriteError(fileName, error, true);
    if (const int error = SyncClose(file))
        ThrowWriteError(fileName, error, true);
}

// Removes a newly created file unless dismissed: whatever stops its writing
// (a failed write or the producer's own error) leaves no new file behind.
class TNewFileRemoval {
public:
    explicit TNewFileRemoval(const std::optional<TFolderEntry>& entry) : entry_(entry) {}
    TNewFileRemoval(const TNewFileRemoval&) = delete;
    TNewFileRemoval& operator=(const TNewFileRemoval&) = delete;
    ~TNewFileRemoval()
    {
        if (armed_ && entry_)
            unlinkat(entry_->Folder.Get(), entry_->Name.c_str(), 0);
    }
    // The file is complete: keep it.
    void Dismiss() { armed_ = false; }

private:
    const std::optional<TFolderEntry>& entry_;
    bool armed_ = true;
};

// A name that does not exist: created as ">" creates it (through a dangling
// link too), written, and removed again if anything fails.
void WriteNewFile(const std::string& fileName, const TProducer& produce)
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
    TNewFileRemoval removal(entry);
    ProduceSyncClose(fileName, file, produce);
    removal.Dismiss();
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

namespace {

// The whole policy, for a producer that may fail part-way (streamed) or not.
void WriteProduced(const std::string& fileName, const TProducer& produce, bool streamed)
{
    if (fileName.empty())
        ThrowWriteError(fileName, ENOENT);
    // Opening first lets the system decide: permissions, read-only mounts,
    // links that the protected-symlink rule forbids to follow.
    TFileDescriptor file(open(fileName.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY));
    if (!file.IsOpen()) {
        if (errno != ENOENT)
            ThrowWriteError(fileName, errno);
        WriteNewFile(fileName, produce);
        return;
    }
    struct stat status;
    if (fstat(file.Get(), &status) != 0)
        ThrowWriteError(fileName, errno);
    if (!S_ISREG(status.st_mode)) {
        // A pipe, terminal or device: it cannot be synced or replaced.
        produce(SinkInto(fileName, file.Get()));
        if (const int error = file.Close())
            ThrowWriteError(fileName, error);
        return;
    }
    // A file nobody may write is read-only, even to root who passes every
    // permission check.
    if ((status.st_mode & AnyWriteBits) == 0)
        ThrowWriteError(fileName, EACCES);
    if (!TryReplace(fileName, file.Get(), status, produce))
        WriteInPlace(fileName, file, produce, streamed);
    else if (const int error = file.Close())
        ThrowWriteError(fileName, error);
}

} // namespace

void WriteFileSafely(const std::string& fileName, std::string_view bytes)
{
    WriteProduced(
        fileName, [bytes](const TByteSink& sink) { sink(bytes); }, false);
}

void WriteFileSafelyStreamed(const std::string& fileName, const std::function<void(const TByteSink&)>& produce)
{
    WriteProduced(fileName, produce, true);
}

} // namespace sc
