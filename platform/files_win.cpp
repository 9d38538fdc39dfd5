// File listing, case-blind lookup and shared reading with the Win32 file
// functions (the wide ones: paths are UTF-8 here). The file system already
// ignores letter case; the listing still checks each name against the
// pattern itself, because FindFirstFileW also matches a pattern against the
// 8.3 short names ("*.tex" finds "chatlog.text" through its short name
// CHATLO~1.TEX).
#include <windows.h>

#include <algorithm>
#include <climits>
#include <memory>

#include "platform/asciicase.h"
#include "platform/files.h"
#include "platform/systemerror.h"
#include "platform/widepath.h"
#include "platform/wildcard.h"

namespace platform {
namespace {

using filename::EqualIgnoringCase;
using filename::LessIgnoringCase;
using filename::Matches;

struct FindCloser {
  void operator()(HANDLE h) const { FindClose(h); }
};
using FindHandle = std::unique_ptr<void, FindCloser>;

FindHandle FindFirst(const std::string& pattern, WIN32_FIND_DATAW& data) {
  HANDLE h = FindFirstFileW(WidePath(pattern).c_str(), &data);
  return FindHandle(h == INVALID_HANDLE_VALUE ? nullptr : h);
}

// Where the name part of a path begins: after the last separator, or after
// the drive of a drive-relative path ("C:*.ini").
size_t NameStart(const std::string& path) {
  size_t sep = path.find_last_of("\\/:");
  return sep == std::string::npos ? 0 : sep + 1;
}

bool IsListedFile(const WIN32_FIND_DATAW& data) {
  return (data.dwFileAttributes &
          (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) == 0;
}

}  // namespace

char PathSeparator() { return '\\'; }

std::vector<std::string> ListFiles(const std::string& folderAndPattern) {
  std::vector<std::string> names;
  const std::string_view pattern =
      std::string_view(folderAndPattern).substr(NameStart(folderAndPattern));
  if (pattern.empty()) return names;
  WIN32_FIND_DATAW data;
  FindHandle find = FindFirst(folderAndPattern, data);
  if (!find) return names;
  do {
    if (!IsListedFile(data)) continue;
    std::string name = PathFromWide(data.cFileName);
    if (Matches(name, pattern)) names.push_back(std::move(name));
  } while (FindNextFileW(find.get(), &data));
  std::sort(names.begin(), names.end(), LessIgnoringCase);
  return names;
}

std::string FindFile(const std::string& folder, const std::string& name) {
  const std::string asked = folder + name;
  // Wildcards would make the search a listing; such a name is no file's.
  if (name.empty() || name.find_first_of("*?<>\"") != std::string::npos) return asked;
  WIN32_FIND_DATAW data;
  FindHandle find = FindFirst(asked, data);
  if (!find) return asked;
  // The name as stored, when it is the one asked for. A hit through the
  // short name (or a trailing dot the system drops) names the same file,
  // so the name asked for serves as well.
  const std::string stored = PathFromWide(data.cFileName);
  if (EqualIgnoringCase(stored, name)) return folder + stored;
  return asked;
}

bool SameFileName(std::string_view a, std::string_view b) {
  return ascii::EqualIgnoringCase(a, b);
}

namespace {

// Calls `get(buffer, size)`, a system function that gives the length it
// needs when the buffer is too small, until the text fits; empty on failure.
template <typename Get>
std::wstring Grown(Get&& get) {
  std::wstring text(MAX_PATH, L'\0');
  for (int attempt = 0; attempt < 4; ++attempt) {
    const DWORD n = get(text.data(), static_cast<DWORD>(text.size()));
    if (n == 0) return {};
    if (n < text.size()) {
      text.resize(n);
      return text;
    }
    text.resize(n + 1);
  }
  return {};
}

}  // namespace

std::string ResolvedFolder(const std::string& folder) {
  const std::wstring name = WidePath(folder.empty() ? std::string(".") : folder);
  // Absolute, "." and ".." gone, "/" as "\\".
  std::wstring path = Grown([&](wchar_t* buffer, DWORD size) {
    return GetFullPathNameW(name.c_str(), size, buffer, nullptr);
  });
  if (path.empty()) path = name;
  // Where the folder is there, the system names its final path: junctions
  // followed, each name as stored, 8.3 short names in full.
  HANDLE h = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h != INVALID_HANDLE_VALUE) {
    std::wstring real = Grown([&](wchar_t* buffer, DWORD size) {
      return GetFinalPathNameByHandleW(h, buffer, size, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    });
    CloseHandle(h);
    if (real.compare(0, 8, L"\\\\?\\UNC\\") == 0)
      real = L"\\" + real.substr(7);
    else if (real.compare(0, 4, L"\\\\?\\") == 0)
      real = real.substr(4);
    if (!real.empty()) path = real;
  } else {
    std::wstring longName = Grown([&](wchar_t* buffer, DWORD size) {
      return GetLongPathNameW(path.c_str(), buffer, size);
    });
    if (!longName.empty()) path = longName;
  }
  while (!path.empty() && (path.back() == L'\\' || path.back() == L'/')) path.pop_back();
  path += L'\\';
  // Names compared as the file system does: in capitals.
  if (path.size() < static_cast<size_t>(INT_MAX)) {
    const int size = static_cast<int>(path.size());
    std::wstring upper(path.size(), L'\0');
    if (LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, path.c_str(), size, upper.data(),
                      size, nullptr, nullptr, 0) == size)
      path = upper;
  }
  return PathFromWide(path);
}

bool IsPlainFile(const std::string& path) {
  DWORD attributes = GetFileAttributesW(WidePath(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::string ExecutablePath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return "";
    if (n < path.size()) {
      path.resize(n);
      return PathFromWide(path);
    }
    path.resize(path.size() * 2);  // the name was cut: try again
  }
}

SharedReader::~SharedReader() { Close(); }

bool SharedReader::Open(const std::string& path) {
  Close();
  // The game keeps writing its log while we read it.
  HANDLE h = CreateFileW(WidePath(path).c_str(), GENERIC_READ,
                         FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  // Only files on a disk: a device or pipe named like a log could make a
  // read wait for ever.
  if (GetFileType(h) != FILE_TYPE_DISK) {
    CloseHandle(h);
    return false;
  }
  handle_ = h;
  return true;
}

size_t SharedReader::Read(char* buffer, size_t size, std::string* error) {
  if (error) error->clear();
  if (!handle_ || size == 0) return 0;
  DWORD want = static_cast<DWORD>(std::min<size_t>(size, 1u << 30));
  DWORD got = 0;
  if (!ReadFile(static_cast<HANDLE>(handle_), buffer, want, &got, nullptr)) {
    if (error) *error = FileErrorText(GetLastError());
    return 0;
  }
  return got;
}

size_t SharedReader::ReadAt(std::uint64_t offset, char* buffer, size_t size,
                            std::string* error) const {
  if (error) error->clear();
  size_t done = 0;
  while (handle_ && done < size) {
    // A position given with each read: threads reading at once do not move
    // one another's place.
    OVERLAPPED at{};
    const std::uint64_t from = offset + done;
    at.Offset = static_cast<DWORD>(from);
    at.OffsetHigh = static_cast<DWORD>(from >> 32);
    const DWORD want = static_cast<DWORD>(std::min<size_t>(size - done, 1u << 30));
    DWORD got = 0;
    if (!ReadFile(static_cast<HANDLE>(handle_), buffer + done, want, &got, &at)) {
      // Reading from past the end fails with this code on a positioned read.
      const DWORD err = GetLastError();
      if (err != ERROR_HANDLE_EOF && error) *error = FileErrorText(err);
      break;
    }
    if (got == 0) break;
    done += got;
  }
  return done;
}

void SharedReader::Close() {
  if (handle_) {
    CloseHandle(static_cast<HANDLE>(handle_));
    handle_ = nullptr;
  }
}

bool SharedReader::IsOpen() const { return handle_ != nullptr; }

}  // namespace platform
