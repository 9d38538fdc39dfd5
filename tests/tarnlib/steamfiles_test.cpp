// Steam's library list and manifests as read for the game: only a folder
// inside the library is ever taken from a manifest.
#ifndef _WIN32
#include "tarnlib/steamfiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The values go in unescaped, so a quote or backslash in an argument would change the structure of
// the text. A NUL inside `dir` survives, as std::string carries its length.
std::string Manifest(const std::string& id, const std::string& name, const std::string& dir) {
  return "\"AppState\"\n{\n\t\"appid\"\t\t\"" + id + "\"\n\t\"name\"\t\t\"" + name +
         "\"\n\t\"installdir\"\t\t\"" + dir + "\"\n}\n";
}

TEST(SteamFiles, TakesOnlyAnEverQuestFolderInsideTheLibrary) {
  struct Case {
    const char* what;
    std::string acf;
    const char* dir;  // nullptr: no game taken
  };
  // The NUL case passes length 12 by hand (9 letters, the NUL, two dots); without it the literal
  // would end at the NUL and be a plain, valid "EverQuest".
  const Case cases[] = {
      {"the game", Manifest("205710", "EverQuest", "EverQuest"), "EverQuest"},
      {"named by its folder only", Manifest("1", "Test", "everquest-test"), "everquest-test"},
      {"another game", Manifest("440", "Team Fortress 2", "Team Fortress 2"), nullptr},
      {"an id that is not a number", Manifest("20x", "EverQuest", "EverQuest"), nullptr},
      {"no folder", Manifest("205710", "EverQuest", ""), nullptr},
      {"the library itself", Manifest("205710", "EverQuest", "."), nullptr},
      {"the folder above", Manifest("205710", "EverQuest", ".."), nullptr},
      {"a path up", Manifest("205710", "EverQuest", "../../EverQuest"), nullptr},
      {"an absolute path", Manifest("205710", "EverQuest", "/home/x/EverQuest"), nullptr},
      {"a NUL that would cut the path",
       Manifest("205710", "EverQuest", std::string("EverQuest\0..", 12)), nullptr},
      {"keys deeper than the app's own",
       "\"AppState\"\n{\n\"x\"\n{\n\"appid\" \"205710\"\n\"installdir\" \"EverQuest\"\n}\n}\n",
       nullptr},
      {"cut off in a value", "\"AppState\"\n{\n\"appid\" \"205710\"\n\"installdir\" \"EverQu",
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto game = tarn::wine::EverQuestOfManifest(c.acf);
    // A mismatch ends the test here, so below this line a filled `game` means `c.dir` is not
    // nullptr.
    ASSERT_EQ(game.has_value(), c.dir != nullptr);
    if (game) {
      EXPECT_EQ(game->installDir, c.dir);
    }
  }
}

TEST(SteamFiles, LibraryPathsOfBothLayouts) {
  // Here each numbered entry is a block with its own "path". The file's doubled backslash comes
  // back as one: /mnt/games\Steam.
  EXPECT_EQ(tarn::wine::LibraryPaths("\"libraryfolders\"\n{\n\t\"0\"\n\t{\n\t\t\"path\"\t\t"
                                     "\"/home/x/.local/share/Steam\"\n\t}\n\t\"1\"\n\t{\n\t\t"
                                     "\"path\"\t\t\"/mnt/games\\\\Steam\"\n\t}\n}\n"),
            (std::vector<std::string>{"/home/x/.local/share/Steam", "/mnt/games\\Steam"}));
  // Here the number's value is the path itself. "TimeNextStatsReport" also has a plain value, "1",
  // but its key is no number, so it must not turn up as a library.
  EXPECT_EQ(tarn::wine::LibraryPaths("\"LibraryFolders\"\n{\n\t\"TimeNextStatsReport\"\t\"1\"\n"
                                     "\t\"1\"\t\t\"/mnt/old\"\n}\n"),
            (std::vector<std::string>{"/mnt/old"}));
  EXPECT_TRUE(tarn::wine::LibraryPaths("// only a comment").empty());
}

}  // namespace
#endif
