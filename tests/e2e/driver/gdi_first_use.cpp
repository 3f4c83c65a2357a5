/*
 * Runs typical window, message box, scroll bar and tray work in this process and notes the GDI
 * object counts after each step as a line of JSON. Steps are mostly done in two rounds, so that a
 * rise that happens once can be told from one that repeats. The order matters, since whatever an
 * earlier step leaves allocated is part of the later counts.
 */
#include "tests/e2e/driver/gdi_first_use.h"

#include <windows.h>
#include <shellapi.h>

#include <thread>

#include "tests/support/gdi_object_count.h"

namespace {

const wchar_t kBoxCaption[] = L"gdi-first-use";

// Answers the probe's message box as soon as it is there.
void CALLBACK AnswerBox(HWND, UINT, UINT_PTR, DWORD) {
    // If the box is not there yet, nothing happens and the next timer tick tries again. The class
    // "#32770" is that of system dialogs.
    if (HWND box = FindWindowW(L"#32770", kBoxCaption)) {
        PostMessageW(box, WM_COMMAND, IDOK, 0);
    }
}

void ShowBox(UINT icon) {
    // A timer without a window gets its id from the system, so the returned value is the one to
    // kill. The message box's own loop dispatches the ticks, which is why no message loop is
    // needed here.
    const UINT_PTR timer = SetTimer(nullptr, 0, 100, AnswerBox);
    MessageBoxW(nullptr, L"probe", kBoxCaption, MB_OK | icon);
    KillTimer(nullptr, timer);
}

// Each thread holds its window's DC until every thread has one.
void DrawTogether(int threads) {
    // Manual reset, so that a single SetEvent lets all threads go; an auto-reset event would
    // release just one.
    HANDLE allHold = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    LONG holding = 0;
    std::vector<std::thread> drawing;
    for (int i = 0; i < threads; ++i) {
        drawing.emplace_back([&] {
            HWND w = CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr,
                                     nullptr, nullptr);
            HDC dc = GetDC(w);
            RECT r{0, 0, 50, 50};
            FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
            // The increment returns the new count, so exactly one thread sees the full number:
            // with 4 threads, the fourth to arrive opens the gate.
            if (InterlockedIncrement(&holding) == threads) {
                SetEvent(allHold);
            }
            // The limit of ten seconds keeps the joins below from hanging if a thread never
            // arrives.
            WaitForSingleObject(allHold, 10000);
            // Done on the drawing thread because a window can be destroyed only by the thread that
            // created it.
            ReleaseDC(w, dc);
            DestroyWindow(w);
        });
    }
    for (auto& t : drawing) {
        t.join();
    }
    CloseHandle(allHold);
}

// The icon in the notification area, changed, and a balloon with a picture
// of its own, as a program tells of unread messages; then taken away.
void UseTray(HWND window, HICON first, HICON second) {
    NOTIFYICONDATAW record{};
    record.cbSize = sizeof record;
    record.hWnd = window;
    record.uID = 1;
    record.uFlags = NIF_ICON | NIF_TIP;
    record.hIcon = first;
    wcscpy_s(record.szTip, L"probe");
    Shell_NotifyIconW(NIM_ADD, &record);
    // The flags are replaced, not added to: each call passes on only the members its flags name.
    // Window and id together identify the icon throughout.
    record.uFlags = NIF_ICON;
    record.hIcon = second;
    Shell_NotifyIconW(NIM_MODIFY, &record);
    record.uFlags = NIF_INFO;
    wcscpy_s(record.szInfoTitle, L"probe");
    wcscpy_s(record.szInfo, L"probe");
    record.dwInfoFlags = NIIF_USER | NIIF_LARGE_ICON;
    record.hBalloonIcon = first;
    Shell_NotifyIconW(NIM_MODIFY, &record);
    // Removing the icon lets the next round add it again under the same id.
    Shell_NotifyIconW(NIM_DELETE, &record);
}

// A window with a vertical scroll bar whose thumb can move, shown and drawn,
// as a view does once its text is longer than the window.
void DrawScrollBar() {
    HWND w = CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE | WS_VSCROLL, 0, 0, 100, 100, nullptr,
                             nullptr, nullptr, nullptr);
    // The range is 0 to 1000 with a page of 100, so the thumb can move from 0 to 901; a page as
    // large as the range would leave it nothing to scroll.
    SCROLLINFO scroll{sizeof scroll, SIF_ALL, 0, 1000, 100, 0, 0};
    SetScrollInfo(w, SB_VERT, &scroll, TRUE);
    // RDW_FRAME includes the scroll bar, which lies outside the client area, and RDW_UPDATENOW
    // paints before the window is destroyed.
    RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW);
    DestroyWindow(w);
}

std::string Counted(const char* use, int round) {
    std::string kinds;
    for (const auto& [kind, n] : GdiObjectsByKind(GetCurrentProcess())) {
        // The comma goes before every entry but the first. Nothing is escaped, so kinds and `use`
        // must be free of quotes and backslashes.
        kinds += (kinds.empty() ? "\"" : ",\"") + kind + "\":" + std::to_string(n);
    }
    return std::string("{\"ok\":true,\"use\":\"") + use + "\",\"round\":" + std::to_string(round) +
           ",\"gdi\":" + std::to_string(GdiObjectCount(GetCurrentProcess())) + ",\"kinds\":{" + kinds + "}}";
}

}  // namespace

// A full run returns 17 lines: the start, one window, six for the boxes, four for the threads, two
// for the scroll bar, one for the icons and two for the tray.
std::vector<std::string> GdiFirstUse() {
    std::vector<std::string> lines{Counted("start", 0)};
    // Once before counting: the first window and DC of the process.
    DrawTogether(1);
    lines.push_back(Counted("one window drawn", 0));
    const struct {
        const char* use;
        UINT icon;
    } boxes[] = {{"error box", MB_ICONERROR}, {"warning box", MB_ICONWARNING}, {"question box", MB_ICONQUESTION}};
    for (const auto& box : boxes) {
        for (int round = 1; round <= 2; ++round) {
            ShowBox(box.icon);
            lines.push_back(Counted(box.use, round));
        }
    }
    for (int threads : {4, 16}) {
        const std::string use = std::to_string(threads) + " threads drawing at once";
        for (int round = 1; round <= 2; ++round) {
            DrawTogether(threads);
            lines.push_back(Counted(use.c_str(), round));
        }
    }
    for (int round = 1; round <= 2; ++round) {
        DrawScrollBar();
        lines.push_back(Counted("a scroll bar drawn", round));
    }
    HWND window = CreateWindowExW(0, L"STATIC", L"probe", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                                  nullptr, nullptr);
    // Loaded before the rounds and counted on their own, so their cost is not charged to the tray.
    // System icons from LoadIconW are shared and are not destroyed.
    const HICON first = LoadIconW(nullptr, MAKEINTRESOURCEW(32512)), second = LoadIconW(nullptr, MAKEINTRESOURCEW(32517));  // IDI_APPLICATION, IDI_WINLOGO
    lines.push_back(Counted("two icons loaded", 0));
    for (int round = 1; round <= 2; ++round) {
        UseTray(window, first, second);
        lines.push_back(Counted("tray icon, its change and a balloon", round));
    }
    DestroyWindow(window);
    return lines;
}
