// vesk_driver: a small test driver that looks at and pokes the windows of a
// running vesk.exe from another process, as a user's tools would. One command
// per run; results are printed as one JSON object per line (UTF-8).
//
//   vesk_driver [--desktop NAME] COMMAND ARGS...
//
// Commands: window, windows, count, foreground, text, set-text, command,
// char-at, post, scroll-top, tray-click, tray-icon, shell-restart, rows, show-row, message-box, layout, clipboard, tooltips,
// focus, red-pixels, resources, heap-use, gdi-self-check, gdi-first-use, paint-time,
// responsive, close-when, and the waits wait-window, wait-code, wait-text and
// wait-rows (timed inside the desktop, for the benchmark). post and a
// message-box click tell when they posted (postedAt).
//
// Windows are named by their exact title (also with a chat window's "(N) "
// in front), or "main" for the main window (the program's top-level window
// that holds the contact list, control 1111).
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include "app/window_messages.h"
#include "service/request_values.h"
#include "res/resource.h"
#include "tests/e2e/driver/gdi_first_use.h"
#include "tests/e2e/driver/heap_use.h"
#include "tests/support/committed_memory.h"
#include "tests/support/gdi_object_count.h"
#include "tests/support/handle_count.h"
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <map>
#include <string>
#include <vector>

namespace {

// A file in this program's folder.
std::wstring BesideThisProgram(const wchar_t* name) {
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path, length);
    folder.erase(folder.find_last_of(L"\\/") + 1);
    return folder + name;
}

constexpr int kContactListId = IDC_CONTACT_LIST;

std::string Utf8(const std::wstring& text) {
    if (text.empty()) {
        return {};
    }
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr,
                                      0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), out.data(), n,
                        nullptr, nullptr);
    return out;
}

// The wall clock's time in seconds since 1970, to the microsecond: Wine
// reads the same clock as the test outside, so a test can time what follows
// a click from the moment it was posted.
std::string UnixSeconds() {
    FILETIME now;
    GetSystemTimePreciseAsFileTime(&now);
    const ULONGLONG ticks = (ULONGLONG(now.dwHighDateTime) << 32 | now.dwLowDateTime) - 116444736000000000ULL;
    char text[32];
    std::snprintf(text, sizeof(text), "%llu.%06llu", ticks / 10000000ULL, ticks % 10000000ULL / 10ULL);
    return text;
}

// "hex:" texts carry what a command line would mangle (quotes, backslashes,
// line breaks) as the hex digits of their UTF-8 bytes.
std::wstring FromHexUtf8(const std::wstring& hex) {
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes += static_cast<char>(std::wcstoul(hex.substr(i, 2).c_str(), nullptr, 16));
    }
    const int n = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), out.data(), n);
    return out;
}

std::string Json(const std::wstring& text) { return "\"" + EscapeJsonString(Utf8(text)) + "\""; }

void Print(const std::string& line) {
    std::fputs(line.c_str(), stdout);
    std::fputs("\n", stdout);
    std::fflush(stdout);
}

int Fail(const std::wstring& why) {
    Print("{\"ok\":false,\"error\":" + Json(why) + "}");
    return 1;
}

// --- finding windows ------------------------------------------------------

struct MainWindowSearch {
    HWND found = nullptr;
};

BOOL CALLBACK FindMainWindow(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<MainWindowSearch*>(param);
    HWND list = GetDlgItem(window, kContactListId);
    if (list != nullptr && GetParent(list) == window) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

std::wstring TextOf(HWND window);

// A chat window's title carries "(N) " in front while N messages are unread:
// the window is still the one of that name.
bool TitleNames(const std::wstring& title, const std::wstring& name) {
    if (title == name) {
        return true;
    }
    const std::size_t close = title.find(L") ");
    return title.size() > 3 && title[0] == L'(' && close != std::wstring::npos && close > 1 &&
           title.find_first_not_of(L"0123456789", 1) == close && title.compare(close + 2, std::wstring::npos, name) == 0;
}

struct NamedWindowSearch {
    std::wstring name;
    HWND found = nullptr;
};

BOOL CALLBACK FindTitledWindow(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<NamedWindowSearch*>(param);
    if (TitleNames(TextOf(window), search->name)) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

HWND FindNamedWindow(const std::wstring& name) {
    if (name == L"main") {
        MainWindowSearch search;
        EnumWindows(FindMainWindow, reinterpret_cast<LPARAM>(&search));
        return search.found;
    }
    if (HWND exact = FindWindowW(nullptr, name.c_str())) {
        return exact;
    }
    NamedWindowSearch search{name};
    EnumWindows(FindTitledWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::wstring TextOf(HWND window) {
    const LRESULT length = SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
    // Two units per character: an ANSI control answers in bytes.
    std::vector<wchar_t> buffer(static_cast<std::size_t>(length) * 2 + 2, L'\0');
    SendMessageW(window, WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()));
    return buffer.data();
}

std::string RectJson(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, "\"x\":%ld,\"y\":%ld,\"width\":%ld,\"height\":%ld", r.left,
                  r.top, r.right - r.left, r.bottom - r.top);
    return buffer;
}

std::string WindowJson(HWND window) {
    char head[160];
    std::snprintf(head, sizeof head, "{\"ok\":true,\"hwnd\":%llu,\"visible\":%s,\"iconic\":%s,",
                  static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(window)),
                  IsWindowVisible(window) ? "true" : "false", IsIconic(window) ? "true" : "false");
    const LONG style = GetWindowLongW(window, GWL_STYLE);
    const LONG exStyle = GetWindowLongW(window, GWL_EXSTYLE);
    char styles[96];
    std::snprintf(styles, sizeof styles, ",\"style\":%lu,\"exstyle\":%lu", static_cast<unsigned long>(style),
                  static_cast<unsigned long>(exStyle));
    return std::string(head) + RectJson(window) + styles + ",\"title\":" + Json(TextOf(window)) + "}";
}

// --- reading another process's list view ----------------------------------

class RemoteBuffer {
public:
    RemoteBuffer(HWND window, std::size_t size) : size_(size) {
        DWORD pid = 0;
        GetWindowThreadProcessId(window, &pid);
        process_ = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
        if (process_ != nullptr) {
            address_ = VirtualAllocEx(process_, nullptr, size, MEM_COMMIT, PAGE_READWRITE);
        }
    }
    ~RemoteBuffer() {
        if (address_ != nullptr) {
            VirtualFreeEx(process_, address_, 0, MEM_RELEASE);
        }
        if (process_ != nullptr) {
            CloseHandle(process_);
        }
    }
    RemoteBuffer(const RemoteBuffer&) = delete;
    RemoteBuffer& operator=(const RemoteBuffer&) = delete;

    bool ok() const { return address_ != nullptr; }
    void* address() const { return address_; }
    void Write(std::size_t offset, const void* data, std::size_t n) {
        WriteProcessMemory(process_, static_cast<char*>(address_) + offset, data, n, nullptr);
    }
    void Read(std::size_t offset, void* data, std::size_t n) const {
        ReadProcessMemory(process_, static_cast<char*>(address_) + offset, data, n, nullptr);
    }

private:
    std::size_t size_;
    HANDLE process_ = nullptr;
    void* address_ = nullptr;
};

std::wstring RowText(HWND list, RemoteBuffer& remote, int row, int column) {
    constexpr std::size_t kTextOffset = 256;
    constexpr int kTextUnits = 2048;
    LVITEMW item{};
    item.iSubItem = column;
    item.cchTextMax = kTextUnits;
    item.pszText = reinterpret_cast<LPWSTR>(static_cast<char*>(remote.address()) + kTextOffset);
    remote.Write(0, &item, sizeof item);
    const LRESULT n = SendMessageW(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(remote.address()));
    std::vector<wchar_t> text(kTextUnits + 1, L'\0');
    remote.Read(kTextOffset, text.data(), kTextUnits * sizeof(wchar_t));
    return std::wstring(text.data(), static_cast<std::size_t>(n > 0 ? n : 0));
}

RECT RowRect(HWND list, RemoteBuffer& remote, int row) {
    RECT r{};
    r.left = LVIR_BOUNDS;
    remote.Write(0, &r, sizeof r);
    SendMessageW(list, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(remote.address()));
    remote.Read(0, &r, sizeof r);
    MapWindowPoints(list, nullptr, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

int ListRows(HWND main, int first, int count) {
    HWND list = GetDlgItem(main, kContactListId);
    RemoteBuffer remote(list, 64 * 1024);
    if (!remote.ok()) {
        return Fail(L"cannot reach the list's process");
    }
    const int rows = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    const int top = static_cast<int>(SendMessageW(list, LVM_GETTOPINDEX, 0, 0));
    Print("{\"ok\":true,\"rows\":" + std::to_string(rows) + ",\"top\":" + std::to_string(top) + "}");
    const int end = count < 0 ? rows : (first + count < rows ? first + count : rows);
    for (int i = first; i < end; ++i) {
        const RECT r = RowRect(list, remote, i);
        char rect[128];
        std::snprintf(rect, sizeof rect, ",\"x\":%ld,\"y\":%ld,\"width\":%ld,\"height\":%ld", r.left, r.top,
                      r.right - r.left, r.bottom - r.top);
        Print("{\"row\":" + std::to_string(i) + ",\"col0\":" + Json(RowText(list, remote, i, 0)) +
              ",\"col1\":" + Json(RowText(list, remote, i, 1)) + ",\"col2\":" +
              Json(RowText(list, remote, i, 2)) + rect + ",\"selected\":" +
              (SendMessageW(list, LVM_GETITEMSTATE, i, LVIS_SELECTED) ? "true" : "false") + "}");
    }
    return 0;
}

// --- message boxes ----------------------------------------------------------

struct DialogSearch {
    std::wstring caption;
    HWND found = nullptr;
};

BOOL CALLBACK FindDialogByCaption(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<DialogSearch*>(param);
    wchar_t className[64] = {};
    GetClassNameW(window, className, 64);
    // A message box holds its text in the static 0xFFFF; the check keeps the
    // main window (a dialog with an empty title) from passing for one.
    if (std::wcscmp(className, L"#32770") == 0 && IsWindowVisible(window) &&
        GetDlgItem(window, 0xFFFF) != nullptr && TextOf(window) == search->caption) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

BOOL CALLBACK CollectStaticTexts(HWND child, LPARAM param) {
    wchar_t className[64] = {};
    GetClassNameW(child, className, 64);
    if (_wcsicmp(className, L"Static") == 0) {
        auto* texts = reinterpret_cast<std::wstring*>(param);
        const std::wstring text = TextOf(child);
        if (!text.empty()) {
            *texts += (texts->empty() ? L"" : L"\n") + text;
        }
    }
    return TRUE;
}

HWND FindMessageBox(const std::wstring& caption) {
    DialogSearch search{caption};
    EnumWindows(FindDialogByCaption, reinterpret_cast<LPARAM>(&search));
    return search.found;
}


// --- layout: a window's shape and its controls ----------------------------------

// How many pixels of the rectangle (window coordinates) lie outside the region.
long PixelsOutside(HRGN region, const RECT& r) {
    HRGN box = CreateRectRgnIndirect(&r);
    HRGN outside = CreateRectRgn(0, 0, 0, 0);
    long pixels = 0;
    const int kind = CombineRgn(outside, box, region, RGN_DIFF);
    if (kind == SIMPLEREGION || kind == COMPLEXREGION) {
        std::vector<char> data(GetRegionData(outside, 0, nullptr));
        auto* header = reinterpret_cast<RGNDATA*>(data.data());
        if (!data.empty() && GetRegionData(outside, DWORD(data.size()), header) != 0) {
            const RECT* rects = reinterpret_cast<const RECT*>(header->Buffer);
            for (DWORD i = 0; i < header->rdh.nCount; ++i) {
                pixels += (rects[i].right - rects[i].left) * (rects[i].bottom - rects[i].top);
            }
        }
    }
    DeleteObject(box);
    DeleteObject(outside);
    return pixels;
}

struct LayoutSearch {
    HWND top;
    HRGN shape;  // window coordinates; nullptr when the window has none
    RECT window;
};

BOOL CALLBACK PrintControl(HWND child, LPARAM param) {
    auto* search = reinterpret_cast<LayoutSearch*>(param);
    if (GetParent(child) != search->top || !IsWindowVisible(child)) {
        return TRUE;
    }
    RECT r{};
    GetWindowRect(child, &r);
    OffsetRect(&r, -search->window.left, -search->window.top);
    HRGN whole = CreateRectRgn(0, 0, search->window.right - search->window.left,
                               search->window.bottom - search->window.top);
    const long outside = PixelsOutside(search->shape != nullptr ? search->shape : whole, r);
    DeleteObject(whole);
    char line[200];
    std::snprintf(line, sizeof line,
                  "{\"id\":%d,\"x\":%ld,\"y\":%ld,\"width\":%ld,\"height\":%ld,\"outsideShape\":%ld}",
                  GetDlgCtrlID(child), r.left, r.top, r.right - r.left, r.bottom - r.top, outside);
    Print(line);
    return TRUE;
}

// The window (screen rectangle, whether it has a shape, the DPI) and then each
// visible control: its rectangle in window coordinates and how many of its
// pixels lie outside the window's shape (or its rectangle, when it has none).
int Layout(HWND window) {
    LayoutSearch search{window, CreateRectRgn(0, 0, 0, 0), {}};
    GetWindowRect(window, &search.window);
    const bool shaped = GetWindowRgn(window, search.shape) != ERROR;
    if (!shaped) {
        DeleteObject(search.shape);
        search.shape = nullptr;
    }
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    std::string head = WindowJson(window);
    head.insert(head.size() - 1, std::string(",\"shaped\":") + (shaped ? "true" : "false") + ",\"dpi\":" +
                                     std::to_string(dpi));
    Print(head);
    EnumChildWindows(window, PrintControl, reinterpret_cast<LPARAM>(&search));
    if (search.shape) {
        DeleteObject(search.shape);
    }
    return 0;
}

// --- the notification area ----------------------------------------------------

NOTIFYICONDATAW TrayIconOf(HWND window) {
    NOTIFYICONDATAW icon{};
    icon.cbSize = sizeof icon;
    icon.hWnd = window;
    icon.uID = kTrayIconId;
    return icon;
}

// A change of nothing is taken only for an icon the shell holds (its tooltip
// tool stays after the icon has gone).
bool HasTrayIcon(HWND window) {
    NOTIFYICONDATAW icon = TrayIconOf(window);
    return Shell_NotifyIconW(NIM_MODIFY, &icon) != FALSE;
}

// The shell's tooltip windows: the tray's, which holds each icon's tip and
// rectangle as a tool, and the balloons, with their titles and texts.
BOOL CALLBACK PrintTooltipWindow(HWND window, LPARAM) {
    wchar_t className[64] = {};
    GetClassNameW(window, className, 64);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (_wcsicmp(className, TOOLTIPS_CLASSW) != 0 || pid == GetCurrentProcessId()) {
        return TRUE;
    }
    RemoteBuffer remote(window, 16 * 1024);
    if (!remote.ok()) {
        return TRUE;
    }
    constexpr std::size_t kTextOffset = 1024;
    constexpr int kTextUnits = 4096;
    TTGETTITLE title{};
    title.dwSize = sizeof title;
    title.cch = kTextUnits;
    title.pszTitle = reinterpret_cast<wchar_t*>(static_cast<char*>(remote.address()) + kTextOffset);
    remote.Write(0, &title, sizeof title);
    remote.Write(kTextOffset, L"", sizeof(wchar_t));
    SendMessageW(window, TTM_GETTITLE, 0, reinterpret_cast<LPARAM>(remote.address()));
    std::vector<wchar_t> text(kTextUnits + 1, L'\0');
    remote.Read(kTextOffset, text.data(), kTextUnits * sizeof(wchar_t));
    const bool balloon = (GetWindowLongW(window, GWL_STYLE) & TTS_BALLOON) != 0;
    std::string line = WindowJson(window);
    line.insert(line.size() - 1, std::string(",\"tooltip\":true,\"balloon\":") + (balloon ? "true" : "false") +
                                     ",\"balloonTitle\":" + Json(text.data()));
    Print(line);
    const int tools = static_cast<int>(SendMessageW(window, TTM_GETTOOLCOUNT, 0, 0));
    for (int i = 0; i < tools; ++i) {
        TTTOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        tool.lpszText = title.pszTitle;
        remote.Write(0, &tool, sizeof tool);
        remote.Write(kTextOffset, L"", sizeof(wchar_t));
        if (!SendMessageW(window, TTM_ENUMTOOLSW, i, reinterpret_cast<LPARAM>(remote.address()))) {
            continue;
        }
        remote.Read(0, &tool, sizeof tool);
        std::fill(text.begin(), text.end(), L'\0');
        remote.Read(kTextOffset, text.data(), kTextUnits * sizeof(wchar_t));
        RECT r = tool.rect;
        MapWindowPoints(tool.hwnd, nullptr, reinterpret_cast<POINT*>(&r), 2);
        char rect[128];
        std::snprintf(rect, sizeof rect, ",\"x\":%ld,\"y\":%ld,\"width\":%ld,\"height\":%ld", r.left, r.top,
                      r.right - r.left, r.bottom - r.top);
        Print("{\"tool\":" + std::to_string(i) + ",\"of\":" +
              std::to_string(reinterpret_cast<UINT_PTR>(window)) + ",\"text\":" + Json(text.data()) + rect + "}");
    }
    return TRUE;
}

// How many pixels of a screen rectangle are the red of the unread icon's dot.
int CountRedPixels(int x, int y, int width, int height) {
    HDC screen = GetDC(nullptr);
    int red = 0;
    for (int j = y; j < y + height; ++j) {
        for (int i = x; i < x + width; ++i) {
            const COLORREF c = GetPixel(screen, i, j);
            red += c != CLR_INVALID && GetRValue(c) > 180 && GetGValue(c) < 90 && GetBValue(c) < 90;
        }
    }
    ReleaseDC(nullptr, screen);
    return red;
}

// --- lists of windows, clocks ------------------------------------------------

BOOL CALLBACK PrintTopLevelWindow(HWND window, LPARAM) {
    wchar_t className[64] = {};
    GetClassNameW(window, className, 64);
    const std::wstring title = TextOf(window);
    if (!title.empty() || IsWindowVisible(window)) {
        std::string line = WindowJson(window);
        line.insert(line.size() - 1, ",\"class\":" + Json(className) + ",\"owner\":" +
                                         std::to_string(reinterpret_cast<UINT_PTR>(GetWindow(window, GW_OWNER))));
        Print(line);
    }
    return TRUE;
}

struct TitleCount {
    std::wstring title;
    int count = 0;
};

BOOL CALLBACK CountTitle(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<TitleCount*>(param);
    if (TitleNames(TextOf(window), search->title)) {
        ++search->count;
    }
    return TRUE;
}

// Wall-clock milliseconds since 1970, comparable with the host's clock.
long long UnixMs() {
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER t{};
    t.LowPart = now.dwLowDateTime;
    t.HighPart = now.dwHighDateTime;
    return static_cast<long long>(t.QuadPart / 10000ULL) - 11644473600000LL;
}

double NowMs() {
    LARGE_INTEGER frequency{}, counter{};
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&counter);
    return 1000.0 * static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Polls every `intervalMs` (5 ms unless told) until `ready` holds or the
// time is up; 0 polls as often as the system lets the thread run.
template <typename Ready>
bool WaitUntil(int timeoutMs, Ready ready, DWORD intervalMs = 5) {
    const double end = NowMs() + timeoutMs;
    while (!ready()) {
        if (NowMs() > end) {
            return false;
        }
        Sleep(intervalMs);
    }
    return true;
}

// The unread count at the head of a chat window's title ("(3) 与 ..."), 0
// without one; `rest` is the title without it.
int UnreadCountOf(const std::wstring& title, std::wstring& rest) {
    rest = title;
    if (title.size() < 4 || title[0] != L'(') return 0;
    std::size_t at = 1;
    int count = 0;
    while (at < title.size() && title[at] >= L'0' && title[at] <= L'9') {
        count = count * 10 + (title[at++] - L'0');
    }
    if (at == 1 || at + 1 >= title.size() || title[at] != L')' || title[at + 1] != L' ') return 0;
    rest = title.substr(at + 2);
    return count;
}

// The time one full redraw of a window takes, from invalidation to the end of
// its painting, as the median of several.
int PaintTime(HWND window, int repetitions) {
    std::vector<double> times;
    DWORD_PTR ignored = 0;
    for (int i = 0; i < repetitions; ++i) {
        SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &ignored);  // idle first
        const double start = NowMs();
        RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &ignored);
        times.push_back(NowMs() - start);
    }
    std::sort(times.begin(), times.end());
    char line[160];
    std::snprintf(line, sizeof line, "{\"ok\":true,\"medianMs\":%.3f,\"minMs\":%.3f,\"maxMs\":%.3f}",
                  times[times.size() / 2], times.front(), times.back());
    Print(line);
    return 0;
}

// For `duration` ms, every 50 ms: how long each of the named windows (those
// that exist then) takes to answer a message, as a user's click would wait.
int Responsiveness(int durationMs, const std::vector<std::wstring>& names) {
    const double end = NowMs() + durationMs;
    double longest = 0;
    int samples = 0;
    while (NowMs() < end) {
        for (const std::wstring& name : names) {
            HWND w = FindNamedWindow(name);
            if (w == nullptr) {
                continue;
            }
            DWORD_PTR ignored = 0;
            const double start = NowMs();
            SendMessageTimeoutW(w, WM_NULL, 0, 0, SMTO_NORMAL, 30000, &ignored);
            longest = std::max(longest, NowMs() - start);
            ++samples;
        }
        Sleep(50);
    }
    char line[128];
    std::snprintf(line, sizeof line, "{\"ok\":true,\"longestMs\":%.1f,\"samples\":%d}", longest, samples);
    Print(line);
    return 0;
}


// --- commands ----------------------------------------------------------------

int Run(const std::vector<std::wstring>& args) {
    if (args.empty()) {
        return Fail(L"no command");
    }
    const std::wstring& command = args[0];
    auto window = [&](std::size_t i) { return i < args.size() ? FindNamedWindow(args[i]) : nullptr; };
    auto number = [&](std::size_t i) { return i < args.size() ? _wtoi(args[i].c_str()) : 0; };

    if (command == L"window") {  // window NAME
        HWND w = window(1);
        return w != nullptr ? (Print(WindowJson(w)), 0) : Fail(L"no such window");
    }
    if (command == L"text") {  // text NAME CONTROL-ID
        HWND w = window(1);
        HWND control = w != nullptr ? GetDlgItem(w, number(2)) : nullptr;
        if (control == nullptr) {
            return Fail(L"no such control");
        }
        Print("{\"ok\":true,\"text\":" + Json(TextOf(control)) + ",\"visible\":" +
              (IsWindowVisible(control) ? "true" : "false") + ",\"enabled\":" +
              (IsWindowEnabled(control) ? "true" : "false") + "," + RectJson(control) + "}");
        return 0;
    }
    if (command == L"char-at") {  // char-at NAME CONTROL-ID INDEX: where a rich edit draws that UTF-16 unit, on the screen
        HWND w = window(1);
        HWND control = w != nullptr ? GetDlgItem(w, number(2)) : nullptr;
        RemoteBuffer remote(control, sizeof(POINTL));
        if (control == nullptr || !remote.ok()) {
            return Fail(L"no such control");
        }
        SendMessageW(control, EM_POSFROMCHAR, reinterpret_cast<WPARAM>(remote.address()), number(3));
        POINTL at{};
        remote.Read(0, &at, sizeof at);
        POINT screen{at.x, at.y};
        ClientToScreen(control, &screen);
        Print("{\"ok\":true,\"x\":" + std::to_string(screen.x) + ",\"y\":" + std::to_string(screen.y) + "}");
        return 0;
    }
    if (command == L"selection") {  // selection NAME CONTROL-ID: an edit's selection (both below 65,536)
        HWND w = window(1);
        HWND control = w != nullptr ? GetDlgItem(w, number(2)) : nullptr;
        if (control == nullptr) {
            return Fail(L"no such control");
        }
        const DWORD packed = DWORD(SendMessageW(control, EM_GETSEL, 0, 0));
        Print("{\"ok\":true,\"start\":" + std::to_string(LOWORD(packed)) + ",\"end\":" +
              std::to_string(HIWORD(packed)) + "}");
        return 0;
    }
    if (command == L"set-text") {  // set-text NAME CONTROL-ID TEXT
        HWND w = window(1);
        HWND control = w != nullptr ? GetDlgItem(w, number(2)) : nullptr;
        if (control == nullptr || args.size() < 4) {
            return Fail(L"no such control");
        }
        const std::wstring text = args[3].rfind(L"hex:", 0) == 0 ? FromHexUtf8(args[3].substr(4)) : args[3];
        const long long setAt = UnixMs();
        SendMessageW(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
        Print("{\"ok\":true,\"setUnixMs\":" + std::to_string(setAt) + "}");
        return 0;
    }
    if (command == L"command") {  // command NAME CONTROL-ID: the control's click, posted
        HWND w = window(1);
        if (w == nullptr) {
            return Fail(L"no such window");
        }
        HWND control = GetDlgItem(w, number(2));
        PostMessageW(w, WM_COMMAND, MAKEWPARAM(number(2), BN_CLICKED), reinterpret_cast<LPARAM>(control));
        Print("{\"ok\":true}");
        return 0;
    }
    if (command == L"post") {  // post NAME MESSAGE WPARAM LPARAM
        HWND w = window(1);
        if (w == nullptr) {
            return Fail(L"no such window");
        }
        PostMessageW(w, static_cast<UINT>(number(2)), static_cast<WPARAM>(number(3)),
                     static_cast<LPARAM>(number(4)));
        Print("{\"ok\":true,\"postedAt\":" + UnixSeconds() + "}");
        return 0;
    }
    if (command == L"scroll-top") {  // scroll-top NAME CONTROL-ID TIMES: the control's scroll bar pressed to its top, TIMES times
        HWND w = window(1);
        HWND control = w != nullptr ? GetDlgItem(w, number(2)) : nullptr;
        if (control == nullptr) {
            return Fail(L"no such control");
        }
        for (int i = 0; i < number(3); ++i) {
            DWORD_PTR ignored = 0;
            SendMessageTimeoutW(control, WM_VSCROLL, SB_TOP, 0, SMTO_NORMAL, 30000, &ignored);
        }
        Print("{\"ok\":true}");
        return 0;
    }
    if (command == L"tray-click") {  // the notification icon's left click, as the shell sends it
        HWND w = window(1);
        if (w == nullptr) {
            return Fail(L"no such window");
        }
        PostMessageW(w, WM_TRAY_ICON, kTrayIconId, WM_LBUTTONDOWN);
        Print("{\"ok\":true}");
        return 0;
    }
    if (command == L"shell-restart") {  // shell-restart NAME: the shell started anew, without the window's icon
        HWND w = window(1);
        if (w == nullptr) {
            return Fail(L"no such window");
        }
        NOTIFYICONDATAW icon = TrayIconOf(w);
        const bool removed = Shell_NotifyIconW(NIM_DELETE, &icon) != FALSE && !HasTrayIcon(w);
        DWORD_PTR answer = 0;
        SendMessageTimeoutW(HWND_BROADCAST, RegisterWindowMessageW(L"TaskbarCreated"), 0, 0, SMTO_ABORTIFHUNG,
                            5000, &answer);
        Print(std::string("{\"ok\":true,\"removed\":") + (removed ? "true" : "false") + "}");
        return 0;
    }
    if (command == L"tray-icon") {  // tray-icon NAME: whether the shell holds the window's icon
        HWND w = window(1);
        if (w == nullptr) {
            return Fail(L"no such window");
        }
        Print(std::string("{\"ok\":true,\"present\":") + (HasTrayIcon(w) ? "true" : "false") + "}");
        return 0;
    }
    if (command == L"show-row") {  // show-row ROW: the list scrolls until the row is in view
        HWND w = FindNamedWindow(L"main");
        HWND list = w != nullptr ? GetDlgItem(w, kContactListId) : nullptr;
        if (list == nullptr) {
            return Fail(L"no contact list");
        }
        SendMessageW(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(number(1)), FALSE);
        Print("{\"ok\":true,\"top\":" + std::to_string(SendMessageW(list, LVM_GETTOPINDEX, 0, 0)) + "}");
        return 0;
    }
    if (command == L"responsive") {  // responsive DURATION-MS NAME...: the longest answer of the named windows
        return Responsiveness(number(1), std::vector<std::wstring>(args.begin() + std::min<std::size_t>(2, args.size()), args.end()));
    }
    if (command == L"rows") {  // rows [FIRST [COUNT]]
        HWND w = FindNamedWindow(L"main");
        if (w == nullptr) {
            return Fail(L"no main window");
        }
        return ListRows(w, args.size() > 1 ? number(1) : 0, args.size() > 2 ? number(2) : -1);
    }
    if (command == L"message-box") {  // message-box CAPTION [BUTTON-ID]
        HWND box = args.size() > 1 ? FindMessageBox(args[1]) : nullptr;
        if (box == nullptr) {
            return Fail(L"no such message box");
        }
        std::wstring texts;
        EnumChildWindows(box, CollectStaticTexts, reinterpret_cast<LPARAM>(&texts));
        HWND owner = GetWindow(box, GW_OWNER);
        std::string posted;
        if (args.size() > 2) {
            HWND button = GetDlgItem(box, number(2));
            PostMessageW(box, WM_COMMAND, MAKEWPARAM(number(2), BN_CLICKED), reinterpret_cast<LPARAM>(button));
            posted = ",\"postedAt\":" + UnixSeconds();
        }
        Print("{\"ok\":true,\"text\":" + Json(texts) + ",\"owner\":" +
              std::to_string(reinterpret_cast<UINT_PTR>(owner)) + posted + "}");
        return 0;
    }
    if (command == L"clipboard") {  // the clipboard's text
        std::wstring text;
        if (OpenClipboard(nullptr)) {
            if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
                text = static_cast<const wchar_t*>(GlobalLock(data));
                GlobalUnlock(data);
            }
            CloseClipboard();
        }
        Print("{\"ok\":true,\"text\":" + Json(text) + "}");
        return 0;
    }
    if (command == L"layout") {  // layout NAME
        HWND w = window(1);
        return w != nullptr ? Layout(w) : Fail(L"no such window");
    }
    if (command == L"tooltips") {  // the shell's tooltip windows and their tools
        EnumWindows(PrintTooltipWindow, 0);
        Print("{\"ok\":true,\"end\":true}");
        return 0;
    }
    if (command == L"focus") {  // focus NAME: the active window and keyboard focus of the window's thread
        HWND w = window(1);
        GUITHREADINFO info{};
        info.cbSize = sizeof info;
        if (w == nullptr || !GetGUIThreadInfo(GetWindowThreadProcessId(w, nullptr), &info)) {
            return Fail(L"no such window");
        }
        Print("{\"ok\":true,\"active\":" + std::to_string(reinterpret_cast<UINT_PTR>(info.hwndActive)) +
              ",\"focus\":" + std::to_string(reinterpret_cast<UINT_PTR>(info.hwndFocus)) + ",\"focusId\":" +
              std::to_string(info.hwndFocus != nullptr ? GetDlgCtrlID(info.hwndFocus) : 0) + "}");
        return 0;
    }
    if (command == L"red-pixels") {  // red-pixels X Y WIDTH HEIGHT: of the screen
        Print("{\"ok\":true,\"red\":" + std::to_string(CountRedPixels(number(1), number(2), number(3), number(4))) +
              "}");
        return 0;
    }
    if (command == L"windows") {  // every top-level window with a title or visible
        EnumWindows(PrintTopLevelWindow, 0);
        Print("{\"ok\":true,\"end\":true}");
        return 0;
    }
    if (command == L"count") {  // count TITLE: top-level windows of this title (a count in front or not)
        TitleCount search{args.size() > 1 ? args[1] : L""};
        EnumWindows(CountTitle, reinterpret_cast<LPARAM>(&search));
        Print("{\"ok\":true,\"count\":" + std::to_string(search.count) + "}");
        return 0;
    }
    if (command == L"foreground") {
        HWND w = GetForegroundWindow();
        return w != nullptr ? (Print(WindowJson(w)), 0) : Fail(L"no foreground window");
    }
    if (command == L"wait-window") {  // wait-window NAME TIMEOUT-MS: until it is visible
        HWND found = nullptr;
        const bool ok = WaitUntil(number(2), [&] {
            found = window(1);
            return found != nullptr && IsWindowVisible(found);
        });
        if (!ok) {
            return Fail(L"window did not show");
        }
        Print("{\"ok\":true,\"unixMs\":" + std::to_string(UnixMs()) + "}");
        return 0;
    }
    if (command == L"wait-code") {  // wait-code NAME TIMEOUT-MS: until the window shows its QR code
        // The picture takes the code's own size, a square; the empty control
        // is not one. When the window itself showed is told as well.
        long long windowShown = 0;
        const bool ok = WaitUntil(number(2), [&] {
            HWND w = window(1);
            const bool visible = w != nullptr && IsWindowVisible(w);
            if (visible && windowShown == 0) {
                windowShown = UnixMs();
            }
            HWND picture = visible ? GetDlgItem(w, IDC_QR_PICTURE) : nullptr;
            RECT r{};
            return picture != nullptr && GetClientRect(picture, &r) && r.right > 0 && r.right == r.bottom;
        });
        if (!ok) {
            return Fail(L"no code shown");
        }
        Print("{\"ok\":true,\"unixMs\":" + std::to_string(UnixMs()) + ",\"windowUnixMs\":" +
              std::to_string(windowShown) + "}");
        return 0;
    }
    if (command == L"wait-text") {  // wait-text NAME CONTROL-ID TEXT TIMEOUT-MS: until the control's text holds TEXT
        const std::wstring wanted = args.size() > 3 && args[3].rfind(L"hex:", 0) == 0 ? FromHexUtf8(args[3].substr(4))
                                                                                    : (args.size() > 3 ? args[3] : L"");
        const bool ok = WaitUntil(number(4), [&] {
            HWND w = window(1);
            HWND control = w != nullptr ? GetDlgItem(w, number(2)) : nullptr;
            return control != nullptr && TextOf(control).find(wanted) != std::wstring::npos;
        });
        if (!ok) {
            return Fail(L"the text did not come");
        }
        Print("{\"ok\":true,\"unixMs\":" + std::to_string(UnixMs()) + "}");
        return 0;
    }
    if (command == L"close-when") {  // close-when TIMEOUT-MS NAME TITLE [NAME TITLE...]
        // WM_CLOSE to each named window the moment its title reads TITLE, or
        // the same title with a higher unread count (a batch can be handed
        // over between two looks), so that the close meets what is still on
        // its way to that window. The title of another process's window
        // comes from the system, not from the window's thread, which the
        // watching must not hold up; it is read as often as this thread may
        // run. The windows are the ones open when it starts; it tells when it
        // watches, so that what it waits for may come only after.
        struct Watched {
            HWND window;
            std::wstring title;  // without its count
            int count;
            bool closed;
        };
        std::vector<Watched> watched;
        std::string handles;
        for (std::size_t i = 2; i + 1 < args.size(); i += 2) {
            HWND w = window(i);
            if (w == nullptr) {
                return Fail(L"no such window");
            }
            const std::wstring& arg = args[i + 1];
            Watched entry{w, L"", 0, false};
            entry.count = UnreadCountOf(arg.rfind(L"hex:", 0) == 0 ? FromHexUtf8(arg.substr(4)) : arg, entry.title);
            watched.push_back(entry);
            handles += (handles.empty() ? "" : ",") + std::to_string(reinterpret_cast<UINT_PTR>(w));
        }
        if (watched.empty()) {
            return Fail(L"no window to watch");
        }
        Print("{\"ok\":true,\"watching\":[" + handles + "]}");
        const bool ok = WaitUntil(
            number(1),
            [&] {
                bool all = true;
                for (Watched& w : watched) {
                    wchar_t title[256] = {};
                    std::wstring rest;
                    if (!w.closed && GetWindowTextW(w.window, title, 256) > 0 &&
                        UnreadCountOf(title, rest) >= w.count && rest == w.title) {
                        PostMessageW(w.window, WM_CLOSE, 0, 0);
                        w.closed = true;
                    }
                    all = all && w.closed;
                }
                return all;
            },
            0);
        if (!ok) {
            return Fail(L"the title did not come");
        }
        Print("{\"ok\":true,\"closed\":[" + handles + "]}");
        return 0;
    }
    if (command == L"wait-items") {  // wait-items NAME CONTROL-ID N TIMEOUT-MS: until a list view holds N rows
        auto items = [&] {
            HWND w = window(1);
            HWND list = w != nullptr ? GetDlgItem(w, number(2)) : nullptr;
            return list != nullptr ? static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)) : -1;
        };
        if (!WaitUntil(number(4), [&] { return items() >= number(3); })) {
            return Fail(L"the list did not fill");
        }
        Print("{\"ok\":true,\"unixMs\":" + std::to_string(UnixMs()) + "}");
        return 0;
    }
    if (command == L"wait-rows") {  // wait-rows N TIMEOUT-MS: until the list holds N rows, then 1003 is set
        HWND main = nullptr;
        auto rows = [&] {
            main = FindNamedWindow(L"main");
            HWND list = main != nullptr ? GetDlgItem(main, kContactListId) : nullptr;
            return list != nullptr ? static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)) : -1;
        };
        if (!WaitUntil(number(2), [&] { return rows() >= number(1); })) {
            return Fail(L"the list did not fill");
        }
        const long long filled = UnixMs();
        const bool named = WaitUntil(number(2), [&] { return !TextOf(GetDlgItem(main, IDC_NICKNAME)).empty(); });
        Print("{\"ok\":true,\"filledUnixMs\":" + std::to_string(filled) + ",\"profileUnixMs\":" +
              (named ? std::to_string(UnixMs()) : std::string("null")) + "}");
        return 0;
    }
    if (command == L"paint-time") {  // paint-time NAME CONTROL-ID REPETITIONS
        HWND w = window(1);
        HWND target = w != nullptr && number(2) != 0 ? GetDlgItem(w, number(2)) : w;
        if (target == nullptr) {
            return Fail(L"no such window");
        }
        return PaintTime(target, number(3) > 0 ? number(3) : 5);
    }
    if (command == L"gdi-self-check") {  // the table count of this process around 100 new brushes; the kinds of one of each
        const long before = GdiObjectCount(GetCurrentProcess());
        std::vector<HBRUSH> brushes;
        for (int i = 0; i < 100; ++i) {
            brushes.push_back(CreateSolidBrush(RGB(i, 0, 0)));
        }
        const long after = GdiObjectCount(GetCurrentProcess());
        for (HBRUSH b : brushes) {
            DeleteObject(b);
        }
        const long deleted = GdiObjectCount(GetCurrentProcess());
        // One object of each kind, made twice: the first time also makes
        // what the screen's DC brings once.
        std::string kinds;  // what each kind made adds the second time: one of each is right
        for (int round = 0; round < 2; ++round) {
            const auto kindsBefore = GdiObjectsByKind(GetCurrentProcess());
            HDC screen = GetDC(nullptr);
            BITMAPINFO dib{};
            dib.bmiHeader = {sizeof dib.bmiHeader, 4, 4, 1, 32, BI_RGB};
            void* bits = nullptr;
            const LOGPALETTE palette{0x300, 1, {{0, 0, 0, 0}}};
            const HGDIOBJ made[] = {CreateCompatibleDC(screen), CreateCompatibleBitmap(screen, 4, 4),
                                    CreateDIBSection(screen, &dib, DIB_RGB_COLORS, &bits, nullptr, 0),
                                    CreateBitmap(4, 4, 1, 1, nullptr), CreatePalette(&palette),
                                    CreateFontW(12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, L"Tahoma"),
                                    CreateSolidBrush(0), CreatePen(PS_SOLID, 1, 0), CreateRectRgn(0, 0, 1, 1)};
            ReleaseDC(nullptr, screen);
            kinds.clear();
            for (const auto& [kind, n] : GdiObjectsByKind(GetCurrentProcess())) {
                const auto was = kindsBefore.find(kind);
                const long added = n - (was == kindsBefore.end() ? 0 : was->second);
                if (added != 0) {
                    kinds += (kinds.empty() ? "\"" : ",\"") + kind + "\":" + std::to_string(added);
                }
            }
            DeleteDC(static_cast<HDC>(made[0]));
            for (std::size_t i = 1; i < std::size(made); ++i) {
                DeleteObject(made[i]);
            }
        }
        Print("{\"ok\":true,\"before\":" + std::to_string(before) + ",\"after\":" + std::to_string(after) +
              ",\"deleted\":" + std::to_string(deleted) + ",\"kinds\":{" + kinds + "}}");
        return 0;
    }
    if (command == L"gdi-first-use") {
        for (const std::string& line : GdiFirstUse()) {
            Print(line);
        }
        return 0;
    }
    if (command == L"heap-use") {  // heap-use NAME: committed, in use and free of each heap of the window's process, and its private committed bytes at that moment
        HWND w = window(1);
        if (w == nullptr) {
            return Fail(L"no such window");
        }
        DWORD pid = 0;
        GetWindowThreadProcessId(w, &pid);
        const HeapUseOfProcess use = HeapUseOf(pid, BesideThisProgram(L"heap_walk.dll"));
        if (use.heaps.empty()) {
            return Fail(L"the heaps could not be read");
        }
        std::string list;
        for (const HeapUse& heap : use.heaps) {
            list += std::string(list.empty() ? "" : ",") + "{\"committed\":" + std::to_string(heap.committed) +
                    ",\"inUse\":" + std::to_string(heap.inUse) + ",\"free\":" + std::to_string(heap.free) + "}";
        }
        Print("{\"ok\":true,\"heaps\":[" + list + "],\"privateCommitted\":" + std::to_string(use.privateCommitted) +
              "}");
        return 0;
    }
    if (command == L"resources") {  // resources NAME: GDI objects and handles (both by kind too), USER objects and memory of the window's process
        HWND w = window(1);
        if (w == nullptr) {
            return Fail(L"no such window");
        }
        DWORD pid = 0;
        GetWindowThreadProcessId(w, &pid);
        HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid);
        const DWORD gdi = GetGuiResources(process, GR_GDIOBJECTS);
        const long gdiTable = GdiObjectCount(process);
        std::string kinds;
        for (const auto& [kind, n] : GdiObjectsByKind(process)) {
            kinds += (kinds.empty() ? "\"" : ",\"") + kind + "\":" + std::to_string(n);
        }
        const DWORD user = GetGuiResources(process, GR_USEROBJECTS);
        DWORD counted = 0;
        GetProcessHandleCount(process, &counted);
        const long handles = counted > 0 ? static_cast<long>(counted) : HandleCount(pid);
        // By kind, and the names of those that have one (a key's or file's
        // path, a thread's id), each kind's names sorted.
        std::map<std::string, long> byKind;
        std::map<std::string, std::vector<std::string>> names;
        for (const OpenHandle& handle : HandlesOfProcess(pid)) {
            ++byKind[handle.kind];
            if (!handle.name.empty()) {
                names[handle.kind].push_back(handle.name);
            }
        }
        std::string handleKinds;
        for (const auto& [kind, n] : byKind) {
            handleKinds += (handleKinds.empty() ? "\"" : ",\"") + EscapeJsonString(kind) + "\":" + std::to_string(n);
        }
        std::string handleNames;
        for (auto& [kind, list] : names) {
            std::sort(list.begin(), list.end());
            std::string items;
            for (const std::string& name : list) {
                items += (items.empty() ? "\"" : ",\"") + EscapeJsonString(name) + "\"";
            }
            handleNames += (handleNames.empty() ? "\"" : ",\"") + EscapeJsonString(kind) + "\":[" + items + "]";
        }
        PROCESS_MEMORY_COUNTERS_EX memory{};
        memory.cb = sizeof memory;
        GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory), sizeof memory);
        const CommittedMemory committed = CommittedMemoryOf(process);
        CloseHandle(process);
        std::string allocations;
        for (const auto& [base, bytes] : committed.privateByAllocation) {
            allocations += (allocations.empty() ? "\"" : ",\"") + std::to_string(base) + "\":" + std::to_string(bytes);
        }
        Print("{\"ok\":true,\"pid\":" + std::to_string(pid) + ",\"gdi\":" + std::to_string(gdi) +
              ",\"gdiTable\":" + std::to_string(gdiTable) + ",\"gdiKinds\":{" + kinds + "}" +
              ",\"user\":" + std::to_string(user) +
              ",\"handles\":" + std::to_string(handles) +
              ",\"handleKinds\":{" + handleKinds + "},\"handleNames\":{" + handleNames + "}" +
              ",\"privateBytes\":" +
              std::to_string(memory.PrivateUsage) + ",\"workingSet\":" + std::to_string(memory.WorkingSetSize) +
              ",\"committedPrivate\":" + std::to_string(committed.privateBytes) +
              ",\"committedMapped\":" + std::to_string(committed.mappedBytes) +
              ",\"committedImage\":" + std::to_string(committed.imageBytes) +
              ",\"committedByAllocation\":{" + allocations + "}}");
        return 0;
    }
    return Fail(L"unknown command");
}

// Windows inside `wine explorer /desktop=NAME` are seen only from that desktop.
// The wait commands start before the program and so wait for the desktop too.
void JoinDesktop(const std::wstring& name, int timeoutMs) {
    HDESK desktop = nullptr;
    WaitUntil(timeoutMs, [&] {
        desktop = OpenDesktopW(name.c_str(), 0, FALSE, GENERIC_ALL);
        return desktop != nullptr;
    });
    if (desktop != nullptr) {
        SetThreadDesktop(desktop);
    }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    // Rectangles as they are on the screen, at any DPI: an unaware process
    // would be given them scaled to 96 DPI.
    SetProcessDPIAware();
    std::vector<std::wstring> args(argv + 1, argv + argc);
    if (args.size() >= 2 && args[0] == L"--desktop") {
        const bool waits = args.size() > 3 && args[2].rfind(L"wait-", 0) == 0;
        const bool watches = args.size() > 3 && args[2] == L"responsive";  // as long as it watches
        JoinDesktop(args[1], waits ? _wtoi(args.back().c_str()) : watches ? _wtoi(args[3].c_str()) : 0);
        args.erase(args.begin(), args.begin() + 2);
    }
    return Run(args);
}
