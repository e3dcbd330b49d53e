// SPDX-License-Identifier: GPL-3.0-or-later
#include "python/Interrupt.h"

#include <pybind11/pybind11.h>

#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

namespace sc::python {

namespace py = pybind11;

namespace {

// Whether a signal handler raised; takes the GIL for the check.
bool SignalHandlerRaised()
{
    py::gil_scoped_acquire acquire;
    return PyErr_CheckSignals() != 0;
}

} // namespace

void RunInterruptibly(const std::function<void(const std::atomic<bool>& cancel)>& work)
{
    std::atomic<bool> cancel{false};
    std::exception_ptr error;
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    bool interrupted = false;
    {
        py::gil_scoped_release release;
        std::thread worker([&] {
            try {
                work(cancel);
            } catch (...) {
                error = std::current_exception();
            }
            const std::lock_guard<std::mutex> lock(mutex);
            done = true;
            ended.notify_one();
        });
        std::unique_lock<std::mutex> lock(mutex);
        while (!ended.wait_for(lock, SignalPollInterval, [&] { return done; })) {
            lock.unlock();
            interrupted = SignalHandlerRaised();
            lock.lock();
            if (interrupted) {
                cancel.store(true, std::memory_order_relaxed);
                ended.wait(lock, [&] { return done; });
            }
        }
        lock.unlock();
        worker.join();
    }
    if (interrupted)
        throw py::error_already_set(); // the handler's exception, set by PyErr_CheckSignals
    if (error)
        std::rethrow_exception(error);
}

} // namespace sc::python
