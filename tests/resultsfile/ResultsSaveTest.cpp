// Saving: new and replaced files, and every way a save can fail without
// touching what was there (missing folder, full device, a write cut short,
// a read-only file), symbolic links, FIFOs and file modes.

#include "ResultsFile.h"
#include "Errors.h"
#include "TempDir.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sc {
namespace {

using sc::testing::ReadBytes;
using sc::testing::TempDir;
using sc::testing::WriteBytes;

std::string WriteError(const std::string& path, int error)
{
    return "ファイル '" + path + "' を書き込めません: " + std::strerror(error);
}

TResultTable SomeTable()
{
    TResultTable table;
    for (int i = 1; i <= TResultTable::RowCount; ++i)
        table.SetRow(i, {i + 9.0, 0.5 + 1e-4 * i, 1e16 * i, 3.25e-7 / i, 1.17 - 1e-4 * i});
    return table;
}

mode_t ModeOf(const std::string& path)
{
    struct stat status {};
    EXPECT_EQ(lstat(path.c_str(), &status), 0) << path;
    return status.st_mode;
}

// Sets the umask for one scope.
class UmaskScope {
public:
    explicit UmaskScope(mode_t mask) : previous_(umask(mask)) {}
    ~UmaskScope() { umask(previous_); }

private:
    mode_t previous_;
};

// Limits the size of files this process writes, with the signal that would
// end it ignored so that the write fails with EFBIG instead.
class FileSizeLimitScope {
public:
    explicit FileSizeLimitScope(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &previous_);
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = previous_;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimitScope()
    {
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }

private:
    rlimit previous_{};
    void (*previousHandler_)(int);
};

TEST(ResultsSave, NewFileGetsMode0666LessTheUmask)
{
    for (mode_t mask : {mode_t{022}, mode_t{077}, mode_t{002}, mode_t{0}}) {
        SCOPED_TRACE(mask);
        TempDir dir;
        const std::string path = dir.File("new.txt");
        {
            UmaskScope scope(mask);
            SaveResultsFile(path, SomeTable());
        }
        EXPECT_EQ(ModeOf(path) & 07777, 0666 & ~mask);
        EXPECT_EQ(ReadBytes(path), FormatResultsText(SomeTable()));
        EXPECT_EQ(dir.EntryCount(), 1u) << "no temporary file is left";
    }
}

TEST(ResultsSave, ReplacesAWholeLongerFileAndKeepsItsMode)
{
    TempDir dir;
    const std::string path = dir.File("old.txt");
    WriteBytes(path, std::string(200000, 'x'));
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    SaveResultsFile(path, SomeTable());
    EXPECT_EQ(ReadBytes(path), FormatResultsText(SomeTable()));
    EXPECT_EQ(ModeOf(path) & 07777, 0640u);
    EXPECT_EQ(dir.EntryCount(), 1u);
}

TEST(ResultsSave, MissingFolderOrFolderAsTargetIsAnError)
{
    TempDir dir;
    const std::string inMissing = dir.File("no-such-folder/run.txt");
    EXPECT_THROW_MSG(SaveResultsFile(inMissing, SomeTable()), FileError, WriteError(inMissing, ENOENT));
    const std::string folder = dir.Path().string();
    EXPECT_THROW_MSG(SaveResultsFile(folder, SomeTable()), FileError, WriteError(folder, EISDIR));
    EXPECT_THROW_MSG(SaveResultsFile("", SomeTable()), FileError, WriteError("", ENOENT));
    EXPECT_EQ(dir.EntryCount(), 0u);
}

TEST(ResultsSave, FullDeviceIsAnError)
{
    if (access("/dev/full", W_OK) != 0)
        GTEST_SKIP() << "/dev/full is not writable here";
    EXPECT_THROW_MSG(SaveResultsFile("/dev/full", SomeTable()), FileError, WriteError("/dev/full", ENOSPC));
    EXPECT_TRUE(S_ISCHR(ModeOf("/dev/full"))) << "a device is never renamed over";
}

TEST(ResultsSave, WriteCutShortLeavesTheOldFileByteForByte)
{
    TempDir dir;
    const std::string path = dir.File("run.txt");
    const std::string old = FormatResultsText(TResultTable{});
    WriteBytes(path, old);
    {
        FileSizeLimitScope limit(4096);
        EXPECT_THROW_MSG(SaveResultsFile(path, SomeTable()), FileError, WriteError(path, EFBIG));
    }
    EXPECT_EQ(ReadBytes(path), old);
    EXPECT_EQ(dir.EntryCount(), 1u) << "the temporary file is removed";
}

TEST(ResultsSave, ReadOnlyFileIsNotReplaced)
{
    TempDir dir;
    const std::string path = dir.File("locked.txt");
    const std::string old = "kept as it is\r\n";
    WriteBytes(path, old);
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    EXPECT_THROW_MSG(SaveResultsFile(path, SomeTable()), FileError, WriteError(path, EACCES));
    EXPECT_EQ(ReadBytes(path), old);
    EXPECT_EQ(ModeOf(path) & 07777, 0444u);
    EXPECT_EQ(dir.EntryCount(), 1u);
}

TEST(ResultsSave, SymbolicLinkStaysALinkAndItsFileGetsTheTable)
{
    TempDir dir;
    ASSERT_EQ(mkdir(dir.File("real").c_str(), 0755), 0);
    const std::string target = dir.File("real/target.txt");
    WriteBytes(target, "old");
    ASSERT_EQ(symlink("real/target.txt", dir.File("link.txt").c_str()), 0);
    ASSERT_EQ(symlink(dir.File("link.txt").c_str(), dir.File("link-to-link.txt").c_str()), 0);
    ASSERT_EQ(symlink("real/new.txt", dir.File("dangling.txt").c_str()), 0);
    const std::string expected = FormatResultsText(SomeTable());

    SaveResultsFile(dir.File("link-to-link.txt"), SomeTable());
    EXPECT_TRUE(S_ISLNK(ModeOf(dir.File("link.txt"))));
    EXPECT_TRUE(S_ISLNK(ModeOf(dir.File("link-to-link.txt"))));
    EXPECT_EQ(ReadBytes(target), expected);

    SaveResultsFile(dir.File("dangling.txt"), SomeTable());
    EXPECT_TRUE(S_ISLNK(ModeOf(dir.File("dangling.txt"))));
    EXPECT_EQ(ReadBytes(dir.File("real/new.txt")), expected);

    EXPECT_EQ(dir.EntryCount(), 4u) << "the folder holds real/ and three links only";
}

TEST(ResultsSave, FifoIsWrittenInPlace)
{
    TempDir dir;
    const std::string fifo = dir.File("pipe");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    const std::string expected = FormatResultsText(TResultTable{}); // fits in the pipe's buffer
    SaveResultsFile(fifo, TResultTable{});
    std::string got;
    char chunk[4096];
    for (ssize_t n; (n = read(reader, chunk, sizeof chunk)) > 0;)
        got.append(chunk, static_cast<std::size_t>(n));
    close(reader);
    EXPECT_EQ(got, expected);
    EXPECT_TRUE(S_ISFIFO(ModeOf(fifo)));
}

} // namespace
} // namespace sc
