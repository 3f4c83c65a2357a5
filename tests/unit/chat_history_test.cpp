// History files: write, read back, unsafe keys. Narrow literals are GB18030.
#include "history/chat_history.h"

#include <gtest/gtest.h>

#include "temp_folder.h"

namespace {

class ChatHistory : public ::testing::Test {
protected:
    void SetUp() override { folder.MakeFolder("chat"); }
    TempProgramFolder folder;
};

TEST_F(ChatHistory, HeaderHasFullWidthBracketsAndNoLeadingZeros) {
    LocalClock clock;
    clock.year = 2016;
    clock.month = 3;
    clock.day = 9;
    clock.hour = 8;
    clock.minute = 5;
    clock.second = 7;
    EXPECT_EQ(FormatHistoryHeader("user1", clock), "user1\xA3\xA8" "2016-3-9 8:5:7\xA3\xA9");
    clock.month = 12;
    clock.hour = 23;
    clock.minute = 59;
    EXPECT_EQ(FormatHistoryHeader("", clock), "（2016-12-9 23:59:7）");
}

TEST_F(ChatHistory, RecordsAreTwoCrLfLinesAndReadBackAsShown) {
    ASSERT_TRUE(AppendChatHistory("2183", true, "user1（2016-3-9 8:5:7）", "hi\r\nthere"));
    EXPECT_EQ(folder.Read("chat/2183.rec"), "[SELF]user1（2016-3-9 8:5:7）\r\nhi<br/>there\r\n");
    ASSERT_TRUE(AppendChatHistory("2183", false, "老板（2016-3-9 8:6:0）", "一\r\n二\r\n三"));
    ASSERT_TRUE(AppendChatHistory("2183", false, "empty", ""));

    const std::vector<ChatRecord> records = LoadChatHistory("2183");
    ASSERT_EQ(records.size(), 3u);
    EXPECT_TRUE(records[0].own);
    EXPECT_EQ(records[0].header, "user1（2016-3-9 8:5:7）");
    EXPECT_EQ(records[0].text, "hi\r\nthere");
    EXPECT_FALSE(records[1].own);
    EXPECT_EQ(records[1].text, "一\r\n二\r\n三");
    EXPECT_EQ(records[2].header, "empty");
    EXPECT_EQ(records[2].text, "");
    // Reading twice gives the same records.
    EXPECT_EQ(LoadChatHistory("2183").size(), 3u);
}

// What GBK cannot hold is written in its four-byte form and read back whole;
// GBK text keeps exactly the bytes of earlier runs.
TEST_F(ChatHistory, EveryCharacterIsStoredInGb18030) {
    const std::string name = "徐雨萱🐱";
    const std::string text = "喵～ 🐱😀👍 表情测试 ☀★ é ü ©\r\n𠀀☀️👍🏽";
    ASSERT_TRUE(AppendChatHistory("7", true, name + "（2026-1-2 3:4:5）", text));
    ASSERT_TRUE(AppendChatHistory("7", false, "老板（2026-1-2 3:4:6）", "收到"));
    EXPECT_EQ(folder.Read("chat/7.rec"),
              "[SELF]\xD0\xEC\xD3\xEA\xDD\xE6\x94\x39\xCE\x33\xA3\xA8" "2026-1-2 3:4:5\xA3\xA9\r\n"
              "\xDF\xF7\xA1\xAB \x94\x39\xCE\x33\x94\x39\xFC\x36\x94\x39\xD1\x31 \xB1\xED\xC7\xE9\xB2\xE2\xCA\xD4 "
              "\x81\x37\xA2\x37\xA1\xEF \xA8\xA6 \xA8\xB9 \x81\x30\x84\x38<br/>"
              "\x95\x32\x82\x36\x81\x37\xA2\x37\x84\x31\x82\x35\x94\x39\xD1\x31\x94\x39\xC9\x31\r\n"
              "\xC0\xCF\xB0\xE5\xA3\xA8" "2026-1-2 3:4:6\xA3\xA9\r\n\xCA\xD5\xB5\xBD\r\n");
    const std::vector<ChatRecord> records = LoadChatHistory("7");
    ASSERT_EQ(records.size(), 2u);
    EXPECT_TRUE(records[0].own);
    EXPECT_EQ(records[0].header, name + "（2026-1-2 3:4:5）");
    EXPECT_EQ(records[0].text, text);
    EXPECT_EQ(records[1].text, "收到");
}

TEST_F(ChatHistory, LoneLineBreaksNeverSplitARecord) {
    ASSERT_TRUE(AppendChatHistory("1", false, "head\ner", "a\rb\nc\r\n\n\rd"));
    ASSERT_TRUE(AppendChatHistory("1", true, "next", "x"));
    EXPECT_EQ(folder.Read("chat/1.rec"), "head<br/>er\r\na<br/>b<br/>c<br/><br/><br/>d\r\n[SELF]next\r\nx\r\n");
    const std::vector<ChatRecord> records = LoadChatHistory("1");
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].text, "a\r\nb\r\nc\r\n\r\n\r\nd");
    EXPECT_EQ(records[1].header, "next");
    EXPECT_TRUE(records[1].own);
}

TEST_F(ChatHistory, ReadingFilesWrittenByHandOrCutShort) {
    struct Case {
        const char* name;
        std::string file;
        std::vector<std::pair<bool, std::string>> headersAndTexts;  // own, header + "|" + text
    };
    const Case cases[] = {
        {"[SELF] anywhere, all removed", "x[SELF]y[SELF]\r\nt\r\n", {{true, "xy|t"}}},
        {"ends after a header", "h1\r\nt1\r\nh2\r\n", {{false, "h1|t1"}, {false, "h2|"}}},
        {"ends after a header without line end", "h1\r\nt1\r\nh2", {{false, "h1|t1"}, {false, "h2|"}}},
        {"LF only and empty lines", "\n\nh\nt", {{false, "|"}, {false, "h|t"}}},
        {"<br/> in the header", "a<br/>b\r\nc\r\n", {{false, "a\r\nb|c"}}},
        {"lone CR kept", "a\rb\r\nc\r\n", {{false, "a\rb|c"}}},
        {"empty file", "", {}},
        // 0x81 0x5B is one GBK character: its trail byte starts no marker.
        {"'[' as a trail byte", "\x81[SELF]\r\nt\r\n", {{false, "\x81[SELF]|t"}}},
        // Four-byte characters right before and after the markers.
        {"emoji around [SELF]", "🐱[SELF]😀\r\n👍<br/>🐱\r\n", {{true, "🐱😀|👍\r\n🐱"}}},
        // A four-byte form cut short leaves its bytes standing alone; the
        // lead before '[' is a two-byte character again.
        {"broken four-byte form before [SELF]", "\x81\x30\x81[SELF]\r\nt\r\n",
         {{false, "\x81\x30\x81[SELF]|t"}}},
    };
    for (const Case& c : cases) {
        const std::vector<ChatRecord> records = ParseChatHistory(c.file);
        ASSERT_EQ(records.size(), c.headersAndTexts.size()) << c.name;
        for (std::size_t i = 0; i < records.size(); ++i) {
            EXPECT_EQ(records[i].own, c.headersAndTexts[i].first) << c.name;
            EXPECT_EQ(records[i].header + "|" + records[i].text, c.headersAndTexts[i].second) << c.name;
        }
    }
    // Lines are read whole whatever their length.
    const std::string longText(300000, 'x');
    ASSERT_TRUE(AppendChatHistory("long", false, "h", longText));
    EXPECT_EQ(LoadChatHistory("long").at(0).text, longText);
}

TEST_F(ChatHistory, EveryKeyNamesAFileOfItsOwnInsideTheChatFolder) {
    EXPECT_EQ(ChatHistoryPath(""), "");
    EXPECT_FALSE(AppendChatHistory("", false, "h", "t"));
    const std::string keys[] = {".", "..", "a/b", "..\\x", "c:d", "/etc", "NUL", "com1", "a*?", std::string("1\0/..", 5)};
    for (const std::string& key : keys) {
        const std::string path = ChatHistoryPath(key);
        EXPECT_EQ(path.rfind(folder.File("chat/"), 0), 0u) << key;
        EXPECT_EQ(path.find('/', folder.File("chat/").size()), std::string::npos) << key;
        ASSERT_TRUE(AppendChatHistory(key, false, "h", "t")) << key;
    }
    for (const std::string& key : keys) {
        const auto records = LoadChatHistory(key);
        ASSERT_EQ(records.size(), 1u) << key;
        EXPECT_EQ(records[0].text, "t") << key;
        DeleteChatHistory(key);
    }
    EXPECT_FALSE(folder.Exists("chat/.rec"));
    EXPECT_FALSE(folder.Exists("chat/...rec"));
    EXPECT_EQ(ChatHistoryPath("2183"), folder.File("chat/2183.rec"));
}

TEST_F(ChatHistory, DeleteRemovesOnlyThatKeysFile) {
    ASSERT_TRUE(AppendChatHistory("1", false, "h", "t"));
    ASSERT_TRUE(AppendChatHistory("2", false, "h", "t"));
    DeleteChatHistory("1");
    DeleteChatHistory("1");  // a missing file is fine
    EXPECT_FALSE(folder.Exists("chat/1.rec"));
    EXPECT_TRUE(LoadChatHistory("1").empty());
    EXPECT_EQ(LoadChatHistory("2").size(), 1u);
    // The next message starts a new file.
    ASSERT_TRUE(AppendChatHistory("1", false, "h2", "t2"));
    EXPECT_EQ(folder.Read("chat/1.rec"), "h2\r\nt2\r\n");
}

TEST(ChatHistoryFolder, AppendWithoutTheChatFolderFailsCleanly) {
    TempProgramFolder folder;
    EXPECT_FALSE(AppendChatHistory("1", false, "h", "t"));
    EXPECT_TRUE(LoadChatHistory("1").empty());
}

}  // namespace
