// Pages of a history: the records a page gives are the whole reader's, for
// files written by hand, cut short or longer than one piece read; where
// records begin does not depend on how the bytes come.
#include "history/chat_history.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "temp_folder.h"

namespace {

std::string Shown(const std::vector<ChatRecord>& records) {
    std::string shown;
    for (const ChatRecord& record : records) {
        shown += (record.own ? "+" : "-") + record.header + "|" + record.text + "\n";
    }
    return shown;
}

// The page as the whole reader would cut it.
ChatHistoryPage Expected(const std::string& file, std::size_t before, std::size_t count) {
    const std::vector<ChatRecord> all = ParseChatHistory(file);
    const std::size_t end = std::min(before, all.size());
    ChatHistoryPage page;
    page.first = end - std::min(count, end);
    page.records.assign(all.begin() + long(page.first), all.begin() + long(end));
    return page;
}

class ChatHistoryPages : public ::testing::Test {
protected:
    void SetUp() override { folder.MakeFolder("chat"); }
    void ExpectPagesOf(const std::string& file, const std::vector<std::size_t>& befores,
                       const std::vector<std::size_t>& counts) {
        folder.Write("chat/9.rec", file);
        for (const std::size_t before : befores) {
            for (const std::size_t count : counts) {
                SCOPED_TRACE("before " + std::to_string(before) + ", count " + std::to_string(count));
                const ChatHistoryPage page = LoadChatHistoryPage("9", before, count);
                const ChatHistoryPage expected = Expected(file, before, count);
                EXPECT_EQ(page.first, expected.first);
                EXPECT_EQ(Shown(page.records), Shown(expected.records));
            }
        }
    }
    TempProgramFolder folder;
};

TEST_F(ChatHistoryPages, PagesOfOddFilesAreTheWholeReadersRecords) {
    const std::string h1 = "h（2016-3-9 8:5:1）", h2 = "[SELF]h（2016-3-9 8:5:2）";
    const std::string files[] = {
        "",
        h1 + "\r\nt1\r\n",
        h1 + "\r\nt1\r\n" + h2 + "\r\n",      // ends after a header
        h1 + "\r\nt1\r\n" + h2,              // ... without its line end
        "\n\n" + h1 + "\nt\n" + h2 + "\nx",   // LF only, empty lines
        h2 + "\r\na\rb\r\n" + h1 + "\r\n\r\n",  // a lone CR inside a line, an empty text
        h1 + "\r\n" + h2 + "\r\nt2\r\n",      // a header that lost its text
        h1 + "\r\nt1\r\nlost\r\n" + h2 + "\r\nt2\r",  // a text that lost its header, a cut CR LF
        h1 + "\r\n" + h2 + "\r\n" + h1 + "\r\n",  // texts that look like headers
        "\x81\r\n\x81\x30\x81[SELF]\r\n\xFF\n[SELF]🐱<br/>😀\r\n\r\n",  // bytes that begin no character
        h1 + "\r\nt\r\n\r\n\r\n\r\n",       // empty lines at the end
    };
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        ExpectPagesOf(file, {0, 1, 2, 3, 1000, std::size_t(-1)}, {0, 1, 2, 200});
    }
}

TEST_F(ChatHistoryPages, ALongHistoryIsPagedAcrossThePiecesItIsReadIn) {
    std::string file;
    for (int i = 0; i < 3000; ++i) {
        // Lengths that put record and line starts on every side of a piece's end.
        file += FormatChatRecord(i % 3 == 0, "红姐（2016-3-9 8:6:" + std::to_string(i % 60) + "）",
                                 "第" + std::to_string(i) + "条\r\n" + std::string(std::size_t(i * 7 % 601), 'x'));
    }
    ASSERT_GT(file.size(), 3 * 256 * 1024u);
    ExpectPagesOf(file, {std::size_t(-1), 2999, 2000, 1234, 200}, {200});
    EXPECT_EQ(LoadChatHistoryPage("9", std::size_t(-1), 200).records.back().text.rfind("第2999条\r\n", 0), 0u);
}

TEST_F(ChatHistoryPages, NoFileGivesAnEmptyPage) {
    const ChatHistoryPage page = LoadChatHistoryPage("404", std::size_t(-1), 200);
    EXPECT_TRUE(page.records.empty());
    EXPECT_EQ(page.first, 0u);
    EXPECT_TRUE(LoadChatHistoryPage("..", std::size_t(-1), 200).records.empty());
}

TEST(ChatRecordStarts, BytesGivenOneByOneOrWholeFindTheSameStarts) {
    // A header and its text, a header and an empty text (LF only), a header
    // and its text, a text that lost its header, a header cut between its CR and LF.
    const std::string h = "[SELF]me（2016-3-9 8:5:7）";
    const std::string text = h + "\r\nt1\r\n" + h + "\n\n" + h + "\r\nt3\r\nlost\r\n" + h + "\r";
    ChatRecordStarts whole, bytewise;
    whole.Feed(text);
    whole.End();
    for (const char byte : text) {
        bytewise.Feed(std::string_view(&byte, 1));
    }
    bytewise.End();
    const std::size_t n = h.size();
    EXPECT_EQ(whole.Starts(), (std::vector<std::size_t>{0, n + 6, 2 * n + 8, 3 * n + 14, 3 * n + 20}));
    EXPECT_EQ(bytewise.Starts(), whole.Starts());
    EXPECT_EQ(bytewise.Size(), text.size());
}

}  // namespace
