#pragma once
// The parameters the program was started with, as the system split them,
// after the program's own path.
#include <string>
#include <vector>

namespace platform {

// UTF-8, as every path: on Windows the wide command line is read (the
// `argv` of main holds the code page's bytes, where a folder named in
// another script arrives as '?'), so `argv` serves elsewhere only.
std::vector<std::string> CommandLineParameters(int argc, char* argv[]);

}  // namespace platform
