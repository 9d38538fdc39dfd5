// The data folder on Windows, through the wide-character functions, as
// every path: the user's profile path may hold characters the ANSI code page
// lacks.
#include <windows.h>

#include <algorithm>
#include <string>

#include "platform/datafiles.h"
#include "platform/systemerror.h"
#include "platform/widepath.h"

namespace platform::data {
namespace {

std::string Env(const wchar_t* name) {
  wchar_t buffer[32768];
  const DWORD n = GetEnvironmentVariableW(name, buffer, 32768);
  // On success `n` excludes the terminator; for a value that does not fit it is the size needed,
  // and the buffer must not be used.
  if (n == 0 || n >= 32768) return {};
  return PathFromWide(std::wstring_view(buffer, n));
}

// Sets `error` to the system's words for `code`, when asked for; false.
bool Fail(std::string* error, DWORD code = GetLastError()) {
  // The default `code` is read at the moment of the call, so call Fail before any other system
  // function can change the last error.
  if (error) *error = FileErrorText(code);
  return false;
}

// Sorts entries by the directory attribute alone: whatever lacks it counts as a file, and a link
// to a folder that carries it counts as a folder.
std::vector<std::string> Entries(const std::string& folder, bool wantFolders,
                                 std::string* error) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW(WidePath(folder + "\\*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) {
    Fail(error);
    return names;
  }
  do {
    const std::wstring name = data.cFileName;
    if (name == L"." || name == L"..") continue;
    const bool isFolder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (isFolder == wantFolders) names.push_back(PathFromWide(name));
  } while (FindNextFileW(find, &data));
  FindClose(find);
  return names;
}

}  // namespace

std::string DataRoot() {
  if (std::string dir = Env(L"PALVANE_DATA_DIR"); !dir.empty()) return dir;
  std::string local = Env(L"LOCALAPPDATA");
  if (local.empty()) return {};
  return local + "\\Palvane";
}

std::string BackupRoot() {
  const std::string root = DataRoot();
  // An empty root stays empty; adding the name would give "\Backups", a folder at the root of the
  // current drive.
  if (root.empty()) return root;
  // The name a user of the earlier versions has.
  return root + (Env(L"PALVANE_DATA_DIR").empty() ? "\\Backups" : "\\backups");
}

char Separator() { return '\\'; }

// Recurses to the nearest existing folder and creates on the way back: for "C:\a\b" with neither
// present, "C:\a" is made first. There the separator follows a colon, so "C:" itself is never
// tried.
bool MakeFolders(const std::string& path, std::string* error) {
  if (path.empty()) return Fail(error, ERROR_PATH_NOT_FOUND);
  const DWORD attributes = GetFileAttributesW(WidePath(path).c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return true;
    return Fail(error, ERROR_DIRECTORY);  // a file in the way
  }
  const size_t sep = path.find_last_of("\\/");
  // Stop at a drive ("C:") or a share's root.
  if (sep != std::string::npos && sep > 0 && path[sep - 1] != ':' && path[sep - 1] != '\\' &&
      !MakeFolders(path.substr(0, sep), error))
    return false;
  // A folder that is already there counts as made, as when "C:\a\" has first recursed on "C:\a".
  if (CreateDirectoryW(WidePath(path).c_str(), nullptr) ||
      GetLastError() == ERROR_ALREADY_EXISTS)
    return true;
  return Fail(error);
}

bool MakeNewFolder(const std::string& path, std::string* error, bool* exists) {
  if (CreateDirectoryW(WidePath(path).c_str(), nullptr)) return true;
  // Kept in a variable so that `exists` and the error text rest on the same code.
  const DWORD err = GetLastError();
  if (exists) *exists = err == ERROR_ALREADY_EXISTS || err == ERROR_FILE_EXISTS;
  return Fail(error, err);
}

bool WriteNewFile(const std::string& path, std::string_view bytes, std::string* error) {
  const std::wstring wide = WidePath(path);
  // CREATE_NEW fails on a taken name, so the deletion below never touches an older file. Share
  // mode 0 keeps others from opening the file while it is being written.
  HANDLE file = CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return Fail(error);
  size_t done = 0;
  bool ok = true;
  while (ok && done < bytes.size()) {
    // WriteFile takes a 32-bit count, so large data goes in parts of at most 1 GiB: 2.5 GiB takes
    // at least three rounds. `done` advances by what was really written, which may be less than
    // the part.
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 30));
    DWORD written = 0;
    const bool wrote = WriteFile(file, bytes.data() + done, chunk, &written, nullptr);
    ok = wrote && written > 0;
    if (ok)
      done += written;
    else
      Fail(error, wrote ? ERROR_DISK_FULL : GetLastError());  // nothing taken: a full disk
  }
  if (ok && !FlushFileBuffers(file)) ok = Fail(error);
  if (!CloseHandle(file) && ok) ok = Fail(error);
  // Comes after CloseHandle, since the open handle shares nothing and would block the deletion.
  if (!ok) DeleteFileW(wide.c_str());
  return ok;
}

bool ReadFile(const std::string& path, std::string& bytes) {
  // Earlier contents are dropped even when the file cannot be opened. After a read error `bytes`
  // holds the part read so far, so use it only when the result is true.
  bytes.clear();
  HANDLE file = CreateFileW(WidePath(path).c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  char buffer[65536];
  bool ok = true;
  for (;;) {
    DWORD n = 0;
    // The leading :: picks the system's function; without it the name would mean the ReadFile
    // being defined here.
    if (!::ReadFile(file, buffer, sizeof buffer, &n, nullptr)) {
      ok = false;
      break;
    }
    // A successful read of 0 bytes marks the end of the file.
    if (n == 0) break;
    bytes.append(buffer, n);
  }
  CloseHandle(file);
  return ok;
}

std::vector<std::string> Files(const std::string& folder, std::string* error) {
  return Entries(folder, false, error);
}
std::vector<std::string> Folders(const std::string& folder, std::string* error) {
  return Entries(folder, true, error);
}

bool RemoveFile(const std::string& path) { return DeleteFileW(WidePath(path).c_str()) != 0; }
bool RemoveFolder(const std::string& path) {
  return RemoveDirectoryW(WidePath(path).c_str()) != 0;
}

bool RenameFile(const std::string& from, const std::string& to, std::string* error) {
  // With no flags the move neither replaces an existing `to` nor falls back to copying a file to
  // another volume.
  return MoveFileExW(WidePath(from).c_str(), WidePath(to).c_str(), 0) != 0 || Fail(error);
}

}  // namespace platform::data
