#include "service/head_image_fetcher.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "directory/contact_directory.h"
#include "service/endpoints.h"
#include "files/file_io.h"
#include "service/http_exchange.h"
#include "platform/stop_signal.h"

struct HeadImageFetcher::State {
    CWebSession* session = nullptr;
    std::vector<HeadImageJob> jobs;
    Landed landed;
    StopSignal stop;

    std::mutex lock;  // everything below
    std::condition_variable ended;
    std::condition_variable slotFreed;  // a request has ended, or the stop
    std::condition_variable written;    // the last write under way has ended
    std::size_t writing = 0;            // writes of the heads folder under way
    std::size_t running = 0;
    std::size_t inFlight = 0;
    bool ownWaiting = true;
    std::deque<std::size_t> front;  // rows that came into view; the last one added goes first
    std::size_t next = 0;           // the rest, in directory order
    std::vector<bool> taken;
    std::vector<std::size_t> landedJobs;

    // Which job of a shared file was stored last: a later row of the same
    // file wins, as when the images came one after another. Each file has a
    // lock of its own, so that different files are stored at the same time.
    struct StoredFile {
        std::mutex lock;
        bool stored = false;
        std::size_t job = 0;
    };
    std::mutex filesLock;  // the map only; its entries stay where they are
    std::map<std::string, StoredFile> files;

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

    // The slot is given back as soon as the answer is in: storing it then
    // overlaps the next request.
    void EndRequest() {
        {
            std::lock_guard<std::mutex> guard(lock);
            --inFlight;
        }
        slotFreed.notify_one();
    }

    // A write of the heads folder begins; false, and none may begin, once
    // stopped, so that the end can wait for the writes under way and find no
    // temporary file after them.
    bool BeginWrite() {
        std::lock_guard<std::mutex> guard(lock);
        if (stop.Stopped()) {
            return false;
        }
        ++writing;
        return true;
    }
    void EndWrite() {
        std::lock_guard<std::mutex> guard(lock);
        if (--writing == 0) {
            written.notify_all();
        }
    }

    bool Run(std::size_t job) {
        if (job == kOwnImage) {
            // Its requests and its file in one: once stopped, its requests
            // break off at once and the file is written (empty) right after.
            const bool began = BeginWrite();
            const bool ok = began && DownloadOwnHeadImage(*session);
            if (began) {
                EndWrite();
            }
            EndRequest();
            return ok;
        }
        const HeadImageJob& image = jobs[job];
        // A URL that is no plain path on WebOrigin is not requested: the file becomes empty.
        std::string bytes;
        const bool fetched =
            !image.path.empty() &&
            (!IsServicePath(image.url) ||
             HttpGet(*session, CurrentEndpoints().webOrigin + image.url, TransferKind::Binary, bytes));
        EndRequest();
        return fetched && Store(job, bytes);
    }

    bool Store(std::size_t job, const std::string& bytes) {
        const std::string& path = jobs[job].path;
        StoredFile* file = nullptr;
        {
            std::lock_guard<std::mutex> guard(filesLock);
            file = &files[path];
        }
        std::lock_guard<std::mutex> guard(file->lock);
        if ((file->stored && file->job > job) || !BeginWrite()) {
            return false;
        }
        const bool stored = ReplaceWholeFile(path, bytes, "." + std::to_string(job) + ".tmp");
        EndWrite();
        if (stored) {
            file->stored = true;
            file->job = job;
        }
        return stored;
    }

    void Work() {
        const StopBinding bound(stop);  // a stop breaks off the image in flight
        for (;;) {
            std::size_t job = 0;
            {
                std::unique_lock<std::mutex> guard(lock);
                slotFreed.wait(guard, [this] { return stop.Stopped() || inFlight < kInFlight; });
                if (stop.Stopped() || !TakeLocked(job)) {
                    break;
                }
                ++inFlight;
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
        slotFreed.notify_all();  // the others find no job either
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
        {
            std::lock_guard<std::mutex> guard(m_state->lock);  // a worker between its check and its wait
        }
        m_state->slotFreed.notify_all();
    }
}

bool HeadImageFetcher::WaitForWrites(std::chrono::milliseconds timeout) {
    if (!m_state) {
        return true;
    }
    std::unique_lock<std::mutex> guard(m_state->lock);
    return m_state->written.wait_for(guard, timeout, [this] { return m_state->writing == 0; });
}

bool HeadImageFetcher::Wait(std::chrono::milliseconds timeout) {
    if (!m_state) {
        return true;
    }
    std::unique_lock<std::mutex> guard(m_state->lock);
    return m_state->ended.wait_for(guard, timeout, [this] { return m_state->running == 0; });
}
