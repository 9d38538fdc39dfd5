// Finding the game under Wine and Steam; wineprefixes.h lists the places.
// Only a handful of known folders are listed and no symbolic link inside a
// prefix is followed except the drive links in dosdevices/, so the search
// stays small however large the home folder is.
#include "tarnlib/wineprefixes.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

#include "platform/asciicase.h"
#include "platform/files.h"
#include "platform/hexbytes.h"
#include "platform/homefolder.h"
#include "platform/textlines.h"
#include "tarnlib/gamefolder.h"
#include "tarnlib/settings.h"

namespace tarn::wine {
namespace {

namespace fs = std::filesystem;
using platform::ascii::ContainsIgnoringCase;
using platform::ascii::EqualIgnoringCase;
using platform::ascii::IsBlank;

// ---------------------------------------------------------------- system.reg
//
//   WINE REGISTRY Version 2
//   ;; All keys relative to \\Machine
//
//   #arch=win64
//
//   [Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Everquest.exe] 1700000000
//   #time=1d9f0c2a6b4e3f0
//   @="C:\\Program Files (x86)\\Sony\\EverQuest\\eqgame.exe"
//   "Path"="C:\\Program Files (x86)\\Sony\\EverQuest"
//
// Key names, value names and string data share one escaping: a backslash
// before any character stands for that character (\\, \", \]), except
// \a \b \e \f \n \r \t \v (control characters), \x and up to four hex digits
// (a UTF-16 unit: Wine writes every character above 127 so) and up to three
// octal digits (a character code). Raw bytes are taken as they are.
//
// A string without its closing NUL, or of an odd length, is written as its
// UTF-16LE bytes instead ("Path"=hex(2):43,00,3a,00,5c,00 for C:\ without the
// NUL), as many as fit a line, the line ending in a backslash, then the next
// ones on the following line after two blanks.

constexpr std::string_view kHeader = "WINE REGISTRY Version 2";

void AppendCodePoint(std::string& out, unsigned code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// UTF-16 units in, UTF-8 out (the file system's encoding); a lone surrogate
// becomes U+FFFD.
class Utf16ToUtf8 {
 public:
  explicit Utf16ToUtf8(std::string& out) : out_(out) {}
  void Unit(unsigned u) {
    if (u >= 0xDC00 && u < 0xE000 && high_) {
      AppendCodePoint(out_, 0x10000 + ((high_ - 0xD800) << 10) + (u - 0xDC00));
      high_ = 0;
      return;
    }
    Flush();
    if (u >= 0xD800 && u < 0xDC00)
      high_ = u;
    else
      AppendCodePoint(out_, (u >= 0xDC00 && u < 0xE000) ? 0xFFFD : u);
  }
  void Byte(char c) {
    Flush();
    out_ += c;
  }
  void Flush() {
    if (high_) AppendCodePoint(out_, 0xFFFD);
    high_ = 0;
  }

 private:
  std::string& out_;
  unsigned high_ = 0;
};

// The escaped text at the start of s up to the unescaped `end`; s is moved
// past `end`. Nothing when the line stops first (a file cut off).
std::optional<std::string> TakeEscaped(std::string_view& s, char end) {
  std::string out;
  Utf16ToUtf8 text(out);
  size_t i = 0;
  while (i < s.size()) {
    char c = s[i++];
    if (c == end) {
      text.Flush();
      s.remove_prefix(i);
      return out;
    }
    if (c != '\\') {
      text.Byte(c);
      continue;
    }
    if (i == s.size()) break;
    c = s[i++];
    switch (c) {
      case 'a': text.Unit('\a'); break;
      case 'b': text.Unit('\b'); break;
      case 'e': text.Unit(0x1B); break;
      case 'f': text.Unit('\f'); break;
      case 'n': text.Unit('\n'); break;
      case 'r': text.Unit('\r'); break;
      case 't': text.Unit('\t'); break;
      case 'v': text.Unit('\v'); break;
      case 'x': {
        unsigned v = 0;
        int digits = 0;
        for (; digits < 4 && i < s.size() && platform::HexDigit(s[i]) >= 0; ++digits)
          v = v * 16 + static_cast<unsigned>(platform::HexDigit(s[i++]));
        text.Unit(digits ? v : 'x');
        break;
      }
      default:
        if (c >= '0' && c <= '7') {
          unsigned v = static_cast<unsigned>(c - '0');
          for (int digits = 1; digits < 3 && i < s.size() && s[i] >= '0' && s[i] <= '7';
               ++digits)
            v = v * 8 + static_cast<unsigned>(s[i++] - '0');
          text.Unit(v);
        } else {
          text.Byte(c);
        }
    }
  }
  return std::nullopt;
}

// Whether the key line (after its '[') names the key `path`. A system.reg
// has tens of thousands of keys, and bytes that are not escaped stand for
// themselves, so most lines are told apart without decoding them: first by
// their last bytes (keys sharing the path's start are many, its end few),
// when no escape reaches those, then byte by byte from the start.
bool KeyLineNames(std::string_view line, std::string_view path) {
  constexpr size_t kTail = 8, kLongestEscape = 6;  // \xhhhh
  const size_t close = line.find(']');
  if (close != std::string_view::npos && close >= kTail + kLongestEscape &&
      path.size() >= kTail) {
    std::string_view plain = line.substr(close - kTail - kLongestEscape, kTail + kLongestEscape);
    if (plain.find('\\') == std::string_view::npos &&
        !EqualIgnoringCase(plain.substr(kLongestEscape), path.substr(path.size() - kTail)))
      return false;
  }
  size_t j = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (c == ']') return j == path.size();
    if (c == '\\') {
      if (i + 1 == line.size() || line[i + 1] != '\\') {
        std::optional<std::string> name = TakeEscaped(line, ']');
        return name && EqualIgnoringCase(*name, path);
      }
      ++i;
    }
    if (j == path.size() || platform::ascii::Fold(c) != platform::ascii::Fold(path[j])) return false;
    ++j;
  }
  return false;  // cut off
}

// Calls `line` with each line, without its line end and leading blanks,
// until it returns false.
template <typename F>
void ForEachLine(std::string_view text, F line) {
  platform::LineReader reader(text);
  for (platform::TextLine at; reader.Next(at);) {
    std::string_view l = text.substr(at.begin, at.end - at.begin);
    while (!l.empty() && IsBlank(l.front())) l.remove_prefix(1);
    if (!line(l)) return;
  }
}

// The text of UTF-16LE bytes up to the first NUL; an odd last byte is no
// character.
std::string Utf16LeText(std::string_view bytes) {
  std::string out;
  Utf16ToUtf8 text(out);
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const unsigned unit = static_cast<unsigned char>(bytes[i]) |
                          static_cast<unsigned>(static_cast<unsigned char>(bytes[i + 1])) << 8;
    if (unit == 0) break;
    text.Unit(unit);
  }
  text.Flush();
  return out;
}

bool EndsWrapped(std::string_view line) {
  while (!line.empty() && IsBlank(line.back())) line.remove_suffix(1);
  return !line.empty() && line.back() == '\\';
}

// Looks for the value `name` among the lines of a key (`values` starts right
// after its key line). False when the key has no such value; else true, and
// `data` holds its text when the value is a string that is not cut off.
bool FindValue(std::string_view values, std::string_view name, std::optional<std::string>& data) {
  platform::LineReader reader(values);
  for (platform::TextLine at; reader.Next(at);) {
    std::string_view value = values.substr(at.begin, at.end - at.begin);
    while (!value.empty() && IsBlank(value.front())) value.remove_prefix(1);
    if (value.empty()) continue;
    if (value.front() == '[') return false;  // the next key
    std::string valueName;                    // "@" is the unnamed value
    if (value.front() == '"') {
      value.remove_prefix(1);
      std::optional<std::string> quoted = TakeEscaped(value, '"');
      if (!quoted) continue;
      valueName = std::move(*quoted);
    } else if (value.front() == '@') {
      value.remove_prefix(1);
    } else {
      continue;
    }
    if (!EqualIgnoringCase(valueName, name) || value.empty() || value.front() != '=') continue;
    value.remove_prefix(1);
    // A plain string or an expandable one (read unexpanded), as text or as
    // bytes; anything else (dword:, hex:, a list of strings) is not a folder.
    if (value.starts_with("str(2):")) value.remove_prefix(7);
    if (!value.empty() && value.front() == '"') {
      value.remove_prefix(1);
      if (std::optional<std::string> text = TakeEscaped(value, '"'))
        data = text->substr(0, text->find('\0'));
    } else if (value.starts_with("hex(1):") || value.starts_with("hex(2):")) {
      const size_t from = static_cast<size_t>(value.data() - values.data()) + 7;
      while (EndsWrapped(values.substr(at.begin, at.end - at.begin)))
        if (!reader.Next(at)) return true;  // cut off
      if (std::optional<std::string> bytes = platform::DecodeHexBytes(values.substr(from, at.end - from)))
        data = Utf16LeText(*bytes);
    }
    return true;
  }
  return false;
}

// The string value `name` of each of `keys`, in one pass over the text
// (see ReadRegistryString).
std::vector<std::optional<std::string>> ReadRegistryStrings(
    std::string_view text, const std::vector<std::string_view>& keys, std::string_view name) {
  std::vector<std::optional<std::string>> values(keys.size());
  std::vector<bool> decided(keys.size(), false);
  size_t left = keys.size();
  if (!text.starts_with(kHeader)) return values;
  // Until a key is found only key lines matter: they are found by their
  // '[' without going through the value lines between them. Each '[' sends
  // the search on past its line, so the work stays linear in the text.
  for (size_t open = text.find('['); open != std::string_view::npos && left > 0;
       open = text.find('[', open + 1)) {
    const size_t eol = text.find('\n', open);
    if (eol == std::string_view::npos) break;  // a last key line has no values
    const std::string_view line = text.substr(open + 1, eol - open - 1);
    size_t start = open;
    open = eol;
    while (start > 0 && IsBlank(text[start - 1])) --start;
    if (start > 0 && text[start - 1] != '\n') continue;  // a '[' within a line
    for (size_t k = 0; k < keys.size(); ++k) {
      if (decided[k] || !KeyLineNames(line, keys[k])) continue;
      if (FindValue(text.substr(eol + 1), name, values[k])) {
        decided[k] = true;
        --left;
      }
    }
  }
  return values;
}

// ---------------------------------------------------------------- folders

bool IsFolder(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string Join(const std::string& folder, std::string_view name) {
  std::string path = folder;
  if (path.empty() || path.back() != '/') path += '/';
  return path.append(name);
}

std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// The names of the folders directly in `folder`, in byte order. Without
// `followLinks` a symbolic link is never taken, even to a folder.
std::vector<std::string> SubFolders(const std::string& folder, bool followLinks) {
  std::vector<std::string> names;
  std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
  if (!dir) return names;
  while (const dirent* e = readdir(dir.get())) {
    std::string_view name = e->d_name;
    if (name == "." || name == "..") continue;
    bool isFolder = e->d_type == DT_DIR;
    if (e->d_type == DT_UNKNOWN || (e->d_type == DT_LNK && followLinks)) {
      struct stat st;
      const std::string path = Join(folder, name);
      isFolder = (followLinks ? stat(path.c_str(), &st) : lstat(path.c_str(), &st)) == 0 &&
                 S_ISDIR(st.st_mode);
    }
    if (isFolder) names.emplace_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Remembers the folders already taken, by their real path, so a folder
// reached twice (~/.steam/steam is a link to ~/.local/share/Steam) is
// looked at once.
class SeenFolders {
 public:
  bool FirstTime(const std::string& path) {
    std::error_code ec;
    std::string real = fs::canonical(path, ec).string();
    if (ec) return false;
    if (std::find(seen_.begin(), seen_.end(), real) != seen_.end()) return false;
    seen_.push_back(std::move(real));
    return true;
  }

 private:
  std::vector<std::string> seen_;
};

// ---------------------------------------------------------------- Steam
//
// Steam's own files (steamapps/libraryfolders.vdf, which names the libraries,
// and steamapps/appmanifest_<id>.acf, one per installed game) are blocks of
// quoted keys and values:
//
//   "AppState"
//   {
//       "appid"        "205710"
//       "name"         "EverQuest"
//       "installdir"   "EverQuest"
//   }
//
// A game runs from steamapps/common/<installdir>, under Proton with the
// prefix steamapps/compatdata/<appid>/pfx. So only the games whose manifest
// names EverQuest are looked at, never every game's folder and prefix: a
// player with a hundred Windows games has a hundred prefixes.

// Calls `pair(depth, key, value)` for each key with a text value, `depth`
// being the number of blocks around it.
template <typename F>
void ForEachVdfPair(std::string_view vdf, F pair) {
  int depth = 0;
  std::optional<std::string> key;  // a key waiting for its value
  size_t i = 0;
  auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (i < vdf.size()) {
    const char c = vdf[i];
    if (isSpace(c)) {
      ++i;
    } else if (c == '/' && i + 1 < vdf.size() && vdf[i + 1] == '/') {
      i = vdf.find('\n', i);
    } else if (c == '{' || c == '}') {
      depth += c == '{' ? 1 : -1;
      key.reset();
      ++i;
    } else {
      std::string text;
      if (c == '"') {
        bool closed = false;
        for (++i; i < vdf.size() && !closed;) {
          char d = vdf[i++];
          if (d == '"') {
            closed = true;
          } else if (d == '\\' && i < vdf.size()) {
            d = vdf[i++];
            text += d == 'n' ? '\n' : d == 't' ? '\t' : d;
          } else {
            text += d;
          }
        }
        if (!closed) return;  // cut off
      } else {
        while (i < vdf.size() && !isSpace(vdf[i]) && vdf[i] != '{' && vdf[i] != '}' &&
               vdf[i] != '"')
          text += vdf[i++];
      }
      if (!key) {
        key = std::move(text);
        continue;
      }
      pair(depth, std::as_const(*key), std::move(text));
      key.reset();
    }
  }
}

bool AllDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The library folders named in a libraryfolders.vdf: the "path" entries
// (and, in the older layout, the numbered entries directly inside the
// outer block).
std::vector<std::string> LibraryPaths(std::string_view vdf) {
  std::vector<std::string> paths;
  ForEachVdfPair(vdf, [&](int depth, const std::string& key, std::string value) {
    if (EqualIgnoringCase(key, "path") || (depth == 1 && AllDigits(key)))
      paths.push_back(std::move(value));
  });
  return paths;
}

struct SteamGame {
  std::string appId;       // digits only
  std::string installDir;  // one folder name
};

// The game an appmanifest describes, when it is EverQuest (by its name or its
// folder's) and names its app and folder in a form that stays inside the
// library.
std::optional<SteamGame> EverQuestOfManifest(std::string_view acf) {
  std::string appId, name, installDir;
  ForEachVdfPair(acf, [&](int depth, const std::string& key, std::string value) {
    if (depth != 1) return;
    if (EqualIgnoringCase(key, "appid")) appId = std::move(value);
    else if (EqualIgnoringCase(key, "name")) name = std::move(value);
    else if (EqualIgnoringCase(key, "installdir")) installDir = std::move(value);
  });
  if (!AllDigits(appId) || installDir.empty() || installDir == "." || installDir == ".." ||
      installDir.find('/') != std::string::npos ||
      !(ContainsIgnoringCase(name, "everquest") || ContainsIgnoringCase(installDir, "everquest")))
    return std::nullopt;
  return SteamGame{std::move(appId), std::move(installDir)};
}

std::vector<std::string> SteamLibraries(const std::string& home) {
  static const char* const kSteamFolders[] = {
      "/.local/share/Steam",
      "/.steam/steam",
      "/.steam/debian-installation",
      "/.var/app/com.valvesoftware.Steam/.local/share/Steam",
  };
  std::vector<std::string> libraries;
  SeenFolders seen;
  auto add = [&](const std::string& path) {
    if (IsFolder(path) && seen.FirstTime(path)) libraries.push_back(WithoutTrailingSlashes(path));
  };
  if (!home.empty())
    for (const char* folder : kSteamFolders) add(home + folder);
  // The list grows while it is read: a library may name others.
  for (size_t i = 0; i < libraries.size(); ++i) {
    std::string vdf;
    if (!platform::ReadWholeFile(libraries[i] + "/steamapps/libraryfolders.vdf", vdf)) continue;
    for (const std::string& path : LibraryPaths(vdf))
      if (!path.empty() && path.front() == '/') add(path);
  }
  return libraries;
}

// Games added to Steam by hand ("non-Steam games", such as the publisher's
// launcher run under Proton) have no manifest; their ids are those of 2^31
// and above, which Steam gives no game of its own.
bool IsHandAddedGameId(std::string_view id) {
  return AllDigits(id) && id.size() == 10 && id >= "2147483648" && id <= "4294967295";
}

struct SteamPlaces {
  std::vector<std::string> gameFolders;  // steamapps/common/<installdir>
  std::vector<std::string> prefixes;     // steamapps/compatdata/<appid>/pfx
};

// Where EverQuest may lie in the Steam libraries: the folders its manifests
// name, its own Proton prefixes, and the prefixes of games added by hand.
SteamPlaces EverQuestInSteam(const std::vector<std::string>& libraries) {
  SteamPlaces places;
  std::vector<std::string> ids;
  for (const std::string& library : libraries) {
    const std::string steamapps = library + "/steamapps/";
    for (const std::string& name : platform::ListFiles(steamapps + "appmanifest_*.acf")) {
      std::string acf;
      if (!platform::ReadWholeFile(steamapps + name, acf)) continue;
      if (std::optional<SteamGame> game = EverQuestOfManifest(acf)) {
        places.gameFolders.push_back(steamapps + "common/" + game->installDir);
        ids.push_back(std::move(game->appId));
      }
    }
  }
  // A game's prefix lies in its own library; the others cost a look each.
  for (const std::string& library : libraries) {
    const std::string compat = library + "/steamapps/compatdata/";
    for (const std::string& id : ids) places.prefixes.push_back(compat + id + "/pfx");
    for (const std::string& id : SubFolders(compat, true))
      if (IsHandAddedGameId(id)) places.prefixes.push_back(compat + id + "/pfx");
  }
  return places;
}

// ---------------------------------------------------------------- prefixes

bool IsPrefix(const std::string& path) {
  return platform::IsPlainFile(path + "/system.reg") && IsFolder(path + "/drive_c");
}

std::vector<std::string> Prefixes(const std::string& home,
                                  const std::vector<std::string>& steamPrefixes) {
  static const char* const kPrefixFolders[] = {
      "/.local/share/wineprefixes",
      "/Games",
      "/.local/share/bottles/bottles",
      "/.var/app/com.usebottles.bottles/data/bottles/bottles",
      "/.PlayOnLinux/wineprefix",
  };
  std::vector<std::string> prefixes;
  SeenFolders seen;
  auto add = [&](const std::string& path) {
    if (IsPrefix(path) && seen.FirstTime(path)) prefixes.push_back(path);
  };
  if (const char* env = std::getenv("WINEPREFIX"); env && *env)
    add(WithoutTrailingSlashes(env));
  if (!home.empty()) {
    add(home + "/.wine");
    for (const char* folder : kPrefixFolders) {
      const std::string container = home + folder;
      for (const std::string& name : SubFolders(container, true)) add(Join(container, name));
    }
  }
  for (const std::string& prefix : steamPrefixes) add(prefix);
  return prefixes;
}

bool NamesTheGame(std::string_view name) { return ContainsIgnoringCase(name, "everquest"); }

// Folders whose name holds "everquest", down to `levels` below `folder`.
void CollectNamed(const std::string& folder, int levels, std::vector<std::string>& out) {
  for (const std::string& name : SubFolders(folder, false)) {
    const std::string path = Join(folder, name);
    if (NamesTheGame(name)) out.push_back(path);
    if (levels > 1) CollectNamed(path, levels - 1, out);
  }
}

// The usual install places inside drive_c: up to three levels below it, and
// up to three below each user's folder, where the publisher's launcher puts
// the game (users/Public/Daybreak Game Company/Installed Games/EverQuest).
// The system's own folder holds no game and is the largest: it is skipped.
std::vector<std::string> NamedInDriveC(const std::string& prefix) {
  std::vector<std::string> out;
  const std::string driveC = prefix + "/drive_c";
  for (const std::string& name : SubFolders(driveC, false)) {
    const std::string path = Join(driveC, name);
    if (EqualIgnoringCase(name, "windows")) continue;
    if (EqualIgnoringCase(name, "users")) {
      for (const std::string& user : SubFolders(path, false)) {
        const std::string userFolder = Join(path, user);
        if (NamesTheGame(user)) out.push_back(userFolder);
        CollectNamed(userFolder, 3, out);
      }
      continue;
    }
    if (NamesTheGame(name)) out.push_back(path);
    CollectNamed(path, 2, out);
  }
  return out;
}

bool IsGame(const std::string& folder) { return !folder.empty() && !IsGameFolderInvalid(folder); }

// The valid game folders of one prefix: the installer's entry when it names
// one, else those found by name inside drive_c.
void GamesInPrefix(const std::string& prefix, std::vector<std::string>& games) {
  std::string reg;
  if (platform::ReadWholeFile(prefix + "/system.reg", reg)) {
    // A 64-bit prefix keeps a 32-bit installer's entry in the 32-bit view,
    // which our Windows build reads too.
    const std::string_view plainKey = kGameAppPathKey;
    constexpr std::string_view kSoftware = "Software";
    const std::string view32 =
        std::string(kSoftware) + "\\Wow6432Node" + std::string(plainKey.substr(kSoftware.size()));
    std::vector<std::string_view> keys;
    if (Is64BitRegistry(reg)) keys.push_back(view32);
    keys.push_back(plainKey);
    for (const std::optional<std::string>& path : ReadRegistryStrings(reg, keys, "Path")) {
      if (path) {
        std::string folder = MapWindowsPath(prefix, *path);
        if (IsGame(folder)) {
          games.push_back(std::move(folder));
          return;
        }
      }
    }
  }
  for (std::string& folder : NamedInDriveC(prefix))
    if (IsGame(folder)) games.push_back(std::move(folder));
}

bool Later(const timespec& a, const timespec& b) {
  return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

// When the game was last played in that folder: the newest of its UI files
// (the game writes one per character as it is played), else its eqclient.ini.
timespec LastPlayed(const std::string& folder) {
  const std::string dir = IncludeTrailingBackslash(folder);
  timespec newest{0, 0};
  bool any = false;
  struct stat st;
  for (const std::string& name : platform::ListFiles(dir + "UI_*_*.ini")) {
    if (stat((dir + name).c_str(), &st) != 0) continue;
    if (!any || Later(st.st_mtim, newest)) newest = st.st_mtim;
    any = true;
  }
  if (!any && stat(platform::FindFile(dir, "eqclient.ini").c_str(), &st) == 0)
    newest = st.st_mtim;
  return newest;
}

}  // namespace

std::optional<std::string> ReadRegistryString(std::string_view systemReg,
                                              std::string_view keyPath,
                                              std::string_view name) {
  return ReadRegistryStrings(systemReg, {keyPath}, name).front();
}

bool Is64BitRegistry(std::string_view systemReg) {
  bool win64 = false;
  // The options stand in the header, before the first key.
  ForEachLine(systemReg, [&](std::string_view line) {
    if (!line.empty() && line.front() == '[') return false;
    while (!line.empty() && IsBlank(line.back())) line.remove_suffix(1);
    if (line == "#arch=win64") win64 = true;
    return !win64;
  });
  return win64;
}

std::string MapWindowsPath(const std::string& prefix, std::string_view windowsPath) {
  std::string_view path = windowsPath;
  while (!path.empty() && IsBlank(path.front())) path.remove_prefix(1);
  while (!path.empty() && IsBlank(path.back())) path.remove_suffix(1);
  if (path.size() >= 2 && path.front() == '"' && path.back() == '"')
    path = path.substr(1, path.size() - 2);
  const char letter = path.empty() ? '\0' : platform::ascii::Fold(path[0]);
  // Only a full path on a drive: "C:folder" depends on the drive's current
  // folder, and a network path has no drive link.
  if (path.size() < 2 || letter < 'a' || letter > 'z' || path[1] != ':' ||
      (path.size() > 2 && path[2] != '\\' && path[2] != '/'))
    return "";

  // The drive's folder, written the way its link says where that is
  // (c: -> ../drive_c gives <prefix>/drive_c) when that is where it leads.
  const std::string link = platform::FindFile(prefix + "/dosdevices/", std::string{letter, ':'});
  if (!IsFolder(link)) return "";
  std::string folder = link;
  std::error_code ec;
  const fs::path target = fs::read_symlink(link, ec);
  if (!ec) {
    const fs::path lexical =
        (target.is_absolute() ? target : fs::path(link).parent_path() / target).lexically_normal();
    folder = fs::equivalent(lexical, link, ec) ? lexical.string() : fs::canonical(link, ec).string();
    if (ec) return "";
    folder = WithoutTrailingSlashes(folder);
  }

  // Windows resolves "." and ".." by the text alone, never above the drive.
  std::vector<std::string_view> names;
  size_t pos = 2;
  while (pos < path.size()) {
    size_t sep = path.find_first_of("\\/", pos);
    if (sep == std::string_view::npos) sep = path.size();
    std::string_view name = path.substr(pos, sep - pos);
    pos = sep + 1;
    if (name.empty() || name == ".") continue;
    if (name == "..") {
      if (!names.empty()) names.pop_back();
      continue;
    }
    names.push_back(name);
  }
  for (std::string_view name : names) {
    std::string next = platform::FindFile(IncludeTrailingBackslash(folder), std::string(name));
    if (!IsFolder(next)) return "";
    folder = std::move(next);
  }
  return folder;
}

std::string FindGameFolder() {
  const std::string home = platform::HomeFolder();
  const SteamPlaces steam = EverQuestInSteam(SteamLibraries(home));
  std::vector<std::string> games;
  for (const std::string& prefix : Prefixes(home, steam.prefixes)) GamesInPrefix(prefix, games);
  // Under Proton the game runs from the library itself.
  for (const std::string& folder : steam.gameFolders)
    if (IsGame(folder)) games.push_back(folder);

  std::string best;
  timespec bestTime{0, 0};
  for (const std::string& game : games) {
    const timespec played = LastPlayed(game);
    if (best.empty() || Later(played, bestTime)) {
      best = game;
      bestTime = played;
    }
  }
  return best;
}

}  // namespace tarn::wine
