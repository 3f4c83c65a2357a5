#include "tests/sim/sim_fixture.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <thread>
#include <vector>

namespace simtest {
namespace {

// A variable that is set but empty counts as unset and falls back to the file in the certificate
// directory.
std::string Env(const char *name, const char *fallbackFile) {
  const char *v = std::getenv(name);
  return v && *v ? v : std::string(VESK_SIM_CERT_DIR) + "/" + fallbackFile;
}

// Splits at the first equals sign, so a value may contain more of them, and drops the attributes:
// wxsid=a/b+c; Path=/ gives the name wxsid and the value a/b+c.
std::string CookieOf(const std::string &setCookie, std::string &name) {
  const size_t eq = setCookie.find('=');
  const size_t semi = setCookie.find(';');
  name = setCookie.substr(0, eq);
  return setCookie.substr(eq + 1, semi == std::string::npos ? std::string::npos : semi - eq - 1);
}

}  // namespace

std::string CaPath() { return Env("VESK_SIM_CA", "ca.pem"); }

// Any failure here leaves the ports at 0, which SetUp then reports; the constructor itself raises
// nothing.
SimProcess::SimProcess(const std::string &extraArgs) {
  int out[2];
  if (pipe(out) != 0) return;
  const std::string cert = Env("VESK_SIM_CERT", "server.pem"), key = Env("VESK_SIM_KEY", "server.key");
  pid_ = fork();
  if (pid_ == 0) {
    // The server's standard output becomes the pipe, through which the parent learns the ports.
    dup2(out[1], 1);
    close(out[0]);
    close(out[1]);
    std::vector<std::string> args = {VESK_SIM_EXE, "--cert", cert, "--key", key, "--free-ports"};
    std::istringstream extra(extraArgs);
    // Splits at whitespace without regard to quotes, so an argument cannot contain a space.
    for (std::string a; extra >> a;) args.push_back(a);
    std::vector<char *> argv;
    // The pointers refer into args, which must not change from here on. execv needs the closing
    // null pointer.
    for (std::string &a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    // Reached when execv fails. _exit skips the exit handlers and stdio buffers copied from the
    // test process.
    _exit(127);
  }
  // Unless the parent closes its write end, reading would never see the end of the pipe and would
  // hang if the server died early.
  close(out[1]);
  FILE *in = fdopen(out[0], "r");
  char line[256] = {0};
  if (in && std::fgets(line, sizeof line, in))
    std::sscanf(line, "vesk-sim ports control=%d login=%d web=%d push=%d", &ports_.control, &ports_.login,
                &ports_.web, &ports_.push);
  // Keep the pipe open for the server's later lines: read them away on a thread.
  if (in) std::thread([in] { char buf[256]; while (std::fgets(buf, sizeof buf, in)) {} std::fclose(in); }).detach();
}

SimProcess::~SimProcess() {
  // Without a child pid_ is -1, and kill with -1 would signal every process the user may signal.
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  int status = 0;
  // Waits until the server is gone, so that no zombie process remains.
  waitpid(pid_, &status, 0);
}

std::chrono::milliseconds Elapsed(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - since);
}

SimProcess *SimTest::sim_ = nullptr;

// One server for the whole run: the core reads its endpoints once per process.
void SimTest::SetUpTestSuite() {
  // This runs once per suite, so the check makes later suites reuse the server already running.
  if (!sim_) sim_ = new SimProcess("--hold-ms " + std::to_string(kHoldMs));
}

namespace {
class StopSim : public ::testing::Environment {
 public:
  void TearDown() override {
    delete SimTest::sim_;
    SimTest::sim_ = nullptr;
  }
};
// Registered during static initialisation, ahead of the test run. GoogleTest takes ownership of
// the object and deletes it.
const ::testing::Environment *const kStopSim = ::testing::AddGlobalTestEnvironment(new StopSim);
}  // namespace

void SimTest::SetUp() {
  ASSERT_GT(ports().control, 0) << "vesk-sim did not start (certificates: scripts/lib/certs.sh ensure_certs)";
  Control("/api/faults/clear", nlohmann::json::object());
  Control("/api/refuse-sends", {{"count", 0}});
  Control("/api/head-delay", {{"ms", 0}});
  Control("/api/latency", {{"ms", 0}});
  Control("/api/sync-batch", {{"max", 0}});
  Control("/api/account", {{"contacts", 40}, {"mode", "classic"}, {"pageSize", 0}, {"groups", 4}, {"groupMembers", 6}});
}

Answer SimTest::Exchange(int port, const std::string &method, const std::string &target, const std::string &body) {
  httplib::SSLClient client("localhost", port);
  client.set_ca_cert_path(CaPath().c_str());
  client.enable_server_certificate_verification(true);
  client.set_read_timeout(30, 0);
  client.set_url_encode(false);  // the target goes out as built, as the program sends it
  httplib::Headers headers;
  const std::string cookie = CookieLine();
  if (!cookie.empty()) headers.emplace("Cookie", cookie);
  auto res = method == "GET" ? client.Get(target.c_str(), headers)
                             : client.Post(target.c_str(), headers, body, "application/json; charset=utf-8");
  Answer a;
  if (!res) return a;
  a.status = res->status;
  a.body = res->body;
  a.headers = res->headers;
  return a;
}

std::string SimTest::CookieLine() const {
  std::string line;
  for (const auto &c : cookies_) line += (line.empty() ? "" : "; ") + c.first + "=" + c.second;
  return line;
}

Answer SimTest::Get(int port, const std::string &target) { return Exchange(port, "GET", target, ""); }

Answer SimTest::Post(int port, const std::string &target, const std::string &body) {
  return Exchange(port, "POST", target, body);
}

// A null body means GET and anything else POST, so a command without parameters has to pass an
// empty object. No connection gives null, and an unreadable answer gives a discarded value.
nlohmann::json SimTest::Control(const std::string &path, const nlohmann::json &body) {
  httplib::Client client("127.0.0.1", ports().control);
  auto res = body.is_null() ? client.Get(path.c_str())
                            : client.Post(path.c_str(), body.dump(), "application/json");
  if (!res) return nullptr;
  return nlohmann::json::parse(res->body, nullptr, false);
}

std::string SimTest::LogIn() {
  cookies_.clear();
  const Answer page = Get(ports().login, "/qrlogin?appid=aj444q59h9l47rsijn&type=login&lang=zh_CN&redirect_uri=x");
  const size_t at = page.body.find("src=\"/qrcode/");
  if (at == std::string::npos) return {};
  const std::string uuid = page.body.substr(at + 13, page.body.find('?', at) - at - 13);
  Control("/api/scan", nlohmann::json::object());
  Get(ports().login, "/cgi-bin/mmwebwx-bin/login?uuid=" + uuid + "&tip=1&_=1");
  Control("/api/confirm", nlohmann::json::object());
  const Answer confirm = Get(ports().login, "/cgi-bin/mmwebwx-bin/login?uuid=" + uuid + "&tip=0&_=1");
  const std::string marker = "window.redirect_uri=\"";
  const size_t r = confirm.body.find(marker);
  if (r == std::string::npos) return {};
  const std::string url = confirm.body.substr(r + marker.size(), confirm.body.find('"', r + marker.size()) - r - marker.size());
  const std::string prefix = "https://localhost:" + std::to_string(ports().web);
  if (url.compare(0, prefix.size(), prefix) != 0) return {};
  const Answer redirect = Get(ports().web, url.substr(prefix.size()));
  for (auto it = redirect.headers.lower_bound("Set-Cookie"); it != redirect.headers.upper_bound("Set-Cookie"); ++it) {
    std::string name;
    const std::string value = CookieOf(it->second, name);
    cookies_[name] = value;
  }
  sid_ = cookies_["wxsid"];
  const size_t ticket = redirect.body.find("<pass_ticket>");
  passTicket_ = ticket == std::string::npos ? "" : redirect.body.substr(ticket + 13, redirect.body.find('<', ticket + 13) - ticket - 13);
  uin_ = cookies_["wxuin"];
  return sid_;
}

// Needs three keys and a finished login: uin_ goes in as a bare number, so an empty one would
// break the JSON.
std::string SimTest::SyncBody(const nlohmann::json &keys) const {
  return "{\"BaseRequest\":{\"Uin\":" + uin_ + ",\"Sid\":\"" + sid_ + "\"},\"SyncKey\":{\"Count\":4,\"List\":[" +
         "{\"Key\":1,\"Val\":" + keys[0]["Val"].dump() + "},{\"Key\":2,\"Val\":" + keys[1]["Val"].dump() +
         "},{\"Key\":3,\"Val\":" + keys[2]["Val"].dump() + "}]}}";
}

// The separator between the keys is an encoded bar, since the target is sent as built: values 5, 6
// and 7 give 1_5%7C2_6%7C3_7.
std::string SimTest::SyncCheckPath(const nlohmann::json &keys) const {
  return "/cgi-bin/mmwebwx-bin/synccheck?sid=" + sid_ + "&uin=" + uin_ + "&deviceid=e829323553833479&synckey=1_" +
         keys[0]["Val"].dump() + "%7C2_" + keys[1]["Val"].dump() + "%7C3_" + keys[2]["Val"].dump() +
         "&f=json&r=17975921991&r=17975921991";
}

// Carries the same key list as the path, but with plain bars, because a JSON body needs no URL
// encoding.
std::string SimTest::SyncCheckBody(const nlohmann::json &keys) const {
  return "{\"sid\":\"" + sid_ + "\",\"uin\":" + uin_ + ",\"deviceid\":\"e829323553833479\",\"synckey\":\"1_" +
         keys[0]["Val"].dump() + "|2_" + keys[1]["Val"].dump() + "|3_" + keys[2]["Val"].dump() +
         "\",\"f\":\"json\",\"r\":17975921991}";
}

}  // namespace simtest
