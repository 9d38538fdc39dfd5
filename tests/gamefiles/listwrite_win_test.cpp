// The save sequence on Windows against other Windows processes: a stand-in
// game that writes the list file with the profile functions, key after key,
// and a program that holds the file open.
#ifdef _WIN32
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "gamefiles/backups.h"
#include "gamefiles/listwrite.h"
#include "platform/child_process.h"
#include "platform/error.h"
#include "support/testenv.h"

namespace {

using Names = std::vector<std::string>;

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// The game camping a character: it writes every key through the profile
// functions, which rewrite the whole file for each: the lists the file held
// when it began, plus a name of its own. It says when its first change is
// written, so that the test presses Save during or after the write: a save
// finished before the game begins is lost to it whatever a program does (a
// real game writes the lists of its own memory: the running-game warning says
// so).
bool GameWrites() {
  const std::string path = Env("PALVANE_STANDIN_FILE");
  Sleep(static_cast<DWORD>(std::atoi(Env("PALVANE_STANDIN_DELAY").c_str())));
  gamefiles::ListNames lists = gamefiles::NamesOfSlots(gamefiles::ReadListFile(path));
  // Its own name first, so that every slot after it changes: the profile
  // functions leave the file alone for a key that keeps its value, and the
  // write is to go on without a pause. It begins with a key that changes.
  lists.friends.insert(lists.friends.begin(), Env("PALVANE_STANDIN_NAME"));
  if (!WritePrivateProfileStringA("Options", "Camped", lists.friends.front().c_str(), path.c_str()))
    return false;
  testenv::WriteFile(path + ".writing", "");
  for (int i = 0; i < 100; ++i) {
    for (auto [section, key, names] :
         {std::tuple{"Friends", "Friend", &lists.friends}, std::tuple{"Ignored", "Ignored", &lists.ignored}}) {
      const size_t slot = static_cast<size_t>(i);
      const std::string name = slot < names->size() ? (*names)[slot] : "*NULL*";
      if (!WritePrivateProfileStringA(section, (key + std::to_string(i)).c_str(), name.c_str(),
                                      path.c_str()))
        return false;
      if (i % 8 == 0) Sleep(1);
    }
  }
  return true;
}
const childproc::Role gameWrites("standin-game-writes", GameWrites);

// Another program (an editor, a virus scanner) holds the file open for
// reading and lets others read it, until told to let go.
bool HoldsTheFile() {
  const std::string path = Env("PALVANE_STANDIN_FILE");
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  testenv::WriteFile(path + ".held", "");
  for (int i = 0; i < 2000 && !testenv::Exists(path + ".release"); ++i) Sleep(10);
  CloseHandle(file);
  return true;
}
const childproc::Role holdsTheFile("standin-holds-the-file", HoldsTheFile);

gamefiles::ListNames ListsIn(const std::string& path) {
  return gamefiles::NamesOfSlots(gamefiles::ParseListFile(testenv::ReadFile(path)));
}

struct Game {
  testenv::TempDir dir;
  testenv::TempDir data;
  std::string path = dir.file("Miri_zeta.ini");

  gamefiles::WriteJob SaveJob(const gamefiles::LoadedLists& loaded, const gamefiles::ListNames& shown) {
    gamefiles::WriteJob job;
    job.gameDir = dir.path();
    job.fileNames = {"Miri_zeta.ini"};
    job.backupRoot = data.path() + "backups";
    job.label = "Miri_zeta";
    job.plan = [loaded, shown](const std::vector<gamefiles::ListFileState>& files,
                               const gamefiles::LoadedLists& rebased) {
      gamefiles::LoadedLists base = loaded;
      for (const auto& [name, file] : rebased) base[name] = file;
      gamefiles::WritePlan write;
      write.writes.push_back({0, gamefiles::PlanSave(base, shown, files).lists});
      return write;
    };
    return job;
  }
  gamefiles::LoadedLists Load() const {
    return {{"Miri_zeta.ini", gamefiles::LoadedFrom(gamefiles::ReadListFileState(dir.path(), "Miri_zeta.ini"))}};
  }
};

TEST(RunListWriteOnWindows, SavesWhileTheGameWritesWithTheProfileFunctionsLoseNothing) {
  Game game;
  testenv::WriteFile(game.path, "[Options]\r\nChat=1\r\n" + gamefiles::ListFileText("", {"Arn"}, {"Troll"}));
  std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<int> delay(0, 300);
  Names expected{"Arn"};
  for (int round = 0; round < 8; ++round) {
    const std::string user = "User" + std::to_string(round), own = "Game" + std::to_string(round);
    const gamefiles::LoadedLists loaded = game.Load();
    gamefiles::ListNames shown = loaded.at("Miri_zeta.ini").lists;
    shown.friends.push_back(user);
    const childproc::Child child = childproc::StartSelf(
        "standin-game-writes", {{"PALVANE_STANDIN_FILE", game.path},
                                {"PALVANE_STANDIN_NAME", own},
                                {"PALVANE_STANDIN_DELAY", std::to_string(delay(random))}});
    ASSERT_NE(child, -1);
    for (int i = 0; i < 2000 && !testenv::Exists(game.path + ".writing"); ++i) Sleep(5);
    DeleteFileA((game.path + ".writing").c_str());
    Sleep(static_cast<DWORD>(delay(random)));
    gamefiles::WriteResult result = gamefiles::RunListWrite(game.SaveJob(loaded, shown), {});
    ASSERT_EQ(childproc::WaitChild(child), childproc::kTrue);
    if (result.kind == gamefiles::WriteResult::Kind::Busy)
      result = gamefiles::RunListWrite(game.SaveJob(loaded, shown), {});
    ASSERT_EQ(result.kind, gamefiles::WriteResult::Kind::Written);
    expected.push_back(user);
    expected.push_back(own);
    const std::string bytes = testenv::ReadFile(game.path);
    EXPECT_EQ(bytes.find("[Options]\r\nChat=1\r\n"), 0u) << "round " << round;
    const gamefiles::ListNames lists = ListsIn(game.path);
    for (const std::string& name : expected)
      ASSERT_NE(std::find(lists.friends.begin(), lists.friends.end(), name), lists.friends.end())
          << name << " lost in round " << round;
    EXPECT_EQ(lists.ignored, Names{"Troll"});
  }
}

TEST(RunListWriteOnWindows, AFileHeldOpenIsNotSavedAndTheErrorSaysWhy) {
  Game game;
  testenv::WriteFile(game.path, gamefiles::ListFileText("", {"Arn"}, {}));
  const std::string before = testenv::ReadFile(game.path);
  const childproc::Child child =
      childproc::StartSelf("standin-holds-the-file", {{"PALVANE_STANDIN_FILE", game.path}});
  for (int i = 0; i < 1000 && !testenv::Exists(game.path + ".held"); ++i) Sleep(10);
  ASSERT_TRUE(testenv::Exists(game.path + ".held"));
  std::string message;
  try {
    gamefiles::RunListWrite(game.SaveJob(game.Load(), {{"Arn", "Dan"}, {}}), {});
  } catch (const platform::PlatformError& e) {
    message = e.what();
  }
  testenv::WriteFile(game.path + ".release", "");
  EXPECT_EQ(childproc::WaitChild(child), childproc::kTrue);
  // Why, in words that blame no one: not the system's "Access denied".
  EXPECT_EQ(message, "Unable to write to " + game.path + ": in use by another program");
  EXPECT_EQ(testenv::ReadFile(game.path), before);
  EXPECT_TRUE(gamefiles::Backups(game.data.path() + "backups", game.dir.path()).Saves().empty());
}

}  // namespace
#endif
