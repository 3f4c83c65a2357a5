#include "app/contact_load_thread.h"

#include <windows.h>

#include <memory>

#include "app/main_window_layout.h"
#include "app/window_messages.h"
#include "contacts/row_model.h"
#include "contacts/wx_list_ctrl.h"
#include "login/load_dlg.h"
#include "ui/dpi.h"
#include "ui/main_window.h"

namespace {

const std::string& EntryOrEmpty(const std::vector<std::string>& list, std::size_t i) {
    static const std::string empty;
    return i < list.size() ? list[i] : empty;
}

// 50 steps of 10 pixels (at 96 DPI), about half a second; then it is hidden for good.
void SlideAway(HWND loadingWindow) {
    using namespace main_layout;
    const int steps = kHeight / kSlideStep;
    for (int step = 0; step < steps; ++step) {
        MoveWindow(loadingWindow, 0, ScalePx(step * kSlideStep), ScalePx(kWidth), ScalePx(kTopBand), TRUE);
        Sleep(10);
    }
    ShowWindow(loadingWindow, SW_HIDE);
}

}  // namespace

void FillContactRows(CWXListCtrl& list, const ContactDirectory& directory, const std::vector<std::string>& headPaths) {
    // Written before the first row exists, so no drawing reads it meanwhile.
    list.m_headPaths.insert(list.m_headPaths.end(), headPaths.begin(), headPaths.end());
    for (std::size_t i = 0; i < headPaths.size(); ++i) {
        const int row = list.InsertItem(int(i), "");
        if (row < 0) {
            continue;
        }
        list.SetItemText(row, 0, MakeColumn0(EntryOrEmpty(directory.nickNames, i), EntryOrEmpty(directory.remarkNames, i)));
        list.SetItemText(row, 1, EntryOrEmpty(directory.uins, i));
        list.SetItemText(row, 2, EntryOrEmpty(directory.userNames, i));
    }
}

unsigned ContactLoadThread(void* param) {
    std::unique_ptr<ContactLoadParams> params(static_cast<ContactLoadParams*>(param));
    ContactDirectory directory;
    ReadContactDirectory(directory);
    std::vector<std::string> headPaths;
    DownloadHeadImages(*params->session, directory.headImgUrls, directory.uins, headPaths);
    SlideAway(params->loadingWindow->GetSafeHwnd());
    FillContactRows(*params->list, directory, headPaths);
    DownloadOwnHeadImage(*params->session);
    SendMessageA(GetAppMainWindowHandle(), WM_CONTACTS_LOADED, 0, 0);
    return 1;
}
