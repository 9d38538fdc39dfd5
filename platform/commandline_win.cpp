/*
 * Splits the system's wide command line, drops the program's own path and converts the rest; a
 * failed split gives an empty list.
 */
#include <windows.h>
#include <shellapi.h>

#include "platform/commandline.h"
#include "platform/widepath.h"

namespace platform {

std::vector<std::string> CommandLineParameters(int, char*[]) {
  std::vector<std::string> params;
  int count = 0;
  wchar_t** args = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!args) return params;
  for (int i = 1; i < count; ++i) params.push_back(PathFromWide(args[i]));
  LocalFree(args);
  return params;
}

}  // namespace platform
