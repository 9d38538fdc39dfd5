#include "tarnlib/cmdline.h"

#include <cstddef>

namespace tarn {

int StartMode = 0;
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
  StartMode = 0;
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
    StartMode = 255;
    return;
  }

  // The option is the two characters after the sign, so "?" and "t" match
  // only alone and "p" only when a blank (and so a folder) follows it.
  std::string option = CommandArgs.substr(1, 2);
  for (char& c : option)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');

  int mode = 255;
  if (option == "?")
    mode = 1;
  else if (option == "t")
    mode = 2;
  else if (option == "p ")
    mode = 3;

  StartMode = mode;
  if (mode != 255)
    CommandArgs = Trim(CommandArgs.size() > 3 ? CommandArgs.substr(3, 255) : std::string());
}

}  // namespace tarn
