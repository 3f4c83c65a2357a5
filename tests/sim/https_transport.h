// The core's internet session over real HTTPS (httplib, trusting the test
// CA), so that the core's own requests and scans run against vesk-sim. Its
// cookie store keeps host-only cookies per host name for every port, as
// WinInet does for localhost.
#pragma once
#include <atomic>
#include <map>
#include <mutex>
#include <string>

#include "platform/http_transport.h"

namespace simtest {

class HttpsTransport : public HttpTransport {
 public:
  explicit HttpsTransport(std::string caPath) : caPath_(std::move(caPath)) {}
  bool Get(const std::string &url, TransferKind kind, std::string &body) override;
  bool Open(const std::string &url, std::string &location, std::string &body) override;
  std::string GetCookie(const std::string &url) override;
  void KeepCookie(const std::string &url, const std::string &setCookie) override;
  bool Post(const std::string &host, const std::string &objectPath, const std::string &headers,
            const std::string &body, std::string &answer) override;
  void Close() override { closed_ = true; }

 private:
  bool Exchange(const std::string &host, int port, const std::string &method, const std::string &target,
                const std::string &headerText, const std::string &body, std::string &answer);

  const std::string caPath_;
  std::atomic<bool> closed_{false};
  std::mutex mutex_;
  std::map<std::string, std::map<std::string, std::string>> cookies_;  // host -> name -> value
};

}  // namespace simtest
