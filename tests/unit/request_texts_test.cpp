// Stamps, header sets, URLs and bodies, byte for byte.
#include <gtest/gtest.h>

#include "sync_answers.h"

#include "directory/contact_directory.h"
#include "service/header_sets.h"
#include "service/login_protocol.h"
#include "service/messaging.h"
#include "service/request_stamps.h"
#include "service/sync_check.h"

namespace {

// Each field is set on its own and nothing ties second to seconds. 1457510707 leaves 7 when
// divided by 60, yet the cases below pair it with second 5.
LocalClock At(long long seconds, int minute, int second, int millisecond) {
    LocalClock clock;
    clock.seconds = seconds;
    clock.minute = minute;
    clock.second = second;
    clock.millisecond = millisecond;
    return clock;
}

TEST(RequestStamps, SecondsFollowedByLocalFieldsWithoutLeadingZeros) {
    struct Case {
        LocalClock clock;
        const char* shortStamp;
        const char* sendStamp;
        const char* syncStamp;
    };
    // The second row tells the fields apart. With minute 42, second 5 and millisecond 67,
    // ShortStamp appends the second ("5"), SendStamp the minute and millisecond ("42", "67") and
    // SyncStamp the second and millisecond ("5", "67"). In the first row minute and second are
    // both 5, so SendStamp and SyncStamp agree. Nothing is padded, so the length of a stamp
    // varies.
    const Case cases[] = {
        {At(1457510707, 5, 5, 67), "14575107075", "1457510707567", "1457510707567"},
        {At(1457510707, 42, 5, 67), "14575107075", "14575107074267", "1457510707567"},
        {At(1700000000, 0, 0, 0), "17000000000", "170000000000", "170000000000"},
        {At(1700000000, 59, 59, 999), "170000000059", "170000000059999", "170000000059999"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ShortStamp(c.clock), c.shortStamp);
        EXPECT_EQ(SendStamp(c.clock), c.sendStamp);
        EXPECT_EQ(SyncStamp(c.clock), c.syncStamp);
    }
    // Within one second only the milliseconds tell two stamps apart.
    EXPECT_EQ(ShortStamp(At(5, 1, 2, 3)), ShortStamp(At(5, 1, 2, 4)));
    EXPECT_NE(SyncStamp(At(5, 1, 2, 3)), SyncStamp(At(5, 1, 2, 4)));
    EXPECT_NE(SendStamp(At(5, 1, 2, 3)), SendStamp(At(5, 1, 2, 4)));
}

// Ends in CRLF so that the next header can follow directly. kTail has no CRLF after its last
// header and therefore has to come last in a set.
const std::string kAccept = "Accept:application/json, text/javascript, */*; q=0.01\r\n"
                            "Content-Type:application/json; charset=utf-8\r\n";
const std::string kTail = "Accept-Language:zh-cn\r\n"
                          "User-Agent:Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; Trident/5.0)\r\n"
                          "Connection:Keep-Alive\r\n"
                          "Cache-Control:no-cache";
const std::string kRequestedWith = "X-Requested-With:XMLHttpRequest\r\n";

// Apart from the shared start and tail, the sets differ in X-Requested-With, which only the send
// and first-sync sets carry, and in the Referer. LoopRun::Kinds in the sync-check tests recognises
// a request by comparing its whole header text, so the sets it compares must stay distinct.
TEST(HeaderSets, FourSetsByteForByte) {
    EXPECT_EQ(SendHeaders("@abc_1"),
              kAccept + kRequestedWith +
                  "Referer:https://localhost:18442/cgi-bin/mmwebwx-bin/webwxreadtemplate?t=chat#chat?userName=@abc_1\r\n" +
                  kTail);
    EXPECT_EQ(SyncHeaders(),
              kAccept + "Referer:https://localhost:18442/cgi-bin/mmwebwx-bin/webwxreadtemplate?t=chat#chat\r\n" + kTail);
    EXPECT_EQ(FirstSyncHeaders(), kAccept + kRequestedWith +
                                      "Referer:https://localhost:18442/cgi-bin/mmwebwx-bin/webwxreadtemplate?t=chat\r\n" +
                                      kTail);
    EXPECT_EQ(SyncCheckHeaders(),
              kAccept +
                  "Referer:https://localhost:18443/cgi-bin/mmwebwx-bin/webwxreadtemplate?t=domain&d=localhost\r\n" +
                  kTail);
    // The recipient goes in exactly as given, without encoding.
    EXPECT_NE(SendHeaders("@a b%").find("userName=@a b%\r\n"), std::string::npos);
}

TEST(RequestUrls, LoginAndContactTemplates) {
    EXPECT_EQ(QrLoginUrl(),
              "https://localhost:18441/qrlogin?appid=aj444q59h9l47rsijn&type=login&lang=zh_CN&redirect_uri="
              "https://localhost:18442/cgi-bin/mmwebwx-bin/webwxnewloginpage");
    EXPECT_EQ(QrCodeUrl("4aZx_w=="), "https://localhost:18441/qrcode/4aZx_w==?t=webwx");
    // The two polls differ only in tip: 1 while waiting for the scan, 0 for the confirmation.
    EXPECT_EQ(ScanPollUrl("u1", "17000000005"),
              "https://localhost:18441/cgi-bin/mmwebwx-bin/login?uuid=u1&tip=1&_=17000000005");
    // A raw '&' would end the uuid at "u" and start a parameter named "x", so it has to become
    // %26.
    EXPECT_EQ(ConfirmPollUrl("u&x", "17000000005"),
              "https://localhost:18441/cgi-bin/mmwebwx-bin/login?uuid=u%26x&tip=0&_=17000000005");
    EXPECT_EQ(ContactListUrl("17000000005"),
              "https://localhost:18442/cgi-bin/mmwebwx-bin/webwxgetcontact?r=17000000005");
    EXPECT_EQ(InitUrl("17000000005"), "https://localhost:18442/cgi-bin/mmwebwx-bin/webwxinit?r=17000000005");
}

TEST(RequestBodies, SendAndSyncTemplates) {
    const LoginIdentity login{1, "2183", "s\"id", "@me", ""};
    EXPECT_EQ(SendPath("a/b c", "123"), "/cgi-bin/mmwebwx-bin/webwxsendmsg?sid=a/b%20c&r=123");
    EXPECT_EQ(SendBody(login, "@you", "hi \"x\"\r\n", "123"),
              "{\"BaseRequest\":{\"Uin\":2183,\"Sid\":\"s\\\"id\",\"DeviceID\":\"e829323553833479\"},"
              "\"Msg\":{\"FromUserName\":\"@me\",\"ToUserName\":\"@you\",\"Type\":1,"
              "\"Content\":\"hi \\\"x\\\"\\r\\n\",\"ClientMsgId\":123,\"LocalID\":123}}");
    EXPECT_EQ(SyncPath("sid1", "456"), "/cgi-bin/mmwebwx-bin/webwxsync?sid=sid1&r=456");
    // Every key goes back as it came, the count with it: the service's
    // fourth key too, and all the check keys, which may be more.
    const SyncKeys syncKey{{{"1", "11"}, {"2", "22"}, {"3", "33"}, {"1000", "1765950000"}}};
    EXPECT_EQ(SyncBody("2183", "sid1", syncKey),
              "{\"BaseRequest\":{\"Uin\":2183,\"Sid\":\"sid1\"},\"SyncKey\":{\"Count\":4,\"List\":["
              "{\"Key\":1,\"Val\":11},{\"Key\":2,\"Val\":22},{\"Key\":3,\"Val\":33},"
              "{\"Key\":1000,\"Val\":1765950000}]}}");
    const SyncKeys checkKey{{{"1", "11"}, {"2", "22"}, {"3", "34"}, {"11", "5"}, {"201", "1700000000"}, {"1000", "7"}}};
    EXPECT_EQ(SyncCheckPath("sid1", "2183", checkKey, "789"),
              "/cgi-bin/mmwebwx-bin/synccheck?sid=sid1&uin=2183&deviceid=e829323553833479"
              "&synckey=1_11%7C2_22%7C3_34%7C11_5%7C201_1700000000%7C1000_7&f=json&r=789&r=789");
    EXPECT_EQ(SyncCheckBody("sid1", "2183", checkKey, "789"),
              "{\"sid\":\"sid1\",\"uin\":2183,\"deviceid\":\"e829323553833479\","
              "\"synckey\":\"1_11|2_22|3_34|11_5|201_1700000000|1000_7\",\"f\":\"json\",\"r\":789}");
}

// Values of the shapes the service hands out, through every request that
// carries them: each one must come back byte for byte, or the service does
// not know it.
TEST(RequestTexts, RealShapedValuesGoOutByteForByte) {
    struct Shapes {
        const char* uuid;
        const char* sid;
        const char* uin;
        SyncKeys keys;
        const char* me;
        const char* peer;
    };
    const std::string me64 = "@" + std::string("5e1f0a9b8c7d6e5f4a3b2c1d0e9f8a7b6c5d4e3f2a1b0c9d8e7f6a5b4c3d2e1f");
    const std::string group = "@@" + std::string("9a8b7c6d5e4f3a2b1c0d9e8f7a6b5c4d3e2f1a0b9c8d7e6f5a4b3c2d1e0f9a8b");
    const Shapes cases[] = {
        {"gZYx3ZmWXA==", "PsX8v/KqsI4S0fqH", "2183645071", NumberedKeys({"651234567", "651234890", "1893456789"}), me64.c_str(),
         "@0f3a9c2e7b1d4e6f8a0b2c4d6e8f0a1b"},
        {"4ZBgbx5Hdw==", "U+UgYzLIzyoTXaGZ", "987654321", NumberedKeys({"1893456789", "1893456790", "1893457001"}), me64.c_str(),
         group.c_str()},
        {"Qb+Yk/9xzw==", "k/+a0Zq9+Ly/8wXm", "1000000007", NumberedKeys({"999999999", "1000000000", "1000000001"}), me64.c_str(),
         "@ffffffffffffffffffffffffffffffff"},
    };
    const std::string stamp = "1700000000599";
    for (const Shapes& c : cases) {
        SCOPED_TRACE(c.uuid);
        const std::string uuid = c.uuid, sid = c.sid, uin = c.uin, me = c.me, peer = c.peer;
        const std::string k1 = c.keys.Val("1"), k2 = c.keys.Val("2"), k3 = c.keys.Val("3");
        EXPECT_EQ(QrCodeUrl(uuid), "https://localhost:18441/qrcode/" + uuid + "?t=webwx");
        EXPECT_EQ(ScanPollUrl(uuid, "17000000005"),
                  "https://localhost:18441/cgi-bin/mmwebwx-bin/login?uuid=" + uuid + "&tip=1&_=17000000005");
        EXPECT_EQ(ConfirmPollUrl(uuid, "17000000005"),
                  "https://localhost:18441/cgi-bin/mmwebwx-bin/login?uuid=" + uuid + "&tip=0&_=17000000005");

        const LoginIdentity login{1, uin, sid, me, ""};
        EXPECT_EQ(SendPath(sid, stamp), "/cgi-bin/mmwebwx-bin/webwxsendmsg?sid=" + sid + "&r=" + stamp);
        EXPECT_EQ(SendBody(login, peer, "hi", stamp),
                  "{\"BaseRequest\":{\"Uin\":" + uin + ",\"Sid\":\"" + sid +
                      "\",\"DeviceID\":\"e829323553833479\"},\"Msg\":{\"FromUserName\":\"" + me +
                      "\",\"ToUserName\":\"" + peer + "\",\"Type\":1,\"Content\":\"hi\",\"ClientMsgId\":" + stamp +
                      ",\"LocalID\":" + stamp + "}}");
        EXPECT_NE(SendHeaders(peer).find("#chat?userName=" + peer + "\r\n"), std::string::npos);
        EXPECT_EQ(SyncPath(sid, stamp), "/cgi-bin/mmwebwx-bin/webwxsync?sid=" + sid + "&r=" + stamp);
        EXPECT_EQ(SyncBody(uin, sid, c.keys),
                  "{\"BaseRequest\":{\"Uin\":" + uin + ",\"Sid\":\"" + sid +
                      "\"},\"SyncKey\":{\"Count\":3,\"List\":[{\"Key\":1,\"Val\":" + k1 +
                      "},{\"Key\":2,\"Val\":" + k2 + "},{\"Key\":3,\"Val\":" + k3 + "}]}}");
        EXPECT_EQ(SyncCheckPath(sid, uin, c.keys, stamp),
                  "/cgi-bin/mmwebwx-bin/synccheck?sid=" + sid + "&uin=" + uin +
                      "&deviceid=e829323553833479&synckey=1_" + k1 + "%7C2_" + k2 + "%7C3_" + k3 +
                      "&f=json&r=" + stamp + "&r=" + stamp);
        EXPECT_EQ(SyncCheckBody(sid, uin, c.keys, stamp),
                  "{\"sid\":\"" + sid + "\",\"uin\":" + uin + ",\"deviceid\":\"e829323553833479\",\"synckey\":\"1_" +
                      k1 + "|2_" + k2 + "|3_" + k3 + "\",\"f\":\"json\",\"r\":" + stamp + "}");
    }
}

}  // namespace
