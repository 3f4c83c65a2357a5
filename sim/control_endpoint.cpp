// The control interface: JSON over plain HTTP on a loopback port, for tests
// and for the phone page that it also serves.
#include <chrono>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "sim/endpoints.h"
#include "sim/control_replies.h"
#include "sim/images.h"

namespace sim {
namespace {

void ServeFile(const std::string &path, const char *type, httplib::Response &res) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    res.status = 404;
    return;
  }
  std::ostringstream text;
  text << in.rdbuf();
  res.set_content(text.str(), type);
}

}  // namespace

void MountControl(httplib::Server &server, Context &ctx) {
  Service &service = ctx.service;
  MountAccountControl(server, ctx);
  // A field of the wrong type (nlohmann's type_error) is the caller's mistake.
  server.set_exception_handler([](const httplib::Request &, httplib::Response &res, std::exception_ptr error) {
    std::string what = "bad request";
    try {
      std::rethrow_exception(error);
    } catch (const std::exception &e) {
      what = e.what();
    } catch (...) {
    }
    Refuse(res, what, 400);
  });
  server.Get("/", [&ctx](const httplib::Request &, httplib::Response &res) {
    ServeFile(ctx.phoneDir + "/index.html", "text/html; charset=utf-8", res);
  });
  server.Get("/phone.js", [&ctx](const httplib::Request &, httplib::Response &res) {
    ServeFile(ctx.phoneDir + "/phone.js", "text/javascript; charset=utf-8", res);
  });
  server.Get("/phone.css", [&ctx](const httplib::Request &, httplib::Response &res) {
    ServeFile(ctx.phoneDir + "/phone.css", "text/css; charset=utf-8", res);
  });

  server.Get("/api/state", [&service](const httplib::Request &, httplib::Response &res) {
    res.set_content(service.StateJson(), "application/json; charset=utf-8");
  });
  // ?userName=name: the head image the web endpoint serves for that user
  // or group, outside the request record and the holds.
  server.Get("/api/head-image", [&service](const httplib::Request &req, httplib::Response &res) {
    const std::optional<uint64_t> seed = service.HeadSeed(req.get_param_value("userName"));
    if (!seed) return Refuse(res, "no such user", 404);
    res.set_content(HeadImageJpeg(*seed), "image/jpeg");
  });
  server.Post("/api/scan", [&service](const httplib::Request &, httplib::Response &res) {
    if (!service.Scan()) return Refuse(res, "no login waits for a scan");
    Reply(res, Json{{"ok", true}});
  });
  server.Post("/api/confirm", [&service](const httplib::Request &, httplib::Response &res) {
    if (!service.Confirm()) return Refuse(res, "no scanned login waits for confirmation");
    Reply(res, Json{{"ok", true}});
  });
  server.Post("/api/qr/expire", [&service](const httplib::Request &, httplib::Response &res) {
    if (!service.ExpireCode()) return Refuse(res, "no login waits for a scan or a confirmation");
    Reply(res, Json{{"ok", true}});
  });
  server.Get("/api/sent", [&service](const httplib::Request &, httplib::Response &res) {
    Json list = Json::array();
    for (const SentMessage &m : service.Sent())
      list.push_back(Json{{"from", m.fromUserName}, {"to", m.toUserName}, {"type", m.type}, {"content", m.content},
                          {"clientMsgId", m.clientMsgId}, {"localId", m.localId}, {"accepted", m.accepted},
                          {"time", m.time}});
    Reply(res, Json{{"sent", list}});
  });
  // Messages of ended sessions that the client's keys never passed (it may
  // have had them in the last answer it got, or never).
  server.Get("/api/unconfirmed", [&service](const httplib::Request &, httplib::Response &res) {
    Json list = Json::array();
    for (const IncomingMessage &m : service.Unconfirmed())
      list.push_back(Json{{"from", m.fromUserName}, {"content", m.content}});
    Reply(res, Json{{"unconfirmed", list}});
  });
  // ?since=N: only the records after sequence number N.
  server.Get("/api/requests", [&ctx](const httplib::Request &req, httplib::Response &res) {
    const uint64_t since = req.has_param("since") ? std::strtoull(req.get_param_value("since").c_str(), nullptr, 10) : 0;
    Json list = Json::array();
    for (const RequestRecord &r : ctx.log.Since(since)) {
      Json headers = Json::array();
      for (const auto &h : r.headers) headers.push_back(Json::array({h.first, h.second}));
      list.push_back(Json{{"seq", r.seq}, {"endpoint", r.endpoint}, {"method", r.method},
                          {"requestLine", r.requestLine}, {"rawHeaders", r.rawHeaders}, {"headers", headers},
                          {"body", r.body}, {"timeMs", r.timeMs}});
    }
    Reply(res, Json{{"requests", list}});
  });
  // Requests that brought back a value the service never gave (or none where
  // one belongs): empty while the client keeps to the protocol.
  server.Get("/api/protocol-faults", [&ctx](const httplib::Request &, httplib::Response &res) {
    Json list = Json::array();
    for (const ProtocolFault &f : ctx.log.ProtocolFaults())
      list.push_back(Json{{"seq", f.seq}, {"request", f.request}, {"what", f.what}});
    Reply(res, Json{{"faults", list}});
  });
  server.Post("/api/requests/clear", [&ctx](const httplib::Request &, httplib::Response &res) {
    ctx.log.Clear();
    Reply(res, Json{{"ok", true}});
  });
  // {"kind": "drop"|"500"|"empty"|"garbage"|"stall"|"cut"|"refuse"|"logout"|"slow",
  //  "match": path part, "endpoint": "login"|"web"|"push", "count": n (-1:
  //  until cleared), "ms": stall, refusal or slow answer's time, "cutAt": bytes of the body sent}
  server.Post("/api/faults", [&ctx](const httplib::Request &req, httplib::Response &res) {
    Json body;
    if (!ParseBody(req, res, body)) return;
    const auto kind = ParseFaultKind(body.value("kind", ""));
    if (!kind) return Refuse(res, "kind: drop, 500, empty, garbage, stall, cut, refuse, logout or slow", 400);
    Fault f{*kind, body.value("endpoint", ""), body.value("match", ""), body.value("count", 1),
            std::chrono::milliseconds(body.value("ms", 0)), body.value("cutAt", size_t(0))};
    if (f.count == 0 || f.count < -1) return Refuse(res, "count: a positive number or -1", 400);
    ctx.faults.Add(f);
    Reply(res, Json{{"ok", true}});
  });
  // {"seed": n, "rate": 0..1, "kinds": [names], "match": [path parts], "limit": n,
  //  "stallMs": n, "refuseMs": n}: faults drawn for the matching requests; rate 0 ends it.
  server.Post("/api/faults/schedule", [&ctx](const httplib::Request &req, httplib::Response &res) {
    Json body;
    if (!ParseBody(req, res, body)) return;
    FaultSchedule schedule;
    schedule.seed = body.value("seed", uint64_t(1));
    schedule.rate = body.value("rate", 0.0);
    schedule.limit = body.value("limit", -1);
    schedule.stall = std::chrono::milliseconds(body.value("stallMs", 3000));
    schedule.refuse = std::chrono::milliseconds(body.value("refuseMs", 2000));
    for (const Json &name : body.value("kinds", Json::array())) {
      const auto kind = name.is_string() ? ParseFaultKind(name.get<std::string>()) : std::nullopt;
      if (!kind) return Refuse(res, "kinds: names of fault kinds", 400);
      schedule.kinds.push_back(*kind);
    }
    for (const Json &part : body.value("match", Json::array())) {
      if (!part.is_string()) return Refuse(res, "match: path parts", 400);
      schedule.matches.push_back(part.get<std::string>());
    }
    ctx.faults.Schedule(std::move(schedule));
    Reply(res, Json{{"ok", true}});
  });
  // The faults injected so far, by kind, and the connections dropped under a request.
  server.Get("/api/faults", [&ctx](const httplib::Request &, httplib::Response &res) {
    Json injected = Json::object();
    const auto counts = ctx.faults.Injected();
    for (int i = 0; i < kFaultKindCount; ++i) injected[FaultKindName(static_cast<FaultKind>(i))] = counts[i];
    const auto drops = ctx.faults.ConnectionsDropped();
    Reply(res, Json{{"injected", injected},
                    {"refusing", ctx.faults.Refusing()},
                    {"connectionsDropped", {{"all", drops.all}, {"atTheirFirstRequest", drops.atTheirFirstRequest}}}});
  });
  // {"mode": "by-key"|"once"}
  server.Post("/api/sync-mode", [&service](const httplib::Request &req, httplib::Response &res) {
    Json body;
    if (!ParseBody(req, res, body)) return;
    const std::string mode = body.value("mode", "");
    if (mode != "by-key" && mode != "once") return Refuse(res, "mode: by-key or once", 400);
    service.SetSyncMode(mode == "once" ? SyncMode::Once : SyncMode::ByKey);
    Reply(res, Json{{"ok", true}});
  });
  // {"max": n}: at most n messages and changes a sync answer, ContinueFlag 1 while more wait; 0: all.
  server.Post("/api/sync-batch", [&service](const httplib::Request &req, httplib::Response &res) {
    Json body;
    if (!ParseBody(req, res, body)) return;
    if (!body.contains("max") || !body["max"].is_number_unsigned()) return Refuse(res, "max: a number, 0 for all", 400);
    service.SetSyncBatch(body["max"].get<size_t>());
    Reply(res, Json{{"ok", true}});
  });
  server.Post("/api/faults/clear", [&ctx](const httplib::Request &, httplib::Response &res) {
    ctx.faults.Clear();
    Reply(res, Json{{"ok", true}});
  });
  server.Post("/api/refuse-sends", [&service](const httplib::Request &req, httplib::Response &res) {
    Json body;
    if (!ParseBody(req, res, body)) return;
    service.SetRefuseSends(body.value("count", -1));
    Reply(res, Json{{"ok", true}});
  });
  server.Post("/api/head-delay", [&service](const httplib::Request &req, httplib::Response &res) {
    Json body;
    if (!ParseBody(req, res, body)) return;
    service.SetHeadDelay(std::chrono::milliseconds(body.value("ms", 0)));
    Reply(res, Json{{"ok", true}});
  });
  server.Post("/api/latency", [&service](const httplib::Request &req, httplib::Response &res) {
    Json body;
    if (!ParseBody(req, res, body)) return;
    if (!body.contains("ms") || !body["ms"].is_number_unsigned() || body["ms"].get<long long>() > 600000)
      return Refuse(res, "ms: a number from 0 to 600000", 400);
    service.SetLatency(std::chrono::milliseconds(body["ms"].get<long long>()));
    Reply(res, Json{{"ok", true}});
  });
  // {"hold": true|false, "userName": name}: that contact's head image waits
  // or goes on; without a user name, every head image (a contact held by
  // name stays held).
  server.Post("/api/hold-heads", [&service](const httplib::Request &req, httplib::Response &res) {
    Json body;
    if (!ParseBody(req, res, body)) return;
    service.HoldHeads(body.value("hold", true), body.value("userName", ""));
    Reply(res, Json{{"ok", true}});
  });
  // {"hold": true|false}: sends wait for the release (then are answered as usual).
  server.Post("/api/hold-sends", [&service](const httplib::Request &req, httplib::Response &res) {
    Json body;
    if (!ParseBody(req, res, body)) return;
    service.HoldSends(body.value("hold", true));
    Reply(res, Json{{"ok", true}});
  });
  // {"part": "contacts"|"profile", "hold": true|false}: the contact directory
  // (webwxgetcontact) or the profile (webwxinit) waits for the release.
  server.Post("/api/hold-loading", [&service](const httplib::Request &req, httplib::Response &res) {
    Json body;
    if (!ParseBody(req, res, body)) return;
    const std::string part = body.value("part", "");
    if (part != "contacts" && part != "profile") return Refuse(res, "part: contacts or profile", 400);
    service.HoldLoading(part == "contacts" ? Service::LoadingPart::Contacts : Service::LoadingPart::Profile,
                        body.value("hold", true));
    Reply(res, Json{{"ok", true}});
  });
  server.Post("/api/logout", [&service](const httplib::Request &, httplib::Response &res) {
    if (!service.LogOut()) return Refuse(res, "no logged-in session");
    Reply(res, Json{{"ok", true}});
  });
}

}  // namespace sim
