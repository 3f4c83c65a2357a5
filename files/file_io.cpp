#include "files/file_io.h"

#include <algorithm>
#include <cstdio>

#include "platform/file_system.h"

namespace {

// Unbuffered, so that the bytes go out in one write call.
bool WriteAll(const std::string& path, const char* mode, const std::string& bytes) {
    std::FILE* file = OpenFile(path, mode);
    if (file == nullptr) {
        return false;
    }
    std::setvbuf(file, nullptr, _IONBF, 0);
    const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const bool closed = std::fclose(file) == 0;
    return written && closed;
}

}  // namespace

bool WriteWholeFile(const std::string& path, const std::string& bytes) { return WriteAll(path, "wb", bytes); }

bool ReplaceWholeFile(const std::string& path, const std::string& bytes, const std::string& tempSuffix) {
    const std::string temp = path + tempSuffix;
    if (WriteWholeFile(temp, bytes) && MoveFileOver(temp, path)) {
        return true;
    }
    RemoveFile(temp);
    return false;
}

bool AppendToFile(const std::string& path, const std::string& bytes) { return WriteAll(path, "ab", bytes); }

bool ReadFilePart(const std::string& path, std::size_t offset, std::size_t most, std::string& bytes,
                  std::size_t& fileSize) {
    bytes.clear();
    std::FILE* file = OpenFile(path, "rb");
    if (file == nullptr) {
        return false;
    }
    const long end = std::fseek(file, 0, SEEK_END) == 0 ? std::ftell(file) : -1;
    bool ok = end >= 0;
    fileSize = ok ? std::size_t(end) : 0;
    if (ok && offset < fileSize && most > 0) {
        bytes.resize(std::min(most, fileSize - offset));
        ok = std::fseek(file, long(offset), SEEK_SET) == 0 &&
             std::fread(&bytes[0], 1, bytes.size(), file) == bytes.size();
    }
    std::fclose(file);
    if (!ok) {
        bytes.clear();
    }
    return ok;
}

bool ReadWholeFile(const std::string& path, std::string& bytes) {
    bytes.clear();
    std::FILE* file = OpenFile(path, "rb");
    if (file == nullptr) {
        return false;
    }
    char buffer[65536];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        bytes.append(buffer, n);
    }
    const bool ok = std::ferror(file) == 0;
    std::fclose(file);
    if (!ok) {
        bytes.clear();
    }
    return ok;
}
