#include "protocol/endpoints.h"

#include <cstdlib>

namespace {

std::string FromEnvironment(const char* name, const char* buildValue) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? std::string(value) : std::string(buildValue);
}

Endpoints ReadEndpoints() {
    Endpoints e;
    e.loginOrigin = FromEnvironment("VESK_LOGIN_ORIGIN", VESK_DEFAULT_LOGIN_ORIGIN);
    e.webOrigin = FromEnvironment("VESK_WEB_ORIGIN", VESK_DEFAULT_WEB_ORIGIN);
    e.webHost = FromEnvironment("VESK_WEB_HOST", VESK_DEFAULT_WEB_HOST);
    e.pushOrigin = FromEnvironment("VESK_PUSH_ORIGIN", VESK_DEFAULT_PUSH_ORIGIN);
    e.pushHost = FromEnvironment("VESK_PUSH_HOST", VESK_DEFAULT_PUSH_HOST);
    e.serviceDomain = FromEnvironment("VESK_SERVICE_DOMAIN", VESK_DEFAULT_SERVICE_DOMAIN);
    return e;
}

}  // namespace

const Endpoints& CurrentEndpoints() {
    static const Endpoints endpoints = ReadEndpoints();
    return endpoints;
}
