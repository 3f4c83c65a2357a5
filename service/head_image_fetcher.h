#pragma once
// Fetches the contacts' head images, and the user's own, on a small pool of
// worker threads. Every job runs exactly once, in this order: the own image,
// the rows on screen, then the rest in directory order; rows that come into
// view later move to the front of what still waits. An image lands whole: it
// is written to a temporary file beside its file and moved over it, so that
// a drawing never reads half a file and a failed fetch keeps the image of an
// earlier run.
//
// Threads: the owner (the main window) starts it once and stops it at the
// program's end; the workers touch only the session's transport, the heads
// folder and the fetcher's own state, and call `landed` (which should only
// post a note to a window) when images have come.
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "service/web_session.h"

struct HeadImageJob {
    std::string url;   // the contact's head-image URL, a path on WebOrigin
    std::string path;  // its file, heads/<Uin>.jpg; empty when the Uin names no file
};

class HeadImageFetcher {
public:
    // At most this many requests are in flight at once.
    static constexpr std::size_t kInFlight = 8;
    // More workers than requests in flight: while some store the images
    // that have come, the others keep every request slot busy.
    static constexpr std::size_t kWorkers = 12;
    // The job of the own image in TakeLanded.
    static constexpr std::size_t kOwnImage = static_cast<std::size_t>(-1);
    using Landed = std::function<void()>;

    HeadImageFetcher() = default;
    HeadImageFetcher(const HeadImageFetcher&) = delete;
    HeadImageFetcher& operator=(const HeadImageFetcher&) = delete;
    ~HeadImageFetcher();  // asks the workers to stop; they keep their own share of the state

    // Starts the workers once (later calls do nothing and give false). Jobs
    // are the rows in directory order; rows [shownFirst, shownFirst +
    // shownCount) go first. `landed` is called on a worker whenever an image
    // has landed while the images before it were already taken.
    bool Start(CWebSession& session, std::vector<HeadImageJob> jobs, std::size_t shownFirst, std::size_t shownCount,
               Landed landed);

    // Rows [first, first + count) have come into view: those still waiting go first.
    void MoveToFront(std::size_t first, std::size_t count);

    // The jobs whose images have landed since the last call (kOwnImage for
    // the own image), in the order they landed.
    std::vector<std::size_t> TakeLanded();

    // The end: no further job starts, and no file is written from now on;
    // a fetch under way is dropped whole.
    void RequestStop();
    // Until every worker has ended or the time is up; true when they have.
    bool Wait(std::chrono::milliseconds timeout);
    // After RequestStop: until the writes under way have ended (each of one
    // small file) or the time is up; true when they have, and then no
    // temporary file of the fetcher is left in the heads folder.
    bool WaitForWrites(std::chrono::milliseconds timeout);

    struct State;

private:
    std::shared_ptr<State> m_state;
};
