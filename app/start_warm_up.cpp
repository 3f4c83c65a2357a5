#include "app/start_warm_up.h"

#include <windows.h>
#include <wincrypt.h>

#include <system_error>
#include <thread>

#include "res/resource.h"
#include "ui/image_file.h"

namespace {

void OpenTrustedRoots() {
    if (HCERTSTORE roots = CertOpenSystemStoreA(0, "ROOT")) {
        CertCloseStore(roots, 0);
    }
}

// Decoding the loading animation's first frame starts GDI+ and loads the
// decoders.
void DecodeOneImage() {
    HMODULE module = GetModuleHandleA(nullptr);
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(IDR_LOADING_GIF), "GIF");
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (bytes) {
        CImageFile image;
        image.LoadFromMemory(bytes, SizeofResource(module, found), CImageFile::Frames::FirstOnly);
    }
}

}  // namespace

void StartWarmUp() {
    try {
        std::thread([] {
            OpenTrustedRoots();  // first: the longest, and the code waits for it
            DecodeOneImage();
        }).detach();
    } catch (const std::system_error&) {
        // Without the thread the same work is done where it is first needed.
    }
}
