// Profile files: any bytes read without harm, and a write changes exactly
// one line. A value written is read back as written, other keys keep their
// values, and writing the same value again changes nothing.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz/removed_bytes.h"
#include "platform/profile.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool HasLineBreak(std::string_view s) {
  return s.find_first_of("\r\n") != std::string_view::npos;
}

bool Trimmed(std::string_view s) {
  return s.empty() || (!IsBlank(s.front()) && !IsBlank(s.back()));
}

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c; }

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

// Names that a write can stand for in one line of the file.
bool WritableSection(std::string_view s) {
  return Trimmed(s) && !HasLineBreak(s) && s.find(']') == std::string_view::npos;
}
bool WritableKey(std::string_view k) {
  return !k.empty() && Trimmed(k) && !HasLineBreak(k) &&
         k.find('=') == std::string_view::npos && k.front() != '[';
}
// A value that reads back unchanged: no blanks around it, no quote pair.
bool PlainValue(std::string_view v) {
  if (!Trimmed(v) || HasLineBreak(v)) return false;
  return !(v.size() >= 2 && (v.front() == '"' || v.front() == '\'') &&
           v.back() == v.front());
}

void Check(bool ok, const char* what) {
  if (!ok) {
    fprintf(stderr, "profile invariant broken: %s\n", what);
    abort();
  }
}

// Bytes outside one line of `before` are the same in `after`.
void CheckOneLineChanged(const std::string& before, const std::string& after) {
  std::string_view removed = BytesRemoved(before, after).text;
  Check(removed.find('\n') == std::string_view::npos,
        "a write removed a line end of another line");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  const std::string section = in.ConsumeRandomLengthString(40);
  const std::string key = in.ConsumeRandomLengthString(40);
  const std::string otherKey = in.ConsumeRandomLengthString(40);
  const std::string value = in.ConsumeRandomLengthString(80);
  const std::string bytes = in.ConsumeRemainingBytesAsString();

  platform::ProfileText text(bytes);
  (void)text.Keys(section);
  const auto otherBefore = text.Value(section, otherKey);
  text.Set(section, key, value);
  const std::string once = text.Bytes();
  CheckOneLineChanged(bytes, once);

  // The program writes only names and values that fit in one line.
  if (WritableSection(section) && WritableKey(key) && !HasLineBreak(value)) {
    if (PlainValue(value)) {
      const auto read = text.Value(section, key);
      Check(read && *read == value, "a written value does not read back");
    }
    if (!SameName(key, otherKey))
      Check(text.Value(section, otherKey) == otherBefore,
            "a write changed another key's value");
    text.Set(section, key, value);
    Check(text.Bytes() == once, "writing the same value again changed bytes");
  }
  return 0;
}
