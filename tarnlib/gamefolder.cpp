#include "tarnlib/gamefolder.h"

#include "platform/files.h"
#include "platform/registry.h"
#include "tarnlib/cmdline.h"
#include "tarnlib/settings.h"
#ifndef _WIN32
#include "tarnlib/wineprefixes.h"
#endif

namespace tarn {

std::string IncludeTrailingBackslash(const std::string& path) {
  const char sep = platform::PathSeparator();
  if (!path.empty() && path.back() == sep) return path;
  return path + sep;
}

bool IsGameFolderInvalid(const std::string& folder) {
  const std::string dir = IncludeTrailingBackslash(folder);
  // Under Wine or on a copied installation the names may come in another
  // letter case (everquest.exe), which the game itself does not mind.
  if (!platform::IsPlainFile(platform::FindFile(dir, "EverQuest.exe"))) return true;
  return !platform::IsPlainFile(platform::FindFile(dir, "eqclient.ini"));
}

namespace {

bool Accepted(const std::string& candidate) {
  return !candidate.empty() && !IsGameFolderInvalid(candidate);
}

}  // namespace

GameFolderSearch LocateGameFolder(const std::function<std::string()>& pickFolder) {
  using platform::OpenRegistryKey;
  using platform::RegRoot;

  GameFolderSearch result;
  std::string& candidate = result.folder;

  if (StartMode == Start::GivenFolder) {
    candidate = CommandArgs;
    // A folder from the command line is used as given and leaves the
    // registry alone.
    if (Accepted(candidate)) return result;
    result.warning = kGivenFolderMissing;
  }

  // Each source that answers replaces the candidate, even with an empty
  // value; a key that does not open leaves it as it was.
  if (auto family = OpenRegistryKey(RegRoot::LocalMachine, kFamilyKey, false)) {
    if (StartMode == Start::TestServer) candidate = family->ReadPath("EverQuestTestPath");
    if (!Accepted(candidate)) {
      if (StartMode == Start::TestServer) result.warning = kTestFolderMissing;
      candidate = family->ReadPath("EverQuestPath");
    }
  }

  if (!Accepted(candidate)) {
    if (auto installer = OpenRegistryKey(RegRoot::LocalMachine, kGameAppPathKey, false))
      candidate = installer->ReadPath("Path");
  }
#ifndef _WIN32
  // Off Windows the installer wrote its entry into a Wine prefix's registry,
  // not ours. What is found there is not stored: it is found again next time.
  if (!Accepted(candidate)) {
    std::string underWine = wine::FindGameFolder();
    if (!underWine.empty()) candidate = underWine;
  }
#endif

  if (!Accepted(candidate) && pickFolder) {
    std::string picked = pickFolder();
    if (!picked.empty()) {
      candidate = picked;
      // Remembered untested: the caller checks it and says so when it is not
      // a game folder; the next start then falls past it again.
      if (auto family = OpenRegistryKey(RegRoot::LocalMachine, kFamilyKey, true))
        family->WritePath("EverQuestPath", candidate);
    }
  }

  return result;
}

}  // namespace tarn
