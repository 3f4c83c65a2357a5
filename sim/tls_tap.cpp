#include "sim/tls_tap.h"

#include <dlfcn.h>

#include <mutex>

#include <openssl/ssl.h>

// The tap works by interposition: this program defines SSL_read itself, so the
// HTTP library's calls land here; the real function is found with RTLD_NEXT.
namespace {

struct Tap {
  const std::chrono::steady_clock::time_point firstRead = std::chrono::steady_clock::now();
  std::mutex mutex;
  std::string bytes;
  size_t requestsTaken = 0;
};

void FreeTap(void *, void *ptr, CRYPTO_EX_DATA *, int, long, void *) { delete static_cast<Tap *>(ptr); }

int TapIndex() {
  static const int index = SSL_get_ex_new_index(0, nullptr, nullptr, nullptr, FreeTap);
  return index;
}

using SslReadFn = int (*)(SSL *, void *, int);

SslReadFn RealSslRead() {
  // RTLD_NEXT skips the definition in this program; a plain lookup could find it and recurse
  // without end.
  static const SslReadFn fn = reinterpret_cast<SslReadFn>(dlsym(RTLD_NEXT, "SSL_read"));
  return fn;
}

}  // namespace

extern "C" int SSL_read(SSL *ssl, void *buf, int num) {
  const int n = RealSslRead()(ssl, buf, num);
  if (n > 0 && SSL_is_server(ssl)) {
    // Creating the Tap takes no lock, which relies on one thread at a time using an SSL object.
    Tap *tap = static_cast<Tap *>(SSL_get_ex_data(ssl, TapIndex()));
    if (!tap) {
      tap = new Tap;
      SSL_set_ex_data(ssl, TapIndex(), tap);
    }
    std::lock_guard<std::mutex> lock(tap->mutex);
    tap->bytes.append(static_cast<const char *>(buf), static_cast<size_t>(n));
  }
  return n;
}

namespace sim {

std::string TakeRawRequestHead(const SSL *ssl, const std::string &lineStart, size_t bodyLength) {
  if (!ssl) return {};
  Tap *tap = static_cast<Tap *>(SSL_get_ex_data(ssl, TapIndex()));
  if (!tap) return {};
  std::lock_guard<std::mutex> lock(tap->mutex);
  size_t begin = 0;
  while (begin < tap->bytes.size() && tap->bytes.compare(begin, lineStart.size(), lineStart) != 0) {
    begin = tap->bytes.find("\r\n", begin);
    begin = begin == std::string::npos ? tap->bytes.size() : begin + 2;
  }
  const size_t end = tap->bytes.find("\r\n\r\n", begin);
  if (end == std::string::npos) return {};
  std::string head = tap->bytes.substr(begin, end + 4 - begin);
  tap->bytes.erase(0, std::min(tap->bytes.size(), end + 4 + bodyLength));
  ++tap->requestsTaken;
  return head;
}

std::optional<std::chrono::steady_clock::time_point> FirstReadOn(const SSL *ssl) {
  if (!ssl) return std::nullopt;
  const Tap *tap = static_cast<const Tap *>(SSL_get_ex_data(ssl, TapIndex()));
  if (!tap) return std::nullopt;
  return tap->firstRead;
}

size_t RequestsTakenOn(const SSL *ssl) {
  if (!ssl) return 0;
  Tap *tap = static_cast<Tap *>(SSL_get_ex_data(ssl, TapIndex()));
  if (!tap) return 0;
  std::lock_guard<std::mutex> lock(tap->mutex);
  return tap->requestsTaken;
}

}  // namespace sim
