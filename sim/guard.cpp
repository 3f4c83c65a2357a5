#include "sim/guard.h"

#include <strings.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include <openssl/ssl.h>

#include "sim/tls_tap.h"

namespace sim {
namespace {

int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

RequestRecord Record(const httplib::Request &req, const std::string &endpoint) {
  RequestRecord r;
  r.endpoint = endpoint;
  r.method = req.method;
  r.body = req.body;
  r.timeMs = NowMs();
  const std::string head = TakeRawRequestHead(req.ssl, req.method + " " + req.target + " ", req.body.size());
  if (head.empty()) {
    // Not seen on the wire (plain connection): the parsed form is all there is.
    r.requestLine = req.method + " " + req.target + " " + req.version;
    for (const auto &h : req.headers) r.headers.emplace_back(h.first, h.second);
    return r;
  }
  const size_t lineEnd = head.find("\r\n");
  r.requestLine = head.substr(0, lineEnd);
  r.rawHeaders = head.substr(lineEnd + 2);
  for (size_t pos = lineEnd + 2; pos < head.size();) {
    const size_t end = head.find("\r\n", pos);
    if (end == std::string::npos || end == pos) break;
    const std::string line = head.substr(pos, end - pos);
    const size_t colon = line.find(':');
    const size_t valueStart = colon == std::string::npos ? line.size() : line.find_first_not_of(" \t", colon + 1);
    r.headers.emplace_back(line.substr(0, colon), valueStart == std::string::npos ? "" : line.substr(valueStart));
    pos = end + 2;
  }
  return r;
}

// The header lines of the request this thread is answering, exactly as they
// came: the library decodes percent forms in the header values it parses,
// so a cookie is read from these.
thread_local std::string tRawHeaders;

// The Cookie lines of the request, as sent.
std::vector<std::string> CookieLines(const httplib::Request &req) {
  std::vector<std::string> lines;
  if (tRawHeaders.empty()) {
    for (size_t i = 0; i < req.get_header_value_count("Cookie"); ++i) lines.push_back(req.get_header_value("Cookie", i));
    return lines;
  }
  for (size_t pos = 0; pos < tRawHeaders.size();) {
    size_t end = tRawHeaders.find("\r\n", pos);
    if (end == std::string::npos) end = tRawHeaders.size();
    const std::string line = tRawHeaders.substr(pos, end - pos);
    if (line.size() >= 7 && strncasecmp(line.c_str(), "Cookie:", 7) == 0) {
      const size_t value = line.find_first_not_of(" \t", 7);
      lines.push_back(value == std::string::npos ? std::string() : line.substr(value));
    }
    pos = end + 2;
  }
  return lines;
}

// Bytes that hold none of the markers the client looks for.
const char kGarbage[] = "\x1f\x8b\xff<html>}{][ not an answer \x01\x02\x7f\xfe";

// The answer announces its whole length but sends only its first `cutAt`
// bytes (at most all but one), then the connection closes.
void CutBody(httplib::Response &res, size_t cutAt) {
  const std::string body = res.body;
  const size_t sent = body.empty() ? 0 : std::min(cutAt, body.size() - 1);
  const std::string type = res.get_header_value("Content-Type");
  res.body.clear();
  res.set_content_provider(
      body.size(), type.empty() ? "text/plain" : type,
      [body, sent](size_t offset, size_t, httplib::DataSink &sink) {
        if (offset < sent) sink.write(body.data() + offset, sent - offset);
        return false;  // the rest never comes
      });
}

// The answer comes whole, as over a slow link: its body in 20 pieces, the
// first after `over` / 20 and each further one as long after the last.
void SlowBody(httplib::Response &res, std::chrono::milliseconds over) {
  const std::string body = res.body;
  const std::string type = res.get_header_value("Content-Type");
  const size_t piece = std::max<size_t>(1, (body.size() + 19) / 20);
  const std::chrono::milliseconds pause = over / 20;
  res.body.clear();
  res.set_content_provider(body.size(), type.empty() ? "text/plain" : type,
                           [body, piece, pause](size_t offset, size_t, httplib::DataSink &sink) {
                             std::this_thread::sleep_for(pause);
                             return sink.write(body.data() + offset, std::min(piece, body.size() - offset));
                           });
}

// Closed under the library's feet: the client sees the connection break, no answer.
// `earlierRequests`: how many the connection brought before this one.
void DropConnection(Context &ctx, const httplib::Request &req, httplib::Response &res, size_t earlierRequests) {
  if (req.ssl) ::shutdown(SSL_get_fd(req.ssl), SHUT_RDWR);
  res.status = 500;
  ctx.faults.ConnectionDropped(earlierRequests == 0);
}

}  // namespace

std::optional<std::string> FindCookie(const httplib::Request &req, const std::string &name) {
  for (const std::string &line : CookieLines(req)) {
    size_t pos = 0;
    while (pos < line.size()) {
      size_t end = line.find(';', pos);
      if (end == std::string::npos) end = line.size();
      while (pos < end && line[pos] == ' ') ++pos;
      const std::string pair = line.substr(pos, end - pos);
      if (pair.compare(0, name.size() + 1, name + "=") == 0) return pair.substr(name.size() + 1);
      pos = end + 1;
    }
  }
  return std::nullopt;
}

std::string CookieValue(const httplib::Request &req, const std::string &name) {
  return FindCookie(req, name).value_or(std::string());
}

httplib::Server::Handler Guarded(Context &ctx, const std::string &endpoint, httplib::Server::Handler route) {
  return [&ctx, endpoint, route](const httplib::Request &req, httplib::Response &res) {
    // Ports that refused closed every connection open then; a request sent
    // on one later never reached the service.
    const auto firstRead = FirstReadOn(req.ssl);
    const size_t earlierRequests = RequestsTakenOn(req.ssl);
    if (firstRead && ctx.faults.OpenBeforeTheLastRefusal(*firstRead)) {
      return DropConnection(ctx, req, res, earlierRequests);
    }
    RequestRecord record = Record(req, endpoint);
    struct RawHeadersOfThisRequest {
      explicit RawHeadersOfThisRequest(const std::string &raw) { tRawHeaders = raw; }
      ~RawHeadersOfThisRequest() { tRawHeaders.clear(); }
    } rawHeaders(record.rawHeaders);
    ctx.log.Add(std::move(record));
    // A slow network: every answer comes this much later.
    std::this_thread::sleep_for(ctx.service.Latency());
    const std::optional<Fault> fault = ctx.faults.Refusing() ? Fault{FaultKind::Drop} : ctx.faults.Take(endpoint, req.target);
    if (fault) {
      switch (fault->kind) {
        case FaultKind::Refuse:  // this one and all for a while: as if the ports refused
        case FaultKind::Drop:
          return DropConnection(ctx, req, res, earlierRequests);
        case FaultKind::Status500:
          res.status = 500;
          res.set_content("<html><body>500 Internal Server Error</body></html>", "text/html");
          return;
        case FaultKind::Empty:
          res.status = 200;
          res.set_content("", "text/plain");
          return;
        case FaultKind::Garbage:
          res.status = 200;
          res.set_content(std::string(kGarbage, sizeof kGarbage - 1), "text/plain");
          return;
        case FaultKind::Stall:
          std::this_thread::sleep_for(fault->stall);
          break;
        case FaultKind::Logout:
          ctx.service.LogOut();
          break;
        case FaultKind::Cut:
          route(req, res);
          CutBody(res, fault->cutAt);
          return;
        case FaultKind::Slow:
          route(req, res);
          SlowBody(res, fault->stall);
          return;
      }
    }
    route(req, res);
  };
}

}  // namespace sim
