#pragma once
// The QR-code login: fetch the uuid and the QR image, poll for the scan, poll
// for the confirmation, follow the redirect, keep the sid from the cookies,
// download the contact directory. These are the single steps; the login
// threads loop over them.
#include <string>

#include "service/web_session.h"

// Request 1 to 4 of the login.
std::string QrLoginUrl();
std::string QrCodeUrl(const std::string& uuid);
std::string ScanPollUrl(const std::string& uuid, const std::string& shortStamp);
std::string ConfirmPollUrl(const std::string& uuid, const std::string& shortStamp);

// The cut rule applied to the login's answers.
std::string CutLoginUuid(const std::string& loginPage);
std::string CutRedirectUrl(const std::string& confirmAnswer);
// The value of the "wxsid" cookie of a cookie text ("a=1; wxsid=v; b=2").
std::string CutSid(const std::string& cookieText);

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

enum class PollResult { Waiting, Done, NetworkError, BadRedirect, Expired };

// One poll for the scan: Done when the answer holds "201", or the redirect
// marker (the login was confirmed meanwhile); Expired when the service no
// longer knows the code ("window.code=400").
PollResult PollForScan(CWebSession& session);
// One poll for the confirmation: Done with the redirect URL when the answer
// holds "window.redirect_uri=" and the URL is trusted; BadRedirect otherwise;
// Expired as for the scan.
PollResult PollForConfirmation(CWebSession& session, std::string& redirect);

// Opens the redirect, following its own redirects one by one, each checked
// as trusted (BadRedirect otherwise, at most ten), appends the sid from the
// last one's cookies to the session and downloads the contact directory.
// NetworkError when a request could not be made.
PollResult CompleteLogin(CWebSession& session, const std::string& redirect);
