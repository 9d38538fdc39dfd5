/*
 * Pins down the rules for name lists with small tables of inputs and expected results, without
 * touching a file on disk. One group covers the selector: its sort order, the entries built from
 * file names, the entry selected at the start and the characters that share a server. The other
 * covers edits to a list: where the selection goes after a removal, and what an import adds, skips
 * or stops at. Positions are zero-based, and -1 means nothing can be selected.
 */
#include "gamefiles/listrules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>;

gamefiles::NameList ListOf(const Names& names) {
  gamefiles::NameList list;
  for (const std::string& name : names) list.Add(name);
  return list;
}

// The pairs are tried both ways round, and an entry is not before itself: a sort needs such a
// strict order. The byte rule settles names equal but for case, as 'A' (0x41) is lower than 'a'
// (0x61).
TEST(EntryBefore, Table) {
  const struct {
    const char* a;
    const char* b;
    bool before;
  } cases[] = {
      {"zeta: All Characters", "zeta_Arn", true},  // the server's entry first
      {"zeta_Arn", "zeta: All Characters", false},
      {"alpha_Zed", "zeta: All Characters", true},  // servers in alphabetical order
      {"Beta_Arn", "alpha_Zed", false},             // ignoring case
      {"zeta_arn", "zeta_Bob", true},               // then characters by name, ignoring case
      {"zeta_Bob", "zeta_arn", false},
      {"zeta_ARN", "zeta_arn", true},  // names equal but for case: by their bytes
      {"zeta_arn", "zeta_ARN", false},
      {"zeta_Arn", "zeta_Arn", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(gamefiles::EntryBefore(c.a, c.b), c.before) << c.a << " / " << c.b;
}

TEST(SelectorEntries, Table) {
  const struct {
    const char* what;
    // The file name holds the character first and the entry the server first: UI_Arn_zeta.ini
    // becomes zeta_Arn. Each character keeps its own file's spelling of the server, even where one
    // server entry stands for two spellings.
    Names files;
    Names entries;
  } cases[] = {
      {"none", {}, {}},
      {"one character", {"UI_Arn_zeta.ini"}, {"zeta: All Characters", "zeta_Arn"}},
      {"servers sorted, each entry first",
       {"UI_Bob_zeta.ini", "UI_Cat_alpha.ini", "UI_Arn_zeta.ini"},
       {"alpha: All Characters", "alpha_Cat", "zeta: All Characters", "zeta_Arn", "zeta_Bob"}},
      {"one server entry per server, ignoring case",
       {"UI_Arn_zeta.ini", "UI_Bob_ZETA.ini"},
       {"zeta: All Characters", "zeta_Arn", "ZETA_Bob"}},
      {"0 reads as no number", {"UI_Arn_0.ini"}, {"0: All Characters", "0_Arn"}},
      {"names that give no character are left out",
       {"UI_Arn_7.ini", "UI__zeta.ini", "notes.txt", "UI_Bob_zeta.ini"},
       {"zeta: All Characters", "zeta_Bob"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(gamefiles::SelectorEntries(c.files), c.entries) << c.what;
}

TEST(StartSelection, Table) {
  const Names entries = {"zeta: All Characters", "zeta_Arn", "zeta_Bob"};
  EXPECT_EQ(gamefiles::StartSelection(entries, "zeta_Bob"), 2);
  EXPECT_EQ(gamefiles::StartSelection(entries, "ZETA_bob"), 2);  // ignoring case
  // A name that is gone, or no name at all, falls back to the first entry, which here is the
  // server's.
  EXPECT_EQ(gamefiles::StartSelection(entries, "zeta_Gone"), 0);
  EXPECT_EQ(gamefiles::StartSelection(entries, ""), 0);
  EXPECT_EQ(gamefiles::StartSelection({}, "zeta_Arn"), -1);
}

TEST(CharactersOfServer, Table) {
  const Names entries = {"alpha: All Characters", "alpha_Cat", "zeta: All Characters",
                         "zeta_Arn", "zeta_Bob"};
  EXPECT_EQ(gamefiles::CharactersOfServer(entries, "zeta: All Characters"),
            (Names{"zeta_Arn", "zeta_Bob"}));
  EXPECT_EQ(gamefiles::CharactersOfServer(entries, "zeta_Bob"),
            (Names{"zeta_Arn", "zeta_Bob"}));  // the selected one among them
  EXPECT_EQ(gamefiles::CharactersOfServer(entries, "alpha_Cat"), (Names{"alpha_Cat"}));
  EXPECT_EQ(gamefiles::CharactersOfServer(entries, "beta_Dan"), Names{});
  // UI_Ann_Zeta.ini and UI_Bob_zeta.ini make one server entry, which stands
  // for both characters.
  const Names mixed = gamefiles::SelectorEntries({"UI_Ann_Zeta.ini", "UI_Bob_zeta.ini"});
  // An assertion, since the two checks below mean nothing if these entries differ.
  ASSERT_EQ(mixed, (Names{"Zeta: All Characters", "Zeta_Ann", "zeta_Bob"}));
  EXPECT_EQ(gamefiles::CharactersOfServer(mixed, "Zeta: All Characters"),
            (Names{"Zeta_Ann", "zeta_Bob"}));
  EXPECT_EQ(gamefiles::CharactersOfServer(mixed, "zeta_Bob"), (Names{"Zeta_Ann", "zeta_Bob"}));
}

TEST(SelectionAfterRemoval, Table) {
  const struct {
    // `remaining` is counted after the removal. Taking row 2 of three names leaves 2, so the
    // selection is the smaller of 2 and 2 - 1, which is 1; with 0 remaining the same sum gives -1.
    int removed, remaining, selected;
  } cases[] = {
      {0, 2, 0},   // the next name moves up into the place
      {1, 2, 1},
      {2, 2, 1},   // the last one removed: the new last one
      {0, 0, -1},  // the list is empty
  };
  for (const auto& c : cases)
    EXPECT_EQ(gamefiles::SelectionAfterRemoval(c.removed, c.remaining), c.selected)
        << c.removed << " of " << c.remaining;
}

TEST(ImportPicked, Table) {
  const struct {
    const char* what;
    Names list;
    Names entries;
    Names picked;  // rows of the import list, by their text
    // The size the whole list may reach, not the number of names to add: with Arn held and a limit
    // of 2, only Bob fits.
    int limit;
    Names added;
    // Counts names held before the import as well as those added earlier in the same one.
    int duplicates;
    // Spelled as in the import row, without the marker: "*GM* arn" against a held Arn gives "arn".
    std::string lastDuplicate;
    // Set when the list is full while import rows are left, even unpicked ones: Bob fills the list
    // and Cat, not picked, still sets it. Filling it with the last row does not.
    bool limitReached;
  } cases[] = {
      {"new names", {"Arn"}, {"Arn", "Bob", "Cat"}, {"Bob", "Cat"}, 100, {"Bob", "Cat"}, 0, "", false},
      {"unpicked rows stay out", {}, {"Arn", "Bob"}, {"Bob"}, 100, {"Bob"}, 0, "", false},
      {"held ignoring case", {"Arn"}, {"ARN", "Bob"}, {"ARN", "Bob"}, 100, {"Bob"}, 1, "ARN", false},
      {"several held", {"Arn", "Bob"}, {"Arn", "Bob", "Cat"}, {"Arn", "Bob", "Cat"}, 100,
       {"Cat"}, 2, "Bob", false},
      {"the marker goes", {"Arn"}, {"*GM* arn", "*GM* Bob"}, {"*GM* arn", "*GM* Bob"}, 100,
       {"Bob"}, 1, "arn", false},
      {"two rows, one name", {}, {"*GM* Bob", "Bob"}, {"*GM* Bob", "Bob"}, 100, {"Bob"}, 1,
       "Bob", false},
      {"a bare marker names nobody", {}, {"*", "Cat"}, {"*", "Cat"}, 100, {"Cat"}, 0, "", false},
      {"stops where the list is full", {"Arn"}, {"Bob", "Cat", "Dan"}, {"Bob", "Cat"}, 2,
       {"Bob"}, 0, "", true},
      {"full with rows still to go", {"Arn"}, {"Bob", "Cat"}, {"Bob"}, 2, {"Bob"}, 0, "", true},
      {"full at the last row", {"Arn"}, {"Bob"}, {"Bob"}, 2, {"Bob"}, 0, "", false},
      {"full before it starts", {"Arn"}, {"Bob"}, {}, 1, {}, 0, "", true},
      {"nothing to import", {"Arn"}, {}, {}, 1, {}, 0, "", false},
  };
  for (const auto& c : cases) {
    const gamefiles::NameList entries = ListOf(c.entries);
    std::vector<int> picked;
    for (const std::string& name : c.picked) picked.push_back(entries.IndexOf(name));
    // The lookups follow the order of the table's picks, so sorting hands the rows over in
    // ascending order.
    std::sort(picked.begin(), picked.end());
    const gamefiles::ImportResult result =
        gamefiles::ImportPicked(ListOf(c.list), entries, picked, c.limit);
    EXPECT_EQ(result.added, c.added) << c.what;
    EXPECT_EQ(result.duplicates, c.duplicates) << c.what;
    EXPECT_EQ(result.lastDuplicate, c.lastDuplicate) << c.what;
    EXPECT_EQ(result.limitReached, c.limitReached) << c.what;
  }
}

}  // namespace
