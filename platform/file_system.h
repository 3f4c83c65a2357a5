#pragma once
// The few file-system operations the core needs. Paths are the program's
// text (GB18030), whatever the system's code page; Windows gets them as
// UTF-16.
#include <cstdio>
#include <string>
#include <vector>

#ifdef _WIN32
constexpr char kPathSeparator = '\\';
#else
constexpr char kPathSeparator = '/';
#endif

// Full path of the running executable.
std::string ExecutablePath();
// std::fopen for a path of the program's text; nullptr when it cannot be opened.
std::FILE* OpenFile(const std::string& path, const char* mode);
// Creates a folder; an existing folder is fine. True when the folder exists afterwards.
bool MakeDirectory(const std::string& path);
// Removes a file if it can; the result says whether it did.
bool RemoveFile(const std::string& path);
// Moves a file over another in one step, replacing it: a reader sees the old
// file or the new one, never a part of either.
bool MoveFileOver(const std::string& from, const std::string& to);
// The names of the plain files in a folder (no folders), in no set order;
// none when it cannot be read.
std::vector<std::string> FilesInFolder(const std::string& folder);
