#pragma once
#include <string>

// True when another copy of the program holds the named lock, or the lock
// cannot be made; false when this process now holds it for its whole life.
bool AlreadyRunning(const std::string& name);
