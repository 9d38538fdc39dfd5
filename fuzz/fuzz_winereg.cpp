// The system.reg of a Wine prefix, read for the game installer's entry: any
// bytes read without harm and in linear time, and any folder name written the
// way Wine escapes it reads back as it was (an ASCII one also when written as
// the UTF-16LE bytes of a string without its closing NUL).
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tarnlib/wineregistry.h"

namespace {

const char kKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Everquest.exe";

// Escapes the bytes as Wine does, control characters as octal codes (three
// digits, so a digit after them cannot join them).
std::string Escape(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    if (c == '\\' || c == '"') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char code[5];
      std::snprintf(code, sizeof code, "\\%03o", c);
      out += code;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// The name's UTF-16LE bytes without the closing NUL, wrapped as Wine wraps
// them.
std::string HexBytes(const std::string& s) {
  std::string out = "hex(2):";
  size_t width = out.size() + 9;  // "Path"=
  for (size_t i = 0; i < s.size(); ++i) {
    char byte[8];
    std::snprintf(byte, sizeof byte, "%02x,00", static_cast<unsigned char>(s[i]));
    out += byte;
    width += 5;
    if (i + 1 < s.size()) {
      out += ',';
      if (++width > 76) {
        out += "\\\n  ";
        width = 2;
      }
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  if (input.ConsumeBool()) {
    const std::string text = input.ConsumeRemainingBytesAsString();
    (void)tarn::wine::Is64BitRegistry(text);
    (void)tarn::wine::ReadRegistryString(text, kKey, "Path");
    return 0;
  }
  std::string path = input.ConsumeRemainingBytesAsString();
  path = path.substr(0, path.find('\0'));  // a string value ends at its first zero
  const std::string text =
      "WINE REGISTRY Version 2\n#arch=win64\n\n"
      "[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\App Paths\\\\Everquest.exe] 1\n"
      "\"Path\"=\"" + Escape(path) + "\"\n";
  if (tarn::wine::ReadRegistryString(text, kKey, "Path") != path) std::abort();
  for (unsigned char c : path)
    if (c >= 0x80) return 0;
  const std::string bytes = text.substr(0, text.find("\"Path\"=")) + "\"Path\"=" + HexBytes(path) + "\n";
  if (tarn::wine::ReadRegistryString(bytes, kKey, "Path") != path) std::abort();
  return 0;
}
