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

gamefiles::ListFileState File(const std::string& name, const gamefiles::ListNames& lists,
                              bool exists = true) {
  gamefiles::ListFileState file;
  file.name = name;
  file.exists = exists;
  file.lists = lists;
  return file;
}

TEST(PlanSave, UnchangedFilesGetTheShownListsAsTheyStand) {
  // An edit leaves a name out of order; the file gets it where it is shown.
  const gamefiles::ListNames shown{{"Zed", "Arn"}, {"Bob"}};
  const gamefiles::LoadedLists loaded{{"A_x.ini", {{"Arn", "Cal"}, {"Bob"}}}};
  const auto plan = gamefiles::PlanSave(loaded, shown, {File("A_x.ini", {{"Arn", "Cal"}, {"Bob"}})});
  EXPECT_TRUE(plan.changedFiles.empty());
  EXPECT_EQ(plan.lists, shown);
  EXPECT_FALSE(plan.overLimit);
}

TEST(PlanSave, AServerMergesTheUnionOfItsFiles) {
  // Loaded: A had Arn, B had Bob; the user removed Arn and added Dan.
  const gamefiles::LoadedLists loaded{{"A_x.ini", {{"Arn"}, {}}}, {"B_x.ini", {{"Bob"}, {"Ugly"}}}};
  const gamefiles::ListNames shown{{"Bob", "Dan"}, {"Ugly"}};
  // Meanwhile B's file gained Cal and lost its ignored name; A's was deleted.
  const auto plan = gamefiles::PlanSave(
      loaded, shown, {File("A_x.ini", {}, false), File("B_x.ini", {{"Bob", "Cal"}, {}})});
  EXPECT_EQ(plan.changedFiles, (Names{"A_x.ini", "B_x.ini"}));
  EXPECT_EQ(plan.lists.friends, (Names{"Bob", "Cal", "Dan"}));
  EXPECT_TRUE(plan.lists.ignored.empty());
}

TEST(PlanSave, AMergeOverTheLimitIsFlagged) {
  Names many;
  for (int i = 0; i < 100; ++i) many.push_back("Name" + std::to_string(1000 + i));
  Names withNew = many;
  withNew.push_back("Zz");
  const gamefiles::LoadedLists loaded{{"A_x.ini", {many, {}}}};
  Names current = many;
  current.push_back("Ingame");  // 101 once the user's name comes in
  const auto plan =
      gamefiles::PlanSave(loaded, {withNew, {}}, {File("A_x.ini", {current, {}})});
  EXPECT_TRUE(plan.overLimit);
  EXPECT_EQ(plan.lists.friends.size(), 102u);
}

}  // namespace
