// The registry off Windows: one REGEDIT4 text file per root.
//
//   REGEDIT4
//
//   [HKEY_CURRENT_USER\Software\Kessadyne\Tarnwell\PLVN]
//   @="Palvane"
//   "Left"="250"
//   "Notes"=hex(1):6c,69,6e,65,0d,0a,00
//
// A "[ROOT\path]" line opens a key; the value lines below it belong to it
// until the next line that opens a key. A value is "name"=... or @=... (the
// unnamed value). "text" is a string (\\ and \" stand for \ and "); hex(1):
// and hex(2): bytes are a string and an expandable string, read up to the
// first zero byte; their bytes may go on over lines that end in a backslash.
// dword:, hex: and every other hex(n): are values of types this program does
// not read. Everything else (comments, blank lines, other roots, lines this
// reader does not understand) is kept byte for byte when the file is
// rewritten. Each access reads the file anew; writes replace it safely.
#include <errno.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/asciicase.h"
#include "platform/error.h"
#include "platform/files.h"
#include "platform/hexbytes.h"
#include "platform/homefolder.h"
#include "platform/registry.h"
#include "platform/textlines.h"

namespace platform {
namespace {

const char* RootName(RegRoot root) {
  return root == RegRoot::LocalMachine ? "HKEY_LOCAL_MACHINE"
                                       : "HKEY_CURRENT_USER";
}

const char* RootFile(RegRoot root) {
  return root == RegRoot::LocalMachine ? "machine.reg" : "user.reg";
}

std::string NonEmptyEnv(const char* name) {
  const char* v = getenv(name);
  return v ? std::string(v) : std::string();
}

// Empty when there is none: no home folder and no $XDG_CONFIG_HOME.
std::string RegistryFolder() {
  std::string dir = NonEmptyEnv("PALVANE_REGISTRY_DIR");
  if (!dir.empty()) return dir;
  // The XDG rules ignore a relative $XDG_CONFIG_HOME.
  std::string config = NonEmptyEnv("XDG_CONFIG_HOME");
  if (config.empty() || config[0] != '/') {
    const std::string home = HomeFolder();
    if (home.empty()) return "";
    config = (home == "/" ? "" : home) + "/.config";
  }
  return config + "/Kessadyne";
}

// Empty without a registry folder: such a file is missing and cannot be made.
std::string RegistryFile(RegRoot root) {
  std::string dir = RegistryFolder();
  if (dir.empty()) return "";
  if (dir.back() != '/') dir += '/';
  return dir + RootFile(root);
}

// Creates the folder and the folders above it that are missing.
bool MakeFolders(const std::string& dir) {
  struct stat st;
  if (dir.empty() || stat(dir.c_str(), &st) == 0) return true;
  size_t slash = dir.find_last_of('/', dir.size() > 1 ? dir.size() - 2 : 0);
  if (slash != std::string::npos && slash > 0 &&
      !MakeFolders(dir.substr(0, slash)))
    return false;
  return mkdir(dir.c_str(), 0777) == 0 || errno == EEXIST;
}

bool MakeRegistryFolder() { return MakeFolders(RegistryFolder()); }

enum class Load { Read, Missing, Unreadable };

Load LoadFile(const std::string& path, std::string& bytes) {
  if (ReadWholeFile(path, bytes)) return Load::Read;
  bytes.clear();
  struct stat st;
  if (stat(path.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR))
    return Load::Missing;
  return Load::Unreadable;
}

// ---------------------------------------------------------------- text

using ascii::IsBlank;
using ascii::EqualIgnoringCase;

bool StartsWithName(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && EqualIgnoringCase(s.substr(0, prefix.size()), prefix);
}

std::string_view TrimRight(std::string_view s) {
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

std::string_view TrimLeft(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  return s;
}

// Key paths without the backslashes around them.
std::string_view TrimPath(std::string_view p) {
  while (!p.empty() && p.front() == '\\') p.remove_prefix(1);
  while (!p.empty() && p.back() == '\\') p.remove_suffix(1);
  return p;
}

// A quoted text at the start of s ("...", with \\ and \"): its content, and
// s moved past the closing quote. Nothing when s holds no whole quoted text.
std::optional<std::string> TakeQuoted(std::string_view& s) {
  if (s.empty() || s.front() != '"') return std::nullopt;
  std::string out;
  for (size_t i = 1; i < s.size(); ++i) {
    char c = s[i];
    if (c == '"') {
      s.remove_prefix(i + 1);
      return out;
    }
    if (c == '\\' && i + 1 < s.size() && (s[i + 1] == '\\' || s[i + 1] == '"')) {
      out += s[++i];
      continue;
    }
    out += c;
  }
  return std::nullopt;
}

void AppendQuoted(std::string& out, std::string_view s) {
  out += '"';
  for (char c : s) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  out += '"';
}

// ---------------------------------------------------------------- parsing

// One logical line of the file (a value may cover several lines).
struct Entry {
  enum Kind { Other, KeyLine, Value };
  Kind kind = Other;
  size_t begin = 0;  // first byte
  size_t end = 0;    // end of the content, before the last line end
  size_t next = 0;   // first byte of the next entry
  bool blank = false;
  // KeyLine: whether it names a key of this file's root, and its path.
  bool ours = false;
  std::string path;
  // Value:
  std::string name;
  bool isString = false;  // string or expandable string; else another type
  std::string data;
};

bool ParseKeyLine(std::string_view line, RegRoot root, Entry& e) {
  std::string_view s = TrimRight(TrimLeft(line));
  if (s.empty() || s.front() != '[') return false;
  e.kind = Entry::KeyLine;
  e.ours = false;
  if (s.back() != ']') return true;  // opens something; not a key we know
  std::string_view inner = s.substr(1, s.size() - 2);
  std::string_view rootName = RootName(root);
  if (!StartsWithName(inner, rootName)) return true;
  std::string_view rest = inner.substr(rootName.size());
  if (!rest.empty() && rest.front() != '\\') return true;
  e.ours = true;
  e.path = std::string(TrimPath(rest));
  return true;
}

// What kind of value the text after '=' holds; for hex data, the type
// number (hex: is binary, type 3).
enum class ValueForm { Unknown, String, HexString, OtherType };

ValueForm ClassifyValue(std::string_view s, int& hexType) {
  if (!s.empty() && s.front() == '"') return ValueForm::String;
  if (StartsWithName(s, "dword:")) return ValueForm::OtherType;
  if (StartsWithName(s, "hex:")) {
    hexType = 3;
    return ValueForm::HexString;
  }
  if (StartsWithName(s, "hex(")) {
    size_t close = s.find(')');
    if (close == std::string_view::npos || close == 4 ||
        close + 1 >= s.size() || s[close + 1] != ':')
      return ValueForm::Unknown;
    int type = 0;
    for (size_t i = 4; i < close; ++i) {
      int h = HexDigit(s[i]);
      if (h < 0 || type > 0xFFFFFF) return ValueForm::Unknown;
      type = type * 16 + h;
    }
    hexType = type;
    return ValueForm::HexString;
  }
  return ValueForm::Unknown;
}

bool EndsInContinuation(std::string_view line) {
  std::string_view t = TrimRight(line);
  return !t.empty() && t.back() == '\\';
}

std::vector<Entry> Parse(std::string_view text, RegRoot root) {
  // A value's bytes may go on over the lines after it: all lines at hand.
  std::vector<TextLine> lines;
  LineReader reader(text);
  for (TextLine line; reader.Next(line);) lines.push_back(line);
  std::vector<Entry> entries;
  entries.reserve(lines.size());
  bool inKey = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    const TextLine& pl = lines[i];
    std::string_view line = text.substr(pl.begin, pl.end - pl.begin);
    Entry e;
    e.begin = pl.begin;
    e.end = pl.end;
    e.next = pl.next;
    e.blank = TrimLeft(line).empty();
    if (ParseKeyLine(line, root, e)) {
      inKey = true;
      entries.push_back(std::move(e));
      continue;
    }
    std::string_view s = TrimLeft(line);
    std::string name;
    bool isValueLine = false;
    if (inKey && !s.empty()) {
      if (s.front() == '@') {
        s.remove_prefix(1);
        isValueLine = true;
      } else if (auto quoted = TakeQuoted(s)) {
        name = std::move(*quoted);
        isValueLine = true;
      }
      s = TrimLeft(s);
      if (isValueLine && (s.empty() || s.front() != '=')) isValueLine = false;
    }
    if (!isValueLine) {
      entries.push_back(std::move(e));
      continue;
    }
    s = TrimLeft(s.substr(1));
    int hexType = 0;
    switch (ClassifyValue(s, hexType)) {
      case ValueForm::Unknown:
        break;
      case ValueForm::String: {
        if (auto data = TakeQuoted(s); data && TrimRight(s).empty()) {
          e.kind = Entry::Value;
          e.isString = true;
          e.data = std::move(*data);
        }
        break;
      }
      case ValueForm::OtherType:
      case ValueForm::HexString: {
        // The bytes may go on over following lines that end in '\'.
        size_t last = i;
        while (EndsInContinuation(
                   text.substr(lines[last].begin,
                               lines[last].end - lines[last].begin)) &&
               last + 1 < lines.size())
          ++last;
        size_t dataStart =
            static_cast<size_t>(s.data() - text.data()) + s.find(':') + 1;
        e.kind = Entry::Value;
        e.end = lines[last].end;
        e.next = lines[last].next;
        if (hexType == 1 || hexType == 2) {
          auto decoded = DecodeHexBytes(
              text.substr(dataStart, lines[last].end - dataStart));
          if (!decoded) {
            e.kind = Entry::Other;
            e.end = pl.end;
            e.next = pl.next;
            break;
          }
          e.isString = true;
          e.data = decoded->substr(0, decoded->find('\0'));
        }
        i = last;
        break;
      }
    }
    if (e.kind == Entry::Value) e.name = std::move(name);
    entries.push_back(std::move(e));
  }
  return entries;
}

bool KeyExists(const std::vector<Entry>& entries, std::string_view path) {
  if (path.empty()) return true;  // the root itself
  for (const Entry& e : entries) {
    if (e.kind != Entry::KeyLine || !e.ours) continue;
    if (EqualIgnoringCase(e.path, path)) return true;
    if (e.path.size() > path.size() && e.path[path.size()] == '\\' &&
        StartsWithName(e.path, path))
      return true;
  }
  return false;
}

// The first value of that name in a section of the key, in file order.
const Entry* FindValue(const std::vector<Entry>& entries, std::string_view path,
                       std::string_view name) {
  bool inKey = false;
  for (const Entry& e : entries) {
    if (e.kind == Entry::KeyLine) {
      inKey = e.ours && EqualIgnoringCase(e.path, path);
    } else if (inKey && e.kind == Entry::Value && EqualIgnoringCase(e.name, name)) {
      return &e;
    }
  }
  return nullptr;
}

// New lines end as the file's first line does; a new file's lines in LF.
std::string_view LineEndOf(std::string_view bytes) { return FirstLineEnd(bytes, "\n"); }

std::string ValueLine(std::string_view name, std::string_view value,
                      std::string_view eol) {
  std::string out;
  if (name.empty())
    out += '@';
  else
    AppendQuoted(out, name);
  out += '=';
  if (value.find_first_of(std::string_view("\r\n\0", 3)) ==
      std::string_view::npos) {
    AppendQuoted(out, value);
    return out;
  }
  // A line break cannot stand in a quoted text: write the bytes, with the
  // terminating zero, wrapped the way regedit wraps them.
  static const char kHex[] = "0123456789abcdef";
  out += "hex(1):";
  size_t lineStart = 0;
  size_t count = value.size() + 1;
  for (size_t i = 0; i < count; ++i) {
    unsigned char b = i < value.size() ? static_cast<unsigned char>(value[i]) : 0;
    if (out.size() - lineStart > 76) {
      out += '\\';
      out += eol;
      lineStart = out.size();
      out += "  ";
    }
    out += kHex[b >> 4];
    out += kHex[b & 15];
    if (i + 1 < count) out += ',';
  }
  return out;
}

// Appends a "[ROOT\path]" line (and a first value line) at the end.
void AppendKey(std::string& bytes, RegRoot root, std::string_view path,
               const std::string* valueLine) {
  const std::string_view eol = LineEndOf(bytes);
  if (bytes.empty()) bytes.append("REGEDIT4").append(eol);
  if (bytes.back() != '\n') bytes += eol;
  // A blank line between keys, as regedit writes them.
  std::string_view body(bytes);
  body.remove_suffix(1);
  if (!body.empty() && body.back() == '\r') body.remove_suffix(1);
  size_t lf = body.find_last_of('\n');
  if (!TrimLeft(lf == std::string_view::npos ? body : body.substr(lf + 1))
           .empty())
    bytes += eol;
  bytes.append("[").append(RootName(root));
  if (!path.empty()) bytes.append("\\").append(path);
  bytes.append("]").append(eol);
  if (valueLine) bytes.append(*valueLine).append(eol);
}

void SetValue(std::string& bytes, RegRoot root, std::string_view path,
              std::string_view name, std::string_view value) {
  const std::string_view eol = LineEndOf(bytes);
  const std::string line = ValueLine(name, value, eol);
  std::vector<Entry> entries = Parse(bytes, root);
  if (const Entry* old = FindValue(entries, path, name)) {
    bytes.replace(old->begin, old->end - old->begin, line);
    return;
  }
  // After the last non-blank line of the key's first section.
  const Entry* after = nullptr;
  bool inKey = false;
  for (const Entry& e : entries) {
    if (e.kind == Entry::KeyLine) {
      if (after) break;
      inKey = e.ours && EqualIgnoringCase(e.path, path);
      if (inKey) after = &e;
    } else if (inKey && !e.blank) {
      after = &e;
    }
  }
  if (!after) {
    AppendKey(bytes, root, path, &line);
    return;
  }
  std::string added;
  if (after->next == after->end) added += eol;  // the file's last line, unended
  // A value whose last line still asks for more (it ends in '\') would take
  // the new line as its continuation: an empty line ends it first.
  if (after->kind == Entry::Value &&
      EndsInContinuation(std::string_view(bytes).substr(
          after->begin, after->end - after->begin)))
    added += eol;
  added.append(line).append(eol);
  bytes.insert(after->next, added);
}

// ---------------------------------------------------------------- keys

bool HasLineBreak(std::string_view s) {
  return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// Whether a write to the root's file could succeed, judged without writing:
// the folder can be made and the file's permission bits allow writing.
bool LooksWritable(const std::string& file) {
  if (!MakeRegistryFolder()) return false;
  struct stat st;
  if (stat(file.c_str(), &st) != 0) return errno == ENOENT;
  return S_ISREG(st.st_mode) && (st.st_mode & 0222) != 0;
}

class RegFileKey : public RegistryKey {
 public:
  RegFileKey(RegRoot root, std::string path)
      : root_(root), path_(std::move(path)) {}

  std::string ReadString(const std::string& name) override {
    std::string bytes;
    if (LoadFile(RegistryFile(root_), bytes) != Load::Read) return {};
    std::vector<Entry> entries = Parse(bytes, root_);
    const Entry* e = FindValue(entries, path_, name);
    if (!e) return {};
    if (!e->isString)
      throw PlatformError("Invalid data type for '" + name + "'");
    return e->data;
  }

  void WriteString(const std::string& name, const std::string& value) override {
    const std::string file = RegistryFile(root_);
    std::string bytes;
    // A name that would break its line cannot be written to the file.
    if (HasLineBreak(name) || !MakeRegistryFolder() ||
        LoadFile(file, bytes) == Load::Unreadable)
      throw PlatformError("Failed to set data for '" + name + "'");
    SetValue(bytes, root_, path_, name, value);
    if (!ReplaceFileContent(file, bytes))
      throw PlatformError("Failed to set data for '" + name + "'");
  }

 private:
  RegRoot root_;
  std::string path_;
};

}  // namespace

std::unique_ptr<RegistryKey> OpenRegistryKey(RegRoot root,
                                             const std::string& path,
                                             bool create) {
  if (HasLineBreak(path)) return nullptr;  // no such key can be in the file
  const std::string file = RegistryFile(root);
  const std::string keyPath(TrimPath(path));
  std::string bytes;
  Load load = LoadFile(file, bytes);
  if (load == Load::Unreadable) return nullptr;
  bool exists = KeyExists(Parse(bytes, root), keyPath);
  if (!create) {
    if (!exists) return nullptr;
  } else if (exists) {
    // A key opened for writing in a file that cannot be written fails, as a
    // key without write access does on Windows.
    if (!LooksWritable(file)) return nullptr;
  } else {
    if (!MakeRegistryFolder()) return nullptr;
    AppendKey(bytes, root, keyPath, nullptr);
    if (!ReplaceFileContent(file, bytes)) return nullptr;
  }
  return std::make_unique<RegFileKey>(root, keyPath);
}

}  // namespace platform
