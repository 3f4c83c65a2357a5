// What this system's WinInet keeps of a request whose connection the server
// closed before answering it. A path the service drops (the caller sets the
// fault up) is posted to over TLS, first with plain WinInet calls and none of
// the program's code, then through the program's transport, and the process's
// committed private bytes are read before and after each series. A dropped
// connection is never kept, so every request opens one of its own.
//
//     dropped_request_cost host:port path [requests]
//
// Prints one JSON line: {"requests": n, "plainWinInet": bytes each,
// "programTransport": bytes each}. Never fails because of a figure.
#include <windows.h>
#include <wininet.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "platform/http_transport.h"
#include "tests/support/committed_memory.h"

namespace {

// Requests made before a series is measured, so that what WinInet makes once
// (its session, the certificate's chain, the heap's first blocks) is not counted.
constexpr int kWarmUp = 20;

double CommittedBytes() { return double(CommittedMemoryOf(GetCurrentProcess()).privateBytes); }

// The committed bytes each of `requests` calls of `post` left behind.
double CostEach(int requests, const std::function<void()>& post) {
    for (int i = 0; i < kWarmUp; ++i) post();
    const double before = CommittedBytes();
    for (int i = 0; i < requests; ++i) post();
    return (CommittedBytes() - before) / requests;
}

void PlainPost(HINTERNET session, const std::string& host, INTERNET_PORT port, const std::string& path) {
    const HINTERNET connection =
        InternetConnectA(session, host.c_str(), port, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0);
    const HINTERNET request =
        connection == nullptr
            ? nullptr
            : HttpOpenRequestA(connection, "POST", path.c_str(), nullptr, nullptr, nullptr,
                               INTERNET_FLAG_SECURE | INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE |
                                   INTERNET_FLAG_NO_COOKIES,
                               0);
    char body[] = "{}";
    if (request != nullptr) HttpSendRequestA(request, nullptr, 0, body, sizeof body - 1);
    if (request != nullptr) InternetCloseHandle(request);
    if (connection != nullptr) InternetCloseHandle(connection);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: dropped_request_cost host:port path [requests]\n");
        return 2;
    }
    const std::string hostPort = argv[1];
    const std::string path = argv[2];
    const int requests = argc > 3 ? std::max(1, std::atoi(argv[3])) : 200;
    const std::size_t colon = hostPort.rfind(':');
    const std::string host = hostPort.substr(0, colon);
    const INTERNET_PORT port =
        colon == std::string::npos ? INTERNET_DEFAULT_HTTPS_PORT
                                   : static_cast<INTERNET_PORT>(std::atoi(hostPort.c_str() + colon + 1));

    const HINTERNET session = InternetOpenA("dropped_request_cost", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    const double plain = CostEach(requests, [&] { PlainPost(session, host, port, path); });
    InternetCloseHandle(session);

    const std::unique_ptr<HttpTransport> transport = CreateInternetSession();
    const double program = CostEach(requests, [&] {
        std::string answer;
        transport->Post(hostPort, path, "Content-Type: application/json;charset=UTF-8", "{}", answer);
    });
    std::printf("{\"requests\": %d, \"plainWinInet\": %.0f, \"programTransport\": %.0f}\n", requests, plain,
                program);
    return 0;
}
