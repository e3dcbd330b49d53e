// SPDX-License-Identifier: GPL-3.0-or-later
// Long computations that Ctrl-C stops: the work runs on a thread of its own
// without the GIL while the calling thread checks Python's signals.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>

namespace sc::python {

// How often the calling thread looks for a signal while the work runs; a
// KeyboardInterrupt is raised well within half a second of Ctrl-C.
inline constexpr std::chrono::milliseconds SignalPollInterval{50};

// Runs work(cancel) on a new thread; the caller holds the GIL, which is
// released meanwhile. Every SignalPollInterval the caller takes the GIL and
// runs Python's signal handlers; when one raises (KeyboardInterrupt), cancel
// is set, the work is waited for and the handler's exception is raised.
// Otherwise the work's own exception, if any, is raised once it ends. The
// work must leave soon after cancel is set.
void RunInterruptibly(const std::function<void(const std::atomic<bool>& cancel)>& work);

} // namespace sc::python
