#include "tarnlib/cmdline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using enum tarn::Start;

struct CommandLineCase {
  std::vector<std::string> params;
  tarn::Start mode;
  std::string args;
};

// The parameters as the system hands them over, already split.
const CommandLineCase kCases[] = {
    {{}, Plain, ""},
    {{"-p", "C:\\Games\\EverQuest"}, GivenFolder, "C:\\Games\\EverQuest"},
    {{"/P", "C:\\Games\\EverQuest"}, GivenFolder, "C:\\Games\\EverQuest"},
    {{"-p", "C:\\Program Files\\Games"}, GivenFolder, "C:\\Program Files\\Games"},
    {{"-p", "C:\\Program", "Files\\Games"}, GivenFolder, "C:\\Program Files\\Games"},
    {{"-p"}, Unrecognised, "-p"},
    {{"-p", ""}, Unrecognised, "-p"},
    {{"-pC:\\Games"}, Unrecognised, "-pC:\\Games"},
    {{"-t"}, TestServer, ""},
    {{"/T"}, TestServer, ""},
    {{"-t", "x"}, Unrecognised, "-t x"},
    {{"-tx"}, Unrecognised, "-tx"},
    {{"-?"}, Help, ""},
    {{"/?"}, Help, ""},
    {{"-?", "x"}, Unrecognised, "-? x"},
    {{"C:\\Games\\EverQuest"}, Unrecognised, "C:\\Games\\EverQuest"},
    {{"-x"}, Unrecognised, "-x"},
    {{"-"}, Unrecognised, "-"},
    // Blanks and control characters around the whole line and the folder go.
    {{" \t-p ", " \x01 x \r"}, GivenFolder, "x"},
    {{"", "\n"}, Plain, ""},
    // Bytes above 127 are characters of the code page, not blanks.
    {{"-p", "\xE9\xA0"}, GivenFolder, "\xE9\xA0"},
};

TEST(ParseCommandLine, Table) {
  for (const CommandLineCase& c : kCases) {
    std::string shown;
    for (const std::string& p : c.params) shown += "[" + p + "]";
    tarn::StartMode = static_cast<tarn::Start>(77);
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
  EXPECT_EQ(tarn::StartMode, tarn::Start::GivenFolder);
  EXPECT_EQ(tarn::CommandArgs, std::string(254, 'a'));

  std::string longFolder(300, 'c');
  tarn::ParseCommandLine({"-P", longFolder});
  EXPECT_EQ(tarn::CommandArgs, std::string(255, 'c'));
}

TEST(ParseCommandLine, UnknownLineIsKeptWhole) {
  std::string text(300, 'd');
  tarn::ParseCommandLine({text});
  EXPECT_EQ(tarn::StartMode, tarn::Start::Unrecognised);
  EXPECT_EQ(tarn::CommandArgs, text);
}

}  // namespace
