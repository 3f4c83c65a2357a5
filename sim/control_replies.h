// The control interface's answers: JSON objects, `{"ok": false, "error": …}`
// for a request it cannot do.
#pragma once
#include <string>

#include <httplib.h>
#include <nlohmann/json.hpp>

namespace sim {

using Json = nlohmann::ordered_json;

inline void Reply(httplib::Response &res, const Json &j, int status = 200) {
  res.status = status;
  res.set_content(j.dump(1, ' ', false, nlohmann::detail::error_handler_t::replace), "application/json; charset=utf-8");
}

inline void Refuse(httplib::Response &res, const std::string &error, int status = 409) {
  Reply(res, Json{{"ok", false}, {"error", error}}, status);
}

// The request's JSON object; false after answering 400.
inline bool ParseBody(const httplib::Request &req, httplib::Response &res, Json &body) {
  body = req.body.empty() ? Json::object() : Json::parse(req.body, nullptr, false);
  if (body.is_discarded() || !body.is_object()) {
    Refuse(res, "the body is not a JSON object", 400);
    return false;
  }
  return true;
}

}  // namespace sim
