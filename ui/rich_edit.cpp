#include "ui/rich_edit.h"

#include <algorithm>
#include <string_view>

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

// Hands the control the next bytes of the document.
DWORD CALLBACK ReadRtf(DWORD_PTR cookie, LPBYTE buffer, LONG most, LONG* given) {
    auto* rest = reinterpret_cast<std::string_view*>(cookie);
    const std::size_t n = std::min(rest->size(), std::size_t(most));
    std::copy_n(rest->data(), n, buffer);
    rest->remove_prefix(n);
    *given = LONG(n);
    return 0;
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

std::string CRichEditCtrl::SelectionAsRtf() const {
    std::string rtf;
    EDITSTREAM stream{reinterpret_cast<DWORD_PTR>(&rtf), 0, [](DWORD_PTR cookie, LPBYTE bytes, LONG count, LONG* done) -> DWORD {
        reinterpret_cast<std::string*>(cookie)->append(reinterpret_cast<const char*>(bytes), std::size_t(count));
        *done = count;
        return 0;
    }};
    SendMessage(EM_STREAMOUT, SF_RTF | SFF_SELECTION, reinterpret_cast<LPARAM>(&stream));
    return stream.dwError == 0 ? rtf : std::string();
}

bool CRichEditCtrl::ReplaceSelWithRtf(const std::string& rtf) {
    std::string_view rest(rtf);
    EDITSTREAM stream{reinterpret_cast<DWORD_PTR>(&rest), 0, &ReadRtf};
    SendMessage(EM_STREAMIN, SF_RTF | SFF_SELECTION, reinterpret_cast<LPARAM>(&stream));
    return stream.dwError == 0 && rest.empty();
}
