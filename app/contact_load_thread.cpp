#include "app/contact_load_thread.h"

#include <windows.h>

#include <chrono>
#include <future>

#include "app/main_window_layout.h"
#include "app/window_messages.h"
#include "directory/contact_book.h"
#include "directory/row_model.h"
#include "groups/group_chat.h"
#include "contacts/wx_list_ctrl.h"
#include "login/load_dlg.h"
#include "platform/stop_signal.h"
#include "pacing/retry_delay.h"
#include "ui/dpi.h"
#include "ui/main_window.h"

namespace {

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

ContactRow ContactRowOf(const ContactRecord& contact, const std::string& headsFolder) {
    // A group without a name is shown under its first members' names.
    const std::string nickName =
        contact.IsGroup() && contact.DisplayName().empty() ? ShownName(contact) : contact.nickName;
    return {MakeColumn0(nickName, contact.remarkName), contact.key, contact.userName,
            HeadImagePath(headsFolder, contact.key), contact.IsOfficialAccount(), contact.IsGroup()};
}

std::vector<ContactRow> ContactRowsOf(const std::vector<ContactRecord>& contacts) {
    std::vector<ContactRow> rows;
    rows.reserve(contacts.size());
    const std::string heads = HeadsFolder();
    for (const ContactRecord& contact : contacts) {
        rows.push_back(ContactRowOf(contact, heads));
    }
    return rows;
}

std::vector<HeadImageJob> HeadImageJobsOf(const std::vector<ContactRecord>& contacts,
                                          const std::vector<ContactRow>& rows) {
    std::vector<HeadImageJob> jobs;
    jobs.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size() && i < contacts.size(); ++i) {
        jobs.push_back({contacts[i].headImgUrl, rows[i].headPath});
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
            // A missing or damaged contact.dat gives an empty list; the
            // login asks for a whole directory before it ends.
            std::vector<ContactRecord> directory;
            ReadContactDirectory(directory);
            SessionContacts().StartSession(std::move(directory));
            const std::vector<ContactRecord> contacts = SessionContacts().All();
            rows = ContactRowsOf(contacts);
            headImages = HeadImageJobsOf(contacts, rows);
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
