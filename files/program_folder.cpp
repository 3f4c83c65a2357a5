#include "files/program_folder.h"

#include <mutex>

#include "files/file_io.h"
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

namespace {

// A file of the program's own name, so that it cannot be one of the user's.
const char kTrialFile[] = "vesk-write-check.tmp";

bool TakesAFile(const std::string& folder) {
    std::string path = folder;
    if (path.empty() || path.back() != kPathSeparator) {
        path.push_back(kPathSeparator);
    }
    path += kTrialFile;
    const bool written = WriteWholeFile(path, "vesk");
    return RemoveFile(path) && written;
}

}  // namespace

std::string ProgramFolderProblem(const std::vector<std::string>& subfolders) {
    std::string unwritable;
    if (!TakesAFile(ProgramFolder())) {
        unwritable = ProgramFolder();
    }
    for (std::size_t i = 0; i < subfolders.size() && unwritable.empty(); ++i) {
        if (!MakeDirectory(subfolders[i]) || !TakesAFile(subfolders[i])) {
            unwritable = subfolders[i];
        }
    }
    if (unwritable.empty()) {
        return {};
    }
    return "青岚不能在这个文件夹里写入文件：\r\n\r\n    " + unwritable +
           "\r\n\r\n青岚把登录二维码、联系人列表、头像和聊天记录都存在 vesk.exe 所在的文件夹里，"
           "这个文件夹必须可以写入。请把 vesk.exe（和 vesk.ini）放到一个可以写入的文件夹里（例如 D:\\青岚），"
           "或者取消这个文件夹的只读设置，然后再启动青岚。\r\n\r\n青岚现在退出，没有连接服务。";
}
