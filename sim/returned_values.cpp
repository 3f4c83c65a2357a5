/*
 * Reads raw values out of a request and checks them against what the service gave out. Each failed
 * check goes to the request log and clears ok_, which nothing sets again, so a handler can chain
 * several checks and ask ok() once at the end.
 */
#include "sim/returned_values.h"

#include "sim/guard.h"

namespace sim {

std::optional<std::string> RawParam(const httplib::Request &req, const std::string &name) {
  const size_t question = req.target.find('?');
  if (question == std::string::npos) return std::nullopt;
  const std::string query = req.target.substr(question + 1);
  for (size_t pos = 0; pos <= query.size();) {
    // The last pair has no "&" after it; end then becomes the query's size and the next pos ends
    // the loop.
    size_t end = query.find('&', pos);
    if (end == std::string::npos) end = query.size();
    const std::string pair = query.substr(pos, end - pos);
    // "sid=" gives an empty string, while "sid" without "=" counts as missing.
    if (pair.compare(0, name.size() + 1, name + "=") == 0) return pair.substr(name.size() + 1);
    pos = end + 1;
  }
  return std::nullopt;
}

std::string RawPath(const httplib::Request &req) { return req.target.substr(0, req.target.find('?')); }

ReturnedValues &ReturnedValues::Expect(ValueKind kind, const std::string &where,
                                       const std::optional<std::string> &value) {
  if (!value) {
    Fault("no " + where);
  } else if (!ctx_.service.WasHandedOut(kind, *value)) {
    Fault(where + " \"" + *value + "\" is no " + ValueKindName(kind) + " the service handed out");
  }
  return *this;
}

ReturnedValues &ReturnedValues::ExpectSessionCookies() {
  Expect(ValueKind::Sid, "cookie wxsid", FindCookie(req_, "wxsid"));
  Expect(ValueKind::Uin, "cookie wxuin", FindCookie(req_, "wxuin"));
  Expect(ValueKind::DataTicket, "cookie webwx_data_ticket", FindCookie(req_, "webwx_data_ticket"));
  return *this;
}

void ReturnedValues::Fault(const std::string &what) {
  ok_ = false;
  // The 0 is a placeholder: AddProtocolFault sets the number.
  ctx_.log.AddProtocolFault(ProtocolFault{0, req_.method + " " + req_.target, what});
}

}  // namespace sim
