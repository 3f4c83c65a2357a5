#include "service/endpoints.h"

#include <cstdlib>

#include "files/file_io.h"
#include "files/program_folder.h"
#include "files/settings_file.h"

Endpoints ResolveEndpoints(const std::function<const char*(const char* name)>& environment,
                           const std::string& settingsText) {
    const auto pick = [&](const char* variable, const char* key, const char* buildValue) {
        const char* value = environment(variable);
        if (value != nullptr && *value != '\0') {
            return std::string(value);
        }
        const std::optional<std::string> setting = IniValue(settingsText, "service", key);
        return setting && !setting->empty() ? *setting : std::string(buildValue);
    };
    Endpoints e;
    e.loginOrigin = pick("VESK_LOGIN_ORIGIN", "LoginOrigin", VESK_DEFAULT_LOGIN_ORIGIN);
    e.webOrigin = pick("VESK_WEB_ORIGIN", "WebOrigin", VESK_DEFAULT_WEB_ORIGIN);
    e.webHost = pick("VESK_WEB_HOST", "WebHost", VESK_DEFAULT_WEB_HOST);
    e.pushOrigin = pick("VESK_PUSH_ORIGIN", "PushOrigin", VESK_DEFAULT_PUSH_ORIGIN);
    e.pushHost = pick("VESK_PUSH_HOST", "PushHost", VESK_DEFAULT_PUSH_HOST);
    e.serviceDomain = pick("VESK_SERVICE_DOMAIN", "ServiceDomain", VESK_DEFAULT_SERVICE_DOMAIN);
    return e;
}

const Endpoints& CurrentEndpoints() {
    static const Endpoints endpoints = [] {
        std::string settings;  // no file, or one that cannot be read: the build's values
        ReadWholeFile(InProgramFolder("vesk.ini"), settings);
        return ResolveEndpoints([](const char* name) { return std::getenv(name); }, settings);
    }();
    return endpoints;
}
