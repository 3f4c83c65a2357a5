#pragma once
// A worker's stop signal. The owner that starts a worker keeps its signal and
// raises it; the worker checks it between steps, and its pauses wait on it.
// While the signal is bound to the worker's thread (StopBinding), the request
// the thread has open through the internet session is broken off the moment
// the signal is raised.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>

class StopSignal {
public:
    void Stop();
    bool Stopped() const;
    // Waits up to `pause`; true when stopped (before or during the wait).
    bool WaitFor(std::chrono::milliseconds pause) const;

    // Calls `onStop` when the signal is raised (at once when it already is),
    // unless Unsubscribe came first; after Unsubscribe returns it is not
    // running and never runs. `onStop` must not use the signal itself.
    int Subscribe(std::function<void()> onStop) const;
    void Unsubscribe(int id) const;

private:
    mutable std::mutex lock_;
    mutable std::condition_variable changed_;
    bool stopped_ = false;
    mutable int nextId_ = 0;
    mutable std::map<int, std::function<void()>> listeners_;
};

// Binds a signal to the calling thread for the binding's lifetime; bindings
// nest, the innermost wins. The signal must outlive the binding.
class StopBinding {
public:
    explicit StopBinding(const StopSignal& signal);
    ~StopBinding();
    StopBinding(const StopBinding&) = delete;
    StopBinding& operator=(const StopBinding&) = delete;

private:
    const StopSignal* outer_;
};

// The signal bound to the calling thread, or nullptr.
const StopSignal* ThreadStopSignal();
