#include "gamefiles/listmerge.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gamefiles/listsave.h"

namespace {

using Names = std::vector<std::string>;

TEST(MergeNames, Table) {
  const struct {
    const char* what;
    Names base, shown, current, merged;
  } cases[] = {
      {"the game added, the user added",
       {"Arn", "KELTHARN", "Zed"}, {"Arn", "KELTHARN", "Newbie", "Zed"},
       {"Arn", "Ingame", "KELTHARN", "Zed"}, {"Arn", "Ingame", "KELTHARN", "Newbie", "Zed"}},
      {"the game removed, the user added: the removal stands",
       {"Arn", "KELTHARN", "Zed"}, {"Arn", "KELTHARN", "Newbie", "Zed"},
       {"KELTHARN", "Zed", "Ingame"}, {"Ingame", "KELTHARN", "Newbie", "Zed"}},
      {"the user removed what the game kept", {"Arn", "Zed"}, {"Zed"}, {"Arn", "Zed", "Bob"},
       {"Bob", "Zed"}},
      {"the user re-spelt: the user's spelling", {"arn", "Zed"}, {"ARN", "Zed"},
       {"arn", "Zed"}, {"ARN", "Zed"}},
      {"an edit into another name", {"Arn", "Zed"}, {"Bob", "Zed"}, {"Arn", "Zed", "Cal"},
       {"Bob", "Cal", "Zed"}},
      {"the game re-spelt a name the user left alone", {"arn"}, {"arn"}, {"Arn"}, {"Arn"}},
      {"both added one name in two spellings: the user's", {"Arn"}, {"Arn", "Zed"},
       {"Arn", "ZED"}, {"Arn", "Zed"}},
      {"both removed one name", {"Arn", "Zed"}, {"Zed"}, {"Zed"}, {"Zed"}},
      {"the file emptied: only the user's additions", {"Arn", "Zed"}, {"Arn", "Bob", "Zed"},
       {}, {"Bob"}},
      {"nothing changed on either side", {"Arn"}, {"Arn"}, {"Arn"}, {"Arn"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(gamefiles::MergeNames(c.base, c.shown, c.current), c.merged) << c.what;
}

// A list file holding `lists` as the game writes it, or, with `bytes`
// given, holding exactly those.
gamefiles::ListFileState File(const std::string& name, const gamefiles::ListNames& lists,
                              bool exists = true) {
  platform::FileSnapshot file;
  file.exists = exists;
  if (exists) file.bytes = gamefiles::ListFileText("[Socials]\r\nPage1=x\r\n", lists.friends, lists.ignored);
  return gamefiles::ListFileStateOf(name, name, file);
}
gamefiles::ListFileState FileOf(const std::string& name, const std::string& bytes) {
  platform::FileSnapshot file;
  file.exists = true;
  file.bytes = bytes;
  return gamefiles::ListFileStateOf(name, name, file);
}

gamefiles::LoadedFile Loaded(const gamefiles::ListNames& lists) { return {lists, true, true, true}; }

TEST(PlanSave, UnchangedFilesGetTheShownListsAsTheyStand) {
  // An edit leaves a name out of order; the file gets it where it is shown.
  const gamefiles::ListNames shown{{"Zed", "Arn"}, {"Bob"}};
  const gamefiles::LoadedLists loaded{{"A_x.ini", Loaded({{"Arn", "Cal"}, {"Bob"}})}};
  const auto plan = gamefiles::PlanSave(loaded, shown, {File("A_x.ini", {{"Arn", "Cal"}, {"Bob"}})});
  EXPECT_TRUE(plan.changedFiles.empty());
  EXPECT_EQ(plan.lists, shown);
  EXPECT_FALSE(plan.overLimit);
}

TEST(PlanSave, AServerMergesTheUnionOfItsFiles) {
  // Loaded: A had Arn, B had Bob; the user removed Arn and added Dan.
  const gamefiles::LoadedLists loaded{{"A_x.ini", Loaded({{"Arn"}, {}})},
                                      {"B_x.ini", Loaded({{"Bob"}, {"Ugly"}})}};
  const gamefiles::ListNames shown{{"Bob", "Dan"}, {"Ugly"}};
  // Meanwhile B's file gained Cal and lost its ignored name; A's was deleted,
  // which removes nothing.
  const auto plan = gamefiles::PlanSave(
      loaded, shown, {File("A_x.ini", {}, false), File("B_x.ini", {{"Bob", "Cal"}, {}})});
  EXPECT_EQ(plan.changedFiles, (Names{"B_x.ini"}));
  EXPECT_EQ(plan.vanishedFiles, (Names{"A_x.ini"}));
  EXPECT_EQ(plan.lists.friends, (Names{"Bob", "Cal", "Dan"}));
  EXPECT_TRUE(plan.lists.ignored.empty());
}

TEST(PlanSave, AMergeOverTheLimitIsFlagged) {
  Names many;
  for (int i = 0; i < 99; ++i) many.push_back("Name" + std::to_string(1000 + i));
  Names withNew = many;
  withNew.push_back("Zz");
  const gamefiles::LoadedLists loaded{{"A_x.ini", Loaded({many, {}})}};
  Names current = many;
  current.push_back("Ingame");  // 101 once the user's name comes in
  const auto plan =
      gamefiles::PlanSave(loaded, {withNew, {}}, {File("A_x.ini", {current, {}})});
  EXPECT_TRUE(plan.overLimit);
  EXPECT_EQ(plan.lists.friends.size(), 101u);
}

// Damage tells nothing of the names the user wants: the merge removes no
// shown name because of it, and takes only names the file gained.
TEST(PlanSave, DamagedFilesRemoveNothing) {
  const gamefiles::ListNames base{{"Arn", "Bob"}, {"Ugly"}};
  const std::string whole =
      gamefiles::ListFileText("[Socials]\r\nPage1=x\r\n", {"Arn", "Bob", "Cal"}, {"Ugly"});
  const std::string cutAtCal = whole.substr(0, whole.find("Friend2=") + 9);  // "Friend2=C", cut
  const std::string cutAfterArn = whole.substr(0, whole.find("Ignored0=") + 5);
  const struct {
    const char* what;
    gamefiles::ListFileState now;
    gamefiles::Damage damage;
    Names friends, ignored;  // what the save writes; the user added Dan
  } cases[] = {
      {"vanished", File("A_x.ini", {}, false), gamefiles::Damage::Vanished,
       {"Arn", "Bob", "Dan"}, {"Ugly"}},
      {"emptied", FileOf("A_x.ini", ""), gamefiles::Damage::Emptied, {"Arn", "Bob", "Dan"},
       {"Ugly"}},
      {"cut off in a name: the name cut short is nobody's", FileOf("A_x.ini", cutAtCal),
       gamefiles::Damage::CutOff, {"Arn", "Bob", "Dan"}, {"Ugly"}},
      {"cut off before its ignored list", FileOf("A_x.ini", cutAfterArn),
       gamefiles::Damage::CutOff, {"Arn", "Bob", "Cal", "Dan"}, {"Ugly"}},
      {"its ignored section lost",
       FileOf("A_x.ini", gamefiles::ListFileText("", {"Arn", "Bob"}, {}).substr(
                             0, gamefiles::ListFileText("", {"Arn", "Bob"}, {}).find("[Ignored]"))),
       gamefiles::Damage::Incomplete, {"Arn", "Bob", "Dan"}, {"Ugly"}},
      {"whole, the game removed Bob and Ugly: the removals stand", File("A_x.ini", {{"Arn"}, {}}),
       gamefiles::Damage::None, {"Arn", "Dan"}, {}},
  };
  const gamefiles::LoadedLists loaded{{"A_x.ini", Loaded(base)}};
  for (const auto& c : cases) {
    EXPECT_EQ(gamefiles::DamageOf(&loaded.at("A_x.ini"), c.now), c.damage) << c.what;
    const auto plan = gamefiles::PlanSave(loaded, {{"Arn", "Bob", "Dan"}, {"Ugly"}}, {c.now});
    EXPECT_EQ(plan.lists.friends, c.friends) << c.what;
    EXPECT_EQ(plan.lists.ignored, c.ignored) << c.what;
    EXPECT_EQ(!plan.damagedFiles.empty(), c.damage != gamefiles::Damage::None) << c.what;
  }
}

// A file missing when loaded and still missing is no damage: a character
// the game has not written a list file for yet.
TEST(PlanSave, AFileMissingSinceTheLoadIsNoDamage) {
  const gamefiles::LoadedLists loaded{{"A_x.ini", {}}};
  const auto plan = gamefiles::PlanSave(loaded, {{"Arn"}, {}}, {File("A_x.ini", {}, false)});
  EXPECT_TRUE(plan.damagedFiles.empty());
  EXPECT_TRUE(plan.changedFiles.empty());
}

// Whole: a line end at the end, and every section and list slot of the last
// whole read (at load: every slot of each list section there). The game
// writes all 100 slots of both lists; anything less is a write caught or
// left part-way.
TEST(ListFileState, WholeOnlyWithEverythingItsLastWholeReadHeld) {
  const std::string full =
      gamefiles::ListFileText("[Options]\r\nChat=1\r\n", {"Arn", "Bob"}, {"Ugly"}) +
      "[Socials]\r\nPage1=x\r\n";
  const auto lineEndAfter = [&](const std::string& key) {
    return full.substr(0, full.find("\r\n", full.find(key)) + 2);
  };
  gamefiles::WholeRead last{full, gamefiles::ShapeOfListFile(full)};
  const struct {
    const char* what;
    std::string bytes;
    bool withLast;
    bool whole;
    Names friends;
  } cases[] = {
      {"as the game writes it", full, true, true, {"Arn", "Bob"}},
      {"as the game writes it, at load", full, false, true, {"Arn", "Bob"}},
      {"cut at a line end in the friends", lineEndAfter("Friend40="), true, false, {"Arn", "Bob"}},
      {"the same at load: fewer slots", lineEndAfter("Friend40="), false, false, {"Arn", "Bob"}},
      {"cut at a line end in the ignored", lineEndAfter("Ignored7="), true, false, {"Arn", "Bob"}},
      {"cut right after the lists: the section after them is missing",
       full.substr(0, full.find("[Socials]")), true, false, {"Arn", "Bob"}},
      {"the same at load: nothing tells", full.substr(0, full.find("[Socials]")), false, true,
       {"Arn", "Bob"}},
      {"cut in a name: the cut name is nobody's", full.substr(0, full.find("Friend1=") + 10),
       false, false, {"Arn"}},
      {"emptied", "", true, false, {}},
      {"made by hand with one slot", "[Friends]\r\nFriend0=Arn\r\n", false, false, {"Arn"}},
      {"no list section at all", "[Options]\r\nChat=1\r\n", false, true, {}},
      {"a byte-order mark before the first section", "\xEF\xBB\xBF" + full.substr(full.find("[Friends]")),
       false, true, {"Arn", "Bob"}},
  };
  for (const auto& c : cases) {
    platform::FileSnapshot file;
    file.exists = true;
    file.bytes = c.bytes;
    const auto state = gamefiles::ListFileStateOf("A_x.ini", "A_x.ini", file, c.withLast ? &last : nullptr);
    EXPECT_EQ(state.whole, c.whole) << c.what;
    EXPECT_EQ(state.lists.friends, c.friends) << c.what;
    // Damage is written back into the last whole content, never into the
    // cut bytes; without one the bytes keep what they have.
    EXPECT_EQ(gamefiles::ContentToWriteInto(state, c.withLast ? &last : nullptr),
              c.whole || !c.withLast ? c.bytes : full)
        << c.what;
  }
}

// A byte-order mark (a file once saved by a text editor) hides no section:
// a save writes into the sections there and adds no second one.
TEST(ListFileText, AByteOrderMarkAddsNoSecondSection) {
  const std::string bytes = "\xEF\xBB\xBF[Friends]\r\nFriend0=Arn\r\n[Ignored]\r\nIgnored0=Ugly\r\n";
  const std::string saved = gamefiles::ListFileText(bytes, {"Arn", "Bob"}, {"Ugly"});
  EXPECT_EQ(saved.rfind("\xEF\xBB\xBF[Friends]\r\nFriend0=Arn\r\nFriend1=Bob\r\n", 0), 0u);
  EXPECT_EQ(saved.find("[Friends]"), saved.rfind("[Friends]"));
  EXPECT_EQ(saved.find("[Ignored]"), saved.rfind("[Ignored]"));
}

}  // namespace
