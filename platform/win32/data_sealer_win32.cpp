#include "platform/data_sealer.h"

#include <windows.h>
#include <wincrypt.h>

namespace {

// Bound to this program: another program of the same user that asks the
// system to open the file without these bytes is refused.
const char kEntropy[] = "Vesk/qinglan saved sign-in 1";

// The program's entropy and this installation's machine id. Windows binds
// sealed bytes to the user's own key; Wine derives that key from the user
// name alone, so a file copied to another machine of a user of the same
// name would open there. The machine id (each installation has its own)
// keeps it to this one. Without an id the program's entropy stands alone.
std::string Entropy() {
    static const std::string entropy = [] {
        std::string bytes = kEntropy;
        wchar_t id[64] = {};
        DWORD size = sizeof id;
        if (RegGetValueW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Cryptography", L"MachineGuid",
                         RRF_RT_REG_SZ | RRF_SUBKEY_WOW6464KEY, nullptr, id, &size) == ERROR_SUCCESS) {
            bytes.append(reinterpret_cast<const char*>(id), size);
        }
        return bytes;
    }();
    return entropy;
}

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
        const std::string bound = Entropy();
        DATA_BLOB in = BlobOf(plain.data(), plain.size());
        DATA_BLOB entropy = BlobOf(bound.data(), bound.size());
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
        const std::string bound = Entropy();
        DATA_BLOB in = BlobOf(sealed.data(), sealed.size());
        DATA_BLOB entropy = BlobOf(bound.data(), bound.size());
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
