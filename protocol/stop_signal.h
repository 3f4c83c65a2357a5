#pragma once
// A stop request for a worker loop, checked between requests; a pause waits
// on it so that a stop ends the pause at once.
#include <chrono>
#include <condition_variable>
#include <mutex>

class StopSignal {
public:
    void Stop();
    bool Stopped() const;
    // Waits up to `pause`; true when stopped (before or during the wait).
    bool WaitFor(std::chrono::milliseconds pause) const;

private:
    mutable std::mutex lock_;
    mutable std::condition_variable changed_;
    bool stopped_ = false;
};
