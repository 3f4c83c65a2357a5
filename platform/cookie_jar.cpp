#include "platform/cookie_jar.h"

#include <algorithm>

namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string Lowered(std::string text) {
    for (char& c : text) c = Lower(c);
    return text;
}

bool SameLetters(const std::string& a, const char* b) {
    std::size_t i = 0;
    for (; i < a.size() && b[i] != '\0'; ++i) {
        if (Lower(a[i]) != Lower(b[i])) return false;
    }
    return i == a.size() && b[i] == '\0';
}

std::string Trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The host's name without a port, lower case.
std::string HostName(const std::string& host) {
    std::string name = host;
    const std::size_t colon = name.rfind(':');
    if (colon != std::string::npos && name.find(']', colon) == std::string::npos) name.erase(colon);
    return Lowered(name);
}

// The path of a request target: without query or fragment; "/" when it does
// not start with one.
std::string RequestPath(const std::string& target) {
    std::string path = target.substr(0, target.find_first_of("?#"));
    if (path.empty() || path[0] != '/') return "/";
    return path;
}

// Where a cookie without a path of its own applies: the folder of the request.
std::string DefaultPath(const std::string& target) {
    const std::string path = RequestPath(target);
    const std::size_t slash = path.rfind('/');
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool DomainMatches(const std::string& hostName, const std::string& domain) {
    if (hostName == domain) return true;
    return hostName.size() > domain.size() &&
           hostName.compare(hostName.size() - domain.size(), domain.size(), domain) == 0 &&
           hostName[hostName.size() - domain.size() - 1] == '.';
}

bool PathMatches(const std::string& requestPath, const std::string& cookiePath) {
    if (requestPath.compare(0, cookiePath.size(), cookiePath) != 0) return false;
    return requestPath.size() == cookiePath.size() || cookiePath.back() == '/' ||
           requestPath[cookiePath.size()] == '/';
}

// "-12" or "3600"; false for anything else (the attribute is then ignored).
bool ParseSeconds(const std::string& text, long long& seconds) {
    if (text.empty()) return false;
    std::size_t at = text[0] == '-' ? 1 : 0;
    if (at == text.size() || text.size() - at > 12) return false;
    long long value = 0;
    for (; at < text.size(); ++at) {
        if (text[at] < '0' || text[at] > '9') return false;
        value = value * 10 + (text[at] - '0');
    }
    seconds = text[0] == '-' ? -value : value;
    return true;
}

// Days from 1970-01-01 to the given day of the proleptic Gregorian calendar.
long long DaysFromCivil(long long year, unsigned month, unsigned day) {
    year -= month <= 2 ? 1 : 0;
    const long long era = (year >= 0 ? year : year - 399) / 400;
    const long long yearOfEra = year - era * 400;
    const long long dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const long long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

// Reads up to `most` digits at `at` into `value`; false when there are none.
bool ReadNumber(const std::string& text, std::size_t& at, std::size_t most, int& value) {
    const std::size_t start = at;
    value = 0;
    while (at < text.size() && at - start < most && text[at] >= '0' && text[at] <= '9') {
        value = value * 10 + (text[at++] - '0');
    }
    return at > start;
}

bool Skip(const std::string& text, std::size_t& at, char c) {
    if (at >= text.size() || text[at] != c) return false;
    ++at;
    return true;
}

}  // namespace

bool ParseCookieDate(const std::string& text, std::time_t& when) {
    static const char* const kMonths[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                          "jul", "aug", "sep", "oct", "nov", "dec"};
    const std::size_t comma = text.find(',');
    std::size_t at = comma == std::string::npos ? 0 : comma + 1;
    while (at < text.size() && text[at] == ' ') ++at;
    int day = 0;
    int year = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    if (!ReadNumber(text, at, 2, day) || at >= text.size() || (text[at] != ' ' && text[at] != '-')) {
        return false;
    }
    const char separator = text[at++];
    if (at + 3 > text.size()) return false;
    const std::string monthName = Lowered(text.substr(at, 3));
    at += 3;
    int month = 0;
    while (month < 12 && monthName != kMonths[month]) ++month;
    if (month == 12 || !Skip(text, at, separator)) return false;
    const std::size_t yearStart = at;
    if (!ReadNumber(text, at, 4, year)) return false;
    if (at - yearStart <= 2) year += year < 70 ? 2000 : 1900;
    if (!Skip(text, at, ' ') || !ReadNumber(text, at, 2, hour) || !Skip(text, at, ':') ||
        !ReadNumber(text, at, 2, minute) || !Skip(text, at, ':') || !ReadNumber(text, at, 2, second)) {
        return false;
    }
    if (day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60 || year < 1601) return false;
    const long long seconds =
        DaysFromCivil(year, static_cast<unsigned>(month + 1), static_cast<unsigned>(day)) * 86400LL +
        hour * 3600LL + minute * 60LL + second;
    when = static_cast<std::time_t>(seconds);
    return true;
}

void CookieJar::Take(const std::string& host, const std::string& target, const std::string& setCookie,
                     std::time_t now, bool secure) {
    const std::size_t pairEnd = setCookie.find(';');
    const std::string pair = setCookie.substr(0, pairEnd);
    const std::size_t equals = pair.find('=');
    if (equals == std::string::npos) return;
    Cookie cookie;
    cookie.name = Trimmed(pair.substr(0, equals));
    cookie.value = Trimmed(pair.substr(equals + 1));
    if (cookie.name.empty() || cookie.name.size() + cookie.value.size() > kMostCookieBytes) return;

    const std::string hostName = HostName(host);
    cookie.domain = hostName;
    cookie.path = DefaultPath(target);
    bool gone = false;
    bool hasMaxAge = false;
    for (std::size_t at = pairEnd; at != std::string::npos && at < setCookie.size();) {
        const std::size_t end = setCookie.find(';', at + 1);
        const std::string attribute = setCookie.substr(at + 1, end == std::string::npos ? end : end - at - 1);
        at = end;
        const std::size_t is = attribute.find('=');
        const std::string name = Trimmed(attribute.substr(0, is));
        const std::string value = is == std::string::npos ? "" : Trimmed(attribute.substr(is + 1));
        if (SameLetters(name, "domain")) {
            std::string domain = Lowered(value);
            if (!domain.empty() && domain[0] == '.') domain.erase(0, 1);
            if (domain.empty()) continue;
            if (!DomainMatches(hostName, domain)) return;  // a host may not set another's cookies
            cookie.domain = domain;
            cookie.hostOnly = false;
        } else if (SameLetters(name, "path")) {
            if (!value.empty() && value[0] == '/') cookie.path = value;
        } else if (SameLetters(name, "max-age")) {
            long long seconds = 0;
            if (!ParseSeconds(value, seconds)) continue;
            hasMaxAge = true;
            gone = seconds <= 0;
            cookie.expires = gone ? 0 : now + static_cast<std::time_t>(seconds);
        } else if (SameLetters(name, "secure")) {
            if (!secure) return;
            cookie.secureOnly = true;
        } else if (SameLetters(name, "expires") && !hasMaxAge) {
            std::time_t when = 0;
            if (!ParseCookieDate(value, when)) continue;
            gone = when <= now;
            cookie.expires = gone ? 0 : when;
        }
    }

    const auto same = std::find_if(m_cookies.begin(), m_cookies.end(), [&](const Cookie& kept) {
        return kept.name == cookie.name && kept.domain == cookie.domain && kept.path == cookie.path;
    });
    if (!secure && same != m_cookies.end() && same->secureOnly) return;
    if (gone) {
        if (same != m_cookies.end()) m_cookies.erase(same);
        return;
    }
    if (same != m_cookies.end()) {
        *same = std::move(cookie);  // a replaced cookie keeps its place
        return;
    }
    // Kept in the order they were first set: the oldest is the first.
    if (m_cookies.size() >= kMostCookies) m_cookies.erase(m_cookies.begin());
    m_cookies.push_back(std::move(cookie));
}

std::string CookieJar::HeaderFor(const std::string& host, const std::string& target, std::time_t now,
                                bool secure) const {
    const std::string hostName = HostName(host);
    const std::string path = RequestPath(target);
    std::vector<const Cookie*> sent;
    for (const Cookie& cookie : m_cookies) {
        if (cookie.expires != 0 && cookie.expires <= now) continue;
        if (cookie.secureOnly && !secure) continue;
        const bool domainFits = cookie.hostOnly ? hostName == cookie.domain : DomainMatches(hostName, cookie.domain);
        if (domainFits && PathMatches(path, cookie.path)) sent.push_back(&cookie);
    }
    std::stable_sort(sent.begin(), sent.end(),
                     [](const Cookie* a, const Cookie* b) { return a->path.size() > b->path.size(); });
    std::string header;
    for (const Cookie* cookie : sent) {
        if (!header.empty()) header += "; ";
        header += cookie->name + "=" + cookie->value;
    }
    return header;
}
