/*
 * Walks a snapshot of the running processes, converting each program file's name to the code page
 * for comparison, until one matches; a failed snapshot reads as not running.
 */
#include <windows.h>
#include <tlhelp32.h>

#include <string>

#include "platform/asciicase.h"
#include "platform/codepage.h"
#include "platform/processes.h"

namespace platform {

bool IsProgramRunning(const std::vector<std::string_view>& names) {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return false;
  PROCESSENTRY32W entry;
  // Process32FirstW fails unless the size is set beforehand.
  entry.dwSize = sizeof entry;
  bool found = false;
  for (BOOL more = Process32FirstW(snapshot, &entry); more && !found;
       more = Process32NextW(snapshot, &entry)) {
    // wchar_t has 16 bits on Windows, so the units carry over unchanged.
    const std::u16string wide(reinterpret_cast<const char16_t*>(entry.szExeFile));
    const std::string name = Utf16ToCodePage(wide);
    for (std::string_view n : names)
      if (ascii::EqualIgnoringCase(name, n)) found = true;
  }
  CloseHandle(snapshot);
  return found;
}

}  // namespace platform
