/*
 * Checks the steps that turn one name list into another and back again, as an undo and a redo need
 * them. The steps come either from ListChange::Between, which compares two lists, or from a
 * NameList that records its own changes. Make replays them in both cases, asking StepIndex for
 * each position. Comparisons cover the order of the names as well as the names themselves, since a
 * list may stand out of order.
 */
#include "gamefiles/listchange.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "gamefiles/namelist.h"

namespace {

using gamefiles::ListChange;
using gamefiles::NameList;
using Names = std::vector<std::string>;

// A list holding the names in exactly this order (an edit can leave one
// out of order).
NameList InOrder(const Names& names) {
  // Inserting at Count() appends, which keeps the given order. InsertAt refuses a name already
  // held and its result is not looked at here, so the names passed in must differ by more than
  // letter case.
  NameList list;
  for (const std::string& name : names) list.InsertAt(list.Count(), name);
  return list;
}

// Each index is looked up only after the steps before it are made, because a step counts on the
// list they leave. A failed ASSERT leaves Make alone, not the calling test, which goes on to its
// own comparisons.
void Make(NameList& list, const std::vector<ListChange::Step>& steps) {
  for (const ListChange::Step& step : steps) {
    const int at = gamefiles::StepIndex(list, step);
    ASSERT_GE(at, 0) << step.name;
    if (step.insert)
      ASSERT_EQ(list.InsertAt(at, step.name), at) << step.name;
    else
      list.Remove(at);
  }
}

TEST(ListChange, MakesTheListAfterAndTakesItBackExactly) {
  const struct {
    const char* what;
    Names before;
    Names after;
    size_t steps;  // a change touches only the names that changed
  } cases[] = {
      {"nothing", {"Arn", "Bob"}, {"Arn", "Bob"}, 0},
      {"an add", {"Arn", "Cat"}, {"Arn", "Bob", "Cat"}, 1},
      {"a removal", {"Arn", "Bob", "Cat"}, {"Arn", "Cat"}, 1},
      {"the only name removed", {"Arn"}, {}, 1},
      {"into an empty list", {}, {"Arn", "Bob"}, 2},
      {"an edit of the letter case", {"Arn", "bob", "Cat"}, {"Arn", "Bob", "Cat"}, 2},
      {"an edit left out of order", {"Arn", "Bob", "Cat"}, {"Arn", "Zed", "Cat"}, 2},
      {"an import of several", {"Bob", "Dan"}, {"Arn", "Bob", "Cat", "Dan", "Eve"}, 3},
      {"a reload that sorts again", {"Arn", "Zed", "Cat"}, {"Arn", "Cat", "Zed"}, 2},
      {"a merge: some out, some in", {"Arn", "Bob", "Cat"}, {"Bob", "Dan", "Eve"}, 4},
      {"reversed", {"Arn", "Bob", "Cat"}, {"Cat", "Bob", "Arn"}, 4},
  };
  for (const auto& c : cases) {
    const ListChange change = ListChange::Between(c.before, c.after);
    // A moved or re-spelt name costs two steps, a removal and an insertion. Reversing Arn, Bob,
    // Cat can leave one name in place and must move the other two, hence 4.
    EXPECT_EQ(change.Steps().size(), c.steps) << c.what;
    EXPECT_EQ(change.Empty(), c.steps == 0) << c.what;
    NameList list = InOrder(c.before);
    Make(list, change.Steps());
    EXPECT_EQ(list.Names(), c.after) << c.what;
    Make(list, change.Inverse());
    EXPECT_EQ(list.Names(), c.before) << c.what;
    Make(list, change.Steps());  // and again, as a redo
    EXPECT_EQ(list.Names(), c.after) << c.what;
  }
}

TEST(ListChange, ShuffledListsOfManyNamesComeBackExactly) {
  // The fixed seed gives the same numbers on every run, so a failing round can be repeated.
  std::mt19937 random(7);
  Names pool;
  for (int i = 0; i < 400; ++i) pool.push_back("Name" + std::to_string(i));
  for (int round = 0; round < 20; ++round) {
    std::shuffle(pool.begin(), pool.end(), random);
    // Round 0 takes 150 and 200 names out of the same 400, round 19 takes 169 and 181. Names drawn
    // both times mostly change their order, which mixes moves with plain additions and removals.
    const Names before(pool.begin(), pool.begin() + 150 + round);
    std::shuffle(pool.begin(), pool.end(), random);
    const Names after(pool.begin(), pool.begin() + 200 - round);
    const ListChange change = ListChange::Between(before, after);
    NameList list = InOrder(before);
    Make(list, change.Steps());
    ASSERT_EQ(list.Names(), after) << round;
    Make(list, change.Inverse());
    ASSERT_EQ(list.Names(), before) << round;
  }
}

TEST(ListChange, AListWritesDownEveryChangeItMakesWhileRecorded) {
  const Names before{"Arn", "Bob", "Cat", "Dan"};
  const struct {
    const char* what;
    void (*change)(NameList&);
  } cases[] = {
      {"adds, an edit out of order, removals",
       [](NameList& l) {
         l.Add("Eve");
         l.Replace(1, "Zed");  // Bob
         l.Remove(0);
         l.InsertAt(2, "Kel");
         l.Remove(l.Count() - 1);
         // Arn was removed above, so no other spelling of this name is held by now.
         l.Add("arn");
       }},
      {"a merge of many, held and repeated ones skipped",
       [](NameList& l) { l.AddMany({"Aaa", "bob", "Eve", "Ccc", "Eve", "Zzz"}); }},
      {"emptied and filled again",
       [](NameList& l) {
         l.Clear();
         l.AddMany({"Cat", "Xan"});
         l.Add("Bob");
       }},
  };
  for (const auto& c : cases) {
    NameList list = InOrder(before);
    ListChange change;
    list.RecordInto(&change);
    c.change(list);
    // Ends the recording. The add and the removal that follow cancel out, so the inverse still
    // starts from the list it expects.
    list.RecordInto(nullptr);
    const Names after = list.Names();
    list.Add("Unrecorded");
    list.Remove(list.IndexOf("Unrecorded"));
    Make(list, change.Inverse());
    EXPECT_EQ(list.Names(), before) << c.what;
    Make(list, change.Steps());
    EXPECT_EQ(list.Names(), after) << c.what;
  }
}

// For a removal the step's index is only a first guess, but the spelling must match exactly. For
// an insertion the index is brought into 0 to 3, and a name held in any letter case rules it out.
// Make stops on the -1.
TEST(ListChange, AStepFindsItsNameInAListChangedSomeOtherWay) {
  NameList list = InOrder({"Arn", "Bob", "Cat"});
  using Step = ListChange::Step;
  EXPECT_EQ(gamefiles::StepIndex(list, Step{false, 1, "Bob"}), 1);  // as expected
  EXPECT_EQ(gamefiles::StepIndex(list, Step{false, 0, "Cat"}), 2);  // moved
  EXPECT_EQ(gamefiles::StepIndex(list, Step{false, 1, "Dan"}), -1);  // not held
  EXPECT_EQ(gamefiles::StepIndex(list, Step{false, 1, "BOB"}), -1);  // another form
  EXPECT_EQ(gamefiles::StepIndex(list, Step{true, 1, "Dan"}), 1);
  EXPECT_EQ(gamefiles::StepIndex(list, Step{true, 9, "Dan"}), 3);  // kept within the list
  EXPECT_EQ(gamefiles::StepIndex(list, Step{true, -2, "Dan"}), 0);
  EXPECT_EQ(gamefiles::StepIndex(list, Step{true, 1, "cat"}), -1);  // held already
}

TEST(NameList, InsertAtKeepsTheIndexAndRefusesWhatAddRefuses) {
  NameList list = InOrder({"Zed", "Arn"});
  EXPECT_EQ(list.Names(), (Names{"Zed", "Arn"}));
  EXPECT_EQ(list.InsertAt(1, "Miri"), 1);
  EXPECT_EQ(list.InsertAt(0, "ARN"), -1);
  EXPECT_EQ(list.InsertAt(0, ""), -1);
  EXPECT_EQ(list.InsertAt(0, "Mi\nri"), -1);
  // With three names held, 3 would append and 4 lies past the end; InsertAt refuses it where
  // StepIndex would bring it into range.
  EXPECT_EQ(list.InsertAt(4, "Bob"), -1);
  EXPECT_EQ(list.Names(), (Names{"Zed", "Miri", "Arn"}));
  // Arn stood at 1 until Miri went in before it, so the lookup has to follow the shift.
  EXPECT_EQ(list.IndexOf("arn"), 2);  // found though out of order
}

}  // namespace
