// The WinInet transport against a real local HTTPS server
// (tests/win/fixtures/https_test_server.py, started by the test stage). The
// server keeps each raw request in VESK_TEST_RECORDS as <group>-<name>.req and
// answers as the URL's query tells.
#include "platform/http_transport.h"
#include "platform/stop_signal.h"
#include "service/http_exchange.h"
#include "service/web_session.h"
#include "tests/support/handle_count.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <wininet.h>

#include <string.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

std::string Origin(const char* portVariable) {
    return "https://localhost:" + Env(portVariable);
}
std::string Origin() { return Origin("VESK_TEST_HTTPS_PORT"); }
std::string Host() { return "localhost:" + Env("VESK_TEST_HTTPS_PORT"); }
// The same host on another port.
std::string OtherOrigin() { return Origin("VESK_TEST_OTHER_HTTPS_PORT"); }
std::string OtherHost() { return "localhost:" + Env("VESK_TEST_OTHER_HTTPS_PORT"); }

// Percent-encodes every byte, so any body can travel in the query.
std::string Encoded(const std::string& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        out += '%';
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

std::string AllByteValues() {
    std::string bytes;
    for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
    return bytes + "\r\n\n\r\0end";
}

struct WireRequest {
    std::string requestLine;
    std::vector<std::pair<std::string, std::string>> headers;  // in wire order
    std::string body;
};

// The request that the server stored under `key`; fails the test when there is none.
WireRequest Recorded(const std::string& key) {
    WireRequest request;
    std::ifstream in(Env("VESK_TEST_RECORDS") + "\\" + key + ".req", std::ios::binary);
    EXPECT_TRUE(in.good()) << "no request recorded as " << key;
    const std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t headEnd = raw.find("\r\n\r\n");
    if (headEnd == std::string::npos) return request;
    request.body = raw.substr(headEnd + 4);
    std::size_t start = 0;
    bool first = true;
    while (start < headEnd) {
        std::size_t end = raw.find("\r\n", start);
        if (end == std::string::npos || end > headEnd) end = headEnd;
        const std::string line = raw.substr(start, end - start);
        start = end + 2;
        if (first) {
            request.requestLine = line;
            first = false;
            continue;
        }
        const std::size_t colon = line.find(':');
        std::string value = colon == std::string::npos ? "" : line.substr(colon + 1);
        // The platform may put one blank after the colon; our values start with none.
        if (!value.empty() && value[0] == ' ') value.erase(0, 1);
        request.headers.emplace_back(line.substr(0, colon), value);
    }
    return request;
}

std::vector<std::string> Values(const WireRequest& request, const std::string& name) {
    std::vector<std::string> values;
    for (const auto& header : request.headers) {
        if (_stricmp(header.first.c_str(), name.c_str()) == 0) values.push_back(header.second);
    }
    return values;
}

const char kSendHeaders[] =
    "Accept:application/json, text/javascript, */*; q=0.01\r\n"
    "Content-Type:application/json; charset=utf-8\r\n"
    "X-Requested-With:XMLHttpRequest\r\n"
    "Referer:https://localhost:18442/cgi-bin/mmwebwx-bin/webwxreadtemplate?t=chat#chat?userName=@abc\r\n"
    "Accept-Language:zh-cn\r\n"
    "User-Agent:Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; Trident/5.0)\r\n"
    "Connection:Keep-Alive\r\n"
    "Cache-Control:no-cache";

const char kSyncCheckHeaders[] =
    "Accept:application/json, text/javascript, */*; q=0.01\r\n"
    "Content-Type:application/json; charset=utf-8\r\n"
    "Referer:https://localhost:18443/cgi-bin/mmwebwx-bin/webwxreadtemplate?t=domain&d=localhost\r\n"
    "Accept-Language:zh-cn\r\n"
    "User-Agent:Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; Trident/5.0)\r\n"
    "Connection:Keep-Alive\r\n"
    "Cache-Control:no-cache";

// Our header text as (name, value) pairs, in order.
std::vector<std::pair<std::string, std::string>> Lines(const std::string& headers) {
    std::vector<std::pair<std::string, std::string>> lines;
    std::size_t start = 0;
    while (start < headers.size()) {
        std::size_t end = headers.find("\r\n", start);
        if (end == std::string::npos) end = headers.size();
        const std::string line = headers.substr(start, end - start);
        const std::size_t colon = line.find(':');
        lines.emplace_back(line.substr(0, colon), line.substr(colon + 1));
        start = end + 2;
    }
    return lines;
}

// Our lines arrive once each, with their values, in our order, and
// Cache-Control is the last of them.
void ExpectOurLinesOnTheWire(const std::string& headers, const WireRequest& wire) {
    const auto ours = Lines(headers);
    std::vector<std::string> ourNamesOnWire;
    for (const auto& line : wire.headers) {
        for (const auto& our : ours) {
            if (_stricmp(line.first.c_str(), our.first.c_str()) == 0) {
                ourNamesOnWire.push_back(our.first);
            }
        }
    }
    std::vector<std::string> expectedNames;
    for (const auto& our : ours) {
        expectedNames.push_back(our.first);
        EXPECT_EQ(Values(wire, our.first), std::vector<std::string>{our.second}) << our.first;
    }
    EXPECT_EQ(ourNamesOnWire, expectedNames);
    ASSERT_FALSE(ourNamesOnWire.empty());
    EXPECT_EQ(ourNamesOnWire.back(), "Cache-Control");
}

class WinInetTransport : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(Env("VESK_TEST_HTTPS_PORT").empty())
            << "run these tests through scripts/test win (it starts the HTTPS test server)";
        ASSERT_FALSE(Env("VESK_TEST_RECORDS").empty());
        transport = CreateInternetSession();
        ASSERT_NE(transport, nullptr);
    }

    std::unique_ptr<HttpTransport> transport;
};

TEST_F(WinInetTransport, GetBodyArrivesByteExactInBothTransferKinds) {
    const std::string body = AllByteValues();
    for (TransferKind kind : {TransferKind::Text, TransferKind::Binary}) {
        std::string answer = "stale";
        ASSERT_TRUE(transport->Get(Origin() + "/get/bytes?body=" + Encoded(body), kind, answer));
        EXPECT_EQ(answer, body) << (kind == TransferKind::Text ? "text" : "binary");
    }
}

TEST_F(WinInetTransport, GetCarriesNoLinesOfOursAndNamesTheProgram) {
    std::string answer;
    ASSERT_TRUE(transport->Get(Origin() + "/get/plain?x=1", TransferKind::Text, answer));
    const WireRequest wire = Recorded("get-plain");
    EXPECT_EQ(wire.requestLine, "GET /get/plain?x=1 HTTP/1.1");
    EXPECT_EQ(Values(wire, "User-Agent"), std::vector<std::string>{"vesk_win_tests"});
    EXPECT_EQ(Values(wire, "Host"), std::vector<std::string>{Host()});
    EXPECT_TRUE(Values(wire, "Cookie").empty());
    EXPECT_TRUE(wire.body.empty());
}

TEST_F(WinInetTransport, GetIsNeverAnsweredFromTheCache) {
    // The answers allow caching for an hour; each GET must still reach the server.
    for (const char* expected : {"count=1", "count=2"}) {
        std::string answer;
        ASSERT_TRUE(transport->Get(Origin() + "/get/cached?count=1", TransferKind::Text, answer));
        EXPECT_EQ(answer, expected);
    }
}

TEST_F(WinInetTransport, NoAnswerIsKeptInTheSystemCache) {
    // Answers hold the user's messages; kept in the URL cache they would
    // pile up there, one entry and one file each, for as long as the
    // program runs. Every answer here allows caching for an hour.
    const std::string get = Origin() + "/nocache/get?count=1";
    const std::string post = "/nocache/post?count=1";
    std::string answer;
    ASSERT_TRUE(transport->Get(get, TransferKind::Text, answer));
    ASSERT_TRUE(transport->Get(get + "&binary", TransferKind::Binary, answer));
    ASSERT_TRUE(transport->Post(Host(), post, kSendHeaders, "{}", answer));
    for (const std::string& url : {get, get + "&binary", Origin() + post}) {
        DWORD size = 0;
        EXPECT_FALSE(GetUrlCacheEntryInfoA(url.c_str(), nullptr, &size)) << url;
        EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND)) << url << " is in the cache";
    }
}

TEST_F(WinInetTransport, EmptyBodyIsAnEmptyAnswer) {
    for (TransferKind kind : {TransferKind::Text, TransferKind::Binary}) {
        std::string answer = "stale";
        EXPECT_TRUE(transport->Get(Origin() + "/get/empty", kind, answer));
        EXPECT_EQ(answer, "");
    }
    std::string answer = "stale";
    EXPECT_TRUE(transport->Post(Host(), "/post/empty", kSendHeaders, "{}", answer));
    EXPECT_EQ(answer, "");
}

TEST_F(WinInetTransport, ErrorStatusBodyIsStillTheAnswer) {
    const std::string query = "?status=500&body=" + Encoded("{\"Ret\": 1100}");
    std::string answer;
    EXPECT_TRUE(transport->Get(Origin() + "/status/get" + query, TransferKind::Text, answer));
    EXPECT_EQ(answer, "{\"Ret\": 1100}");
    EXPECT_TRUE(transport->Post(Host(), "/status/post" + query, kSendHeaders, "{}", answer));
    EXPECT_EQ(answer, "{\"Ret\": 1100}");
}

TEST_F(WinInetTransport, PostSendsExactlyOurLinesAndBody) {
    // The second request shows that nothing of the first one's set stays behind.
    const std::string body = std::string(u8"{\"Msg\":{\"Content\":\"保密 \\r\\n\"}}\r\n") +
                             std::string("\0tail", 5);
    const struct {
        const char* name;
        const char* headers;
    } cases[] = {{"send", kSendHeaders}, {"synccheck", kSyncCheckHeaders}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = std::string("/wire/") + c.name + "?r=1&pass_ticket=a%2Bb";
        std::string answer;
        ASSERT_TRUE(transport->Post(Host(), path, c.headers, body, answer));
        const WireRequest wire = Recorded(std::string("wire-") + c.name);
        EXPECT_EQ(wire.requestLine, "POST " + path + " HTTP/1.1");
        EXPECT_EQ(Values(wire, "Host"), std::vector<std::string>{Host()});
        EXPECT_EQ(Values(wire, "Content-Length"),
                  std::vector<std::string>{std::to_string(body.size())});
        EXPECT_EQ(wire.body, body);
        ExpectOurLinesOnTheWire(c.headers, wire);
        if (std::string(c.name) == "synccheck") {
            EXPECT_TRUE(Values(wire, "X-Requested-With").empty());
        }
    }
}

TEST_F(WinInetTransport, PostAnswerArrivesByteExact) {
    const std::string body = AllByteValues();
    std::string answer;
    ASSERT_TRUE(transport->Post(Host(), "/post/bytes?body=" + Encoded(body), kSendHeaders, "{}",
                                answer));
    EXPECT_EQ(answer, body);
}

TEST_F(WinInetTransport, CookiesOfOneAnswerGoWithLaterRequests) {
    std::string answer;
    ASSERT_TRUE(transport->Get(Origin() + "/ck/set?cookie=vesk_a=1&cookie=wxsid=Xy%2B9",
                               TransferKind::Text, answer));
    ASSERT_TRUE(transport->Get(Origin() + "/ck/get", TransferKind::Binary, answer));
    ASSERT_TRUE(transport->Post(Host(), "/ck/post", kSendHeaders, "{}", answer));
    for (const char* key : {"ck-get", "ck-post"}) {
        const auto cookies = Values(Recorded(key), "Cookie");
        ASSERT_EQ(cookies.size(), 1u) << key;
        EXPECT_NE(cookies[0].find("vesk_a=1"), std::string::npos) << key;
        EXPECT_NE(cookies[0].find("wxsid=Xy+9"), std::string::npos) << key;
    }
    EXPECT_EQ(transport->GetCookie(Origin() + "/ck/later"), "vesk_a=1; wxsid=Xy+9");
    EXPECT_EQ(transport->GetCookie(Origin() + "/elsewhere/"), "");
}

TEST_F(WinInetTransport, EachRequestCarriesTheCookiesThatApplyToItAndNoOthers) {
    std::string answer;
    ASSERT_TRUE(transport->Get(Origin() + "/jar/set?setcookie=" + Encoded("host_a=1; Path=/") +
                                   "&setcookie=" + Encoded("below=2; Path=/jar/deep") +
                                   "&setcookie=" + Encoded("gone=3; Path=/; HttpOnly"),
                               TransferKind::Text, answer));
    // An answer to a POST on the other port takes one away.
    ASSERT_TRUE(transport->Post(OtherHost(), "/jar/drop?setcookie=" + Encoded("gone=; Path=/; Max-Age=0"),
                                kSendHeaders, "{}", answer));
    const struct {
        const char* key;
        bool post;
        bool otherPort;
        const char* path;
        const char* cookies;  // what the Cookie line holds; null: no such line
    } cases[] = {
        {"jar-get", false, false, "/jar/get?r=1", "host_a=1"},
        {"jar-post", true, false, "/jar/post?r=2", "host_a=1"},
        {"jar-other-get", false, true, "/jar/other/get", "host_a=1"},
        {"jar-other-post", true, true, "/jar/other/post?x", "host_a=1"},
        {"jar-deep-x", false, false, "/jar/deep/x?y=/z", "below=2; host_a=1"},
        {"jar-deep", true, false, "/jar/deep", "below=2; host_a=1"},
        {"jar-deeper", true, false, "/jar/deeper", "host_a=1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        ASSERT_TRUE(c.post ? transport->Post(c.otherPort ? OtherHost() : Host(), c.path, kSendHeaders, "{}", answer)
                           : transport->Get((c.otherPort ? OtherOrigin() : Origin()) + c.path, TransferKind::Binary,
                                            answer));
        const WireRequest wire = Recorded(c.key);
        EXPECT_EQ(Values(wire, "Cookie"), std::vector<std::string>{c.cookies});
        if (c.post) {
            ExpectOurLinesOnTheWire(kSendHeaders, wire);
            EXPECT_EQ(wire.headers.back().first, "Cookie") << "the Cookie line comes after ours";
        }
    }
    // A GET's redirects: each hop's cookies are taken, and go with the next hop.
    const std::string target = OtherOrigin() + "/jar/target?body=landed";
    ASSERT_TRUE(transport->Get(Origin() + "/jar/hop?location=" + Encoded(target) + "&setcookie=" +
                                   Encoded("hop=4; Path=/"),
                               TransferKind::Text, answer));
    EXPECT_EQ(answer, "landed");
    EXPECT_EQ(Values(Recorded("jar-target"), "Cookie"), std::vector<std::string>{"host_a=1; hop=4"});
    EXPECT_EQ(transport->GetCookie(Origin() + "/jar/deep/y?q"), "below=2; host_a=1; hop=4");
    EXPECT_EQ(transport->GetCookie(OtherOrigin() + "/"), "host_a=1; hop=4");

    // A secure GET never goes on over plain HTTP, where a plain server would answer.
    const std::string plain = "http://localhost:" + Env("VESK_TEST_PLAIN_HTTP_PORT") + "/down/";
    EXPECT_FALSE(transport->Get(Origin() + "/down/hop?location=" + Encoded(plain + "target?body=plain"),
                                TransferKind::Text, answer));
    EXPECT_FALSE(std::ifstream(Env("VESK_TEST_RECORDS") + "\\down-target.req").good())
        << "the redirect to plain HTTP was followed";
    ASSERT_TRUE(transport->Get(plain + "direct?body=plain", TransferKind::Text, answer));
    EXPECT_EQ(answer, "plain");

    // A new session starts with none.
    const std::unique_ptr<HttpTransport> next = CreateInternetSession();
    EXPECT_EQ(next->GetCookie(Origin() + "/jar/deep/y"), "");
    ASSERT_TRUE(next->Post(Host(), "/jar/next", kSendHeaders, "{}", answer));
    EXPECT_TRUE(Values(Recorded("jar-next"), "Cookie").empty());
}

// The busy bytes of every heap of the process.
std::size_t HeapBusyBytes() {
    std::vector<HANDLE> heaps(GetProcessHeaps(0, nullptr) + 16);
    const DWORD count = GetProcessHeaps(static_cast<DWORD>(heaps.size()), heaps.data());
    std::size_t busy = 0;
    for (DWORD i = 0; i < count && i < heaps.size(); ++i) {
        if (!HeapLock(heaps[i])) continue;
        PROCESS_HEAP_ENTRY entry{};
        while (HeapWalk(heaps[i], &entry)) {
            if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) busy += entry.cbData;
        }
        HeapUnlock(heaps[i]);
    }
    return busy;
}

// The syncs, sends and polls each have a path of their own (stamps, keys):
// a transport that kept something per path would grow with every request
// for as long as the program runs.
TEST_F(WinInetTransport, RequestsWithPathsOfTheirOwnDoNotGrowTheProcess) {
    std::string answer;
    ASSERT_TRUE(transport->Get(Origin() + "/grow/set?setcookie=" + Encoded("wxsid=s; Path=/"), TransferKind::Text,
                               answer));
    const auto postMany = [&](const char* round, int count) {
        for (int i = 0; i < count; ++i) {
            const std::string path = std::string("/grow/post?keep=1&round=") + round + "&r=" + std::to_string(i);
            if (!transport->Post(Host(), path, kSyncCheckHeaders, "{}", answer)) return false;
        }
        return true;
    };
    ASSERT_TRUE(postMany("warm", 100));  // what the first ones set up stays for the run
    const std::size_t before = HeapBusyBytes();
    ASSERT_TRUE(postMany("counted", 500));
    const std::size_t after = HeapBusyBytes();
    const long long grown = static_cast<long long>(after) - static_cast<long long>(before);
    // Flat here; a container kept per path grew some 90 KiB over these.
    EXPECT_LT(grown, 32 * 1024) << before << " -> " << after << " busy bytes";
}

TEST_F(WinInetTransport, OpenTellsWhereARedirectPointsWithoutFollowingIt) {
    const std::string target = Origin() + "/open/target?cookie=vesk_t=2";
    std::string location;
    ASSERT_TRUE(transport->Open(
        Origin() + "/open/start?cookie=vesk_r=1&location=" + Encoded(target), location));
    EXPECT_EQ(location, target);
    EXPECT_FALSE(std::ifstream(Env("VESK_TEST_RECORDS") + "\\open-target.req").good())
        << "the redirect was followed";
    const std::string cookies = transport->GetCookie(Origin() + "/open/");
    EXPECT_NE(cookies.find("vesk_r=1"), std::string::npos) << cookies;
    EXPECT_EQ(cookies.find("vesk_t=2"), std::string::npos) << cookies;

    // A relative location is made absolute; any other answer points nowhere.
    ASSERT_TRUE(transport->Open(Origin() + "/open/relative?location=%2Fopen%2Fnext%3Fa%3D1", location));
    EXPECT_EQ(location, Origin() + "/open/next?a=1");
    ASSERT_TRUE(transport->Open(Origin() + "/open/plain?body=x", location));
    EXPECT_EQ(location, "");
}

// An answer counts only when it is known to be whole: its length met, its
// chunked body ended, or, with neither, its connection ended with the TLS
// close. One larger than the limit (64 MiB for the program, 1,000 bytes
// here) fails however it comes. (Under Wine, WinInet passes a chunked body
// cut inside a chunk and a reset connection off as whole ends; they are not
// among the cases.)
TEST_F(WinInetTransport, OnlyWholeAnswersWithinTheSizeLimitCount) {
    const auto limited = CreateInternetSession(std::chrono::milliseconds(60000), 1000);
    const struct {
        const char* query;
        std::size_t size;  // of the body when whole; 0: not whole
    } cases[] = {
        {"framing=length&body=abc", 3},
        {"framing=chunked&body=abc", 3},
        {"framing=chunked&size=1000", 1000},
        {"framing=close&size=1000", 1000},
        {"framing=length&size=1000", 1000},
        {"framing=length&truncate=1&body=abc", 0},
        {"framing=length&size=1001", 0},
        {"framing=chunked&size=1001", 0},
        {"framing=chunked&size=70000", 0},
        {"framing=close&size=1001", 0},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string number = std::to_string(n++);
        std::string answer = "stale";
        EXPECT_EQ(limited->Get(Origin() + "/whole/g" + number + "?" + c.query, TransferKind::Text, answer),
                  c.size > 0)
            << c.query;
        EXPECT_EQ(answer.size(), c.size) << c.query;
        answer = "stale";
        EXPECT_EQ(limited->Post(Host(), "/whole/p" + number + "?" + c.query, kSendHeaders, "{}", answer),
                  c.size > 0)
            << "POST " << c.query;
        EXPECT_EQ(answer.size(), c.size) << "POST " << c.query;
    }
}

TEST_F(WinInetTransport, RequestsThatCannotBeMadeFailWithEmptyOutput) {
    const std::string refused = "localhost:" + Env("VESK_TEST_CLOSED_PORT");
    const std::string untrusted = "localhost:" + Env("VESK_TEST_UNTRUSTED_PORT");
    const struct {
        const char* name;
        std::function<bool(HttpTransport&, std::string&)> request;
    } cases[] = {
        {"GET refused", [&](HttpTransport& t, std::string& out) {
             return t.Get("https://" + refused + "/x", TransferKind::Text, out);
         }},
        {"Open refused", [&](HttpTransport& t, std::string& out) {
             return t.Open("https://" + refused + "/x", out);
         }},
        {"POST refused", [&](HttpTransport& t, std::string& out) {
             return t.Post(refused, "/x", kSendHeaders, "{}", out);
         }},
        {"GET untrusted certificate", [&](HttpTransport& t, std::string& out) {
             return t.Get("https://" + untrusted + "/bad/get?body=secret", TransferKind::Text, out);
         }},
        {"POST untrusted certificate", [&](HttpTransport& t, std::string& out) {
             return t.Post(untrusted, "/bad/post?body=secret", kSendHeaders, "{}", out);
         }},
        {"GET hung up without answer", [&](HttpTransport& t, std::string& out) {
             return t.Get(Origin() + "/broken/get?drop=1", TransferKind::Text, out);
         }},
        {"Open hung up without answer", [&](HttpTransport& t, std::string& out) {
             return t.Open(Origin() + "/broken/open?drop=1", out);
         }},
        {"POST hung up without answer", [&](HttpTransport& t, std::string& out) {
             return t.Post(Host(), "/broken/post?drop=1", kSendHeaders, "{}", out);
         }},
        {"GET body cut short", [&](HttpTransport& t, std::string& out) {
             return t.Get(Origin() + "/broken/short?truncate=1&body=abc", TransferKind::Binary, out);
         }},
        {"POST body cut short", [&](HttpTransport& t, std::string& out) {
             return t.Post(Host(), "/broken/shortpost?truncate=1&body=abc", kSendHeaders, "{}", out);
         }},
        {"POST port not a number", [&](HttpTransport& t, std::string& out) {
             return t.Post("localhost:44x", "/x", kSendHeaders, "{}", out);
         }},
        {"POST port out of range", [&](HttpTransport& t, std::string& out) {
             return t.Post("localhost:65536", "/x", kSendHeaders, "{}", out);
         }},
    };
    for (const auto& c : cases) {
        std::string out = "stale";
        EXPECT_FALSE(c.request(*transport, out)) << c.name;
        EXPECT_EQ(out, "") << c.name;
    }
}

TEST_F(WinInetTransport, ClosedSessionRefusesEveryRequest) {
    std::string answer;
    ASSERT_TRUE(transport->Get(Origin() + "/closed/set?cookie=vesk_c=1", TransferKind::Text, answer));
    transport->Close();
    answer = "stale";
    EXPECT_FALSE(transport->Get(Origin() + "/closed/get", TransferKind::Text, answer));
    EXPECT_EQ(answer, "");
    EXPECT_FALSE(transport->Open(Origin() + "/closed/open", answer));
    EXPECT_FALSE(transport->Post(Host(), "/closed/post", kSendHeaders, "{}", answer));
    EXPECT_EQ(transport->GetCookie(Origin() + "/closed/"), "");
    transport->Close();  // a second close changes nothing
}

TEST_F(WinInetTransport, RequestsInFlightAtCloseFail) {
    // The server holds both answers for a while; Close() comes meanwhile.
    // Windows breaks the blocked calls off; Wine lets them run to the
    // answer. Either way the requests report failure and nothing is used
    // after it was closed.
    bool getOk = true, postOk = true;
    std::string getAnswer = "stale", postAnswer = "stale";
    std::thread get([&] {
        getOk = transport->Get(Origin() + "/flight/get?delay=3000&body=late", TransferKind::Text,
                               getAnswer);
    });
    std::thread post([&] {
        postOk = transport->Post(Host(), "/flight/post?delay=3000&body=late", kSendHeaders, "{}",
                                 postAnswer);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    transport->Close();
    get.join();
    post.join();
    EXPECT_FALSE(getOk);
    EXPECT_EQ(getAnswer, "");
    EXPECT_FALSE(postOk);
    EXPECT_EQ(postAnswer, "");
}

TEST_F(WinInetTransport, AnAnswerThatDoesNotComeInTimeBreaksTheRequestOff) {
    // A server that stalls must not hold a login poll or a download for good:
    // each request gives up after the timeout, long before the 6 s answer.
    const auto shortTimeout = CreateInternetSession(std::chrono::milliseconds(1500));
    const auto timed = [](const std::function<bool()>& request) {
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(request());
        return std::chrono::steady_clock::now() - start;
    };
    std::string getAnswer = "stale", postAnswer = "stale";
    EXPECT_LT(timed([&] {
                  return shortTimeout->Get(Origin() + "/stall/get?delay=6000&body=late", TransferKind::Text,
                                           getAnswer);
              }),
              std::chrono::milliseconds(4500));
    EXPECT_LT(timed([&] {
                  return shortTimeout->Post(Host(), "/stall/post?delay=6000&body=late", kSendHeaders, "{}",
                                            postAnswer);
              }),
              std::chrono::milliseconds(4500));
    EXPECT_EQ(getAnswer, "");
    EXPECT_EQ(postAnswer, "");
}

// A large sync answer on a slow link takes longer in all than the silence
// limit, but its bytes keep coming: it is taken whole. An answer of which
// nothing comes for the limit is given up, long before it would come.
TEST_F(WinInetTransport, APostWatchedForSilenceTakesASlowAnswerAndGivesUpASilentOne) {
    CWebSession session(CreateInternetSession());
    std::string answer;
    int timesSent = 0;
    EXPECT_TRUE(HttpPostUntilSilent(session, Host(), "/slow/trickle?trickle=300&size=1200", kSendHeaders, "{}", answer,
                                    std::chrono::milliseconds(2000), &timesSent));
    EXPECT_EQ(answer, std::string(1200, 'x')) << "12 pieces over 3.6 s, none more than 0.3 s after the last";

    // The transport tells of each piece as it comes, not only of the whole.
    int told = 0;
    const auto transport = CreateInternetSession();
    EXPECT_TRUE(transport->PostCountingSends(Host(), "/slow/told?trickle=100&size=1200", kSendHeaders, "{}", answer,
                                             timesSent, [&told] { ++told; }));
    EXPECT_GE(told, 6) << "the pieces came one by one";

    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(HttpPostUntilSilent(session, Host(), "/slow/silent?delay=8000&body=late", kSendHeaders, "{}", answer,
                                     std::chrono::milliseconds(1000)));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(7000));
    EXPECT_EQ(answer, "");
}

// A worker's stop breaks off its request at once, although the service
// holds it for two minutes and, under Wine, closing a handle would not wake it.
TEST_F(WinInetTransport, AStopBreaksOffARequestTheServiceHoldsForTwoMinutes) {
    CWebSession session(CreateInternetSession());
    const std::function<bool(std::string&)> requests[] = {
        [&](std::string& out) {
            return HttpGet(session, Origin() + "/held/get?delay=120000&body=late", TransferKind::Text, out);
        },
        [&](std::string& out) {
            return HttpPost(session, Host(), "/held/post?delay=120000&body=late", kSendHeaders, "{}", out);
        },
    };
    for (const auto& request : requests) {
        StopSignal stop;
        bool ok = true;
        std::string answer = "stale";
        std::thread worker([&] {
            StopBinding bound(stop);
            ok = request(answer);
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const auto before = std::chrono::steady_clock::now();
        stop.Stop();
        worker.join();
        EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(500));
        EXPECT_FALSE(ok);
        EXPECT_EQ(answer, "");
    }
    // The helpers left behind with those requests take no new one: the next
    // requests of a worker (on helpers kept from one request to the next)
    // are answered.
    int answered = 0;
    std::thread worker([&] {
        StopSignal running;
        StopBinding bound(running);
        for (int i = 0; i < 3; ++i) {
            const std::string expected = "next" + std::to_string(i);
            std::string answer;
            answered += HttpGet(session, Origin() + "/after/get?body=" + expected, TransferKind::Text, answer) &&
                        answer == expected;
        }
    });
    worker.join();
    EXPECT_EQ(answered, 3);
    // Requests of a thread whose signal is raised are not made at all.
    StopSignal stopped;
    stopped.Stop();
    StopBinding bound(stopped);
    std::string answer;
    EXPECT_FALSE(HttpGet(session, Origin() + "/held/never?body=x", TransferKind::Text, answer));
    EXPECT_FALSE(std::ifstream(Env("VESK_TEST_RECORDS") + "\\held-never.req").good());
}

// A request broken off by a stop is left to its helper thread, which ends
// when the answer comes: once it has, nothing of it is left, however many
// there were (the soak breaks off hundreds).
TEST_F(WinInetTransport, RequestsBrokenOffLeaveNoHandleBehindOnceTheirAnswersCome) {
    CWebSession session(CreateInternetSession());
    const auto handles = [] { return HandleCount(GetCurrentProcessId()); };
    // Each request held 1 s by the server and broken off 50 ms after it left.
    const auto breakOff = [&](int n) {
        for (int i = 0; i < n; ++i) {
            StopSignal stop;
            std::thread worker([&] {
                StopBinding bound(stop);
                std::string late;
                const std::string query = "?delay=1000&body=late";
                EXPECT_FALSE(i % 2 == 0
                                 ? HttpGet(session, Origin() + "/broken/get" + query, TransferKind::Text, late)
                                 : HttpPost(session, Host(), "/broken/post" + query, kSendHeaders, "{}", late));
            });
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            stop.Stop();
            worker.join();
        }
    };
    const auto settled = [&](long at) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (handles() > at && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return handles();
    };
    breakOff(1);  // what the first one sets up stays for the run
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const long before = handles();
    ASSERT_GT(before, 0);
    breakOff(20);
    EXPECT_GT(handles(), before) << "the helpers were still waiting for their answers";
    EXPECT_LE(settled(before), before);
}

TEST_F(WinInetTransport, OneSessionServesSeveralThreadsAtOnce) {
    std::vector<std::thread> threads;
    std::atomic<int> good{0};
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 4; ++i) {
                const std::string expected = "t" + std::to_string(t) + "i" + std::to_string(i);
                std::string answer;
                const bool ok =
                    i % 2 == 0
                        ? transport->Get(Origin() + "/many/g?body=" + expected, TransferKind::Text,
                                         answer)
                        : transport->Post(Host(), "/many/p?body=" + expected, kSendHeaders, "{}",
                                          answer);
                if (ok && answer == expected) ++good;
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(good.load(), 24);
}

}  // namespace

// WinInet sends a request whose kept-alive connection closes without an
// answer again on the next kept-alive one (Wine goes on through every one it
// keeps): a service that drops the connection sees one POST several times.
// The transport tells how many times, so that the polls can count them.
TEST_F(WinInetTransport, APostTellsHowManyTimesItReachedTheService) {
    const auto timesReceived = [&](const std::string& path) {
        std::string times;
        EXPECT_TRUE(transport->Get(Origin() + "/tally/of?path=" + path, TransferKind::Text, times));
        return times;
    };
    for (int kept : {0, 1, 5}) {
        // Answers held a while so that each comes on a connection of its own,
        // kept open afterwards.
        std::vector<std::thread> fillers;
        std::atomic<int> filled{0};
        for (int i = 0; i < kept; ++i) {
            fillers.emplace_back([&, i] {
                std::string answer;
                const std::string path = "/pool/fill" + std::to_string(i) + "?keep=1&delay=300&body=k";
                filled += i % 2 == 0 ? transport->Get(Origin() + path, TransferKind::Text, answer)
                                     : transport->Post(Host(), path, kSendHeaders, "{}", answer);
            });
        }
        for (auto& filler : fillers) filler.join();
        ASSERT_EQ(filled.load(), kept);
        const std::string dropped = "/pool/dropped" + std::to_string(kept);
        std::string answer = "stale";
        int timesSent = 0;
        EXPECT_FALSE(transport->PostCountingSends(Host(), dropped + "?drop=1", kSyncCheckHeaders, "{}", answer,
                                                  timesSent));
        EXPECT_EQ(answer, "");
        EXPECT_EQ(std::to_string(timesSent), timesReceived(dropped)) << kept << " connections kept open";
        EXPECT_GE(timesSent, 1);

        const std::string answered = "/pool/answered" + std::to_string(kept);
        EXPECT_TRUE(transport->PostCountingSends(Host(), answered + "?keep=1&body=ok", kSyncCheckHeaders, "{}",
                                                 answer, timesSent));
        EXPECT_EQ(answer, "ok");
        EXPECT_EQ(timesSent, 1) << kept;
        EXPECT_EQ(timesReceived(answered), "1");
    }
}

// A server closes a kept connection that has been idle a while, as servers
// do; WinInet still takes it for the next request (the TLS close waiting on
// it looks like data), finds it closed and sends again on the next one. The
// service never saw those sends, so the request goes on at once, however many
// such connections WinInet kept.
TEST_F(WinInetTransport, ConnectionsTheServerClosedWhileIdleHoldNoRequestUp) {
    for (int kept : {1, 4}) {
        SCOPED_TRACE(kept);
        const std::string tag = "idle" + std::to_string(kept);
        std::vector<std::thread> fillers;
        for (int i = 0; i < kept; ++i) {
            fillers.emplace_back([&, i] {
                std::string answer;
                EXPECT_TRUE(transport->Get(Origin() + "/pool/" + tag + std::to_string(i) + "?keep=1&idle=200&delay=300",
                                           TransferKind::Text, answer));
            });
        }
        for (auto& filler : fillers) filler.join();
        std::this_thread::sleep_for(std::chrono::milliseconds(800));  // each has been closed by now
        std::string answer;
        int timesSent = 0;
        const auto started = std::chrono::steady_clock::now();
        EXPECT_TRUE(transport->PostCountingSends(Host(), "/pool/after" + tag + "?body=ok", kSyncCheckHeaders, "{}",
                                                 answer, timesSent));
        const auto took =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
        EXPECT_EQ(answer, "ok");
        EXPECT_LT(took.count(), 500) << "milliseconds, " << timesSent << " sends";
    }
}
