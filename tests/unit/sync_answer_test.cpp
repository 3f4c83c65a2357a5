// Reading sync answers: only a whole answer gives keys and messages.
#include "service/sync_answer.h"

#include <gtest/gtest.h>

#include "sync_answers.h"

namespace {

std::string Replace(std::string text, const std::string& what, const std::string& with) {
    const std::size_t at = text.find(what);
    EXPECT_NE(at, std::string::npos) << what;
    return at == std::string::npos ? text : text.replace(at, what.size(), with);
}

const std::string kTwoMessages = SyncMessage("11", "@a", "one") + ",\n" + SyncMessage("12", "@b", "two");

TEST(SyncAnswer, WholeAnswerGivesKeysOneToThreeAndEveryMessage) {
    SyncKeys keys{"1", "2", "3"};
    std::vector<SyncedMessage> messages;
    ASSERT_TRUE(ReadSyncAnswer(SyncAnswer(kTwoMessages, 640000101, 640000102, 640000103), keys, messages));
    EXPECT_EQ(keys.key1 + "|" + keys.key2 + "|" + keys.key3, "640000101|640000102|640000103");
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].msgId + messages[0].fromUserName + messages[0].content, "11@aone");
    EXPECT_EQ(messages[1].msgId + messages[1].fromUserName + messages[1].content, "12@btwo");

    // Compact layout, keys in another order, no message list at all.
    const std::string compact =
        "{\"BaseResponse\":{\"Ret\":0},\"SyncKey\":{\"List\":[{\"Val\":7,\"Key\":3},{\"Key\":1,\"Val\":5},"
        "{\"Key\":2,\"Val\":6}],\"Count\":3}}";
    ASSERT_TRUE(ReadSyncAnswer(compact, keys, messages));
    EXPECT_EQ(keys.key1 + keys.key2 + keys.key3, "567");
    EXPECT_TRUE(messages.empty());
}

TEST(SyncAnswer, AnswersThatAreNotWholeChangeNothing) {
    const std::string whole = SyncAnswer(kTwoMessages, 101, 102, 103);
    const std::pair<const char*, std::string> cases[] = {
        {"Ret not 0", SyncAnswer(kTwoMessages, 101, 102, 103, 1101)},
        {"no Ret", Replace(whole, "\"Ret\": 0,", "")},
        {"Ret 01", Replace(whole, "\"Ret\": 0,", "\"Ret\": 01,")},
        {"no SyncKey", Replace(whole, "\"SyncKey\"", "\"Other\"")},
        {"Count too big", Replace(whole, "\"Count\": 4", "\"Count\": 5")},
        {"Count missing", Replace(whole, "\"Count\": 4,", "")},
        {"key 3 missing", Replace(whole, "\"Key\": 3,", "\"Key\": 4,")},
        {"Val not a number", Replace(whole, "\"Val\": 102", "\"Val\": \"102\"")},
        {"Val empty", Replace(whole, "\"Val\": 102", "\"Val\": ")},
        {"message list never closed", Replace(whole, "\n],\n\"SyncKey\"", ",\n\"SyncKey\"")},
        {"a message object cut", Replace(whole, ",\n\"Status\": 3\n}\n]", ",\n\"Status\": 3\n]")},
        {"a text never closed", Replace(whole, "\"two\"", "\"two")},
        {"empty", ""},
        {"an error page", "<html><body>500 Internal Server Error</body></html>"},
    };
    for (const auto& c : cases) {
        SyncKeys keys{"1", "2", "3"};
        std::vector<SyncedMessage> messages{SyncedMessage{}};
        EXPECT_FALSE(ReadSyncAnswer(c.second, keys, messages)) << c.first;
        EXPECT_EQ(keys.key1 + keys.key2 + keys.key3, "123") << c.first;
        EXPECT_EQ(messages.size(), 1u) << c.first;
    }
}

TEST(SyncAnswer, AnAnswerCutAnywhereBeforeItsKeysEndBringsNothing) {
    const std::string whole = SyncAnswer(kTwoMessages, 101, 102, 103);
    const std::size_t keysEnd = whole.find("\n]\n}", whole.find("\"SyncKey\"")) + 4;
    for (std::size_t length = 0; length < keysEnd; ++length) {
        SyncKeys keys{"1", "2", "3"};
        std::vector<SyncedMessage> messages;
        EXPECT_FALSE(ReadSyncAnswer(whole.substr(0, length), keys, messages)) << length;
        EXPECT_TRUE(messages.empty()) << length;
        EXPECT_EQ(keys.key1, "1") << length;
    }
    SyncKeys keys;
    std::vector<SyncedMessage> messages;
    EXPECT_TRUE(ReadSyncAnswer(whole.substr(0, keysEnd), keys, messages));
}

TEST(SyncAnswer, KeysAloneAsTheProfileAnswerCarriesThem) {
    SyncKeys keys{"1", "2", "3"};
    EXPECT_TRUE(ReadSyncKeys("{\n\"User\": {},\n" + SyncKeyObject(4, 5, 6) + "\n}", keys));
    EXPECT_EQ(keys.key1 + keys.key2 + keys.key3, "456");
    EXPECT_FALSE(ReadSyncKeys("{\n" + SyncKeyObject(7, 8, 9).substr(0, 60), keys));
    EXPECT_EQ(keys.key1, "4");
}

}  // namespace
