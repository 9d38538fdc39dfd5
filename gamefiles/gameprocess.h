#pragma once
// Whether EverQuest is running: a character logged in writes its lists back
// to its list file, over whatever another program saved there meanwhile.
#include <string>
#include <vector>

namespace gamefiles {

bool IsGameRunning();

// The program files that are the game: eqgame.exe and EverQuest.exe. Tests
// put a name of their own here, so that the stand-in one test starts is not
// taken for the game by another running beside it.
std::vector<std::string>& GameProgramNames();

}  // namespace gamefiles
