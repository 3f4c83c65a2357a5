#pragma once
// A fresh program folder (with its "chat" folder) in the temporary folder for
// one test; removed afterwards.
#include <windows.h>

#include <filesystem>
#include <string>

#include "protocol/file_io.h"
#include "protocol/program_folder.h"

class CTempProgramFolder {
public:
    CTempProgramFolder() {
        char temp[MAX_PATH] = {};
        GetTempPathA(MAX_PATH, temp);
        static int serial = 0;
        m_path = std::string(temp) + "vesk-app-" + std::to_string(GetCurrentProcessId()) + "-" +
                 std::to_string(++serial) + "\\";
        CreateDirectoryA(m_path.c_str(), nullptr);
        CreateDirectoryA((m_path + "chat").c_str(), nullptr);
        OverrideProgramFolder(m_path);
    }
    ~CTempProgramFolder() {
        OverrideProgramFolder(std::string());
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    std::string File(const std::string& name) const { return m_path + name; }
    bool Exists(const std::string& name) const { return GetFileAttributesA(File(name).c_str()) != INVALID_FILE_ATTRIBUTES; }
    void Write(const std::string& name, const std::string& bytes) const { WriteWholeFile(File(name), bytes); }
    std::string Read(const std::string& name) const {
        std::string bytes;
        ReadWholeFile(File(name), bytes);
        return bytes;
    }

private:
    std::string m_path;
};
