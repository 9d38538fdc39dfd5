#include "tarnlib/cmdline.h"

#include <cstddef>

#include "platform/asciicase.h"
#include "tarnlib/cut.h"

namespace tarn {

Start StartMode = Start::Plain;
std::string CommandArgs;

namespace {

// Blanks and control characters: every byte up to 32. Bytes of the upper half
// of the code page are letters and stay.
bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= 32; }

std::string Trim(const std::string& text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && IsBlankOrControl(text[begin])) ++begin;
  while (end > begin && IsBlankOrControl(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

}  // namespace

void ParseCommandLine(const std::vector<std::string>& params) {
  StartMode = Start::Plain;
  CommandArgs.clear();
  // The system split the line at runs of blanks; an unquoted folder with
  // blanks comes back together with one blank between its words.
  for (const std::string& p : params) {
    CommandArgs += ' ';
    CommandArgs += p;
  }
  CommandArgs = Trim(CommandArgs);
  if (CommandArgs.empty()) return;
  if (CommandArgs[0] != '-' && CommandArgs[0] != '/') {
    StartMode = Start::Unrecognised;
    return;
  }

  // The option is the two characters after the sign, so "?" and "t" match
  // only alone and "p" only when a blank (and so a folder) follows it.
  std::string option = CommandArgs.substr(1, 2);
  for (char& c : option) c = platform::ascii::Fold(c);

  Start mode = Start::Unrecognised;
  if (option == "?")
    mode = Start::Help;
  else if (option == "t")
    mode = Start::TestServer;
  else if (option == "p ")
    mode = Start::GivenFolder;

  StartMode = mode;
  if (mode != Start::Unrecognised)
    CommandArgs = Trim(CommandArgs.size() > 3 ? CommandArgs.substr(3, kMaxCut) : std::string());
}

}  // namespace tarn
