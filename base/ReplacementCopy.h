// SPDX-License-Identifier: GPL-3.0-or-later
// The temporary copy through which the safe whole-file write replaces a
// file: created beside it under a fresh name, guarded against SIGINT and
// SIGTERM, and removed unless it was renamed over the file.
#pragma once

#include "base/FileDescriptor.h"
#include "base/FolderEntry.h"
#include "base/RemovalOnSignal.h"

#include <optional>
#include <string>

namespace sc {

// A copy of the file in its folder, removed unless renamed over it.
class TReplacement {
public:
    // Nothing is created yet; entry must outlive the replacement.
    explicit TReplacement(const TFolderEntry& entry) : entry_(entry) {}
    TReplacement(const TReplacement&) = delete;
    TReplacement& operator=(const TReplacement&) = delete;
    // Closes the copy and removes it unless it was renamed over the file.
    ~TReplacement();

    // Creates the copy (mode 0600, a hidden name from the file's): 0, or the
    // errno that stopped it.
    int Create();

    // The copy's descriptor once created.
    TFileDescriptor& File() { return file_; }

    // Renames the complete copy over the file and syncs the folder: 0 or the errno.
    int RenameOver();

private:
    const TFolderEntry& entry_;
    std::string name_;
    TFileDescriptor file_;
    bool created_ = false;
    std::optional<TRemovalOnSignal> guard_;
};

} // namespace sc
