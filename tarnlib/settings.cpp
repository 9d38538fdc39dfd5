#include "tarnlib/settings.h"

#include <string>

#include "platform/registry.h"
#include "tarnlib/entries.h"
#include "tarnlib/gamefolder.h"

namespace tarn {

namespace {

using platform::OpenRegistryKey;
using platform::RegRoot;

// Every key the program writes is created when missing. A key that cannot be
// opened (no access) counts as missing: reads give defaults, writes are
// skipped without a word. Errors of a single value still reach the caller.
std::unique_ptr<platform::RegistryKey> OpenForUse(RegRoot root, const char* path) {
  return OpenRegistryKey(root, path, true);
}

}  // namespace

void WriteProductKey() {
  auto key = OpenForUse(RegRoot::LocalMachine, kProductKey);
  if (!key) return;
  key->WriteString("", kProductName);
  key->WriteString("Version", kProductVersion);
  key->WriteString("Build", kProductBuild);
}

WindowPlacement ReadWindowPosition() {
  WindowPlacement placement;
  auto key = OpenForUse(RegRoot::CurrentUser, kProductKey);
  if (!key) return placement;
  placement.opened = true;

  // Not above 0 means centred; "Top" is then not even read.
  int left = ReadInteger(key->ReadString("Left"));
  if (left <= 0) return placement;
  left = AtLeastOne(left);
  int top = ReadInteger(key->ReadString("Top"));
  if (top <= 0) return placement;
  placement.left = left;
  placement.top = AtLeastOne(top);
  return placement;
}

void WriteWindowPosition(int left, int top) {
  auto key = OpenForUse(RegRoot::CurrentUser, kProductKey);
  if (!key) return;
  // A window pushed off the left or top edge comes back at 1, not centred.
  key->WriteString("Left", std::to_string(AtLeastOne(left)));
  key->WriteString("Top", std::to_string(AtLeastOne(top)));
}

void RegisterAppPath(const std::string& exePath, const std::string& exeFolder) {
  auto key = OpenForUse(RegRoot::LocalMachine, kAppPathKey);
  if (!key) return;
  key->WritePath("", exePath);
  key->WritePath("Path", IncludeTrailingBackslash(exeFolder));
}

StoredSettings ReadSettings() {
  StoredSettings settings;
  auto key = OpenForUse(RegRoot::CurrentUser, kSettingsKey);
  if (!key) return settings;
  settings.opened = true;
  settings.character = key->ReadPath("Character");
  switch (ReadInteger(key->ReadString("BuildOptions"))) {
    case kOtherPlayers:
      settings.buildOption = kOtherPlayers;
      break;
    case kAllOthers:
      settings.buildOption = kAllOthers;
      break;
    default:
      settings.buildOption = kOtherFriends;
  }
  settings.includeLog = ReadInteger(key->ReadString("IncludeLogFile")) == 1;
  return settings;
}

bool WriteCharacter(const std::string& entry) {
  auto key = OpenForUse(RegRoot::CurrentUser, kSettingsKey);
  if (!key) return false;
  key->WritePath("Character", entry);
  return true;
}

void WriteBuildOptions(BuildOption buildOption, bool includeLog) {
  auto key = OpenForUse(RegRoot::CurrentUser, kSettingsKey);
  if (!key) return;
  // Stored as the option's number.
  key->WriteString("BuildOptions", std::to_string(static_cast<int>(buildOption)));
  key->WriteString("IncludeLogFile", includeLog ? "1" : "0");
}

}  // namespace tarn
