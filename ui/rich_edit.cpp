#include "ui/rich_edit.h"

#include "text/emoji.h"
#include "ui/emoji_font.h"

namespace {

// The first library that loads, kept for the whole run, and its class.
const wchar_t* LoadedControlClass() {
    static const wchar_t* const name = [] {
        if (LoadLibraryW(L"msftedit.dll") != nullptr) {
            return MSFTEDIT_CLASS;
        }
        return LoadLibraryW(L"riched20.dll") != nullptr ? RICHEDIT_CLASSW : nullptr;
    }();
    return name;
}

}  // namespace

bool CRichEditCtrl::InitRichEdit() { return LoadedControlClass() != nullptr; }

const wchar_t* CRichEditCtrl::ControlClass() { return LoadedControlClass(); }

bool CRichEditCtrl::Create(DWORD style, const RECT& rect, HWND parent, int id) {
    const wchar_t* controlClass = ControlClass();
    if (controlClass == nullptr || !CreateControl(controlClass, style, rect, parent, id)) {
        return false;
    }
    // Left at its default the control takes 32,767 characters and then
    // refuses more text without a word: a long history would stop growing.
    SendMessage(EM_EXLIMITTEXT, 0, kTextLimit);
    // A control that does not know the option keeps drawing as before.
    SendMessage(EM_SETTYPOGRAPHYOPTIONS, TO_ADVANCEDTYPOGRAPHY, TO_ADVANCEDTYPOGRAPHY);
    return true;
}

void CRichEditCtrl::ReplaceSelInFormat(const std::string& text, CHARFORMATW format) {
    const std::wstring wide = Gb18030ToWide(text);
    const std::wstring& emojiFace = EmojiFontFace();
    const std::wstring textFace = format.szFaceName;
    // Runs of emoji and of other text, each put in with its face; a surrogate
    // pair is one character.
    std::size_t runStart = 0;
    bool runIsEmoji = false;
    const auto put = [&](std::size_t end) {
        if (end == runStart) {
            return;
        }
        const std::wstring& face = runIsEmoji && !emojiFace.empty() ? emojiFace : textFace;
        lstrcpynW(format.szFaceName, face.c_str(), LF_FACESIZE);
        SetSelectionCharFormat(format);
        SendMessage(EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(wide.substr(runStart, end - runStart).c_str()));
        runStart = end;
    };
    for (std::size_t at = 0; at < wide.size();) {
        char32_t c = wide[at];
        std::size_t length = 1;
        if (c >= 0xD800 && c <= 0xDBFF && at + 1 < wide.size() && wide[at + 1] >= 0xDC00 && wide[at + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (char32_t(wide[at + 1]) - 0xDC00);
            length = 2;
        }
        const bool emoji = IsEmojiCodePoint(c);
        if (emoji != runIsEmoji) {
            put(at);
            runIsEmoji = emoji;
        }
        at += length;
    }
    put(wide.size());
}
