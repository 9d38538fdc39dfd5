// Name collation with ICU in the user's locale. Secondary strength ignores
// letter case but keeps accents apart, as the Windows comparison of names with
// NORM_IGNORECASE does.
#include "platform/collation.h"

#include <unicode/ucol.h>

#include <cstdlib>
#include <string>

#include "platform/codepage.h"
#include "platform/error.h"

namespace platform {
namespace {

// The collation locale the C library would use (LC_ALL, then LC_COLLATE, then
// LANG), as an ICU locale name. Encoding and modifier ("de_DE.UTF-8@euro")
// mean nothing to ICU's collation and would only make it miss the language.
// The C and POSIX locales become ICU's root locale: ICU's own "POSIX" locale
// sorts by code point and minds letter case.
std::string CollationLocale() {
  const char* value = nullptr;
  for (const char* var : {"LC_ALL", "LC_COLLATE", "LANG"}) {
    const char* v = std::getenv(var);
    if (v && *v) {
      value = v;
      break;
    }
  }
  if (!value) return "";
  std::string name(value);
  name = name.substr(0, name.find_first_of(".@"));
  if (name == "C" || name == "POSIX") return "";
  return name;
}

UCollator* OpenCollator() {
  UErrorCode status = U_ZERO_ERROR;
  UCollator* c = ucol_open(CollationLocale().c_str(), &status);
  if (U_FAILURE(status) || !c) {
    // An unknown name already falls back to root inside ICU; this is for a
    // broken ICU installation.
    status = U_ZERO_ERROR;
    c = ucol_open("", &status);
    if (U_FAILURE(status) || !c)
      throw PlatformError(std::string("Cannot open the collation: ") +
                          u_errorName(status));
  }
  ucol_setStrength(c, UCOL_SECONDARY);
  return c;
}

// One collator for the process: opened on first use, kept until exit. The
// program compares names on its one user-interface thread only.
UCollator* Collator() {
  static UCollator* const collator = OpenCollator();
  return collator;
}

int32_t Length(const std::u16string& s) { return static_cast<int32_t>(s.size()); }

}  // namespace

std::string CollationKey(std::string_view name) {
  const std::u16string text = CodePageToUtf16(name);
  UCollator* c = Collator();
  std::string key(text.size() * 4 + 16, '\0');
  for (;;) {
    int32_t needed =
        ucol_getSortKey(c, reinterpret_cast<const UChar*>(text.data()), Length(text),
                        reinterpret_cast<uint8_t*>(key.data()),
                        static_cast<int32_t>(key.size()));
    if (needed <= 0) throw PlatformError("Cannot compute a collation key");
    if (static_cast<size_t>(needed) <= key.size()) {
      // The key ends with a 0 byte that no key has elsewhere; it adds nothing
      // to the order.
      key.resize(static_cast<size_t>(needed) - 1);
      return key;
    }
    key.resize(static_cast<size_t>(needed));
  }
}

int CompareNames(std::string_view a, std::string_view b) {
  const std::u16string ua = CodePageToUtf16(a), ub = CodePageToUtf16(b);
  UCollationResult r =
      ucol_strcoll(Collator(), reinterpret_cast<const UChar*>(ua.data()), Length(ua),
                   reinterpret_cast<const UChar*>(ub.data()), Length(ub));
  return r == UCOL_LESS ? -1 : r == UCOL_GREATER ? 1 : 0;
}

}  // namespace platform
