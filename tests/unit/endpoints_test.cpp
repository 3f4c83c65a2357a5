#include "service/endpoints.h"
#include "files/settings_file.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The six in their order: login, web origin, web host, push origin, push host, domain.
std::vector<std::string> All(const Endpoints& e) {
    return {e.loginOrigin, e.webOrigin, e.webHost, e.pushOrigin, e.pushHost, e.serviceDomain};
}

}  // namespace

TEST(Endpoints, BuildDefaultsNameTheSimulatedService) {
    EXPECT_EQ(All(CurrentEndpoints()),
              (std::vector<std::string>{"https://localhost:18441", "https://localhost:18442", "localhost:18442",
                                        "https://localhost:18443", "localhost:18443", "localhost"}));
}

namespace {

const char* NoEnvironment(const char*) { return nullptr; }

const std::string kAllSix =
    "[service]\r\nLoginOrigin=https://login.example\r\nWebOrigin = https://web.example\r\n"
    "WebHost=web.example\r\nPushOrigin=https://push.example\r\nPushHost=push.example\r\n"
    "ServiceDomain=example\r\n";

}  // namespace

TEST(Endpoints, SettingsFileNamesEveryEndpoint) {
    EXPECT_EQ(All(ResolveEndpoints(NoEnvironment, kAllSix)),
              (std::vector<std::string>{"https://login.example", "https://web.example", "web.example",
                                        "https://push.example", "push.example", "example"}));
}

// The environment wins over the file, the file over the build; empty counts as not given.
TEST(Endpoints, EnvironmentWinsOverTheFileAndTheFileOverTheBuild) {
    const auto environment = [](const char* name) -> const char* {
        const std::string n = name;
        return n == "VESK_WEB_HOST" ? "env.example" : n == "VESK_PUSH_HOST" ? "" : nullptr;
    };
    const Endpoints e = ResolveEndpoints(environment, "[service]\nWebHost=file.example\nPushHost=file-push\n"
                                                      "LoginOrigin=\n");
    EXPECT_EQ(e.webHost, "env.example");
    EXPECT_EQ(e.pushHost, "file-push");
    EXPECT_EQ(e.loginOrigin, "https://localhost:18441");  // empty in the file: the build's
    EXPECT_EQ(e.serviceDomain, "localhost");              // not in the file
}

TEST(SettingsFile, ReadsKeysOfTheirSectionOnly) {
    struct Case {
        const char* what;
        std::string text;
        std::optional<std::string> value;  // of [service] WebHost
    };
    const Case cases[] = {
        {"plain", "[service]\nWebHost=a.example\n", "a.example"},
        {"names in either case, blanks around", "  [ SERVICE ]\r\n  webhost =  a.example \r\n", "a.example"},
        {"a byte-order mark", "\xEF\xBB\xBF[service]\nWebHost=a.example", "a.example"},
        {"the first of two", "[service]\nWebHost=a\nWebHost=b\n", "a"},
        {"comments", "[service]\n; WebHost=a\n# WebHost=b\nWebHost=c\n", "c"},
        {"another section", "[other]\nWebHost=a\n[service]\nPushHost=b\n", std::nullopt},
        {"before any section", "WebHost=a\n[service]\n", std::nullopt},
        {"a line without =", "[service]\nWebHost\nWebHost=a\n", "a"},
        {"an empty value", "[service]\nWebHost=\n", ""},
        {"no file", "", std::nullopt},
        {"not INI at all", std::string("\0\xFF[\n=\n]", 7), std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IniValue(c.text, "service", "WebHost"), c.value) << c.what;
    }
}
