// Arbitrary service answers through every scan and cut of the protocol.
#include <cstddef>
#include <cstdint>
#include <string>

#include "service/login_protocol.h"
#include "service/sync_check.h"
#include "service/user_profile.h"
#include "service/value_scan.h"

// Passes one input through each scan in turn and drops the results, so a run fails only on a crash
// or on the trap, which fires when ScanValue leaves its position beyond the end of the answer.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string answer(reinterpret_cast<const char*>(data), size);

    CUserProfile profile;
    const std::size_t user = answer.find("\"User\":");
    ScanProfileChain(answer, user == std::string::npos ? 0 : user, profile);

    const std::string redirect = CutRedirectUrl(answer);
    IsTrustedRedirect(redirect, "localhost");
    IsTrustedRedirect(answer, "localhost");
    CutLoginUuid(answer);
    CutSid(answer);
    ClassifySyncCheck(answer);

    // A scan with a skip and stop taken from the input itself.
    if (size >= 2) {
        // The modulus is size + 1 so that a scan may also start at the very end: with 4 bytes,
        // data[0] = 9 gives 9 % 5 = 4.
        std::size_t position = data[0] % (size + 1);
        std::string value;
        const std::size_t skip = data[1];
        for (const char stop : {'"', ',', static_cast<char>(data[1])}) {
            std::size_t p = position;
            ScanValue(answer, "\"", p, skip, stop, value);
            if (p > answer.size()) {
                __builtin_trap();
            }
        }
        // The marker is the first 0 to 3 bytes, so an empty one occurs too.
        ScanEveryValue(answer, answer.substr(0, data[0] % 4), skip % 8, ',');
    }
    return 0;
}
