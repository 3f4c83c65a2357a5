#pragma once
// A fresh program folder (with its "chat" folder) in the temporary folder for
// one test; removed afterwards. Its name begins with `name` (the program's
// text: any character).
#include <windows.h>

#include <filesystem>
#include <string>

#include "platform/file_system.h"
#include "files/file_io.h"
#include "files/program_folder.h"
#include "text/gb18030.h"

class CTempProgramFolder {
public:
    explicit CTempProgramFolder(const std::string& name = "vesk-app") {
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        static int serial = 0;
        m_path = WideToGb18030(temp) + name + "-" + std::to_string(GetCurrentProcessId()) + "-" +
                 std::to_string(++serial) + "\\";
        MakeDirectory(m_path);
        MakeDirectory(m_path + "chat");
        OverrideProgramFolder(m_path);
    }
    ~CTempProgramFolder() {
        // Replaced first, so the override no longer names this folder while it is being deleted.
        OverrideProgramFolder(std::string());
        // With an error code, remove_all reports a file it cannot delete here instead of throwing
        // out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(std::filesystem::path(Gb18030ToWide(m_path)), ignored);
    }
    std::string File(const std::string& name) const { return m_path + name; }
    bool Exists(const std::string& name) const {
        // Holds for folders too, such as "chat".
        return GetFileAttributesW(Gb18030ToWide(File(name)).c_str()) != INVALID_FILE_ATTRIBUTES;
    }
    void Write(const std::string& name, const std::string& bytes) const { WriteWholeFile(File(name), bytes); }
    std::string Read(const std::string& name) const {
        std::string bytes;
        ReadWholeFile(File(name), bytes);
        return bytes;
    }

private:
    std::string m_path;
};
