// SPDX-License-Identifier: GPL-3.0-or-later
// POSIX descriptors for the file code: an owner that closes on every path and
// the write loop that puts a whole buffer through one.
#pragma once

#include <string_view>

namespace sc {

// Owns one open descriptor (or none, -1) and closes it when destroyed.
class TFileDescriptor {
public:
    explicit TFileDescriptor(int fd = -1) noexcept : fd_(fd) {}
    TFileDescriptor(TFileDescriptor&& other) noexcept : fd_(other.Release()) {}
    TFileDescriptor& operator=(TFileDescriptor&& other) noexcept;
    TFileDescriptor(const TFileDescriptor&) = delete;
    TFileDescriptor& operator=(const TFileDescriptor&) = delete;
    ~TFileDescriptor();

    // The descriptor, or -1 when none is held.
    int Get() const noexcept { return fd_; }
    // True while a descriptor is held.
    bool IsOpen() const noexcept { return fd_ >= 0; }
    // Gives the descriptor up without closing it.
    int Release() noexcept;
    // Closes it now: 0, or the errno of close(), which can carry a delayed write error.
    int Close() noexcept;

private:
    int fd_;
};

// Writes all of bytes to fd, going on after short writes and EINTR.
// Returns 0, or the errno of the write that failed (ENOSPC for a write that
// wrote nothing).
int WriteAllBytes(int fd, std::string_view bytes) noexcept;

} // namespace sc
