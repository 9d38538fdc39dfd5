// Who writes a file, asked of the system's sharing rules: an open for reading
// that lets others read and delete but not write is refused while anyone
// holds the file with write access (or lets nobody read it). Access 0 or
// FILE_READ_ATTRIBUTES alone would not do: the system checks sharing only
// for opens that touch the data.
#include <windows.h>

#include <string>
#include <vector>

#include "platform/codepage.h"
#include "platform/openwriters.h"

namespace platform {

OpenWriters WritersOf(const std::string& path) {
  const std::u16string name = FileNameToUtf16(path);
  if (name.empty()) return OpenWriters::None;
  const std::wstring wide(name.begin(), name.end());
  HANDLE h = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h != INVALID_HANDLE_VALUE) {
    // Held only as long as it takes to look: while it is open, nobody else
    // may open the file for writing.
    CloseHandle(h);
    return OpenWriters::None;
  }
  switch (GetLastError()) {
    case ERROR_SHARING_VIOLATION:
      return OpenWriters::Some;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return OpenWriters::None;
    default:
      return OpenWriters::Unknown;
  }
}

std::vector<OpenWriters> WritersOfEach(const std::vector<std::string>& paths) {
  std::vector<OpenWriters> writers;
  for (const std::string& path : paths) writers.push_back(WritersOf(path));
  return writers;
}

}  // namespace platform
