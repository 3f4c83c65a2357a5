#include "app/contact_load_thread.h"

#include <windows.h>

#include <chrono>
#include <future>

#include "app/main_window_layout.h"
#include "app/window_messages.h"
#include "directory/row_model.h"
#include "contacts/wx_list_ctrl.h"
#include "login/load_dlg.h"
#include "platform/stop_signal.h"
#include "pacing/retry_delay.h"
#include "ui/dpi.h"
#include "ui/main_window.h"

namespace {

const std::string& EntryOrEmpty(const std::vector<std::string>& list, std::size_t i) {
    static const std::string empty;
    return i < list.size() ? list[i] : empty;
}

// 50 steps of 10 pixels (at 96 DPI), about half a second, unless stopped;
// then it is hidden for good.
void SlideAway(HWND loadingWindow, const StopSignal& stop) {
    using namespace main_layout;
    const int steps = kHeight / kSlideStep;
    for (int step = 0; step < steps && !stop.Stopped(); ++step) {
        MoveWindow(loadingWindow, 0, ScalePx(step * kSlideStep), ScalePx(kWidth), ScalePx(kTopBand), TRUE);
        stop.WaitFor(std::chrono::milliseconds(10));
    }
    ShowWindow(loadingWindow, SW_HIDE);
}

}  // namespace

std::vector<ContactRow> ContactRowsOf(const ContactDirectory& directory) {
    std::vector<ContactRow> rows;
    rows.reserve(directory.uins.size());
    const std::string heads = HeadsFolder();
    for (std::size_t i = 0; i < directory.uins.size(); ++i) {
        rows.push_back({MakeColumn0(EntryOrEmpty(directory.nickNames, i), EntryOrEmpty(directory.remarkNames, i)),
                        directory.uins[i], EntryOrEmpty(directory.userNames, i),
                        HeadImagePath(heads, directory.uins[i])});
    }
    return rows;
}

std::vector<HeadImageJob> HeadImageJobsOf(std::vector<std::string>&& headImgUrls,
                                          const std::vector<ContactRow>& rows) {
    std::vector<HeadImageJob> jobs;
    jobs.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        jobs.push_back({i < headImgUrls.size() ? std::move(headImgUrls[i]) : std::string(), rows[i].headPath});
    }
    return jobs;
}

void ContactLoadThread(CWebSession& session, CLoadDlg& loadingWindow, const StopSignal& stop) {
    // The profile also gives the sync keys the sync check starts with: its
    // first try runs while the list fills, so that messages can arrive at
    // once. The stop breaks off its request there too.
    OwnProfile own;
    std::future<bool> firstTry = std::async(std::launch::async, [&own, &session, &stop] {
        const StopBinding bound(stop);
        return FetchOwnProfile(session, own);
    });
    {
        std::vector<ContactRow> rows;
        std::vector<HeadImageJob> headImages;
        {
            ContactDirectory directory;
            ReadContactDirectory(directory);
            rows = ContactRowsOf(directory);
            headImages = HeadImageJobsOf(std::move(directory.headImgUrls), rows);
        }  // gone before the list and the images take theirs: a smaller peak of memory
        ContactRowsRead read{&rows, &headImages};
        SendMessageA(GetAppMainWindowHandle(), WM_CONTACT_ROWS, 0, reinterpret_cast<LPARAM>(&read));
    }

    // Without it there are no keys to check with: it is asked again after a
    // growing pause rather than a loop started that cannot work.
    bool fetched = firstTry.get();
    const auto handOver = [&] {
        if (!stop.Stopped()) {
            SendMessageA(GetAppMainWindowHandle(), WM_CONTACTS_LOADED, 0, reinterpret_cast<LPARAM>(&own));
        }
    };
    if (fetched) {
        handOver();
    }
    SlideAway(loadingWindow.GetSafeHwnd(), stop);
    RetryDelay retry;
    while (!fetched) {
        if (stop.WaitFor(retry.Next())) {
            return;
        }
        own = OwnProfile{};
        fetched = FetchOwnProfile(session, own);
        if (fetched) {
            handOver();
        }
    }
}
