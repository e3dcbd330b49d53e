// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/RemovalOnSignal.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace sc {

// Holds both signals back while the shared state changes.
class TRemovalOnSignal::TBlockScope {
public:
    TBlockScope()
    {
        sigset_t set;
        sigemptyset(&set);
        for (int s : Signals)
            sigaddset(&set, s);
        // The old mask is kept in saved_ so the destructor puts back exactly what was blocked
        // before. This way the handler never sees a half-written name or folder.
        sigprocmask(SIG_BLOCK, &set, &saved_);
    }
    ~TBlockScope() { sigprocmask(SIG_SETMASK, &saved_, nullptr); }

private:
    sigset_t saved_;
};

// State shared with the handler lives in statics, so only one guard can be armed at a time.
volatile sig_atomic_t TRemovalOnSignal::armed_ = 0;
int TRemovalOnSignal::armedFolder_ = -1;
char TRemovalOnSignal::armedName_[NAME_MAX + 1] = {};
struct sigaction TRemovalOnSignal::previous_[std::size(Signals)] = {};

TRemovalOnSignal::TRemovalOnSignal(int folder, const std::string& name)
{
    // The name needs room for its NUL: with NAME_MAX 255, names of up to 255 bytes fit.
    if (name.size() >= sizeof armedName_)
        return;
    TBlockScope blocked;
    std::memcpy(armedName_, name.c_str(), name.size() + 1);
    armedFolder_ = folder;
    for (std::size_t i = 0; i < std::size(Signals); ++i) {
        struct sigaction action {};
        action.sa_handler = &OnSignal;
        sigemptyset(&action.sa_mask);
        // installed_ records only the signals that really got this handler, so the destructor
        // restores only those.
        installed_[i] = sigaction(Signals[i], nullptr, &previous_[i]) == 0 &&
                        previous_[i].sa_handler != SIG_IGN && // a shell's ignored SIGINT stays ignored
                        sigaction(Signals[i], &action, nullptr) == 0;
    }
    // Armed last, once the name and folder are in place.
    armed_ = 1;
}

TRemovalOnSignal::~TRemovalOnSignal()
{
    TBlockScope blocked;
    armed_ = 0;
    for (std::size_t i = 0; i < std::size(Signals); ++i)
        if (installed_[i])
            sigaction(Signals[i], &previous_[i], nullptr);
}

void TRemovalOnSignal::OnSignal(int signal)
{
    // unlinkat and sigaction may change errno under the code the signal interrupted.
    const int savedErrno = errno;
    if (armed_) {
        // Disarmed first, so a second signal cannot unlink the name again.
        armed_ = 0;
        unlinkat(armedFolder_, armedName_, 0);
    }
    for (std::size_t i = 0; i < std::size(Signals); ++i)
        if (Signals[i] == signal)
            sigaction(signal, &previous_[i], nullptr);
    raise(signal); // delivered under the restored action once this handler returns
    errno = savedErrno;
}

} // namespace sc
