// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/ReplacementCopy.h"

#include <cerrno>
#include <fcntl.h>
#include <random>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace sc {

namespace {

// After 100 names that all exist, Create gives up with EEXIST.
constexpr int MaxTempNameTries = 100;
constexpr int TempSuffixLength = 8;
constexpr std::size_t MaxTempStemLength = 200; // keeps the temporary's name below NAME_MAX
constexpr mode_t TempFileMode = 0600;          // until it has the old file's mode

std::string RandomSuffix()
{
    // Eight picks from 62 characters give each name its random part.
    static constexpr std::string_view Alphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device device;
    std::uniform_int_distribution<std::size_t> pick(0, Alphabet.size() - 1);
    std::string suffix;
    for (int i = 0; i < TempSuffixLength; ++i)
        suffix += Alphabet[pick(device)];
    return suffix;
}

} // namespace

TReplacement::~TReplacement()
{
    // The copy is closed before its name is removed.
    file_.Close();
    if (created_)
        unlinkat(entry_.Folder.Get(), name_.c_str(), 0);
    guard_.reset(); // only now: a signal before the unlink still removes the copy
}

int TReplacement::Create()
{
    // For "notes.txt" this makes ".notes.txt.aB3xY9q2.tmp". Cutting the stem at 200 bytes keeps
    // the whole name at most 214 bytes long.
    const std::string stem = "." + entry_.Name.substr(0, MaxTempStemLength) + ".";
    for (int attempt = 0; attempt < MaxTempNameTries; ++attempt) {
        name_ = stem + RandomSuffix() + ".tmp";
        // O_EXCL only succeeds on a name that did not exist and never follows a link. EEXIST moves
        // on to a fresh suffix.
        file_ = TFileDescriptor(
            openat(entry_.Folder.Get(), name_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, TempFileMode));
        if (file_.IsOpen()) {
            created_ = true;
            guard_.emplace(entry_.Folder.Get(), name_);
            return 0;
        }
        // Any other error, such as EACCES or ENOSPC, ends the attempts at once.
        if (errno != EEXIST)
            return errno;
    }
    return EEXIST;
}

int TReplacement::RenameOver()
{
    if (renameat(entry_.Folder.Get(), name_.c_str(), entry_.Folder.Get(), entry_.Name.c_str()) != 0)
        return errno;
    // The temporary name now belongs to the file itself. Clearing created_ and the guard keeps the
    // destructor or a signal from removing it.
    created_ = false;
    guard_.reset();
    // The rename has already happened even if this sync fails.
    return SyncFolder(entry_.Folder.Get());
}

} // namespace sc
