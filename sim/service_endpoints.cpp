// The service's three HTTPS endpoints.
#include <chrono>
#include <thread>

#include <nlohmann/json.hpp>

#include "sim/endpoints.h"
#include "sim/guard.h"
#include "sim/images.h"
#include "sim/layouts.h"

namespace sim {
namespace {

const char kJson[] = "text/plain; charset=UTF-8";  // what the service labels its JSON with
const char kScript[] = "text/javascript";
const std::string kApi = "/cgi-bin/mmwebwx-bin/";

// The session gate: the wxsid cookie of the logged-in session, and where the
// request names a sid, the same one.
bool HasSession(Context &ctx, const httplib::Request &req) {
  const std::string sid = CookieValue(req, "wxsid");
  if (!ctx.service.IsSession(sid)) return false;
  return !req.has_param("sid") || req.get_param_value("sid") == sid;
}

void NotFound(const httplib::Request &, httplib::Response &res) {
  res.status = 404;
  res.set_content("<html><body>404 Not Found</body></html>", "text/html");
}

std::vector<SyncKey> KeysOfBody(const nlohmann::json &body) {
  std::vector<SyncKey> keys;
  const auto list = body.value("/SyncKey/List"_json_pointer, nlohmann::json::array());
  for (const auto &k : list)
    if (k.is_object() && k.value("Key", nlohmann::json()).is_number_integer() &&
        k.value("Val", nlohmann::json()).is_number_unsigned())
      keys.push_back({k["Key"].get<int>(), k["Val"].get<uint64_t>()});
  return keys;
}

std::string JsonText(const nlohmann::json &body, const nlohmann::json::json_pointer &at) {
  return body.contains(at) && body[at].is_string() ? body[at].get<std::string>() : std::string();
}

// A POST of the logged-in session whose body is JSON naming the same sid.
// Otherwise answered here: 1101 for a session that is not this one, -1 for a
// body that is not JSON (the request record keeps it for inspection).
bool CheckPostBody(Context &ctx, const httplib::Request &req, httplib::Response &res, nlohmann::json &body) {
  if (!HasSession(ctx, req)) {
    res.set_content(NotLoggedInAnswer(), kJson);
    return false;
  }
  body = nlohmann::json::parse(req.body, nullptr, false);
  if (body.is_discarded() || !body.is_object()) {
    res.set_content(ErrorAnswer(-1), kJson);
    return false;
  }
  if (JsonText(body, "/BaseRequest/Sid"_json_pointer) != CookieValue(req, "wxsid")) {
    res.set_content(NotLoggedInAnswer(), kJson);
    return false;
  }
  return true;
}

std::string JsonNumberText(const nlohmann::json &body, const nlohmann::json::json_pointer &at) {
  return body.contains(at) && body[at].is_number() ? body[at].dump() : std::string();
}

}  // namespace

void MountLoginEndpoint(httplib::Server &server, Context &ctx) {
  server.Get("/qrlogin", Guarded(ctx, "login", [&ctx](const httplib::Request &, httplib::Response &res) {
    res.set_content(LoginPage(ctx.service.StartLogin()), "text/html; charset=utf-8");
  }));
  server.Get(R"(/qrcode/([A-Za-z0-9]+))", Guarded(ctx, "login", [&ctx](const httplib::Request &req, httplib::Response &res) {
    const std::string uuid = req.matches[1];
    if (!ctx.service.KnowsUuid(uuid)) return NotFound(req, res);
    const std::string code = "https://" + ctx.host + ":" + std::to_string(ctx.loginPort) + "/l/" + uuid;
    res.set_content(QrCodeJpeg(code), "image/jpeg");
  }));
  server.Get(kApi + "login", Guarded(ctx, "login", [&ctx](const httplib::Request &req, httplib::Response &res) {
    const std::string uuid = req.get_param_value("uuid");
    const LoginAnswer answer = ctx.service.WaitLogin(uuid, req.get_param_value("tip") == "1");
    const std::string redirect = "https://" + ctx.host + ":" + std::to_string(ctx.webPort) + "/cgi-bin/mmwebwx-bin/"
                                 "webwxnewloginpage?ticket=" + answer.ticket + "&uuid=" + uuid +
                                 "&lang=zh_CN&scan=" + std::to_string(std::time(nullptr));
    res.set_content(LoginPollAnswer(answer, redirect), kScript);
  }));
  server.Get(".*", Guarded(ctx, "login", NotFound));
  server.Post(".*", Guarded(ctx, "login", NotFound));
}

void MountWebEndpoint(httplib::Server &server, Context &ctx) {
  server.Get(kApi + "webwxnewloginpage", Guarded(ctx, "web", [&ctx](const httplib::Request &req, httplib::Response &res) {
    const auto grant = ctx.service.CompleteLogin(req.get_param_value("ticket"), req.get_param_value("uuid"));
    if (!grant) return res.set_content(NewLoginPageRefusal(), "text/plain");
    // Session cookies without an expiry date: the client's cookie store keeps
    // them for this run only.
    res.set_header("Set-Cookie", "wxuin=" + grant->wxuin + "; Path=/");
    res.set_header("Set-Cookie", "wxsid=" + grant->wxsid + "; Path=/");
    res.set_header("Set-Cookie", "webwx_data_ticket=" + grant->dataTicket + "; Path=/");
    res.set_header("Set-Cookie", "mm_lang=zh_CN; Path=/");
    res.set_content(NewLoginPageAnswer(*grant), "text/plain");
  }));
  server.Get(kApi + "webwxgetcontact", Guarded(ctx, "web", [&ctx](const httplib::Request &req, httplib::Response &res) {
    if (!HasSession(ctx, req)) return res.set_content(NotLoggedInAnswer(), kJson);
    res.set_content(ContactListAnswer(ctx.service.AccountCopy(), ctx.service.SessionSkey()), kJson);
  }));
  server.Get(kApi + "webwxinit", Guarded(ctx, "web", [&ctx](const httplib::Request &req, httplib::Response &res) {
    if (!HasSession(ctx, req)) return res.set_content(NotLoggedInAnswer(), kJson);
    res.set_content(InitAnswer(ctx.service.AccountCopy(), ctx.service.CurrentKeys(), ctx.service.SessionSkey()), kJson);
  }));
  server.Get(kApi + "webwxgeticon", Guarded(ctx, "web", [&ctx](const httplib::Request &req, httplib::Response &res) {
    std::this_thread::sleep_for(ctx.service.HeadDelay());
    if (!HasSession(ctx, req)) return res.set_content("", "image/jpeg");
    const std::optional<Person> p = ctx.service.FindPerson(req.get_param_value("username"));
    if (!p) return res.set_content("", "image/jpeg");
    res.set_content(HeadImageJpeg(p->uin), "image/jpeg");
  }));
  server.Post(kApi + "webwxsync", Guarded(ctx, "web", [&ctx](const httplib::Request &req, httplib::Response &res) {
    nlohmann::json body;
    if (!CheckPostBody(ctx, req, res, body)) return;
    res.set_content(SyncAnswerText(ctx.service.Sync(CookieValue(req, "wxsid"), KeysOfBody(body))), kJson);
  }));
  server.Post(kApi + "webwxsendmsg", Guarded(ctx, "web", [&ctx](const httplib::Request &req, httplib::Response &res) {
    nlohmann::json body;
    if (!CheckPostBody(ctx, req, res, body)) return;
    SentMessage m;
    m.fromUserName = JsonText(body, "/Msg/FromUserName"_json_pointer);
    m.toUserName = JsonText(body, "/Msg/ToUserName"_json_pointer);
    m.content = JsonText(body, "/Msg/Content"_json_pointer);
    const auto type = "/Msg/Type"_json_pointer;
    m.type = body.contains(type) && body[type].is_number_integer() ? body[type].get<long long>() : 0;
    m.clientMsgId = JsonNumberText(body, "/Msg/ClientMsgId"_json_pointer);
    m.localId = JsonNumberText(body, "/Msg/LocalID"_json_pointer);
    const std::string localId = m.localId;
    const int ret = ctx.service.Send(CookieValue(req, "wxsid"), std::move(m));
    res.set_content(SendAnswer(ret, localId), kJson);
  }));
  server.Get(".*", Guarded(ctx, "web", NotFound));
  server.Post(".*", Guarded(ctx, "web", NotFound));
}

void MountPushEndpoint(httplib::Server &server, Context &ctx) {
  auto syncCheck = Guarded(ctx, "push", [&ctx](const httplib::Request &req, httplib::Response &res) {
    const std::string sid = CookieValue(req, "wxsid");
    const bool sameUser = req.get_param_value("uin") == std::to_string(ctx.service.SelfUin());
    const SyncCheckAnswer answer =
        HasSession(ctx, req) && sameUser ? ctx.service.WaitSyncCheck(sid) : SyncCheckAnswer{"1101", "0"};
    res.set_content(SyncCheckText(answer), kScript);
  });
  server.Post(kApi + "synccheck", syncCheck);
  server.Get(kApi + "synccheck", syncCheck);
  server.Get(".*", Guarded(ctx, "push", NotFound));
  server.Post(".*", Guarded(ctx, "push", NotFound));
}

}  // namespace sim
