// The directory in pages and contact.dat, the own profile, the downloads.
// Narrow literals here are GB18030, like the program's; u8 literals are the service's UTF-8.
#include "directory/contact_directory.h"

#include <gtest/gtest.h>

#include "fake_transport.h"
#include "files/message_box.h"
#include "temp_folder.h"
#include "text/gb18030.h"

namespace {

struct Contact {
    std::string uin, userName, nickName, headImgUrl, remarkName, sex, signature, province, city;
};

// One contact as the service lays it out, one key per line.
std::string Group(const Contact& c, const std::string& indent = "    ", const std::string& eol = "\n") {
    const auto line = [&](const std::string& text) { return indent + text + eol; };
    return line("{") + line("\"Uin\": " + c.uin + ",") + line("\"UserName\": \"" + c.userName + "\",") +
           line("\"NickName\": \"" + c.nickName + "\",") + line("\"HeadImgUrl\": \"" + c.headImgUrl + "\",") +
           line("\"ContactFlag\": 3,") + line("\"MemberCount\": 0,") + line("\"MemberList\": [],") +
           line("\"RemarkName\": \"" + c.remarkName + "\",") + line("\"HideInputBarFlag\": 0,") +
           line("\"Sex\": " + c.sex + ",") + line("\"Signature\": \"" + c.signature + "\",") +
           line("\"VerifyFlag\": 0,") + line("\"Province\": \"" + c.province + "\",") +
           line("\"City\": \"" + c.city + "\",") + line("},");
}

std::string Directory(const std::vector<Contact>& contacts, const std::string& eol = "\n") {
    std::string text = "{" + eol + "\"BaseResponse\": {" + eol + "\"Ret\": 0," + eol + "}," + eol +
                       "\"MemberCount\": 2," + eol + "\"MemberList\": [" + eol;
    for (const Contact& c : contacts) {
        text += Group(c, "    ", eol);
    }
    return text + "]" + eol + "}" + eol;
}

const Contact kAlice{"1234", "@alice", "爱丽丝", "/cgi-bin/mmwebwx-bin/webwxgeticon?seq=1&username=@alice", "老板",
                     "2", "签名", "广东", "深圳"};
const Contact kBob{"123", "@bob", "Bob", "/icon/bob", "", "1", "", "", ""};

TEST(SexMapping, OnlyOneAndTwoAreNamed) {
    const std::pair<const char*, const char*> cases[] = {
        {"1", "男"}, {"2", "女"}, {"0", "保密"}, {"", "保密"}, {"12", "保密"}, {" 1", "保密"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MapSex(c.first), c.second) << c.first;
    }
}

// The directory in pages: each asked with the Seq of the page before, taken
// only when every page came whole.
std::string Page(const std::vector<Contact>& contacts, const std::string& seq, const std::string& eol = "\n") {
    std::string text = Directory(contacts, eol);
    text.replace(text.find("\"MemberCount\": 2"), 16, "\"MemberCount\": " + std::to_string(contacts.size()));
    const std::size_t end = text.rfind('}');
    return text.substr(0, end) + ",\"Seq\": " + seq + eol + "}" + eol;
}

TEST(DownloadContacts, AsksEveryPageAndWritesTheWholeDirectoryInTheLocalCodePage) {
    TempProgramFolder folder;
    FakeSession s;
    const Contact carol{"0", "@carol", "卡罗尔", "/icon/c", "", "2", "", "", ""};
    s.fake->Answer(Gb18030ToUtf8(Page({kAlice}, "77")));
    s.fake->Answer(Gb18030ToUtf8(Page({kBob, carol}, "78", "\r\n")));
    s.fake->Answer(Page({}, "0"));
    ASSERT_TRUE(DownloadContacts(s.session));
    ASSERT_EQ(s.fake->requests.size(), 3u);
    const std::string list = "https://localhost:18442/cgi-bin/mmwebwx-bin/webwxgetcontact?r=";
    for (const auto& [i, seq] : std::vector<std::pair<int, std::string>>{{0, "0"}, {1, "77"}, {2, "78"}}) {
        const std::string& url = s.fake->requests[i].url;
        EXPECT_EQ(url.rfind(list, 0), 0u) << url;
        EXPECT_EQ(url.substr(url.size() - 5 - seq.size()), "&seq=" + seq) << url;
    }
    EXPECT_NE(folder.Read("contact.dat").find("\"NickName\": \"爱丽丝\""), std::string::npos);

    std::vector<ContactRecord> read;
    ASSERT_TRUE(ReadContactDirectory(read));
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(read[0].userName, "@alice");
    EXPECT_EQ(read[0].nickName, "爱丽丝");
    EXPECT_EQ(read[0].remarkName, "老板");
    EXPECT_EQ(read[0].headImgUrl, kAlice.headImgUrl);
    EXPECT_EQ(read[0].province, "广东");
    EXPECT_EQ(read[1].userName, "@bob");
    EXPECT_EQ(read[2].nickName, "卡罗尔");
    EXPECT_EQ(read[2].uin, "0");

    // An answer that names no Seq is the only page.
    s.fake->Answer(Gb18030ToUtf8(Directory({kBob, kAlice})));
    ASSERT_TRUE(DownloadContacts(s.session));
    EXPECT_EQ(s.fake->requests.size(), 4u);
    ASSERT_TRUE(ReadContactDirectory(read));
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].userName, "@bob");
}

TEST(DownloadContacts, APageThatFailsOrIsNotWholeKeepsTheOldDirectory) {
    const std::string good = Gb18030ToUtf8(Page({kAlice, kBob}, "0"));
    struct Case {
        const char* what;
        std::vector<ScriptedAnswer> answers;
    };
    const Case cases[] = {
        {"no answer", {{false, ""}}},
        {"an error page", {{true, "<html>502 Bad Gateway</html>"}}},
        {"the session is gone", {{true, "{\"BaseResponse\": {\"Ret\": 1101, \"ErrMsg\": \"\"}, \"MemberCount\": 0, "
                                        "\"MemberList\": [], \"Seq\": 0}"}}},
        {"cut in the last record", {{true, good.substr(0, good.rfind("\"City\""))}}},
        {"fewer records than its count", {{true, std::string(good).replace(good.find("\"MemberCount\": 2"), 16,
                                                                           "\"MemberCount\": 3")}}},
        {"the second page fails", {{true, Page({kAlice}, "5")}, {false, ""}}},
        {"the same page without end", {{true, Page({kAlice}, "5")}, {true, Page({kBob}, "5")}}},
        {"a Seq that is no number", {{true, Page({kAlice}, "\"x\"")}}},
    };
    for (const Case& c : cases) {
        TempProgramFolder folder;
        FakeSession s;
        folder.Write("contact.dat", Utf8ToGb18030(good));
        for (const ScriptedAnswer& a : c.answers) s.fake->script.push_back(a);
        EXPECT_FALSE(DownloadContacts(s.session)) << c.what;
        EXPECT_EQ(folder.Read("contact.dat"), Utf8ToGb18030(good)) << c.what;
        EXPECT_FALSE(folder.Exists("contact.dat.tmp")) << c.what;
    }
}

TEST(ContactDirectory, EveryCutOfAWholeFileIsRefusedAndAMissingFileGivesNone) {
    TempProgramFolder folder;
    const std::string file = Utf8ToGb18030(Page({kAlice, kBob}, "0", "\r\n"));
    std::vector<ContactRecord> read;
    folder.Write("contact.dat", file);
    ASSERT_TRUE(ReadContactDirectory(read));
    ASSERT_EQ(read.size(), 2u);
    for (std::size_t cut = 0; cut < file.rfind('}'); ++cut) {
        folder.Write("contact.dat", file.substr(0, cut));
        EXPECT_FALSE(ReadContactDirectory(read)) << cut;
        EXPECT_TRUE(read.empty()) << cut;
    }
    OverrideProgramFolder(folder.File("missing"));
    EXPECT_FALSE(ReadContactDirectory(read));
}

const std::string kInit = u8"{\n\"BaseResponse\": {\n\"Ret\": 0,\n},\n\"User\": {\n\"Uin\": 2183,\n"
                          u8"\"UserName\": \"@me\",\n\"NickName\": \"我自己\",\n\"HeadImgUrl\": \"/icon/me\",\n"
                          u8"\"RemarkName\": \"\",\n\"Sex\": 1,\n\"Signature\": \"天天\\\"向上\\\"\",\n"
                          u8"\"Province\": \"北京\",\n\"City\": \"海淀\",\n},\n\"SyncKey\": {\n\"Count\": 4,\n"
                          u8"\"List\": [{\n\"Key\": 1,\n\"Val\": 640000001\n}, {\n\"Key\": 2,\n\"Val\": 640000002\n"
                          u8"}, {\n\"Key\": 3,\n\"Val\": 640000003\n}, {\n\"Key\": 1000,\n\"Val\": 1500000000\n}]\n}\n}\n";

TEST(LoadOwnProfile, FillsProfileSessionAndTheFirstThreeSyncKeys) {
    FakeSession s;
    s.fake->Answer(kInit);
    CUserProfile profile;
    ASSERT_TRUE(LoadOwnProfile(s.session, profile));
    EXPECT_EQ(profile.nickName, "我自己");
    EXPECT_EQ(s.session.uin, "2183");
    EXPECT_EQ(s.session.userName, "@me");
    EXPECT_EQ(s.session.nickName, "我自己");
    EXPECT_EQ(s.session.headImgUrl, "/icon/me");
    EXPECT_EQ(s.session.sex, "男");
    EXPECT_EQ(s.session.signature, "天天\"向上\"");
    EXPECT_EQ(s.session.province, "北京");
    EXPECT_EQ(s.session.city, "海淀");
    const SyncKeys keys = s.session.ReadSyncKeys();
    EXPECT_EQ(keys.Val("1"), "640000001");
    EXPECT_EQ(keys.Val("2"), "640000002");
    EXPECT_EQ(keys.Val("3"), "640000003");

    s.fake->Fail();
    CUserProfile again;
    EXPECT_FALSE(LoadOwnProfile(s.session, again));
    EXPECT_EQ(s.session.nickName, "我自己");
    EXPECT_EQ(s.session.ReadSyncKeys().Val("1"), "640000001");
}

TEST(DownloadOwnHeadImage, FetchesTheUsersImageIntoMineJpg) {
    TempProgramFolder folder;
    FakeSession s;
    s.fake->Answer(kInit);
    s.fake->Answer("\xFF\xD8\xFFown image bytes");
    ASSERT_TRUE(DownloadOwnHeadImage(s.session));
    ASSERT_EQ(s.fake->requests.size(), 2u);
    EXPECT_EQ(s.fake->requests[1].url, "https://localhost:18442/icon/me");
    EXPECT_EQ(folder.Read("heads/mine.jpg"), "\xFF\xD8\xFFown image bytes");

    s.fake->Answer("{\"User\": {\"HeadImgUrl\": \"http://elsewhere/x\"}}");
    EXPECT_TRUE(DownloadOwnHeadImage(s.session));
    EXPECT_EQ(s.fake->requests.size(), 3u);
    EXPECT_EQ(folder.Read("heads/mine.jpg"), "");

    // Whatever fails, no image of an earlier run (perhaps another account's) stays.
    for (const int failing : {0, 1}) {
        folder.Write("heads/mine.jpg", "earlier run");
        s.fake->script.clear();
        if (failing == 0) {
            s.fake->Fail();
        } else {
            s.fake->Answer(kInit);
            s.fake->Fail();
        }
        EXPECT_FALSE(DownloadOwnHeadImage(s.session));
        EXPECT_EQ(folder.Read("heads/mine.jpg"), "");
        EXPECT_FALSE(folder.Exists("heads/mine.jpg.tmp"));
    }
}

}  // namespace

// Characters GBK cannot hold, in every field, as UTF-8 and as \u escapes with
// surrogate pairs: contact.dat keeps their four-byte forms, and reading it
// gives them back whole, next to the quotes and markers in the values.
TEST(ContactDirectory, FourByteCharactersInEveryFieldSurviveTheFile) {
    TempProgramFolder folder;
    FakeSession s;
    const Contact service{"0",   u8"@喵🐱", u8"徐雨萱🐱", u8"/icon?n=😀", u8"表哥👍🏽\\\"||||",
                          "2",   u8"☀️ 𠀀 é ©", u8"广东🌸", u8"深圳\\ud83d\\ude00"};
    s.fake->Answer(Page({service, kBob}, "0"));
    ASSERT_TRUE(DownloadContacts(s.session));
    EXPECT_NE(folder.Read("contact.dat").find("\"NickName\": \"徐雨萱\x94\x39\xCE\x33\","), std::string::npos);

    std::vector<ContactRecord> d;
    ASSERT_TRUE(ReadContactDirectory(d));
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[0].userName, "@喵🐱");
    EXPECT_EQ(d[0].nickName, "徐雨萱🐱");
    EXPECT_EQ(d[0].headImgUrl, "/icon?n=😀");
    EXPECT_EQ(d[0].remarkName, "表哥👍🏽\"||||");
    EXPECT_EQ(d[0].signature, "☀️ 𠀀 é ©");
    EXPECT_EQ(d[0].province, "广东🌸");
    EXPECT_EQ(d[0].city, "深圳😀");
    EXPECT_EQ(d[1].nickName, "Bob");
}
