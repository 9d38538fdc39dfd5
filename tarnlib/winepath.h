#pragma once
// A Windows path in a Wine prefix ("C:\\Program Files\\..."), mapped to the
// Linux folder it names. Compiled off Windows only (winepath_posix.cpp).
#include <string>
#include <string_view>

namespace tarn::wine {

// The Linux folder that the Windows path names in the prefix: the drive
// through the prefix's dosdevices/ link, each folder name matched ignoring
// case. Empty when it names no existing folder.
std::string MapWindowsPath(const std::string& prefix, std::string_view windowsPath);

}  // namespace tarn::wine
