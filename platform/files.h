#pragma once
// File-system services: the game-folder listing, case-blind lookup of game
// files, whole-file reads and the safe replacement of a file's content.
#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The path separator of this system ('\\' on Windows, '/' elsewhere).
char PathSeparator();

// Names (without folder) of the plain files in the folder part of
// `folderAndPattern` whose names match its last part. The pattern is matched
// ignoring letter case; '*' stands for any run of characters, the empty run
// included. Folders, hidden files (and system files on Windows) are left out.
// Names come as stored on disk, sorted ascending ignoring letter case. An
// empty folder part means the current folder.
std::vector<std::string> ListFiles(const std::string& folderAndPattern);

// The path of the file `name` in `folder` (which ends in a separator or is
// empty), whatever the letter case of the name on disk: the exact name when
// it exists, else an entry equal to it ignoring case, else folder + name
// unchanged. Where several entries differ only in case (off Windows), the
// smallest in byte order is taken, so the choice does not depend on the
// folder's internal order; on Windows it is the one the system's search
// finds.
std::string FindFile(const std::string& folder, const std::string& name);

// Whether two file names name the same file in one folder: exactly equal
// where the file system tells letter case apart (Linux), equal ignoring the
// case of A to Z where it does not (Windows).
bool SameFileName(std::string_view a, std::string_view b);

// The folder as the system resolves it, so that every spelling of one folder
// gives the same text: an absolute path without "." or ".." and, on Linux,
// without symbolic links (realpath); on Windows the full long name of the
// final path (junctions and 8.3 names resolved, "/" as "\\"), in capitals,
// as the file system compares names without case. It ends in exactly one
// separator. Of a folder that does not exist, the part that exists is
// resolved and the rest kept as spelled, tidied the same way.
std::string ResolvedFolder(const std::string& folder);

// True when the path names a plain file (not a folder).
bool IsPlainFile(const std::string& path);

// Reads a whole file. False when it is missing or cannot be read.
bool ReadWholeFile(const std::string& path, std::string& bytes);

// Size and last modification of a file, enough to tell that it changed or is
// still being written.
struct FileMarks {
  bool exists = false;          // a plain file is there
  std::uint64_t size = 0;
  std::int64_t modified = 0;    // last modification, nanoseconds since 1970 UTC
  bool operator==(const FileMarks&) const = default;
};
// The marks of the file at `path` (a symbolic link is followed); all zero
// when no plain file is there.
FileMarks StatFile(const std::string& path);
// The system clock on the scale of FileMarks::modified.
std::int64_t NowNanoseconds();

// A whole file as one read saw it.
struct FileSnapshot {
  bool exists = false;   // something is at the path (a plain file)
  std::string error;     // exists but could not be read: the system's words why ("Permission
                         // denied"), or "in use by another program" (Windows); else empty
  std::string bytes;     // the content when exists and error is empty
  FileMarks marks;       // taken with the read (before and after it agreed)
};
// Reads the whole file, again (a few times) while its marks change under the
// read; a file that never holds still comes back as the last read saw it,
// with the marks taken right after that read. A folder or other file that is
// no plain file is not there; reading never waits on a FIFO.
FileSnapshot ReadFileSnapshot(const std::string& path);

// Replaces the content of the file safely: the old content stays whole until
// the new one is complete. A symbolic link is followed; mode, owner and group
// are kept, and on Linux the extended attributes (ACLs, the flags Wine keeps
// for a file) too. A file whose permission bits (read-only attribute) allow no
// writing is refused, whoever runs the program. Returns false when the file
// could not be written; the file is then exactly as it was.
bool ReplaceFileContent(const std::string& path, std::string_view bytes);

// How a replacement ended: `Unchanged`, the file is exactly as it was;
// `Damaged`, a rewrite in place failed part-way and writing the old content
// back failed too, so the file holds neither (on Windows: the system dropped
// the old file and the new one could not take its place); `Changed`, the
// file no longer is what `expected` read (its marks or its content differ,
// it appeared or vanished), so nothing was written.
enum class ReplaceOutcome { Replaced, Unchanged, Damaged, Changed };
struct ReplaceResult {
  ReplaceOutcome outcome = ReplaceOutcome::Unchanged;
  std::string reason;  // Unchanged or Damaged: why, in the system's words where it has them
                       // ("No space left on device"); for a file another program holds open
                       // (Windows): "in use by another program"; for a file refused for its
                       // read-only bits/attribute: "the file is read-only"
  // Unchanged: the refusal may pass in a moment, as another program holds
  // the file open (Windows will not replace a file in use); a read-only
  // file, a full disk or a missing folder stay as they are.
  bool transient = false;
};

// ReplaceFileContent, telling its failures apart (never Changed).
ReplaceOutcome ReplaceFileContentOutcome(const std::string& path, std::string_view bytes);

// ReplaceFileContent, but only while the file still is what `expected` saw
// (nullptr: whatever it holds). The file is checked as late as possible:
// right before the new content takes its place, once that is written and on
// the disk; when the file is rewritten in place, on the old content read
// just before its first byte is overwritten. A snapshot that could not read
// the file confirms nothing: the file is left Unchanged, with that reason.
ReplaceResult ReplaceFileContentChecked(const std::string& path, std::string_view bytes,
                                        const FileSnapshot* expected);

// Full path of the running executable.
std::string ExecutablePath();

// A buffer that the system reads into, aligned to the page: the kernel's copy
// from the page cache into a destination not 64-byte aligned ran about five
// times slower on one machine, and `new char[]` gives an address 16 bytes past
// a boundary.
class ReadBuffer {
 public:
  explicit ReadBuffer(std::size_t size)
      : data_(static_cast<char*>(::operator new[](size, kAlignment))), size_(size) {}
  ~ReadBuffer() { ::operator delete[](data_, kAlignment); }
  ReadBuffer(const ReadBuffer&) = delete;
  ReadBuffer& operator=(const ReadBuffer&) = delete;

  char* data() const { return data_; }
  std::size_t size() const { return size_; }

 private:
  static constexpr std::align_val_t kAlignment{4096};
  char* data_;
  std::size_t size_;
};

// Reads a text file from start to end while other programs may keep it open
// for reading and writing (the game writes its chat logs while it runs).
class SharedReader {
 public:
  SharedReader() = default;
  ~SharedReader();
  SharedReader(const SharedReader&) = delete;
  SharedReader& operator=(const SharedReader&) = delete;

  // Opens an existing file. False when it is missing or cannot be opened.
  bool Open(const std::string& path);
  // Reads up to `size` bytes; 0 at the end of the file or on a read error
  // (then `error`, when given, receives the system's words; it is left empty
  // at the end).
  size_t Read(char* buffer, size_t size, std::string* error = nullptr);
  // Reads up to `size` bytes from `offset`; fewer only at the end of the
  // file or on a read error, which fills `error` as Read does. Several
  // threads may call it at once. Where it leaves the position of Read
  // differs between systems (Windows moves it), so a reader is read one way
  // or the other.
  size_t ReadAt(std::uint64_t offset, char* buffer, size_t size,
                std::string* error = nullptr) const;
  void Close();
  bool IsOpen() const;

 private:
#ifdef _WIN32
  void* handle_ = nullptr;
#else
  int fd_ = -1;
#endif
};

}  // namespace platform
