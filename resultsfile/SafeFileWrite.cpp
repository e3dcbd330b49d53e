// SPDX-License-Identifier: GPL-3.0-or-later
#include "resultsfile/SafeFileWrite.h"

#include "engine/Errors.h"
#include "resultsfile/FileDescriptor.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <iterator>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace sc {

namespace {

constexpr int MaxTempNameTries = 100;
constexpr int TempSuffixLength = 8;
constexpr std::size_t MaxTempStemLength = 200; // keeps the temporary's name below NAME_MAX
constexpr mode_t NewFileMode = 0666;          // open() takes the umask off
constexpr mode_t TempFileMode = 0600;         // until it has the old file's mode
constexpr mode_t PermissionBits = 07777;
constexpr mode_t AnyWriteBits = 0222;
constexpr std::string_view DeletedSuffix = " (deleted)"; // how /proc names an unlinked file

[[noreturn]] void ThrowWriteError(const std::string& fileName, int error, std::string_view note = {})
{
    throw FileError(FileWriteErrorMessage(fileName, std::string(std::strerror(error)) + std::string(note)));
}

std::string DirectoryOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string BaseNameOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool IsSymlink(const std::string& path)
{
    struct stat status;
    return lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
}

// The path of the file behind an open descriptor as the system knows it,
// or nothing when it cannot tell (no /proc, an unlinked file).
std::optional<std::string> PathOfDescriptor(int fd)
{
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    std::string path(PATH_MAX, '\0');
    const ssize_t length = readlink(link.c_str(), path.data(), path.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= path.size())
        return std::nullopt;
    path.resize(static_cast<std::size_t>(length));
    if (!path.starts_with('/') || path.ends_with(DeletedSuffix))
        return std::nullopt;
    return path;
}

// A name in an open folder: the folder is held by its descriptor, so a
// renamed or replaced folder on the way cannot redirect what follows.
struct TEntry {
    TFileDescriptor Folder;
    std::string Name;
};

// The folder entry that fd was opened through, checked to be that very file.
// A name that is a link stands for the file the link led to, as the system
// resolved it when it opened fd.
std::optional<TEntry> EntryOf(const std::string& fileName, int fd, const struct stat& status)
{
    std::string path = fileName;
    if (IsSymlink(fileName)) {
        const std::optional<std::string> resolved = PathOfDescriptor(fd);
        if (!resolved)
            return std::nullopt;
        path = *resolved;
    }
    TEntry entry{TFileDescriptor(open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)),
                 BaseNameOf(path)};
    struct stat found;
    if (!entry.Folder.IsOpen() || entry.Name.empty() ||
        fstatat(entry.Folder.Get(), entry.Name.c_str(), &found, AT_SYMLINK_NOFOLLOW) != 0 ||
        !SameFile(found, status))
        return std::nullopt;
    return entry;
}

// Removes one prepared folder entry if SIGINT or SIGTERM arrives while it is
// armed, then lets the signal take the course it had before. The handler
// only calls unlinkat, sigaction and raise, all async-signal-safe.
class TRemovalOnSignal {
public:
    TRemovalOnSignal(int folder, const std::string& name)
    {
        if (name.size() >= sizeof armedName_)
            return;
        BlockScope blocked;
        std::memcpy(armedName_, name.c_str(), name.size() + 1);
        armedFolder_ = folder;
        for (std::size_t i = 0; i < std::size(Signals); ++i) {
            struct sigaction action {};
            action.sa_handler = &OnSignal;
            sigemptyset(&action.sa_mask);
            installed_[i] = sigaction(Signals[i], nullptr, &previous_[i]) == 0 &&
                            previous_[i].sa_handler != SIG_IGN && // a shell's ignored SIGINT stays ignored
                            sigaction(Signals[i], &action, nullptr) == 0;
        }
        armed_ = 1;
    }
    TRemovalOnSignal(const TRemovalOnSignal&) = delete;
    TRemovalOnSignal& operator=(const TRemovalOnSignal&) = delete;
    ~TRemovalOnSignal()
    {
        BlockScope blocked;
        armed_ = 0;
        for (std::size_t i = 0; i < std::size(Signals); ++i)
            if (installed_[i])
                sigaction(Signals[i], &previous_[i], nullptr);
    }

private:
    static constexpr int Signals[] = {SIGINT, SIGTERM};

    // Holds both signals back while the shared state changes.
    class BlockScope {
    public:
        BlockScope()
        {
            sigset_t set;
            sigemptyset(&set);
            for (int s : Signals)
                sigaddset(&set, s);
            sigprocmask(SIG_BLOCK, &set, &saved_);
        }
        ~BlockScope() { sigprocmask(SIG_SETMASK, &saved_, nullptr); }

    private:
        sigset_t saved_;
    };

    static void OnSignal(int signal)
    {
        const int savedErrno = errno;
        if (armed_) {
            armed_ = 0;
            unlinkat(armedFolder_, armedName_, 0);
        }
        for (std::size_t i = 0; i < std::size(Signals); ++i)
            if (Signals[i] == signal)
                sigaction(signal, &previous_[i], nullptr);
        raise(signal); // delivered under the restored action once this handler returns
        errno = savedErrno;
    }

    static inline volatile sig_atomic_t armed_ = 0;
    static inline int armedFolder_ = -1;
    static inline char armedName_[NAME_MAX + 1] = {};
    static inline struct sigaction previous_[std::size(Signals)] = {};
    bool installed_[std::size(Signals)] = {};
};

// Writes, syncs and closes fd; 0 or the errno of the step that failed.
int WriteSyncClose(TFileDescriptor& file, std::string_view bytes)
{
    if (const int error = WriteAllBytes(file.Get(), bytes))
        return error;
    if (fsync(file.Get()) != 0)
        return errno;
    return file.Close();
}

// Syncs a folder so that a rename or a new entry in it survives a crash.
// Some file systems cannot sync a folder; that is no failure of the save.
int SyncFolder(int folder)
{
    return fsync(folder) == 0 || errno == EINVAL || errno == EROFS ? 0 : errno;
}

std::string RandomSuffix()
{
    static constexpr std::string_view Alphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device device;
    std::uniform_int_distribution<std::size_t> pick(0, Alphabet.size() - 1);
    std::string suffix;
    for (int i = 0; i < TempSuffixLength; ++i)
        suffix += Alphabet[pick(device)];
    return suffix;
}

// The extended attributes of a file by name (an ACL is one of them).
// Nothing when they cannot be listed or read.
std::optional<std::vector<std::string>> AttributeNames(int fd)
{
    for (;;) {
        const ssize_t size = flistxattr(fd, nullptr, 0);
        if (size < 0)
            return errno == ENOTSUP ? std::optional(std::vector<std::string>{}) : std::nullopt;
        std::string list(static_cast<std::size_t>(size), '\0');
        const ssize_t got = flistxattr(fd, list.data(), list.size());
        if (got < 0 && errno == ERANGE)
            continue; // it grew in between
        if (got < 0)
            return std::nullopt;
        std::vector<std::string> names;
        for (std::size_t start = 0; start < static_cast<std::size_t>(got);) {
            const std::size_t end = list.find('\0', start);
            names.push_back(list.substr(start, end - start));
            start = end + 1;
        }
        std::sort(names.begin(), names.end());
        return names;
    }
}

std::optional<std::string> AttributeValue(int fd, const std::string& name)
{
    for (;;) {
        const ssize_t size = fgetxattr(fd, name.c_str(), nullptr, 0);
        if (size < 0)
            return std::nullopt;
        std::string value(static_cast<std::size_t>(size), '\0');
        const ssize_t got = fgetxattr(fd, name.c_str(), value.data(), value.size());
        if (got < 0 && errno == ERANGE)
            continue;
        if (got < 0)
            return std::nullopt;
        value.resize(static_cast<std::size_t>(got));
        return value;
    }
}

// Gives `copy` the extended attributes of `original` and no others (a
// folder's default ACL may have given it one). False when any cannot be
// read or set.
bool CopyAttributes(int original, int copy)
{
    const std::optional<std::vector<std::string>> wanted = AttributeNames(original);
    const std::optional<std::vector<std::string>> present = AttributeNames(copy);
    if (!wanted || !present)
        return false;
    for (const std::string& name : *present)
        if (!std::binary_search(wanted->begin(), wanted->end(), name) && fremovexattr(copy, name.c_str()) != 0)
            return false;
    for (const std::string& name : *wanted) {
        const std::optional<std::string> value = AttributeValue(original, name);
        if (!value || fsetxattr(copy, name.c_str(), value->data(), value->size(), 0) != 0)
            return false;
    }
    return AttributeNames(copy) == wanted;
}

// Makes the new file carry what the old one had: owner and group (only root
// may give a file away), extended attributes, then the mode (last, as a
// change of owner clears set-id bits and an ACL sets the group bits).
// False when any of it does not hold.
bool TakeOverMetadata(int old, const struct stat& oldStatus, int copy)
{
    if (fchown(copy, oldStatus.st_uid, oldStatus.st_gid) != 0)
        return false;
    if (!CopyAttributes(old, copy))
        return false;
    if (fchmod(copy, oldStatus.st_mode & PermissionBits) != 0)
        return false;
    struct stat copied;
    return fstat(copy, &copied) == 0 && copied.st_uid == oldStatus.st_uid && copied.st_gid == oldStatus.st_gid &&
           (copied.st_mode & PermissionBits) == (oldStatus.st_mode & PermissionBits);
}

// A copy of the file in its folder, removed unless renamed over it.
class TReplacement {
public:
    explicit TReplacement(const TEntry& entry) : entry_(entry) {}
    TReplacement(const TReplacement&) = delete;
    TReplacement& operator=(const TReplacement&) = delete;
    ~TReplacement()
    {
        file_.Close();
        if (created_)
            unlinkat(entry_.Folder.Get(), name_.c_str(), 0);
        guard_.reset(); // only now: a signal before the unlink still removes the copy
    }

    // Creates the copy: 0, or the errno that stopped it.
    int Create()
    {
        const std::string stem = "." + entry_.Name.substr(0, MaxTempStemLength) + ".";
        for (int attempt = 0; attempt < MaxTempNameTries; ++attempt) {
            name_ = stem + RandomSuffix() + ".tmp";
            file_ = TFileDescriptor(
                openat(entry_.Folder.Get(), name_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, TempFileMode));
            if (file_.IsOpen()) {
                created_ = true;
                guard_.emplace(entry_.Folder.Get(), name_);
                return 0;
            }
            if (errno != EEXIST)
                return errno;
        }
        return EEXIST;
    }

    TFileDescriptor& File() { return file_; }

    // Renames the complete copy over the file: 0 or the errno.
    int RenameOver()
    {
        if (renameat(entry_.Folder.Get(), name_.c_str(), entry_.Folder.Get(), entry_.Name.c_str()) != 0)
            return errno;
        created_ = false;
        guard_.reset();
        return SyncFolder(entry_.Folder.Get());
    }

private:
    const TEntry& entry_;
    std::string name_;
    TFileDescriptor file_;
    bool created_ = false;
    std::optional<TRemovalOnSignal> guard_;
};

// Replaces the regular file open as `old` by a complete copy, if the copy can
// carry everything it had. Returns false, having changed nothing, when it
// cannot; throws FileError when writing the copy fails.
bool TryReplace(const std::string& fileName, int old, const struct stat& status, std::string_view bytes)
{
    if (status.st_nlink != 1)
        return false; // the other names would keep the old table
    const std::optional<TEntry> entry = EntryOf(fileName, old, status);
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
        ThrowWriteError(fileName, error, IncompleteFileNote);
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
    std::optional<TEntry> entry = EntryOf(fileName, file.Get(), status);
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

std::string FileWriteErrorMessage(const std::string& fileName, std::string_view reason)
{
    std::string message = "ファイル '" + EscapedForMessage(fileName) + "' を書き込めません: ";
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
