// Local keys: which contact of a new session keeps which earlier key, and
// the key file that carries them from one session to the next.
#include "directory/local_keys.h"
#include "files/file_name.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// remark, nick, attr, sex, province, city; Uin 0 unless given.
ContactRecord Person(std::string nick, std::string remark = "", std::string attr = "4133", std::string uin = "0",
                     std::string province = "广东", std::string city = "深圳") {
    ContactRecord c;
    c.uin = std::move(uin);
    c.userName = "@" + nick + remark + attr;
    c.nickName = std::move(nick);
    c.remarkName = std::move(remark);
    c.attrStatus = std::move(attr);
    c.sex = "1";
    c.province = std::move(province);
    c.city = std::move(city);
    return c;
}

KnownContact Known(std::string key, const ContactRecord& c) {
    KnownContact k = KnownContactOf(c);
    k.key = std::move(key);
    return k;
}

TEST(LocalKeys, MatchingRules) {
    const std::string kNew = "<new>";  // a key no earlier entry, file or other contact has
    struct Case {
        const char* what;
        std::vector<KnownContact> earlier;
        std::vector<ContactRecord> contacts;
        std::vector<std::string> keys;
    };
    const Case cases[] = {
        {"same contact, everything the same", {Known("c7", Person("阿明"))}, {Person("阿明")}, {"c7"}},
        {"nickname changed, the rest the same", {Known("c7", Person("阿明", "老同学"))},
         {Person("明哥", "老同学")}, {"c7"}},
        {"remark changed, the rest the same", {Known("c7", Person("阿明", "老同学"))},
         {Person("阿明", "大学同学")}, {"c7"}},
        {"both names changed: a new key", {Known("c7", Person("阿明", "老同学"))}, {Person("明哥", "大学同学")},
         {kNew}},
        {"a contact gone, a new one with its nickname (other attributes)", {Known("c7", Person("阿明", "", "4133"))},
         {Person("阿明", "", "9001")}, {kNew}},
        {"two earlier with the same attributes fit: neither taken",
         {Known("c1", Person("小王")), Known("c2", Person("小王"))}, {Person("小王")}, {kNew}},
        {"two of the session fit one earlier key: neither takes it", {Known("c1", Person("小王"))},
         {Person("小王"), Person("小王")}, {kNew, kNew}},
        {"same nickname, told apart by AttrStatus",
         {Known("c1", Person("小王", "", "100")), Known("c2", Person("小王", "", "200"))},
         {Person("小王", "", "200"), Person("小王", "", "100")}, {"c2", "c1"}},
        {"exact fit wins over a renamed fit",
         {Known("c1", Person("甲", "同事")), Known("c2", Person("乙", "同事"))},
         {Person("乙", "同事")}, {"c2"}},
        {"unique non-zero Uin is its own key", {}, {Person("老李", "", "1", "123456")}, {"123456"}},
        {"a Uin key of an earlier session is found again by its Uin",
         {Known("123456", Person("老李", "", "1", "123456"))}, {Person("李四", "", "2", "123456")}, {"123456"}},
        {"a shared Uin is no key: matched by names instead",
         {Known("c3", Person("甲", "", "1", "55")), Known("c4", Person("乙", "", "2", "55"))},
         {Person("甲", "", "1", "55"), Person("乙", "", "2", "55")}, {"c3", "c4"}},
        {"a Uin that is not a number is no key", {}, {Person("怪", "", "1", "NUL")}, {kNew}},
        {"the earlier key of a Uin contact that lost its Uin", {Known("777", Person("王五", "", "5", "777"))},
         {Person("王五", "", "5", "0")}, {"777"}},
    };
    for (const Case& c : cases) {
        std::set<std::string> inUse;
        for (const KnownContact& k : c.earlier) inUse.insert(k.key);
        LocalKeys keys(c.earlier, [](const std::string& key) { return key == "c1" || key == "c9"; });
        std::vector<ContactRecord> contacts = c.contacts;
        keys.Assign(contacts);
        std::set<std::string> given;
        for (std::size_t i = 0; i < contacts.size(); ++i) {
            const std::string& key = contacts[i].key;
            EXPECT_TRUE(given.insert(key).second) << c.what << ": two contacts share " << key;
            if (c.keys[i] == kNew) {
                EXPECT_EQ(inUse.count(key), 0u) << c.what << ": " << key;
                EXPECT_NE(key, "c1") << c.what;  // names a file
                EXPECT_NE(key, "c9") << c.what;
                EXPECT_FALSE(key.empty()) << c.what;
            } else {
                EXPECT_EQ(key, c.keys[i]) << c.what;
            }
        }
    }
}

TEST(LocalKeys, SessionContactsAddedLaterNeverShareAKey) {
    LocalKeys keys({Known("c1", Person("阿明"))}, nullptr);
    std::vector<ContactRecord> first = {Person("阿明"), Person("小红", "", "1", "42")};
    keys.Assign(first);
    // The same person again (an unknown sender's record), and the same Uin.
    std::vector<ContactRecord> later = {Person("阿明"), Person("小红", "", "1", "42")};
    keys.Assign(later);
    EXPECT_EQ(first[0].key, "c1");
    EXPECT_EQ(first[1].key, "42");
    EXPECT_NE(later[0].key, "c1");
    EXPECT_NE(later[1].key, "42");
    EXPECT_NE(later[0].key, later[1].key);
    EXPECT_EQ(keys.Entries().size(), 4u);
}

TEST(LocalKeys, WhatChangedInTheSessionIsSavedAndFoundNextTime) {
    std::vector<ContactRecord> contacts = {Person("阿明", "老同学"), Person("小红")};
    LocalKeys first({}, nullptr);
    first.Assign(contacts);
    contacts[0].nickName = "明哥";  // renamed during the session
    first.Update(contacts[0]);

    std::vector<KnownContact> saved;
    ASSERT_TRUE(ReadKeyFile(KeyFileText(first.Entries()), saved));
    LocalKeys next(saved, nullptr);
    std::vector<ContactRecord> again = {Person("小红"), Person("明哥", "老同学")};
    next.Assign(again);
    EXPECT_EQ(again[0].key, contacts[1].key);
    EXPECT_EQ(again[1].key, contacts[0].key);
}

TEST(KeyFile, ReadsBackWhatItWroteAndTakesNothingOfADamagedFile) {
    const std::vector<KnownContact> entries = {
        {"c1", "同\t事\\", "名\r\n字", "33", "2", "", "城"},
        {"12345", "", "\xB9\x5C", "", "", "p", ""},  // a GBK character whose trail byte is a backslash
    };
    const std::string text = KeyFileText(entries);
    std::vector<KnownContact> read;
    ASSERT_TRUE(ReadKeyFile(text, read));
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].remarkName, entries[0].remarkName);
    EXPECT_EQ(read[0].nickName, entries[0].nickName);
    EXPECT_EQ(read[1].nickName, entries[1].nickName);
    EXPECT_EQ(read[1].key, "12345");

    struct Case {
        const char* what;
        std::string text;
    };
    const Case damaged[] = {
        {"empty", ""},
        {"cut in its last line", text.substr(0, text.size() - 3)},
        {"cut after a contact's line", text.substr(0, text.find("12345"))},
        {"not a key file", "[Settings]\r\nWebOrigin=https://x\r\n"},
        {"a count that does not agree", "vesk contact keys 1\r\nc1\t\t\t\t\t\t\r\nend 2\r\n"},
        {"a line with too few fields", "vesk contact keys 1\r\nc1\t\t\t\r\nend 1\r\n"},
        {"a bad escape", "vesk contact keys 1\r\nc1\t\\x\t\t\t\t\t\r\nend 1\r\n"},
        {"an empty key", "vesk contact keys 1\r\n\t\t\t\t\t\t\r\nend 1\r\n"},
        {"a key twice", "vesk contact keys 1\r\nc1\t\t\t\t\t\t\r\nc1\t\t\t\t\t\t\r\nend 2\r\n"},
    };
    for (const Case& c : damaged) {
        std::vector<KnownContact> none = {KnownContact{"kept", "", "", "", "", "", ""}};
        EXPECT_FALSE(ReadKeyFile(c.text, none)) << c.what;
        EXPECT_EQ(none.size(), 1u) << c.what;
    }
}

TEST(KeyFile, ADamagedFileGivesNewKeysThatNameNoExistingFile) {
    // The key file was lost; the histories c1 and c2 are still on disk.
    const std::set<std::string> files = {"c1", "c2", "c3"};
    LocalKeys keys({}, [&files](const std::string& key) { return files.count(key) > 0; });
    std::vector<ContactRecord> contacts = {Person("甲"), Person("乙")};
    keys.Assign(contacts);
    for (const ContactRecord& c : contacts) {
        EXPECT_EQ(files.count(c.key), 0u) << c.key;
    }
}

TEST(SafeFileName, WindowsStoresEveryKeyAsItsOwnName) {
    struct Case {
        std::string key, name;
    };
    const Case cases[] = {
        {"123456789", "123456789"}, {"c12", "c12"}, {"", ""},
        {"NUL", "%4EUL"}, {"con", "%63on"}, {"Com1", "%43om1"}, {"LPT9", "%4CPT9"}, {"nul.txt", "%6Eul.txt"},
        {"COM0", "COM0"}, {"CONSOLE", "CONSOLE"},
        {"mine", "%6Dine"}, {"MINE", "%4DINE"}, {"mine2", "mine2"},
        {"a<b>c", "a%3Cb%3Ec"}, {"a:b\"c/d\\e|f?g*h", "a%3Ab%22c%2Fd%5Ce%7Cf%3Fg%2Ah"},
        {"100%", "100%25"}, {"tab\there", "tab%09here"},
        {".", "%2E"}, {"..", "%2E%2E"}, {"end.", "end%2E"}, {"end ", "end%20"},
        {"阿明", "阿明"},
    };
    std::set<std::string> names;
    for (const Case& c : cases) {
        EXPECT_EQ(SafeFileName(c.key), c.name) << c.key;
        if (!c.key.empty()) {
            EXPECT_TRUE(names.insert(SafeFileName(c.key)).second) << c.key;
        }
    }
    // Keys that differ only where the escape stands never meet.
    EXPECT_NE(SafeFileName("%4EUL"), SafeFileName("NUL"));
}

}  // namespace
