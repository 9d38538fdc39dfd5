// A look at a file on Windows, through the wide-character functions.
#include <windows.h>

#include "platform/codepage.h"
#include "platform/filelook.h"
#include "platform/systemerror.h"

namespace platform {

FileLook LookAtFile(const std::string& path) {
  FileLook look;
  const std::u16string name16 = FileNameToUtf16(path);
  const std::wstring name(name16.begin(), name16.end());
  // The game keeps writing its log, and may rename or remove it, meanwhile.
  HANDLE h = CreateFileW(name.c_str(), GENERIC_READ,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD err = GetLastError();
    if (err != ERROR_FILE_NOT_FOUND && err != ERROR_PATH_NOT_FOUND) look.error = FileErrorText(err);
    return look;
  }
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileType(h) != FILE_TYPE_DISK) {
    // a device or pipe: no file to read
  } else if (!GetFileInformationByHandle(h, &info)) {
    look.error = FileErrorText(GetLastError());
  } else if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    look.size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    look.identity = std::to_string(info.dwVolumeSerialNumber) + ":" +
                    std::to_string((static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) |
                                   info.nFileIndexLow);
    look.head.resize(kFileHeadBytes);
    DWORD got = 0;
    if (ReadFile(h, look.head.data(), static_cast<DWORD>(look.head.size()), &got, nullptr)) {
      look.head.resize(got);
      look.exists = true;
    } else {
      look.error = FileErrorText(GetLastError());
      look.head.clear();
    }
  }
  CloseHandle(h);
  return look;
}

}  // namespace platform
