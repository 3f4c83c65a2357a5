/*
 * Tries the candidate faces in order of preference and keeps the first one GDI can enumerate; the
 * static keeps the answer, even an empty one, for later calls.
 */
#include "ui/emoji_font.h"

#include <windows.h>

namespace {

bool IsInstalled(const wchar_t* face) {
    LOGFONTW wanted{};
    // With this character set the enumeration matches the face name in any character set.
    wanted.lfCharSet = DEFAULT_CHARSET;
    lstrcpynW(wanted.lfFaceName, face, LF_FACESIZE);
    bool found = false;
    HDC screen = GetDC(nullptr);
    EnumFontFamiliesExW(
        screen, &wanted,
        [](const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) -> int {
            *reinterpret_cast<bool*>(found) = true;
            // One match is enough; zero stops the enumeration.
            return 0;
        },
        reinterpret_cast<LPARAM>(&found), 0);
    ReleaseDC(nullptr, screen);
    return found;
}

}  // namespace

const std::wstring& EmojiFontFace() {
    static const std::wstring face = [] {
        for (const wchar_t* candidate : {L"Segoe UI Emoji", L"Segoe UI Symbol", L"Symbola"}) {
            if (IsInstalled(candidate)) {
                return std::wstring(candidate);
            }
        }
        return std::wstring();
    }();
    return face;
}
