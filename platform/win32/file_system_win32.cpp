#include "platform/file_system.h"

#include <windows.h>

#include <vector>

#include "text/gb18030.h"

namespace {

// Files are opened by their UTF-16 names, so that a folder whose name the
// system's code page cannot hold still works.
std::wstring Wide(const std::string& path) { return Gb18030ToWide(path); }

}  // namespace

std::string ExecutablePath() {
    std::vector<wchar_t> buffer(32768, L'\0');  // the longest path Windows has
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), DWORD(buffer.size()));
    return WideToGb18030(std::wstring_view(buffer.data(), length < buffer.size() ? length : 0));
}

std::FILE* OpenFile(const std::string& path, const char* mode) {
    return _wfopen(Wide(path).c_str(), Gb18030ToWide(mode).c_str());
}

bool MakeDirectory(const std::string& path) {
    if (CreateDirectoryW(Wide(path).c_str(), nullptr)) {
        return true;
    }
    const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool RemoveFile(const std::string& path) { return DeleteFileW(Wide(path).c_str()) != 0; }

bool MoveFileOver(const std::string& from, const std::string& to) {
    // A reader that has the old file open for a moment (the list reads a head
    // image whole, then closes it) makes the replace fail: try a few times.
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (MoveFileExW(Wide(from).c_str(), Wide(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            return true;
        }
        Sleep(10);
    }
    return false;
}

std::vector<std::string> FilesInFolder(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW found{};
    HANDLE find = FindFirstFileW(Wide(folder + "\\*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) {
        return names;
    }
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
            names.push_back(WideToGb18030(found.cFileName));
        }
    } while (FindNextFileW(find, &found));
    FindClose(find);
    return names;
}
