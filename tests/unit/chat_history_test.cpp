// History files: write, read back, unsafe keys. Narrow literals are GB18030.
#include "history/chat_history.h"

#include <gtest/gtest.h>

#include "temp_folder.h"

namespace {

// Gives each test its own program folder with a chat folder in it. The folder has to be made
// first, since AppendChatHistory fails without it, as the last test here shows.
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
    // The literal is split after the bracket's bytes because a hex escape takes in every hex digit
    // that follows: \xA8 and 2016 written together would be one escape.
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
    ASSERT_TRUE(AppendChatHistory("2183", false, "empty（2016-3-9 8:6:1）", ""));

    const std::vector<ChatRecord> records = LoadChatHistory("2183");
    ASSERT_EQ(records.size(), 3u);
    EXPECT_TRUE(records[0].own);
    EXPECT_EQ(records[0].header, "user1（2016-3-9 8:5:7）");
    EXPECT_EQ(records[0].text, "hi\r\nthere");
    EXPECT_FALSE(records[1].own);
    EXPECT_EQ(records[1].text, "一\r\n二\r\n三");
    EXPECT_EQ(records[2].header, "empty（2016-3-9 8:6:1）");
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
    // The cat takes the four bytes 94 39 CE 33 in the name and in the text alike, while a
    // character GBK knows keeps two, such as D0 EC for the first of the name. The second and
    // fourth bytes of a four-byte form are ASCII digits, so no reader may take them for characters
    // of their own.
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
    ASSERT_TRUE(AppendChatHistory("1", false, "head\ner（1-2-3 4:5:6）", "a\rb\nc\r\n\n\rd"));
    ASSERT_TRUE(AppendChatHistory("1", true, "next（1-2-3 4:5:7）", "x"));
    EXPECT_EQ(folder.Read("chat/1.rec"),
              "head<br/>er（1-2-3 4:5:6）\r\na<br/>b<br/>c<br/><br/><br/>d\r\n[SELF]next（1-2-3 4:5:7）\r\nx\r\n");
    const std::vector<ChatRecord> records = LoadChatHistory("1");
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].header, "head\r\ner（1-2-3 4:5:6）");
    EXPECT_EQ(records[0].text, "a\r\nb\r\nc\r\n\r\n\r\nd");
    EXPECT_EQ(records[1].header, "next（1-2-3 4:5:7）");
    EXPECT_TRUE(records[1].own);
}

// A header line as the program writes it, with a time of `n` seconds.
std::string H(const std::string& name, int n) { return name + "（2016-3-9 8:5:" + std::to_string(n) + "）"; }

struct Shown {
    bool own;
    std::string headerAndText;  // header + "|" + text
};

void ExpectRecords(const std::vector<ChatRecord>& records, const std::vector<Shown>& expected, const char* name) {
    ASSERT_EQ(records.size(), expected.size()) << name;
    for (std::size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(records[i].own, expected[i].own) << name << ", record " << i;
        EXPECT_EQ(records[i].header + "|" + records[i].text, expected[i].headerAndText) << name << ", record " << i;
    }
}

// Damage stays with the record it hit: every record after it reads as
// written, own marks and all.
TEST_F(ChatHistory, ADamagedRecordDamagesOnlyItself) {
    const std::string a = H("[SELF]我", 1) + "\r\n", b = H("老板", 2) + "\r\n", c = H("[SELF]我", 3) + "\r\n";
    struct Case {
        const char* name;
        std::string file;
        std::vector<Shown> records;
    };
    const Case cases[] = {
        {"a record lost its text line", a + "t1\r\n" + b + c + "t3\r\n" + b + "t4\r\n",
         {{true, H("我", 1) + "|t1"}, {false, H("老板", 2) + "|"}, {true, H("我", 3) + "|t3"},
          {false, H("老板", 2) + "|t4"}}},
        {"a record lost its header line", a + "t1\r\nt2\r\n" + c + "t3\r\n",
         {{true, H("我", 1) + "|t1"}, {false, "|t2"}, {true, H("我", 3) + "|t3"}}},
        {"a header cut short, then a record on its own line", a + "t1\r\n[SELF]我（2016-3\r\n" + c + "t3\r\n",
         {{true, H("我", 1) + "|t1"}, {false, "|[SELF]我（2016-3"}, {true, H("我", 3) + "|t3"}}},
        {"the file ends after a header", a + "t1\r\n" + b, {{true, H("我", 1) + "|t1"}, {false, H("老板", 2) + "|"}}},
        {"... without its line end", a + "t1\r\n" + H("老板", 2),
         {{true, H("我", 1) + "|t1"}, {false, H("老板", 2) + "|"}}},
        {"the file ends inside a CR LF", a + "t1\r", {{true, H("我", 1) + "|t1"}}},
        {"two headers, then texts", a + c + "t3\r\nt4\r\n",
         {{true, H("我", 1) + "|"}, {true, H("我", 3) + "|t3"}, {false, "|t4"}}},
        {"empty lines between records", a + "t1\r\n\r\n\n" + b + "t2\r\n",
         {{true, H("我", 1) + "|t1"}, {false, H("老板", 2) + "|t2"}}},
        {"only text lines", "x\r\ny", {{false, "|x"}, {false, "|y"}}},
        {"empty file", "", {}},
    };
    for (const Case& c : cases) {
        ExpectRecords(ParseChatHistory(c.file), c.records, c.name);
    }
}

// Texts that look like headers, empty texts, the mark inside a text: what
// the program wrote reads back as it was written.
TEST_F(ChatHistory, RecordsAsWrittenReadBackExactly) {
    const std::vector<ChatRecord> written = {
        {false, H("老板", 1), H("张三", 7)},  // a text that looks like a header
        {true, H("我", 2), H("李四", 8)},
        {false, H("老板", 3), ""},
        {true, H("我", 4), "[SELF]" + H("王五", 9)},
        {false, H("老板", 5), "\xA3\xA8" "1-2-3 4:5:6\xA3\xA9<br/>"},
    };
    for (const ChatRecord& record : written) {
        ASSERT_TRUE(AppendChatHistory("5", record.own, record.header, record.text));
    }
    std::vector<Shown> expected;
    for (const ChatRecord& record : written) {
        expected.push_back({record.own, record.header + "|" + record.text});
    }
    expected.back().headerAndText = H("老板", 5) + "|" "\xA3\xA8" "1-2-3 4:5:6\xA3\xA9\r\n";
    ExpectRecords(LoadChatHistory("5"), expected, "written");
}

// An own record whose send was broken off is marked after its time: it
// reads back as the user's own with its text, shown with the mark, and the
// records after it are where they were. The mark anywhere else, or twice,
// makes no header.
TEST_F(ChatHistory, ARecordMarkedNotSentReadsAsWritten) {
    const std::string notSent = H("我", 2) + std::string(kNotSentMark);
    ASSERT_TRUE(AppendChatHistory("6", false, H("老板", 1), "t1"));
    ASSERT_TRUE(AppendChatHistory("6", true, notSent, "没发完"));
    ASSERT_TRUE(AppendChatHistory("6", false, H("老板", 3), "t3"));
    ExpectRecords(LoadChatHistory("6"),
                  {{false, H("老板", 1) + "|t1"}, {true, notSent + "|没发完"}, {false, H("老板", 3) + "|t3"}}, "written");
    ExpectRecords(ParseChatHistory("[SELF]" + notSent + std::string(kNotSentMark) + "\r\nt\r\n" +
                                   std::string(kNotSentMark) + "\r\nu\r\n"),
                  {{false, "|[SELF]" + notSent + std::string(kNotSentMark)}, {false, "|t"},
                   {false, "|" + std::string(kNotSentMark)}, {false, "|u"}},
                  "not headers");
}

// Only a header that begins with the mark is the user's own; a contact
// whose name begins with it is written so that it reads back as theirs.
TEST_F(ChatHistory, OnlyTheOwnMarkAtTheStartMakesARecordOwn) {
    struct Case {
        bool own;
        std::string name;
        std::string line;  // the header line on disk
    };
    const Case cases[] = {
        {false, "[SELF]bob", "\\[SELF]bob"},
        {false, "\\[SELF]bob", "\\\\[SELF]bob"},
        {false, "\\bob", "\\bob"},
        {false, "bob[SELF]", "bob[SELF]"},
        {true, "[SELF]me", "[SELF][SELF]me"},
        {true, "\\me", "[SELF]\\me"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string record = FormatChatRecord(c.own, H(c.name, 1), "t");
        EXPECT_EQ(record, H(c.line, 1) + "\r\nt\r\n");
        ExpectRecords(ParseChatHistory(record + record), {{c.own, H(c.name, 1) + "|t"}, {c.own, H(c.name, 1) + "|t"}},
                      c.name.c_str());
    }
    // Files of earlier builds: the mark anywhere else, or inside a character, is the name's.
    ExpectRecords(ParseChatHistory(H("x[SELF]y[SELF]", 1) + "\r\nt\r\n" + H("\x81[SELF]", 2) + "\r\nt\r\n"),
                  {{false, H("x[SELF]y[SELF]", 1) + "|t"}, {false, H("\x81[SELF]", 2) + "|t"}}, "earlier files");
}

TEST_F(ChatHistory, ReadingFilesWrittenByHand) {
    struct Case {
        const char* name;
        std::string file;
        std::vector<Shown> records;
    };
    const Case cases[] = {
        {"LF only", H("h", 1) + "\nt\n" + H("h", 2) + "\nu", {{false, H("h", 1) + "|t"}, {false, H("h", 2) + "|u"}}},
        {"<br/> in the header", "a<br/>" + H("b", 1) + "\r\nc\r\n", {{false, "a\r\n" + H("b", 1) + "|c"}}},
        {"lone CR kept", H("h", 1) + "\r\na\rb\r\n", {{false, H("h", 1) + "|a\rb"}}},
        // Four-byte characters right before the marks and the brackets.
        {"emoji around the marks", "[SELF]🐱" + H("😀", 1) + "\r\n👍<br/>🐱\r\n",
         {{true, "🐱" + H("😀", 1) + "|👍\r\n🐱"}}},
        {"a time that is not one", "h（2016-3-9 8:5）\r\nt\r\n", {{false, "|h（2016-3-9 8:5）"}, {false, "|t"}}},
    };
    for (const Case& c : cases) {
        ExpectRecords(ParseChatHistory(c.file), c.records, c.name);
    }
    // Lines are read whole whatever their length.
    const std::string longText(300000, 'x');
    ASSERT_TRUE(AppendChatHistory("long", false, H("h", 1), longText));
    EXPECT_EQ(LoadChatHistory("long").at(0).text, longText);
}

TEST_F(ChatHistory, EveryKeyNamesAFileOfItsOwnInsideTheChatFolder) {
    EXPECT_EQ(ChatHistoryPath(""), "");
    EXPECT_FALSE(AppendChatHistory("", false, H("h", 1), "t"));
    const std::string keys[] = {".", "..", "a/b", "..\\x", "c:d", "/etc", "NUL", "com1", "a*?", std::string("1\0/..", 5)};
    for (const std::string& key : keys) {
        const std::string path = ChatHistoryPath(key);
        EXPECT_EQ(path.rfind(folder.File("chat/"), 0), 0u) << key;
        EXPECT_EQ(path.find('/', folder.File("chat/").size()), std::string::npos) << key;
        ASSERT_TRUE(AppendChatHistory(key, false, H("h", 1), "t")) << key;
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

// A record appended after a crash or a full disk cut the file's last line
// begins on a line of its own.
TEST_F(ChatHistory, AnAppendAfterACutLastLineStartsOnItsOwnLine) {
    struct Case {
        const char* name;
        std::string file, after;  // the file before, and what the append puts after it
    };
    const Case cases[] = {
        {"cut inside the text", H("h", 1) + "\r\nhal", "\r\n"},
        {"cut inside the header", H("h", 1) + "\r\nt\r\n[SELF]me（20", "\r\n"},
        {"cut between CR and LF", H("h", 1) + "\r\nt\r", "\n"},
        {"whole", H("h", 1) + "\r\nt\r\n", ""},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        folder.Write("chat/3.rec", c.file);
        ASSERT_TRUE(AppendChatHistory("3", true, H("me", 2), "new")) << c.name;
        EXPECT_EQ(folder.Read("chat/3.rec"), c.file + c.after + "[SELF]" + H("me", 2) + "\r\nnew\r\n") << c.name;
        const std::vector<ChatRecord> records = LoadChatHistory("3");
        ASSERT_FALSE(records.empty()) << c.name;
        EXPECT_TRUE(records.back().own) << c.name;
        EXPECT_EQ(records.back().header + "|" + records.back().text, H("me", 2) + "|new") << c.name;
    }
}

TEST_F(ChatHistory, DeleteRemovesOnlyThatKeysFile) {
    ASSERT_TRUE(AppendChatHistory("1", false, H("h", 1), "t"));
    ASSERT_TRUE(AppendChatHistory("2", false, H("h", 1), "t"));
    DeleteChatHistory("1");
    DeleteChatHistory("1");  // a missing file is fine
    EXPECT_FALSE(folder.Exists("chat/1.rec"));
    EXPECT_TRUE(LoadChatHistory("1").empty());
    EXPECT_EQ(LoadChatHistory("2").size(), 1u);
    // The next message starts a new file.
    ASSERT_TRUE(AppendChatHistory("1", false, H("h", 2), "t2"));
    EXPECT_EQ(folder.Read("chat/1.rec"), H("h", 2) + "\r\nt2\r\n");
}

// A plain TEST with its own folder, since the fixture's SetUp would make the chat folder. It needs
// another suite name because GoogleTest does not allow TEST and TEST_F in one suite.
TEST(ChatHistoryFolder, AppendWithoutTheChatFolderFailsCleanly) {
    TempProgramFolder folder;
    EXPECT_FALSE(AppendChatHistory("1", false, "h", "t"));
    EXPECT_TRUE(LoadChatHistory("1").empty());
}

}  // namespace
