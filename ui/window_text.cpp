#include "ui/window_text.h"

#include <algorithm>
#include <vector>

std::string WindowText(HWND window) {
    const LRESULT length = ::SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
    if (length <= 0) {
        return std::string();
    }
    // A rich edit counts a line break as one character and gives it back as
    // CR LF: room for two units per character.
    std::vector<wchar_t> buffer(std::size_t(length) * 2 + 1, L'\0');
    const LRESULT copied = ::SendMessageW(window, WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()));
    return WideToGb18030(std::wstring_view(buffer.data(), std::size_t(copied > 0 ? copied : 0)));
}

void SetWindowTextOf(HWND window, const std::string& text) { ::SetWindowTextW(window, Gb18030ToWide(text).c_str()); }

void SetDlgItemTextOf(HWND dialog, int id, const std::string& text) {
    ::SetDlgItemTextW(dialog, id, Gb18030ToWide(text).c_str());
}

int MessageBoxText(HWND owner, const std::string& text, const std::string& caption, UINT type) {
    return ::MessageBoxW(owner, Gb18030ToWide(text).c_str(), Gb18030ToWide(caption).c_str(), type);
}

bool AppendMenuText(HMENU menu, UINT flags, UINT_PTR id, const std::string& text) {
    return ::AppendMenuW(menu, flags, id, Gb18030ToWide(text).c_str()) != 0;
}

void CopyToWideField(wchar_t* field, std::size_t capacity, const std::string& text) {
    if (capacity == 0) {
        return;
    }
    const std::wstring wide = Gb18030ToWide(text);
    std::size_t length = std::min(wide.size(), capacity - 1);
    // A high surrogate at the cut would leave half a character.
    if (length > 0 && length < wide.size() && wide[length - 1] >= 0xD800 && wide[length - 1] <= 0xDBFF) {
        --length;
    }
    wide.copy(field, length);
    field[length] = L'\0';
}
