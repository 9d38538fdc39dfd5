/*
 * Checks for running programs against one shared list of names that callers can change.
 */
#include "gamefiles/gameprocess.h"

#include <string_view>

#include "platform/processes.h"

namespace gamefiles {

std::vector<std::string>& GameProgramNames() {
  static std::vector<std::string> names{"eqgame.exe", "EverQuest.exe"};
  return names;
}

bool IsGameRunning() {
  const std::vector<std::string>& names = GameProgramNames();
  // The views borrow the list's strings, which must stay unchanged during the call.
  return platform::IsProgramRunning(std::vector<std::string_view>(names.begin(), names.end()));
}

}  // namespace gamefiles
