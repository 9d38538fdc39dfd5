#include <windows.h>

#include "platform/systemerror.h"
#include "platform/widepath.h"

namespace platform {

std::string SystemErrorText(unsigned long code) {
  // The wide form, in UTF-8 as the paths it is shown with: the words of a
  // system in another language than its code page's still read right.
  wchar_t* text = nullptr;
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string out = n && text ? PathFromWide(std::wstring_view(text, n)) : std::string();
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
