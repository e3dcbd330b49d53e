#include "SafeFileWrite.h"

#include "Errors.h"

#include <cerrno>
#include <cstring>
#include <optional>
#include <random>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

namespace sc {

namespace {

constexpr int MaxSymlinkHops = 40;          // the kernel's own limit
constexpr int MaxTempNameTries = 100;
constexpr int TempSuffixLength = 8;
constexpr std::size_t MaxTempStemLength = 200; // keeps the temporary's name below NAME_MAX
constexpr mode_t NewFileMode = 0666;        // open() takes the umask off
constexpr mode_t PermissionBits = 07777;
constexpr mode_t AnyWriteBits = 0222;

[[noreturn]] void ThrowWriteError(const std::string& fileName, int error)
{
    throw FileError(FileWriteErrorMessage(fileName, std::strerror(error)));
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

std::string ReadLinkText(const std::string& fileName, const std::string& link)
{
    std::string text(256, '\0');
    for (;;) {
        const ssize_t length = readlink(link.c_str(), text.data(), text.size());
        if (length < 0)
            ThrowWriteError(fileName, errno);
        if (static_cast<std::size_t>(length) < text.size()) {
            text.resize(static_cast<std::size_t>(length));
            return text;
        }
        text.resize(text.size() * 2);
    }
}

// The name that writing fileName really changes: symbolic links are followed
// to the first name that is not a link, which need not exist yet (a dangling
// link gets its file created).
std::string FollowSymlinks(const std::string& fileName)
{
    std::string path = fileName;
    for (int hop = 0; hop < MaxSymlinkHops; ++hop) {
        struct stat status;
        if (lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode))
            return path;
        const std::string target = ReadLinkText(fileName, path);
        path = target.starts_with('/') ? target : DirectoryOf(path) + "/" + target;
    }
    ThrowWriteError(fileName, ELOOP);
}

void WriteAll(const std::string& fileName, int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            ThrowWriteError(fileName, errno);
        if (written == 0)
            ThrowWriteError(fileName, ENOSPC);
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

// An open descriptor closed on every path; Close() reports what close() says,
// since a delayed write error may only show there.
class OpenFile {
public:
    explicit OpenFile(int fd) : fd_(fd) {}
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    ~OpenFile()
    {
        if (fd_ >= 0)
            close(fd_);
    }

    int Fd() const { return fd_; }

    void Close(const std::string& fileName)
    {
        const int fd = fd_;
        fd_ = -1;
        if (close(fd) != 0)
            ThrowWriteError(fileName, errno);
    }

private:
    int fd_;
};

// A new file beside the target, removed again unless it has been renamed
// over the target.
class TemporaryFile {
public:
    TemporaryFile(const std::string& fileName, const std::string& target)
    {
        const std::string stem = DirectoryOf(target) + "/." + BaseNameOf(target).substr(0, MaxTempStemLength) + ".";
        for (int attempt = 0; attempt < MaxTempNameTries; ++attempt) {
            path_ = stem + RandomSuffix() + ".tmp";
            const int fd = open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, NewFileMode);
            if (fd >= 0) {
                file_.emplace(fd);
                return;
            }
            if (errno != EEXIST)
                ThrowWriteError(fileName, errno);
        }
        ThrowWriteError(fileName, EEXIST);
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile()
    {
        file_.reset();
        if (!renamed_)
            unlink(path_.c_str());
    }

    OpenFile& File() { return *file_; }

    void RenameOver(const std::string& fileName, const std::string& target)
    {
        if (rename(path_.c_str(), target.c_str()) != 0)
            ThrowWriteError(fileName, errno);
        renamed_ = true;
    }

private:
    static std::string RandomSuffix()
    {
        static constexpr std::string_view Alphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
        std::random_device device;
        std::uniform_int_distribution<std::size_t> pick(0, Alphabet.size() - 1);
        std::string suffix;
        for (int i = 0; i < TempSuffixLength; ++i)
            suffix += Alphabet[pick(device)];
        return suffix;
    }

    std::string path_;
    std::optional<OpenFile> file_;
    bool renamed_ = false;
};

// A file with no write permission for anybody is read-only even to root,
// who passes every access check.
void RefuseReadOnly(const std::string& fileName, const std::string& target, const struct stat& status)
{
    if ((status.st_mode & AnyWriteBits) == 0)
        ThrowWriteError(fileName, EACCES);
    if (faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
        ThrowWriteError(fileName, errno);
}

// The replacement takes over the old file's mode and, where allowed, owner.
void KeepModeAndOwner(const std::string& fileName, int fd, const struct stat& old)
{
    struct stat created;
    if (fstat(fd, &created) != 0)
        ThrowWriteError(fileName, errno);
    if (created.st_uid != old.st_uid || created.st_gid != old.st_gid) {
        // Only root may give a file away; anybody else keeps the copy as
        // their own (with the old group if they belong to it), as an editor
        // saving the file would.
        [[maybe_unused]] const bool ownerKept =
            fchown(fd, old.st_uid, old.st_gid) == 0 || fchown(fd, static_cast<uid_t>(-1), old.st_gid) == 0;
    }
    if (fchmod(fd, old.st_mode & PermissionBits) != 0)
        ThrowWriteError(fileName, errno);
}

void ReplaceRegularFile(const std::string& fileName, const std::string& target, std::string_view bytes,
                        const struct stat* old)
{
    TemporaryFile temporary(fileName, target);
    const int fd = temporary.File().Fd();
    if (old != nullptr)
        KeepModeAndOwner(fileName, fd, *old);
    WriteAll(fileName, fd, bytes);
    if (fsync(fd) != 0)
        ThrowWriteError(fileName, errno);
    temporary.File().Close(fileName);
    temporary.RenameOver(fileName, target);
}

// Devices and FIFOs cannot be replaced by a rename: write into them.
void WriteInPlace(const std::string& fileName, const std::string& target, std::string_view bytes)
{
    const int fd = open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        ThrowWriteError(fileName, errno);
    OpenFile file(fd);
    WriteAll(fileName, fd, bytes);
    file.Close(fileName);
}

} // namespace

std::string FileWriteErrorMessage(const std::string& fileName, std::string_view reason)
{
    std::string message = "ファイル '" + fileName + "' を書き込めません: ";
    message += reason;
    return message;
}

void WriteFileSafely(const std::string& fileName, std::string_view bytes)
{
    if (fileName.empty())
        ThrowWriteError(fileName, ENOENT);
    const std::string target = FollowSymlinks(fileName);
    struct stat status;
    if (stat(target.c_str(), &status) != 0) {
        if (errno != ENOENT)
            ThrowWriteError(fileName, errno);
        ReplaceRegularFile(fileName, target, bytes, nullptr);
        return;
    }
    if (!S_ISREG(status.st_mode)) {
        WriteInPlace(fileName, target, bytes);
        return;
    }
    RefuseReadOnly(fileName, target, status);
    ReplaceRegularFile(fileName, target, bytes, &status);
}

} // namespace sc
