// trust_ca.exe CERTIFICATE: makes the Wine prefix (or Windows machine) it runs
// in trust a certificate authority, by adding its certificate (PEM or DER) to
// the LocalMachine ROOT store. Adding it again changes nothing.
#include <windows.h>
#include <wincrypt.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::vector<BYTE> ReadFileBytes(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<BYTE>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// DER bytes of a PEM or DER certificate file; empty when it is neither.
std::vector<BYTE> ToDer(const std::vector<BYTE>& file) {
    const std::string text(file.begin(), file.end());
    if (text.find("-----BEGIN CERTIFICATE-----") == std::string::npos) return file;
    DWORD size = 0;
    if (!CryptStringToBinaryA(text.c_str(), static_cast<DWORD>(text.size()), CRYPT_STRING_BASE64HEADER,
                              nullptr, &size, nullptr, nullptr)) {
        return {};
    }
    std::vector<BYTE> der(size);
    if (!CryptStringToBinaryA(text.c_str(), static_cast<DWORD>(text.size()), CRYPT_STRING_BASE64HEADER,
                              der.data(), &size, nullptr, nullptr)) {
        return {};
    }
    der.resize(size);
    return der;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: trust_ca CERTIFICATE(.pem|.der)\n");
        return 2;
    }
    const std::vector<BYTE> der = ToDer(ReadFileBytes(argv[1]));
    if (der.empty()) {
        std::fprintf(stderr, "trust_ca: %s holds no certificate\n", argv[1]);
        return 1;
    }
    HCERTSTORE store = CertOpenStore(CERT_STORE_PROV_SYSTEM_A, 0, 0,
                                     CERT_SYSTEM_STORE_LOCAL_MACHINE, "ROOT");
    if (store == nullptr) {
        std::fprintf(stderr, "trust_ca: cannot open the ROOT store (error %lu)\n", GetLastError());
        return 1;
    }
    const BOOL added = CertAddEncodedCertificateToStore(store, X509_ASN_ENCODING, der.data(),
                                                        static_cast<DWORD>(der.size()),
                                                        CERT_STORE_ADD_USE_EXISTING, nullptr);
    const DWORD error = GetLastError();
    CertCloseStore(store, 0);
    if (!added) {
        std::fprintf(stderr, "trust_ca: cannot add %s (error %lu)\n", argv[1], error);
        return 1;
    }
    std::printf("trust_ca: %s is trusted\n", argv[1]);
    return 0;
}
