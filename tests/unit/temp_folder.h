/*
 * Gives the program a unique, newly made folder for as long as one object lives. The destructor
 * resets the override to an empty string, not to the folder set before, so two objects must not
 * overlap.
 */
#pragma once
// A fresh program folder in the system's temp folder for one test; removed
// afterwards.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "files/file_io.h"
#include "files/program_folder.h"

class TempProgramFolder {
public:
    TempProgramFolder() {
        // mkdtemp writes over the six X's in place, so they must end a writable buffer.
        std::string pattern = (std::filesystem::temp_directory_path() / "vesk-test-XXXXXX").string();
        path_ = mkdtemp(pattern.data());
        OverrideProgramFolder(path_);
    }
    ~TempProgramFolder() {
        OverrideProgramFolder(std::string());
        // With an error code, remove_all reports a failure here instead of throwing from the
        // destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    std::string File(const std::string& name) const { return path_ + "/" + name; }
    std::string Read(const std::string& name) const {
        std::string bytes;
        ReadWholeFile(File(name), bytes);
        return bytes;
    }
    bool Exists(const std::string& name) const { return std::filesystem::exists(File(name)); }
    void Write(const std::string& name, const std::string& bytes) const { WriteWholeFile(File(name), bytes); }
    void MakeFolder(const std::string& name) const { std::filesystem::create_directories(File(name)); }

private:
    std::string path_;
};
