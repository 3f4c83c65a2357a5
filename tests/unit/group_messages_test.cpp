#include <gtest/gtest.h>

#include "groups/group_message.h"
#include "groups/member_names.h"
#include "groups/mention.h"
#include "groups/revoke_notice.h"
#include "service/value_scan.h"
#include "text/gb18030.h"

namespace {

const std::string kFourPerEmSpace = Utf8ToGb18030("\xE2\x80\x85");

TEST(SplitGroupContent, TheMembersPrefixComesOffAndTheRestStaysAsItCame) {
    struct Case {
        std::string content, sender, text;
    } cases[] = {
        {"@3f2a91:<br/>晚上聚餐吗", "@3f2a91", "晚上聚餐吗"},
        {"@3f2a91:<br/>第一行<br/>第二行", "@3f2a91", "第一行<br/>第二行"},  // only the first separator
        {"@3f2a91:<br/>", "@3f2a91", ""},
        {"@3f2a91:<br/>a:<br/>b", "@3f2a91", "a:<br/>b"},
        {"晚上聚餐吗", "", "晚上聚餐吗"},                // the user's own, from the phone
        {"\"张三\"邀请\"李四\"加入了群聊", "", "\"张三\"邀请\"李四\"加入了群聊"},  // a notice
        {"@张三 你好:<br/>x", "", "@张三 你好:<br/>x"},  // a mention, not a prefix: blank before the colon
        {"@:<br/>x", "", "@:<br/>x"},                     // no user name
        {"@abc", "", "@abc"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        const GroupMessageParts parts = SplitGroupContent(c.content);
        EXPECT_EQ(parts.senderUserName, c.sender) << Gb18030ToUtf8(c.content);
        EXPECT_EQ(parts.text, c.text) << Gb18030ToUtf8(c.content);
    }
    EXPECT_TRUE(IsGroupUserName("@@a1"));
    EXPECT_FALSE(IsGroupUserName("@a1"));
    EXPECT_FALSE(IsGroupUserName("@@"));
}

TEST(MemberNames, TheNameInTheGroupFirstThenNicknameThenDirectoryThenUserName) {
    EXPECT_EQ(MemberShownName("老王", "王五", "五哥", "@m"), "老王");
    EXPECT_EQ(MemberShownName("", "王五", "五哥", "@m"), "王五");
    EXPECT_EQ(MemberShownName("", "", "五哥", "@m"), "五哥");
    EXPECT_EQ(MemberShownName("", "", "", "@m"), "@m");

    EXPECT_EQ(UnnamedGroupName({"张三", "", "李四", "王五", "赵六"}), "张三、李四、王五");
    EXPECT_EQ(UnnamedGroupName({"张三", "李四"}), "张三、李四");
    EXPECT_EQ(UnnamedGroupName({"", ""}), "");
}

TEST(MentionsUser, AnAtSignAndAnOwnNameEndedByASpaceOrTheEnd) {
    const std::vector<std::string> own = {"小明", "Ming"};
    struct Case {
        std::string text;
        bool mentions;
    } cases[] = {
        {"@小明" + kFourPerEmSpace + "开会了", true},
        {"@小明 开会了", true},
        {"开会了 @小明", true},
        {"@Ming\r\n来", true},
        {"@小明明 开会了", false},  // another member whose name begins the same
        {"小明 开会了", false},
        {"@Mingo hi", false},
        {"email@Ming", true},  // what the phones do too: the name after an @ and an end
        {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MentionsUser(c.text, own), c.mentions) << Gb18030ToUtf8(c.text);
    }
    EXPECT_FALSE(MentionsUser("@ 开会", {""})) << "an empty own name mentions no one";
}

TEST(ReadRevokeNotice, TheRevokedIdAndTheSentenceOutOfTheEscapedXml) {
    const std::string good =
        "&lt;sysmsg type=\"revokemsg\"&gt;&lt;revokemsg&gt;&lt;session&gt;@@g&lt;/session&gt;"
        "&lt;oldmsgid&gt;1001&lt;/oldmsgid&gt;&lt;msgid&gt;4627394723&lt;/msgid&gt;"
        "&lt;replacemsg&gt;&lt;![CDATA[\"张三\" 撤回了一条消息]]&gt;&lt;/replacemsg&gt;"
        "&lt;/revokemsg&gt;&lt;/sysmsg&gt;";
    const auto notice = ReadRevokeNotice(good);
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->revokedMsgId, "4627394723");
    EXPECT_EQ(notice->notice, "\"张三\" 撤回了一条消息");

    const std::string withBreaks = ReplaceAll(good, "&gt;&lt;", "&gt;<br/>&lt;");
    const auto broken = ReadRevokeNotice(withBreaks);
    ASSERT_TRUE(broken) << "stray line breaks between the elements";
    EXPECT_EQ(broken->revokedMsgId, "4627394723");

    const std::string plainSentence =
        "<sysmsg type=\"revokemsg\"><revokemsg><msgid> 77 </msgid><replacemsg>你撤回了一条消息</replacemsg>"
        "</revokemsg></sysmsg>";
    const auto plain = ReadRevokeNotice(plainSentence);
    ASSERT_TRUE(plain) << "unescaped, and the sentence without CDATA";
    EXPECT_EQ(plain->revokedMsgId, "77");
    EXPECT_EQ(plain->notice, "你撤回了一条消息");

    const std::string refused[] = {
        "",
        "晚上聚餐吗",
        good.substr(0, good.size() / 2),                                            // cut
        ReplaceAll(good, "4627394723", "46x"),                                      // not digits
        ReplaceAll(good, "&lt;msgid&gt;4627394723&lt;/msgid&gt;", ""),              // no id
        ReplaceAll(good, "\"张三\" 撤回了一条消息", ""),                            // no sentence
        ReplaceAll(good, "]]&gt;", ""),                                             // CDATA never closed
        "<revokemsg><msgid>1</msgid><replacemsg>x",                                 // no closing tags
    };
    for (const std::string& content : refused) {
        EXPECT_FALSE(ReadRevokeNotice(content)) << Gb18030ToUtf8(content);
    }
}

}  // namespace
