#pragma once
// What a received message shows and stores, by its MsgType. A text or a
// notice of the service is shown as it came; for the kinds the program
// cannot show (a picture, a voice note ...) the raw content is no text for
// the user, so a short marker stands in for it; status messages and unknown
// kinds are not for the user at all.
#include <optional>
#include <string>

// The text to show and store (local code page), or nothing when the message
// is not shown: no window is opened for it and nothing is stored.
std::optional<std::string> ShownText(int msgType, const std::string& content);
