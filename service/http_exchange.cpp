#include "service/http_exchange.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/stop_signal.h"
#include "files/file_io.h"

namespace {

// One request of a thread whose stop signal is bound, or one watched for
// silence. It runs on a helper thread, and the caller waits for its answer,
// its stop or its silence, whichever comes first: a request blocked in the
// platform (which closing a handle does not always wake) is then left behind
// at once. The helper holds a share of the transport and writes only into
// the job, so it may finish or time out on its own after the caller has
// gone on.
struct Job {
    std::mutex lock;
    std::condition_variable changed;
    bool done = false, stopped = false, ok = false;
    std::string answer;
    std::chrono::steady_clock::time_point lastBytes;  // the request's start, then its answer's latest bytes
};

// How a request is waited for: broken off by the thread's stop signal or
// not, and given up after a silence or not.
struct Waiting {
    bool stoppable = true;
    std::optional<std::chrono::milliseconds> silence;
};

// `arrived` is to be called whenever bytes of the answer have come.
using Call = std::function<bool(HttpTransport& transport, std::string& answer, const BytesArrived& arrived)>;

// The helper threads. Under Wine starting a thread costs more than a head
// image's whole request, so a helper that has finished waits a while for the
// next request (of any worker) before it ends. A helper left behind by a
// stopped worker becomes free again once its request has finished.
class Helpers {
public:
    // Runs `task` on a free helper, or on a new one; false when no thread
    // could be started.
    bool Run(std::function<void()> task) {
        {
            std::lock_guard<std::mutex> guard(lock_);
            if (!free_.empty()) {
                const std::shared_ptr<Helper> helper = free_.back();
                free_.pop_back();
                helper->task = std::move(task);
                helper->woken.notify_one();
                return true;
            }
        }
        auto helper = std::make_shared<Helper>();
        helper->task = std::move(task);
        try {
            std::thread([this, helper] { Serve(helper); }).detach();
        } catch (const std::system_error&) {
            return false;
        }
        return true;
    }

private:
    static constexpr std::chrono::seconds kKeptFree{2};

    struct Helper {
        std::function<void()> task;  // set while it has a request to make
        std::condition_variable woken;
    };

    void Serve(const std::shared_ptr<Helper>& helper) {
        std::unique_lock<std::mutex> guard(lock_);
        for (;;) {
            std::function<void()> task = std::move(helper->task);
            helper->task = nullptr;
            guard.unlock();
            task();
            task = nullptr;  // its share of the transport goes before the wait
            guard.lock();
            free_.push_back(helper);
            if (!helper->woken.wait_for(guard, kKeptFree, [&helper] { return helper->task != nullptr; })) {
                free_.erase(std::find(free_.begin(), free_.end(), helper));
                return;
            }
        }
    }

    std::mutex lock_;
    std::vector<std::shared_ptr<Helper>> free_;
};

// Never destroyed: helpers may still be waiting when the program ends.
Helpers& RequestHelpers() {
    static Helpers* helpers = new Helpers;
    return *helpers;
}

bool Request(CWebSession& session, const Call& call, std::string& answer, const Waiting& waiting = {}) {
    answer.clear();
    const std::shared_ptr<HttpTransport> transport = session.internetSession;
    if (!transport) {
        return false;
    }
    const StopSignal* stop = waiting.stoppable ? ThreadStopSignal() : nullptr;
    if (stop == nullptr && !waiting.silence) {
        return call(*transport, answer, nullptr);
    }
    if (stop != nullptr && stop->Stopped()) {
        return false;
    }
    auto job = std::make_shared<Job>();
    job->lastBytes = std::chrono::steady_clock::now();
    const int subscription = stop == nullptr ? 0 : stop->Subscribe([job] {
        std::lock_guard<std::mutex> guard(job->lock);
        job->stopped = true;
        job->changed.notify_all();
    });
    const auto unsubscribe = [stop, subscription] {
        if (stop != nullptr) {
            stop->Unsubscribe(subscription);
        }
    };
    const bool started = RequestHelpers().Run([job, transport, call] {
        std::string received;
        const bool ok = call(*transport, received, [job] {
            std::lock_guard<std::mutex> guard(job->lock);
            job->lastBytes = std::chrono::steady_clock::now();
        });
        std::lock_guard<std::mutex> guard(job->lock);
        job->answer = std::move(received);
        job->ok = ok;
        job->done = true;
        job->changed.notify_all();
    });
    if (!started) {
        unsubscribe();
        return (stop == nullptr || !stop->Stopped()) && call(*transport, answer, nullptr);
    }
    bool ok = false;
    {
        std::unique_lock<std::mutex> guard(job->lock);
        const auto ended = [&job] { return job->done || job->stopped; };
        if (waiting.silence) {
            // Bytes that come move the limit on; it is looked at again when reached.
            while (!ended() && std::chrono::steady_clock::now() < job->lastBytes + *waiting.silence) {
                job->changed.wait_until(guard, job->lastBytes + *waiting.silence);
            }
        } else {
            job->changed.wait(guard, ended);
        }
        if (job->done && !job->stopped) {
            ok = job->ok;
            answer = std::move(job->answer);
        }
    }
    unsubscribe();
    if (!ok) {
        answer.clear();
    }
    return ok;
}

// The POST's sends are counted into `sends`, which outlives a request that
// is left behind.
Call PostCall(const std::string& host, const std::string& objectPath, const std::string& headers,
              const std::string& body, const std::shared_ptr<std::atomic<int>>& sends) {
    return [host, objectPath, headers, body, sends](HttpTransport& t, std::string& received,
                                                    const BytesArrived& arrived) {
        int times = 0;
        const bool ok = t.PostCountingSends(host, objectPath, headers, body, received, times, arrived);
        sends->store(times);
        return ok;
    };
}

bool CountedPost(CWebSession& session, const std::string& host, const std::string& objectPath,
                 const std::string& headers, const std::string& body, std::string& answer,
                 const Waiting& waiting, int* timesSent) {
    // -1 until the platform has told: the request is on its way, sent once at least.
    const auto sends = std::make_shared<std::atomic<int>>(-1);
    const StopSignal* stop = waiting.stoppable ? ThreadStopSignal() : nullptr;
    const bool made = stop == nullptr || !stop->Stopped();
    const bool ok = Request(session, PostCall(host, objectPath, headers, body, sends), answer, waiting);
    if (timesSent != nullptr) {
        const int told = sends->load();
        *timesSent = told >= 0 ? told : made && session.internetSession ? 1 : 0;
    }
    return ok;
}

}  // namespace

bool HttpGet(CWebSession& session, const std::string& url, TransferKind kind, std::string& answer) {
    return Request(
        session, [url, kind](HttpTransport& t, std::string& body, const BytesArrived&) { return t.Get(url, kind, body); },
        answer);
}

bool HttpGetToFile(CWebSession& session, const std::string& url, TransferKind kind,
                   const std::string& path) {
    const StopSignal* stop = ThreadStopSignal();
    if ((stop != nullptr && stop->Stopped()) || !WriteWholeFile(path, std::string())) {
        return false;
    }
    std::string body;
    if (!HttpGet(session, url, kind, body)) {
        return false;
    }
    return body.empty() || WriteWholeFile(path, body);
}

bool HttpPost(CWebSession& session, const std::string& host, const std::string& objectPath,
              const std::string& headers, const std::string& body, std::string& answer, int* timesSent) {
    return CountedPost(session, host, objectPath, headers, body, answer, Waiting{}, timesSent);
}

bool HttpPostUntilSilent(CWebSession& session, const std::string& host, const std::string& objectPath,
                         const std::string& headers, const std::string& body, std::string& answer,
                         std::chrono::milliseconds silence, int* timesSent) {
    return CountedPost(session, host, objectPath, headers, body, answer, Waiting{false, silence}, timesSent);
}

bool HttpOpen(CWebSession& session, const std::string& url, std::string& location) {
    return Request(
        session, [url](HttpTransport& t, std::string& next, const BytesArrived&) { return t.Open(url, next); },
        location);
}
