#include "gamefiles/gameprocess.h"

#include "platform/processes.h"

namespace gamefiles {

bool IsGameRunning() { return platform::IsProgramRunning({"eqgame.exe", "EverQuest.exe"}); }

}  // namespace gamefiles
