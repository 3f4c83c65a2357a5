// What every request of the service's endpoints goes through before its
// route: it is recorded, and a fault asked for through the control interface
// replaces or delays its answer.
#pragma once
#include <optional>
#include <string>

#include <httplib.h>

#include "sim/endpoints.h"

namespace sim {

httplib::Server::Handler Guarded(Context &ctx, const std::string &endpoint, httplib::Server::Handler route);

// The value of cookie `name` in the request's Cookie lines, as sent.
std::optional<std::string> FindCookie(const httplib::Request &req, const std::string &name);
// The same, empty if there is none.
std::string CookieValue(const httplib::Request &req, const std::string &name);

}  // namespace sim
