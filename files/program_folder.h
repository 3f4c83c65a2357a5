#pragma once
// The folder of the running executable, ending with the path separator.
// Every file and folder of the program is built from it.
#include <string>
#include <vector>

std::string ProgramFolder();

// Points ProgramFolder() somewhere else (tests only); an empty text restores
// the executable's folder.
void OverrideProgramFolder(const std::string& folder);

// program folder + name
std::string InProgramFolder(const std::string& name);

// What keeps the program from keeping its files: empty when a file can be
// made, and removed again, in the program folder and in each of `subfolders`
// (full paths, each made first when it is missing); otherwise a message for
// the user naming the first folder that takes none. Without it the program
// would retry its first step for ever, and what came in would be lost.
std::string ProgramFolderProblem(const std::vector<std::string>& subfolders);
