#include "files/program_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "temp_folder.h"

namespace {

bool Holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

TEST(ProgramFolder, AWritableFolderIsFineAndKeepsNothingOfTheTrial) {
    TempProgramFolder folder;
    folder.MakeFolder("chat");
    EXPECT_EQ(ProgramFolderProblem({folder.File("chat"), folder.File("heads")}), "");
    EXPECT_TRUE(std::filesystem::is_directory(folder.File("heads")));  // made when missing
    for (const char* trial : {"vesk-write-check.tmp", "chat/vesk-write-check.tmp", "heads/vesk-write-check.tmp"}) {
        EXPECT_FALSE(folder.Exists(trial)) << trial;
    }
}

// Each folder the program writes in is tried; the message names the first
// that takes no file.
TEST(ProgramFolder, AFolderThatTakesNoFileIsNamed) {
    {
        TempProgramFolder folder;
        folder.Write("chat", "a file where the folder should be");
        const std::string problem = ProgramFolderProblem({folder.File("chat"), folder.File("heads")});
        EXPECT_TRUE(Holds(problem, folder.File("chat"))) << problem;
        EXPECT_TRUE(Holds(problem, "不能在这个文件夹里写入文件")) << problem;
        EXPECT_EQ(folder.Read("chat"), "a file where the folder should be");
    }
    {
        TempProgramFolder folder;
        const std::string gone = folder.File("moved-away");
        OverrideProgramFolder(gone);
        const std::string problem = ProgramFolderProblem({gone + "/chat"});
        EXPECT_TRUE(Holds(problem, gone)) << problem;
        EXPECT_FALSE(Holds(problem, gone + "/chat")) << "the program folder itself comes first";
    }
}
