// SPDX-License-Identifier: GPL-3.0-or-later
// The clean-up of the safe whole-file write when SIGINT or SIGTERM ends the
// process part-way: the temporary copy or the newly created file is removed
// before the signal takes its course, so no half-written file is left.
#pragma once

#include <climits>
#include <csignal>
#include <iterator>
#include <string>

namespace sc {

// Removes one prepared folder entry if SIGINT or SIGTERM arrives while it is
// armed, then lets the signal take the course it had before. The handler
// only calls unlinkat, sigaction and raise, all async-signal-safe. One guard
// is armed at a time.
class TRemovalOnSignal {
public:
    // Arms the removal of name in the open folder; a name too long to hold
    // leaves it unarmed. A signal the process ignores stays ignored.
    TRemovalOnSignal(int folder, const std::string& name);
    TRemovalOnSignal(const TRemovalOnSignal&) = delete;
    TRemovalOnSignal& operator=(const TRemovalOnSignal&) = delete;
    // Disarms and gives both signals back their earlier actions.
    ~TRemovalOnSignal();

private:
    static constexpr int Signals[] = {SIGINT, SIGTERM};

    class TBlockScope;

    static void OnSignal(int signal);

    static volatile sig_atomic_t armed_;
    static int armedFolder_;
    static char armedName_[NAME_MAX + 1];
    static struct sigaction previous_[std::size(Signals)];
    bool installed_[std::size(Signals)] = {};
};

} // namespace sc
