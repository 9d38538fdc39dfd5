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

// True when the path names a plain file (not a folder).
bool IsPlainFile(const std::string& path);

// Reads a whole file. False when it is missing or cannot be read.
bool ReadWholeFile(const std::string& path, std::string& bytes);

// Replaces the content of the file safely: the old content stays whole until
// the new one is complete. A symbolic link is followed; mode, owner and group
// are kept. A file whose permission bits (read-only attribute) allow no
// writing is refused, whoever runs the program. Returns false when the file
// could not be written; the file is then exactly as it was.
bool ReplaceFileContent(const std::string& path, std::string_view bytes);

// ReplaceFileContent, telling its two failures apart: `Unchanged`, the file
// is exactly as it was; `Damaged`, a rewrite in place failed part-way and
// writing the old content back failed too, so the file holds neither.
enum class ReplaceOutcome { Replaced, Unchanged, Damaged };
ReplaceOutcome ReplaceFileContentOutcome(const std::string& path, std::string_view bytes);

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
  // Reads up to `size` bytes; 0 at the end of the file or on a read error.
  size_t Read(char* buffer, size_t size);
  // Reads up to `size` bytes from `offset`; fewer only at the end of the
  // file or on a read error. Several threads may call it at once. Where it
  // leaves the position of Read differs between systems (Windows moves it),
  // so a reader is read one way or the other.
  size_t ReadAt(std::uint64_t offset, char* buffer, size_t size) const;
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
