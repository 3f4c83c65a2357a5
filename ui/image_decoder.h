#pragma once
// Decodes image files on a thread of its own, each at the size it is drawn
// (ui/image_file.h, LoadScaled), so that a large, slow or broken file never
// holds up the window that draws it. Each request is decoded once, in the
// order asked; its outcome, an image or an empty one for a file that is
// missing, too large or does not decode, goes back to the window: `message`
// is posted to it when a result is ready and none is waiting already, and
// the window takes every ready result with TakeDone.
//
// Threads: Start, Request and TakeDone on the window's thread; the decoding
// thread reads the files and touches only the queues, under their lock.
#include "ui/image_file.h"

#include <windows.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CImageDecoder {
public:
    // Neither side of a file decoded may be larger: a picture shown at a few
    // dozen pixels needs no more, and a decoder keeps every pixel of it.
    static constexpr int kMaxSide = 2048;

    struct Done {
        std::uint64_t ticket;  // what Request gave
        std::string path;
        CImageFile image;  // empty: the file gave no image
    };

    CImageDecoder() = default;
    CImageDecoder(const CImageDecoder&) = delete;
    CImageDecoder& operator=(const CImageDecoder&) = delete;
    // The decoding under way ends; nothing that waits is decoded.
    ~CImageDecoder();

    // Where the results are told; the thread starts with the first request.
    void Start(HWND window, UINT message);
    // Asks for the file at width x height; returns the request's ticket.
    std::uint64_t Request(const std::string& path, int width, int height);
    // The results ready since the last call, in the order they were asked for.
    std::vector<Done> TakeDone();

private:
    struct Job {
        std::uint64_t ticket;
        std::string path;
        int width;
        int height;
    };
    void Run();

    HWND m_window = nullptr;
    UINT m_message = 0;
    std::uint64_t m_lastTicket = 0;
    std::mutex m_lock;  // over the queues and m_stop
    std::condition_variable m_wake;
    std::deque<Job> m_waiting;
    std::vector<Done> m_done;
    bool m_stop = false;
    std::thread m_thread;
};
