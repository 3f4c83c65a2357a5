#pragma once
// The few file-system operations the core needs beyond the C runtime's files.
// Paths are narrow strings in the local code page.
#include <string>

#ifdef _WIN32
constexpr char kPathSeparator = '\\';
#else
constexpr char kPathSeparator = '/';
#endif

// Full path of the running executable.
std::string ExecutablePath();
// Creates a folder; an existing folder is fine. True when the folder exists afterwards.
bool MakeDirectory(const std::string& path);
// Removes a file if it can; the result says whether it did.
bool RemoveFile(const std::string& path);
// Moves a file over another in one step, replacing it: a reader sees the old
// file or the new one, never a part of either.
bool MoveFileOver(const std::string& from, const std::string& to);
