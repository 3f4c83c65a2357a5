#include "search/all_history_search.h"

#include <mutex>

#include "platform/stop_signal.h"

struct AllHistorySearch::State {
    StopSignal stop;
    std::mutex lock;
    Found found;       // what the owner has not taken yet
    bool told = false;  // news told and not taken yet
    std::size_t count = 0;
    News news;

    // Adds to what waits and tells the owner unless it has been told already.
    void Hand(std::vector<HistoryMatch>& matches, bool ended, bool cut) {
        bool tell = false;
        {
            std::lock_guard<std::mutex> hold(lock);
            for (HistoryMatch& m : matches) {
                found.matches.push_back(std::move(m));
            }
            found.ended = ended;
            found.cut = cut;
            tell = !told;
            told = true;
        }
        matches.clear();
        if (tell && news) {
            news();
        }
    }
};

AllHistorySearch::~AllHistorySearch() { Stop(); }

void AllHistorySearch::Stop() {
    if (m_state) {
        m_state->stop.Stop();
    }
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void AllHistorySearch::Start(const std::string& query, News news) {
    Stop();
    auto state = std::make_shared<State>();
    state->news = std::move(news);
    m_state = state;
    m_thread = std::thread([state, query] {
        const TextMatcher matcher(query);
        std::vector<HistoryMatch> batch;
        bool cut = false;
        if (!matcher.Empty()) {
            for (const std::string& key : StoredHistoryKeys()) {
                SearchChatHistory(
                    key, matcher, false,
                    [&](HistoryMatch&& match) {
                        batch.push_back(std::move(match));
                        cut = ++state->count >= kMostMatches;
                        // The first match goes at once; later ones in batches, each
                        // as soon as the owner has taken the one before.
                        bool waiting;
                        {
                            std::lock_guard<std::mutex> hold(state->lock);
                            waiting = state->told;
                        }
                        if (!waiting) {
                            state->Hand(batch, false, false);
                        }
                        return !cut;
                    },
                    &state->stop);
                if (cut || state->stop.Stopped()) {
                    break;
                }
            }
        }
        if (!state->stop.Stopped()) {
            state->Hand(batch, true, cut);
        }
    });
}

AllHistorySearch::Found AllHistorySearch::Take() {
    Found taken;
    if (!m_state) {
        return taken;
    }
    std::lock_guard<std::mutex> hold(m_state->lock);
    taken = std::move(m_state->found);
    m_state->found = Found{};
    m_state->found.ended = taken.ended;
    m_state->found.cut = taken.cut;
    m_state->told = false;
    return taken;
}
