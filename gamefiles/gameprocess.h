#pragma once
// Whether EverQuest is running: a character logged in writes its lists back
// to its list file, over whatever another program saved there meanwhile.
namespace gamefiles {

bool IsGameRunning();

}  // namespace gamefiles
