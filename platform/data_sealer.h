#pragma once
// Sealing bytes so that only the user who sealed them, on the same machine,
// can open them again (on Windows the system's data protection for the
// current user). What is sealed and why lives in the core; this is the seam.
#include <string>

class DataSealer {
public:
    virtual ~DataSealer() = default;
    // False when nothing could be sealed; `sealed` is then empty.
    virtual bool Seal(const std::string& plain, std::string& sealed) const = 0;
    // False for bytes that this user did not seal here (another user or
    // machine), that were cut or changed; `plain` is then empty.
    virtual bool Unseal(const std::string& sealed, std::string& plain) const = 0;
};

// The system's sealer for the user running the program. A system without
// one seals nothing: what would be kept sealed is not kept.
const DataSealer& UserDataSealer();
