#include <windows.h>

#include "platform/systemerror.h"

namespace platform {

std::string SystemErrorText(unsigned long code) {
  char* text = nullptr;
  const DWORD n = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string out = n && text ? std::string(text, n) : std::string();
  if (text) LocalFree(text);
  // The message ends a sentence and a line; it is shown inside another one.
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == ' ' ||
                          out.back() == '.'))
    out.pop_back();
  if (out.empty()) out = "system error " + std::to_string(code);
  return out;
}

std::string FileErrorText(unsigned long code) {
  // ERROR_UNABLE_TO_REMOVE_REPLACED: ReplaceFile could not move the old file
  // aside, as another program has it open.
  if (code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION ||
      code == ERROR_UNABLE_TO_REMOVE_REPLACED)
    return kInUseByAnotherProgram;
  return SystemErrorText(code);
}

}  // namespace platform
