// The session's contacts across sessions: the key file beside contact.dat
// carries each contact's key into the next session, whatever user names the
// service gives then; a damaged key file never makes a key of a history on disk.
#include "directory/contact_book.h"

#include <gtest/gtest.h>

#include "temp_folder.h"

#include <set>

namespace {

ContactRecord Contact(std::string userName, std::string nick, std::string attr, std::string verify = "0") {
    ContactRecord c;
    c.uin = "0";
    c.userName = std::move(userName);
    c.nickName = std::move(nick);
    c.attrStatus = std::move(attr);
    c.verifyFlag = std::move(verify);
    return c;
}

TEST(ContactBook, KeysLastAcrossSessionsWhoeverTheUserNamesAre) {
    TempProgramFolder folder;
    ContactBook first;
    first.StartSession({Contact("@1", "新闻", "9", "24"), Contact("@2", "阿明", "100"), Contact("@3", "阿明", "200")});
    const std::vector<ContactRecord> before = first.All();
    ASSERT_EQ(before.size(), 3u);
    EXPECT_EQ(before[0].nickName, "阿明");  // official accounts after the people
    EXPECT_EQ(before[2].nickName, "新闻");
    EXPECT_NE(before[0].key, before[1].key);
    EXPECT_TRUE(folder.Exists("contact_keys.dat"));

    // Renamed during the session, and a new friend.
    ContactRecord renamed = Contact("@3", "明哥", "200");
    EXPECT_EQ(first.Put(renamed).key, before[1].key);
    const ContactRecord added = first.Put(Contact("@4", "小红", "300"));
    EXPECT_EQ(first.All()[2].nickName, "小红");  // before the official account
    EXPECT_EQ(first.OfKey(added.key)->userName, "@4");

    // The next login: every user name new.
    ContactBook next;
    next.StartSession({Contact("@x", "小红", "300"), Contact("@y", "明哥", "200"), Contact("@z", "阿明", "100"),
                       Contact("@w", "新闻", "9", "24")});
    EXPECT_EQ(next.OfUserName("@x")->key, added.key);
    EXPECT_EQ(next.OfUserName("@y")->key, before[1].key);
    EXPECT_EQ(next.OfUserName("@z")->key, before[0].key);
    EXPECT_EQ(next.OfUserName("@w")->key, before[2].key);

    ASSERT_TRUE(next.Remove("@x"));
    EXPECT_FALSE(next.OfUserName("@x"));
    EXPECT_FALSE(next.Remove("@x"));
}

TEST(ContactBook, ACutOrMissingKeyFileGivesKeysThatNameNoHistoryOnDisk) {
    for (const bool missing : {false, true}) {
        TempProgramFolder folder;
        ContactBook first;
        first.StartSession({Contact("@1", "甲", "1"), Contact("@2", "乙", "2")});
        const std::string text = folder.Read("contact_keys.dat");
        if (missing) {
            folder.Write("contact_keys.dat", "");
        } else {
            folder.Write("contact_keys.dat", text.substr(0, text.size() / 2));
        }
        std::set<std::string> histories;
        folder.MakeFolder("chat");
        for (const ContactRecord& c : first.All()) {
            folder.Write("chat/" + c.key + ".rec", "history of " + c.nickName);
            histories.insert(c.key);
        }
        ContactBook next;
        next.StartSession({Contact("@a", "乙", "2"), Contact("@b", "甲", "1"), Contact("@c", "丙", "3")});
        for (const ContactRecord& c : next.All()) {
            EXPECT_EQ(histories.count(c.key), 0u) << c.nickName << " took " << c.key;
        }
        // The file is whole again for the session after.
        std::vector<KnownContact> entries;
        EXPECT_TRUE(ReadKeyFile(folder.Read("contact_keys.dat"), entries));
    }
}

}  // namespace
