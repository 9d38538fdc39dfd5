#pragma once
#include <string>

// True when another copy of the program holds the named lock: this one must
// end. False when this process now holds it for its whole life, and also when
// no lock can be made at all: the program then runs without one and says so
// on standard error.
bool AlreadyRunning(const std::string& name);
