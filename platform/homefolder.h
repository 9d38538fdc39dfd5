#pragma once
// The user's home folder, off Windows (homefolder_posix.cpp): where the
// registry files, the lock folder and the search for the game under Wine
// start. One rule for all of them, so they never disagree.
#include <string>

namespace platform {

// $HOME when it is an absolute path, else the home folder of the password
// database's entry for this user when that one is absolute; without trailing
// slashes ("/" stays "/"). Empty when neither gives one: then nothing is
// looked for or made under a home folder (a relative one would lead wherever
// the program happens to be started).
std::string HomeFolder();

}  // namespace platform
