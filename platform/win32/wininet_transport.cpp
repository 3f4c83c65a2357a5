#include "platform/http_transport.h"

#include "platform/file_system.h"
#include "platform/cookie_jar.h"

#include <windows.h>
#include <wininet.h>

#include <chrono>
#include <ctime>
#include <map>
#include <mutex>
#include <vector>

namespace {

constexpr DWORD_PTR kContext = 1;
constexpr DWORD kTextTransfer = INTERNET_FLAG_RELOAD | INTERNET_FLAG_TRANSFER_ASCII;    // 0x80000001
constexpr DWORD kBinaryTransfer = INTERNET_FLAG_RELOAD | INTERNET_FLAG_TRANSFER_BINARY;  // 0x80000002
// No answer, GET or POST, goes into WinInet's cache. Every GET goes to the
// origin server, so nothing ever reads the cache: storing each answer there
// as well would only cost a file and an update of the cache's index per
// request (some 9 ms under Wine, under a lock that every request of the
// process shares), and the syncs' and sends' answers, which hold the user's
// messages, would pile up on the disk and in the index for as long as the
// program runs.
constexpr DWORD kNoCacheWrite = INTERNET_FLAG_NO_CACHE_WRITE;
// The session's cookies are kept by the transport, not by WinInet: Wine's
// WinInet keeps a cookie container for every request path it has seen, for
// as long as the process runs, and the syncs, sends and polls each have a
// path of their own (their stamps and keys), so the program would grow with
// every request. WinInet then neither sends nor takes a cookie itself.
constexpr DWORD kOwnCookies = INTERNET_FLAG_NO_COOKIES;
// A GET that is sent on further than this is going round in circles.
constexpr int kMostRedirects = 10;
constexpr INTERNET_PORT kDefaultPostPort = INTERNET_DEFAULT_HTTPS_PORT;

// A dead host must not hold a request for long; an answer may take its time,
// since the sync check is a long poll that the service holds 25-30 s.
constexpr DWORD kConnectTimeoutMs = 5000;
constexpr DWORD kSendTimeoutMs = 30000;
constexpr std::chrono::milliseconds kAnswerTimeout{60000};
// WinInet opens at most two connections to a server by default; the head
// images come eight at a time, and a send or sync to the same host must not
// queue behind them.
constexpr DWORD kConnectionsPerServer = 12;

// No answer of the service comes near this; a larger one is a fault, not
// something to hold in memory.
constexpr std::size_t kMostAnswerBytes = 64u * 1024 * 1024;

// With no agent of its own a session is named after the application: the
// executable's file name without folder and extension.
std::string ApplicationName() {
    std::string name = ExecutablePath();
    const std::size_t slash = name.find_last_of("\\/");
    if (slash != std::string::npos) name.erase(0, slash + 1);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    return name;
}

// "host" or "host:port"; false when the port is not a number from 1 to 65535.
bool SplitHost(const std::string& text, std::string& host, INTERNET_PORT& port) {
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos) {
        host = text;
        port = kDefaultPostPort;
        return !host.empty();
    }
    host = text.substr(0, colon);
    const std::string digits = text.substr(colon + 1);
    if (host.empty() || digits.empty() || digits.size() > 5) return false;
    unsigned long value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<unsigned long>(c - '0');
    }
    if (value == 0 || value > 65535) return false;
    port = static_cast<INTERNET_PORT>(value);
    return true;
}

void SetTimeout(HINTERNET handle, DWORD option, DWORD milliseconds) {
    InternetSetOptionA(handle, option, &milliseconds, sizeof milliseconds);
}

// Windows hands the session's timeouts down to every handle below it; Wine
// takes them only from the connection handle, so both get them.
void SetTimeouts(HINTERNET handle, DWORD receiveTimeoutMs) {
    SetTimeout(handle, INTERNET_OPTION_CONNECT_TIMEOUT, kConnectTimeoutMs);
    SetTimeout(handle, INTERNET_OPTION_SEND_TIMEOUT, kSendTimeoutMs);
    SetTimeout(handle, INTERNET_OPTION_RECEIVE_TIMEOUT, receiveTimeoutMs);
}

// An http or https URL taken apart for a connection and a request on it.
struct UrlParts {
    std::string host;
    INTERNET_PORT port = 0;
    std::string object;  // path and query
    bool secure = false;
};

bool CrackUrl(const std::string& url, UrlParts& parts) {
    URL_COMPONENTSA components{};
    components.dwStructSize = sizeof components;
    components.dwHostNameLength = 1;  // nonzero: point into the URL
    components.dwUrlPathLength = 1;
    components.dwExtraInfoLength = 1;
    if (!InternetCrackUrlA(url.c_str(), 0, 0, &components) || components.dwHostNameLength == 0 ||
        (components.nScheme != INTERNET_SCHEME_HTTPS && components.nScheme != INTERNET_SCHEME_HTTP)) {
        return false;
    }
    parts.host.assign(components.lpszHostName, components.dwHostNameLength);
    parts.port = components.nPort;
    parts.object.assign(components.lpszUrlPath ? components.lpszUrlPath : "", components.dwUrlPathLength);
    parts.object.append(components.lpszExtraInfo ? components.lpszExtraInfo : "", components.dwExtraInfoLength);
    if (parts.object.empty()) parts.object = "/";
    parts.secure = components.nScheme == INTERNET_SCHEME_HTTPS;
    return true;
}

bool IsSecure(const std::string& url) {
    UrlParts parts;
    return CrackUrl(url, parts) && parts.secure;
}

// Every Set-Cookie value of an answer, in order.
std::vector<std::string> SetCookieValues(HINTERNET answer) {
    std::vector<std::string> values;
    for (DWORD index = 0;;) {
        DWORD at = index;
        DWORD size = 0;
        if (HttpQueryInfoA(answer, HTTP_QUERY_SET_COOKIE, nullptr, &size, &at) ||
            GetLastError() != ERROR_INSUFFICIENT_BUFFER || size == 0) {
            break;
        }
        std::vector<char> text(size + 1, '\0');
        at = index;
        if (!HttpQueryInfoA(answer, HTTP_QUERY_SET_COOKIE, text.data(), &size, &at) || at <= index) break;
        values.emplace_back(text.data());
        index = at;
    }
    return values;
}

// An answer that ended before its status line (the peer hung up; Wine then
// reports an empty answer) is no answer.
bool HasStatusLine(HINTERNET file) {
    DWORD status = 0;
    DWORD size = sizeof status;
    return HttpQueryInfoA(file, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size,
                          nullptr) &&
           status != 0;
}

// The requests whose sends are counted, each with how often WinInet has sent
// it so far; WinInet tells of each send through the status callback, on the
// thread that makes the request.
class SendCounts {
public:
    void Watch(HINTERNET request) {
        std::lock_guard<std::mutex> guard(m_lock);
        m_counts[request] = 0;
    }
    // How often it went out; it is no longer watched.
    int Forget(HINTERNET request) {
        std::lock_guard<std::mutex> guard(m_lock);
        const auto found = m_counts.find(request);
        if (found == m_counts.end()) return 0;
        const int times = found->second;
        m_counts.erase(found);
        return times;
    }
    void Sent(HINTERNET request) {
        std::lock_guard<std::mutex> guard(m_lock);
        const auto found = m_counts.find(request);
        if (found != m_counts.end()) ++found->second;
    }

private:
    std::mutex m_lock;
    std::map<HINTERNET, int> m_counts;
};

// Never destroyed: WinInet may call back while the program ends.
SendCounts& WatchedSends() {
    static SendCounts* counts = new SendCounts;
    return *counts;
}

void CALLBACK OnStatus(HINTERNET handle, DWORD_PTR, DWORD status, LPVOID, DWORD) {
    if (status == INTERNET_STATUS_SENDING_REQUEST) WatchedSends().Sent(handle);
}

class WinInetSession final : public HttpTransport {
public:
    WinInetSession(std::chrono::milliseconds answerTimeout, std::size_t mostAnswerBytes)
        : m_receiveTimeoutMs(static_cast<DWORD>(answerTimeout.count())), m_mostAnswerBytes(mostAnswerBytes) {
        // Process-wide, and taken only before the first connection is made.
        DWORD connections = kConnectionsPerServer;
        InternetSetOptionA(nullptr, INTERNET_OPTION_MAX_CONNS_PER_SERVER, &connections, sizeof connections);
        InternetSetOptionA(nullptr, INTERNET_OPTION_MAX_CONNS_PER_1_0_SERVER, &connections, sizeof connections);
        m_session = InternetOpenA(ApplicationName().c_str(), INTERNET_OPEN_TYPE_PRECONFIG, nullptr,
                                  nullptr, 0);
        if (m_session != nullptr) {
            SetTimeouts(m_session, m_receiveTimeoutMs);
            // Handles made below the session inherit the callback.
            InternetSetStatusCallbackA(m_session, OnStatus);
        }
    }

    ~WinInetSession() override { Close(); }

    // Redirects are followed here, not by WinInet, so that each hop's
    // cookies are taken and each hop carries those of its own host. As
    // WinInet would, a secure request never goes on over plain HTTP.
    bool Get(const std::string& url, TransferKind kind, std::string& body) override {
        body.clear();
        const DWORD flags =
            (kind == TransferKind::Text ? kTextTransfer : kBinaryTransfer) | INTERNET_FLAG_NO_AUTO_REDIRECT;
        std::string at = url;
        for (int hop = 0;; ++hop) {
            HINTERNET connection = nullptr;
            const HINTERNET answer = SendGet(at, flags, connection);
            std::string next;
            const bool answered = answer != nullptr && Usable() && HasStatusLine(answer);
            const bool redirected = answered && RedirectTarget(answer, at, next) && !next.empty();
            const bool ok = answered && !redirected && ReadAll(answer, body);
            Release(answer);
            Release(connection);
            const bool downgraded = IsSecure(at) && !IsSecure(next);
            if (redirected && hop < kMostRedirects && !downgraded) {
                at = next;
                continue;
            }
            if (!ok) body.clear();
            return ok;
        }
    }

    bool Open(const std::string& url, std::string& location) override {
        location.clear();
        HINTERNET connection = nullptr;
        const HINTERNET answer =
            SendGet(url, kTextTransfer | INTERNET_FLAG_NO_AUTO_REDIRECT, connection);
        const bool ok = answer != nullptr && Usable() && HasStatusLine(answer) &&
                        RedirectTarget(answer, url, location);
        Release(answer);
        Release(connection);
        if (!ok) location.clear();
        return ok;
    }

    std::string GetCookie(const std::string& url) override {
        UrlParts parts;
        if (Session() == nullptr || !CrackUrl(url, parts)) return {};
        std::lock_guard<std::mutex> guard(m_cookieLock);
        return m_cookies.HeaderFor(parts.host, parts.object, std::time(nullptr));
    }

    bool Post(const std::string& host, const std::string& objectPath, const std::string& headers,
              const std::string& body, std::string& answer) override {
        int timesSent = 0;
        return PostCountingSends(host, objectPath, headers, body, answer, timesSent, nullptr);
    }

    bool PostCountingSends(const std::string& hostSetting, const std::string& objectPath,
                           const std::string& headers, const std::string& body, std::string& answer,
                           int& timesSent, const BytesArrived& arrived) override {
        answer.clear();
        timesSent = 0;
        std::string host;
        INTERNET_PORT port = 0;
        if (!SplitHost(hostSetting, host, port) || headers.size() > MAXDWORD ||
            body.size() > MAXDWORD) {
            return false;
        }
        const HINTERNET session = Session();
        if (session == nullptr) return false;
        const HINTERNET connection = InternetConnectA(session, host.c_str(), port, nullptr, nullptr,
                                                      INTERNET_SERVICE_HTTP, 0, kContext);
        HINTERNET request = nullptr;
        if (connection != nullptr && Usable()) {
            SetTimeouts(connection, m_receiveTimeoutMs);
            request = HttpOpenRequestA(connection, "POST", objectPath.c_str(), nullptr, nullptr, nullptr,
                                       INTERNET_FLAG_EXISTING_CONNECT | INTERNET_FLAG_SECURE | kNoCacheWrite |
                                           kOwnCookies,
                                       kContext);
        }
        if (request != nullptr) WatchedSends().Watch(request);
        const std::string lines = WithCookieLine(headers, host, objectPath);
        const bool ok =
            request != nullptr && Usable() && lines.size() <= MAXDWORD &&
            HttpSendRequestA(request, lines.empty() ? nullptr : lines.c_str(), static_cast<DWORD>(lines.size()),
                             const_cast<char*>(body.data()), static_cast<DWORD>(body.size())) &&
            KeepCookies(request, host, objectPath) && ReadAll(request, answer, arrived);
        if (request != nullptr) timesSent = WatchedSends().Forget(request);
        Release(request);
        Release(connection);
        if (!ok) answer.clear();
        return ok;
    }

    void Close() override {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_session == nullptr) return;
        // Closing the session closes every handle below it: calls blocked on
        // other threads fail, and their threads leave those handles alone.
        InternetCloseHandle(m_session);
        m_session = nullptr;
    }

private:
    // A GET as OpenURL makes it (no header lines of ours but the session's
    // cookies, redirects followed), but on a connection handle of its own,
    // which is where Wine takes the timeouts from, and kept out of the cache.
    // The answer's cookies are taken. The request handle, or null;
    // `connection` is set either way.
    HINTERNET SendGet(const std::string& url, DWORD flags, HINTERNET& connection) {
        UrlParts parts;
        const HINTERNET session = Session();
        if (session == nullptr || !CrackUrl(url, parts)) return nullptr;
        connection = InternetConnectA(session, parts.host.c_str(), parts.port, nullptr, nullptr,
                                      INTERNET_SERVICE_HTTP, 0, kContext);
        if (connection == nullptr || !Usable()) return nullptr;
        SetTimeouts(connection, m_receiveTimeoutMs);
        const HINTERNET request =
            HttpOpenRequestA(connection, "GET", parts.object.c_str(), nullptr, nullptr, nullptr,
                             flags | kNoCacheWrite | kOwnCookies | (parts.secure ? INTERNET_FLAG_SECURE : 0),
                             kContext);
        if (request == nullptr) return nullptr;
        const std::string lines = WithCookieLine("", parts.host, parts.object);
        if (!Usable() ||
            !HttpSendRequestA(request, lines.empty() ? nullptr : lines.c_str(), static_cast<DWORD>(lines.size()),
                              nullptr, 0)) {
            Release(request);
            return nullptr;
        }
        KeepCookies(request, parts.host, parts.object);
        return request;
    }

    // `headers` with the Cookie line of the session's cookies for `host` and
    // `object` after them; `headers` alone when none applies.
    std::string WithCookieLine(const std::string& headers, const std::string& host, const std::string& object) {
        std::string cookies;
        {
            std::lock_guard<std::mutex> guard(m_cookieLock);
            cookies = m_cookies.HeaderFor(host, object, std::time(nullptr));
        }
        if (cookies.empty()) return headers;
        return headers + (headers.empty() ? "" : "\r\n") + "Cookie: " + cookies;
    }

    // Takes the cookies an answer sets, whatever its status; true, so that
    // it fits in a chain of the request's steps.
    bool KeepCookies(HINTERNET answer, const std::string& host, const std::string& object) {
        const std::vector<std::string> values = SetCookieValues(answer);
        const std::time_t now = std::time(nullptr);
        std::lock_guard<std::mutex> guard(m_cookieLock);
        for (const std::string& value : values) m_cookies.Take(host, object, value, now);
        return true;
    }

    HINTERNET Session() {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_session;
    }

    bool Usable() { return Session() != nullptr; }

    // The whole body, or false when there is no answer, it broke off, or it
    // is larger than any answer of the service can be. Whole means: the
    // announced length was met, or WinInet ended the chunked body or the
    // body without a length without a read error. A read failure, the
    // session being closed, or fewer bytes than announced (Wine ends such a
    // body without an error) all mean it broke off. Wine's WinInet also ends
    // a chunked body cut inside a chunk, and a body without a length whose
    // connection was reset, as if they were whole: such answers can only be
    // told by what they hold.
    //
    // Each read takes what has come (asked first), so that `arrived` hears of
    // every piece as it comes, not only of each full buffer.
    bool ReadAll(HINTERNET file, std::string& out, const BytesArrived& arrived = nullptr) {
        if (!HasStatusLine(file)) return false;
        if (arrived) arrived();  // the status line and the headers
        DWORD announced = 0;
        DWORD size = sizeof announced;
        const bool hasLength = HttpQueryInfoA(file, HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER,
                                              &announced, &size, nullptr) != FALSE;
        if (hasLength && announced > m_mostAnswerBytes) return false;
        char chunk[16384];
        for (;;) {
            if (!Usable()) return false;
            DWORD waiting = 0;
            if (!InternetQueryDataAvailable(file, &waiting, 0, 0)) return false;
            DWORD got = 0;
            const DWORD asked = waiting == 0 || waiting > sizeof chunk ? DWORD(sizeof chunk) : waiting;
            if (!InternetReadFile(file, chunk, asked, &got)) return false;
            if (got == 0) break;
            if (out.size() + got > m_mostAnswerBytes) return false;
            out.append(chunk, got);
            if (arrived) arrived();
        }
        if (hasLength && out.size() != announced) return false;
        return Usable();
    }

    // For a 3xx answer with a Location, that location made absolute against
    // `url`; empty for any other answer. False when a Location cannot be read.
    static bool RedirectTarget(HINTERNET file, const std::string& url, std::string& location) {
        DWORD status = 0;
        DWORD size = sizeof status;
        HttpQueryInfoA(file, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, nullptr);
        if (status < 300 || status > 399) return true;
        size = 0;
        HttpQueryInfoA(file, HTTP_QUERY_LOCATION, nullptr, &size, nullptr);
        if (size == 0) return true;  // a 3xx without a Location leads nowhere
        std::vector<char> text(size + 1, '\0');
        if (!HttpQueryInfoA(file, HTTP_QUERY_LOCATION, text.data(), &size, nullptr)) return false;
        DWORD combinedSize = 0;
        InternetCombineUrlA(url.c_str(), text.data(), nullptr, &combinedSize, ICU_NO_ENCODE);
        std::vector<char> combined(combinedSize + 1, '\0');
        combinedSize = static_cast<DWORD>(combined.size());
        if (!InternetCombineUrlA(url.c_str(), text.data(), combined.data(), &combinedSize, ICU_NO_ENCODE)) {
            return false;
        }
        location = combined.data();
        return !location.empty();
    }

    // A request's own handle is closed by its thread, unless Close() has
    // already closed it together with the session.
    void Release(HINTERNET handle) {
        if (handle == nullptr) return;
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_session != nullptr) InternetCloseHandle(handle);
    }

    const DWORD m_receiveTimeoutMs;
    const std::size_t m_mostAnswerBytes;
    std::mutex m_lock;
    HINTERNET m_session = nullptr;  // null once closed
    // Requests of several threads set and read the cookies.
    std::mutex m_cookieLock;
    CookieJar m_cookies;
};

}  // namespace

std::unique_ptr<HttpTransport> CreateInternetSession() { return CreateInternetSession(kAnswerTimeout); }

std::unique_ptr<HttpTransport> CreateInternetSession(std::chrono::milliseconds answerTimeout,
                                                     std::size_t mostAnswerBytes) {
    return std::make_unique<WinInetSession>(answerTimeout, mostAnswerBytes);
}
