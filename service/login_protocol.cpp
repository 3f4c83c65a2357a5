#include "service/login_protocol.h"

#include "files/jpeg_bytes.h"

#include <cctype>

#include "platform/local_clock.h"
#include "directory/contact_directory.h"
#include "service/endpoints.h"
#include "files/file_io.h"
#include "service/header_sets.h"
#include "service/http_exchange.h"
#include "files/program_folder.h"
#include "service/request_stamps.h"
#include "service/request_values.h"
#include "service/value_scan.h"
#include "text/gb18030.h"

namespace {

const char kRedirectMarker[] = "window.redirect_uri=";
// The service's answer for a code it no longer knows: it expired.
const char kExpiredMarker[] = "window.code=400";
constexpr int kMostRedirectHops = 10;

std::string Lowercase(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

bool IsHostCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '.' || c == '-';
}

// The string value of the first key `key` of a small JSON answer, blanks
// allowed around the colon; empty when it is missing or no string.
std::string StringValueOf(const std::string& answer, const std::string& key) {
    const std::size_t at = answer.find(KeyText(key));
    if (at == std::string::npos) {
        return std::string();
    }
    const std::size_t open = answer.find_first_not_of(" \t\r\n", at + KeyText(key).size());
    if (open == std::string::npos || answer[open] != '"') {
        return std::string();
    }
    const std::size_t close = answer.find('"', open + 1);
    return close == std::string::npos ? std::string() : answer.substr(open + 1, close - open - 1);
}

std::string PollUrl(const std::string& uuid, const char* tip, const std::string& shortStamp) {
    return CurrentEndpoints().loginOrigin + "/cgi-bin/mmwebwx-bin/login?uuid=" + UrlValue(uuid) + "&tip=" +
           tip + "&_=" + shortStamp;
}

}  // namespace

std::string QrLoginUrl() {
    const Endpoints& e = CurrentEndpoints();
    return e.loginOrigin + "/qrlogin?appid=aj444q59h9l47rsijn&type=login&lang=zh_CN&redirect_uri=" + e.webOrigin +
           "/cgi-bin/mmwebwx-bin/webwxnewloginpage";
}

std::string QrCodeUrl(const std::string& uuid) {
    return CurrentEndpoints().loginOrigin + "/qrcode/" + UrlValue(uuid) + "?t=webwx";
}

std::string ScanPollUrl(const std::string& uuid, const std::string& shortStamp) {
    return PollUrl(uuid, "1", shortStamp);
}

std::string ConfirmPollUrl(const std::string& uuid, const std::string& shortStamp) {
    return PollUrl(uuid, "0", shortStamp);
}

std::string CutLoginUuid(const std::string& loginPage) { return CutValue(loginPage, "src=\"/qrcode/", '?'); }

std::string CutRedirectUrl(const std::string& confirmAnswer) {
    return CutValue(confirmAnswer, std::string(kRedirectMarker) + "\"", '"');
}

std::string CutCookie(const std::string& cookieText, const std::string& name) {
    // Only a cookie of exactly that name: at the start or after "; ".
    const std::string key = name + "=";
    for (std::size_t at = cookieText.find(key); at != std::string::npos; at = cookieText.find(key, at + 1)) {
        if (at == 0 || (at >= 2 && cookieText.compare(at - 2, 2, "; ") == 0)) {
            return CutValue(cookieText.substr(at), key, ';');
        }
    }
    return std::string();
}

std::string CutSid(const std::string& cookieText) { return CutCookie(cookieText, "wxsid"); }

std::optional<LoginRefusal> CutLoginRefusal(const std::string& page) {
    if (page.find("<ret>") == std::string::npos) {
        return std::nullopt;
    }
    const std::string ret = CutValue(page, "<ret>", '<');
    if (ret == "0") {
        return std::nullopt;
    }
    const std::size_t open = page.find("<message>");
    std::string message;
    if (open != std::string::npos) {
        // The whole element: the service's sentence may hold a "<" of its own.
        const std::size_t begin = open + 9;
        const std::size_t close = page.find("</message>", begin);
        message = page.substr(begin, close == std::string::npos ? std::string::npos : close - begin);
    }
    return LoginRefusal{ret, Utf8ToGb18030(message)};
}

std::string PushLoginUrl(const std::string& uin) {
    return CurrentEndpoints().webOrigin + "/cgi-bin/mmwebwx-bin/webwxpushloginurl?uin=" + UrlValue(uin);
}

std::string CutPushLoginUuid(const std::string& answer) {
    return StringValueOf(answer, "ret") == "0" ? StringValueOf(answer, "uuid") : std::string();
}

PushLoginResult AskPhoneToConfirm(CWebSession& session, const SavedSession& saved,
                                  std::chrono::milliseconds answerTime) {
    const std::string origin = CurrentEndpoints().webOrigin + "/";
    for (const auto& [name, value] : saved.cookies) {
        session.internetSession->KeepCookie(origin, name + "=" + value + "; Path=/");
    }
    std::string answer;
    if (!HttpGetWithin(session, PushLoginUrl(saved.uin), TransferKind::Text, answer, answerTime)) {
        return PushLoginResult::NoAnswer;
    }
    const std::string uuid = CutPushLoginUuid(answer);
    if (uuid.empty()) {
        return PushLoginResult::Refused;
    }
    session.uuid = uuid;
    return PushLoginResult::Asked;
}

bool LogOutAtService(CWebSession& session, const std::string& sid, const std::string& uin,
                     const std::string& skey) {
    const Endpoints& e = CurrentEndpoints();
    std::string answer;
    return HttpPost(session, e.webHost, "/cgi-bin/mmwebwx-bin/webwxlogout?redirect=1&type=0&skey=" + UrlValue(skey),
                    LogoutHeaders(), "sid=" + FormValue(sid) + "&uin=" + FormValue(uin), answer);
}

bool IsTrustedRedirect(const std::string& url, const std::string& serviceDomain) {
    static const std::string kScheme = "https://";
    if (serviceDomain.empty() || url.size() <= kScheme.size() || Lowercase(url.substr(0, kScheme.size())) != kScheme) {
        return false;
    }
    for (const char c : url) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7F || c == '\\') {
            return false;
        }
    }
    const std::size_t end = url.find_first_of("/?#", kScheme.size());
    const std::string authority = url.substr(kScheme.size(), end == std::string::npos ? std::string::npos
                                                                                      : end - kScheme.size());
    const std::size_t colon = authority.find(':');
    const std::string host = Lowercase(authority.substr(0, colon));
    if (colon != std::string::npos) {
        const std::string port = authority.substr(colon + 1);
        if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos) {
            return false;
        }
    }
    if (host.empty() || host.front() == '.') {
        return false;
    }
    for (const char c : host) {
        if (!IsHostCharacter(c)) {
            return false;  // userinfo ("@"), brackets, percent forms
        }
    }
    const std::string domain = Lowercase(serviceDomain);
    if (host == domain) {
        return true;
    }
    return host.size() > domain.size() + 1 && host.compare(host.size() - domain.size(), domain.size(), domain) == 0 &&
           host[host.size() - domain.size() - 1] == '.';
}

bool FetchLoginQrCode(CWebSession& session) {
    WriteWholeFile(InProgramFolder("vesk.jpg"), std::string());  // never show the code of an earlier run
    return LoadLoginQrCode(session);
}

bool LoadLoginQrCode(CWebSession& session) {
    std::string page;
    if (!HttpGet(session, QrLoginUrl(), TransferKind::Text, page)) {
        return false;
    }
    const std::string uuid = CutLoginUuid(page);
    if (uuid.empty()) {
        return false;
    }
    std::string image;
    if (!HttpGet(session, QrCodeUrl(uuid), TransferKind::Binary, image) || !IsJpegImage(image) ||
        !ReplaceWholeFile(InProgramFolder("vesk.jpg"), image)) {
        return false;
    }
    session.uuid = uuid;
    return true;
}

PollResult PollForScan(CWebSession& session) {
    std::string answer;
    if (!HttpGet(session, ScanPollUrl(session.uuid, ShortStamp(ReadClock())), TransferKind::Binary, answer)) {
        return PollResult::NetworkError;
    }
    // Once the login is confirmed the service answers this poll with the
    // redirect: the scan is long past.
    if (answer.find("201") != std::string::npos || answer.find(kRedirectMarker) != std::string::npos) {
        return PollResult::Done;
    }
    return answer.find(kExpiredMarker) != std::string::npos ? PollResult::Expired : PollResult::Waiting;
}

PollResult PollForConfirmation(CWebSession& session, std::string& redirect) {
    redirect.clear();
    std::string answer;
    if (!HttpGet(session, ConfirmPollUrl(session.uuid, ShortStamp(ReadClock())), TransferKind::Text, answer)) {
        return PollResult::NetworkError;
    }
    if (answer.find(kRedirectMarker) == std::string::npos) {
        return answer.find(kExpiredMarker) != std::string::npos ? PollResult::Expired : PollResult::Waiting;
    }
    const std::string url = CutRedirectUrl(answer);
    if (!IsTrustedRedirect(url, CurrentEndpoints().serviceDomain)) {
        return PollResult::BadRedirect;
    }
    redirect = url;
    return PollResult::Done;
}

PollResult CompleteLogin(CWebSession& session, const std::string& redirect, LoginRefusal& refusal) {
    // Each hop is checked as the first one was: the login's cookies go to
    // the service alone.
    std::string url = redirect;
    std::string page;
    for (int hop = 0;; ++hop) {
        if (hop > kMostRedirectHops || !IsTrustedRedirect(url, CurrentEndpoints().serviceDomain)) {
            return PollResult::BadRedirect;
        }
        std::string next;
        if (!HttpOpen(session, url, next, page)) {
            return PollResult::NetworkError;
        }
        if (next.empty()) {
            break;
        }
        url = next;
    }
    if (const std::optional<LoginRefusal> refused = CutLoginRefusal(page)) {
        refusal = *refused;
        return PollResult::Refused;
    }
    session.sid += CutSid(session.internetSession->GetCookie(url));
    session.skey = CutValue(page, "<skey>", '<');
    session.passTicket = CutValue(page, "<pass_ticket>", '<');
    return DownloadContacts(session) ? PollResult::Done : PollResult::NetworkError;
}
