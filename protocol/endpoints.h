#pragma once
// The service's six endpoints. They are fixed values of the build; for tests
// the environment may name others (VESK_LOGIN_ORIGIN, VESK_WEB_ORIGIN,
// VESK_WEB_HOST, VESK_PUSH_ORIGIN, VESK_PUSH_HOST, VESK_SERVICE_DOMAIN).
#include <string>

struct Endpoints {
    std::string loginOrigin;    // "https://host[:port]", no trailing slash
    std::string webOrigin;      // "https://host[:port]", no trailing slash
    std::string webHost;        // "host[:port]", for POST connections
    std::string pushOrigin;     // "https://host[:port]", used in a Referer
    std::string pushHost;       // "host[:port]", for the sync-check POST
    std::string serviceDomain;  // the service's cookie domain
};

// The build's endpoints with the environment's overrides, read once.
const Endpoints& CurrentEndpoints();
