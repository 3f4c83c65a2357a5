#include "service/endpoints.h"

#include <cstdlib>

#include "files/file_io.h"
#include "files/program_folder.h"
#include "files/settings_file.h"
#include "text/gb18030.h"

namespace {

enum class Shape { Origin, Host, Domain };

struct Setting {
    const char* key;       // in [service]
    const char* variable;  // in the environment
    const char* buildValue;
    Shape shape;
    std::string Endpoints::*field;
};

const Setting kSettings[] = {
    {"LoginOrigin", "VESK_LOGIN_ORIGIN", VESK_DEFAULT_LOGIN_ORIGIN, Shape::Origin, &Endpoints::loginOrigin},
    {"WebOrigin", "VESK_WEB_ORIGIN", VESK_DEFAULT_WEB_ORIGIN, Shape::Origin, &Endpoints::webOrigin},
    {"WebHost", "VESK_WEB_HOST", VESK_DEFAULT_WEB_HOST, Shape::Host, &Endpoints::webHost},
    {"PushOrigin", "VESK_PUSH_ORIGIN", VESK_DEFAULT_PUSH_ORIGIN, Shape::Origin, &Endpoints::pushOrigin},
    {"PushHost", "VESK_PUSH_HOST", VESK_DEFAULT_PUSH_HOST, Shape::Host, &Endpoints::pushHost},
    {"ServiceDomain", "VESK_SERVICE_DOMAIN", VESK_DEFAULT_SERVICE_DOMAIN, Shape::Domain, &Endpoints::serviceDomain},
};

const char kService[] = "service";
const char kAfterwards[] = "请改正后再启动青岚；在此之前青岚不会连接服务。";

bool IsLabelCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

// Labels of letters, digits, "-" and "_" between dots, none empty or
// beginning or ending with "-".
bool IsHostName(const std::string& name) {
    if (name.empty() || name.size() > 253) {
        return false;
    }
    std::size_t labelStart = 0;
    for (std::size_t at = 0; at <= name.size(); ++at) {
        if (at == name.size() || name[at] == '.') {
            const std::size_t length = at - labelStart;
            if (length == 0 || length > 63 || name[labelStart] == '-' || name[at - 1] == '-') {
                return false;
            }
            labelStart = at + 1;
        } else if (!IsLabelCharacter(name[at])) {
            return false;
        }
    }
    return true;
}

// "[" hex digits, ":" and "." "]": an IPv6 address as a URL writes it.
bool IsBracketedAddress(const std::string& text) {
    if (text.size() < 4 || text.front() != '[' || text.back() != ']') {
        return false;
    }
    for (std::size_t at = 1; at + 1 < text.size(); ++at) {
        const char c = text[at];
        const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!hex && c != ':' && c != '.') {
            return false;
        }
    }
    return true;
}

bool IsPort(const std::string& digits) {
    if (digits.empty() || digits.size() > 5) {
        return false;
    }
    long value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') {
            return false;
        }
        value = value * 10 + (c - '0');
    }
    return value >= 1 && value <= 65535;
}

// "name" or "name:port".
bool IsHostWithPort(const std::string& text) {
    const std::size_t bracket = text.rfind(']');
    const std::size_t colon = text.rfind(':');
    const bool hasPort = colon != std::string::npos && (bracket == std::string::npos || colon > bracket);
    const std::string name = hasPort ? text.substr(0, colon) : text;
    if (hasPort && !IsPort(text.substr(colon + 1))) {
        return false;
    }
    return IsHostName(name) || IsBracketedAddress(name);
}

bool Fits(const std::string& value, Shape shape) {
    switch (shape) {
        case Shape::Origin: {
            static const char kScheme[] = "https://";
            const std::size_t length = sizeof kScheme - 1;
            return value.size() > length && SameIniName(value.substr(0, length), kScheme) &&
                   IsHostWithPort(value.substr(length));
        }
        case Shape::Host:
            return IsHostWithPort(value);
        case Shape::Domain:
            return IsHostName(value);
    }
    return false;
}

const char* Rule(Shape shape) {
    switch (shape) {
        case Shape::Origin:
            return "它应写成 https:// 加主机名，可带端口，末尾不要斜杠，例如 https://web.example.com。";
        case Shape::Host:
            return "它只写主机名，可带端口，不要写 https:// 或路径，例如 web.example.com。";
        case Shape::Domain:
            return "它只写域名，不要写协议、端口或路径，例如 example.com。";
    }
    return "";
}

// A value as the message shows it: at most 80 bytes, cut between characters.
std::string Shown(const std::string& value) {
    constexpr std::size_t kMostShown = 80;
    if (value.size() <= kMostShown) {
        return value;
    }
    std::size_t at = 0;
    while (at < value.size()) {
        const std::size_t next = at + Gb18030CharLength(value, at);
        if (next > kMostShown) {
            break;
        }
        at = next;
    }
    return value.substr(0, at) + "…";
}

std::string Quoted(const std::string& name, const std::string& value) {
    return "\r\n\r\n    " + name + "=" + Shown(value) + "\r\n\r\n";
}

std::string FromFile(const std::string& settingsName, const IniEntry& entry) {
    return "设置文件 " + settingsName + " 里的 " + entry.key + " 不能用（第 " + std::to_string(entry.line) +
           " 行）：" + Quoted(entry.key, entry.value);
}

EndpointsReading Problem(std::string message) {
    EndpointsReading reading;
    reading.problem = std::move(message);
    return reading;
}

}  // namespace

EndpointsReading ResolveEndpoints(const std::function<const char*(const char* name)>& environment,
                                  const std::string& settingsText, const std::string& settingsName) {
    const IniReading ini = ReadIni(settingsText);
    if (ini.badLine != 0) {
        return Problem(settingsName + " 不是青岚的设置文件：它的第 " + std::to_string(ini.badLine) +
                       " 行既不是“[一节的名字]”，也不是“项=值”，也不是以 ; 开头的注释。\r\n\r\n"
                       "请换上青岚附带的 vesk.ini，或者删掉这个文件；在此之前青岚不会连接服务。");
    }
    constexpr std::size_t kCount = sizeof kSettings / sizeof kSettings[0];
    const IniEntry* inFile[kCount] = {};  // the first line that gives a value
    for (const IniEntry& entry : ini.entries) {
        if (!SameIniName(entry.section, kService)) {
            continue;  // other sections are not the program's
        }
        std::size_t i = 0;
        while (i < kCount && !SameIniName(entry.key, kSettings[i].key)) {
            ++i;
        }
        if (i == kCount) {
            return Problem("设置文件 " + settingsName + " 的 [service] 一节里没有 " + Shown(entry.key) +
                           " 这一项（第 " + std::to_string(entry.line) + " 行）：" + Quoted(entry.key, entry.value) +
                           "可以设置的项是 LoginOrigin、WebOrigin、WebHost、PushOrigin、PushHost 和 ServiceDomain。\r\n" +
                           kAfterwards);
        }
        if (inFile[i] == nullptr && !entry.value.empty()) {
            inFile[i] = &entry;
            // Checked even where the environment wins: the file is the user's.
            if (!Fits(entry.value, kSettings[i].shape)) {
                return Problem(FromFile(settingsName, entry) + Rule(kSettings[i].shape) + "\r\n" + kAfterwards);
            }
        }
    }

    EndpointsReading reading;
    for (std::size_t i = 0; i < kCount; ++i) {
        const Setting& setting = kSettings[i];
        const char* variable = environment(setting.variable);
        std::string value;
        std::string where;
        if (variable != nullptr && *variable != '\0') {
            value = variable;
            where = std::string("环境变量 ") + setting.variable + " 不能用：" + Quoted(setting.variable, value);
        } else if (inFile[i] != nullptr) {
            value = inFile[i]->value;
            where = FromFile(settingsName, *inFile[i]);
        } else {
            value = setting.buildValue;
            where = std::string("青岚内置的 ") + setting.key + " 不能用：" + Quoted(setting.key, value);
        }
        if (!Fits(value, setting.shape)) {
            return Problem(where + Rule(setting.shape) + "\r\n" + kAfterwards);
        }
        reading.endpoints.*setting.field = value;
    }
    return reading;
}

namespace {

const EndpointsReading& ProgramEndpoints() {
    static const EndpointsReading reading = [] {
        const std::string path = InProgramFolder("vesk.ini");
        std::string settings;  // no file, or one that cannot be read: the build's values
        ReadWholeFile(path, settings);
        return ResolveEndpoints([](const char* name) { return std::getenv(name); }, settings, path);
    }();
    return reading;
}

}  // namespace

const Endpoints& CurrentEndpoints() { return ProgramEndpoints().endpoints; }

const std::string& EndpointsProblem() { return ProgramEndpoints().problem; }
