#pragma once
// The command line: "-" or "/" followed by "?" (help, starts normally), "t"
// (test-server folder first) or "p" and a folder (game folder to try first).
#include <string>
#include <vector>

namespace tarn {

// What the command line asked for; the numbers are the modes' own.
enum class Start {
  Plain = 0,         // no text
  Help = 1,          // "?"
  TestServer = 2,    // "t"
  GivenFolder = 3,   // "p" and a folder
  Unrecognised = 255 // anything else
};

extern Start StartMode;
// For Help, TestServer and GivenFolder the text after the option; for Plain
// empty; for Unrecognised the whole trimmed command line.
extern std::string CommandArgs;

// Sets StartMode and CommandArgs from the parameters after the program's own
// path, as the system split them.
void ParseCommandLine(const std::vector<std::string>& params);

}  // namespace tarn
