#include "directory/row_model.h"

#include <gtest/gtest.h>

namespace {

struct SplitCase {
    const char* column0;
    const char* nickname;
    const char* remark;
    const char* displayName;
};

TEST(RowModel, SplitsColumn0AndPicksTheDisplayName) {
    const SplitCase cases[] = {
        {"Alice||||", "Alice", "", "Alice"},
        {"Alice||||Boss", "Alice", "Boss", "Boss"},
        {"||||Boss", "", "Boss", "Boss"},
        {"||||", "", "", ""},
        {"", "", "", ""},
        // Without the separator the nickname part is empty and the text is the remark part.
        {"plain", "", "plain", "plain"},
        // A nickname holding "||||" is cut at its first one; the rest goes with the remark.
        {"a||||b||||r", "a", "b||||r", "b||||r"},
        // Every (nickname + "||||") is removed, not only the first.
        {"x||||x||||y", "x", "y", "y"},
        // 0x81 0x7C is one GBK character ending in '|': the separator starts after it.
        {"\x81|||||r", "\x81|", "r", "r"},
    };
    for (const SplitCase& c : cases) {
        const RowNames names = SplitColumn0(c.column0);
        EXPECT_EQ(names.nickname, c.nickname) << c.column0;
        EXPECT_EQ(names.remark, c.remark) << c.column0;
        EXPECT_EQ(RowDisplayName(c.column0), c.displayName) << c.column0;
    }
}

TEST(RowModel, Column0RoundTripsNicknameAndRemark) {
    const std::string column0 = MakeColumn0("昵称", "备注");
    EXPECT_EQ(column0, "昵称||||备注");
    EXPECT_EQ(SplitColumn0(column0).nickname, "昵称");
    EXPECT_EQ(RowDisplayName(column0), "备注");
}

TEST(RowModel, ChatWindowTitleIsGbkWithSingleSpaces) {
    EXPECT_EQ(ChatWindowTitle("Bob"), "\xD3\xEB Bob \xCE\xA2\xD0\xC5");
}

// A chat window of an ended session finds its contact's row in the new list.
TEST(RowModel, AContactIsFoundAgainByUserNameThenUinAndNameThenUin) {
    const std::vector<RowContact> rows = {
        {"@new-a", "1001", "小明"}, {"@twin-1", "1002", "红姐"}, {"@twin-2", "1002", "阿强"}, {"@same", "1003", "老王"},
    };
    struct Case {
        const char* what;
        RowContact contact;
        int row;
    };
    const Case cases[] = {
        {"the same user name wins over everything", {"@same", "1001", "小明"}, 3},
        {"a new user name: the same Uin and display name", {"@old-2", "1002", "阿强"}, 2},
        {"a new user name and a new name: the first row of the Uin", {"@old", "1002", "改名了"}, 1},
        {"a contact that is gone", {"@old", "9999", "小明"}, -1},
        {"a window without a Uin matches by user name only", {"@old", "", "小明"}, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FindContactAgain(rows, c.contact), c.row) << c.what;
    }
    EXPECT_EQ(FindContactAgain({}, {"@a", "1", "x"}), -1);
}

}  // namespace
