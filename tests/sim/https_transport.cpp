#include "tests/sim/https_transport.h"

#include <httplib.h>

namespace simtest {
namespace {

struct Url {
  std::string host, target;
  int port = 443;
};

// The port is left alone when none is given, so callers set their default first. Text that is no
// number gives 0 and is refused.
bool SplitHost(const std::string &hostPort, std::string &host, int &port) {
  const size_t colon = hostPort.find(':');
  host = hostPort.substr(0, colon);
  if (colon != std::string::npos) port = std::atoi(hostPort.c_str() + colon + 1);
  return !host.empty() && port > 0;
}

bool ParseUrl(const std::string &url, Url &out) {
  const std::string scheme = "https://";
  if (url.compare(0, scheme.size(), scheme) != 0) return false;
  const size_t slash = url.find('/', scheme.size());
  out.target = slash == std::string::npos ? "/" : url.substr(slash);
  return SplitHost(url.substr(scheme.size(), slash - scheme.size()), out.host, out.port);
}

}  // namespace

bool HttpsTransport::Exchange(const std::string &host, int port, const std::string &method,
                              const std::string &target, const std::string &headerText, const std::string &body,
                              std::string &answer) {
  answer.clear();
  if (closed_) return false;
  httplib::SSLClient client(host, port);
  client.set_ca_cert_path(caPath_.c_str());
  client.enable_server_certificate_verification(true);
  client.set_read_timeout(60, 0);
  client.set_url_encode(false);  // the target goes out as built, as the program sends it
  httplib::Headers headers;
  std::string contentType;
  for (size_t pos = 0; pos < headerText.size();) {
    size_t end = headerText.find("\r\n", pos);
    if (end == std::string::npos) end = headerText.size();
    const std::string line = headerText.substr(pos, end - pos);
    const size_t colon = line.find(':');
    if (colon != std::string::npos) {
      // httplib's Post takes the content type as its own argument, so it is kept out of the header
      // list.
      if (line.compare(0, colon, "Content-Type") == 0) contentType = line.substr(colon + 1);
      else headers.emplace(line.substr(0, colon), line.substr(colon + 1));
    }
    pos = end + 2;
  }
  {
    // The lock is released before the request, so a long poll doesn't block other calls that need
    // the cookies.
    std::lock_guard<std::mutex> lock(mutex_);
    std::string cookie;
    for (const auto &c : cookies_[host]) cookie += (cookie.empty() ? "" : "; ") + c.first + "=" + c.second;
    if (!cookie.empty()) headers.emplace("Cookie", cookie);
  }
  auto res = method == "GET" ? client.Get(target.c_str(), headers)
                             : client.Post(target.c_str(), headers, body, contentType.c_str());
  // Any answer that arrives counts as success, whatever its HTTP status.
  if (!res) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto it = res->headers.lower_bound("Set-Cookie"); it != res->headers.upper_bound("Set-Cookie"); ++it) {
    const std::string &line = it->second;
    const size_t eq = line.find('='), semi = line.find(';');
    if (eq == std::string::npos) continue;
    // In "wxsid=abc; Path=/" the signs stand at 5 and 9, so 9 - 5 - 1 = 3 characters are the
    // value. Attributes are dropped, and a later cookie of the same name replaces the earlier.
    cookies_[host][line.substr(0, eq)] = line.substr(eq + 1, semi == std::string::npos ? std::string::npos : semi - eq - 1);
  }
  answer = res->body;
  return true;
}

bool HttpsTransport::Get(const std::string &url, TransferKind, std::string &body) {
  Url u;
  return ParseUrl(url, u) && Exchange(u.host, u.port, "GET", u.target, "", "", body);
}

// vesk-sim's redirect page answers 200; a redirect would show as a failure here.
bool HttpsTransport::Open(const std::string &url, std::string &location, std::string &body) {
  location.clear();
  Url u;
  return ParseUrl(url, u) && Exchange(u.host, u.port, "GET", u.target, "", "", body);
}

void HttpsTransport::KeepCookie(const std::string &url, const std::string &setCookie) {
  Url u;
  const std::size_t equals = setCookie.find('=');
  if (!ParseUrl(url, u) || equals == std::string::npos) return;
  const std::string value = setCookie.substr(equals + 1, setCookie.find(';') - equals - 1);
  std::lock_guard<std::mutex> lock(mutex_);
  cookies_[u.host][setCookie.substr(0, equals)] = value;
}

std::string HttpsTransport::GetCookie(const std::string &url) {
  Url u;
  if (!ParseUrl(url, u)) return {};
  std::lock_guard<std::mutex> lock(mutex_);
  std::string text;
  for (const auto &c : cookies_[u.host]) text += (text.empty() ? "" : "; ") + c.first + "=" + c.second;
  return text;
}

bool HttpsTransport::Post(const std::string &host, const std::string &objectPath, const std::string &headers,
                          const std::string &body, std::string &answer) {
  std::string name;
  int port = 443;
  return SplitHost(host, name, port) && Exchange(name, port, "POST", objectPath, headers, body, answer);
}

}  // namespace simtest
