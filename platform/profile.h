#pragma once
// Profile (INI) files, read and written by this program's own rules on every
// system, so that the game and this program always agree on a file.
//
// Format: a line whose first non-blank character is '[' opens the section
// named up to the next ']'. In a section, a line "key=value" holds a key
// (blanks around the key and around the value are not part of them); a value
// enclosed in a matching pair of ' or " loses the pair. Section and key names
// match ignoring letter case; the first section or key of a name counts.
// Lines end in CR LF or LF. Values are read whole. A UTF-8 byte-order mark
// at the start is skipped, as the system's profile functions skip it.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A profile file's bytes in memory, with the reads and writes applied to them.
class ProfileText {
 public:
  ProfileText() = default;
  explicit ProfileText(std::string bytes);

  // The value of the key, or nothing when the section or key is missing.
  std::optional<std::string> Value(std::string_view section,
                                   std::string_view key) const;
  // The key names of the section in file order (empty when it is missing).
  // A name written twice is one key, listed in its first spelling.
  std::vector<std::string> Keys(std::string_view section) const;
  // The keys of the section with the values Value gives them, in file order,
  // from one pass over the text (empty when the section is missing).
  struct Entry {
    std::string key;
    std::string value;
  };
  std::vector<Entry> Entries(std::string_view section) const;
  // Whether a line opens the section (which may hold no keys).
  bool HasSection(std::string_view section) const;
  // The names of every line that opens a section, in file order, repeats
  // included.
  std::vector<std::string> Sections() const;
  // Makes the key's line read key=value: an existing key keeps its place and
  // its spelling in the file, a missing key is added after the last line of
  // its section, a missing section is added at the end. Every other line
  // keeps its bytes. New lines end the way the text's lines already end (CR
  // LF in an empty text).
  void Set(std::string_view section, std::string_view key,
           std::string_view value);

  const std::string& Bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

// A profile file on disk: each call reads the file anew.
class ProfileFile {
 public:
  explicit ProfileFile(std::string path);
  const std::string& Path() const { return path_; }

  // A missing file, section or key gives `def`.
  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view def) const;
  std::vector<std::string> ReadSectionKeys(std::string_view section) const;
  // Throws PlatformError("Unable to write to " + path) when the file cannot be
  // written; the file is then unchanged.
  void WriteString(std::string_view section, std::string_view key,
                   std::string_view value);

 private:
  std::string path_;
};

// Several writes applied in memory and written to disk once, safely. The
// bytes equal what the same writes one by one through ProfileFile give.
class ProfileEdit {
 public:
  explicit ProfileEdit(std::string path);  // reads the file (missing: empty)
  void WriteString(std::string_view section, std::string_view key,
                   std::string_view value);
  // Throws PlatformError("Unable to write to " + path); the file is then
  // unchanged, but for a DamagedFileError: a rewrite in place failed and the
  // old content could not be written back either.
  void Commit();

 private:
  std::string path_;
  ProfileText text_;
  bool readable_ = true;  // false: the file exists but could not be read
};

}  // namespace platform
