#include "platform/cookie_jar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Expiry cases are offsets from this instant. A cookie with Max-Age=60 taken at kNow - 59 has one
// second left and is sent; taken at kNow - 60 it is gone. An Expires equal to kNow also removes
// the cookie, so the last moment itself no longer counts.
constexpr std::time_t kNow = 1700000000;  // Tue, 14 Nov 2023 22:13:20 GMT

struct Received {
    const char* host;
    const char* target;
    const char* setCookie;
    std::time_t at;
    bool secure = true;  // the answer came over TLS
};

struct Asked {
    const char* host;
    const char* target;
    const char* expected;
    bool secure = true;  // the request goes over TLS
};

// The order of the received lines is part of a case: a later line can replace or remove an earlier
// one, and the order of first setting shows in the header.
struct JarCase {
    const char* name;
    std::vector<Received> received;
    std::vector<Asked> asked;
};

class CookieJarCases : public ::testing::TestWithParam<JarCase> {};

TEST_P(CookieJarCases, SendsWhatTheAnswersSet) {
    CookieJar jar;
    for (const Received& r : GetParam().received) jar.Take(r.host, r.target, r.setCookie, r.at, r.secure);
    for (const Asked& a : GetParam().asked) {
        EXPECT_EQ(jar.HeaderFor(a.host, a.target, kNow, a.secure), a.expected)
            << a.host << a.target << (a.secure ? " over TLS" : " in the clear");
    }
}

const JarCase kCases[] = {
    {"HostOnlyGoesToThatHostOnAnyPortAndNoOther",
     {{"wx.qq.com", "/cgi-bin/login?x=1", "wxsid=Ab+/9=; Path=/", kNow}},
     {{"wx.qq.com", "/", "wxsid=Ab+/9="},
      {"WX.QQ.com:8443", "/any/where?q", "wxsid=Ab+/9="},
      {"webpush.wx.qq.com", "/", ""},
      {"qq.com", "/", ""}}},
    {"DomainGoesToTheDomainAndItsSubdomains",
     {{"login.wx.qq.com", "/", "a=1; Domain=.WX.qq.com; path=/", kNow}},
     {{"wx.qq.com", "/", "a=1"}, {"webpush.wx.qq.com:443", "/x", "a=1"}, {"xwx.qq.com", "/", ""}, {"qq.com", "/", ""}}},
    {"DomainOfAnotherHostIsRefused",
     {{"wx.qq.com", "/", "a=1; Domain=login.wx.qq.com; Path=/", kNow},
      {"wx.qq.com", "/", "b=2; Domain=evil.com; Path=/", kNow},
      {"wx.qq.com", "/", "c=3; Domain=x.qq.com; Path=/", kNow}},
     {{"wx.qq.com", "/", ""}, {"login.wx.qq.com", "/", ""}, {"evil.com", "/", ""}, {"x.qq.com", "/", ""}}},
    {"NoPathIsTheFolderOfTheRequestWithoutItsQuery",
     {{"h", "/cgi-bin/mmwebwx-bin/login?uuid=a/b/c", "a=1", kNow},
      {"h", "/top?x=/y/z", "b=2", kNow},
      {"h", "/cgi-bin/mmwebwx-bin/x", "c=3; Path=relative", kNow}},
     {{"h", "/cgi-bin/mmwebwx-bin/sync?r=1", "a=1; c=3; b=2"},
      {"h", "/cgi-bin/mmwebwx-bin", "a=1; c=3; b=2"},
      {"h", "/cgi-bin/mmwebwx-binx", "b=2"},
      {"h", "/cgi-bin/", "b=2"},
      {"h", "/", "b=2"}}},
    {"PathMatchesItselfAndWhatLiesBelowIt",
     {{"h", "/", "a=1; Path=/ck", kNow}, {"h", "/", "b=2; Path=/ck/", kNow}},
     {{"h", "/ck", "a=1"}, {"h", "/ck/", "b=2; a=1"}, {"h", "/ck/x?y", "b=2; a=1"}, {"h", "/ckx", ""}, {"h", "/", ""}}},
    {"LongerPathsFirstThenInTheOrderFirstSet",
     {{"h", "/", "z=1; Path=/", kNow},
      {"h", "/", "y=2; Path=/a/b", kNow},
      {"h", "/", "x=3; Path=/", kNow},
      {"h", "/", "w=4; Path=/a", kNow},
      {"h", "/", "z=5; Path=/", kNow}},
     {{"h", "/a/b/c", "y=2; w=4; z=5; x=3"}}},
    {"SameNameDomainAndPathReplacesOthersStay",
     {{"h", "/", "a=1; Path=/", kNow},
      {"h", "/", "a=2; Path=/x", kNow},
      {"h", "/", "A=3; Path=/", kNow},
      {"h", "/", "a=4; Path=/", kNow}},
     {{"h", "/x", "a=2; a=4; A=3"}}},
    {"MaxAgeZeroOrLessRemoves",
     {{"h", "/", "a=1; Path=/", kNow},
      {"h", "/", "b=2; Path=/", kNow},
      {"h", "/", "c=3; Path=/", kNow},
      {"h", "/", "a=; Path=/; Max-Age=0", kNow},
      {"h", "/", "b=x; max-age=-5; Path=/", kNow},
      {"h", "/", "c=x; Path=/other; Max-Age=0", kNow}},
     {{"h", "/", "c=3"}}},
    {"MaxAgeCountsFromWhenItCameAndWinsOverExpires",
     {{"h", "/", "a=1; Path=/; Max-Age=60", kNow - 59},
      {"h", "/", "b=2; Path=/; Max-Age=60", kNow - 60},
      {"h", "/", "c=3; Path=/; Max-Age=60; Expires=Thu, 01 Jan 1970 00:00:00 GMT", kNow},
      {"h", "/", "d=4; Path=/; Max-Age=soon", kNow}},
     {{"h", "/", "a=1; c=3; d=4"}}},
    {"ExpiresInThePastRemovesInTheFutureKeepsUnreadableIsForTheSession",
     {{"h", "/", "a=1; Path=/", kNow},
      {"h", "/", "b=2; Path=/", kNow},
      {"h", "/", "a=1; Path=/; Expires=Tue, 14 Nov 2023 22:13:20 GMT", kNow},
      {"h", "/", "b=1; Path=/; expires=Wed, 15-Nov-23 00:00:00 GMT", kNow},
      {"h", "/", "c=3; Path=/; Expires=Sun, 06 Nov 1994 08:49:37 GMT", kNow},
      {"h", "/", "d=4; Path=/; Expires=tomorrow", kNow}},
     {{"h", "/", "b=1; d=4"}}},
    {"ValueKeptByteForByteOtherAttributesIgnored",
     {{"h", "/", "t = a=b,c\"d\" ; Secure; HttpOnly; SameSite=None; Path=/", kNow},
      {"h", "/", u8"u=值%20 x; Path=/", kNow}},
     {{"h", "/", u8"t=a=b,c\"d\"; u=值%20 x"}}},
    {"SecureGoesOverTlsOnlyOthersEitherWay",
     {{"h", "/", "wxsid=s; Secure; Path=/", kNow}, {"h", "/", "lang=zh; Path=/", kNow}},
     {{"h", "/", "wxsid=s; lang=zh"}, {"h", "/", "lang=zh", false}}},
    {"AnAnswerInTheClearCannotSetReplaceOrRemoveASecureCookie",
     {{"h", "/", "wxsid=s; secure; Path=/", kNow},
      {"h", "/", "wxuin=u; Path=/", kNow},
      {"h", "/", "planted=x; Secure; Path=/", kNow, false},
      {"h", "/", "wxsid=forged; Path=/", kNow, false},
      {"h", "/", "wxsid=; Path=/; Max-Age=0", kNow, false},
      {"h", "/", "wxuin=v; Path=/", kNow, false}},
     {{"h", "/", "wxsid=s; wxuin=v"}}},
    {"WhatIsNoCookieIsLeftOut",
     {{"h", "/", "", kNow},
      {"h", "/", "novalue; Path=/", kNow},
      {"h", "/", "=v; Path=/", kNow},
      {"h", "/", " ; a=1", kNow}},
     {{"h", "/", ""}}},
};

// The case name becomes part of the test name, so it must be unique and made of letters and
// digits; GoogleTest rejects names with blanks or punctuation.
INSTANTIATE_TEST_SUITE_P(Jar, CookieJarCases, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<JarCase>& info) { return std::string(info.param.name); });

TEST(CookieJar, AHostileServiceCannotGrowItWithoutBound) {
    CookieJar jar;
    const std::size_t sent = CookieJar::kMostCookies + 20;
    for (std::size_t i = 0; i < sent; ++i) jar.Take("h", "/", "c" + std::to_string(i) + "=v; Path=/", kNow, true);
    std::string expected;
    for (std::size_t i = sent - CookieJar::kMostCookies; i < sent; ++i) {
        expected += (expected.empty() ? "c" : "; c") + std::to_string(i) + "=v";
    }
    EXPECT_EQ(jar.HeaderFor("h", "/", kNow, true), expected);

    CookieJar oversized;
    oversized.Take("h", "/", "big=" + std::string(CookieJar::kMostCookieBytes, 'x') + "; Path=/", kNow, true);
    EXPECT_EQ(oversized.HeaderFor("h", "/", kNow, true), "");
}

// Both spellings of the 1994 date give the same second, so the two-digit year 94 is read as 1994.
// A missing seconds field, an unknown month, day 32 and hour 24 are refused instead of being
// carried over into the next unit.
TEST(CookieDate, ReadsTheFormsAnswersUse) {
    const struct {
        const char* text;
        bool ok;
        std::time_t when;
    } cases[] = {
        {"Sun, 06 Nov 1994 08:49:37 GMT", true, 784111777},
        {"Sunday, 06-Nov-94 08:49:37 GMT", true, 784111777},
        {"Tue, 14 Nov 2023 22:13:20 GMT", true, kNow},
        {"Thu, 29 Feb 2024 00:00:00 GMT", true, 1709164800},
        {"Fri, 31 Dec 9999 23:59:59 GMT", true, 253402300799},
        {"Sun, 06 Nov 1994 08:49 GMT", false, 0},
        {"Sun, 06 Now 1994 08:49:37 GMT", false, 0},
        {"Sun, 32 Nov 1994 08:49:37 GMT", false, 0},
        {"Sun, 06 Nov 1994 24:00:00 GMT", false, 0},
        {"", false, 0},
        {"Sun, 06", false, 0},
    };
    for (const auto& c : cases) {
        std::time_t when = 0;
        EXPECT_EQ(ParseCookieDate(c.text, when), c.ok) << c.text;
        // The time is compared only after a successful read; what a refused text leaves in it is
        // not tested.
        if (c.ok) {
            EXPECT_EQ(when, c.when) << c.text;
        }
    }
}

}  // namespace
