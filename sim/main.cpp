// vesk-sim: the simulated chat service. Three HTTPS endpoints (login, web
// API, push) and a plain-HTTP control port with the phone page, all on
// loopback.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include <httplib.h>

#include "sim/endpoints.h"
#include "sim/push_login.h"

namespace {

struct Options {
  int controlPort = 18440, loginPort = 18441, webPort = 18442, pushPort = 18443;
  bool freePorts = false;
  std::string bind = "127.0.0.1";
  std::string host = "localhost";
  std::string cert, key;
  long holdMs = 25000;
  long latencyMs = 0;
  long qrExpiryS = 300;
  std::string syncMode = "by-key";
  sim::AccountShape account;
  long pageSize = 0;
  long syncBatch = 0;
  std::string phoneDir = VESK_SIM_PHONE_DIR;
};

const char kUsage[] =
    "usage: vesk-sim --cert FILE --key FILE [options]\n"
    "  --control-port N --login-port N --web-port N --push-port N   (18440..18443)\n"
    "  --free-ports      let the system choose every port\n"
    "  --host NAME       host name in the URLs handed out (localhost)\n"
    "  --hold-ms N       how long long polls are held open (25000)\n"
    "  --latency-ms N    every answer of the service comes N ms late (0)\n"
    "  --qr-expiry-s N   a login's QR code expires N s after its login page (300)\n"
    "  --sync-mode M     by-key: the same keys get the same messages again (the\n"
    "                    service's way, default); once: each message is synced once\n"
    "  --contacts N      size of the account, up to 10000 (40)\n"
    "  --account K       classic: the shapes of the program's first version (default);\n"
    "                    real: Uin 0 for every contact, new user names at every\n"
    "                    login, groups, official accounts\n"
    "  --page-size N     the directory in pages of N entries (0: one answer, default)\n"
    "  --groups N        groups of a real account, up to 500 (4)\n"
    "  --group-members N members of the largest group besides the user, up to 500 (6)\n"
    "  --sync-batch N    at most N messages and changes a sync answer, ContinueFlag 1\n"
    "                    while more wait (0: all, default)\n"
    "  --phone-dir DIR   the phone page's files\n"
    "Prints 'vesk-sim ports control=N login=N web=N push=N' once it listens.\n";

bool ParseOptions(int argc, char **argv, Options &o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto next = [&](std::string &out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    auto number = [&](long &out, long min, long max) {
      std::string text;
      if (!next(text)) return false;
      char *end = nullptr;
      out = std::strtol(text.c_str(), &end, 10);
      return !text.empty() && *end == 0 && out >= min && out <= max;
    };
    long n = 0;
    if (a == "--free-ports") o.freePorts = true;
    else if (a == "--cert") { if (!next(o.cert)) return false; }
    else if (a == "--key") { if (!next(o.key)) return false; }
    else if (a == "--host") { if (!next(o.host)) return false; }
    else if (a == "--phone-dir") { if (!next(o.phoneDir)) return false; }
    else if (a == "--hold-ms") { if (!number(o.holdMs, 0, 600000)) return false; }
    else if (a == "--latency-ms") { if (!number(o.latencyMs, 0, 600000)) return false; }
    else if (a == "--qr-expiry-s") { if (!number(o.qrExpiryS, 1, 86400)) return false; }
    else if (a == "--sync-mode") { if (!next(o.syncMode) || (o.syncMode != "by-key" && o.syncMode != "once")) return false; }
    else if (a == "--contacts") { if (!number(n, 0, sim::kMaxContactCount)) return false; o.account.contacts = n; }
    else if (a == "--groups") { if (!number(n, 0, sim::kMaxGroupCount)) return false; o.account.groups = n; }
    else if (a == "--group-members") { if (!number(n, 0, sim::kMaxGroupMembers)) return false; o.account.groupMembers = n; }
    else if (a == "--page-size") { if (!number(o.pageSize, 0, 100000)) return false; }
    else if (a == "--sync-batch") { if (!number(o.syncBatch, 0, 100000)) return false; }
    else if (a == "--account") {
      std::string kind;
      if (!next(kind) || (kind != "classic" && kind != "real")) return false;
      o.account.mode = kind == "real" ? sim::AccountMode::Real : sim::AccountMode::Classic;
    }
    else if (a == "--control-port") { if (!number(n, 1, 65535)) return false; o.controlPort = n; }
    else if (a == "--login-port") { if (!number(n, 1, 65535)) return false; o.loginPort = n; }
    else if (a == "--web-port") { if (!number(n, 1, 65535)) return false; o.webPort = n; }
    else if (a == "--push-port") { if (!number(n, 1, 65535)) return false; o.pushPort = n; }
    else return false;
  }
  return !o.cert.empty() && !o.key.empty();
}

// With free ports the number in port is ignored and replaced by the system's choice; otherwise it
// is the port asked for. Either way a failure leaves -1. This only binds; requests are taken once
// listen_after_bind runs.
bool Bind(httplib::Server &server, const Options &o, int &port, const char *name) {
  if (o.freePorts) {
    port = server.bind_to_any_port(o.bind.c_str());
  } else if (!server.bind_to_port(o.bind.c_str(), port)) {
    port = -1;
  }
  if (port <= 0) std::fprintf(stderr, "vesk-sim: cannot listen on the %s port\n", name);
  return port > 0;
}

}  // namespace

int main(int argc, char **argv) {
  Options o;
  if (!ParseOptions(argc, argv, o)) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  // Stop on SIGINT/SIGTERM from a thread of our own, so that servers stop cleanly.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  std::signal(SIGPIPE, SIG_IGN);

  sim::Service service(o.account, std::chrono::milliseconds(o.holdMs), std::chrono::milliseconds(o.latencyMs),
                       std::chrono::seconds(o.qrExpiryS));
  service.SetPageSize(static_cast<size_t>(o.pageSize));
  service.SetSyncBatch(static_cast<size_t>(o.syncBatch));
  service.SetSyncMode(o.syncMode == "once" ? sim::SyncMode::Once : sim::SyncMode::ByKey);
  sim::RequestLog log;
  sim::FaultPlan faults;
  sim::StayingSignedIn signIn;
  sim::Context ctx{service, log, faults, o.host, 0, 0, o.phoneDir, &signIn};

  httplib::SSLServer login(o.cert.c_str(), o.key.c_str());
  httplib::SSLServer web(o.cert.c_str(), o.key.c_str());
  httplib::SSLServer push(o.cert.c_str(), o.key.c_str());
  httplib::Server control;
  if (!login.is_valid() || !web.is_valid() || !push.is_valid()) {
    std::fprintf(stderr, "vesk-sim: cannot use the certificate %s or the key %s\n", o.cert.c_str(), o.key.c_str());
    return 1;
  }
  // A worker serves one connection for as long as it is kept alive, and long
  // polls hold theirs: give every server room for many. Keep-alive connections
  // serve many requests, as the service's do (thousands of head images).
  for (httplib::Server *s : {static_cast<httplib::Server *>(&login), static_cast<httplib::Server *>(&web),
                             static_cast<httplib::Server *>(&push), &control}) {
    s->new_task_queue = [] { return new httplib::ThreadPool(32); };
    s->set_keep_alive_max_count(1000);
    // An answer goes out as head and body in two writes; without this the
    // body waits for the client's delayed ACK, some 40 ms per request.
    s->set_tcp_nodelay(true);
  }

  if (!Bind(control, o, o.controlPort, "control") || !Bind(login, o, o.loginPort, "login") ||
      !Bind(web, o, o.webPort, "web") || !Bind(push, o, o.pushPort, "push"))
    return 1;
  ctx.webPort = o.webPort;
  ctx.loginPort = o.loginPort;
  sim::MountLoginEndpoint(login, ctx);
  sim::MountPushLogin(web, ctx);
  sim::MountWebEndpoint(web, ctx);
  sim::MountPushEndpoint(push, ctx);
  sim::MountPushLoginControl(control, ctx);
  sim::MountControl(control, ctx);

  std::thread threads[] = {std::thread([&] { login.listen_after_bind(); }),
                           std::thread([&] { web.listen_after_bind(); }),
                           std::thread([&] { push.listen_after_bind(); }),
                           std::thread([&] { control.listen_after_bind(); })};
  std::printf("vesk-sim ports control=%d login=%d web=%d push=%d\n", o.controlPort, o.loginPort, o.webPort,
              o.pushPort);
  std::printf("vesk-sim phone page: http://%s:%d/\n", o.host.c_str(), o.controlPort);
  std::fflush(stdout);

  int signal = 0;
  sigwait(&stopSignals, &signal);
  service.Stop();
  login.stop();
  web.stop();
  push.stop();
  control.stop();
  for (std::thread &t : threads) t.join();
  return 0;
}
