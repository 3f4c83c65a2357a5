// contact.dat reading, the exact Uin lookup, the profile, the downloads.
// Narrow literals here are GB18030, like the program's; u8 literals are the service's UTF-8.
#include "directory/contact_directory.h"

#include <gtest/gtest.h>

#include "fake_transport.h"
#include "files/message_box.h"
#include "temp_folder.h"
#include "text/gb18030.h"

namespace {

// The tests fill this by position, so a new field belongs at the end. Values go into the file as
// they are: a test that needs an escape writes the backslash itself.
struct Contact {
    std::string uin, userName, nickName, headImgUrl, remarkName, sex, signature, province, city;
};

// One contact as the service lays it out, one key per line.
std::string Group(const Contact& c, const std::string& indent = "    ", const std::string& eol = "\n") {
    // With an empty eol the whole group becomes one run of text without line breaks, which the
    // lookup tests use. Uin and Sex are written without quotes, as numbers.
    const auto line = [&](const std::string& text) { return indent + text + eol; };
    return line("{") + line("\"Uin\": " + c.uin + ",") + line("\"UserName\": \"" + c.userName + "\",") +
           line("\"NickName\": \"" + c.nickName + "\",") + line("\"HeadImgUrl\": \"" + c.headImgUrl + "\",") +
           line("\"ContactFlag\": 3,") + line("\"MemberCount\": 0,") + line("\"MemberList\": [],") +
           line("\"RemarkName\": \"" + c.remarkName + "\",") + line("\"HideInputBarFlag\": 0,") +
           line("\"Sex\": " + c.sex + ",") + line("\"Signature\": \"" + c.signature + "\",") +
           line("\"VerifyFlag\": 0,") + line("\"Province\": \"" + c.province + "\",") +
           line("\"City\": \"" + c.city + "\",") + line("},");
}

// Puts the groups into the outer object of the service's answer. MemberCount stays 2 however many
// contacts are passed, so no check should rest on it.
std::string Directory(const std::vector<Contact>& contacts, const std::string& eol = "\n") {
    std::string text = "{" + eol + "\"BaseResponse\": {" + eol + "\"Ret\": 0," + eol + "}," + eol +
                       "\"MemberCount\": 2," + eol + "\"MemberList\": [" + eol;
    for (const Contact& c : contacts) {
        text += Group(c, "    ", eol);
    }
    return text + "]" + eol + "}" + eol;
}

// Alice's Uin 1234 begins with Bob's 123, and the lookup tests put her before him: a search for
// 123 that accepts a partial match would stop at her group.
const Contact kAlice{"1234", "@alice", "爱丽丝", "/cgi-bin/mmwebwx-bin/webwxgeticon?seq=1&username=@alice", "老板",
                     "2", "签名", "广东", "深圳"};
// Plain ASCII in every field, so this contact can be used in GB18030 and in UTF-8 directories
// alike. The empty fields check that an empty value stays empty.
const Contact kBob{"123", "@bob", "Bob", "/icon/bob", "", "1", "", "", ""};

TEST(ContactDirectory, ReadsGroupsInFileOrderWithAndWithoutCrLf) {
    for (const char* eol : {"\n", "\r\n"}) {
        ContactDirectory d;
        ParseContactDirectory(Directory({kAlice, kBob}, eol), d);
        // The five lists run in parallel: one index means the same contact in each, so an empty
        // remark name must still take its place.
        EXPECT_EQ(d.uins, (std::vector<std::string>{"1234", "123"}));
        EXPECT_EQ(d.userNames, (std::vector<std::string>{"@alice", "@bob"}));
        EXPECT_EQ(d.nickNames, (std::vector<std::string>{"爱丽丝", "Bob"}));
        EXPECT_EQ(d.headImgUrls, (std::vector<std::string>{kAlice.headImgUrl, "/icon/bob"}));
        EXPECT_EQ(d.remarkNames, (std::vector<std::string>{"老板", ""}));
    }
}

TEST(ContactDirectory, GroupCutShortByTheEndStillGivesFiveValues) {
    // The text ends after the third line of the group. The two values it does not reach are added
    // as empty strings, which keeps the five lists equally long.
    const std::string text = "\"Uin\": 7,\n\"UserName\": \"@u\",\n\"NickName\": \"n\",";
    ContactDirectory d;
    ParseContactDirectory(text, d);
    EXPECT_EQ(d.uins, std::vector<std::string>{"7"});
    EXPECT_EQ(d.userNames, std::vector<std::string>{"@u"});
    EXPECT_EQ(d.nickNames, std::vector<std::string>{"n"});
    EXPECT_EQ(d.headImgUrls, std::vector<std::string>{""});
    EXPECT_EQ(d.remarkNames, std::vector<std::string>{""});

    ContactDirectory empty;
    ParseContactDirectory("", empty);
    ParseContactDirectory("no contacts\n\"Uin\":5,\n", empty);  // no blank after the colon: no group
    EXPECT_TRUE(empty.uins.empty());
}

TEST(ContactDirectory, EscapesAndGbkTrailBytesInValues) {
    Contact c = kBob;
    c.nickName = "a\\\"b\\\\c \\u4e2d";  // a"b\c 中, escaped as the service sends it
    c.remarkName = "乗";                 // GBK 81 5C: its trail byte is a backslash
    c.headImgUrl = "\\/icon\\/x";
    ContactDirectory d;
    // The group is given without the object around it; the reader needs only the lines from "Uin"
    // on.
    ParseContactDirectory(Group(c), d);
    ASSERT_EQ(d.nickNames.size(), 1u);
    EXPECT_EQ(d.nickNames[0], "a\"b\\c 中");
    EXPECT_EQ(d.remarkNames[0], "乗");
    // The service may write a slash as \/, and the backslash must go before the address is used.
    EXPECT_EQ(d.headImgUrls[0], "/icon/x");
}

TEST(ContactDirectory, ValuesWithoutEscapesFollowTheLineRule) {
    // Only the key text with its blank and quote, and every quote-comma pair, go.
    ContactDirectory d;
    // Values are taken by their place after the Uin line: second, third, fourth and eighth, which
    // is why 5, 6 and 7 fill the lines between. A line without the expected key is therefore kept
    // whole, as "plain line" is.
    ParseContactDirectory(
        "\"Uin\": 1,2,\n\"UserName\": \"@a\",\"x\",\n\"Nick\": \"n\"\nplain line\n5\n6\n7\n\"RemarkName\": \"r\"\n", d);
    // The Uin has no quotes, so its commas go instead: 1,2, becomes 12.
    EXPECT_EQ(d.uins[0], "12");
    // After the key text is cut, @a","x", is left; taking out both quote-comma pairs gives @a"x.
    EXPECT_EQ(d.userNames[0], "@a\"x");
    EXPECT_EQ(d.nickNames[0], "\"Nick\": \"n\"");
    EXPECT_EQ(d.headImgUrls[0], "plain line");
    // No comma follows the closing quote here, so there is no pair to take out and the quote
    // stays.
    EXPECT_EQ(d.remarkNames[0], "r\"");
}

TEST(ContactLookup, MatchesTheUinExactlyAndFillsTheProfile) {
    const std::string text = Directory({kAlice, kBob});
    CUserProfile bob;
    FindContactProfile(text, "123", bob);
    EXPECT_EQ(bob.uin, "123");
    EXPECT_EQ(bob.userName, "@bob");
    EXPECT_EQ(bob.remarkName, "");
    EXPECT_EQ(bob.sex, "男");

    CUserProfile alice;
    FindContactProfile(text, "1234", alice);
    EXPECT_EQ(alice.nickName, "爱丽丝");
    EXPECT_EQ(alice.remarkName, "老板");
    EXPECT_EQ(alice.sex, "女");
    EXPECT_EQ(alice.signature, "签名");
    EXPECT_EQ(alice.province, "广东");
    EXPECT_EQ(alice.city, "深圳");

    // Each of these would be found by a looser search: 12 is the start and 23 the middle of a Uin,
    // the empty key matches anywhere, and 1234, is in the file with its comma.
    for (const char* unknown : {"12", "23", "", "1234,"}) {
        CUserProfile none;
        FindContactProfile(text, unknown, none);
        EXPECT_EQ(none.userName, "") << unknown;
    }
}

// A lookup reads only its contact's part of contact.dat once the file has
// been read; what it gives is what the whole file gives, also where a
// profile reaches past that part, where a Uin comes twice, where the file has
// no line breaks, and after the file is written anew.
TEST(ContactLookup, ThePartOfTheFileGivesWhatTheWholeFileGives) {
    Contact longSignature = kAlice;
    longSignature.uin = "77";
    longSignature.signature = std::string(20000, 'x') + "尾";  // past the part a lookup reads
    // The same Uin as Bob with another nick name, so the result shows which of the two groups was
    // used.
    Contact twice = kBob;
    twice.nickName = "第二个";
    Contact noCity = kBob;
    noCity.uin = "55";
    // The last group stops after its user name, so a lookup of 88 reaches the end of the file
    // before the other keys.
    const std::string lastWithoutCity = Directory({kAlice, kBob}) + "\"Uin\": 88,\n\"UserName\": \"@last\",\n";
    const std::string chinese = Directory({longSignature, kAlice, kBob, twice});
    struct Case {
        const char* what;
        std::string file;
    };
    const Case cases[] = {
        {"one key a line", Directory({kAlice, kBob, twice})},
        {"CR LF", Directory({kBob, kAlice}, "\r\n")},
        {"a profile longer than the part", chinese},
        {"the next group's keys, then the end", lastWithoutCity},
        {"no line break at all", Utf8ToGb18030(Directory({kAlice, longSignature, kBob}, ""))},
        {"GBK text up to the part's end", Directory({longSignature, kBob}, "")},
    };
    // Not every file holds every key. Where one is missing, both ways of reading must leave the
    // profile alike.
    const std::vector<std::string> keys{"1234", "123", "77", "88", "12", "", "1234,", "999", "1,2"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempProgramFolder folder;
        folder.Write("contact.dat", c.file);
        ContactDirectory d;
        // Comes before the lookups, since it is after this read that a lookup can go straight to
        // its contact's part.
        ASSERT_TRUE(ReadContactDirectory(d));  // as the loader reads it
        // The second round asks for each key again after all the others, so a result that depended
        // on the previous lookup would show.
        for (int round = 0; round < 2; ++round) {
            for (const std::string& key : keys) {
                SCOPED_TRACE(key);
                CUserProfile whole, part;
                whole.city = part.city = "kept:";  // a lookup appends
                FindContactProfile(c.file, key, whole);
                // The return value tells that the file could be read, not that the contact was
                // found: it is 1 for 999 and for the empty key too.
                ASSERT_EQ(LookupContact(part, key), 1);
                EXPECT_EQ(part.uin, whole.uin);
                EXPECT_EQ(part.userName, whole.userName);
                EXPECT_EQ(part.nickName, whole.nickName);
                EXPECT_EQ(part.headImgUrl, whole.headImgUrl);
                EXPECT_EQ(part.remarkName, whole.remarkName);
                EXPECT_EQ(part.sex, whole.sex);
                EXPECT_EQ(part.signature, whole.signature);
                EXPECT_EQ(part.province, whole.province);
                EXPECT_EQ(part.city, whole.city);
            }
        }
    }

    // Written anew by the download, even at the same size: the new file counts.
    TempProgramFolder folder;
    // Alice is the second group here and the first after the download. A position remembered from
    // this file would lead to the wrong place in the next one, and the equal size gives no hint of
    // the change.
    folder.Write("contact.dat", Directory({kBob, kAlice}));
    CUserProfile before;
    ASSERT_EQ(LookupContact(before, "1234"), 1);
    EXPECT_EQ(before.nickName, "爱丽丝");
    FakeSession s;
    // The session answers in UTF-8 as the service does; the download turns it back into the
    // GB18030 bytes of the file.
    s.fake->Answer(Gb18030ToUtf8(Directory({kAlice, kBob})));  // the same bytes in another order
    ASSERT_TRUE(DownloadContacts(s.session));
    CUserProfile after;
    ASSERT_EQ(LookupContact(after, "1234"), 1);
    EXPECT_EQ(after.nickName, "爱丽丝");
    EXPECT_EQ(after.userName, "@alice");
}

TEST(ContactLookup, MissingFileShowsTheMessageBoxEveryTime) {
    TempProgramFolder folder;
    std::vector<std::string> shown;
    // The handler holds a reference to shown, so it must be taken off before shown goes out of
    // scope. The checks up to there are EXPECTs, since a failing ASSERT would leave the test
    // before the reset.
    SetMessageBoxHandler([&](const std::string& text, const std::string& caption, unsigned flags) {
        shown.push_back(text + "|" + caption + "|" + std::to_string(flags));
    });
    CUserProfile profile;
    profile.nickName = "kept";
    EXPECT_EQ(LookupContact(profile, "123"), 0);
    EXPECT_EQ(LookupContact(profile, "123"), 0);
    EXPECT_EQ(shown, (std::vector<std::string>(2, "数据丢失，请重新登录。|查询信息失败|16")));
    // A failed lookup leaves the profile as it was.
    EXPECT_EQ(profile.nickName, "kept");

    folder.Write("contact.dat", Directory({kBob}));
    EXPECT_EQ(LookupContact(profile, "123"), 1);
    EXPECT_EQ(profile.userName, "@bob");
    // Still the two boxes from before: a lookup that can read the file shows none.
    EXPECT_EQ(shown.size(), 2u);
    SetMessageBoxHandler(nullptr);
}

TEST(SexMapping, OnlyOneAndTwoAreNamed) {
    // The text is compared whole, so 12 and a 1 with a blank before it are not taken for 1; they
    // get the same word as 0 and the empty text.
    const std::pair<const char*, const char*> cases[] = {
        {"1", "男"}, {"2", "女"}, {"0", "保密"}, {"", "保密"}, {"12", "保密"}, {" 1", "保密"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MapSex(c.first), c.second) << c.first;
    }
}

TEST(DownloadContacts, WritesTheAnswerInTheLocalCodePageAndReplacesTheOldFile) {
    TempProgramFolder folder;
    FakeSession s;
    // Longer than the answer that follows, so that remains of the old text would show at the end
    // if the file were not cut.
    folder.Write("contact.dat", "an old and much longer directory of an earlier run");
    s.fake->Answer(u8"{\"NickName\": \"爱丽丝\",\r\n}");
    ASSERT_TRUE(DownloadContacts(s.session));
    EXPECT_EQ(folder.Read("contact.dat"), "{\"NickName\": \"爱丽丝\",\r\n}");
    ASSERT_EQ(s.fake->requests.size(), 1u);
    // rfind with position 0 tests for the beginning only; what follows r= is left open.
    EXPECT_EQ(s.fake->requests[0].url.rfind("https://localhost:18442/cgi-bin/mmwebwx-bin/webwxgetcontact?r=", 0), 0u);

    s.fake->Fail();
    EXPECT_FALSE(DownloadContacts(s.session));
    // A failed download must leave the last good file in place.
    EXPECT_EQ(folder.Read("contact.dat"), "{\"NickName\": \"爱丽丝\",\r\n}");

    ContactDirectory d;
    EXPECT_TRUE(ReadContactDirectory(d));
    // With the program folder set to one that does not exist, contact.dat cannot be opened and the
    // read has to say so.
    OverrideProgramFolder(folder.File("missing"));
    EXPECT_FALSE(ReadContactDirectory(d));
}

// The user's own data in the service's one-key-a-line layout, with an escaped quote in the
// signature. The list holds four sync keys; the session keeps the first three.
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
    // The answers are used in the order given: the first serves the profile request, the second
    // the image request.
    s.fake->Answer(kInit);
    s.fake->Answer("own image bytes");
    ASSERT_TRUE(DownloadOwnHeadImage(s.session));
    ASSERT_EQ(s.fake->requests.size(), 2u);
    EXPECT_EQ(s.fake->requests[1].url, "https://localhost:18442/icon/me");
    EXPECT_EQ(folder.Read("heads/mine.jpg"), "own image bytes");

    // An address that is not a path on the service is not fetched: the count goes up by one, for
    // the profile request alone. The call still succeeds, and the earlier image is gone.
    s.fake->Answer("{\"User\": {\"HeadImgUrl\": \"http://elsewhere/x\"}}");
    EXPECT_TRUE(DownloadOwnHeadImage(s.session));
    EXPECT_EQ(s.fake->requests.size(), 3u);
    EXPECT_EQ(folder.Read("heads/mine.jpg"), "");

    // Whatever fails, no image of an earlier run (perhaps another account's) stays.
    for (const int failing : {0, 1}) {
        folder.Write("heads/mine.jpg", "earlier run");
        // Drops answers left from the round before, so that the failure meets the request it is
        // meant for: the profile in round 0, the image in round 1.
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
// surrogate pairs: contact.dat keeps their four-byte forms, and both reads of
// it give them back whole, next to the markers and quotes of the lines.
TEST(ContactDirectory, FourByteCharactersInEveryFieldSurviveBothReads) {
    // These literals are UTF-8 because the whole directory is converted below. The city ends in a
    // surrogate pair, d83d and de00, which together mean U+1F600 and must come back as one
    // character.
    const Contact service{"2468", u8"@喵🐱", u8"徐雨萱🐱", u8"/icon?n=😀", u8"表哥👍🏽\\\"||||",
                          "2",    u8"☀️ 𠀀 é ©", u8"广东🌸", u8"深圳\\ud83d\\ude00"};
    const std::string file = Utf8ToGb18030(Directory({service, kBob}));  // as the download writes it
    // Looks for the raw bytes, to be sure that the file holds the four-byte form right before the
    // closing quote and that no replacement character was written.
    EXPECT_NE(file.find("\"NickName\": \"徐雨萱\x94\x39\xCE\x33\","), std::string::npos);

    ContactDirectory d;
    ParseContactDirectory(file, d);
    ASSERT_EQ(d.uins, (std::vector<std::string>{"2468", "123"}));
    EXPECT_EQ(d.userNames[0], "@喵🐱");
    EXPECT_EQ(d.nickNames[0], "徐雨萱🐱");
    EXPECT_EQ(d.headImgUrls[0], "/icon?n=😀");
    // The escaped quote and the bars belong to the value; only the quote and comma at the end of
    // the line close it.
    EXPECT_EQ(d.remarkNames[0], "表哥👍🏽\"||||");
    EXPECT_EQ(d.nickNames[1], "Bob");

    CUserProfile p;
    FindContactProfile(file, "2468", p);
    EXPECT_EQ(p.nickName, "徐雨萱🐱");
    EXPECT_EQ(p.remarkName, "表哥👍🏽\"||||");
    EXPECT_EQ(p.signature, "☀️ 𠀀 é ©");
    EXPECT_EQ(p.province, "广东🌸");
    EXPECT_EQ(p.city, "深圳😀");
}
