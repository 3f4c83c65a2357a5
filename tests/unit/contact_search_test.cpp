// Finding a contact by typing: pinyin initials of GB2312's first level, text
// anywhere in a name, Latin in either case, and the next matching row.
#include "directory/contact_search.h"
#include "directory/row_model.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(ContactSearch, PinyinInitialsAtTheTableBoundaries) {
    struct Case {
        const char* character;
        char initial;
    };
    const Case cases[] = {
        {"啊", 'a'}, {"澳", 'a'}, {"芭", 'b'}, {"擦", 'c'}, {"搭", 'd'}, {"蛾", 'e'}, {"发", 'f'}, {"噶", 'g'},
        {"哈", 'h'}, {"击", 'j'}, {"喀", 'k'}, {"垃", 'l'}, {"妈", 'm'}, {"拿", 'n'}, {"哦", 'o'}, {"啪", 'p'},
        {"期", 'q'}, {"然", 'r'}, {"撒", 's'}, {"塌", 't'}, {"挖", 'w'}, {"昔", 'x'}, {"压", 'y'}, {"匝", 'z'},
        {"座", 'z'},   // the last first-level character
        {"赵", 'z'}, {"娟", 'j'}, {"林", 'l'}, {"涛", 't'},
        {"亍", 0},     // second level: not ordered by pinyin
        {"\xB0\xA0", 0},  // 0xB0A0 lies before the first level
        {"a", 0}, {"\x81\x30\x81\x30", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PinyinInitial(c.character, 0), c.initial) << c.character;
    }
}

TEST(ContactSearch, RowsMatchByTextOrByInitials) {
    struct Case {
        const char* what;
        std::string nickname, remark, typed;
        bool matches;
    };
    const Case cases[] = {
        {"initials", "赵娟", "", "zj", true},
        {"initials, upper case typed", "赵娟", "", "ZJ", true},
        {"the first initial", "赵娟", "", "z", true},
        {"a character of the name", "赵娟", "", "赵", true},
        {"text inside the name", "老赵娟", "", "赵娟", true},
        {"initials start the name only", "老赵娟", "", "zj", false},
        {"the remark name's initials", "Mia", "房东超", "fdc", true},
        {"the nickname beside a remark name", "Mia", "房东超", "mi", true},
        {"Latin inside, either case", "Oscar_张", "", "CAR", true},
        {"mixed Latin and initials", "Oscar_张", "", "oscar_z", true},
        {"no match", "赵娟", "老板超", "xyz", false},
        {"a second-level character matches as text", "亍亍", "", "亍", true},
        {"nothing typed", "赵娟", "", "", false},
        // The trail byte of 赵 (0xD4) is no Latin letter; a two-byte
        // character is never matched half.
        {"no match inside a character", "\xD5\xD4", "", "\xD4", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RowMatchesSearch(MakeColumn0(c.nickname, c.remark), c.typed), c.matches) << c.what;
    }
}

TEST(ContactSearch, NextMatchStartsAtTheGivenRowAndWraps) {
    const std::vector<std::string> rows = {MakeColumn0("赵娟", ""), MakeColumn0("林涛", ""),
                                           MakeColumn0("Mia", "赵总"), MakeColumn0("周杰", "")};
    const auto column0 = [&rows](int row) { return rows[std::size_t(row)]; };
    const int n = int(rows.size());
    EXPECT_EQ(FindMatchingRow(n, 0, "z", column0), 0);
    EXPECT_EQ(FindMatchingRow(n, 1, "z", column0), 2);
    EXPECT_EQ(FindMatchingRow(n, 3, "zj", column0), 3);
    EXPECT_EQ(FindMatchingRow(n, 1, "zj", column0), 3);   // 赵总 is "zz"
    EXPECT_EQ(FindMatchingRow(n, 2, "lt", column0), 1);   // wraps round
    EXPECT_EQ(FindMatchingRow(n, 0, "xyz", column0), -1);
    EXPECT_EQ(FindMatchingRow(n, 9, "林", column0), 1);   // an unknown start row: from the top
    EXPECT_EQ(FindMatchingRow(0, 0, "z", column0), -1);
}

TEST(ContactSearch, TypedTextStartsAnewAfterASecondWithoutAKey) {
    TypedSearch search;
    EXPECT_FALSE(search.Active(0));
    EXPECT_EQ(search.Type("z", 5000), "z");
    EXPECT_EQ(search.Type("j", 5999), "zj");
    EXPECT_TRUE(search.Active(6998));
    EXPECT_FALSE(search.Active(6999));
    EXPECT_EQ(search.Type("赵", 7000), "赵");  // 1,001 ms after the last key
    search.Clear();
    EXPECT_FALSE(search.Active(7001));
    EXPECT_EQ(search.Type("l", 7002), "l");
}

}  // namespace
