#pragma once
// The folder of the running executable, ending with the path separator.
// Every file and folder of the program is built from it.
#include <string>

std::string ProgramFolder();

// Points ProgramFolder() somewhere else (tests only); an empty text restores
// the executable's folder.
void OverrideProgramFolder(const std::string& folder);

// program folder + name
std::string InProgramFolder(const std::string& name);
