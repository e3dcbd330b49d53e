// SPDX-License-Identifier: GPL-3.0-or-later
// The safe whole-file write: new and replaced files, and every way a save
// can fail without touching what was there (missing folder, full device, a
// write cut short, a read-only file), symbolic links, FIFOs and file modes;
// when a save replaces and when it writes in place; the name opened first,
// as the system allows it; signals during a save.

#include "base/SafeFileWrite.h"

#include "base/Errors.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <acl/libacl.h>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <grp.h>
#include <iostream>
#include <pwd.h>
#include <stdexcept>
#include <sys/acl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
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

// Text of n numbered lines, CR LF each.
std::string NumberedLines(std::string_view what, int n)
{
    std::string text;
    for (int i = 1; i <= n; ++i)
        text += std::string(what) + " " + std::to_string(i) + "\r\n";
    return text;
}

// What the tests save: about 70 kB, the size of a results file, far past
// the 4096-byte file size limits below.
std::string SavedBytes() { return NumberedLines("a line of the saved text, number", 2000); }

// Other text, small enough for a pipe's buffer.
std::string ShortBytes() { return NumberedLines("short", 2000); }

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

TEST(SafeFileWrite, NewFileGetsMode0666LessTheUmask)
{
    for (mode_t mask : {mode_t{022}, mode_t{077}, mode_t{002}, mode_t{0}}) {
        SCOPED_TRACE(mask);
        TempDir dir;
        const std::string path = dir.File("new.txt");
        {
            UmaskScope scope(mask);
            WriteFileSafely(path, SavedBytes());
        }
        EXPECT_EQ(ModeOf(path) & 07777, 0666 & ~mask);
        EXPECT_EQ(ReadBytes(path), SavedBytes());
        EXPECT_EQ(dir.EntryCount(), 1u) << "no temporary file is left";
    }
}

TEST(SafeFileWrite, ReplacesAWholeLongerFileAndKeepsItsMode)
{
    TempDir dir;
    const std::string path = dir.File("old.txt");
    WriteBytes(path, std::string(200000, 'x'));
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    WriteFileSafely(path, SavedBytes());
    EXPECT_EQ(ReadBytes(path), SavedBytes());
    EXPECT_EQ(ModeOf(path) & 07777, 0640u);
    EXPECT_EQ(dir.EntryCount(), 1u);
}

TEST(SafeFileWrite, MissingFolderOrFolderAsTargetIsAnError)
{
    TempDir dir;
    const std::string inMissing = dir.File("no-such-folder/run.txt");
    EXPECT_THROW_MSG(WriteFileSafely(inMissing, SavedBytes()), FileError, WriteError(inMissing, ENOENT));
    const std::string folder = dir.Path().string();
    EXPECT_THROW_MSG(WriteFileSafely(folder, SavedBytes()), FileError, WriteError(folder, EISDIR));
    EXPECT_THROW_MSG(WriteFileSafely("", SavedBytes()), FileError, WriteError("", ENOENT));
    EXPECT_EQ(dir.EntryCount(), 0u);
}

TEST(SafeFileWrite, FullDeviceIsAnError)
{
    if (access("/dev/full", W_OK) != 0)
        GTEST_SKIP() << "/dev/full is not writable here";
    EXPECT_THROW_MSG(WriteFileSafely("/dev/full", SavedBytes()), FileError, WriteError("/dev/full", ENOSPC));
    EXPECT_TRUE(S_ISCHR(ModeOf("/dev/full"))) << "a device is never renamed over";
}

TEST(SafeFileWrite, WriteCutShortLeavesTheOldFileByteForByte)
{
    TempDir dir;
    const std::string path = dir.File("run.txt");
    const std::string old = ShortBytes();
    WriteBytes(path, old);
    {
        FileSizeLimitScope limit(4096);
        EXPECT_THROW_MSG(WriteFileSafely(path, SavedBytes()), FileError, WriteError(path, EFBIG));
    }
    EXPECT_EQ(ReadBytes(path), old);
    EXPECT_EQ(dir.EntryCount(), 1u) << "the temporary file is removed";
}

TEST(SafeFileWrite, ReadOnlyFileIsNotReplaced)
{
    TempDir dir;
    const std::string path = dir.File("locked.txt");
    const std::string old = "kept as it is\r\n";
    WriteBytes(path, old);
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    EXPECT_THROW_MSG(WriteFileSafely(path, SavedBytes()), FileError, WriteError(path, EACCES));
    EXPECT_EQ(ReadBytes(path), old);
    EXPECT_EQ(ModeOf(path) & 07777, 0444u);
    EXPECT_EQ(dir.EntryCount(), 1u);
}

TEST(SafeFileWrite, SymbolicLinkStaysALinkAndItsFileGetsTheBytes)
{
    TempDir dir;
    ASSERT_EQ(mkdir(dir.File("real").c_str(), 0755), 0);
    const std::string target = dir.File("real/target.txt");
    WriteBytes(target, "old");
    ASSERT_EQ(symlink("real/target.txt", dir.File("link.txt").c_str()), 0);
    ASSERT_EQ(symlink(dir.File("link.txt").c_str(), dir.File("link-to-link.txt").c_str()), 0);
    ASSERT_EQ(symlink("real/new.txt", dir.File("dangling.txt").c_str()), 0);
    const std::string expected = SavedBytes();

    WriteFileSafely(dir.File("link-to-link.txt"), SavedBytes());
    EXPECT_TRUE(S_ISLNK(ModeOf(dir.File("link.txt"))));
    EXPECT_TRUE(S_ISLNK(ModeOf(dir.File("link-to-link.txt"))));
    EXPECT_EQ(ReadBytes(target), expected);

    WriteFileSafely(dir.File("dangling.txt"), SavedBytes());
    EXPECT_TRUE(S_ISLNK(ModeOf(dir.File("dangling.txt"))));
    EXPECT_EQ(ReadBytes(dir.File("real/new.txt")), expected);

    EXPECT_EQ(dir.EntryCount(), 4u) << "the folder holds real/ and three links only";
}

TEST(SafeFileWrite, FifoIsWrittenInPlace)
{
    TempDir dir;
    const std::string fifo = dir.File("pipe");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    const std::string expected = ShortBytes(); // fits in the pipe's buffer
    WriteFileSafely(fifo, ShortBytes());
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

namespace sc {
namespace {

using sc::testing::ReadBytes;
using sc::testing::TempDir;
using sc::testing::WriteBytes;

std::string WriteFailure(const std::string& path, int error, std::string_view note = {})
{
    return FileWriteErrorMessage(path, std::string(std::strerror(error)) + std::string(note));
}

struct stat StatusOf(const std::string& path)
{
    struct stat status {};
    EXPECT_EQ(lstat(path.c_str(), &status), 0) << path;
    return status;
}

bool IsRoot() { return geteuid() == 0; }

// A user and group id that no account has: a second user for the tests that
// need one, made by root changing to it, and gone when the process ends.
uid_t ThrowAwayUid()
{
    for (uid_t uid = 61000; uid < 62000; ++uid)
        if (getpwuid(uid) == nullptr && getgrgid(uid) == nullptr)
            return uid;
    throw std::runtime_error("no free user id");
}

// Runs action in a child process as the throw-away user; returns the message
// of the FileError it ended with, or "" if it succeeded.
std::string RunAsOtherUser(uid_t uid, const std::function<void()>& action)
{
    int ends[2];
    if (pipe(ends) != 0)
        throw std::runtime_error("pipe failed");
    const pid_t child = fork();
    if (child == 0) {
        close(ends[0]);
        std::string result = "could not become the other user";
        if (setgroups(0, nullptr) == 0 && setgid(uid) == 0 && setuid(uid) == 0) {
            try {
                action();
                result.clear();
            } catch (const FileError& e) {
                result = e.what();
            }
        }
        sc::testing::WriteAll(ends[1], result);
        _exit(0);
    }
    close(ends[1]);
    std::string result;
    char chunk[512];
    for (ssize_t n; (n = read(ends[0], chunk, sizeof chunk)) > 0;)
        result.append(chunk, static_cast<std::size_t>(n));
    close(ends[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return result;
}

// A folder of the test's own that another user can reach (the scratch
// folder itself is private), with mode `mode` and owner root.
std::string SharedFolder(const TempDir& dir, const std::string& name, mode_t mode)
{
    chmod(dir.Path().c_str(), 0755);
    const std::string folder = dir.File(name);
    EXPECT_EQ(mkdir(folder.c_str(), 0755), 0);
    EXPECT_EQ(chmod(folder.c_str(), mode), 0);
    return folder;
}

bool SupportsUserAttributes(const std::string& path)
{
    return setxattr(path.c_str(), "user.sc-probe", "1", 1, 0) == 0 && removexattr(path.c_str(), "user.sc-probe") == 0;
}

std::string AttributeOf(const std::string& path, const char* name)
{
    char value[256];
    const ssize_t size = getxattr(path.c_str(), name, value, sizeof value);
    return size < 0 ? "<none>" : std::string(value, static_cast<std::size_t>(size));
}

struct ReplaceCase {
    const char* name;
    // Prepares the target in dir and returns the name to save to; an empty
    // result skips the case (the file system lacks what it needs).
    std::function<std::string(const TempDir&)> prepare;
    bool replaced; // true: a new file took the name; false: written in place
    std::function<void(const TempDir&)> check = [](const TempDir&) {};
};

// A regular file is replaced only when the copy keeps everything it had;
// otherwise it is written in place. Either way the bytes, owner, group and
// mode are those of before.
TEST(SafeFileWrite, ReplacesOnlyWhenTheCopyKeepsWhatTheFileHad)
{
    const ReplaceCase cases[] = {
        {"plain file",
         [](const TempDir& d) {
             WriteBytes(d.File("f.txt"), "old");
             chmod(d.File("f.txt").c_str(), 0640);
             return d.File("f.txt");
         },
         true},
        {"hard link: the other name sees the new text",
         [](const TempDir& d) {
             WriteBytes(d.File("f.txt"), "old");
             link(d.File("f.txt").c_str(), d.File("other-name.txt").c_str());
             return d.File("f.txt");
         },
         false, [](const TempDir& d) { EXPECT_EQ(ReadBytes(d.File("other-name.txt")), ReadBytes(d.File("f.txt"))); }},
        {"extended attribute",
         [](const TempDir& d) {
             WriteBytes(d.File("f.txt"), "old");
             if (!SupportsUserAttributes(d.File("f.txt")))
                 return std::string();
             setxattr(d.File("f.txt").c_str(), "user.origin", "kept", 4, 0);
             return d.File("f.txt");
         },
         true, [](const TempDir& d) { EXPECT_EQ(AttributeOf(d.File("f.txt"), "user.origin"), "kept"); }},
        {"symbolic link: its file is replaced, the link stays",
         [](const TempDir& d) {
             mkdir(d.File("real").c_str(), 0755);
             WriteBytes(d.File("real/f.txt"), "old");
             symlink("real/f.txt", d.File("link.txt").c_str());
             return d.File("link.txt");
         },
         true, [](const TempDir& d) { EXPECT_TRUE(S_ISLNK(StatusOf(d.File("link.txt")).st_mode)); }},
        {"set-group-id bit and group kept",
         [](const TempDir& d) {
             WriteBytes(d.File("f.txt"), "old");
             chown(d.File("f.txt").c_str(), geteuid(), getegid());
             chmod(d.File("f.txt").c_str(), 02664);
             return d.File("f.txt");
         },
         true},
    };
    const std::string expected = SavedBytes();
    for (const ReplaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string name = c.prepare(dir);
        if (name.empty()) {
            std::cout << "[  SKIPPED ] " << c.name << ": the file system has no user attributes\n";
            continue;
        }
        const std::string file = std::filesystem::canonical(name).string();
        const struct stat before = StatusOf(file);
        WriteFileSafely(name, SavedBytes());
        const struct stat after = StatusOf(file);
        EXPECT_EQ(ReadBytes(name), expected);
        EXPECT_EQ(after.st_ino != before.st_ino, c.replaced);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(after.st_gid, before.st_gid);
        c.check(dir);
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.Path()))
            EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
    }
}

// An access control list travels with the replacement, and a folder's
// default ACL does not add one to a file that had none.
TEST(SafeFileWrite, AccessControlListIsKept)
{
    TempDir dir;
    const std::string file = dir.File("acl.txt");
    WriteBytes(file, "old");
    const std::string text = "u::rw-,u:" + std::to_string(ThrowAwayUid()) + ":rw-,g::r--,m::rw-,o::---";
    acl_t acl = acl_from_text(text.c_str());
    ASSERT_NE(acl, nullptr);
    const int set = acl_set_file(file.c_str(), ACL_TYPE_ACCESS, acl);
    acl_free(acl);
    if (set != 0)
        GTEST_SKIP() << "no access control lists on this file system: " << std::strerror(errno);
    const auto aclText = [](const std::string& path) {
        acl_t got = acl_get_file(path.c_str(), ACL_TYPE_ACCESS);
        char* words = acl_to_any_text(got, nullptr, ',', 0);
        std::string result = words;
        acl_free(words);
        acl_free(got);
        return result;
    };
    const std::string before = aclText(file);
    const mode_t modeBefore = StatusOf(file).st_mode;
    WriteFileSafely(file, SavedBytes());
    EXPECT_EQ(aclText(file), before);
    EXPECT_EQ(StatusOf(file).st_mode, modeBefore);
    EXPECT_EQ(ReadBytes(file), SavedBytes());

    const std::string plain = dir.File("plain.txt");
    WriteBytes(plain, "old");
    chmod(plain.c_str(), 0644);
    acl_t folderDefault = acl_from_text(text.c_str());
    ASSERT_EQ(acl_set_file(dir.Path().c_str(), ACL_TYPE_DEFAULT, folderDefault), 0);
    acl_free(folderDefault);
    WriteFileSafely(plain, SavedBytes());
    EXPECT_EQ(acl_extended_file(plain.c_str()), 0) << "the replacement took the folder's default ACL";
    EXPECT_EQ(StatusOf(plain).st_mode & 07777, 0644u);
}

// Cases that need a second user: root runs the save as a throw-away user.
struct OtherUserCase {
    const char* name;
    // Prepares the target (as root) and returns the name the other user saves to.
    std::function<std::string(const TempDir&, uid_t)> prepare;
    bool replaced;
};

TEST(SafeFileWrite, FilesOfOthersOrInFoldersNotWritableAreWrittenInPlace)
{
    if (!IsRoot())
        GTEST_SKIP() << "needs root to act as a second user";
    const OtherUserCase cases[] = {
        {"another user's writable file in a world-writable folder",
         [](const TempDir& d, uid_t) {
             const std::string file = SharedFolder(d, "shared", 01777) + "/theirs.txt";
             WriteBytes(file, "old");
             chmod(file.c_str(), 0666);
             return file;
         },
         false},
        {"own file in a folder the user cannot write",
         [](const TempDir& d, uid_t uid) {
             const std::string file = SharedFolder(d, "locked", 0755) + "/mine.txt";
             WriteBytes(file, "old");
             chown(file.c_str(), uid, uid);
             return file;
         },
         false},
        {"own file in own folder",
         [](const TempDir& d, uid_t uid) {
             const std::string folder = SharedFolder(d, "own", 0755);
             chown(folder.c_str(), uid, uid);
             WriteBytes(folder + "/mine.txt", "old");
             chown((folder + "/mine.txt").c_str(), uid, uid);
             return folder + "/mine.txt";
         },
         true},
    };
    const uid_t uid = ThrowAwayUid();
    for (const OtherUserCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string file = c.prepare(dir, uid);
        const struct stat before = StatusOf(file);
        EXPECT_EQ(RunAsOtherUser(uid, [&] { WriteFileSafely(file, SavedBytes()); }), "");
        const struct stat after = StatusOf(file);
        EXPECT_EQ(ReadBytes(file), SavedBytes());
        EXPECT_EQ(after.st_ino != before.st_ino, c.replaced);
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(after.st_gid, before.st_gid);
        EXPECT_EQ(after.st_mode, before.st_mode);
    }
}

// The name is opened as given before anything else: a link, in a folder the
// saver may write, to a file the saver may not write is refused.
TEST(SafeFileWrite, LinkToAFileTheUserMayNotWriteIsRefused)
{
    TempDir dir;
    const std::string old = "not yours\r\n";
    if (IsRoot()) {
        const std::string file = SharedFolder(dir, "private", 0755) + "/roots.txt";
        WriteBytes(file, old);
        chmod(file.c_str(), 0644);
        const std::string link = SharedFolder(dir, "open", 01777) + "/link.txt";
        ASSERT_EQ(symlink(file.c_str(), link.c_str()), 0);
        EXPECT_EQ(RunAsOtherUser(ThrowAwayUid(), [&] { WriteFileSafely(link, SavedBytes()); }),
                  WriteFailure(link, EACCES));
        EXPECT_EQ(ReadBytes(file), old);
    } else {
        // Writable by the group only: the system refuses the owner, no rule of ours does.
        const std::string file = dir.File("group-writable.txt");
        WriteBytes(file, old);
        chmod(file.c_str(), 0464);
        ASSERT_EQ(symlink(file.c_str(), dir.File("link.txt").c_str()), 0);
        EXPECT_THROW_MSG(WriteFileSafely(dir.File("link.txt"), SavedBytes()), FileError,
                         WriteFailure(dir.File("link.txt"), EACCES));
        EXPECT_EQ(ReadBytes(file), old);
    }
}

// Where the system protects links in sticky world-writable folders, root
// saving to another user's link there is refused as the shell's ">" is.
TEST(SafeFileWrite, ProtectedSymlinkIsRefused)
{
    std::ifstream setting("/proc/sys/fs/protected_symlinks");
    int protectedSymlinks = 0;
    if (!(setting >> protectedSymlinks) || protectedSymlinks != 1)
        GTEST_SKIP() << "fs.protected_symlinks is not 1 here (a test never changes it)";
    if (!IsRoot())
        GTEST_SKIP() << "needs root to plant another user's link";
    TempDir dir;
    const std::string file = dir.File("roots.txt");
    const std::string old = "root's own\r\n";
    WriteBytes(file, old);
    const std::string link = SharedFolder(dir, "sticky", 01777) + "/planted.txt";
    ASSERT_EQ(symlink(file.c_str(), link.c_str()), 0);
    const uid_t uid = ThrowAwayUid();
    ASSERT_EQ(lchown(link.c_str(), uid, uid), 0);
    EXPECT_THROW_MSG(WriteFileSafely(link, SavedBytes()), FileError, WriteFailure(link, EACCES));
    EXPECT_EQ(ReadBytes(file), old);
}

// A write cut short: a replaced file keeps its old bytes; a file written in
// place cannot, and the message says so.
TEST(SafeFileWrite, FailureInPlaceSaysTheFileMayBeIncomplete)
{
    TempDir dir;
    const std::string path = dir.File("linked.txt");
    WriteBytes(path, "old");
    ASSERT_EQ(link(path.c_str(), dir.File("second-name.txt").c_str()), 0);
    {
        FileSizeLimitScope limit(4096);
        EXPECT_THROW_MSG(WriteFileSafely(path, SavedBytes()), FileError, WriteFailure(path, EFBIG, IncompleteFileNote));
    }
    EXPECT_EQ(ReadBytes(path).size(), 4096u);
    EXPECT_EQ(dir.EntryCount(), 2u);
}

// SIGINT or SIGTERM in the middle of a save (raised here when the file
// passes a size limit) removes the temporary or the new file; the old file
// stays as it was.
TEST(SafeFileWrite, SignalDuringASaveLeavesNoFileBehind)
{
    static int signalToSend = 0;
    for (int signal : {SIGTERM, SIGINT}) {
        for (bool existing : {true, false}) {
            SCOPED_TRACE(std::string(strsignal(signal)) + (existing ? ", existing file" : ", new file"));
            TempDir dir;
            const std::string path = dir.File("run.txt");
            if (existing)
                WriteBytes(path, "old");
            signalToSend = signal;
            const pid_t child = fork();
            if (child == 0) {
                std::signal(SIGXFSZ, [](int) { raise(signalToSend); });
                rlimit limited{4096, 4096};
                setrlimit(RLIMIT_FSIZE, &limited);
                try {
                    WriteFileSafely(path, SavedBytes());
                } catch (...) {
                }
                _exit(0);
            }
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "status " << status;
            EXPECT_EQ(dir.EntryCount(), existing ? 1u : 0u);
            if (existing) {
                EXPECT_EQ(ReadBytes(path), "old");
            }
        }
    }
}

// A streamed save, on each way a file is written: the pieces make the whole
// file; a producer that fails after some pieces leaves the old file (and the
// other name of a hard link, which is written in place) untouched and no new
// file or temporary behind.
TEST(SafeFileWrite, StreamedSaveIsWholeOrNothing)
{
    struct TProducerFailure : std::runtime_error {
        using std::runtime_error::runtime_error;
    };
    const std::string lines = SavedBytes();
    auto produce = [&](bool failPartWay) {
        return [&lines, failPartWay](const TByteSink& sink) {
            for (std::size_t at = 0; at < lines.size(); at += 4096) {
                sink(std::string_view(lines).substr(at, 4096));
                if (failPartWay && at > lines.size() / 2)
                    throw TProducerFailure("the producer stopped");
            }
        };
    };
    for (const bool hardLink : {false, true}) {
        SCOPED_TRACE(hardLink ? "written in place" : "replaced");
        TempDir dir;
        const std::string path = dir.File("old.txt");
        WriteBytes(path, "old\r\n");
        if (hardLink)
            ASSERT_EQ(link(path.c_str(), dir.File("other.txt").c_str()), 0);
        const std::size_t entries = dir.EntryCount();
        EXPECT_THROW(WriteFileSafelyStreamed(path, produce(true)), TProducerFailure);
        EXPECT_EQ(ReadBytes(path), "old\r\n");
        EXPECT_EQ(dir.EntryCount(), entries);
        WriteFileSafelyStreamed(path, produce(false));
        EXPECT_EQ(ReadBytes(path), lines);
        if (hardLink)
            EXPECT_EQ(ReadBytes(dir.File("other.txt")), lines);
        EXPECT_EQ(dir.EntryCount(), entries);
    }
    TempDir dir;
    EXPECT_THROW(WriteFileSafelyStreamed(dir.File("new.txt"), produce(true)), TProducerFailure);
    EXPECT_EQ(dir.EntryCount(), 0u);
    WriteFileSafelyStreamed(dir.File("new.txt"), produce(false));
    EXPECT_EQ(ReadBytes(dir.File("new.txt")), lines);
}

} // namespace
} // namespace sc
