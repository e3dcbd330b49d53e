// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/FileDescriptor.h"

#include <cerrno>
#include <unistd.h>

namespace sc {

TFileDescriptor& TFileDescriptor::operator=(TFileDescriptor&& other) noexcept
{
    if (this != &other) {
        Close();
        fd_ = other.Release();
    }
    return *this;
}

TFileDescriptor::~TFileDescriptor()
{
    // A close that fails here has nobody to tell; callers that must know
    // call Close() themselves.
    Close();
}

int TFileDescriptor::Release() noexcept
{
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

int TFileDescriptor::Close() noexcept
{
    if (fd_ < 0)
        return 0;
    const int fd = Release();
    return close(fd) == 0 ? 0 : errno;
}

int WriteAllBytes(int fd, std::string_view bytes) noexcept
{
    while (!bytes.empty()) {
        const ssize_t written = write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return errno;
        if (written == 0)
            return ENOSPC;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

} // namespace sc
