#pragma once
// The QR-code login: fetch the uuid and the QR image, poll for the scan, poll
// for the confirmation, follow the redirect, keep the sid from the cookies,
// download the contact directory. These are the single steps; the login
// threads loop over them.
#include <chrono>
#include <optional>
#include <string>

#include "service/saved_session.h"
#include "service/web_session.h"

// Request 1 to 4 of the login.
std::string QrLoginUrl();
std::string QrCodeUrl(const std::string& uuid);
std::string ScanPollUrl(const std::string& uuid, const std::string& shortStamp);
std::string ConfirmPollUrl(const std::string& uuid, const std::string& shortStamp);

// The cut rule applied to the login's answers.
std::string CutLoginUuid(const std::string& loginPage);
std::string CutRedirectUrl(const std::string& confirmAnswer);
// The value of the cookie `name` of a cookie text ("a=1; wxsid=v; b=2").
std::string CutCookie(const std::string& cookieText, const std::string& name);
// The value of the "wxsid" cookie of a cookie text.
std::string CutSid(const std::string& cookieText);

// Why the service refused a login in the redirect page's answer,
// "<error><ret>1203</ret><message>…</message></error>": the ret and the
// message as the service words it (in the program's text). None when the
// ret is 0 or there is no ret at all (the answer then holds the session's
// keys).
struct LoginRefusal {
    std::string ret, message;
};
std::optional<LoginRefusal> CutLoginRefusal(const std::string& page);

// The push login: the phone of the saved account is asked to confirm, no
// code shown.
std::string PushLoginUrl(const std::string& uin);
// The uuid of a push-login answer ({"ret":"0","msg":"all ok","uuid":"…"});
// empty for any other ret or without a uuid.
std::string CutPushLoginUuid(const std::string& answer);
enum class PushLoginResult { Asked, Refused, NoAnswer };
// Puts the saved cookies into the session's store for the web origin and
// asks for a push login. Asked: the session's uuid is the new login's,
// polled as after a scan. Refused: the service answered, but not with a
// login (the saved sign-in is of no use). NoAnswer: the request could not
// be made, or no answer came within `answerTime`; the uuid is left alone.
PushLoginResult AskPhoneToConfirm(CWebSession& session, const SavedSession& saved,
                                  std::chrono::milliseconds answerTime);

// Ends the session at the service (webwxlogout with the login's sid, Uin
// and skey). False when the request could not be made; the answer's text
// is not read.
bool LogOutAtService(CWebSession& session, const std::string& sid, const std::string& uin,
                     const std::string& skey);

// Only an https URL whose host is the service domain or a subdomain of it
// (any port) is followed; userinfo, odd characters and look-alike hosts are not.
bool IsTrustedRedirect(const std::string& url, const std::string& serviceDomain);

// The code of the program's first login: empties vesk.jpg (never the code of
// an earlier run), then LoadLoginQrCode.
bool FetchLoginQrCode(CWebSession& session);

// Requests a new login page and its QR image; the image replaces vesk.jpg
// whole and the page's uuid replaces the session's. False when a request
// could not be made, the page held no uuid or the file could not be
// written; the session's uuid and vesk.jpg are then left as they were.
bool LoadLoginQrCode(CWebSession& session);

enum class PollResult { Waiting, Done, NetworkError, BadRedirect, Expired, Refused };

// One poll for the scan: Done when the answer holds "201", or the redirect
// marker (the login was confirmed meanwhile); Expired when the service no
// longer knows the code ("window.code=400").
PollResult PollForScan(CWebSession& session);
// One poll for the confirmation: Done with the redirect URL when the answer
// holds "window.redirect_uri=" and the URL is trusted; BadRedirect otherwise;
// Expired as for the scan.
PollResult PollForConfirmation(CWebSession& session, std::string& redirect);

// Opens the redirect, following its own redirects one by one, each checked
// as trusted (BadRedirect otherwise, at most ten). An answer that refuses
// the login gives Refused with the refusal, and nothing of the session is
// set. Otherwise the sid from the last hop's cookies is appended to the
// session, the skey is taken from its answer, and the contact directory is
// downloaded. NetworkError when a request could not be made.
PollResult CompleteLogin(CWebSession& session, const std::string& redirect, LoginRefusal& refusal);
