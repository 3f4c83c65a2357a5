// A program folder whose name the system's code page cannot hold (Chinese on
// a Western system, accents on a Chinese one, emoji on both): every file of
// the program is still written, read, replaced and removed there. The stage
// runs this under code page 936 and under 1252.
#include "directory/contact_directory.h"
#include "history/chat_history.h"
#include "platform/file_system.h"
#include "files/file_io.h"
#include "ui/image_file.h"

#include "fixture_ids.h"
#include "temp_program_folder.h"
#include "test_windows.h"

#include <gtest/gtest.h>

TEST(FileNames, AProgramFolderNamedBeyondTheCodePageHoldsEveryFile) {
    CTempProgramFolder folder("vesk-文件夹-é-🐱");
    std::string bytes;

    ASSERT_TRUE(WriteWholeFile(folder.File("contact.dat"), "联系人 🐱"));
    ASSERT_TRUE(ReadWholeFile(folder.File("contact.dat"), bytes));
    EXPECT_EQ(bytes, "联系人 🐱");
    ASSERT_TRUE(WriteWholeFile(folder.File("contact.new"), "新"));
    ASSERT_TRUE(MoveFileOver(folder.File("contact.new"), folder.File("contact.dat")));
    ASSERT_TRUE(ReadWholeFile(folder.File("contact.dat"), bytes));
    EXPECT_EQ(bytes, "新");

    ASSERT_TRUE(AppendChatHistory("7", false, "徐雨萱🐱（2026-1-2 3:4:5）", "喵 😀"));
    EXPECT_TRUE(folder.Exists("chat\\7.rec"));
    ASSERT_EQ(LoadChatHistory("7").size(), 1u);
    EXPECT_EQ(LoadChatHistory("7")[0].text, "喵 😀");
    DeleteChatHistory("7");
    EXPECT_FALSE(folder.Exists("chat\\7.rec"));

    ASSERT_TRUE(MakeDirectory(folder.File("heads")));
    ASSERT_TRUE(WriteWholeFile(folder.File("heads\\1.jpg"), ResourceBytes(IDR_HEAD_BLUE_JPG, MAKEINTRESOURCEA(10))));
    CImageFile head;
    ASSERT_TRUE(head.Load(folder.File("heads\\1.jpg")));
    EXPECT_EQ(head.GetWidth(), 64);
    EXPECT_TRUE(RemoveFile(folder.File("heads\\1.jpg")));
    EXPECT_FALSE(folder.Exists("heads\\1.jpg"));
}

// The program finds its own folder by the exe's UTF-16 path.
TEST(FileNames, ExecutablePathIsTheWholeUtf16Path) {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    EXPECT_EQ(Gb18030ToWide(ExecutablePath()), std::wstring(path));
}

// Keys that Windows would take for a device or refuse still store their
// histories, each in its own file, and "mine" never takes the own head image.
TEST(FileNames, UnsafeKeysStoreTheirHistoriesInFilesOfTheirOwn) {
    CTempProgramFolder folder("vesk-keys");
    const char* const keys[] = {"NUL", "con", "COM1", "lpt9.txt", "aux", "a<b>c", "x:y", "q?*|\"", "mine", "end."};
    for (const char* key : keys) {
        ASSERT_TRUE(AppendChatHistory(key, false, "h（2016-3-9 8:5:1）", key)) << key;
    }
    for (const char* key : keys) {
        const auto records = LoadChatHistory(key);
        ASSERT_EQ(records.size(), 1u) << key;
        EXPECT_EQ(records[0].text, key);
    }
    EXPECT_NE(HeadImagePath("mine"), folder.File("heads\\mine.jpg"));
}
