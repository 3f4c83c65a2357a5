// The faults of the control interface and the request record.
#include <algorithm>
#include <thread>

#include <openssl/err.h>
#include <openssl/ssl.h>

#include "tests/sim/sim_fixture.h"

namespace simtest {
namespace {

using Clock = std::chrono::steady_clock;

// The tests start from a live session, because the contact request they aim faults at answers
// "Ret": 0 only when logged in. A missing "Ret": 0 then points at the fault and not at the login.
class FaultsTest : public SimTest {
 protected:
  // A fatal failure inside the base SetUp ends just that function and returns here, so it has to
  // be asked for before LogIn talks to a service that may not be running.
  void SetUp() override {
    SimTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_FALSE(LogIn().empty());
  }
  // The request most faults here are aimed at: its path contains webwxgetcontact, the text given
  // as "match".
  Answer Contacts() { return Get(ports().web, "/cgi-bin/mmwebwx-bin/webwxgetcontact?r=1"); }
};

// The order inside the loop matters: the fault is armed, a request that doesn't match goes first,
// then the matching one meets the fault, and the one after it must be whole. No count is given, so
// this also pins the default of one.
TEST_F(FaultsTest, EachFaultReplacesOneAnswerThenTheServiceRecovers) {
  struct Case {
    const char *kind;
    std::function<void(const Answer &)> check;
  };
  // Each check separates its kind from the others: status 0 stands for an exchange that gave no
  // answer, while "empty" and "garbage" both come with status 200 and differ in the body. Garbage
  // must hold none of the markers a client scans for, or it could pass for a real answer.
  const std::vector<Case> cases = {
      {"drop", [](const Answer &a) { EXPECT_EQ(a.status, 0) << "no answer at all"; }},
      {"500", [](const Answer &a) { EXPECT_EQ(a.status, 500); }},
      {"empty", [](const Answer &a) { EXPECT_EQ(a.status, 200); EXPECT_TRUE(a.body.empty()); }},
      {"garbage", [](const Answer &a) {
         EXPECT_EQ(a.status, 200);
         EXPECT_FALSE(a.body.empty());
         for (const char *marker : {"\"Ret\": 0", "\"Uin\": ", "\"Val\": ", "window.", "\"selector\""})
           EXPECT_EQ(a.body.find(marker), std::string::npos) << marker;
       }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.kind);
    ASSERT_EQ(Control("/api/faults", {{"kind", c.kind}, {"match", "webwxgetcontact"}})["ok"], true);
    // Another path is untouched by the fault.
    EXPECT_NE(Get(ports().web, "/cgi-bin/mmwebwx-bin/webwxinit?r=1").body.find("\"Ret\": 0"), std::string::npos);
    // This must still meet the fault: had the webwxinit request above used up the count of one,
    // the answer here would be whole.
    c.check(Contacts());
    EXPECT_NE(Contacts().body.find("\"Ret\": 0"), std::string::npos) << "count 1: the next answer is whole";
  }
}

TEST_F(FaultsTest, CutRefuseAndLogoutFaults) {
  // A body cut at byte 40: the length announced is the whole one, the bytes stop short.
  Control("/api/faults", {{"kind", "cut"}, {"match", "webwxgetcontact"}, {"cutAt", 40}});
  // The client waits for the announced length, and the connection ends after 40 bytes, so the
  // bytes that did arrive are not passed on as an answer.
  const Answer cut = Contacts();
  EXPECT_EQ(cut.status, 0) << "the answer never completes";
  EXPECT_NE(Contacts().body.find("\"Ret\": 0"), std::string::npos);

  // The ports refuse for a while: every request of every endpoint fails, then all is well.
  Control("/api/faults", {{"kind", "refuse"}, {"match", "webwxgetcontact"}, {"ms", 800}});
  // The matching request goes first; the login request after it doesn't match and sits on another
  // port, yet has to fail too while the refusal lasts. The control interface keeps answering
  // meanwhile, which is how "refusing" can be read.
  EXPECT_EQ(Contacts().status, 0);
  EXPECT_EQ(Get(ports().login, "/qrlogin?x=1").status, 0);
  EXPECT_TRUE(Control("/api/faults")["refusing"].get<bool>());
  // 900 ms outlasts the 800 ms of the refusal by a small margin.
  std::this_thread::sleep_for(std::chrono::milliseconds(900));
  EXPECT_NE(Contacts().body.find("\"Ret\": 0"), std::string::npos);

  // The logout fault comes last because it ends the session itself, not just one answer: contact
  // requests would get 1101 from then on.
  Control("/api/faults", {{"kind", "logout"}, {"match", "webwxgetcontact"}});
  EXPECT_NE(Contacts().body.find("\"Ret\": 1101"), std::string::npos);
  EXPECT_EQ(State()["loggedOut"], true);
  // The counters go by fault and not by failed request: the refusal made two requests fail above
  // and still counts as 1.
  const nlohmann::json injected = Control("/api/faults")["injected"];
  EXPECT_EQ(injected["cut"], 1);
  EXPECT_EQ(injected["refuse"], 1);
  EXPECT_EQ(injected["logout"], 1);
}

// Ports that refuse belong to a service that has lost its connections: a
// request on a connection opened before the refusal began never reaches it,
// during the refusal or after, and is not in the record. A connection opened
// later is refused (and recorded) only while the refusal lasts. Each drop is
// counted, apart the ones at a connection's first request.
TEST_F(FaultsTest, ARefusalEndsTheConnectionsOpenWhenItBegan) {
  httplib::SSLClient kept("localhost", ports().web);
  kept.set_ca_cert_path(CaPath().c_str());
  kept.enable_server_certificate_verification(true);
  kept.set_keep_alive(true);
  const httplib::Headers headers = {{"Cookie", CookieLine()}};
  const std::string path = "/cgi-bin/mmwebwx-bin/webwxgetcontact?r=1";
  const auto recordedSince = [&](uint64_t seq) {
    const nlohmann::json records = Control("/api/requests?since=" + std::to_string(seq))["requests"];
    size_t n = 0;
    for (const auto &r : records) n += r["requestLine"].get<std::string>().find("webwxgetcontact") != std::string::npos;
    return n;
  };
  auto before = kept.Get(path.c_str(), headers);
  ASSERT_TRUE(before && before->status == 200) << "the kept connection is open";
  const uint64_t seq = Control("/api/requests")["requests"].back()["seq"];
  const nlohmann::json droppedBefore = Control("/api/faults")["connectionsDropped"];

  Control("/api/faults", {{"kind", "refuse"}, {"match", "webwxgetcontact"}, {"ms", 600}});
  EXPECT_EQ(Contacts().status, 0) << "the request that begins the refusal";
  EXPECT_FALSE(kept.Get(path.c_str(), headers)) << "the kept connection is gone";
  EXPECT_EQ(Contacts().status, 0) << "a new connection while the ports refuse";
  EXPECT_EQ(recordedSince(seq), 2u) << "only the requests on new connections reached the service";
  // A client sends a request again only when the connection it used was kept
  // from an earlier answer; the drops at a first request are the requests
  // that failed for good.
  const nlohmann::json dropped = Control("/api/faults")["connectionsDropped"];
  EXPECT_EQ(dropped["all"].get<int>() - droppedBefore["all"].get<int>(), 3);
  EXPECT_EQ(dropped["atTheirFirstRequest"].get<int>() - droppedBefore["atTheirFirstRequest"].get<int>(), 2);

  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  EXPECT_NE(Contacts().body.find("\"Ret\": 0"), std::string::npos) << "the ports answer again";
}

TEST_F(FaultsTest, ScheduledFaultsAreDrawnFromTheSeedForMatchingRequestsOnly) {
  // One run gives a string of 40 letters, one per contact request. Clearing first drops the
  // previous schedule, so that the draws and the limit start afresh and two runs with one seed can
  // be compared.
  auto run = [&](uint64_t seed) {
    Control("/api/faults/clear", nlohmann::json::object());
    // At a rate of 0.5, 40 requests would draw about 20 faults, so the limit of 12 is practically
    // sure to be reached within a run.
    Control("/api/faults/schedule", {{"seed", seed}, {"rate", 0.5}, {"kinds", {"500", "empty", "garbage"}},
                                     {"match", {"webwxgetcontact"}}, {"limit", 12}});
    std::string outcomes;
    for (int i = 0; i < 40; ++i) {
      const Answer a = Contacts();
      // The tests go from the clearest sign to the weakest: a 500 is told by its status whatever
      // its body, then an empty body, then a body without "Ret": 0. What remains is a whole
      // answer, written as a dot.
      outcomes += a.status == 500 ? 'S' : a.body.empty() ? 'E' : a.body.find("\"Ret\": 0") == std::string::npos ? 'G' : '.';
      EXPECT_NE(Get(ports().web, "/cgi-bin/mmwebwx-bin/webwxinit?r=1").body.find("\"Ret\": 0"), std::string::npos);
    }
    return outcomes;
  };
  const std::string first = run(7);
  EXPECT_EQ(run(7), first);
  EXPECT_NE(run(8), first);
  // Faults of all three kinds share the one limit, so the letters other than the dot add up to 12
  // exactly.
  EXPECT_EQ(std::count_if(first.begin(), first.end(), [](char c) { return c != '.'; }), 12) << first;
}

// This fault names an endpoint and no path, so any request to the web port would use up its count.
// That is why nothing but Contacts() is sent until the two stalls are spent.
TEST_F(FaultsTest, StallDelaysTheAnswerAndCountAndEndpointLimitIt) {
  Control("/api/faults", {{"kind", "stall"}, {"ms", 600}, {"endpoint", "web"}, {"count", 2}});
  for (int i = 0; i < 2; ++i) {
    const auto start = Clock::now();
    EXPECT_NE(Contacts().body.find("\"Ret\": 0"), std::string::npos) << "a stalled answer is whole";
    EXPECT_GE(Elapsed(start).count(), 600);
  }
  auto start = Clock::now();
  Contacts();
  // The bound lies below the 600 ms stall, so a third stall could not slip through.
  EXPECT_LT(Elapsed(start).count(), 500);

  // Until cleared, and only on its endpoint.
  Control("/api/faults", {{"kind", "500"}, {"endpoint", "login"}, {"count", -1}});
  EXPECT_EQ(Contacts().status, 200);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Get(ports().login, "/qrlogin?appid=a").status, 500);
  // A count of -1 does not run out, so the clear is what ends this fault.
  Control("/api/faults/clear", nlohmann::json::object());
  EXPECT_EQ(Get(ports().login, "/qrlogin?appid=a").status, 200);

  // The four refusals are an unknown kind, a kind that is not text, a duration that is not a
  // number, and a count of zero, which would arm a fault that can't strike.
  for (const nlohmann::json &bad : {nlohmann::json{{"kind", "melt"}}, nlohmann::json{{"kind", 5}},
                                    nlohmann::json{{"kind", "stall"}, {"ms", "long"}}, nlohmann::json{{"kind", "500"}, {"count", 0}}})
    EXPECT_EQ(Control("/api/faults", bad)["ok"], false) << bad.dump();
  EXPECT_TRUE(Control("/api/state")["loggedIn"].get<bool>()) << "bad requests change nothing";
}

// Writes bytes to the push endpoint over TLS exactly as given and reads the answer.
std::string RawExchange(int port, const std::string &bytes) {
  // The connect BIO joins the TLS layer and the socket in one chain. Plain BIO calls keep the
  // bytes as given, where an HTTP client would write its own header lines. The result is empty
  // when connecting or writing fails.
  SSL_CTX *ctx = SSL_CTX_new(TLS_client_method());
  SSL_CTX_load_verify_locations(ctx, CaPath().c_str(), nullptr);
  BIO *bio = BIO_new_ssl_connect(ctx);
  BIO_set_conn_hostname(bio, ("localhost:" + std::to_string(port)).c_str());
  SSL *ssl = nullptr;
  // The pointer is borrowed from the chain and must not be freed separately; BIO_free_all below
  // releases it.
  BIO_get_ssl(bio, &ssl);
  SSL_set_tlsext_host_name(ssl, "localhost");
  std::string answer;
  if (BIO_do_connect(bio) == 1 && BIO_write(bio, bytes.data(), static_cast<int>(bytes.size())) > 0) {
    char buf[4096];
    // Reading goes on until the peer closes, so the request has to ask for Connection:close, or
    // the loop would wait on an open connection.
    for (int n; (n = BIO_read(bio, buf, sizeof buf)) > 0;) answer.append(buf, n);
  }
  BIO_free_all(bio);
  SSL_CTX_free(ctx);
  return answer;
}

TEST_F(FaultsTest, RequestRecordKeepsTheRawRequestLineAndHeaderBytes) {
  // Taken before the exchange, so that "since" leaves out the requests of the login.
  const uint64_t before = Control("/api/requests")["requests"].back()["seq"];
  std::string cookie = "Cookie: ";
  for (const auto &c : cookies_) cookie += c.first + "=" + c.second + "; ";
  // The loop leaves "; " after the last cookie; those two characters become the line end. This
  // relies on the login having set at least one cookie.
  cookie.replace(cookie.size() - 2, 2, "\r\n");
  const nlohmann::json keys = State()["syncKeys"];
  const std::string body = SyncCheckBody(keys);
  // Lines as the program writes them: no blank after the colon, Cache-Control last.
  const std::string head = "POST " + SyncCheckPath(keys) + " HTTP/1.1\r\n"
                           "Accept:application/json, text/javascript, */*; q=0.01\r\n"
                           "Content-Type:application/json; charset=utf-8\r\n"
                           "Host: localhost\r\n" + cookie +
                           "Content-Length: " + std::to_string(body.size()) + "\r\n"
                           "Connection:close\r\n"
                           "Cache-Control:no-cache\r\n\r\n";
  // With a message waiting, the sync check answers at once with selector 6 instead of holding the
  // poll.
  Control("/api/messages", {{"from", Control("/api/contacts")["contacts"][0]["userName"]}, {"content", "x"}});
  const std::string answer = RawExchange(ports().push, head + body);
  EXPECT_NE(answer.find("\"selector\":\"6\""), std::string::npos) << answer;

  const nlohmann::json records = Control("/api/requests?since=" + std::to_string(before))["requests"];
  // The control calls made since the number was taken are not in the record, so the push request
  // stands alone.
  ASSERT_EQ(records.size(), 1u);
  const nlohmann::json &r = records[0];
  EXPECT_EQ(r["endpoint"], "push");
  EXPECT_EQ(r["method"], "POST");
  // Joined by one line end, the two parts must give back the head byte for byte, so rawHeaders
  // includes the blank line that closes the headers.
  EXPECT_EQ(r["requestLine"].get<std::string>() + "\r\n" + r["rawHeaders"].get<std::string>(), head);
  EXPECT_EQ(r["body"], body);
  ASSERT_EQ(r["headers"].size(), 7u);
  EXPECT_EQ(r["headers"][0][0], "Accept");
  EXPECT_EQ(r["headers"][6][0], "Cache-Control");
  EXPECT_EQ(r["headers"][6][1], "no-cache");
}

}  // namespace
}  // namespace simtest
