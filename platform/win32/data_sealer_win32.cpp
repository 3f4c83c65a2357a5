#include "platform/data_sealer.h"

#include <windows.h>
#include <wincrypt.h>

namespace {

// Bound to this program: another program of the same user that asks the
// system to open the file without these bytes is refused.
const char kEntropy[] = "Vesk/qinglan saved sign-in 1";

// Points at the bytes, which must outlive the blob.
DATA_BLOB BlobOf(const char* bytes, std::size_t size) {
    DATA_BLOB blob;
    blob.cbData = static_cast<DWORD>(size);
    blob.pbData = reinterpret_cast<BYTE*>(const_cast<char*>(bytes));
    return blob;
}

// Takes the system's output and frees it.
std::string Taken(DATA_BLOB& out) {
    std::string bytes(reinterpret_cast<const char*>(out.pbData), out.cbData);
    LocalFree(out.pbData);
    return bytes;
}

class UserScopeSealer final : public DataSealer {
public:
    bool Seal(const std::string& plain, std::string& sealed) const override {
        sealed.clear();
        if (plain.size() > MAXDWORD) return false;
        DATA_BLOB in = BlobOf(plain.data(), plain.size());
        DATA_BLOB entropy = BlobOf(kEntropy, sizeof kEntropy - 1);
        DATA_BLOB out{};
        if (!CryptProtectData(&in, L"Vesk", &entropy, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)) {
            return false;
        }
        sealed = Taken(out);
        return true;
    }

    bool Unseal(const std::string& sealed, std::string& plain) const override {
        plain.clear();
        if (sealed.empty() || sealed.size() > MAXDWORD) return false;
        DATA_BLOB in = BlobOf(sealed.data(), sealed.size());
        DATA_BLOB entropy = BlobOf(kEntropy, sizeof kEntropy - 1);
        DATA_BLOB out{};
        if (!CryptUnprotectData(&in, nullptr, &entropy, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)) {
            return false;
        }
        plain = Taken(out);
        return true;
    }
};

}  // namespace

const DataSealer& UserDataSealer() {
    static const UserScopeSealer sealer;
    return sealer;
}
