// Whole-file reads and the safe replacement of a file's content on Windows.
//
// The new content goes to a temporary file in the target's folder and is
// flushed to the disk; ReplaceFileA then puts it in the target's place and
// gives it the target's attributes, times and security (MoveFileExA for a
// file that does not exist yet). A reader, or a crash, sees the old content
// or the new one, never a mixture; when anything fails the temporary file is
// removed and the target is as it was.
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "platform/tempname.h"

namespace platform {
namespace {

struct Handle {
  HANDLE h = INVALID_HANDLE_VALUE;
  Handle() = default;
  explicit Handle(HANDLE handle) : h(handle) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() { Close(); }
  bool Valid() const { return h != INVALID_HANDLE_VALUE; }
  bool Close() {
    bool ok = true;
    if (Valid()) ok = CloseHandle(h) != 0;
    h = INVALID_HANDLE_VALUE;
    return ok;
  }
};

bool WriteAll(HANDLE h, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size(), 1u << 30));
    DWORD done = 0;
    if (!WriteFile(h, bytes.data(), chunk, &done, nullptr) || done == 0) return false;
    bytes.remove_prefix(done);
  }
  return true;
}

size_t NameStart(const std::string& path) {
  size_t sep = path.find_last_of("\\/:");
  return sep == std::string::npos ? 0 : sep + 1;
}

// A name for a temporary file beside the target; the caller retries when it
// is taken.
std::string TempName(const std::string& path) {
  static std::atomic<uint64_t> counter{0};
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  const uint64_t x = static_cast<uint64_t>(now.QuadPart) ^
               (static_cast<uint64_t>(GetCurrentProcessId()) << 32) ^
               (++counter * 0x9E3779B97F4A7C15ull);
  const std::string suffix = TempNameSuffix(x);
  const size_t start = NameStart(path);
  // Stay well inside the 255-character name limit whatever the file is called.
  return path.substr(0, start) + "." + path.substr(start, 200) + suffix;
}

// Creates a new temporary file; INVALID_HANDLE_VALUE when none can be made.
HANDLE CreateTemp(const std::string& path, std::string& temp) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp = TempName(path);
    HANDLE h = CreateFileA(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) return h;
    DWORD err = GetLastError();
    if (err != ERROR_FILE_EXISTS && err != ERROR_ALREADY_EXISTS) break;
  }
  return INVALID_HANDLE_VALUE;
}

// False when another program holds the file open in a way that forbids
// replacing it. Found out before anything is written: Wine's ReplaceFileA
// leaves a file of its own behind when it fails that way.
bool CanReplace(const std::string& path) {
  HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE | DELETE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  CloseHandle(h);
  return true;
}

// The attributes a user gives a file, kept across a replacement. (Archive
// is not among them: it marks the file as changed, which it now is.)
constexpr DWORD kKeptAttributes =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

}  // namespace

bool ReadWholeFile(const std::string& path, std::string& bytes) {
  bytes.clear();
  // Others may keep the file open, even for writing or while replacing it.
  Handle file(CreateFileA(path.c_str(), GENERIC_READ,
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.Valid() || GetFileType(file.h) != FILE_TYPE_DISK) return false;
  std::string out;
  LARGE_INTEGER size;
  if (GetFileSizeEx(file.h, &size) && size.QuadPart > 0)
    out.reserve(static_cast<size_t>(size.QuadPart));
  char buffer[65536];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(file.h, buffer, sizeof buffer, &got, nullptr)) return false;
    if (got == 0) break;
    out.append(buffer, got);
  }
  bytes.swap(out);
  return true;
}

bool ReplaceFileContent(const std::string& path, std::string_view bytes) {
  if (path.empty() || NameStart(path) == path.size()) return false;
  const DWORD attributes = GetFileAttributesA(path.c_str());
  const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
  if (!exists && GetLastError() != ERROR_FILE_NOT_FOUND) return false;
  if (exists) {
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return false;
    // Read-only: refused, as the read-only attribute asks.
    if (attributes & FILE_ATTRIBUTE_READONLY) return false;
    if (!CanReplace(path)) return false;
  }

  std::string temp;
  Handle out(CreateTemp(path, temp));
  if (!out.Valid()) return false;
  auto discard = [&] {
    out.Close();
    DeleteFileA(temp.c_str());
    return false;
  };
  if (!WriteAll(out.h, bytes) || !FlushFileBuffers(out.h) || !out.Close()) return discard();

  if (exists) {
    if (ReplaceFileA(path.c_str(), temp.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS,
                     nullptr, nullptr)) {
      // Wine's ReplaceFileA drops them; the content is in place either way.
      const DWORD now = GetFileAttributesA(path.c_str());
      if (now != INVALID_FILE_ATTRIBUTES &&
          (now & kKeptAttributes) != (attributes & kKeptAttributes)) {
        const DWORD wanted = (now & FILE_ATTRIBUTE_ARCHIVE) | (attributes & kKeptAttributes);
        SetFileAttributesA(path.c_str(), wanted ? wanted : FILE_ATTRIBUTE_NORMAL);
      }
      return true;
    }
    const DWORD err = GetLastError();
    // The target was taken away after the old content had been moved aside
    // (without a backup name the system then drops it): the new content is
    // all there is, so it goes into place rather than away.
    if (err == ERROR_UNABLE_TO_MOVE_REPLACEMENT &&
        GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES)
      return MoveFileExA(temp.c_str(), path.c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    // Removed since we looked: the new content becomes a new file.
    if (err != ERROR_FILE_NOT_FOUND) return discard();
  }
  if (!MoveFileExA(temp.c_str(), path.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return discard();
  return true;
}

// Nothing is rewritten in place here: a failure leaves the file as it was.
ReplaceOutcome ReplaceFileContentOutcome(const std::string& path, std::string_view bytes) {
  return ReplaceFileContent(path, bytes) ? ReplaceOutcome::Replaced : ReplaceOutcome::Unchanged;
}

}  // namespace platform
