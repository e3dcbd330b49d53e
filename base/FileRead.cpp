// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/FileRead.h"

#include "base/FileDescriptor.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace sc {

namespace {

constexpr std::size_t ReadChunkSize = 1 << 16;

std::string FailureText(TFileReadFailure failure, int errorNumber)
{
    switch (failure) {
    case TFileReadFailure::Open: return std::string("cannot open the file: ") + std::strerror(errorNumber);
    case TFileReadFailure::Read: return std::string("cannot read the file: ") + std::strerror(errorNumber);
    case TFileReadFailure::Folder: return "the name is a folder";
    case TFileReadFailure::TooLarge: return "the file is too large";
    }
    return "the file cannot be read";
}

} // namespace

FileReadError::FileReadError(TFileReadFailure failure, int errorNumber)
    : std::runtime_error(FailureText(failure, errorNumber)), failure_(failure), errorNumber_(errorNumber)
{
}

std::string ReadFile(const std::string& path, std::size_t maxBytes, std::optional<char> endByte)
{
    const TFileDescriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (!file.IsOpen())
        throw FileReadError(TFileReadFailure::Open, errno);
    struct stat status;
    if (fstat(file.Get(), &status) != 0)
        throw FileReadError(TFileReadFailure::Read, errno);
    if (S_ISDIR(status.st_mode))
        throw FileReadError(TFileReadFailure::Folder, EISDIR);
    std::string bytes;
    if (S_ISREG(status.st_mode)) {
        if (static_cast<std::size_t>(status.st_size) > maxBytes)
            throw FileReadError(TFileReadFailure::TooLarge, 0);
        bytes.reserve(static_cast<std::size_t>(status.st_size));
    }
    char chunk[ReadChunkSize];
    for (;;) {
        const ssize_t got = read(file.Get(), chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw FileReadError(TFileReadFailure::Read, errno);
        if (got == 0)
            return bytes;
        const std::string_view piece(chunk, static_cast<std::size_t>(got));
        if (const std::size_t end = endByte ? piece.find(*endByte) : std::string_view::npos;
            end != std::string_view::npos) {
            bytes += piece.substr(0, end + 1);
            return bytes;
        }
        bytes += piece;
        if (bytes.size() > maxBytes)
            throw FileReadError(TFileReadFailure::TooLarge, 0);
    }
}

} // namespace sc
