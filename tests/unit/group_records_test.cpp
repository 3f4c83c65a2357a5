// A group as the program keeps it: its record and members from the
// service's answers, what a sync answer says of groups and their members,
// the names a group and its members are shown under, the messages a revoke
// can find, and the groups whose notices the user asked for.
#include <gtest/gtest.h>

#include "directory/contact_book.h"
#include "groups/group_chat.h"
#include "groups/group_notices.h"
#include "groups/seen_messages.h"
#include "service/contact_records.h"
#include "temp_folder.h"
#include "text/gb18030.h"

namespace {

std::string Batch(const std::string& count, const std::string& list) {
    return "{\"BaseResponse\": {\"Ret\": 0, \"ErrMsg\": \"\"}, \"Count\": " + count + ", \"ContactList\": [" + list +
           "]}";
}

std::string U8(const char* gb18030) { return Gb18030ToUtf8(gb18030); }

const std::string kGroup =
    "{\"Uin\": 0, \"UserName\": \"@@g1\", \"NickName\": \"\", \"HeadImgUrl\": \"/h?username=@@g1\", "
    "\"MemberCount\": 3, \"MemberList\": ["
    "{\"Uin\": 0, \"UserName\": \"@m1\", \"NickName\": \"" + U8("王五") + "\", \"AttrStatus\": 1, "
    "\"DisplayName\": \"" + U8("老王") + "\", \"KeyWord\": \"\"}, "
    "{\"Uin\": 0, \"UserName\": \"@me\", \"NickName\": \"" + U8("我") + "\", \"DisplayName\": \"" + U8("岚岚") + "\"}, "
    "{\"Uin\": 0, \"UserName\": \"@m3\", \"NickName\": \"" + U8("赵六") + "\", \"DisplayName\": \"\"}], "
    "\"EncryChatRoomId\": \"@e42\"}";

TEST(GroupRecords, AGroupComesWithItsMembersAndItsRoomId) {
    std::vector<ContactRecord> read;
    const std::string person = "{\"UserName\": \"@p\", \"NickName\": \"p\", \"MemberList\": []}";
    ASSERT_TRUE(ReadBatchContactAnswer(Batch("2", kGroup + "," + person), read));
    ASSERT_EQ(read.size(), 2u);
    const ContactRecord& group = read[0];
    EXPECT_TRUE(group.IsGroup());
    EXPECT_EQ(group.encryChatRoomId, "@e42");
    ASSERT_TRUE(group.members);
    ASSERT_EQ(group.members->size(), 3u);
    EXPECT_EQ((*group.members)[0].userName, "@m1");
    EXPECT_EQ((*group.members)[0].nickName, "王五");
    EXPECT_EQ((*group.members)[0].displayName, "老王");
    EXPECT_FALSE(read[1].IsGroup());
    EXPECT_FALSE(read[1].members);  // an empty list says nothing of members

    // A member cut short or naming nobody spoils the whole record, and so the answer.
    for (const std::string& bad : {std::string("{\"UserName\": \"@@g2\", \"MemberList\": [{\"NickName\": \"x\"}]}"),
                                   std::string("{\"UserName\": \"@@g2\", \"MemberList\": [{\"UserName\": \"@m\"]}")}) {
        std::vector<ContactRecord> kept = read;
        EXPECT_FALSE(ReadBatchContactAnswer(Batch("1", bad), kept)) << bad;
        EXPECT_EQ(kept.size(), 2u);
    }
}

TEST(GroupRecords, ASyncAnswerNamesGroupsMembersAndTheChatsOfTheUsersOwn) {
    const std::string answer =
        "{\"BaseResponse\": {\"Ret\": 0}, \"AddMsgList\": ["
        "{\"MsgId\": \"1\", \"FromUserName\": \"@@g1\", \"ToUserName\": \"@me\", \"MsgType\": 1, "
        "\"Content\": \"@m9:<br/>" + U8("晚上聚餐吗") + "\"}, "
        "{\"MsgId\": \"2\", \"FromUserName\": \"@@g1\", \"ToUserName\": \"@me\", \"MsgType\": 10000, "
        "\"Content\": \"\\\"" + U8("张三") + "\\\"" + U8("加入了群聊") + "\"}, "
        "{\"MsgId\": \"3\", \"FromUserName\": \"@me\", \"ToUserName\": \"@@g7\", \"MsgType\": 1, \"Content\": \"x\"}, "
        "{\"FromUserName\": \"@me\", \"ToUserName\": \"@me\", \"MsgType\": 51, \"StatusNotifyCode\": 4, "
        "\"StatusNotifyUserName\": \"@a,@@g3,,@@g4\"}], "
        "\"ModChatRoomMemberList\": [{\"UserName\": \"@@g1\", \"MemberList\": [{\"UserName\": \"@m9\", "
        "\"NickName\": \"n\", \"DisplayName\": \"\"}]}]}";
    ContactChanges changes;
    ASSERT_TRUE(ReadContactChanges(answer, changes));
    EXPECT_EQ(changes.senders, (std::vector<std::string>{"@@g1", "@@g1", "@me", "@me"}));
    EXPECT_EQ(changes.recipients, (std::vector<std::string>{"@me", "@me", "@@g7", "@me"}));
    ASSERT_EQ(changes.groupSenders.size(), 1u);  // a notice of the group names no member
    EXPECT_EQ(changes.groupSenders[0].group, "@@g1");
    EXPECT_EQ(changes.groupSenders[0].member, "@m9");
    EXPECT_EQ(changes.namedGroups, (std::vector<std::string>{"@@g3", "@@g4"}));
    EXPECT_TRUE(changes.readOnPhone.empty());
    ASSERT_EQ(changes.memberLists.size(), 1u);
    ASSERT_TRUE(changes.memberLists[0].members);
    EXPECT_EQ(changes.memberLists[0].members->at(0).userName, "@m9");
    EXPECT_TRUE(changes.modified.empty());  // a member list alone is no whole record to put

    for (std::size_t cut = 0; cut + 1 < answer.size(); cut += 7) {
        ContactChanges kept;
        EXPECT_FALSE(ReadContactChanges(answer.substr(0, cut), kept)) << cut;
        EXPECT_TRUE(kept.groupSenders.empty() && kept.memberLists.empty()) << cut;
    }
}

TEST(GroupRecords, TheRecentChatsOfTheLoginNameItsGroups) {
    const std::string init = "{\"BaseResponse\": {\"Ret\": 0}, \"Count\": 3, \"ContactList\": ["
                             "{\"UserName\": \"@p\", \"NickName\": \"p\"}, " + kGroup + ", "
                             "{\"UserName\": \"@@g9\", \"NickName\": \"\", \"MemberList\": []}], "
                             "\"User\": {\"UserName\": \"@me\"}}";
    EXPECT_EQ(ReadRecentGroups(init), (std::vector<std::string>{"@@g1", "@@g9"}));
    EXPECT_TRUE(ReadRecentGroups("{\"ContactList\": [{\"UserName\": \"@@g1\"").empty());
    EXPECT_TRUE(ReadRecentGroups("{\"User\": {}}").empty());
}

ContactRecord GroupOf(std::vector<GroupMember> members, std::string name = "") {
    ContactRecord group;
    group.userName = "@@g";
    group.nickName = std::move(name);
    group.members = std::make_shared<const GroupMembers>(std::move(members));
    return group;
}

TEST(GroupRecords, AGroupWithoutANameIsShownUnderItsFirstMembers) {
    struct Case {
        const char* what;
        ContactRecord group;
        std::string shown;
    } cases[] = {
        {"its own name", GroupOf({{"@a", "甲", ""}}, "同学会"), "同学会"},
        {"names in the group first, members without a name left out",
         GroupOf({{"@a", "甲", "老甲"}, {"@b", "", ""}, {"@c", "丙", ""}, {"@d", "丁", ""}, {"@e", "戊", ""}}),
         "老甲、丙、丁"},
        {"fewer than three", GroupOf({{"@a", "甲", ""}}), "甲"},
        {"no member known", ContactRecord{}, ""},
    };
    for (Case& c : cases) {
        if (!c.group.members) c.group.userName = "@@g";
        EXPECT_EQ(ShownName(c.group), c.shown) << c.what;
    }
    ContactRecord person;
    person.userName = "@p";
    person.nickName = "阿明";
    person.remarkName = "明哥";
    EXPECT_EQ(ShownName(person), "明哥");
}

TEST(GroupRecords, MembersFoundJoinedAndTheUsersNamesThere) {
    const ContactRecord group = GroupOf({{"@a", "甲", ""}, {"@me", "我", "岚岚"}});
    ASSERT_NE(FindMember(group, "@me"), nullptr);
    EXPECT_EQ(FindMember(group, "@x"), nullptr);
    EXPECT_EQ(FindMember(ContactRecord{}, "@a"), nullptr);
    EXPECT_EQ(OwnNamesIn(group, "@me", "我的昵称"), (std::vector<std::string>{"岚岚", "我的昵称"}));
    EXPECT_EQ(OwnNamesIn(group, "@other", "我的昵称"), std::vector<std::string>{"我的昵称"});

    const ContactRecord grown = WithMembersAdded(group, {{"@a", "甲2", ""}, {"@n", "新人", ""}});
    ASSERT_EQ(grown.members->size(), 3u);
    EXPECT_EQ(FindMember(grown, "@a")->nickName, "甲");  // one already there stays as listed
    EXPECT_EQ(FindMember(grown, "@n")->nickName, "新人");
    EXPECT_EQ(group.members->size(), 2u);  // copies of the record before keep their members
}

TEST(GroupRecords, TheBookKeepsAGroupsMembersWhenARecordComesWithout) {
    TempProgramFolder folder;
    ContactBook book;
    ContactRecord saved;  // as the directory lists a saved group
    saved.userName = "@@g";
    saved.nickName = "同学会";
    book.StartSession({saved});
    ContactRecord asked = GroupOf({{"@a", "甲", ""}}, "同学会");
    asked.encryChatRoomId = "@e1";
    const std::string key = book.Put(asked).key;
    ContactRecord renamed = saved;
    renamed.nickName = "老同学";
    book.Put(renamed);
    const ContactRecord kept = *book.OfUserName("@@g");
    EXPECT_EQ(kept.key, key);
    EXPECT_EQ(kept.nickName, "老同学");
    ASSERT_TRUE(kept.members);
    EXPECT_EQ(kept.members->size(), 1u);
    EXPECT_EQ(kept.encryChatRoomId, "@e1");
    book.Put(GroupOf({}, "老同学"));  // a list that came, even empty, is the list
    EXPECT_TRUE(book.OfUserName("@@g")->members->empty());
}

TEST(GroupRecords, ManyPutAtOnceKeepTheirOrderAndAGroupTwiceIsOneRecord) {
    TempProgramFolder folder;
    ContactBook book;
    ContactRecord official;
    official.userName = "@o";
    official.nickName = "公众号";
    official.verifyFlag = "24";
    ContactRecord person;
    person.userName = "@p";
    person.nickName = "阿明";
    book.StartSession({person, official});
    ContactRecord stranger;
    stranger.userName = "@s";
    stranger.nickName = "陌生人";
    ContactRecord named = GroupOf({{"@a", "甲", ""}}, "同学会");
    ContactRecord renamedPerson = person;
    renamedPerson.remarkName = "明哥";
    const std::vector<ContactRecord> kept =
        book.PutAll({GroupOf({}, ""), stranger, renamedPerson, WithMembersAdded(named, {{"@b", "乙", ""}})});
    ASSERT_EQ(kept.size(), 4u);
    EXPECT_EQ(kept[0].key, kept[3].key);  // one group, one key
    EXPECT_EQ(kept[3].nickName, "同学会");
    EXPECT_EQ(kept[3].members->size(), 2u);
    EXPECT_EQ(kept[2].remarkName, "明哥");
    std::vector<std::string> order;
    for (const ContactRecord& c : book.All()) order.push_back(c.userName);
    EXPECT_EQ(order, (std::vector<std::string>{"@p", "@@g", "@s", "@o"}));  // the people before the official accounts
    std::set<std::string> keys;
    for (const ContactRecord& c : book.All()) keys.insert(c.key);
    EXPECT_EQ(keys.size(), 4u);
    EXPECT_EQ(book.OfUserName("@s")->key, kept[1].key);
}

TEST(SeenMessages, ARevokeFindsOnlyMessagesShownAndNotTooLongAgo) {
    SeenMessages seen(3);
    seen.Remember("1", "@@g");
    seen.Remember("2", "@p");
    seen.Remember("1", "@other");  // the first chat of an id stays
    seen.Remember("", "@p");
    EXPECT_EQ(seen.ChatOf("1"), "@@g");
    EXPECT_EQ(seen.ChatOf("2"), "@p");
    EXPECT_EQ(seen.ChatOf(""), std::nullopt);
    EXPECT_EQ(seen.ChatOf("9"), std::nullopt);
    seen.Remember("3", "@p");
    seen.Remember("4", "@p");
    EXPECT_EQ(seen.ChatOf("1"), std::nullopt);  // the oldest gone past the bound
    EXPECT_EQ(seen.ChatOf("4"), "@p");
    seen.Clear();
    EXPECT_EQ(seen.ChatOf("4"), std::nullopt);
}

TEST(GroupNotices, TheChoiceLastsAcrossRunsAndADamagedFileGivesOnlyKeys) {
    TempProgramFolder folder;
    const std::string path = folder.File("group_notices.dat");
    {
        GroupNotices first(path);
        EXPECT_FALSE(first.IsOn("c7"));  // off until asked for
        EXPECT_TRUE(first.Set("c7", true));
        EXPECT_TRUE(first.Set("c9", true));
        EXPECT_TRUE(first.Set("c9", false));
        EXPECT_FALSE(first.Set("", true));
    }
    GroupNotices next(path);
    EXPECT_TRUE(next.IsOn("c7"));
    EXPECT_FALSE(next.IsOn("c9"));

    EXPECT_EQ(ReadGroupNotices("c1\r\n\r\nc 2\r\nc3\n\xB0\xA1\r\nc4"), (std::set<std::string>{"c1", "c3", "c4"}));
    EXPECT_EQ(ReadGroupNotices(GroupNoticesText({"c1", "g5"})), (std::set<std::string>{"c1", "g5"}));
    folder.Write("group_notices.dat", std::string("\0\xff\r", 3));
    GroupNotices damaged(path);
    EXPECT_FALSE(damaged.IsOn("c7"));
}

}  // namespace
