#include "tarnlib/cmdline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct CommandLineCase {
  std::vector<std::string> params;
  int mode;
  std::string args;
};

// The parameters as the system hands them over, already split.
const CommandLineCase kCases[] = {
    {{}, 0, ""},
    {{"-p", "C:\\Games\\EverQuest"}, 3, "C:\\Games\\EverQuest"},
    {{"/P", "C:\\Games\\EverQuest"}, 3, "C:\\Games\\EverQuest"},
    {{"-p", "C:\\Program Files\\Games"}, 3, "C:\\Program Files\\Games"},
    {{"-p", "C:\\Program", "Files\\Games"}, 3, "C:\\Program Files\\Games"},
    {{"-p"}, 255, "-p"},
    {{"-p", ""}, 255, "-p"},
    {{"-pC:\\Games"}, 255, "-pC:\\Games"},
    {{"-t"}, 2, ""},
    {{"/T"}, 2, ""},
    {{"-t", "x"}, 255, "-t x"},
    {{"-tx"}, 255, "-tx"},
    {{"-?"}, 1, ""},
    {{"/?"}, 1, ""},
    {{"-?", "x"}, 255, "-? x"},
    {{"C:\\Games\\EverQuest"}, 255, "C:\\Games\\EverQuest"},
    {{"-x"}, 255, "-x"},
    {{"-"}, 255, "-"},
    // Blanks and control characters around the whole line and the folder go.
    {{" \t-p ", " \x01 x \r"}, 3, "x"},
    {{"", "\n"}, 0, ""},
    // Bytes above 127 are characters of the code page, not blanks.
    {{"-p", "\xE9\xA0"}, 3, "\xE9\xA0"},
};

TEST(ParseCommandLine, Table) {
  for (const CommandLineCase& c : kCases) {
    std::string shown;
    for (const std::string& p : c.params) shown += "[" + p + "]";
    tarn::StartMode = 77;
    tarn::CommandArgs = "left over";
    tarn::ParseCommandLine(c.params);
    EXPECT_EQ(tarn::StartMode, c.mode) << shown;
    EXPECT_EQ(tarn::CommandArgs, c.args) << shown;
  }
}

TEST(ParseCommandLine, FolderKeepsAtMost255CharactersThenTrimmed) {
  // Character 255 of the folder is a blank, so the cut leaves a trailing blank
  // that the trimming then removes.
  std::string folder = std::string(254, 'a') + " " + std::string(45, 'b');
  tarn::ParseCommandLine({"-p", folder});
  EXPECT_EQ(tarn::StartMode, 3);
  EXPECT_EQ(tarn::CommandArgs, std::string(254, 'a'));

  std::string longFolder(300, 'c');
  tarn::ParseCommandLine({"-P", longFolder});
  EXPECT_EQ(tarn::CommandArgs, std::string(255, 'c'));
}

TEST(ParseCommandLine, UnknownLineIsKeptWhole) {
  std::string text(300, 'd');
  tarn::ParseCommandLine({text});
  EXPECT_EQ(tarn::StartMode, 255);
  EXPECT_EQ(tarn::CommandArgs, text);
}

}  // namespace
