#include "files/user_choices.h"

#include "files/file_io.h"
#include "files/program_folder.h"
#include "files/settings_file.h"

namespace {

const char kSection[] = "choices";
const char kEnterSends[] = "EnterSends";
const char kHideNoticeText[] = "HideNoticeText";
const char kQuiet[] = "Quiet";
// Between the quiet contacts' keys: a local key never holds it.
const char kKeySeparator = '/';
const char kSettingsFile[] = "vesk.ini";

bool ReadFlag(const std::string& text, const char* key) {
    const std::optional<std::string> value = IniValue(text, kSection, key);
    return value && *value == "1";
}

// A key that can stand on the line between separators and read back as itself.
bool KeptAsQuietKey(const std::string& key) {
    return !key.empty() && key != "." && key != ".." &&
           key.find_first_of(std::string("/\r\n\0", 4)) == std::string::npos;
}

}  // namespace

UserChoices ReadUserChoices(const std::string& settingsText) {
    UserChoices choices;
    choices.enterSends = ReadFlag(settingsText, kEnterSends);
    choices.hideNoticeText = ReadFlag(settingsText, kHideNoticeText);
    const std::string keys = IniValue(settingsText, kSection, kQuiet).value_or("");
    for (std::size_t at = 0; at <= keys.size();) {
        std::size_t end = keys.find(kKeySeparator, at);
        end = end == std::string::npos ? keys.size() : end;
        const std::string key = keys.substr(at, end - at);
        if (KeptAsQuietKey(key)) {
            choices.quiet.insert(key);
        }
        at = end + 1;
    }
    return choices;
}

std::string WithUserChoices(const std::string& settingsText, const UserChoices& choices) {
    std::string keys;
    for (const std::string& key : choices.quiet) {
        // A key that could not be read back is left out rather than spoiling the line.
        if (KeptAsQuietKey(key)) {
            keys += (keys.empty() ? "" : std::string(1, kKeySeparator)) + key;
        }
    }
    std::string text = WithIniValue(settingsText, kSection, kEnterSends, choices.enterSends ? "1" : "0");
    text = WithIniValue(text, kSection, kHideNoticeText, choices.hideNoticeText ? "1" : "0");
    return WithIniValue(text, kSection, kQuiet, keys);
}

UserChoices LoadUserChoices() {
    std::string text;
    ReadWholeFile(InProgramFolder(kSettingsFile), text);
    return ReadUserChoices(text);
}

bool SaveUserChoices(const UserChoices& choices) {
    const std::string path = InProgramFolder(kSettingsFile);
    std::string text;
    ReadWholeFile(path, text);
    return ReplaceWholeFile(path, WithUserChoices(text, choices));
}
