#pragma once
// Whether this Windows program runs under Wine (wine_win.cpp; Windows only).

namespace platform {

// True when the system's ntdll is Wine's (it alone exports wine_get_version).
bool RunsUnderWine();

}  // namespace platform
