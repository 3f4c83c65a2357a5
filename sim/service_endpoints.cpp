// The service's three HTTPS endpoints.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include <nlohmann/json.hpp>

#include "sim/endpoints.h"
#include "sim/guard.h"
#include "sim/images.h"
#include "sim/layouts.h"
#include "sim/push_login.h"
#include "sim/returned_values.h"

namespace sim {
namespace {

const char kJson[] = "text/plain; charset=UTF-8";  // what the service labels its JSON with
const char kScript[] = "text/javascript";
const std::string kApi = "/cgi-bin/mmwebwx-bin/";
constexpr size_t kMaxBatch = 50;  // user names in one webwxbatchgetcontact

// The session gate: the wxsid cookie of the logged-in session, and where the
// request names a sid, the same one, byte for byte.
bool HasSession(Context &ctx, const httplib::Request &req) {
  const std::string sid = CookieValue(req, "wxsid");
  if (!ctx.service.IsSession(sid)) return false;
  const std::optional<std::string> querySid = RawParam(req, "sid");
  return !querySid || *querySid == sid;
}

// Takes the arguments of a route handler, so it can be mounted as the catch-all and also be called
// as the early return of another handler.
void NotFound(const httplib::Request &, httplib::Response &res) {
  res.status = 404;
  res.set_content("<html><body>404 Not Found</body></html>", "text/html");
}

std::optional<std::string> JsonString(const nlohmann::json &body, const nlohmann::json::json_pointer &at) {
  // The contains test has to come first: on a const json, [] with a pointer that leads nowhere
  // throws instead of giving null.
  if (!body.contains(at) || !body[at].is_string()) return std::nullopt;
  return body[at].get<std::string>();
}

// A missing member, a member of another type and an empty string all come out as "", so use
// JsonString where the caller must tell them apart.
std::string JsonText(const nlohmann::json &body, const nlohmann::json::json_pointer &at) {
  return JsonString(body, at).value_or(std::string());
}

// A number as the client wrote it (its digits), or nothing for another type.
std::optional<std::string> JsonNumber(const nlohmann::json &body, const nlohmann::json::json_pointer &at) {
  if (!body.contains(at) || !body[at].is_number()) return std::nullopt;
  return body[at].dump();
}

// The sync keys of a webwxsync body; each value is also checked.
std::vector<SyncKey> KeysOfBody(const nlohmann::json &body, ReturnedValues &values) {
  std::vector<SyncKey> keys;
  // value() throws on anything but an object, so `body` must have passed CheckPostBody. A missing
  // list becomes an empty array and is then faulted by the next line.
  const auto list = body.value("/SyncKey/List"_json_pointer, nlohmann::json::array());
  if (!list.is_array() || list.empty()) values.Fault("no SyncKey list in the body");
  for (const auto &k : list) {
    // is_object guards the value() calls, which throw on other types. A missing member reads as
    // null and fails the number tests. A negative Val such as -5 is an integer but not unsigned,
    // so it is faulted too. A bad entry is left out while the rest are still read, so the result
    // counts only if `values` is ok afterwards.
    if (k.is_object() && k.value("Key", nlohmann::json()).is_number_integer() &&
        k.value("Val", nlohmann::json()).is_number_unsigned()) {
      keys.push_back({k["Key"].get<int>(), k["Val"].get<uint64_t>()});
      values.Expect(ValueKind::SyncKey, "body SyncKey " + k["Key"].dump(), k["Val"].dump());
    } else {
      values.Fault("a SyncKey entry that is no Key and Val number: " + k.dump());
    }
  }
  return keys;
}

// The three keys of a sync check, "1_A|2_B|3_C" (the path writes "|" as
// "%7C"); each value is checked.
// Checks the keys a sync check names and hands them back (nothing when they
// cannot be read).
std::vector<SyncKey> CheckSyncCheckKeys(const std::string &where, const std::optional<std::string> &text,
                                        ReturnedValues &values) {
  std::vector<SyncKey> read;
  if (!text) {
    values.Fault("no " + where);
    return read;
  }
  std::string keys = *text;
  // Each three-character "%7C" shrinks to one bar, and the search goes on just behind it:
  // "1_5%7C2_6%7C3_7" becomes "1_5|2_6|3_7". Text that already has plain bars is left as it is.
  for (size_t at = keys.find("%7C"); at != std::string::npos; at = keys.find("%7C", at + 1)) keys.replace(at, 3, "|");
  size_t pos = 0;
  for (int n = 1; n <= 3; ++n) {
    const std::string prefix = std::to_string(n) + "_";
    // The last key has no bar behind it; min turns the npos of that search into the end of the
    // text. In "1_5|2_6|3_7" the parts start at 0, 4 and 8, and the third ends at 11.
    const size_t end = std::min(keys.find('|', pos), keys.size());
    const std::string part = keys.substr(pos, end - pos);
    if (part.compare(0, prefix.size(), prefix) != 0) {
      values.Fault(where + " \"" + *text + "\" lacks key " + prefix);
      return {};
    }
    const std::string value = part.substr(prefix.size());
    values.Expect(ValueKind::SyncKey, where + " key " + std::to_string(n), value);
    char *stop = nullptr;
    const unsigned long long number = std::strtoull(value.c_str(), &stop, 10);
    // strtoull stops at the first character that is no digit, so "12x" leaves `stop` on the x and
    // is not taken. The empty test is needed because an empty value also leaves `stop` on the
    // terminating zero.
    if (!value.empty() && *stop == 0) read.push_back({n, number});
    pos = end + 1;
  }
  // All three keys or none: a partial list is never returned. WaitSyncCheck takes an empty list as
  // the current keys, so a caller must look at `values` before passing the result on.
  return read.size() == 3 ? read : std::vector<SyncKey>();
}

// A POST of the logged-in session whose body is JSON naming the same sid.
// Otherwise answered here: 1101 for a session that is not this one or a
// value the service never gave, -1 for a body that is not JSON (the request
// record keeps it for inspection).
// `sidInQuery`: whether the request's path names the sid too (the sync and
// the send do; the batch and the status notify do not).
bool CheckPostBody(Context &ctx, const httplib::Request &req, httplib::Response &res, nlohmann::json &body,
                   ReturnedValues &values, bool sidInQuery = true) {
  values.ExpectSessionCookies();
  if (sidInQuery) values.Expect(ValueKind::Sid, "query sid", RawParam(req, "sid"));
  body = nlohmann::json::parse(req.body, nullptr, false);
  if (body.is_discarded() || !body.is_object()) {
    values.Fault("a body that is not a JSON object");
    res.set_content(ErrorAnswer(-1), kJson);
    return false;
  }
  values.Expect(ValueKind::Sid, "body BaseRequest.Sid", JsonString(body, "/BaseRequest/Sid"_json_pointer))
      .Expect(ValueKind::Uin, "body BaseRequest.Uin", JsonNumber(body, "/BaseRequest/Uin"_json_pointer));
  if (!HasSession(ctx, req) || JsonText(body, "/BaseRequest/Sid"_json_pointer) != CookieValue(req, "wxsid")) {
    res.set_content(NotLoggedInAnswer(), kJson);
    return false;
  }
  return true;
}

}  // namespace

// The library tries routes in the order they were added, so the catch-all routes must stay last.
// The handlers hold `ctx` by reference, so it has to outlive the server.
void MountLoginEndpoint(httplib::Server &server, Context &ctx) {
  server.Get("/qrlogin", Guarded(ctx, "login", [&ctx](const httplib::Request &, httplib::Response &res) {
    res.set_content(LoginPage(ctx.service.StartLogin()), "text/html; charset=utf-8");
  }));
  server.Get(R"(/qrcode/.+)", Guarded(ctx, "login", [&ctx](const httplib::Request &req, httplib::Response &res) {
    // The uuid is cut from the path by length, not at the next slash, because base64 may hold a
    // "/" itself: "/qrcode/ab/cd==" gives "ab/cd==". The route's .+ matches such a path for the
    // same reason.
    const std::string uuid = RawPath(req).substr(std::string("/qrcode/").size());
    if (!ReturnedValues(ctx, req).Expect(ValueKind::Uuid, "path uuid", uuid).ok() || !ctx.service.KnowsUuid(uuid))
      return NotFound(req, res);
    const std::string code = "https://" + ctx.host + ":" + std::to_string(ctx.loginPort) + "/l/" + uuid;
    res.set_content(QrCodeJpeg(code), "image/jpeg");
  }));
  server.Get(kApi + "login", Guarded(ctx, "login", [&ctx](const httplib::Request &req, httplib::Response &res) {
    const std::optional<std::string> uuid = RawParam(req, "uuid");
    // The early return also protects the dereferences of `uuid` below, which rely on Expect having
    // failed a missing one.
    if (!ReturnedValues(ctx, req).Expect(ValueKind::Uuid, "query uuid", uuid).ok())
      return res.set_content(LoginPollAnswer({400, {}}, ""), kScript);
    // Blocks this request's thread while the poll is held. Only a tip of exactly "1" asks for the
    // scan; a missing tip compares unequal and counts as false.
    const LoginAnswer answer = ctx.service.WaitLogin(*uuid, RawParam(req, "tip") == std::optional<std::string>("1"));
    // Built for every code, although a ticket comes only with 200; at 408, for instance, the
    // address has an empty ticket. The uuid is put in just as the client sent it, without
    // escaping.
    const std::string redirect = "https://" + ctx.host + ":" + std::to_string(ctx.webPort) + "/cgi-bin/mmwebwx-bin/"
                                 "webwxnewloginpage?ticket=" + answer.ticket + "&uuid=" + *uuid +
                                 "&lang=zh_CN&scan=" + std::to_string(std::time(nullptr));
    res.set_content(LoginPollAnswer(answer, redirect), kScript);
  }));
  server.Get(".*", Guarded(ctx, "login", NotFound));
  server.Post(".*", Guarded(ctx, "login", NotFound));
}

void MountWebEndpoint(httplib::Server &server, Context &ctx) {
  server.Get(kApi + "webwxnewloginpage", Guarded(ctx, "web", [&ctx](const httplib::Request &req, httplib::Response &res) {
    ReturnedValues values(ctx, req);
    const std::optional<std::string> ticket = RawParam(req, "ticket"), uuid = RawParam(req, "uuid");
    values.Expect(ValueKind::Ticket, "query ticket", ticket).Expect(ValueKind::Uuid, "query uuid", uuid);
    if (const std::optional<LoginRefusal> refused = values.ok() ? ctx.signIn->TakeLoginRefusal() : std::nullopt)
      return res.set_content(NewLoginPageRefusal(refused->ret, refused->message), "text/plain");
    const auto grant = values.ok() ? ctx.service.CompleteLogin(*ticket, *uuid) : std::nullopt;
    if (!grant) return res.set_content(NewLoginPageRefusal(1203, "ticket expired"), "text/plain");
    // Session cookies without an expiry date: the client's cookie store keeps
    // them for this run only.
    res.set_header("Set-Cookie", "wxuin=" + grant->wxuin + "; Path=/");
    res.set_header("Set-Cookie", "wxsid=" + grant->wxsid + "; Path=/");
    res.set_header("Set-Cookie", "webwx_data_ticket=" + grant->dataTicket + "; Path=/");
    res.set_header("Set-Cookie", "mm_lang=zh_CN; Path=/");
    // Beside them the long-lived ones, which a push login is sent with.
    const LongLivedCookies kept = ctx.signIn->Issue();
    res.set_header("Set-Cookie", LongLivedSetCookie("webwxuvid", kept.uvid));
    res.set_header("Set-Cookie", LongLivedSetCookie("webwx_auth_ticket", kept.authTicket));
    res.set_content(NewLoginPageAnswer(*grant), "text/plain");
  }));
  server.Get(kApi + "webwxgetcontact", Guarded(ctx, "web", [&ctx](const httplib::Request &req, httplib::Response &res) {
    ctx.service.WaitWhileLoadingHeld(Service::LoadingPart::Contacts);
    ReturnedValues values(ctx, req);
    const std::optional<std::string> seq = RawParam(req, "seq");
    if (seq && *seq != "0") values.Expect(ValueKind::DirectorySeq, "query seq", seq);
    if (!values.ExpectSessionCookies().ok() || !HasSession(ctx, req)) return res.set_content(NotLoggedInAnswer(), kJson);
    const std::optional<DirectoryPage> page = ctx.service.PageOf(seq);
    // A seq of an earlier session: the service no longer knows it.
    if (!page) return res.set_content(NotLoggedInAnswer(), kJson);
    const std::string skey = ctx.service.SessionSkey();
    res.set_content(ctx.service.ReadAccount([&](const Account &a) { return ContactListAnswer(a, skey, *page); }), kJson);
  }));
  server.Get(kApi + "webwxinit", Guarded(ctx, "web", [&ctx](const httplib::Request &req, httplib::Response &res) {
    ctx.service.WaitWhileLoadingHeld(Service::LoadingPart::Profile);
    if (!ReturnedValues(ctx, req).ExpectSessionCookies().ok() || !HasSession(ctx, req))
      return res.set_content(NotLoggedInAnswer(), kJson);
    const std::vector<SyncKey> keys = ctx.service.CurrentKeys();
    const std::string skey = ctx.service.SessionSkey();
    res.set_content(ctx.service.ReadAccount([&](const Account &a) { return InitAnswer(a, keys, skey); }), kJson);
  }));
  server.Get(kApi + "webwxgeticon", Guarded(ctx, "web", [&ctx](const httplib::Request &req, httplib::Response &res) {
    const std::optional<std::string> userName = RawParam(req, "username");
    ctx.service.HeadStarted(userName.value_or(""));
    std::this_thread::sleep_for(ctx.service.HeadDelay());
    ctx.service.HeadDone();
    ReturnedValues values(ctx, req);
    values.ExpectSessionCookies()
        .Expect(ValueKind::UserName, "query username", userName)
        .Expect(ValueKind::Skey, "query skey", RawParam(req, "skey"));
    // A group member's, asked with the group's id.
    if (const std::optional<std::string> room = RawParam(req, "chatroomid"))
      values.Expect(ValueKind::ChatRoomId, "query chatroomid", room);
    if (!values.ok() || !HasSession(ctx, req)) return res.set_content("", "image/jpeg");
    const std::optional<Person> p = ctx.service.FindPerson(*userName);
    if (!p) return res.set_content("", "image/jpeg");
    res.set_content(HeadImageJpeg(p->uin), "image/jpeg");
  }));
  server.Get(kApi + "webwxgetheadimg", Guarded(ctx, "web", [&ctx](const httplib::Request &req, httplib::Response &res) {
    const std::optional<std::string> userName = RawParam(req, "username");
    ctx.service.HeadStarted(userName.value_or(""));
    std::this_thread::sleep_for(ctx.service.HeadDelay());
    ctx.service.HeadDone();
    ReturnedValues values(ctx, req);
    values.ExpectSessionCookies()
        .Expect(ValueKind::UserName, "query username", userName)
        .Expect(ValueKind::Skey, "query skey", RawParam(req, "skey"));
    if (!values.ok() || !HasSession(ctx, req)) return res.set_content("", "image/jpeg");
    const std::optional<uint64_t> seed = ctx.service.HeadSeed(*userName);
    if (!seed) return res.set_content("", "image/jpeg");
    res.set_content(HeadImageJpeg(*seed), "image/jpeg");
  }));
  server.Post(kApi + "webwxsync", Guarded(ctx, "web", [&ctx](const httplib::Request &req, httplib::Response &res) {
    nlohmann::json body;
    ReturnedValues values(ctx, req);
    if (!CheckPostBody(ctx, req, res, body, values)) return;
    const std::vector<SyncKey> keys = KeysOfBody(body, values);
    if (!values.ok()) return res.set_content(NotLoggedInAnswer(), kJson);
    const SyncAnswer answer = ctx.service.Sync(CookieValue(req, "wxsid"), keys);
    res.set_content(ctx.service.ReadAccount([&](const Account &a) { return SyncAnswerText(answer, a); }), kJson);
  }));
  server.Post(kApi + "webwxbatchgetcontact", Guarded(ctx, "web", [&ctx](const httplib::Request &req, httplib::Response &res) {
    nlohmann::json body;
    ReturnedValues values(ctx, req);
    if (!CheckPostBody(ctx, req, res, body, values, false)) return;
    const nlohmann::json list = body.value("List", nlohmann::json());
    if (!list.is_array() || list.empty()) values.Fault("no List of user names in the body");
    else if (list.size() > kMaxBatch) values.Fault("more than " + std::to_string(kMaxBatch) + " user names in one request");
    std::vector<std::string> userNames;
    for (const nlohmann::json &entry : list.is_array() ? list : nlohmann::json::array()) {
      const std::optional<std::string> name = JsonString(entry, "/UserName"_json_pointer);
      values.Expect(ValueKind::UserName, "body List UserName", name);
      const std::string room = JsonText(entry, "/EncryChatRoomId"_json_pointer);
      if (!room.empty()) values.Expect(ValueKind::ChatRoomId, "body List EncryChatRoomId", room);
      if (name) userNames.push_back(*name);
    }
    if (!values.ok()) return res.set_content(ErrorAnswer(1), kJson);
    const std::string skey = ctx.service.SessionSkey();
    res.set_content(ctx.service.ReadAccount([&](const Account &a) { return BatchContactAnswer(a, userNames, skey); }),
                    kJson);
  }));
  server.Post(kApi + "webwxstatusnotify", Guarded(ctx, "web", [&ctx](const httplib::Request &req, httplib::Response &res) {
    nlohmann::json body;
    ReturnedValues values(ctx, req);
    values.Expect(ValueKind::PassTicket, "query pass_ticket", RawParam(req, "pass_ticket"));
    if (!CheckPostBody(ctx, req, res, body, values, false)) return;
    values.Expect(ValueKind::UserName, "body FromUserName", JsonString(body, "/FromUserName"_json_pointer))
        .Expect(ValueKind::UserName, "body ToUserName", JsonString(body, "/ToUserName"_json_pointer));
    const auto code = "/Code"_json_pointer;
    if (!body.contains(code) || !body[code].is_number_integer()) values.Fault("no Code number in the body");
    if (!values.ok()) return res.set_content(NotLoggedInAnswer(), kJson);
    StatusNotify n;
    n.code = body[code].get<long long>();
    n.fromUserName = JsonText(body, "/FromUserName"_json_pointer);
    n.toUserName = JsonText(body, "/ToUserName"_json_pointer);
    n.clientMsgId = JsonNumber(body, "/ClientMsgId"_json_pointer).value_or(JsonText(body, "/ClientMsgId"_json_pointer));
    ctx.service.RecordStatusNotify(std::move(n));
    res.set_content(StatusNotifyAnswer(), kJson);
  }));
  server.Post(kApi + "webwxsendmsg", Guarded(ctx, "web", [&ctx](const httplib::Request &req, httplib::Response &res) {
    nlohmann::json body;
    ReturnedValues values(ctx, req);
    if (!CheckPostBody(ctx, req, res, body, values)) return;
    values.Expect(ValueKind::UserName, "body Msg.FromUserName", JsonString(body, "/Msg/FromUserName"_json_pointer))
        .Expect(ValueKind::UserName, "body Msg.ToUserName", JsonString(body, "/Msg/ToUserName"_json_pointer));
    if (!values.ok()) return res.set_content(NotLoggedInAnswer(), kJson);
    SentMessage m;
    m.fromUserName = JsonText(body, "/Msg/FromUserName"_json_pointer);
    m.toUserName = JsonText(body, "/Msg/ToUserName"_json_pointer);
    m.content = JsonText(body, "/Msg/Content"_json_pointer);
    const auto type = "/Msg/Type"_json_pointer;
    m.type = body.contains(type) && body[type].is_number_integer() ? body[type].get<long long>() : 0;
    m.clientMsgId = JsonNumber(body, "/Msg/ClientMsgId"_json_pointer).value_or(std::string());
    m.localId = JsonNumber(body, "/Msg/LocalID"_json_pointer).value_or(std::string());
    const std::string localId = m.localId;
    ctx.service.WaitWhileSendHeld();
    const int ret = ctx.service.Send(CookieValue(req, "wxsid"), std::move(m));
    res.set_content(SendAnswer(ret, localId), kJson);
  }));
  server.Get(".*", Guarded(ctx, "web", NotFound));
  server.Post(".*", Guarded(ctx, "web", NotFound));
}

void MountPushEndpoint(httplib::Server &server, Context &ctx) {
  // One handler serves GET and POST: both carry the values in the query, and a POST must repeat
  // them in its body.
  auto syncCheck = Guarded(ctx, "push", [&ctx](const httplib::Request &req, httplib::Response &res) {
    ReturnedValues values(ctx, req);
    const std::optional<std::string> uin = RawParam(req, "uin");
    values.ExpectSessionCookies()
        .Expect(ValueKind::Sid, "query sid", RawParam(req, "sid"))
        .Expect(ValueKind::Uin, "query uin", uin);
    const std::vector<SyncKey> keys = CheckSyncCheckKeys("query synckey", RawParam(req, "synckey"), values);
    if (req.method == "POST") {
      const nlohmann::json body = nlohmann::json::parse(req.body, nullptr, false);
      // A body that failed to parse is a discarded value, which is no object either, so it ends in
      // the fault below.
      if (body.is_object()) {
        values.Expect(ValueKind::Sid, "body sid", JsonString(body, "/sid"_json_pointer))
            .Expect(ValueKind::Uin, "body uin", JsonNumber(body, "/uin"_json_pointer));
        // The keys of the body are only checked and the result is dropped; the wait uses those of
        // the query.
        CheckSyncCheckKeys("body synckey", JsonString(body, "/synckey"_json_pointer), values);
      } else {
        values.Fault("a body that is not a JSON object");
      }
    }
    const std::string sid = CookieValue(req, "wxsid");
    // The Uin check accepts a value given out at any time, so this compares with the present
    // account. A missing uin equals no text and gives false.
    const bool sameUser = uin == std::to_string(ctx.service.SelfUin());
    // Only a request that passes all three tests becomes a long poll; the others are answered 1101
    // at once, without holding the connection.
    const SyncCheckAnswer answer = values.ok() && HasSession(ctx, req) && sameUser ? ctx.service.WaitSyncCheck(sid, keys)
                                                                                   : SyncCheckAnswer{"1101", "0"};
    res.set_content(SyncCheckText(answer), kScript);
  });
  server.Post(kApi + "synccheck", syncCheck);
  server.Get(kApi + "synccheck", syncCheck);
  server.Get(".*", Guarded(ctx, "push", NotFound));
  server.Post(".*", Guarded(ctx, "push", NotFound));
}

}  // namespace sim
