#include "files/program_folder.h"

#include <mutex>

#include "platform/file_system.h"

namespace {
std::mutex overrideLock;
std::string overrideFolder;
}  // namespace

std::string ProgramFolder() {
    {
        std::lock_guard<std::mutex> guard(overrideLock);
        if (!overrideFolder.empty()) {
            return overrideFolder;
        }
    }
    const std::string path = ExecutablePath();
    const std::size_t cut = path.find_last_of(kPathSeparator);
    return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

void OverrideProgramFolder(const std::string& folder) {
    std::lock_guard<std::mutex> guard(overrideLock);
    overrideFolder = folder;
    if (!overrideFolder.empty() && overrideFolder.back() != kPathSeparator) {
        overrideFolder.push_back(kPathSeparator);
    }
}

std::string InProgramFolder(const std::string& name) { return ProgramFolder() + name; }
