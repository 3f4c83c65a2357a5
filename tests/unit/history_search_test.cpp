// Searching stored histories: every record of a file longer than one piece
// read, numbered as the chat view pages by; files cut short; the search
// through every history handing over its matches as they come.
#include "search/all_history_search.h"
#include "search/history_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>

#include "history/chat_history.h"
#include "temp_folder.h"

namespace {

std::vector<HistoryMatch> Search(const std::string& key, const std::string& query, bool everyMatch = false) {
    std::vector<HistoryMatch> found;
    SearchChatHistory(key, TextMatcher(query), everyMatch, [&](HistoryMatch&& m) {
        found.push_back(std::move(m));
        return true;
    });
    return found;
}

std::vector<std::size_t> Records(const std::vector<HistoryMatch>& found) {
    std::vector<std::size_t> records;
    for (const HistoryMatch& m : found) {
        records.push_back(m.record);
    }
    return records;
}

class HistorySearch : public ::testing::Test {
protected:
    void SetUp() override { folder.MakeFolder("chat"); }
    TempProgramFolder folder;
};

// Some 3 MiB: several pieces, and records cut by the pieces' ends.
TEST_F(HistorySearch, FindsEveryRecordOfALongFileByItsNumberInTheFile) {
    std::string file;
    const std::vector<std::size_t> marked = {0, 1, 9999, 20000, 29999};
    for (std::size_t i = 0; i < 30000; ++i) {
        const bool mark = std::find(marked.begin(), marked.end(), i) != marked.end();
        file += FormatChatRecord(i % 3 == 0, "张三（2020-1-1 8:0:" + std::to_string(i % 60) + "）",
                                 "第 " + std::to_string(i) + " 条消息，内容要长一些才好分块读取。" +
                                     (mark ? "暗号ＫＥＹ" : "普通"));
    }
    folder.Write("chat/7.rec", file);
    const std::vector<HistoryMatch> found = Search("7", "暗号key");
    EXPECT_EQ(Records(found), marked);
    for (const HistoryMatch& m : found) {
        // The record the view would page in under that number holds the match.
        const ChatHistoryPage page = LoadChatHistoryPage("7", m.record + 1, 1);
        ASSERT_EQ(page.records.size(), 1u);
        EXPECT_NE(page.records[0].text.find("暗号ＫＥＹ"), std::string::npos) << m.record;
        EXPECT_EQ(m.header, page.records[0].header);
        EXPECT_EQ(m.own, m.record % 3 == 0);
        EXPECT_EQ(m.key, "7");
    }
}

TEST_F(HistorySearch, PositionsCountALineBreakAsOneAndEveryMatchCanBeAsked) {
    folder.Write("chat/1.rec", FormatChatRecord(false, "李四（2021-2-3 4:5:6）", "第一行 abc\r\n第二行 ABC") +
                                   FormatChatRecord(true, "我（2021-2-3 4:5:7）", "没有"));
    const std::vector<HistoryMatch> every = Search("1", "abc", true);
    ASSERT_EQ(every.size(), 2u);
    EXPECT_EQ(every[0].position, 4u);
    EXPECT_EQ(every[1].position, 12u);  // "第一行 abc" is 7, the line break 1, "第二行 " 4
    EXPECT_EQ(every[1].length, 3u);
    EXPECT_EQ(every[1].around, "第一行 abc 第二行 ABC");
    EXPECT_EQ(Search("1", "abc").size(), 1u);  // the first of a record only
}

// A damaged record is searched as the chat view reads it, and the records
// after it keep their numbers: each match is where the view pages it in.
TEST_F(HistorySearch, AFileCutShortOrMissingLosesNothingItHas) {
    const std::string a = "甲（2020-1-1 1:1:1）", b = "乙（2020-1-1 1:1:2）";
    struct Case {
        const char* name;
        std::string file;
        std::vector<std::size_t> records;  // those that hold "找我"
    };
    const Case cases[] = {
        {"the last text line cut short", FormatChatRecord(false, a, "找我") + b + "\r\n找我也", {0, 1}},
        {"the file ends after a header", FormatChatRecord(false, a, "找我") + b, {0}},
        {"a record lost its text line", a + "\r\n" + FormatChatRecord(false, b, "找我"), {1}},
        {"a record lost its header line", FormatChatRecord(false, a, "x") + "找我\r\n" + FormatChatRecord(true, b, "找我"),
         {1, 2}},
        {"a header cut short", "乙（2020-1\r\n" + FormatChatRecord(false, a, "找我"), {1}},
        {"marked not sent", FormatChatRecord(true, a + std::string(kNotSentMark), "找我") + FormatChatRecord(false, b, "找我"),
         {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        folder.Write("chat/2.rec", c.file);
        const std::vector<HistoryMatch> found = Search("2", "找我");
        EXPECT_EQ(Records(found), c.records);
        for (const HistoryMatch& m : found) {
            const ChatHistoryPage page = LoadChatHistoryPage("2", m.record + 1, 1);
            ASSERT_EQ(page.records.size(), 1u);
            EXPECT_EQ(page.records[0].header, m.header);
            EXPECT_EQ(page.records[0].own, m.own);
            EXPECT_NE(page.records[0].text.find("找我"), std::string::npos);
        }
    }

    bool called = false;
    const auto never = [&](HistoryMatch&&) { return called = true; };
    EXPECT_FALSE(SearchChatHistory("none", TextMatcher("x"), false, never));
    EXPECT_FALSE(SearchChatHistory("..", TextMatcher("x"), false, never));
    EXPECT_FALSE(called);
}

TEST_F(HistorySearch, StopsWhenTheFinderHasEnough) {
    std::string file;
    for (int i = 0; i < 10; ++i) {
        file += FormatChatRecord(false, "甲（2020-1-1 1:1:" + std::to_string(i) + "）", "hit");
    }
    folder.Write("chat/4.rec", file);
    int calls = 0;
    SearchChatHistory("4", TextMatcher("hit"), false, [&](HistoryMatch&&) { return ++calls < 3; });
    EXPECT_EQ(calls, 3);
}

TEST(HeaderTime, TheTimeWithinTheLastBrackets) {
    const std::pair<std::string, std::string> cases[] = {
        {"张三（2020-1-2 3:4:5）", "2020-1-2 3:4:5"},
        {"王（小王）（2021-12-31 23:59:59）", "2021-12-31 23:59:59"},  // a name with brackets of its own
        {"没有时间", "没有时间"},
        {"断了（2020-1-2", "断了（2020-1-2"},
        {"我（2020-1-2 3:4:5）（未发送）", "2020-1-2 3:4:5"},  // a send broken off
        {"", ""},
    };
    for (const auto& [header, time] : cases) {
        EXPECT_EQ(HeaderTime(header), time) << header;
    }
}

TEST_F(HistorySearch, StoredKeysAreTheHistoryFilesOnly) {
    folder.Write("chat/10.rec", "");
    folder.Write("chat/好友.rec", "");
    folder.Write("chat/10.rec.tmp", "");
    folder.Write("chat/.rec", "");
    folder.MakeFolder("chat/sub.rec");
    std::vector<std::string> keys = StoredHistoryKeys();
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<std::string>{"10", "好友"}));
}

// Collects a whole search as a window would: a note on each news, a take after it.
struct Collector {
    std::mutex lock;
    std::condition_variable told;
    int news = 0;
    void Tell() {
        std::lock_guard<std::mutex> hold(lock);
        ++news;
        told.notify_all();
    }
    AllHistorySearch::Found Run(AllHistorySearch& search, const std::string& query) {
        search.Start(query, [this] { Tell(); });
        AllHistorySearch::Found all;
        int seen = 0;
        while (!all.ended) {
            std::unique_lock<std::mutex> hold(lock);
            if (!told.wait_for(hold, std::chrono::seconds(10), [&] { return news > seen; })) {
                ADD_FAILURE() << "no news";
                break;
            }
            seen = news;
            hold.unlock();
            AllHistorySearch::Found some = search.Take();
            for (HistoryMatch& m : some.matches) {
                all.matches.push_back(std::move(m));
            }
            all.ended = some.ended;
            all.cut = some.cut;
        }
        return all;
    }
};

TEST_F(HistorySearch, EveryHistoryIsSearchedAndItsMatchesHandedOver) {
    for (const std::string key : {"1", "2", "3"}) {
        std::string file;
        for (int i = 0; i < 50; ++i) {
            file += FormatChatRecord(false, "友" + key + "（2020-1-1 1:1:" + std::to_string(i % 60) + "）",
                                     i % 10 == 0 ? "会议 at " + key : "别的");
        }
        folder.Write("chat/" + key + ".rec", file);
    }
    AllHistorySearch search;
    Collector collector;
    const AllHistorySearch::Found found = collector.Run(search, "会议");
    EXPECT_EQ(found.matches.size(), 15u);
    EXPECT_FALSE(found.cut);
    for (const HistoryMatch& m : found.matches) {
        EXPECT_EQ(m.header, "友" + m.key + "（2020-1-1 1:1:" + std::to_string(m.record) + "）");
        EXPECT_EQ(m.record % 10, 0u);
    }
    EXPECT_TRUE(collector.Run(search, "").matches.empty());  // ends at once, with nothing
}

TEST_F(HistorySearch, TheSearchEndsAtItsMostMatches) {
    std::string file;
    for (std::size_t i = 0; i < AllHistorySearch::kMostMatches + 10; ++i) {
        file += FormatChatRecord(false, "甲（2020-1-1 1:1:1）", "a");
    }
    folder.Write("chat/5.rec", file);
    AllHistorySearch search;
    Collector collector;
    const AllHistorySearch::Found found = collector.Run(search, "A");
    EXPECT_EQ(found.matches.size(), AllHistorySearch::kMostMatches);
    EXPECT_TRUE(found.cut);
}

}  // namespace
