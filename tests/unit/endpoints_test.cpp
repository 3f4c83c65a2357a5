#include "service/endpoints.h"
#include "files/file_io.h"
#include "files/settings_file.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <vector>

namespace {

// The six in their order: login, web origin, web host, push origin, push host, domain.
std::vector<std::string> All(const Endpoints& e) {
    // The expected lists rely on this order; with a fixed position for each field, two swapped
    // values fail the comparison.
    return {e.loginOrigin, e.webOrigin, e.webHost, e.pushOrigin, e.pushHost, e.serviceDomain};
}

// Null stands for a variable that is not set, which leaves the decision to the file.
const char* NoEnvironment(const char*) { return nullptr; }

const char kFile[] = "D:\\青岚\\vesk.ini";

// The six values all differ, so a key read into the wrong field shows up. The CRLF line ends and
// the blanks around one equals sign must not end up in a value.
const std::string kAllSix =
    "[service]\r\nLoginOrigin=https://login.example\r\nWebOrigin = https://web.example\r\n"
    "WebHost=web.example\r\nPushOrigin=https://push.example\r\nPushHost=push.example\r\n"
    "ServiceDomain=example\r\n";

bool Holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

TEST(Endpoints, BuildDefaultsNameTheSimulatedService) {
    EXPECT_EQ(EndpointsProblem(), "");
    EXPECT_EQ(All(CurrentEndpoints()),
              (std::vector<std::string>{"https://localhost:18441", "https://localhost:18442", "localhost:18442",
                                        "https://localhost:18443", "localhost:18443", "localhost"}));
}

TEST(Endpoints, SettingsFileNamesEveryEndpoint) {
    const EndpointsReading reading = ResolveEndpoints(NoEnvironment, kAllSix, kFile);
    EXPECT_EQ(reading.problem, "");
    EXPECT_EQ(All(reading.endpoints),
              (std::vector<std::string>{"https://login.example", "https://web.example", "web.example",
                                        "https://push.example", "push.example", "example"}));
}

// The environment wins over the file, the file over the build; empty counts as not given.
TEST(Endpoints, EnvironmentWinsOverTheFileAndTheFileOverTheBuild) {
    const auto environment = [](const char* name) -> const char* {
        const std::string n = name;
        return n == "VESK_WEB_HOST" ? "env.example" : n == "VESK_PUSH_HOST" ? "" : nullptr;
    };
    const EndpointsReading reading = ResolveEndpoints(
        environment, "[service]\nWebHost=file.example\nPushHost=file-push\nLoginOrigin=\n", kFile);
    ASSERT_EQ(reading.problem, "");
    const Endpoints& e = reading.endpoints;
    EXPECT_EQ(e.webHost, "env.example");
    EXPECT_EQ(e.pushHost, "file-push");
    EXPECT_EQ(e.loginOrigin, "https://localhost:18441");  // empty in the file: the build's
    EXPECT_EQ(e.serviceDomain, "localhost");              // not in the file
}

// The release's vesk.ini as the zip holds it (a byte-order mark, CR LF),
// every key commented out: sound, and the build's endpoints.
TEST(Endpoints, TheShippedSettingsFileIsSound) {
    std::string text;
    ASSERT_TRUE(ReadWholeFile(std::string(VESK_SOURCE_DIR) + "/package/vesk.ini", text));
    std::string shipped = "\xEF\xBB\xBF";
    for (const char c : text) shipped += c == '\n' ? std::string("\r\n") : std::string(1, c);
    const EndpointsReading reading = ResolveEndpoints(NoEnvironment, shipped, kFile);
    EXPECT_EQ(reading.problem, "");
    EXPECT_EQ(reading.endpoints.webOrigin, "https://localhost:18442");
}

TEST(Endpoints, ValuesOfEveryUsableShapeAreTaken) {
    const std::string text =
        "[service]\nLoginOrigin=HTTPS://Login.Example:443\nWebOrigin=https://[::1]:8443\n"
        "WebHost=10.0.0.1:8443\nPushOrigin=https://my_push.example\nPushHost=localhost\n"
        "ServiceDomain=a-b.example\n";
    const EndpointsReading reading = ResolveEndpoints(NoEnvironment, text, kFile);
    EXPECT_EQ(reading.problem, "");
    EXPECT_EQ(reading.endpoints.webOrigin, "https://[::1]:8443");
}

// A value the program cannot use is told with its key and value, and no
// endpoint is given out, so that nothing can reach the service.
TEST(Endpoints, AnUnusableValueIsToldByKeyAndValueAndNothingIsResolved) {
    struct Case {
        const char* what;
        std::string file;
        std::map<std::string, std::string> environment;
        std::string named;  // what the message must hold: "key=value"
    };
    const Case cases[] = {
        {"an origin in the clear", "[service]\nLoginOrigin=http://login.example\n", {}, "LoginOrigin=http://login.example"},
        {"a trailing slash", "[service]\nWebOrigin=https://web.example/\n", {}, "WebOrigin=https://web.example/"},
        {"a path", "[service]\nPushOrigin=https://push.example/cgi-bin\n", {}, "PushOrigin=https://push.example/cgi-bin"},
        {"credentials", "[service]\nWebOrigin=https://me@web.example\n", {}, "WebOrigin=https://me@web.example"},
        {"no host", "[service]\nWebOrigin=https://\n", {}, "WebOrigin=https://"},
        {"a scheme in a host", "[service]\nWebHost=https://web.example\n", {}, "WebHost=https://web.example"},
        {"a path in a host", "[service]\nPushHost=push.example/x\n", {}, "PushHost=push.example/x"},
        {"a port beyond range", "[service]\nPushHost=push.example:99999\n", {}, "PushHost=push.example:99999"},
        {"an empty port", "[service]\nWebHost=web.example:\n", {}, "WebHost=web.example:"},
        {"a blank inside", "[service]\nWebHost=web example\n", {}, "WebHost=web example"},
        {"an empty label", "[service]\nWebHost=web..example\n", {}, "WebHost=web..example"},
        {"a port on the domain", "[service]\nServiceDomain=example.com:443\n", {}, "ServiceDomain=example.com:443"},
        {"the key as written", "[SERVICE]\nwebhost = http://x\n", {}, "webhost=http://x"},
        {"a key the program does not have", "[service]\nWebHots=web.example\n", {}, "WebHots=web.example"},
        {"a file value the environment hides", "[service]\nWebHost=https://web.example\n",
         {{"VESK_WEB_HOST", "localhost:18442"}}, "WebHost=https://web.example"},
        {"an environment origin in the clear", "", {{"VESK_WEB_ORIGIN", "http://localhost:18442"}},
         "VESK_WEB_ORIGIN=http://localhost:18442"},
        {"an environment host with a scheme", kAllSix, {{"VESK_PUSH_HOST", "https://push.example"}},
         "VESK_PUSH_HOST=https://push.example"},
    };
    for (const Case& c : cases) {
        const EndpointsReading reading = ResolveEndpoints(
            [&](const char* name) -> const char* {
                const auto found = c.environment.find(name);
                return found == c.environment.end() ? nullptr : found->second.c_str();
            },
            c.file, kFile);
        EXPECT_TRUE(Holds(reading.problem, c.named)) << c.what << ": " << reading.problem;
        EXPECT_TRUE(Holds(reading.problem, "不会连接服务")) << c.what;
        EXPECT_EQ(All(reading.endpoints), std::vector<std::string>(6)) << c.what;
    }
}

TEST(Endpoints, AFileThatIsNoSettingsFileIsToldByItsName) {
    const struct {
        const char* what;
        std::string text;
        const char* line;
    } cases[] = {
        {"a picture", std::string("\xFF\xD8\xFF\xE0\0\x10JFIF\0", 11), "第 1 行"},
        {"UTF-16 text", std::string("\xFF\xFE[\0s\0]\0", 8), "第 1 行"},
        {"prose after a good start", "[service]\nWebHost=web.example\nThis is my letter.\n", "第 3 行"},
        {"a line without a key", "[service]\n=https://web.example\n", "第 2 行"},
    };
    for (const auto& c : cases) {
        const EndpointsReading reading = ResolveEndpoints(NoEnvironment, c.text, kFile);
        EXPECT_TRUE(Holds(reading.problem, kFile)) << c.what << ": " << reading.problem;
        EXPECT_TRUE(Holds(reading.problem, c.line)) << c.what << ": " << reading.problem;
        EXPECT_EQ(All(reading.endpoints), std::vector<std::string>(6)) << c.what;
    }
}

// A long value is shown cut, between two characters.
TEST(Endpoints, ALongValueIsShownCutBetweenCharacters) {
    std::string value;
    for (int i = 0; i < 100; ++i) value += "中";  // two bytes each
    const EndpointsReading reading = ResolveEndpoints(NoEnvironment, "[service]\nWebHost=x" + value + "\n", kFile);
    EXPECT_TRUE(Holds(reading.problem, "WebHost=x" + value.substr(0, 78) + "…")) << reading.problem;
    EXPECT_FALSE(Holds(reading.problem, value.substr(0, 80)));
}

TEST(SettingsFile, ReadsEntriesAndWhereTheTextStopsBeingOne) {
    struct Case {
        const char* what;
        std::string text;
        std::optional<std::string> value;  // of the first [service] WebHost
        std::size_t badLine;
    };
    const Case cases[] = {
        {"plain", "[service]\nWebHost=a.example\n", "a.example", 0},
        {"names in either case, blanks around", "  [ SERVICE ]\r\n  webhost =  a.example \r\n", "a.example", 0},
        {"a byte-order mark", "\xEF\xBB\xBF[service]\nWebHost=a.example", "a.example", 0},
        {"the first of two", "[service]\nWebHost=a\nWebHost=b\n", "a", 0},
        {"comments", "[service]\n; WebHost=a\n# WebHost=b\nWebHost=c\n", "c", 0},
        {"another section", "[other]\nWebHost=a\n[service]\nPushHost=b\n", std::nullopt, 0},
        {"before any section", "WebHost=a\n[service]\n", std::nullopt, 0},
        {"an empty value", "[service]\nWebHost=\n", "", 0},
        {"no file", "", std::nullopt, 0},
        {"a line without =", "[service]\nWebHost\nWebHost=a\n", std::nullopt, 2},
        {"a zero byte", std::string("[service]\nWebHost=a\0b\n", 21), std::nullopt, 2},
        {"not INI at all", std::string("\0\xFF[\n=\n]", 7), std::nullopt, 1},
    };
    for (const Case& c : cases) {
        const IniReading reading = ReadIni(c.text);
        std::optional<std::string> value;
        for (const IniEntry& entry : reading.entries) {
            if (!value && SameIniName(entry.section, "service") && SameIniName(entry.key, "WebHost")) {
                value = entry.value;
            }
        }
        EXPECT_EQ(value, c.value) << c.what;
        EXPECT_EQ(reading.badLine, c.badLine) << c.what;
    }
}
