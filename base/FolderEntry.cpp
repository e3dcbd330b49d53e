// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/FolderEntry.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <unistd.h>

namespace sc {

namespace {

constexpr std::string_view DeletedSuffix = " (deleted)"; // how /proc names an unlinked file

// The folder part of path: "/etc/x" gives "/etc", "x" gives "." and "/x" gives "/". A trailing
// slash counts as the last one, so "a/" gives "a".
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
    // For "a/" the name is empty, which EntryOf then rejects.
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Device and inode together identify a file whatever name reaches it.
bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The path of the file behind an open descriptor as the system knows it,
// or nothing when it cannot tell (no /proc, an unlinked file).
std::optional<std::string> PathOfDescriptor(int fd)
{
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    std::string path(PATH_MAX, '\0');
    // readlink writes no terminating NUL. A result that fills the whole buffer may have been cut
    // short, so it is refused.
    const ssize_t length = readlink(link.c_str(), path.data(), path.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= path.size())
        return std::nullopt;
    path.resize(static_cast<std::size_t>(length));
    // A target that does not start with '/' is not a path in the file system.
    if (!path.starts_with('/') || path.ends_with(DeletedSuffix))
        return std::nullopt;
    return path;
}

} // namespace

bool IsSymlink(const std::string& path)
{
    struct stat status;
    return lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
}

std::optional<TFolderEntry> EntryOf(const std::string& fileName, int fd, const struct stat& status)
{
    std::string path = fileName;
    // Replacing the link's own entry would turn the link into a plain file. The path the kernel
    // resolved when fd was opened names the target instead.
    if (IsSymlink(fileName)) {
        const std::optional<std::string> resolved = PathOfDescriptor(fd);
        if (!resolved)
            return std::nullopt;
        path = *resolved;
    }
    // The folder is opened by path, which may lead elsewhere by now. The fstatat check below ties
    // the name in it back to fd's inode.
    TFolderEntry entry{TFileDescriptor(open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)),
                       BaseNameOf(path)};
    struct stat found;
    // With AT_SYMLINK_NOFOLLOW the name must be the file itself, not another link to it.
    if (!entry.Folder.IsOpen() || entry.Name.empty() ||
        fstatat(entry.Folder.Get(), entry.Name.c_str(), &found, AT_SYMLINK_NOFOLLOW) != 0 || !SameFile(found, status))
        return std::nullopt;
    return entry;
}

// EINVAL and EROFS come from file systems that cannot sync a folder, so they count as success.
int SyncFolder(int folder) { return fsync(folder) == 0 || errno == EINVAL || errno == EROFS ? 0 : errno; }

} // namespace sc
