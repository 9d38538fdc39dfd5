// Save pressed at any moment of a game write loses nothing: a stand-in game
// rewrites a character's list file as the game does (the whole file in
// place, truncated and written again key after key), at random moments,
// while the real window saves the user's additions.
#include <QElapsedTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <thread>

#include "gamefiles/backups.h"
#include "gamefiles/listfile.h"
#include "platform/datafiles.h"
#include "platform/profile.h"
#include "window_fixture.h"

namespace {

namespace fs = std::filesystem;
using NameVec = std::vector<std::string>;

// The game camping a character: it writes the lists the file held the
// moment it began, with one name of its own added and one removed, slot by
// slot, each slot a whole rewrite of the file. (A real game writes the lists
// of its own memory, so a save finished before it camps is lost to it
// whatever a program does: the running-game warning says so. A save made
// while it writes must lose nothing.)
void GameWrites(const std::string& path, const std::string& own, const std::string& gone,
                std::mt19937 random) {
  std::uniform_int_distribution<int> pause(0, 1500);  // microseconds between keys
  std::string bytes = testenv::ReadFile(path);
  gamefiles::ListNames lists = gamefiles::NamesOfSlots(gamefiles::ParseListFile(bytes));
  lists.friends.erase(std::remove(lists.friends.begin(), lists.friends.end(), gone),
                      lists.friends.end());
  lists.friends.push_back(own);
  platform::ProfileText text(std::move(bytes));
  for (int i = 0; i < gamefiles::MaxListEntries; ++i) {
    for (auto [section, key, names] :
         {std::tuple{"Friends", "Friend", &lists.friends}, std::tuple{"Ignored", "Ignored", &lists.ignored}}) {
      const size_t slot = static_cast<size_t>(i);
      text.Set(section, key + std::to_string(i),
               slot < names->size() ? (*names)[slot] : std::string(gamefiles::kEmptySlot));
      // Truncated and written again, as the profile functions do.
      testenv::WriteFile(path, text.Bytes());
      std::this_thread::sleep_for(std::chrono::microseconds(pause(random)));
    }
  }
}

bool IsWholeListFile(const std::string& bytes) {
  return !bytes.empty() && bytes.back() == '\n' && bytes.find("[Options]\r\nChat=1\r\n") == 0 &&
         bytes.find("[Friends]") != std::string::npos && bytes.find("Ignored99=") != std::string::npos;
}

class GameWritesTest : public WindowTest {};

TEST_F(GameWritesTest, SaveAtAnyMomentOfAGameWriteLosesNothing) {
  // A few dozen rounds in every test run; PALVANE_GAME_ROUNDS asks for more.
  const char* asked = std::getenv("PALVANE_GAME_ROUNDS");
  const int rounds = asked ? std::atoi(asked) : 24;
  const unsigned seed = std::random_device()();
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> delay(0, 400);  // milliseconds
  fs::remove_all(fs::u8path(platform::data::BackupRoot()));

  AddCharacter("Soandso", "zeta", {"Arn"}, {"Troll"}, "[Options]\r\nChat=1\r\n");
  const std::string path = ListFile("Soandso", "zeta");
  Start("zeta_Soandso");
  // Each side adds a name a round and removes its name of ten rounds back.
  constexpr int kKept = 10;
  const auto named = [](const char* side, int r) { return side + std::to_string(r); };
  int restarts = 0;
  qint64 longest = 0;
  for (int r = 0; r < rounds; ++r) {
    AnswerEdit(QString::fromStdString(named("User", r)));
    Click(fMain->bAddF);
    if (r >= kKept) {
      ClickRow(fMain->cFriends, fMain->cFriends->IndexOf(named("User", r - kKept)));
      Click(fMain->bDelF);
    }
    std::thread writer([&, r, gameDelay = delay(random), gameRandom = std::mt19937(random())] {
      std::this_thread::sleep_for(std::chrono::milliseconds(gameDelay));
      GameWrites(path, named("Game", r), named("Game", r - kKept), gameRandom);
    });
    QTest::qWait(delay(random));
    QElapsedTimer took;
    took.start();
    Click(fMain->bSave);
    longest = std::max(longest, took.elapsed());
    restarts += fMain->LastSaveRestarts();
    writer.join();
    // Saved, or told the file was being written: then saved again.
    if (fMain->HasUnsavedChanges()) {
      ASSERT_TRUE(fMain->StatusText().contains("is being written")) << fMain->StatusText().toStdString();
      Click(fMain->bSave);
    }
    const std::string bytes = testenv::ReadFile(path);
    ASSERT_TRUE(IsWholeListFile(bytes)) << "round " << r << " seed " << seed;
    const gamefiles::ListNames lists = gamefiles::NamesOfSlots(gamefiles::ParseListFile(bytes));
    const auto has = [&](const std::string& name) {
      return std::find(lists.friends.begin(), lists.friends.end(), name) != lists.friends.end();
    };
    ASSERT_TRUE(has("Arn")) << "round " << r << " seed " << seed;
    for (int k = std::max(0, r - kKept + 1); k <= r; ++k)
      for (const char* side : {"User", "Game"})
        ASSERT_TRUE(has(named(side, k))) << named(side, k) << " lost in round " << r << " (seed " << seed << ")";
    for (const char* side : {"User", "Game"})
      ASSERT_FALSE(has(named(side, r - kKept))) << named(side, r - kKept) << " back in round " << r;
    ASSERT_EQ(lists.ignored, NameVec{"Troll"}) << "round " << r << " seed " << seed;
    // The window settles on what the file holds before the next round.
    ASSERT_TRUE(WaitFor([&] { return fMain->cFriends->Count() == static_cast<int>(lists.friends.size()); }))
        << "round " << r;
  }
  // Every backup is a whole file the game wrote or the program saved.
  gamefiles::Backups backups(platform::data::BackupRoot(), fMain->GameDir);
  for (const auto& save : backups.Saves()) {
    std::string kept;
    ASSERT_TRUE(backups.Read(save, "Soandso_zeta.ini", kept));
    EXPECT_TRUE(IsWholeListFile(kept)) << save.folder;
  }
  std::printf("%d rounds (seed %u): %d saves started over, the longest save took %lld ms\n",
              rounds, seed, restarts, static_cast<long long>(longest));
}

}  // namespace
