// Staying signed in: the long-lived cookies a login sets beside the
// session's, the push login that they open (the phone is asked, no code is
// shown), logging out, and the refusals a test asks for (push logins
// refused, a login refused with a ret and a message, the cookies expired).
#pragma once
#include <mutex>
#include <optional>
#include <string>

#include <httplib.h>

#include "sim/endpoints.h"

namespace sim {

struct LongLivedCookies {
  std::string uvid, authTicket;
};

struct LoginRefusal {
  int ret = 0;
  std::string message;  // UTF-8
};

class StayingSignedIn {
 public:
  // New cookies for a login; those of the logins before are void.
  LongLivedCookies Issue();
  // Whether these are the last login's cookies and still good.
  bool Accepts(const std::optional<std::string> &uvid, const std::optional<std::string> &authTicket) const;
  void Expire();  // the last login's cookies are void
  void RefusePushLogins(bool refuse);
  bool RefusesPushLogins() const;
  // The next login's redirect page answers this refusal, once.
  void RefuseNextLogin(LoginRefusal refusal);
  std::optional<LoginRefusal> TakeLoginRefusal();
  void CountPushLogin(bool asked);
  void CountLogout();
  std::string StateJson() const;

 private:
  mutable std::mutex mutex_;
  std::optional<LongLivedCookies> issued_;
  bool expired_ = false, refusePush_ = false;
  std::optional<LoginRefusal> nextRefusal_;
  int pushAsked_ = 0, pushRefused_ = 0, logouts_ = 0, loginsRefused_ = 0;
};

// The Set-Cookie values of a login's long-lived cookies: ten years.
std::string LongLivedSetCookie(const std::string &name, const std::string &value);

// webwxpushloginurl and webwxlogout on the web endpoint.
void MountPushLogin(httplib::Server &web, Context &ctx);
// The control requests of staying signed in, and the phone's answer to a
// push login's prompt.
void MountPushLoginControl(httplib::Server &control, Context &ctx);

}  // namespace sim
