/*
 * Hands files from the window's thread to one worker through two queues under a single lock:
 * Request fills the waiting one, Run empties it and fills the finished one, TakeDone swaps that
 * out whole. Start has to come before Request, since it sets the window and message without the
 * lock.
 */
#include "ui/image_decoder.h"

CImageDecoder::~CImageDecoder() {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Set under the lock, so that the worker cannot check it, miss the change and then sleep
        // through the notification.
        m_stop = true;
        m_waiting.clear();
    }
    m_wake.notify_all();
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void CImageDecoder::Start(HWND window, UINT message) {
    m_window = window;
    m_message = message;
}

std::uint64_t CImageDecoder::Request(const std::string& path, int width, int height) {
    const std::uint64_t ticket = ++m_lastTicket;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_waiting.push_back({ticket, path, width, height});
    }
    if (!m_thread.joinable()) {
        m_thread = std::thread([this] { Run(); });
    }
    m_wake.notify_one();
    return ticket;
}

std::vector<CImageDecoder::Done> CImageDecoder::TakeDone() {
    std::lock_guard<std::mutex> guard(m_lock);
    std::vector<Done> done;
    done.swap(m_done);
    return done;
}

void CImageDecoder::Run() {
    std::unique_lock<std::mutex> guard(m_lock);
    for (;;) {
        m_wake.wait(guard, [this] { return m_stop || !m_waiting.empty(); });
        if (m_stop) {
            return;
        }
        const Job job = std::move(m_waiting.front());
        m_waiting.pop_front();
        // The lock is released while decoding, so that Request and TakeDone do not wait for a slow
        // file.
        guard.unlock();
        CImageFile image;
        image.LoadScaled(job.path, job.width, job.height, kMaxSide);  // empty when it fails
        guard.lock();
        const bool first = m_done.empty();
        m_done.push_back({job.ticket, job.path, std::move(image)});
        if (first) {
            PostMessageW(m_window, m_message, 0, 0);  // one note for whatever the window takes with it
        }
    }
}
