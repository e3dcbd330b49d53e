// SPDX-License-Identifier: GPL-3.0-or-later
// The folder entry behind an open file, for the safe whole-file write: the
// folder held by its descriptor and the file's name in it, so that what a
// save does next happens in that folder even if the path changes meanwhile.
#pragma once

#include "base/FileDescriptor.h"

#include <optional>
#include <string>
#include <sys/stat.h>

namespace sc {

// A name in an open folder: the folder is held by its descriptor, so a
// renamed or replaced folder on the way cannot redirect what follows.
struct TFolderEntry {
    TFileDescriptor Folder;
    std::string Name;
};

// True when path itself (not what it leads to) is a symbolic link.
bool IsSymlink(const std::string& path);

// The folder entry that fd (opened as fileName, status its fstat) was opened
// through, checked to be that very file; nothing when it cannot be found. A
// name that is a link stands for the file the link led to, as the system
// resolved it when it opened fd.
std::optional<TFolderEntry> EntryOf(const std::string& fileName, int fd, const struct stat& status);

// Syncs a folder so that a rename or a new entry in it survives a crash:
// 0 or the errno. A file system that cannot sync a folder is no failure.
int SyncFolder(int folder);

} // namespace sc
