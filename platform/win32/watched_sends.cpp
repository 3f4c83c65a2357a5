#include "platform/win32/watched_sends.h"

WatchedSends& WatchedSends::Instance() {
    static WatchedSends* sends = new WatchedSends;
    return *sends;
}

void WatchedSends::Watch(HINTERNET request, const void* owner) {
    std::lock_guard<std::mutex> guard(m_lock);
    Request& watched = m_requests[request];
    watched = Request{};
    watched.owner = owner;
}

int WatchedSends::Forget(HINTERNET request) {
    std::lock_guard<std::mutex> guard(m_lock);
    const auto found = m_requests.find(request);
    if (found == m_requests.end()) return 0;
    const int times = found->second.timesSent;
    m_requests.erase(found);
    return times;
}

void WatchedSends::BreakOff(const void* owner) {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        for (auto& entry : m_requests) {
            if (entry.second.owner == owner) entry.second.brokenOff = true;
        }
    }
    m_changed.notify_all();
}

std::size_t WatchedSends::SendsInFlight() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_requests.size();
}

void WatchedSends::Sending(HINTERNET request) {
    std::unique_lock<std::mutex> guard(m_lock);
    auto found = m_requests.find(request);
    if (found == m_requests.end()) return;
    if (found->second.timesSent > 0 && !found->second.answered) {
        const auto due = found->second.lastSent + kResendSpacing;
        // The entry stays while its thread waits here: only that thread forgets it.
        m_changed.wait_until(guard, due, [&] { return found->second.brokenOff; });
    }
    ++found->second.timesSent;
    found->second.answered = false;
    found->second.lastSent = std::chrono::steady_clock::now();
}

void WatchedSends::Answered(HINTERNET request, DWORD bytes) {
    std::lock_guard<std::mutex> guard(m_lock);
    const auto found = m_requests.find(request);
    if (found != m_requests.end() && bytes > 0) found->second.answered = true;
}

void CALLBACK WatchedSends::OnInternetStatus(HINTERNET handle, DWORD_PTR, DWORD status, LPVOID info,
                                             DWORD infoLength) {
    if (status == INTERNET_STATUS_SENDING_REQUEST) {
        Instance().Sending(handle);
    } else if (status == INTERNET_STATUS_RESPONSE_RECEIVED) {
        DWORD bytes = 0;
        if (info != nullptr && infoLength >= sizeof bytes) bytes = *static_cast<const DWORD*>(info);
        Instance().Answered(handle, bytes);
    }
}
