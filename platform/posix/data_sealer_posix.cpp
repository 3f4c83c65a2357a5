#include "platform/data_sealer.h"

namespace {

// No per-user protection here: nothing is sealed, so nothing secret is kept.
class NoSealer final : public DataSealer {
public:
    bool Seal(const std::string&, std::string& sealed) const override {
        sealed.clear();
        return false;
    }
    bool Unseal(const std::string&, std::string& plain) const override {
        plain.clear();
        return false;
    }
};

}  // namespace

const DataSealer& UserDataSealer() {
    static const NoSealer sealer;
    return sealer;
}
