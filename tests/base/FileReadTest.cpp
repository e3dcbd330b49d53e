// SPDX-License-Identifier: GPL-3.0-or-later
// The whole-file reader: each failure comes out as its own kind with the
// system's errno; a file is read whole, or up to the end byte when one is
// given, from a regular file or from a pipe.

#include "base/FileRead.h"

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unistd.h>

namespace sc {
namespace {

using sc::testing::TempDir;
using sc::testing::WriteBytes;

constexpr std::size_t Cap = 16;

// A pipe already holding bytes (fewer than its buffer takes), its writing
// end closed; Path() opens it anew as a shell's <(...) does.
class FilledPipe {
public:
    explicit FilledPipe(std::string_view bytes)
    {
        if (pipe(ends_) != 0)
            throw std::runtime_error("pipe failed");
        sc::testing::WriteAll(ends_[1], bytes);
        close(ends_[1]);
    }
    FilledPipe(const FilledPipe&) = delete;
    FilledPipe& operator=(const FilledPipe&) = delete;
    ~FilledPipe() { close(ends_[0]); }
    std::string Path() const { return "/proc/self/fd/" + std::to_string(ends_[0]); }

private:
    int ends_[2];
};

struct FailureCase {
    const char* name;
    // Makes what is read in dir and returns its name.
    std::function<std::string(const TempDir&)> prepare;
    std::optional<char> endByte;
    TFileReadFailure failure;
    int errorNumber;
};

TEST(FileRead, EachFailureIsItsOwnKind)
{
    const std::string overCap(Cap + 1, 'x');
    std::optional<FilledPipe> pipe;
    const FailureCase cases[] = {
        {"missing file", [](const TempDir& d) { return d.File("missing.txt"); }, std::nullopt, TFileReadFailure::Open,
         ENOENT},
        {"folder", [](const TempDir& d) { return d.Path().string(); }, std::nullopt, TFileReadFailure::Folder, EISDIR},
        {"regular file one byte over the cap",
         [&](const TempDir& d) {
             WriteBytes(d.File("large.txt"), overCap);
             return d.File("large.txt");
         },
         std::nullopt, TFileReadFailure::TooLarge, 0},
        {"regular file over the cap, an end byte at its start",
         [&](const TempDir& d) {
             WriteBytes(d.File("large.txt"), "\x1A" + overCap);
             return d.File("large.txt");
         },
         '\x1A', TFileReadFailure::TooLarge, 0},
        {"pipe over the cap",
         [&](const TempDir&) {
             pipe.emplace(overCap);
             return pipe->Path();
         },
         std::nullopt, TFileReadFailure::TooLarge, 0},
        {"device without a size and without an end", [](const TempDir&) { return std::string("/dev/zero"); },
         std::nullopt, TFileReadFailure::TooLarge, 0},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TempDir dir;
        const std::string path = c.prepare(dir);
        try {
            ReadFile(path, Cap, c.endByte);
            ADD_FAILURE() << "read without an error";
        } catch (const FileReadError& e) {
            EXPECT_EQ(e.Failure(), c.failure);
            EXPECT_EQ(e.ErrorNumber(), c.errorNumber);
        }
    }
}

struct ReadCase {
    const char* name;
    std::string bytes; // what the file or pipe holds
    bool throughPipe;
    std::optional<char> endByte;
    std::string expected;
};

TEST(FileRead, ReadsWholeOrUpToTheEndByte)
{
    const std::string atCap(Cap, 'x');
    const std::string beyond(4 * Cap, 'y');
    const ReadCase cases[] = {
        {"empty file", "", false, std::nullopt, ""},
        {"regular file at the cap", atCap, false, std::nullopt, atCap},
        {"end byte in a regular file",
         "ab\x1A"
         "cd",
         false, '\x1A', "ab\x1A"},
        {"end byte absent",
         "ab\x1B"
         "cd",
         false, '\x1A',
         "ab\x1B"
         "cd"},
        {"pipe at the cap", atCap, true, std::nullopt, atCap},
        {"pipe ending far past the cap after its end byte", "ab\x1A" + beyond, true, '\x1A', "ab\x1A"},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TempDir dir;
        std::optional<FilledPipe> pipe;
        std::string path = dir.File("f.txt");
        if (c.throughPipe) {
            pipe.emplace(c.bytes);
            path = pipe->Path();
        } else {
            WriteBytes(path, c.bytes);
        }
        EXPECT_EQ(ReadFile(path, Cap, c.endByte), c.expected);
    }
}

} // namespace
} // namespace sc
