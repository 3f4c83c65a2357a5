#include "protocol/head_image_fetcher.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "protocol/contact_directory.h"
#include "protocol/endpoints.h"
#include "protocol/file_io.h"
#include "protocol/http_exchange.h"
#include "platform/stop_signal.h"

struct HeadImageFetcher::State {
    CWebSession* session = nullptr;
    std::vector<HeadImageJob> jobs;
    Landed landed;
    StopSignal stop;

    std::mutex lock;  // everything below
    std::condition_variable ended;
    std::size_t running = 0;
    bool ownWaiting = true;
    std::deque<std::size_t> front;  // rows that came into view; the last one added goes first
    std::size_t next = 0;           // the rest, in directory order
    std::vector<bool> taken;
    std::vector<std::size_t> landedJobs;

    // Which job of a shared file was stored last: a later row of the same
    // file wins, as when the images came one after another.
    std::mutex storeLock;
    std::map<std::string, std::size_t> storedBy;

    bool TakeLocked(std::size_t& job) {
        if (ownWaiting) {
            ownWaiting = false;
            job = kOwnImage;
            return true;
        }
        while (!front.empty()) {
            job = front.back();
            front.pop_back();
            if (!taken[job]) {
                taken[job] = true;
                return true;
            }
        }
        while (next < jobs.size()) {
            job = next++;
            if (!taken[job]) {
                taken[job] = true;
                return true;
            }
        }
        return false;
    }

    bool Run(std::size_t job) {
        if (job == kOwnImage) {
            return DownloadOwnHeadImage(*session);
        }
        const HeadImageJob& image = jobs[job];
        if (image.path.empty()) {
            return false;
        }
        // A URL that is no plain path on WebOrigin is not requested: the file becomes empty.
        std::string bytes;
        if (IsServicePath(image.url) &&
            !HttpGet(*session, CurrentEndpoints().webOrigin + image.url, TransferKind::Binary, bytes)) {
            return false;
        }
        std::lock_guard<std::mutex> guard(storeLock);
        const auto stored = storedBy.find(image.path);
        if (stop.Stopped() || (stored != storedBy.end() && stored->second > job) ||
            !ReplaceWholeFile(image.path, bytes, "." + std::to_string(job) + ".tmp")) {
            return false;
        }
        storedBy[image.path] = job;
        return true;
    }

    void Work() {
        const StopBinding bound(stop);  // a stop breaks off the image in flight
        for (;;) {
            std::size_t job = 0;
            {
                std::lock_guard<std::mutex> guard(lock);
                if (stop.Stopped() || !TakeLocked(job)) {
                    break;
                }
            }
            if (!Run(job) || stop.Stopped()) {
                continue;
            }
            bool first = false;
            {
                std::lock_guard<std::mutex> guard(lock);
                first = landedJobs.empty();
                landedJobs.push_back(job);
            }
            if (first && landed) {
                landed();
            }
        }
        std::lock_guard<std::mutex> guard(lock);
        if (--running == 0) {
            ended.notify_all();
        }
    }
};

HeadImageFetcher::~HeadImageFetcher() { RequestStop(); }

bool HeadImageFetcher::Start(CWebSession& session, std::vector<HeadImageJob> jobs, std::size_t shownFirst,
                             std::size_t shownCount, Landed landed) {
    if (m_state) {
        return false;
    }
    auto state = std::make_shared<State>();
    state->session = &session;
    state->jobs = std::move(jobs);
    state->landed = std::move(landed);
    state->taken.assign(state->jobs.size(), false);
    m_state = state;
    MoveToFront(shownFirst, shownCount);
    std::lock_guard<std::mutex> guard(state->lock);
    for (std::size_t i = 0; i < kWorkers; ++i) {
        try {
            std::thread([state] { state->Work(); }).detach();
            ++state->running;
        } catch (const std::system_error&) {
            break;  // fewer workers; the ones started do every job
        }
    }
    return state->running > 0;
}

void HeadImageFetcher::MoveToFront(std::size_t first, std::size_t count) {
    if (!m_state) {
        return;
    }
    std::lock_guard<std::mutex> guard(m_state->lock);
    const std::size_t size = m_state->jobs.size();
    const std::size_t end = first < size && count < size - first ? first + count : size;
    // The top row goes first: it is added last.
    for (std::size_t job = end; job > first; --job) {
        if (!m_state->taken[job - 1]) {
            m_state->front.push_back(job - 1);
        }
    }
}

std::vector<std::size_t> HeadImageFetcher::TakeLanded() {
    std::vector<std::size_t> jobs;
    if (m_state) {
        std::lock_guard<std::mutex> guard(m_state->lock);
        jobs.swap(m_state->landedJobs);
    }
    return jobs;
}

void HeadImageFetcher::RequestStop() {
    if (m_state) {
        m_state->stop.Stop();
    }
}

bool HeadImageFetcher::Wait(std::chrono::milliseconds timeout) {
    if (!m_state) {
        return true;
    }
    std::unique_lock<std::mutex> guard(m_state->lock);
    return m_state->ended.wait_for(guard, timeout, [this] { return m_state->running == 0; });
}
