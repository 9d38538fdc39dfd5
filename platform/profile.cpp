// Profile (INI) files, by one set of rules on every system.
//
// The rules, in full:
// - A line ends in LF or CR LF; a CR anywhere else is an ordinary byte of its
//   line. The last line may lack a line end.
// - A line whose first non-blank byte is '[' opens a section. Its name runs
//   to the next ']' (to the end of the line when there is none), blanks
//   around it dropped.
// - Inside a section, a line holding '=' is a key: the name is what stands
//   before the first '=', the value what follows it, each without the blanks
//   (space, tab) around it; a value in a matching pair of ' or " loses the
//   pair. A line without '=', or whose name is empty, is not a key: reads pass
//   over it and writes leave it alone. Lines before the first section belong
//   to no section.
// - Section and key names match ignoring ASCII letter case. Only the first
//   section of a name counts, and in it only the first key of a name; later
//   ones are kept in the file but never read or written.
// - A UTF-8 byte-order mark at the very start of the text belongs to no line
//   (the system's profile functions skip it, as text editors write one), so
//   a section header right after it counts; it keeps its bytes.
// - A write changes or adds exactly one line. A changed key keeps its name as
//   the file spells it. New lines end the way the text's first line ends (CR
//   LF when the text has no line end yet).
#include "platform/asciicase.h"
#include "platform/profile.h"

#include <algorithm>
#include <cstdint>
#include <unordered_set>
#include <utility>

#include "platform/error.h"
#include "platform/files.h"
#include "platform/textlines.h"

namespace platform {
namespace {

using ascii::IsBlank;
using ascii::EqualIgnoringCase;

// Hashing and equality of names ignoring ASCII letter case.
struct FoldedHash {
  size_t operator()(std::string_view s) const {
    uint64_t h = 14695981039346656037ull;  // FNV-1a
    for (char c : s) {
      h ^= static_cast<unsigned char>(ascii::Fold(c));
      h *= 1099511628211ull;
    }
    return static_cast<size_t>(h);
  }
};

struct SameNameEq {
  bool operator()(std::string_view a, std::string_view b) const {
    return EqualIgnoringCase(a, b);
  }
};

std::string_view Trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

// The name of the section a line opens, or nothing when it opens none.
std::optional<std::string_view> SectionName(std::string_view line) {
  size_t i = 0;
  while (i < line.size() && IsBlank(line[i])) ++i;
  if (i == line.size() || line[i] != '[') return std::nullopt;
  std::string_view rest = line.substr(i + 1);
  size_t close = rest.find(']');
  if (close != std::string_view::npos) rest = rest.substr(0, close);
  return Trim(rest);
}

// Splits a key line into name and raw value; false when the line is no key.
bool SplitKey(std::string_view line, std::string_view& name,
              std::string_view& value) {
  size_t eq = line.find('=');
  if (eq == std::string_view::npos) return false;
  name = Trim(line.substr(0, eq));
  if (name.empty()) return false;
  value = Trim(line.substr(eq + 1));
  return true;
}

std::string_view Unquote(std::string_view v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') &&
      v.back() == v.front())
    return v.substr(1, v.size() - 2);
  return v;
}

// Where a section stands in the text.
struct SectionSpan {
  bool found = false;
  size_t contentBegin = 0;  // start of the line after the header
  size_t contentEnd = 0;    // start of the next section's header, or text end
};

// Where the first line's content starts: after a UTF-8 byte-order mark.
size_t TextStart(std::string_view text) {
  return text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
}

// Calls take(name) for each line that opens a section, with where the line
// and the one after it start; take returns false to stop.
template <class Take>
void ForEachHeader(std::string_view text, Take take) {
  const size_t start = TextStart(text);
  LineReader reader(text.substr(start));
  TextLine line;
  while (reader.Next(line)) {
    auto name = SectionName(text.substr(start + line.begin, line.end - line.begin));
    if (name && !take(*name, start + line.begin, start + line.next)) return;
  }
}

SectionSpan FindSection(std::string_view text, std::string_view section) {
  SectionSpan span;
  span.contentEnd = text.size();
  ForEachHeader(text, [&](std::string_view name, size_t begin, size_t next) {
    if (span.found) {
      span.contentEnd = begin;
      return false;
    }
    if (EqualIgnoringCase(name, section)) {
      span.found = true;
      span.contentBegin = next;
    }
    return true;
  });
  return span;
}

// The line end that closes the unended last line of `text`. A CR at its end
// is a byte of that line's value: a lone LF after it would turn it into the
// line end, so it gets a whole CR LF.
std::string_view Closing(std::string_view text, std::string_view eol) {
  return !text.empty() && text.back() == '\r' ? "\r\n" : eol;
}

}  // namespace

ProfileText::ProfileText(std::string bytes) : bytes_(std::move(bytes)) {}

bool ProfileText::HasSection(std::string_view section) const {
  return FindSection(bytes_, section).found;
}

std::vector<std::string> ProfileText::Sections() const {
  std::vector<std::string> names;
  ForEachHeader(bytes_, [&names](std::string_view name, size_t, size_t) {
    names.emplace_back(name);
    return true;
  });
  return names;
}

std::optional<std::string> ProfileText::Value(std::string_view section,
                                              std::string_view key) const {
  std::string_view text = bytes_;
  SectionSpan span = FindSection(text, section);
  if (!span.found) return std::nullopt;
  std::string_view body =
      text.substr(span.contentBegin, span.contentEnd - span.contentBegin);
  LineReader reader(body);
  TextLine line;
  while (reader.Next(line)) {
    std::string_view name, value;
    if (SplitKey(body.substr(line.begin, line.end - line.begin), name, value) &&
        EqualIgnoringCase(name, key))
      return std::string(Unquote(value));
  }
  return std::nullopt;
}

namespace {

// Calls take(name, raw value) for the key lines of the section that count:
// a name written twice is one key, its first line counts (as for Value).
template <class Take>
void ForEachKey(std::string_view text, std::string_view section, Take take) {
  SectionSpan span = FindSection(text, section);
  if (!span.found) return;
  std::string_view body =
      text.substr(span.contentBegin, span.contentEnd - span.contentBegin);
  std::unordered_set<std::string_view, FoldedHash, SameNameEq> seen;
  seen.reserve(static_cast<size_t>(std::count(body.begin(), body.end(), '\n')) + 1);
  LineReader reader(body);
  TextLine line;
  while (reader.Next(line)) {
    std::string_view name, value;
    if (!SplitKey(body.substr(line.begin, line.end - line.begin), name, value))
      continue;
    if (seen.insert(name).second) take(name, value);
  }
}

}  // namespace

std::vector<std::string> ProfileText::Keys(std::string_view section) const {
  std::vector<std::string> keys;
  ForEachKey(bytes_, section, [&keys](std::string_view name, std::string_view) {
    keys.emplace_back(name);
  });
  return keys;
}

std::vector<ProfileText::Entry> ProfileText::Entries(std::string_view section) const {
  std::vector<Entry> entries;
  ForEachKey(bytes_, section, [&entries](std::string_view name, std::string_view value) {
    entries.push_back(Entry{std::string(name), std::string(Unquote(value))});
  });
  return entries;
}

void ProfileText::Set(std::string_view section, std::string_view key,
                      std::string_view value) {
  std::string newLine;
  newLine.reserve(key.size() + 1 + value.size());
  newLine.append(key).append("=").append(value);
  const std::string_view eol = FirstLineEnd(bytes_, "\r\n");

  std::string_view text = bytes_;
  SectionSpan span = FindSection(text, section);
  if (!span.found) {
    std::string added;
    if (!bytes_.empty() && bytes_.back() != '\n') added += Closing(bytes_, eol);
    added.append("[").append(section).append("]").append(eol);
    added.append(newLine).append(eol);
    bytes_ += added;
    return;
  }

  // The key's own line, or else the end of the section's last non-blank line
  // (the header itself when the section holds nothing but blank lines).
  size_t insertAt = span.contentBegin;
  bool lastLineEnded = text[span.contentBegin - 1] == '\n';
  std::string_view body =
      text.substr(span.contentBegin, span.contentEnd - span.contentBegin);
  LineReader reader(body);
  TextLine line;
  while (reader.Next(line)) {
    std::string_view content = body.substr(line.begin, line.end - line.begin);
    std::string_view name, oldValue;
    if (SplitKey(content, name, oldValue) && EqualIgnoringCase(name, key)) {
      // The key keeps the spelling the file gives it, as the game's own
      // writer (the system's) does; only its value changes.
      std::string changed;
      changed.reserve(name.size() + 1 + value.size());
      changed.append(name).append("=").append(value);
      bytes_.replace(span.contentBegin + line.begin, line.end - line.begin,
                     changed);
      return;
    }
    if (!Trim(content).empty()) {
      insertAt = span.contentBegin + line.next;
      lastLineEnded = line.next > line.end;
    }
  }
  std::string added;
  if (!lastLineEnded) added += Closing(text.substr(0, insertAt), eol);
  added.append(newLine).append(eol);
  bytes_.insert(insertAt, added);
}

ProfileFile::ProfileFile(std::string path) : path_(std::move(path)) {}

std::string ProfileFile::ReadString(std::string_view section,
                                    std::string_view key,
                                    std::string_view def) const {
  std::string bytes;
  if (!ReadWholeFile(path_, bytes)) return std::string(def);
  auto value = ProfileText(std::move(bytes)).Value(section, key);
  return value ? *value : std::string(def);
}

std::vector<std::string> ProfileFile::ReadSectionKeys(
    std::string_view section) const {
  std::string bytes;
  if (!ReadWholeFile(path_, bytes)) return {};
  return ProfileText(std::move(bytes)).Keys(section);
}

namespace {

// The file's bytes, empty when it does not exist. False when it exists but
// cannot be read: writing it then would lose what it holds.
bool ReadForUpdate(const std::string& path, std::string& bytes) {
  if (ReadWholeFile(path, bytes)) return true;
  bytes.clear();
  return !IsPlainFile(path);
}

}  // namespace

void ProfileFile::WriteString(std::string_view section, std::string_view key,
                              std::string_view value) {
  std::string bytes;
  if (!ReadForUpdate(path_, bytes))
    throw PlatformError("Unable to write to " + path_);
  ProfileText text(std::move(bytes));
  text.Set(section, key, value);
  if (!ReplaceFileContent(path_, text.Bytes()))
    throw PlatformError("Unable to write to " + path_);
}

ProfileEdit::ProfileEdit(std::string path) : path_(std::move(path)) {
  std::string bytes;
  readable_ = ReadForUpdate(path_, bytes);
  text_ = ProfileText(std::move(bytes));
}

void ProfileEdit::WriteString(std::string_view section, std::string_view key,
                              std::string_view value) {
  text_.Set(section, key, value);
}

void ProfileEdit::Commit() {
  const ReplaceOutcome outcome =
      readable_ ? ReplaceFileContentOutcome(path_, text_.Bytes()) : ReplaceOutcome::Unchanged;
  if (outcome == ReplaceOutcome::Damaged)
    throw DamagedFileError("Unable to write to " + path_, path_);
  if (outcome != ReplaceOutcome::Replaced) throw PlatformError("Unable to write to " + path_);
}

}  // namespace platform
