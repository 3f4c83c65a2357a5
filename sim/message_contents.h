// The raw Content of the service's messages of every kind, as the web
// protocol carries them: a picture, a voice note, a card, a video, a
// sticker, a link come as escaped XML (lines joined by <br/>), a location as
// its address and a map link, a status message as a number string.
#pragma once
#include <string>

namespace sim {

// The content a message of this kind carries when the caller gives none;
// empty for a text (type 1), which always brings its own.
std::string RawContent(int msgType, const std::string &fromUserName);

}  // namespace sim
