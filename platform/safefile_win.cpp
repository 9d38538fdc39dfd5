// Whole-file reads and the safe replacement of a file's content on Windows.
//
// The new content goes to a temporary file in the target's folder and is
// flushed to the disk; ReplaceFileW then puts it in the target's place and
// gives it the target's attributes, times and security (MoveFileExW for a
// file that does not exist yet, and under Wine, whose ReplaceFileW is not
// one step). Paths are UTF-8, given to the system's wide functions. A reader, or a crash, sees the old content
// or the new one, never a mixture; when anything fails the temporary file is
// removed and the target is as it was. The caller may ask for the target to
// be replaced only while it still is what it read: it is read again and
// compared right before ReplaceFileW.
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "platform/stillasread.h"
#include "platform/systemerror.h"
#include "platform/tempname.h"
#include "platform/widepath.h"
#include "platform/wine.h"

namespace platform {
namespace {

// Reads of a file whose marks change under them before the last one is kept.
constexpr int kSnapshotTries = 4;

const char kReadOnly[] = "the file is read-only";

// Another program has the file open, or is still removing it.
bool Transient(DWORD err) {
  return err == ERROR_SHARING_VIOLATION || err == ERROR_LOCK_VIOLATION ||
         err == ERROR_USER_MAPPED_FILE || err == ERROR_UNABLE_TO_REMOVE_REPLACED ||
         err == ERROR_DELETE_PENDING;
}

ReplaceResult Failed(DWORD err) {
  return {ReplaceOutcome::Unchanged, FileErrorText(err), Transient(err)};
}

// FILETIME counts 100 ns from 1601; FileMarks nanoseconds from 1970.
std::int64_t Nanoseconds(const FILETIME& t) {
  constexpr std::int64_t k1601To1970 = 116444736000000000;
  const std::int64_t ticks =
      static_cast<std::int64_t>((static_cast<std::uint64_t>(t.dwHighDateTime) << 32) |
                                t.dwLowDateTime);
  return (ticks - k1601To1970) * 100;
}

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
    HANDLE h = CreateFileW(WidePath(temp).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) return h;
    DWORD err = GetLastError();
    if (err != ERROR_FILE_EXISTS && err != ERROR_ALREADY_EXISTS) break;
  }
  return INVALID_HANDLE_VALUE;
}

// False, with the system's error in GetLastError, when another program
// holds the file open in a way that forbids replacing it. Found out before
// anything is written: Wine's ReplaceFileW leaves a file of its own behind
// when it fails that way.
bool CanReplace(const std::string& path) {
  HANDLE h = CreateFileW(WidePath(path).c_str(), GENERIC_WRITE | DELETE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  CloseHandle(h);
  return true;
}

// Why a rename or replacement over `path` failed. The system refuses one with
// "Access denied" while another program holds the file open without letting
// it be deleted; the file not being read-only, that is told apart by trying
// to open it for deletion now.
ReplaceResult FailedOver(const std::string& path, DWORD err) {
  if (err == ERROR_ACCESS_DENIED) {
    const DWORD attributes = GetFileAttributesW(WidePath(path).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        !(attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) &&
        !CanReplace(path) && Transient(GetLastError()))
      return {ReplaceOutcome::Unchanged, kInUseByAnotherProgram, true};
  }
  return Failed(err);
}

// Opens a file for reading while others may keep it open, even for writing
// or while replacing it.
HANDLE OpenShared(const std::string& path) {
  return CreateFileW(WidePath(path).c_str(), GENERIC_READ,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Reads the open file from its position to the end; false, with the
// system's error in GetLastError, on a read error.
bool ReadRest(HANDLE h, std::string& bytes) {
  bytes.clear();
  LARGE_INTEGER size;
  if (GetFileSizeEx(h, &size) && size.QuadPart > 0)
    bytes.reserve(static_cast<size_t>(size.QuadPart));
  const ReadBuffer buffer(65536);
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(h, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr))
      return false;
    if (got == 0) return true;
    bytes.append(buffer.data(), got);
  }
}

// The attributes a user gives a file, kept across a replacement. (Archive
// is not among them: it marks the file as changed, which it now is.)
constexpr DWORD kKeptAttributes =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

}  // namespace

bool ReadWholeFile(const std::string& path, std::string& bytes) {
  bytes.clear();
  Handle file(OpenShared(path));
  if (!file.Valid() || GetFileType(file.h) != FILE_TYPE_DISK) return false;
  std::string out;
  if (!ReadRest(file.h, out)) return false;
  bytes.swap(out);
  return true;
}

FileMarks StatFile(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(WidePath(path).c_str(), GetFileExInfoStandard, &data) ||
      (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
    return {};
  return {true, (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow,
          Nanoseconds(data.ftLastWriteTime)};
}

std::int64_t NowNanoseconds() {
  FILETIME now;
  GetSystemTimePreciseAsFileTime(&now);
  return Nanoseconds(now);
}

FileSnapshot ReadFileSnapshot(const std::string& path) {
  FileSnapshot snap;
  for (int attempt = 0; attempt < kSnapshotTries; ++attempt) {
    snap = FileSnapshot();
    const FileMarks before = StatFile(path);
    Handle file(OpenShared(path));
    if (!file.Valid()) {
      const DWORD err = GetLastError();
      // Missing, a folder (which opens as a file for no one) or nothing the
      // system tells attributes of: nothing to read. Else something is there
      // that may not be read (held open without sharing, access denied), and
      // the reason says why.
      const DWORD attributes = GetFileAttributesW(WidePath(path).c_str());
      if (err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND ||
          attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return snap;
      snap.exists = true;
      snap.error = FileErrorText(err);
      return snap;
    }
    // Only files on a disk: a device or pipe could make a read wait for ever.
    if (GetFileType(file.h) != FILE_TYPE_DISK) return snap;
    snap.exists = true;
    if (!ReadRest(file.h, snap.bytes)) {
      // A part locked by another program (LockFile) refuses the read.
      snap.error = FileErrorText(GetLastError());
      snap.bytes.clear();
      snap.marks = before;
      return snap;
    }
    file.Close();
    snap.marks = StatFile(path);
    if (snap.marks == before && snap.marks.size == snap.bytes.size()) break;
  }
  return snap;
}

bool ReplaceFileContent(const std::string& path, std::string_view bytes) {
  return ReplaceFileContentChecked(path, bytes, nullptr).outcome == ReplaceOutcome::Replaced;
}

ReplaceResult ReplaceFileContentChecked(const std::string& path, std::string_view bytes,
                                        const FileSnapshot* expected) {
  if (path.empty() || NameStart(path) == path.size()) return Failed(ERROR_INVALID_NAME);
  const std::wstring target = WidePath(path);
  const DWORD attributes = GetFileAttributesW(target.c_str());
  const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
  if (!exists && GetLastError() != ERROR_FILE_NOT_FOUND) return Failed(GetLastError());
  if (exists) {
    // A folder, as the system answers opening one for writing.
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return Failed(ERROR_ACCESS_DENIED);
    // Read-only: refused, as the read-only attribute asks.
    if (attributes & FILE_ATTRIBUTE_READONLY) return {ReplaceOutcome::Unchanged, kReadOnly};
    if (!CanReplace(path)) return Failed(GetLastError());
  }

  std::string temp;
  Handle out(CreateTemp(path, temp));
  if (!out.Valid()) return Failed(GetLastError());
  const std::wstring written = WidePath(temp);
  // Drops the temporary file; the reason is taken before that can change
  // the last error.
  auto discard = [&](ReplaceResult result) {
    out.Close();
    DeleteFileW(written.c_str());
    return result;
  };
  if (!WriteAll(out.h, bytes) || !FlushFileBuffers(out.h) || !out.Close())
    return discard(Failed(GetLastError()));

  ReplaceResult refusal;
  if (expected && !StillAsRead(*expected, ReadFileSnapshot(path), refusal))
    return discard(refusal);
  const ReplaceResult changed{ReplaceOutcome::Changed, ""};
  const ReplaceResult replaced{ReplaceOutcome::Replaced, ""};

  // The attributes a user gave the file, which a rename (and Wine's
  // ReplaceFileW) does not carry over; the content is in place either way.
  const auto keepAttributes = [&] {
    const DWORD now = GetFileAttributesW(target.c_str());
    if (now != INVALID_FILE_ATTRIBUTES &&
        (now & kKeptAttributes) != (attributes & kKeptAttributes)) {
      const DWORD wanted = (now & FILE_ATTRIBUTE_ARCHIVE) | (attributes & kKeptAttributes);
      SetFileAttributesW(target.c_str(), wanted ? wanted : FILE_ATTRIBUTE_NORMAL);
    }
    return replaced;
  };
  if (exists && RunsUnderWine()) {
    // Wine's ReplaceFileW moves the old file away and deletes it before it
    // moves the new one in. For that moment no file has the name, and the
    // game writing a key then makes a new file of that key alone, after
    // which the new content cannot go in and the old is gone. There a rename
    // over the file (MoveFileExW) is the system's own, which has no such
    // moment.
    if (MoveFileExW(written.c_str(), target.c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
      return keepAttributes();
    const DWORD err = GetLastError();
    return discard(FailedOver(path, err));
  }
  if (exists) {
    if (ReplaceFileW(target.c_str(), written.c_str(), nullptr,
                     REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr))
      return keepAttributes();
    const DWORD err = GetLastError();
    // The target was taken away after the old content had been moved aside
    // (without a backup name the system then drops it): the new content is
    // all there is, so it goes into place rather than away.
    if (err == ERROR_UNABLE_TO_MOVE_REPLACEMENT &&
        GetFileAttributesW(target.c_str()) == INVALID_FILE_ATTRIBUTES) {
      if (MoveFileExW(written.c_str(), target.c_str(),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return replaced;
      return {ReplaceOutcome::Damaged, SystemErrorText(GetLastError())};
    }
    if (err != ERROR_FILE_NOT_FOUND) return discard(FailedOver(path, err));
    // Removed since we looked: the new content becomes a new file, unless
    // the caller built it from what the file held.
    if (expected) return discard(changed);
  }
  // When the caller read no file here, one that appeared since is not
  // replaced.
  const bool mustBeNew = expected && !expected->exists;
  if (!MoveFileExW(written.c_str(), target.c_str(),
                   (mustBeNew ? 0 : MOVEFILE_REPLACE_EXISTING) | MOVEFILE_WRITE_THROUGH)) {
    const DWORD err = GetLastError();
    if (mustBeNew && (err == ERROR_ALREADY_EXISTS || err == ERROR_FILE_EXISTS))
      return discard(changed);
    return discard(FailedOver(path, err));
  }
  return replaced;
}

// Nothing is rewritten in place here: a failure leaves the file as it was,
// but where the system itself dropped the old file (above).
ReplaceOutcome ReplaceFileContentOutcome(const std::string& path, std::string_view bytes) {
  return ReplaceFileContentChecked(path, bytes, nullptr).outcome;
}

}  // namespace platform
