#pragma once
// A search through every stored history, on a thread of its own, its
// matches handed over as they come: the first ones while most files are
// still unread. One match per record, at most kMostMatches in all. The
// owner (a window) starts it, is told of news, and takes what has come.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "search/history_search.h"

class AllHistorySearch {
public:
    static constexpr std::size_t kMostMatches = 2000;
    // Called on the search's thread when matches have come, or the search
    // has ended, and the owner has taken everything told before: it should
    // only post a note to a window, never wait for one.
    using News = std::function<void()>;

    AllHistorySearch() = default;
    AllHistorySearch(const AllHistorySearch&) = delete;
    AllHistorySearch& operator=(const AllHistorySearch&) = delete;
    ~AllHistorySearch();  // stops the search and waits for its thread

    // Stops a search under way, then searches every history for `query`.
    void Start(const std::string& query, News news);
    // Stops the search under way, if any, and waits for its thread.
    void Stop();

    struct Found {
        std::vector<HistoryMatch> matches;  // new since the last Take, in order
        bool ended = false;                 // every history is searched (or kMostMatches found)
        bool cut = false;                   // it ended at kMostMatches
    };
    Found Take();

private:
    struct State;
    std::shared_ptr<State> m_state;
    std::thread m_thread;
};
