#include "gamefiles/listwrite.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "gamefiles/backups.h"
#include "platform/error.h"
#include "support/gamelists.h"
#include "support/testenv.h"

namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

const std::string kSocials = "[Socials]\r\nPage1Button1Name=Camp\r\n";

std::string ListFile(const Names& friends, const Names& ignored = {}) {
  return gamefiles::ListFileText(kSocials, friends, ignored);
}

// Writes a list file as the game left it a while ago: it is read at once.
void Put(const std::string& path, const std::string& bytes) {
  testenv::WriteFile(path, bytes);
  fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(1));
}

gamefiles::ListNames ListsIn(const std::string& path) {
  return gamefiles::NamesOfSlots(gamefiles::ParseListFile(testenv::ReadFile(path)));
}

struct Game {
  testenv::TempDir dir;
  testenv::TempDir data;
  gamefiles::LoadedLists loaded;

  std::string path(const std::string& name) const { return dir.file(name); }
  gamefiles::Backups backups() const { return gamefiles::Backups(data.path() + "backups", dir.path()); }

  // A save of the shown lists into `names`, merged against what was loaded,
  // as the window makes it.
  gamefiles::WriteJob SaveJob(const Names& names, const gamefiles::ListNames& shown) {
    gamefiles::WriteJob job;
    job.gameDir = dir.path();
    job.fileNames = names;
    job.backupRoot = data.path() + "backups";
    job.label = "Miri_zeta";
    job.plan = [this, shown](const std::vector<gamefiles::ListFileState>& files,
                             const gamefiles::LoadedLists& rebased) {
      gamefiles::LoadedLists base = loaded;
      for (const auto& [name, file] : rebased) base[name] = file;
      const gamefiles::SavePlan plan = gamefiles::PlanSave(base, shown, files);
      gamefiles::WritePlan write;
      write.stop = plan.overLimit;
      for (size_t i = 0; i < files.size(); ++i) write.writes.push_back({i, plan.lists});
      return write;
    };
    return job;
  }
  void Load(const std::string& name) {
    loaded[name] = gamefiles::LoadedFrom(gamefiles::ReadListFileState(dir.path(), name));
  }
};

// The game rewrote the file after the save read it: the save starts over
// from the new bytes, so both sides' names and the game's other sections
// are kept, and the backup holds what the save really replaced.
TEST(RunListWrite, AFileWrittenAfterTheReadIsReadAgain) {
  Game game;
  Put(game.path("Miri_zeta.ini"), ListFile({"Arn", "Bob"}));
  game.Load("Miri_zeta.ini");
  gamefiles::WriteJob job = game.SaveJob({"Miri_zeta.ini"}, {{"Arn", "Bob", "Dan"}, {}});
  const auto plan = job.plan;
  const std::string theirs = ListFile({"Arn", "Bob", "Gamey"}, {"Ugly"}) + "[Later]\r\nX=1\r\n";
  int rounds = 0;
  job.plan = [&](const auto& files, const auto& rebased) {
    if (++rounds == 1) Put(game.path("Miri_zeta.ini"), theirs);
    return plan(files, rebased);
  };

  const gamefiles::WriteResult result = gamefiles::RunListWrite(job, {});
  EXPECT_EQ(result.kind, gamefiles::WriteResult::Kind::Written);
  EXPECT_EQ(result.restarts, 1);
  const std::string now = testenv::ReadFile(game.path("Miri_zeta.ini"));
  EXPECT_EQ(ListsIn(game.path("Miri_zeta.ini")),
            (gamefiles::ListNames{{"Arn", "Bob", "Dan", "Gamey"}, {"Ugly"}}));
  EXPECT_EQ(now.rfind(kSocials, 0), 0u);
  EXPECT_NE(now.find("[Later]\r\nX=1\r\n"), std::string::npos);
  const auto saves = game.backups().Saves();
  ASSERT_EQ(saves.size(), 1u);
  std::string kept;
  ASSERT_TRUE(game.backups().Read(saves[0], "Miri_zeta.ini", kept));
  EXPECT_EQ(kept, theirs);
  // The base is what the file reads back.
  EXPECT_EQ(result.written.at("Miri_zeta.ini").lists, ListsIn(game.path("Miri_zeta.ini")));
}

// A file that never stops changing is not written, and no backup looks like
// a save that happened.
TEST(RunListWrite, AFileKeptBusyIsNotWritten) {
  Game game;
  Put(game.path("Miri_zeta.ini"), ListFile({"Arn"}));
  game.Load("Miri_zeta.ini");
  gamefiles::WriteJob job = game.SaveJob({"Miri_zeta.ini"}, {{"Arn", "Dan"}, {}});
  job.busyTime = std::chrono::milliseconds(300);
  int writes = 0;
  gamefiles::WaitHooks hooks;
  hooks.sleep = [&](std::chrono::milliseconds) {
    testenv::WriteFile(game.path("Miri_zeta.ini"), ListFile({"Arn", "G" + std::to_string(++writes)}));
  };
  // It changed a moment ago: the save waits for quiet, which never comes.
  testenv::WriteFile(game.path("Miri_zeta.ini"), ListFile({"Arn"}));
  const gamefiles::WriteResult result = gamefiles::RunListWrite(job, hooks);
  EXPECT_EQ(result.kind, gamefiles::WriteResult::Kind::Busy);
  EXPECT_EQ(result.busyFile, "Miri_zeta.ini");
  EXPECT_GT(writes, 0);
  EXPECT_EQ(ListsIn(game.path("Miri_zeta.ini")).friends,
            (Names{"Arn", "G" + std::to_string(writes)}));
  EXPECT_TRUE(game.backups().Saves().empty());
}

// A save that writes nothing leaves no restore point and says why; a server
// save that fails part-way says which files have the new lists already.
TEST(RunListWrite, AFailedWriteSaysWhyAndWhatWasWritten) {
#ifndef _WIN32
  Game game;
  Put(game.path("Ann_zeta.ini"), ListFile({"Arn"}));
  Put(game.path("Bob_zeta.ini"), ListFile({"Arn"}));
  game.Load("Ann_zeta.ini");
  game.Load("Bob_zeta.ini");
  fs::permissions(game.path("Bob_zeta.ini"), fs::perms::owner_read | fs::perms::group_read);
  const std::string before = testenv::ReadFile(game.path("Bob_zeta.ini"));

  // A refusal that waiting does not end is reported at once: one look at
  // whether the file changed meanwhile, and no round of retries.
  int waits = 0;
  gamefiles::WaitHooks counted;
  counted.sleep = [&](std::chrono::milliseconds) { ++waits; };
  try {
    gamefiles::RunListWrite(game.SaveJob({"Bob_zeta.ini"}, {{"Arn", "Dan"}, {}}), counted);
    ADD_FAILURE() << "no error";
  } catch (const platform::PlatformError& e) {
    EXPECT_EQ(std::string(e.what()),
              "Unable to write to " + game.path("Bob_zeta.ini") + ": the file is read-only");
  }
  EXPECT_EQ(waits, 1);
  EXPECT_TRUE(game.backups().Saves().empty());

  try {
    gamefiles::RunListWrite(game.SaveJob({"Ann_zeta.ini", "Bob_zeta.ini"}, {{"Arn", "Dan"}, {}}),
                            {});
    ADD_FAILURE() << "no error";
  } catch (const platform::PlatformError& e) {
    const std::string message = e.what();
    EXPECT_EQ(message.rfind("Unable to write to " + game.path("Bob_zeta.ini") +
                                ": the file is read-only\n\nAlready written with the new lists: "
                                "Ann_zeta.ini. Their previous lists are kept in ",
                            0),
              0u)
        << message;
  }
  EXPECT_EQ(ListsIn(game.path("Ann_zeta.ini")).friends, (Names{"Arn", "Dan"}));
  EXPECT_EQ(testenv::ReadFile(game.path("Bob_zeta.ini")), before);
  ASSERT_EQ(game.backups().Saves().size(), 1u);
#endif
}

// The plan may refuse (merged lists over the limit): nothing is written and
// no backup is left.
TEST(RunListWrite, AStoppedPlanWritesNothing) {
  Game game;
  Put(game.path("Miri_zeta.ini"), ListFile({"Arn"}));
  const std::string before = testenv::ReadFile(game.path("Miri_zeta.ini"));
  gamefiles::WriteJob job = game.SaveJob({"Miri_zeta.ini"}, {});
  job.plan = [](const auto&, const auto&) {
    gamefiles::WritePlan plan;
    plan.stop = true;
    return plan;
  };
  EXPECT_EQ(gamefiles::RunListWrite(job, {}).kind, gamefiles::WriteResult::Kind::Stopped);
  EXPECT_EQ(testenv::ReadFile(game.path("Miri_zeta.ini")), before);
  EXPECT_TRUE(game.backups().Saves().empty());
}

// Ann and Bob saved together: the first round replaces Ann while the game
// writes Bob under it, so the save starts over; `secondRound` runs as the
// second round plans, and stops the save when it says so.
gamefiles::WriteJob ReplacesAnnThenStartsOver(Game& game, std::function<bool()> secondRound) {
  Put(game.path("Ann_zeta.ini"), ListFile({"Arn"}));
  Put(game.path("Bob_zeta.ini"), ListFile({"Arn"}));
  gamefiles::WriteJob job = game.SaveJob({"Ann_zeta.ini", "Bob_zeta.ini"}, {{"Arn", "Dan"}, {}});
  job.plan = [&game, plan = job.plan, secondRound, rounds = std::make_shared<int>(0)](
                 const std::vector<gamefiles::ListFileState>& files,
                 const gamefiles::LoadedLists& rebased) {
    if (++*rounds == 1) {
      Put(game.path("Bob_zeta.ini"), ListFile({"Arn", "Gamey"}));
    } else if (secondRound()) {
      gamefiles::WritePlan stop;
      stop.stop = true;
      return stop;
    }
    return plan(files, rebased);
  };
  return job;
}

// Every end of a save decides the restore point and the words from the files
// it really replaced: a file whose bytes already were the new ones is not
// listed, a save that replaced a file and then stopped says so and keeps its
// backup, and a backup that cannot be made says why with nothing changed.
TEST(RunListWrite, EveryEndCountsOnlyTheFilesReplaced) {
  {
    // The merge of the second round holds too many names: stopped after Ann.
    Game game;
    const gamefiles::WriteResult result =
        gamefiles::RunListWrite(ReplacesAnnThenStartsOver(game, [] { return true; }), {});
    EXPECT_EQ(result.kind, gamefiles::WriteResult::Kind::Stopped);
    EXPECT_EQ(result.replaced, Names{"Ann_zeta.ini"});
    EXPECT_EQ(gamefiles::AlreadyWrittenNote(result).rfind(
                  "Already written with the new lists: Ann_zeta.ini. Their previous lists are "
                  "kept in ",
                  0),
              0u);
    ASSERT_EQ(game.backups().Saves().size(), 1u);
    EXPECT_TRUE(fs::exists(fs::u8path(result.backupFolder)));
  }
#ifndef _WIN32
  {
    // Ann already holds the new lists; Bob cannot be written: nothing was
    // replaced, so no file is named and no restore point stays.
    Game game;
    Put(game.path("Ann_zeta.ini"), ListFile({"Arn", "Dan"}));
    Put(game.path("Bob_zeta.ini"), ListFile({"Arn"}));
    game.Load("Ann_zeta.ini");
    game.Load("Bob_zeta.ini");
    fs::permissions(game.path("Bob_zeta.ini"), fs::perms::owner_read);
    try {
      gamefiles::RunListWrite(game.SaveJob({"Ann_zeta.ini", "Bob_zeta.ini"}, {{"Arn", "Dan"}, {}}),
                              {});
      ADD_FAILURE() << "no error";
    } catch (const platform::PlatformError& e) {
      EXPECT_EQ(std::string(e.what()).find("Already written"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(game.backups().Saves().empty());
  }
#endif
  {
    // The copies cannot be renewed for the second round (the save's folder
    // gone, a file in its place): the error says why and that Ann holds the
    // new lists.
    Game game;
    const gamefiles::WriteJob job = ReplacesAnnThenStartsOver(game, [&game] {
      const std::string folder = game.backups().Saves().at(0).folder;
      fs::remove_all(fs::u8path(folder));
      testenv::WriteFile(folder, "not a folder");
      return false;
    });
    try {
      gamefiles::RunListWrite(job, {});
      ADD_FAILURE() << "no error";
    } catch (const platform::PlatformError& e) {
      const std::string message = e.what();
      EXPECT_EQ(message.rfind("Unable to keep a copy of the lists in ", 0), 0u) << message;
      EXPECT_NE(message.find("\n\nAlready written with the new lists: Ann_zeta.ini."),
                std::string::npos)
          << message;
    }
    EXPECT_EQ(ListsIn(game.path("Ann_zeta.ini")).friends, (Names{"Arn", "Dan"}));
    EXPECT_EQ(ListsIn(game.path("Bob_zeta.ini")).friends, (Names{"Arn", "Gamey"}));
  }
  {
    // The backups' folder cannot be made (a file stands in its place).
    Game game;
    Put(game.path("Ann_zeta.ini"), ListFile({"Arn"}));
    const std::string before = testenv::ReadFile(game.path("Ann_zeta.ini"));
    testenv::WriteFile(game.data.path() + "backups", "not a folder");
    try {
      gamefiles::RunListWrite(game.SaveJob({"Ann_zeta.ini"}, {{"Arn", "Dan"}, {}}), {});
      ADD_FAILURE() << "no error";
    } catch (const platform::PlatformError& e) {
      const std::string message = e.what();
      EXPECT_EQ(message.rfind("Unable to keep a copy of the lists in ", 0), 0u) << message;
      EXPECT_NE(message.find(": "), std::string::npos) << "no reason: " << message;
      EXPECT_EQ(message.find("Already written"), std::string::npos) << message;
    }
    EXPECT_EQ(testenv::ReadFile(game.path("Ann_zeta.ini")), before);
  }
}

// A file left cut (a crash, a full disk, a writer that stopped after a whole
// line) with nobody writing it: the save writes the lists into its last whole
// content, so the sections after the cut are there again, and the backup
// keeps what was on disk.
TEST(RunListWrite, ADamagedFileGetsTheListsInItsLastWholeContent) {
  Game game;
  const std::string whole = ListFile({"Arn", "Bob"}, {"Ugly", "Vile"}) + "[Later]\r\nX=1\r\n";
  Put(game.path("Miri_zeta.ini"), whole);
  game.Load("Miri_zeta.ini");
  gamefiles::WriteJob job = game.SaveJob({"Miri_zeta.ini"}, {{"Arn", "Bob", "Dan"}, {"Ugly", "Vile"}});
  const auto loaded = gamefiles::ReadListFileState(game.dir.path(), "Miri_zeta.ini");
  gamefiles::NoteWholeRead(job.wholeReads, loaded);
  const std::string cut = whole.substr(0, whole.find("\r\n", whole.find("Ignored0=")) + 2);
  Put(game.path("Miri_zeta.ini"), cut);

  const gamefiles::WriteResult result = gamefiles::RunListWrite(job, {});
  EXPECT_EQ(result.kind, gamefiles::WriteResult::Kind::Written);
  const std::string now = testenv::ReadFile(game.path("Miri_zeta.ini"));
  EXPECT_EQ(ListsIn(game.path("Miri_zeta.ini")),
            (gamefiles::ListNames{{"Arn", "Bob", "Dan"}, {"Ugly", "Vile"}}));
  EXPECT_EQ(now.rfind(kSocials, 0), 0u);
  EXPECT_NE(now.find("Ignored99=*NULL*\r\n[Later]\r\nX=1\r\n"), std::string::npos) << now;
  const auto saves = game.backups().Saves();
  ASSERT_EQ(saves.size(), 1u);
  std::string kept;
  ASSERT_TRUE(game.backups().Read(saves[0], "Miri_zeta.ini", kept));
  EXPECT_EQ(kept, cut);
}

// A writer that holds the file open and pauses longer than the quiet time
// between its pieces (a slow disk, a loaded machine) is waited for: its
// whole write is what the save merges into.
TEST(RunListWrite, AWriterHoldingTheFileIsWaitedFor) {
  Game game;
  Put(game.path("Miri_zeta.ini"), ListFile({"Arn"}) + "[Later]\r\nX=1\r\n");
  game.Load("Miri_zeta.ini");
  gamefiles::WriteJob job = game.SaveJob({"Miri_zeta.ini"}, {{"Arn", "Dan"}, {}});
  const std::string theirs = ListFile({"Arn", "Gamey"}, {"Ugly"}) + "[Later]\r\nX=1\r\n";
  std::atomic<bool> begun{false};
  std::thread writer([&] {
    std::ofstream out(fs::u8path(game.path("Miri_zeta.ini")), std::ios::binary | std::ios::trunc);
    out.write(theirs.data(), 1536);
    out.flush();
    begun = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    out.write(theirs.data() + 1536, static_cast<std::streamsize>(theirs.size() - 1536));
  });
  while (!begun) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const gamefiles::WriteResult result = gamefiles::RunListWrite(job, {});
  writer.join();
  EXPECT_EQ(result.kind, gamefiles::WriteResult::Kind::Written);
  EXPECT_EQ(ListsIn(game.path("Miri_zeta.ini")),
            (gamefiles::ListNames{{"Arn", "Dan", "Gamey"}, {"Ugly"}}));
  EXPECT_NE(testenv::ReadFile(game.path("Miri_zeta.ini")).find("[Later]\r\nX=1\r\n"),
            std::string::npos);
  std::string kept;
  ASSERT_EQ(game.backups().Saves().size(), 1u);
  ASSERT_TRUE(game.backups().Read(game.backups().Saves()[0], "Miri_zeta.ini", kept));
  EXPECT_EQ(kept, theirs);
}

// The game stopped after a whole line, anywhere in its lists, and nobody is
// writing: the file ends with a line end but lacks slots (or its own section
// after the lists). That is damage, never names removed: a save puts every
// name loaded, the user's addition, and the game's new name when its whole
// line got written, into the file's last whole content, so the section after
// the lists survives. Stopped inside the game's new name, the part written
// is nobody's name.
TEST(RunListWrite, AGameWriteStoppedAfterAnyLineLosesNoName) {
  const std::string name = "Miri_zeta.ini";
  const gamefiles::ListNames before{{"Arn", "Bel", "Cor"}, {"Troll"}};
  const std::string whole = gamelists::GameText(before);
  const std::string theirs = gamelists::GameText({before.friends, {"Troll", "Gamey"}});
  const size_t gameyLineEnd = theirs.find("Ignored1=Gamey\r\n") + 16;
  std::vector<size_t> cuts = gamelists::ListLineEnds(theirs);
  ASSERT_EQ(cuts.size(), 202u);  // both section lines and every slot
  for (const size_t inName : {10, 13, 15}) cuts.push_back(gameyLineEnd - 16 + inName);  // G, Game, Gamey\r
  gamefiles::WaitHooks noWaits;  // nobody writes: no look needs a pause
  noWaits.sleep = [](std::chrono::milliseconds) {};
  for (const size_t cut : cuts) {
    const std::string left = theirs.substr(0, cut);
    SCOPED_TRACE("cut after " + left.substr(left.rfind('\n', cut - 2) + 1));
    Game game;
    Put(game.path(name), whole);
    const gamefiles::ListFileState loaded = gamefiles::ReadListFileState(game.dir.path(), name);
    game.loaded[name] = gamefiles::LoadedFrom(loaded);
    gamefiles::WriteJob job = game.SaveJob({name}, {{"Arn", "Bel", "Cor", "Dan"}, before.ignored});
    gamefiles::NoteWholeRead(job.wholeReads, loaded);
    Put(game.path(name), left);

    // What the window sees of it: damage, so it keeps the names shown.
    EXPECT_NE(gamefiles::DamageOf(&game.loaded[name],
                                  gamefiles::ReadListFileState(game.dir.path(), name,
                                                               &job.wholeReads.at(name))),
              gamefiles::Damage::None);
    const gamefiles::WriteResult result = gamefiles::RunListWrite(job, noWaits);
    ASSERT_EQ(result.kind, gamefiles::WriteResult::Kind::Written);
    const std::string now = testenv::ReadFile(game.path(name));
    EXPECT_TRUE(gamelists::IsWhole(now)) << now;
    const gamefiles::ListNames lists = gamelists::ListsOf(now);
    EXPECT_EQ(lists.friends, (Names{"Arn", "Bel", "Cor", "Dan"}));
    EXPECT_EQ(lists.ignored, (cut >= gameyLineEnd ? Names{"Gamey", "Troll"} : before.ignored));
  }
}

}  // namespace
