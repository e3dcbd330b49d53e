// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/MetadataCopy.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace sc {

namespace {

// The permission bits together with set-uid, set-gid and sticky.
constexpr mode_t PermissionBits = 07777;

// The extended attributes of a file by name (an ACL is one of them).
// Nothing when they cannot be listed or read.
std::optional<std::vector<std::string>> AttributeNames(int fd)
{
    // The size is asked for first and the list fetched after. If the list grows in between, the
    // fetch fails with ERANGE and both steps are repeated.
    for (;;) {
        const ssize_t size = flistxattr(fd, nullptr, 0);
        // A file system without extended attributes gives an empty list rather than a failure, so
        // copying between two such files still succeeds.
        if (size < 0)
            return errno == ENOTSUP ? std::optional(std::vector<std::string>{}) : std::nullopt;
        std::string list(static_cast<std::size_t>(size), '\0');
        const ssize_t got = flistxattr(fd, list.data(), list.size());
        if (got < 0 && errno == ERANGE)
            continue; // it grew in between
        if (got < 0)
            return std::nullopt;
        std::vector<std::string> names;
        // The list is a run of NUL-terminated names: "a\0bc\0" gives {"a", "bc"}.
        for (std::size_t start = 0; start < static_cast<std::size_t>(got);) {
            const std::size_t end = list.find('\0', start);
            names.push_back(list.substr(start, end - start));
            start = end + 1;
        }
        // Sorting lets CopyAttributes use binary_search and compare whole lists without depending
        // on the order the system lists them in.
        std::sort(names.begin(), names.end());
        return names;
    }
}

std::optional<std::string> AttributeValue(int fd, const std::string& name)
{
    for (;;) {
        // Fetched the same way as the names, and retried on ERANGE if the value grew.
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
    // Attributes the copy has but the original lacks are removed first, such as one inherited from
    // the folder.
    for (const std::string& name : *present)
        if (!std::binary_search(wanted->begin(), wanted->end(), name) && fremovexattr(copy, name.c_str()) != 0)
            return false;
    for (const std::string& name : *wanted) {
        const std::optional<std::string> value = AttributeValue(original, name);
        if (!value || fsetxattr(copy, name.c_str(), value->data(), value->size(), 0) != 0)
            return false;
    }
    // The names are read back and compared with the wanted list, so any attribute that did not
    // stick, or that appeared, makes this fail.
    return AttributeNames(copy) == wanted;
}

} // namespace

bool TakeOverMetadata(int old, const struct stat& oldStatus, int copy)
{
    // Without root, a change to another owner fails here. The caller then gets false before any
    // attribute or mode has changed.
    if (fchown(copy, oldStatus.st_uid, oldStatus.st_gid) != 0)
        return false;
    if (!CopyAttributes(old, copy))
        return false;
    if (fchmod(copy, oldStatus.st_mode & PermissionBits) != 0)
        return false;
    struct stat copied;
    // Each step is checked by reading the copy back: owner, group and all twelve permission bits
    // must match the old file.
    return fstat(copy, &copied) == 0 && copied.st_uid == oldStatus.st_uid && copied.st_gid == oldStatus.st_gid &&
           (copied.st_mode & PermissionBits) == (oldStatus.st_mode & PermissionBits);
}

} // namespace sc
