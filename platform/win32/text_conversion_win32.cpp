#include "platform/text_conversion.h"

#include <windows.h>

#include <vector>

namespace {

// Through UTF-16, as the platform does it: ask for the length, then convert.
// The extra unit and byte keep both buffers zero-terminated whatever the
// platform reports.
void Convert(std::string& text, UINT fromCodePage, UINT toCodePage) {
    const int wideLength = MultiByteToWideChar(fromCodePage, 0, text.c_str(), -1, nullptr, 0);
    std::vector<wchar_t> wide(static_cast<std::size_t>(wideLength > 0 ? wideLength : 0) + 1, L'\0');
    if (wideLength > 0) {
        MultiByteToWideChar(fromCodePage, 0, text.c_str(), -1, wide.data(), wideLength);
    }
    const int narrowLength =
        WideCharToMultiByte(toCodePage, 0, wide.data(), -1, nullptr, 0, nullptr, nullptr);
    std::vector<char> narrow(static_cast<std::size_t>(narrowLength > 0 ? narrowLength : 0) + 1, '\0');
    if (narrowLength > 0) {
        WideCharToMultiByte(toCodePage, 0, wide.data(), -1, narrow.data(), narrowLength, nullptr,
                            nullptr);
    }
    text.assign(narrow.data());
}

}  // namespace

void Utf8ToLocal(std::string& text) { Convert(text, CP_UTF8, CP_ACP); }

void LocalToUtf8(std::string& text) { Convert(text, CP_ACP, CP_UTF8); }
