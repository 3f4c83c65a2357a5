#pragma once
// The service's six endpoints. The build fixes their defaults; the settings
// file beside the program (vesk.ini, section [service], keys LoginOrigin,
// WebOrigin, WebHost, PushOrigin, PushHost, ServiceDomain) names others, and
// environment variables win over both (VESK_LOGIN_ORIGIN, VESK_WEB_ORIGIN,
// VESK_WEB_HOST, VESK_PUSH_ORIGIN, VESK_PUSH_HOST, VESK_SERVICE_DOMAIN), for
// the tests. An empty value counts as not given.
//
// Every value given is checked before the program talks to the service: the
// session's cookies and the user's messages never go in the clear, and a
// setting the program cannot use is told at once rather than retried for
// ever. Origins are "https://" and a host name with an optional port, hosts
// are a host name with an optional port, the domain a host name alone.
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

struct EndpointsReading {
    // Empty when there is a problem: nothing can then reach the service.
    Endpoints endpoints;
    // Empty when every value is sound; otherwise one message for the user
    // naming the setting and its value (or the settings file).
    std::string problem;
};

// The endpoints from the environment (a variable's value or nullptr), the
// settings file's text (empty when there is none) and the build's defaults.
// `settingsName` names the file in a problem.
EndpointsReading ResolveEndpoints(const std::function<const char*(const char* name)>& environment,
                                  const std::string& settingsText, const std::string& settingsName);

// The program's endpoints from the environment, program folder + "vesk.ini"
// and the build, read once; all empty when EndpointsProblem() is not.
const Endpoints& CurrentEndpoints();
// What is wrong with them, for the user; empty when nothing is.
const std::string& EndpointsProblem();
