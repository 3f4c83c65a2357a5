// The routes of the four servers: the service's three HTTPS endpoints (login,
// web API, push) and the plain-HTTP control interface with the phone page.
#pragma once
#include <string>

#include <httplib.h>

#include "sim/request_log.h"
#include "sim/service.h"

namespace sim {

class StayingSignedIn;

struct Context {
  Service &service;
  RequestLog &log;
  FaultPlan &faults;
  std::string host;  // the service's host name in the URLs it hands out
  int webPort = 0;
  int loginPort = 0;
  std::string phoneDir;  // the phone page's files
  StayingSignedIn *signIn = nullptr;  // the long-lived cookies, push logins, refusals
};

void MountLoginEndpoint(httplib::Server &server, Context &ctx);
void MountWebEndpoint(httplib::Server &server, Context &ctx);
void MountPushEndpoint(httplib::Server &server, Context &ctx);
void MountControl(httplib::Server &server, Context &ctx);
// The account's part of the control interface: its people, groups and messages.
void MountAccountControl(httplib::Server &server, Context &ctx);

}  // namespace sim
