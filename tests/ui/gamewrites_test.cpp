// Save pressed at any moment of a game write loses nothing: a stand-in game
// rewrites a character's list file as the game does (the whole file in
// place, truncated and written again key after key), at random moments,
// while the real window saves the user's additions; a game that writes
// slowly, holding the file open between pieces, or that stopped after a
// whole line, or left a name cut short, costs no name either.
#include <QElapsedTimer>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <random>
#include <thread>

#include "gamefiles/backups.h"
#include "gamefiles/listfile.h"
#include "gamefiles/listwrite.h"
#include "platform/datafiles.h"
#include "platform/profile.h"
#include "support/gamelists.h"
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

// ---------------------------------------------------------------- slow writers

using std::chrono::milliseconds;

// How the stand-in game rewrites a list file slowly.
enum class Rewrite {
  InPlace,  // opened once and truncated: the same file throughout
  Anew,     // deleted, and a new file made under the name
};

// The game writing `bytes` to `path` on a busy machine: the file held open
// from the first piece to the last, `piece` bytes at a time with `pause`
// between them. `pieces` counts the pieces written.
void WriteSlowly(const std::string& path, const std::string& bytes, Rewrite how, milliseconds pause,
                 std::atomic<int>& pieces, size_t piece = 512) {
  const fs::path file = fs::u8path(path);
  if (how == Rewrite::Anew) fs::remove(file);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  for (size_t at = 0; at < bytes.size(); at += piece) {
    if (at > 0) std::this_thread::sleep_for(pause);
    out.write(bytes.data() + at, static_cast<std::streamsize>(std::min(piece, bytes.size() - at)));
    out.flush();
    ++pieces;
  }
}

size_t PiecesOf(const std::string& bytes) { return (bytes.size() + 511) / 512; }

// The lines of a list file that two writers' bytes running together would
// leave: not a section and not one Key=Value, a placeholder glued to more,
// a key twice in its section. Empty when there are none.
std::string BadLines(const std::string& bytes) {
  std::string bad, section;
  std::set<std::string> keys;
  for (size_t at = 0; at < bytes.size();) {
    const size_t end = bytes.find("\r\n", at);
    if (end == std::string::npos) return bad + "no line end: " + bytes.substr(at) + "\n";
    const std::string line = bytes.substr(at, end - at);
    at = end + 2;
    if (line.size() > 2 && line.front() == '[' && line.find_first_of("[]=\r\n", 1) == line.size() - 1) {
      section = line;
      continue;
    }
    const size_t equals = line.find('=');
    const std::string key = line.substr(0, equals);
    const std::string value = equals == std::string::npos ? "" : line.substr(equals + 1);
    const bool keyOk = !key.empty() && std::all_of(key.begin(), key.end(), [](unsigned char c) {
      return std::isalnum(c) != 0;
    });
    if (equals == std::string::npos || !keyOk || value.find_first_of("=[]\r\n") != std::string::npos ||
        (value.find(gamefiles::kEmptySlot) != std::string::npos && value != gamefiles::kEmptySlot))
      bad += line + "\n";
    else if (!keys.insert(section + key).second)
      bad += "twice: " + line + "\n";
  }
  return bad;
}

NameVec Sorted(NameVec names) {
  std::sort(names.begin(), names.end());
  return names;
}

// A list file as the game left it a while ago: read at once.
void PutAged(const std::string& path, const std::string& bytes) {
  testenv::WriteFile(path, bytes);
  fs::last_write_time(fs::u8path(path), fs::file_time_type::clock::now() - std::chrono::hours(1));
}

// Every copy in the backup folder is a whole file.
void ExpectWholeBackups(const std::string& gameDir, const std::string& name) {
  gamefiles::Backups backups(platform::data::BackupRoot(), gameDir);
  for (const auto& save : backups.Saves()) {
    std::string kept;
    ASSERT_TRUE(backups.Read(save, name, kept)) << save.folder;
    EXPECT_TRUE(gamelists::IsWhole(kept)) << save.folder << ":\n" << kept;
  }
}

class SlowGameTest : public GameWritesTest {
 protected:
  // One round: the game starts rewriting the character's file through
  // `writePath` (its name, or another name of the same file) with its lists
  // and a new ignored name `own`; once it is part-way the user adds `user`
  // to the friends and presses Save, and again while the status line says
  // the file is being written.
  void SaveWhileTheGameWrites(const std::string& writePath, Rewrite how, milliseconds pause,
                              const std::string& user, const std::string& own) {
    gamefiles::ListNames lists = gamelists::ListsOf(testenv::ReadFile(writePath));
    lists.ignored.push_back(own);
    const std::string theirs = gamelists::GameText(lists);
    std::atomic<int> pieces{0};
    std::thread game([&] { WriteSlowly(writePath, theirs, how, pause, pieces); });
    struct Joined {
      std::thread& thread;
      ~Joined() { thread.join(); }
    } joined{game};
    ASSERT_TRUE(WaitFor([&] { return pieces >= 2; }, 10000));
    AnswerEdit(QString::fromStdString(user));
    Click(fMain->bAddF);
    ASSERT_TRUE(fMain->HasUnsavedChanges());
    EXPECT_LT(static_cast<size_t>(pieces), PiecesOf(theirs)) << "the game was done before Save";
    // A game that goes on for longer than a save waits: told so, saved later.
    const bool outlastsASave =
        (PiecesOf(theirs) - static_cast<size_t>(pieces)) * pause > gamefiles::kBusyTime + milliseconds(1000);
    const QString busy = " Soandso_zeta.ini is being written: nothing was saved, save again in a moment";
    int presses = 0;
    while (presses < 4) {
      Click(fMain->bSave);
      ++presses;
      if (!fMain->HasUnsavedChanges()) break;
      ASSERT_EQ(fMain->StatusText(), busy);
    }
    if (outlastsASave) {
      EXPECT_GE(presses, 2);
    }
    EXPECT_EQ(static_cast<size_t>(pieces), PiecesOf(theirs));
    EXPECT_FALSE(fMain->HasUnsavedChanges()) << fMain->StatusText().toStdString();
    // The file was being written, never damaged.
    EXPECT_FALSE(fMain->StatusText().contains("lost")) << fMain->StatusText().toStdString();
  }

  // The file after a round: whole, in whole lines, the game's own section
  // kept, and every name either side added.
  static void ExpectHolds(const std::string& path, const NameVec& friends, const NameVec& ignored) {
    const std::string bytes = testenv::ReadFile(path);
    EXPECT_TRUE(gamelists::IsWhole(bytes)) << bytes;
    EXPECT_EQ(BadLines(bytes), "");
    const gamefiles::ListNames lists = gamelists::ListsOf(bytes);
    EXPECT_EQ(Sorted(lists.friends), Sorted(friends));
    EXPECT_EQ(Sorted(lists.ignored), Sorted(ignored));
  }

  // A character whose file the game wrote a while ago, its lists then its
  // own section, shown in the window.
  std::string StartWith(const gamefiles::ListNames& lists) {
    AddCharacter("Soandso", "zeta", {});
    const std::string path = ListFile("Soandso", "zeta");
    PutAged(path, gamelists::GameText(lists));
    Start("zeta_Soandso");
    return path;
  }
};

struct SlowKind {
  const char* name;
  Rewrite how;
  int pauseMs;
  int rounds;  // each round is seconds long: a couple by default
};
void PrintTo(const SlowKind& kind, std::ostream* os) { *os << kind.name; }

class SlowGameWrites : public SlowGameTest, public ::testing::WithParamInterface<SlowKind> {};

// A save waits for a game still holding the file however long it pauses
// between pieces (up to its patience, then says so and is pressed again),
// and never writes into or beside it: both sides' names and the game's own
// section are in the file after, and no backup is a part-way file.
TEST_P(SlowGameWrites, SaveWhileTheGameWritesSlowlyLosesNothing) {
  const SlowKind kind = GetParam();
  // PALVANE_GAME_ROUNDS asks for more: a twelfth of them here.
  const char* asked = std::getenv("PALVANE_GAME_ROUNDS");
  const int rounds = std::max(kind.rounds, asked ? std::atoi(asked) / 12 : 0);
  fs::remove_all(fs::u8path(platform::data::BackupRoot()));
  const std::string path = StartWith({{"Arn"}, {"Troll"}});
  NameVec friends{"Arn"}, ignored{"Troll"};
  for (int r = 0; r < rounds; ++r) {
    SCOPED_TRACE("round " + std::to_string(r));
    friends.push_back("User" + std::to_string(r));
    ignored.push_back("Game" + std::to_string(r));
    ASSERT_NO_FATAL_FAILURE(SaveWhileTheGameWrites(path, kind.how, milliseconds(kind.pauseMs),
                                                   friends.back(), ignored.back()));
    ExpectHolds(path, friends, ignored);
  }
  ExpectWholeBackups(fMain->GameDir, "Soandso_zeta.ini");
}

const SlowKind kSlowKinds[] = {
    {"InPlace700ms", Rewrite::InPlace, 700, 2},
    {"InPlace1500ms", Rewrite::InPlace, 1500, 1},
    {"Anew700ms", Rewrite::Anew, 700, 2},
    {"Anew1500ms", Rewrite::Anew, 1500, 1},
};
INSTANTIATE_TEST_SUITE_P(Kinds, SlowGameWrites, ::testing::ValuesIn(kSlowKinds),
                         [](const auto& info) { return std::string(info.param.name); });

// A character file with a second name (a hard link) that the game writes
// through: the save waits for that writer too, rewrites the file in place so
// the link stays, and no line of one writer runs into the other's.
TEST_F(SlowGameTest, AHardLinkedFileWrittenThroughItsOtherName) {
  const std::string path = StartWith({{"Arn"}, {"Troll"}});
  testenv::TempDir elsewhere;
  const std::string link = elsewhere.file("Soandso_zeta.ini");
  fs::create_hard_link(fs::u8path(path), fs::u8path(link));
  ASSERT_NO_FATAL_FAILURE(SaveWhileTheGameWrites(link, Rewrite::InPlace, milliseconds(700), "User0", "Game0"));
#ifndef _WIN32
  // (Windows replaces a file by a rename there too, which gives the name a
  // file of its own.)
  EXPECT_TRUE(fs::equivalent(fs::u8path(path), fs::u8path(link)));
  EXPECT_EQ(fs::hard_link_count(fs::u8path(path)), 2u);
#endif
  ExpectHolds(path, {"Arn", "User0"}, {"Troll", "Game0"});
}

// ---------------------------------------------------------------- stopped writers

// The game stopped after a whole line of its lists and left the file so,
// nobody writing it: the clean window keeps its names (the file lost its
// lists; the user lost no names), and Save writes them, and the game's new
// name when its line got written, back into the last whole content. Every
// line end is checked in RunListWrite's tests; here the telling ones.
TEST_F(SlowGameTest, AGameWriteStoppedAfterALineLosesNoName) {
  const std::string path = StartWith({{"Arn", "Bel", "Cor"}, {"Troll"}});
  // The game's own name goes first in its ignored list: "Ignored0=" is the
  // first stop that holds it.
  const char* const stops[] = {"[Friends]", "Friend1=", "[Ignored]", "Ignored0=", "Ignored1=", "Ignored99="};
  for (size_t row = 0; row < std::size(stops); ++row) {
    SCOPED_TRACE(std::string("stopped after ") + stops[row]);
    const gamefiles::ListNames before = gamelists::ListsOf(testenv::ReadFile(path));
    gamefiles::ListNames theirs = before;
    const std::string own = "Game" + std::to_string(row);
    theirs.ignored.insert(theirs.ignored.begin(), own);
    const std::string text = gamelists::GameText(theirs);
    const std::string left = text.substr(0, text.find("\r\n", text.find(stops[row])) + 2);
    const NameVec shownFriends = Names(fMain->cFriends), shownIgnored = Names(fMain->cIgnored);
    ASSERT_FALSE(fMain->HasUnsavedChanges());

    testenv::WriteFile(path, left);
    ASSERT_TRUE(WaitFor([] {
      return fMain->HasUnsavedChanges() && fMain->StatusText().contains("lost its lists");
    })) << fMain->StatusText().toStdString();
    EXPECT_EQ(Names(fMain->cFriends), shownFriends);
    EXPECT_EQ(Names(fMain->cIgnored), shownIgnored);

    Click(fMain->bSave);
    ASSERT_FALSE(fMain->HasUnsavedChanges()) << fMain->StatusText().toStdString();
    NameVec ignored = before.ignored;
    if (left.find("=" + own + "\r\n") != std::string::npos) ignored.push_back(own);
    ExpectHolds(path, before.friends, ignored);
  }
}

// The contrast: a game that pauses after a whole line, the file still held
// open, is being written, not damaged. The clean window waits it out, keeps
// its names meanwhile, and then shows the game's.
TEST_F(SlowGameTest, AGamePausingAfterALineIsWaitedFor) {
  const std::string path = StartWith({{"Arn", "Bel"}, {"Troll"}});
  const std::string text = gamelists::GameText({{"Arn", "Bel"}, {"Gamey", "Troll"}});
  const size_t firstPiece = text.find("\r\n", text.find("Ignored0=")) + 2;
  std::atomic<int> pieces{0};
  std::thread game([&] { WriteSlowly(path, text, Rewrite::InPlace, milliseconds(2000), pieces, firstPiece); });
  struct Joined {
    std::thread& thread;
    ~Joined() { thread.join(); }
  } joined{game};
  ASSERT_TRUE(WaitFor([&] { return pieces >= 1; }));
  // Well past the quiet time, still in the pause.
  QTest::qWait(1000);
  EXPECT_EQ(pieces.load(), 1);
  EXPECT_FALSE(fMain->HasUnsavedChanges()) << fMain->StatusText().toStdString();
  EXPECT_EQ(Names(fMain->cIgnored), NameVec{"Troll"});
  ASSERT_TRUE(WaitFor([] { return Names(fMain->cIgnored).size() == 2; }))
      << fMain->StatusText().toStdString();
  EXPECT_FALSE(fMain->HasUnsavedChanges()) << fMain->StatusText().toStdString();
  EXPECT_FALSE(fMain->StatusText().contains("lost")) << fMain->StatusText().toStdString();
  EXPECT_EQ(Names(fMain->cFriends), (NameVec{"Arn", "Bel"}));
}

// ---------------------------------------------------------------- cut at load

enum class AfterTheCut {
  GameWritesItWhole,          // the window is clean: it shows the whole file
  EditThenGameThenSave,       // the game's write is merged at Save
  EditThenSaveWhileCut,       // nobody comes back to finish it
};

class CutAtLoad : public GameWritesTest, public ::testing::WithParamInterface<AfterTheCut> {};

// A file left cut in the middle of a name at start-up ("Friend1=Mi"): the
// first letters of a name are nobody's name, and the status line says which
// file is cut. Whatever comes next, "Mi" never becomes a name.
TEST_P(CutAtLoad, ANameCutShortIsNeverShownNorSaved) {
  const std::string whole = gamelists::GameText({{"Arn", "Miriam"}, {"Troll"}});
  AddCharacter("Soandso", "zeta", {});
  const std::string path = ListFile("Soandso", "zeta");
  PutAged(path, whole.substr(0, whole.find("Friend1=Miriam") + std::strlen("Friend1=Mi")));
  Start("zeta_Soandso");
  EXPECT_EQ(Names(fMain->cFriends), NameVec{"Arn"});
  EXPECT_EQ(fMain->StatusText(), " Soandso_zeta.ini is cut short: the names of its whole lines are shown");

  NameVec friends{"Arn", "Miriam"};
  switch (GetParam()) {
    case AfterTheCut::GameWritesItWhole:
      testenv::WriteFile(path, whole);
      ASSERT_TRUE(WaitFor([] { return Names(fMain->cFriends).size() == 2; }))
          << fMain->StatusText().toStdString();
      EXPECT_EQ(Sorted(Names(fMain->cFriends)), friends);
      EXPECT_EQ(Names(fMain->cIgnored), NameVec{"Troll"});
      EXPECT_FALSE(fMain->HasUnsavedChanges());
      return;
    case AfterTheCut::EditThenGameThenSave:
      AnswerEdit("User");
      Click(fMain->bAddF);
      testenv::WriteFile(path, whole);
      ASSERT_TRUE(WaitFor([] { return fMain->StatusText().contains("changed meanwhile"); }))
          << fMain->StatusText().toStdString();
      Click(fMain->bSave);
      friends.push_back("User");
      break;
    case AfterTheCut::EditThenSaveWhileCut:
      AnswerEdit("User");
      Click(fMain->bAddF);
      Click(fMain->bSave);
      friends = {"Arn", "User"};
      break;
  }
  ASSERT_FALSE(fMain->HasUnsavedChanges()) << fMain->StatusText().toStdString();
  const std::string saved = testenv::ReadFile(path);
  EXPECT_EQ(BadLines(saved), "");
  const gamefiles::FileShape shape = gamefiles::ShapeOfListFile(saved);
  EXPECT_TRUE(shape.friendSlots.all() && shape.ignoredSlots.all()) << saved;
  EXPECT_EQ(saved.find("=Mi\r\n"), std::string::npos) << saved;
  EXPECT_EQ(Sorted(gamelists::ListsOf(saved).friends), friends);
  EXPECT_EQ(Sorted(Names(fMain->cFriends)), friends);
}

const char* NameOf(AfterTheCut then) {
  const char* const names[] = {"GameWritesItWhole", "EditThenGameThenSave", "EditThenSaveWhileCut"};
  return names[static_cast<int>(then)];
}
void PrintTo(AfterTheCut then, std::ostream* os) { *os << NameOf(then); }
std::string AfterTheCutName(const ::testing::TestParamInfo<AfterTheCut>& info) { return NameOf(info.param); }
INSTANTIATE_TEST_SUITE_P(Then, CutAtLoad,
                         ::testing::Values(AfterTheCut::GameWritesItWhole, AfterTheCut::EditThenGameThenSave,
                                           AfterTheCut::EditThenSaveWhileCut),
                         AfterTheCutName);

}  // namespace
