// Reading sync answers: only a whole answer gives keys and messages.
#include "service/sync_answer.h"

#include <gtest/gtest.h>

#include "sync_answers.h"

namespace {

// Swaps only the first match. When the pattern is absent it records a failure and returns the text
// unchanged, because replace() at npos would throw. A change to the layout in sync_answers.h thus
// shows up here by pattern.
std::string Replace(std::string text, const std::string& what, const std::string& with) {
    const std::size_t at = text.find(what);
    EXPECT_NE(at, std::string::npos) << what;
    return at == std::string::npos ? text : text.replace(at, what.size(), with);
}

const std::string kTwoMessages = SyncMessage("11", "@a", "one") + ",\n" + SyncMessage("12", "@b", "two");

TEST(SyncAnswer, WholeAnswerGivesEveryKeyAndEveryMessage) {
    SyncedAnswer read;
    ASSERT_EQ(ReadSyncAnswer(SyncAnswer(kTwoMessages, 640000101, 640000102, 640000103), read), SyncAnswerKind::Whole);
    EXPECT_EQ(KeysText(read.syncKey), "1=640000101 2=640000102 3=640000103 1000=640001103");
    EXPECT_EQ(KeysText(read.syncCheckKey), KeysText(read.syncKey)) << "without a SyncCheckKey the check names the SyncKey";
    EXPECT_FALSE(read.moreWaiting);
    ASSERT_EQ(read.messages.size(), 2u);
    EXPECT_EQ(read.messages[0].msgId + read.messages[0].fromUserName + read.messages[0].content, "11@aone");
    EXPECT_EQ(read.messages[1].msgId + read.messages[1].fromUserName + read.messages[1].content, "12@btwo");

    // Compact layout, keys in another order, no message list at all.
    const std::string compact =
        "{\"BaseResponse\":{\"Ret\":0},\"SyncKey\":{\"List\":[{\"Val\":7,\"Key\":3},{\"Key\":1,\"Val\":5},"
        "{\"Key\":2,\"Val\":6}],\"Count\":3}}";
    ASSERT_EQ(ReadSyncAnswer(compact, read), SyncAnswerKind::Whole);
    EXPECT_EQ(KeysText(read.syncKey), "3=7 1=5 2=6");
    EXPECT_TRUE(read.messages.empty());
}

// The real service's answer carries a SyncCheckKey with more keys than its
// SyncKey, and a ContinueFlag when it holds more than one answer brings.
TEST(SyncAnswer, CheckKeysAndContinueFlagAreTakenAsTheyCome) {
    const std::string checkKey =
        ",\n\"SyncCheckKey\": {\n\"Count\": 5,\n\"List\": [{\"Key\": 1,\"Val\": 11}, {\"Key\": 2,\"Val\": 22}, "
        "{\"Key\": 3,\"Val\": 33}, {\"Key\": 11,\"Val\": 44}, {\"Key\": 201,\"Val\": 1700000000}]\n}";
    const std::string whole = SyncAnswer(kTwoMessages, 101, 102, 103);
    const std::string withCheckKey = Replace(whole, ",\n\"SKey\"", checkKey + ",\n\"ContinueFlag\": 2,\n\"SKey\"");
    SyncedAnswer read;
    ASSERT_EQ(ReadSyncAnswer(withCheckKey, read), SyncAnswerKind::Whole);
    EXPECT_EQ(KeysText(read.syncKey), "1=101 2=102 3=103 1000=1103");
    EXPECT_EQ(KeysText(read.syncCheckKey), "1=11 2=22 3=33 11=44 201=1700000000");
    EXPECT_TRUE(read.moreWaiting);

    // A check key object that is not whole makes the answer not whole.
    SyncedAnswer kept;
    kept.messages.resize(1);
    EXPECT_EQ(ReadSyncAnswer(Replace(withCheckKey, "\"Count\": 5", "\"Count\": 6"), kept), SyncAnswerKind::NotWhole);
    EXPECT_EQ(kept.messages.size(), 1u);
    EXPECT_EQ(ReadSyncAnswer(Replace(whole, "\"SKey\"", "\"ContinueFlag\": 0,\n\"SKey\""), read),
              SyncAnswerKind::Whole);
    EXPECT_FALSE(read.moreWaiting);
}

TEST(SyncAnswer, AnswersThatAreNotWholeChangeNothing) {
    const std::string whole = SyncAnswer(kTwoMessages, 101, 102, 103);
    const std::pair<const char*, std::string> cases[] = {
        {"Ret another error", SyncAnswer(kTwoMessages, 101, 102, 103, -1)},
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
        SyncedAnswer read;
        read.messages.resize(1);
        EXPECT_EQ(ReadSyncAnswer(c.second, read), SyncAnswerKind::NotWhole) << c.first;
        EXPECT_TRUE(read.syncKey.list.empty()) << c.first;
        EXPECT_EQ(read.messages.size(), 1u) << c.first;
    }
}

// What the service answers once the session is gone (logged out on the
// phone, logged in elsewhere, the cookies wrong) ends the session: whatever
// else the answer holds, nothing is taken from it.
TEST(SyncAnswer, RetOfAnEndedSessionSaysSo) {
    for (int ret : {1100, 1101, 1102}) {
        SyncedAnswer read;
        EXPECT_EQ(ReadSyncAnswer(SyncAnswer(kTwoMessages, 101, 102, 103, ret), read), SyncAnswerKind::SessionEnded)
            << ret;
        EXPECT_TRUE(read.messages.empty()) << ret;
        EXPECT_EQ(ReadSyncAnswer("{\"BaseResponse\":{\"Ret\":" + std::to_string(ret) + ",\"ErrMsg\":\"\"}}", read),
                  SyncAnswerKind::SessionEnded)
            << ret;
    }
    SyncedAnswer read;
    EXPECT_EQ(ReadSyncAnswer("{\"BaseResponse\":{\"Ret\":110", read), SyncAnswerKind::NotWhole) << "cut in its Ret";
}

TEST(SyncAnswer, AnAnswerCutAnywhereBeforeItsKeysEndBringsNothing) {
    const std::string whole = SyncAnswer(kTwoMessages, 101, 102, 103);
    const std::size_t keysEnd = whole.find("\n]\n}", whole.find("\"SyncKey\"")) + 4;
    for (std::size_t length = 0; length < keysEnd; ++length) {
        SyncedAnswer read;
        EXPECT_EQ(ReadSyncAnswer(whole.substr(0, length), read), SyncAnswerKind::NotWhole) << length;
        EXPECT_TRUE(read.messages.empty()) << length;
        EXPECT_TRUE(read.syncKey.list.empty()) << length;
    }
    SyncedAnswer read;
    EXPECT_EQ(ReadSyncAnswer(whole.substr(0, keysEnd), read), SyncAnswerKind::Whole);
}

TEST(SyncAnswer, KeysAloneAsTheProfileAnswerCarriesThem) {
    SyncKeys keys = NumberedKeys({"1", "2", "3"});
    EXPECT_TRUE(ReadSyncKeys("{\n\"User\": {},\n" + SyncKeyObject(4, 5, 6) + "\n}", keys));
    EXPECT_EQ(KeysText(keys), "1=4 2=5 3=6 1000=1006");
    EXPECT_FALSE(ReadSyncKeys("{\n" + SyncKeyObject(7, 8, 9).substr(0, 60), keys));
    EXPECT_EQ(keys.Val("1"), "4");
}

}  // namespace
