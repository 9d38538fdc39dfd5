#pragma once
// The command line: "-" or "/" followed by "?" (help, starts normally), "t"
// (test-server folder first) or "p" and a folder (game folder to try first).
#include <string>
#include <vector>

namespace tarn {

// 0 no text; 1 "?"; 2 "t"; 3 "p" and a folder; 255 anything else.
extern int StartMode;
// For modes 1 to 3 the text after the option; for 0 empty; for 255 the whole
// trimmed command line.
extern std::string CommandArgs;

// Sets StartMode and CommandArgs from the parameters after the program's own
// path, as the system split them.
void ParseCommandLine(const std::vector<std::string>& params);

}  // namespace tarn
