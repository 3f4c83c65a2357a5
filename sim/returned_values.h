// The values a request brings back, taken as the bytes that came (query
// values undecoded, cookies as sent) and compared with what the service
// handed out. A value it never gave is a protocol fault of the client: it is
// recorded, and the request is answered as the service answers a value it
// does not know.
#pragma once
#include <optional>
#include <string>

#include <httplib.h>

#include "sim/endpoints.h"
#include "sim/handed_out.h"

namespace sim {

// The value of query parameter `name` exactly as it stands in the request
// line (no percent-decoding, "+" stays "+"); the first one when it repeats.
std::optional<std::string> RawParam(const httplib::Request &req, const std::string &name);
// The request's path exactly as it stands in the request line.
std::string RawPath(const httplib::Request &req);

class ReturnedValues {
 public:
  ReturnedValues(Context &ctx, const httplib::Request &req) : ctx_(ctx), req_(req) {}

  // Records a fault when `value` is missing or is no value of `kind` that the
  // service handed out. `where` names the place ("query sid", "cookie wxsid").
  ReturnedValues &Expect(ValueKind kind, const std::string &where, const std::optional<std::string> &value);
  // The session's three cookies, as every request after the login carries them.
  ReturnedValues &ExpectSessionCookies();
  // A fault of another kind (a malformed value).
  void Fault(const std::string &what);

  bool ok() const { return ok_; }

 private:
  Context &ctx_;
  const httplib::Request &req_;
  bool ok_ = true;
};

}  // namespace sim
