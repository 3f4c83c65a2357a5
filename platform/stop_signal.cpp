/*
 * Keeps a one-way stop flag under a mutex; raising it wakes the waiting pauses and runs the
 * listeners on the raising thread.
 */
#include "platform/stop_signal.h"

void StopSignal::Stop() {
    std::lock_guard<std::mutex> guard(lock_);
    if (stopped_) {
        return;
    }
    stopped_ = true;
    changed_.notify_all();
    // The lock stays held here, so Unsubscribe on another thread waits until the listeners are
    // done.
    for (auto& listener : listeners_) {
        listener.second();
    }
}

bool StopSignal::Stopped() const {
    std::lock_guard<std::mutex> guard(lock_);
    return stopped_;
}

bool StopSignal::WaitFor(std::chrono::milliseconds pause) const {
    std::unique_lock<std::mutex> guard(lock_);
    // The predicate catches a stop raised before the wait and ignores spurious wakeups.
    return changed_.wait_for(guard, pause, [this] { return stopped_; });
}

int StopSignal::Subscribe(std::function<void()> onStop) const {
    std::lock_guard<std::mutex> guard(lock_);
    if (stopped_) {
        onStop();
        // Ids count up from 0, so passing -1 to Unsubscribe erases nothing.
        return -1;
    }
    const int id = nextId_++;
    listeners_.emplace(id, std::move(onStop));
    return id;
}

void StopSignal::Unsubscribe(int id) const {
    std::lock_guard<std::mutex> guard(lock_);
    listeners_.erase(id);
}

namespace {
thread_local const StopSignal* boundSignal = nullptr;
}

StopBinding::StopBinding(const StopSignal& signal) : outer_(boundSignal) { boundSignal = &signal; }

// Restores the signal bound before this one, so nested bindings must end in reverse order.
StopBinding::~StopBinding() { boundSignal = outer_; }

const StopSignal* ThreadStopSignal() { return boundSignal; }
