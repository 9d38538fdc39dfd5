/*
 * Tells Wine from Windows by an export of the already loaded ntdll.
 */
#include <windows.h>

#include "platform/wine.h"

namespace platform {

bool RunsUnderWine() {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

}  // namespace platform
