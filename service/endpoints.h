#pragma once
// The service's six endpoints. The build fixes their defaults; the settings
// file beside the program (vesk.ini, section [service], keys LoginOrigin,
// WebOrigin, WebHost, PushOrigin, PushHost, ServiceDomain) names others, and
// environment variables win over both (VESK_LOGIN_ORIGIN, VESK_WEB_ORIGIN,
// VESK_WEB_HOST, VESK_PUSH_ORIGIN, VESK_PUSH_HOST, VESK_SERVICE_DOMAIN), for
// the tests. An empty value counts as not given.
#include <functional>
#include <string>

struct Endpoints {
    std::string loginOrigin;    // "https://host[:port]", no trailing slash
    std::string webOrigin;      // "https://host[:port]", no trailing slash
    std::string webHost;        // "host[:port]", for POST connections
    std::string pushOrigin;     // "https://host[:port]", used in a Referer
    std::string pushHost;       // "host[:port]", for the sync-check POST
    std::string serviceDomain;  // the service's cookie domain
};

// The endpoints from the environment (a variable's value or nullptr), the
// settings file's text (empty when there is none) and the build's defaults.
Endpoints ResolveEndpoints(const std::function<const char*(const char* name)>& environment,
                           const std::string& settingsText);

// The program's endpoints: the environment, program folder + "vesk.ini" and
// the build, read once.
const Endpoints& CurrentEndpoints();
