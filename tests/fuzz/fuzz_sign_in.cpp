// Arbitrary saved sign-ins, cookie texts and login answers: what reads, or
// is kept, always writes back as the same; refusals and push-login answers
// never read past an end.
#include <cstddef>
#include <cstdint>
#include <string>

#include "service/login_protocol.h"
#include "service/saved_session.h"

namespace {

bool SameAs(const SavedSession& a, const SavedSession& b) { return a.uin == b.uin && a.cookies == b.cookies; }

// Written and read again, it is the same sign-in.
void MustRoundTrip(const SavedSession& saved) {
    const std::optional<SavedSession> back = ParseSavedSession(SavedSessionText(saved));
    if (!back || !SameAs(*back, saved)) {
        __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (const std::optional<SavedSession> saved = ParseSavedSession(text)) {
        MustRoundTrip(*saved);
    }
    const std::size_t cut = size > 0 ? data[0] % (size + 1) : 0;
    if (const std::optional<SavedSession> kept = SessionToKeep(text.substr(0, cut), text.substr(cut))) {
        MustRoundTrip(*kept);
    }
    CutLoginRefusal(text);
    CutPushLoginUuid(text);
    return 0;
}
