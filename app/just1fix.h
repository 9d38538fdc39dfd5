#pragma once
#include <string>
#include <vector>

// True when another copy of the program holds the named lock: this one must
// end. False when this process now holds it for its whole life, and also when
// no lock can be made at all: the program then runs without one and says so
// on standard error. `places`, when given, gets where the lock lies (the
// running copy's, for true; this one's, for false): the hand-over between
// copies is found there.
bool AlreadyRunning(const std::string& name, std::vector<std::string>* places = nullptr);
