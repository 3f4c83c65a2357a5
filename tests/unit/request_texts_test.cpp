// Stamps, header sets, URLs and bodies, byte for byte.
#include <gtest/gtest.h>

#include "protocol/contact_directory.h"
#include "protocol/header_sets.h"
#include "protocol/login_protocol.h"
#include "protocol/messaging.h"
#include "protocol/request_stamps.h"
#include "protocol/sync_check.h"

namespace {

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

const std::string kAccept = "Accept:application/json, text/javascript, */*; q=0.01\r\n"
                            "Content-Type:application/json; charset=utf-8\r\n";
const std::string kTail = "Accept-Language:zh-cn\r\n"
                          "User-Agent:Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; Trident/5.0)\r\n"
                          "Connection:Keep-Alive\r\n"
                          "Cache-Control:no-cache";
const std::string kRequestedWith = "X-Requested-With:XMLHttpRequest\r\n";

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
    EXPECT_EQ(QrCodeUrl("4aZx_w=="), "https://localhost:18441/qrcode/4aZx_w%3D%3D?t=webwx");
    EXPECT_EQ(ScanPollUrl("u1", "17000000005"),
              "https://localhost:18441/cgi-bin/mmwebwx-bin/login?uuid=u1&tip=1&_=17000000005");
    EXPECT_EQ(ConfirmPollUrl("u&x", "17000000005"),
              "https://localhost:18441/cgi-bin/mmwebwx-bin/login?uuid=u%26x&tip=0&_=17000000005");
    EXPECT_EQ(ContactListUrl("17000000005"),
              "https://localhost:18442/cgi-bin/mmwebwx-bin/webwxgetcontact?r=17000000005");
    EXPECT_EQ(InitUrl("17000000005"), "https://localhost:18442/cgi-bin/mmwebwx-bin/webwxinit?r=17000000005");
}

TEST(RequestBodies, SendAndSyncTemplates) {
    CWebSession session(nullptr);
    session.uin = "2183";
    session.sid = "s\"id";
    session.userName = "@me";
    EXPECT_EQ(SendPath("a/b", "123"), "/cgi-bin/mmwebwx-bin/webwxsendmsg?sid=a%2Fb&r=123");
    EXPECT_EQ(SendBody(session, "@you", "hi \"x\"\r\n", "123"),
              "{\"BaseRequest\":{\"Uin\":2183,\"Sid\":\"s\\\"id\",\"DeviceID\":\"e829323553833479\"},"
              "\"Msg\":{\"FromUserName\":\"@me\",\"ToUserName\":\"@you\",\"Type\":1,"
              "\"Content\":\"hi \\\"x\\\"\\r\\n\",\"ClientMsgId\":123,\"LocalID\":123}}");
    EXPECT_EQ(SyncPath("sid1", "456"), "/cgi-bin/mmwebwx-bin/webwxsync?sid=sid1&r=456");
    EXPECT_EQ(SyncBody("2183", "sid1", SyncKeys{"11", "22", "33"}),
              "{\"BaseRequest\":{\"Uin\":2183,\"Sid\":\"sid1\"},\"SyncKey\":{\"Count\":4,\"List\":["
              "{\"Key\":1,\"Val\":11},{\"Key\":2,\"Val\":22},{\"Key\":3,\"Val\":33}]}}");
    EXPECT_EQ(SyncCheckPath("sid1", "2183", SyncKeys{"11", "22", "33"}, "789"),
              "/cgi-bin/mmwebwx-bin/synccheck?sid=sid1&uin=2183&deviceid=e829323553833479"
              "&synckey=1_11%7C2_22%7C3_33&f=json&r=789&r=789");
    EXPECT_EQ(SyncCheckBody("sid1", "2183", SyncKeys{"11", "22", "33"}, "789"),
              "{\"sid\":\"sid1\",\"uin\":2183,\"deviceid\":\"e829323553833479\",\"synckey\":\"1_11|2_22|3_33\","
              "\"f\":\"json\",\"r\":789}");
}

}  // namespace
