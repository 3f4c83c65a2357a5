#include "sim/push_login.h"

#include <ctime>

#include <nlohmann/json.hpp>

#include "sim/guard.h"
#include "sim/returned_values.h"
#include "sim/shapes.h"

namespace sim {
namespace {

using Json = nlohmann::ordered_json;

const char kJson[] = "text/plain; charset=UTF-8";
const std::string kApi = "/cgi-bin/mmwebwx-bin/";

void Reply(httplib::Response &res, const Json &j, int status = 200) {
  res.status = status;
  res.set_content(j.dump(1, ' ', false, nlohmann::detail::error_handler_t::replace), "application/json; charset=utf-8");
}

bool ParseBody(const httplib::Request &req, httplib::Response &res, Json &body) {
  body = req.body.empty() ? Json::object() : Json::parse(req.body, nullptr, false);
  if (body.is_discarded() || !body.is_object()) {
    Reply(res, Json{{"ok", false}, {"error", "the body is not a JSON object"}}, 400);
    return false;
  }
  return true;
}

// A form field of the body, decoded ("+" a blank, %XX a byte).
std::optional<std::string> FormField(const std::string &body, const std::string &name) {
  httplib::Params params;
  httplib::detail::parse_query_text(body, params);
  const auto found = params.find(name);
  if (found == params.end()) return std::nullopt;
  return found->second;
}

}  // namespace

LongLivedCookies StayingSignedIn::Issue() {
  std::lock_guard<std::mutex> lock(mutex_);
  issued_ = LongLivedCookies{NewUvid(), NewAuthTicket()};
  expired_ = false;
  return *issued_;
}

bool StayingSignedIn::Accepts(const std::optional<std::string> &uvid,
                              const std::optional<std::string> &authTicket) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return issued_ && !expired_ && uvid == issued_->uvid && authTicket == issued_->authTicket;
}

void StayingSignedIn::Expire() {
  std::lock_guard<std::mutex> lock(mutex_);
  expired_ = true;
}

void StayingSignedIn::RefusePushLogins(bool refuse) {
  std::lock_guard<std::mutex> lock(mutex_);
  refusePush_ = refuse;
}

bool StayingSignedIn::RefusesPushLogins() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return refusePush_;
}

void StayingSignedIn::RefuseNextLogin(LoginRefusal refusal) {
  std::lock_guard<std::mutex> lock(mutex_);
  nextRefusal_ = std::move(refusal);
}

std::optional<LoginRefusal> StayingSignedIn::TakeLoginRefusal() {
  std::lock_guard<std::mutex> lock(mutex_);
  std::optional<LoginRefusal> taken = std::move(nextRefusal_);
  nextRefusal_.reset();
  if (taken) ++loginsRefused_;
  return taken;
}

void StayingSignedIn::CountPushLogin(bool asked) {
  std::lock_guard<std::mutex> lock(mutex_);
  ++(asked ? pushAsked_ : pushRefused_);
}

void StayingSignedIn::CountLogout() {
  std::lock_guard<std::mutex> lock(mutex_);
  ++logouts_;
}

std::string StayingSignedIn::StateJson() const {
  std::lock_guard<std::mutex> lock(mutex_);
  Json j;
  j["uvid"] = issued_ ? issued_->uvid : "";
  j["authTicket"] = issued_ ? issued_->authTicket : "";
  j["expired"] = expired_;
  j["refusePushLogins"] = refusePush_;
  j["nextLoginRefused"] = nextRefusal_.has_value();
  j["pushLoginsAsked"] = pushAsked_;
  j["pushLoginsRefused"] = pushRefused_;
  j["loginsRefused"] = loginsRefused_;
  j["logouts"] = logouts_;
  return j.dump(1);
}

std::string LongLivedSetCookie(const std::string &name, const std::string &value) {
  const std::time_t until = std::time(nullptr) + 10LL * 365 * 24 * 3600;
  std::tm gmt{};
  gmtime_r(&until, &gmt);
  char date[64];
  std::strftime(date, sizeof date, "%a, %d-%b-%Y %H:%M:%S GMT", &gmt);
  return name + "=" + value + "; Path=/; Expires=" + date;
}

void MountPushLogin(httplib::Server &web, Context &ctx) {
  // The phone of the account is asked when the request carries the cookies
  // of the account's last login; any other request is refused with ret "1".
  web.Get(kApi + "webwxpushloginurl", Guarded(ctx, "web", [&ctx](const httplib::Request &req, httplib::Response &res) {
    const bool sameAccount = RawParam(req, "uin") == std::to_string(ctx.service.SelfUin());
    const bool asked = sameAccount && !ctx.signIn->RefusesPushLogins() &&
                       ctx.signIn->Accepts(FindCookie(req, "webwxuvid"), FindCookie(req, "webwx_auth_ticket"));
    ctx.signIn->CountPushLogin(asked);
    if (!asked) return res.set_content("{\"ret\":\"1\",\"msg\":\"\\u53c2\\u6570\\u9519\\u8bef\"}", kJson);
    res.set_content("{\"ret\":\"0\",\"msg\":\"all ok\",\"uuid\":\"" + ctx.service.StartPushLogin() + "\"}", kJson);
  }));
  // Ends the session named by the form (sid, uin) and the query's skey,
  // and voids the long-lived cookies with it.
  web.Post(kApi + "webwxlogout", Guarded(ctx, "web", [&ctx](const httplib::Request &req, httplib::Response &res) {
    ReturnedValues values(ctx, req);
    values.ExpectSessionCookies()
        .Expect(ValueKind::Skey, "query skey", RawParam(req, "skey"))
        .Expect(ValueKind::Sid, "form sid", FormField(req.body, "sid"))
        .Expect(ValueKind::Uin, "form uin", FormField(req.body, "uin"));
    const std::string sid = CookieValue(req, "wxsid");
    if (values.ok() && FormField(req.body, "sid") == sid && ctx.service.IsSession(sid) &&
        RawParam(req, "skey") == ctx.service.SessionSkey()) {
      ctx.service.LogOut();
      ctx.signIn->Expire();
      ctx.signIn->CountLogout();
    }
    res.set_content("", "text/html");
  }));
}

void MountPushLoginControl(httplib::Server &control, Context &ctx) {
  control.Get("/api/sign-in", [&ctx](const httplib::Request &, httplib::Response &res) {
    res.set_content(ctx.signIn->StateJson(), "application/json; charset=utf-8");
  });
  control.Post("/api/push-login/refuse", [&ctx](const httplib::Request &req, httplib::Response &res) {
    Json body;
    if (!ParseBody(req, res, body)) return;
    ctx.signIn->RefusePushLogins(body.value("refuse", true));
    Reply(res, Json{{"ok", true}});
  });
  control.Post("/api/push-login/decline", [&ctx](const httplib::Request &, httplib::Response &res) {
    const bool ok = ctx.service.DeclinePush();
    Reply(res, ok ? Json{{"ok", true}} : Json{{"ok", false}, {"error", "no push login waits for the phone"}},
          ok ? 200 : 409);
  });
  control.Post("/api/login-refusal", [&ctx](const httplib::Request &req, httplib::Response &res) {
    Json body;
    if (!ParseBody(req, res, body)) return;
    ctx.signIn->RefuseNextLogin(LoginRefusal{body.value("ret", 1203), body.value("message", std::string())});
    Reply(res, Json{{"ok", true}});
  });
  control.Post("/api/long-cookies/expire", [&ctx](const httplib::Request &, httplib::Response &res) {
    ctx.signIn->Expire();
    Reply(res, Json{{"ok", true}});
  });
}

}  // namespace sim
