// The reader of a Wine prefix's registry text (system.reg); wineregistry.h
// says what it gives.
#include "tarnlib/wineregistry.h"

#include <utility>

#include "platform/asciicase.h"
#include "platform/hexbytes.h"
#include "platform/textlines.h"

namespace tarn::wine {
namespace {

using platform::ascii::EqualIgnoringCase;
using platform::ascii::IsBlank;

// A system.reg:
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

}  // namespace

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

}  // namespace tarn::wine
