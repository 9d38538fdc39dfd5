// Saves that fail through the real window. CI runs as root, so every fault
// here binds root too: no write permission bits (refused by the program's own
// rule), the immutable flag, a full disk, a folder gone after start, a folder
// in place of the list file. After each, the files are as they were, the
// error names the file, and the window keeps its lists and its unsaved
// changes.
#ifndef _WIN32
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "window_fixture.h"

namespace {

namespace fs = std::filesystem;

// Everything a folder holds: each entry's kind, mode, bytes or link target.
using Snapshot = std::map<std::string, std::string>;

Snapshot Take(const std::string& dir) {
  Snapshot snap;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(dir, ec);
       it != fs::recursive_directory_iterator(); it.increment(ec)) {
    const std::string p = it->path().string();
    struct stat st {};
    lstat(p.c_str(), &st);
    std::string what = "mode " + std::to_string(st.st_mode) + " ino " +
                       std::to_string(st.st_ino) + ": ";
    if (S_ISLNK(st.st_mode))
      what += "-> " + fs::read_symlink(p).string();
    else if (S_ISREG(st.st_mode))
      what += testenv::ReadFile(p);
    snap[p.substr(dir.size())] = what;
  }
  return snap;
}

using testenv::SetImmutable;

}  // namespace

class FaultTest : public WindowTest {
 protected:
  void TearDown() override {
    WindowTest::TearDown();
    // Undone whatever the test's outcome, before the folders are removed.
    for (const std::string& p : immutable_) SetImmutable(p, false);
    for (const std::string& p : mounted_) umount2(p.c_str(), MNT_DETACH);
    for (const auto& [from, to] : moved_) fs::rename(from, to);
  }

  bool MakeImmutable(const std::string& path) {
    if (!SetImmutable(path, true)) return false;
    immutable_.push_back(path);
    return true;
  }

  // A tmpfs of `size` at `dir`; false where it cannot be mounted.
  bool Mount(const std::string& dir, const char* size) {
    fs::create_directories(dir);
    if (mount("tmpfs", dir.c_str(), "tmpfs", 0, size) != 0) return false;
    mounted_.push_back(dir);
    return true;
  }

  // Moves a folder away for the test; it comes back in TearDown.
  void MoveAway(const std::string& from, const std::string& to) {
    fs::rename(from, to);
    moved_.emplace_back(to, from);
  }

  // One character on zeta with a friend to remove, the window started on it.
  void StartOnSoandso() {
    AddCharacter("Soandso", "zeta", {"Arn", "Bob"}, {"Grub"}, "[Socials]\r\nWave=/wave\r\n");
    Start("zeta_Soandso");
  }

  // Removes the first friend: the lists differ from the file now.
  void MakeAChange() {
    ClickRow(fMain->cFriends, 0);
    Click(fMain->bDelF);
    ASSERT_TRUE(fMain->bCancel->isEnabled());
  }

  // A failed save: one error box naming the file and why, the window still
  // holding its lists in the unsaved-changes state.
  void ExpectRefused(const std::string& path, const std::vector<std::string>& friends,
                     const std::string& why) {
    const QList<modal::Shown> shown = modal::TakeShown();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].caption, "Palvane");
    EXPECT_EQ(shown[0].text, QString::fromStdString("Unable to write to " + path + ": " + why + "."));
    EXPECT_TRUE(fMain->bCancel->isEnabled());
    EXPECT_FALSE(fMain->cChar->isEnabled());
    EXPECT_TRUE(fMain->bSave->isEnabled());
    EXPECT_EQ(Names(fMain->cFriends), friends);
    EXPECT_EQ(Names(fMain->cIgnored), std::vector<std::string>{"Grub"});
  }

 private:
  std::vector<std::string> immutable_;
  std::vector<std::string> mounted_;
  std::vector<std::pair<std::string, std::string>> moved_;
};

TEST_F(FaultTest, FileWithoutWritePermissionBits) {
  StartOnSoandso();
  const std::string list = ListFile("Soandso", "zeta");
  chmod(list.c_str(), 0444);
  MakeAChange();
  const Snapshot before = Take(game.path());
  Click(fMain->bSave);
  ExpectRefused(list, {"Bob"}, "the file is read-only");
  EXPECT_EQ(Take(game.path()), before);

  // Once writable again, the same window saves.
  chmod(list.c_str(), 0644);
  Click(fMain->bSave);
  EXPECT_TRUE(modal::TakeShown().isEmpty());
  EXPECT_FALSE(fMain->bCancel->isEnabled());
  EXPECT_EQ(Slot(testenv::ReadFile(list), "Friend0"), "Bob");
}

TEST_F(FaultTest, ImmutableFile) {
  StartOnSoandso();
  const std::string list = ListFile("Soandso", "zeta");
  if (!MakeImmutable(list)) GTEST_SKIP() << "no immutable flag here (needs root)";
  MakeAChange();
  const Snapshot before = Take(game.path());
  Click(fMain->bSave);
  ExpectRefused(list, {"Bob"}, "Operation not permitted");
  EXPECT_EQ(Take(game.path()), before);
}

TEST_F(FaultTest, FullDisk) {
  // The game folder is a small file system of its own, filled to the brim.
  const std::string dir = game.path() + "full/";
  if (!Mount(dir, "size=64k")) GTEST_SKIP() << "cannot mount a tmpfs (needs root)";
  tarn::CommandArgs = dir;
  testenv::WriteFile(dir + "EverQuest.exe", "x");
  testenv::WriteFile(dir + "eqclient.ini", "[Defaults]\r\n");
  testenv::WriteFile(dir + "UI_Soandso_zeta.ini", "[Main]\r\n");
  const std::string list = dir + "Soandso_zeta.ini";
  testenv::WriteFile(list, "[Friends]\r\nFriend0=Arn\r\nFriend1=Bob\r\n[Ignored]\r\nIgnored0=Grub\r\n");
  {
    int fd = open((dir + "filler").c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    const std::string block(512, 'f');
    while (write(fd, block.data(), block.size()) > 0) {
    }
    close(fd);
  }
  Start("zeta_Soandso");
  MakeAChange();
  const Snapshot before = Take(dir);
  Click(fMain->bSave);
  ExpectRefused(list, {"Bob"}, "No space left on device");
  EXPECT_EQ(Take(dir), before);

  // Room again: the save goes through.
  fs::remove(dir + "filler");
  Click(fMain->bSave);
  EXPECT_TRUE(modal::TakeShown().isEmpty());
  EXPECT_EQ(Slot(testenv::ReadFile(list), "Friend0"), "Bob");
}

TEST_F(FaultTest, GameFolderGoneAfterStart) {
  StartOnSoandso();
  const std::string list = ListFile("Soandso", "zeta");
  std::string folder = game.path();
  folder.pop_back();
  MakeAChange();
  const Snapshot before = Take(game.path());
  MoveAway(folder, folder + "-away");
  Click(fMain->bSave);
  ExpectRefused(list, {"Bob"}, "No such file or directory");
  EXPECT_FALSE(testenv::Exists(folder));  // not made anew
  EXPECT_EQ(Take(folder + "-away/"), before);
}

TEST_F(FaultTest, FolderInPlaceOfTheListFile) {
  StartOnSoandso();
  const std::string list = ListFile("Soandso", "zeta");
  fs::remove(list);
  fs::create_directory(list);
  testenv::WriteFile(list + "/inside.txt", "kept");
  MakeAChange();
  const Snapshot before = Take(game.path());
  Click(fMain->bSave);
  ExpectRefused(list, {"Bob"}, "Is a directory");
  EXPECT_EQ(Take(game.path()), before);
}

TEST_F(FaultTest, ServerSaveStopsAtTheFailingCharacter) {
  // Saved in the selector's order: Arn, Bob, Cid.
  AddCharacter("Cid", "zeta", {"Zed"});
  AddCharacter("Arn", "zeta", {"Yan"});
  AddCharacter("Bob", "zeta", {"Xav"}, {"Grub"});
  Start("zeta: All Characters");
  const std::string bob = ListFile("Bob", "zeta");
  chmod(bob.c_str(), 0444);
  const std::string bobBefore = testenv::ReadFile(bob);
  const std::string cidBefore = testenv::ReadFile(ListFile("Cid", "zeta"));

  ClickRow(fMain->cFriends, 0);  // Xav
  Click(fMain->bDelF);
  Snapshot before = Take(game.path());
  modal::QueueAnswer(modal::Yes);
  Click(fMain->bSave);
  const QList<modal::Shown> shown = modal::TakeShown();
  ASSERT_EQ(shown.size(), 2);
  EXPECT_EQ(shown[0].caption, "Warning");
  EXPECT_EQ(shown[1].caption, "Palvane");
  // Arn's file was written before Bob's failed: the message says so.
  EXPECT_TRUE(shown[1].text.startsWith(QString::fromStdString(
      "Unable to write to " + bob + ": the file is read-only\n\nAlready written with the new "
      "lists: Arn_zeta.ini. Their previous lists are kept in ")))
      << shown[1].text.toStdString();

  const std::string arn = testenv::ReadFile(ListFile("Arn", "zeta"));
  EXPECT_EQ(Slot(arn, "Friend0"), "Yan");
  EXPECT_EQ(Slot(arn, "Friend1"), "Zed");
  EXPECT_EQ(Slot(arn, "Friend2"), "*NULL*");
  EXPECT_EQ(Slot(arn, "Ignored0"), "Grub");
  EXPECT_EQ(testenv::ReadFile(bob), bobBefore);
  EXPECT_EQ(testenv::ReadFile(ListFile("Cid", "zeta")), cidBefore);
  // Nothing but Arn's file changed.
  Snapshot after = Take(game.path());
  before.erase("Arn_zeta.ini");
  after.erase("Arn_zeta.ini");
  EXPECT_EQ(after, before);

  EXPECT_TRUE(fMain->bCancel->isEnabled());
  EXPECT_FALSE(fMain->cChar->isEnabled());
  EXPECT_TRUE(fMain->bExit->isEnabled());
  EXPECT_TRUE(fMain->bAddF->isEnabled());
  EXPECT_EQ(Names(fMain->cFriends), (std::vector<std::string>{"Yan", "Zed"}));
}

TEST_F(FaultTest, LinksToTheListFileShowTheSavedLists) {
  testenv::TempDir elsewhere;
  // Soandso's list file is a symbolic link into another folder; Miri's has a
  // second, hard link there.
  AddCharacter("Soandso", "zeta", {"Arn", "Bob"});
  AddCharacter("Miri", "zeta", {"Cat", "Dag"});
  const std::string soandso = ListFile("Soandso", "zeta");
  const std::string miri = ListFile("Miri", "zeta");
  fs::rename(soandso, elsewhere.file("real.ini"));
  fs::create_symlink(elsewhere.file("real.ini"), soandso);
  fs::create_hard_link(miri, elsewhere.file("hard.ini"));

  Start("zeta_Soandso");
  MakeAChange();
  Click(fMain->bSave);
  EXPECT_TRUE(fs::is_symlink(soandso));
  EXPECT_EQ(fs::read_symlink(soandso).string(), elsewhere.file("real.ini"));
  EXPECT_EQ(Slot(testenv::ReadFile(elsewhere.file("real.ini")), "Friend0"), "Bob");

  ChooseEntry("zeta_Miri");
  MakeAChange();
  Click(fMain->bSave);
  EXPECT_TRUE(modal::TakeShown().isEmpty());
  EXPECT_EQ(fs::hard_link_count(miri), 2u);
  EXPECT_TRUE(fs::equivalent(miri, elsewhere.file("hard.ini")));
  EXPECT_EQ(Slot(testenv::ReadFile(elsewhere.file("hard.ini")), "Friend0"), "Dag");
}

#endif  // !_WIN32
