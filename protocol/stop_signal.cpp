/*
 * Sets a flag under the mutex and wakes all waiters; the flag is never cleared, so later waits
 * return true at once.
 */
#include "protocol/stop_signal.h"

void StopSignal::Stop() {
    {
        std::lock_guard<std::mutex> guard(lock_);
        stopped_ = true;
    }
    changed_.notify_all();
}

bool StopSignal::Stopped() const {
    std::lock_guard<std::mutex> guard(lock_);
    return stopped_;
}

bool StopSignal::WaitFor(std::chrono::milliseconds pause) const {
    std::unique_lock<std::mutex> guard(lock_);
    return changed_.wait_for(guard, pause, [this] { return stopped_; });
}
