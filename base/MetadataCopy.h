// SPDX-License-Identifier: GPL-3.0-or-later
// What a replacement copy must carry over from the file it replaces, for the
// safe whole-file write: owner, group, extended attributes (the ACL among
// them) and mode.
#pragma once

#include <sys/stat.h>

namespace sc {

// Makes the open file copy carry what the open file old (oldStatus its
// fstat) had: owner and group (only root may give a file away), exactly its
// extended attributes, then its mode (last, as a change of owner clears
// set-id bits and an ACL sets the group bits). False when any of it does not
// hold; copy may then be partly changed.
bool TakeOverMetadata(int old, const struct stat& oldStatus, int copy);

} // namespace sc
