#include "service/login_protocol.h"

#include "files/jpeg_bytes.h"

#include <cctype>

#include "platform/local_clock.h"
#include "directory/contact_directory.h"
#include "service/endpoints.h"
#include "files/file_io.h"
#include "service/http_exchange.h"
#include "files/program_folder.h"
#include "service/request_stamps.h"
#include "service/request_values.h"
#include "service/value_scan.h"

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

std::string CutSid(const std::string& cookieText) {
    // Only a cookie named exactly "wxsid": at the start or after "; ".
    static const std::string kName = "wxsid=";
    for (std::size_t at = cookieText.find(kName); at != std::string::npos; at = cookieText.find(kName, at + 1)) {
        if (at == 0 || (at >= 2 && cookieText.compare(at - 2, 2, "; ") == 0)) {
            return CutValue(cookieText.substr(at), kName, ';');
        }
    }
    return std::string();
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

PollResult CompleteLogin(CWebSession& session, const std::string& redirect) {
    // Each hop is checked as the first one was: the login's cookies go to
    // the service alone.
    std::string url = redirect;
    for (int hop = 0;; ++hop) {
        if (hop > kMostRedirectHops || !IsTrustedRedirect(url, CurrentEndpoints().serviceDomain)) {
            return PollResult::BadRedirect;
        }
        std::string next;
        if (!HttpOpen(session, url, next)) {
            return PollResult::NetworkError;
        }
        if (next.empty()) {
            break;
        }
        url = next;
    }
    session.sid += CutSid(session.internetSession->GetCookie(url));
    return DownloadContacts(session) ? PollResult::Done : PollResult::NetworkError;
}
