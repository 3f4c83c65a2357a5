// One copy per program folder: the folder is held once however its path is
// written, and a later start finds the holder's window by its mark alone.
#include <gtest/gtest.h>

#include <vector>

#include "app/single_copy.h"
#include "temp_program_folder.h"
#include "test_windows.h"

namespace {

std::string Lowered(std::string text) {
    for (char& c : text) c = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return text;
}

// The 8.3 form of a path, or the path itself where the system has none.
std::string ShortForm(const std::string& path) {
    const std::wstring wide = Gb18030ToWide(path);
    std::vector<wchar_t> buffer(MAX_PATH * 4, L'\0');
    const DWORD length = GetShortPathNameW(wide.c_str(), buffer.data(), DWORD(buffer.size()));
    return length > 0 && length < buffer.size() ? WideToGb18030(std::wstring(buffer.data(), length)) : path;
}

std::vector<HWND> g_asked;  // the windows that were asked to come forward

LRESULT CALLBACK CountAnotherCopy(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == AnotherCopyStartedMessage()) {
        g_asked.push_back(window);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

TEST(SingleCopy, AFolderIsHeldOnceHoweverItsPathIsWritten) {
    CTempProgramFolder folder("Vesk-Single-Copy-Folder");
    const std::string path = folder.File("");
    ASSERT_TRUE(HoldProgramFolder(path));
    const std::string writings[] = {path, Lowered(path), path.substr(0, path.size() - 1), ShortForm(path)};
    for (const std::string& writing : writings) {
        EXPECT_FALSE(HoldProgramFolder(writing)) << writing;
    }
    EXPECT_TRUE(HoldProgramFolder(folder.File("chat\\"))) << "another folder is free";
}

// Only the window marked for the folder is asked, not another program's
// window with the same title, class or none.
TEST(SingleCopy, ALaterStartAsksTheMarkedWindowOfItsFolderOnly) {
    CTempProgramFolder folder;
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = CountAnotherCopy;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"VeskSingleCopyTest";
    RegisterClassW(&windowClass);
    const auto create = [&] {
        return CreateWindowExW(0, windowClass.lpszClassName, L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                               windowClass.hInstance, nullptr);
    };
    HWND unmarked = create();
    HWND otherFolder = create();
    HWND marked = create();
    MarkProgramFolderWindow(otherFolder, folder.File("chat\\"));
    MarkProgramFolderWindow(marked, folder.File(""));

    g_asked.clear();
    ASSERT_TRUE(BringHolderForward(Lowered(folder.File(""))));
    PumpUntil([] { return false; }, 200);  // everything posted has come
    EXPECT_EQ(g_asked, std::vector<HWND>{marked});
    for (HWND window : {unmarked, otherFolder, marked}) DestroyWindow(window);
}
