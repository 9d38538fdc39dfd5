// The Windows registry. HKEY_LOCAL_MACHINE is used in its 32-bit view, where
// the product family's other tools and the game's installer (32-bit programs)
// keep their keys; HKEY_CURRENT_USER\Software is the same in both views.
//
// A standard user may not write under HKEY_LOCAL_MACHINE. Old 32-bit programs
// without a manifest had such writes moved by the system to the user's
// virtual store and read back from there; this program, 64-bit and with a
// manifest, gets no such help, so it does the same for the product family's
// keys itself: a refused write goes to
// HKEY_CURRENT_USER\Software\Classes\VirtualStore\MACHINE\SOFTWARE\WOW6432Node\...,
// and reads look there first. That is also where the family's other tools,
// still redirected by the system, leave and find the same values. Other
// keys (App Paths) are not redirected, as the system does not either.
#include <windows.h>

#include <string>
#include <string_view>

#include "platform/asciicase.h"
#include "platform/codepage.h"
#include "platform/error.h"
#include "platform/registry.h"
#include "platform/widepath.h"

namespace platform {
namespace {

constexpr std::string_view kFamilyRoot = "Software\\Kessadyne";
constexpr std::string_view kVirtualStore =
    "Software\\Classes\\VirtualStore\\MACHINE\\SOFTWARE\\WOW6432Node\\";

HKEY RootKey(RegRoot root) {
  return root == RegRoot::LocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
}

REGSAM ViewOf(RegRoot root) {
  return root == RegRoot::LocalMachine ? KEY_WOW64_32KEY : 0;
}

// Key paths without the backslashes around them: the registry takes no
// leading one, and the .reg files elsewhere ignore both.
std::string TrimPath(std::string_view p) {
  while (!p.empty() && p.front() == '\\') p.remove_prefix(1);
  while (!p.empty() && p.back() == '\\') p.remove_suffix(1);
  return std::string(p);
}

// The virtual-store path of an HKEY_LOCAL_MACHINE key of the product family,
// or empty for any other key.
std::string VirtualStorePath(const std::string& machinePath) {
  const std::string_view p(machinePath);
  if (p.size() < kFamilyRoot.size() ||
      !ascii::EqualIgnoringCase(p.substr(0, kFamilyRoot.size()), kFamilyRoot) ||
      (p.size() > kFamilyRoot.size() && p[kFamilyRoot.size()] != '\\'))
    return {};
  constexpr size_t kSoftware = std::string_view("Software\\").size();
  return std::string(kVirtualStore) + std::string(p.substr(kSoftware));
}

// Key paths, value names and texts are in the code page, as the product
// family's other tools (which call the "A" functions) keep them; values that
// name files are UTF-8, as every path. Both reach the registry as wide text,
// so a peer reading either with the "A" functions reads what it always did.
std::wstring Wide(const std::string& text) {
  const std::u16string u = CodePageToUtf16(text);
  return std::wstring(u.begin(), u.end());
}

std::string FromWide(const std::wstring& text) {
  return Utf16ToCodePage(
      std::u16string_view(reinterpret_cast<const char16_t*>(text.data()), text.size()));
}

HKEY OpenKey(HKEY base, const std::string& path, REGSAM access) {
  HKEY key = nullptr;
  return RegOpenKeyExW(base, Wide(path).c_str(), 0, access, &key) == ERROR_SUCCESS ? key
                                                                                   : nullptr;
}

HKEY CreateKey(HKEY base, const std::string& path, REGSAM access, LONG* result) {
  HKEY key = nullptr;
  *result = RegCreateKeyExW(base, Wide(path).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                            access, nullptr, &key, nullptr);
  return *result == ERROR_SUCCESS ? key : nullptr;
}

// Reads a string value of `key`; false when the key has no such value.
bool QueryString(HKEY key, const std::string& name, std::wstring* out) {
  const std::wstring wideName = Wide(name);
  DWORD type = 0, size = 0;
  LONG r = RegQueryValueExW(key, wideName.c_str(), nullptr, &type, nullptr, &size);
  // Absent, or not readable at all: nothing to read.
  if (r != ERROR_SUCCESS && r != ERROR_MORE_DATA) return false;
  if (type != REG_SZ && type != REG_EXPAND_SZ)
    throw PlatformError("Invalid data type for '" + name + "'");
  std::wstring data;
  for (int attempt = 0; attempt < 8; ++attempt) {
    // One more character than asked for: a value stored without its closing
    // zero still reads whole.
    data.assign(size / sizeof(wchar_t) + 2, L'\0');
    DWORD got = static_cast<DWORD>((data.size() - 1) * sizeof(wchar_t));
    r = RegQueryValueExW(key, wideName.c_str(), nullptr, &type,
                         reinterpret_cast<BYTE*>(data.data()), &got);
    if (r == ERROR_MORE_DATA) {  // the value grew since it was measured
      size = got;
      continue;
    }
    if (r != ERROR_SUCCESS) return false;  // deleted meanwhile
    if (type != REG_SZ && type != REG_EXPAND_SZ)
      throw PlatformError("Invalid data type for '" + name + "'");
    data.resize(got / sizeof(wchar_t));
    // The text ends at its first zero (the closing one, as a rule).
    const size_t zero = data.find(L'\0');
    if (zero != std::wstring::npos) data.resize(zero);
    *out = std::move(data);
    return true;
  }
  return false;
}

LONG SetString(HKEY key, const std::string& name, const std::wstring& value) {
  // The closing zero is part of a string value's data.
  return RegSetValueExW(key, Wide(name).c_str(), 0, REG_SZ,
                        reinterpret_cast<const BYTE*>(value.c_str()),
                        static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}

class Win32Key : public RegistryKey {
 public:
  // `key` may be null when only the virtual store holds the key; `storePath`
  // is empty for keys that are not redirected.
  Win32Key(HKEY key, std::string storePath, HKEY store)
      : key_(key), storePath_(std::move(storePath)), store_(store) {}
  ~Win32Key() override {
    if (key_) RegCloseKey(key_);
    if (store_) RegCloseKey(store_);
  }
  Win32Key(const Win32Key&) = delete;
  Win32Key& operator=(const Win32Key&) = delete;

  std::string ReadString(const std::string& name) override { return FromWide(Read(name)); }
  void WriteString(const std::string& name, const std::string& value) override {
    Write(name, Wide(value));
  }
  std::string ReadPath(const std::string& name) override { return PathFromWide(Read(name)); }
  void WritePath(const std::string& name, const std::string& value) override {
    Write(name, WidePath(value));
  }

 private:
  std::wstring Read(const std::string& name) {
    std::wstring value;
    if (store_ && QueryString(store_, name, &value)) return value;
    if (key_ && QueryString(key_, name, &value)) return value;
    return {};
  }

  void Write(const std::string& name, const std::wstring& value) {
    LONG r = key_ ? SetString(key_, name, value) : ERROR_ACCESS_DENIED;
    if (r == ERROR_SUCCESS) {
      // A copy in the store would hide the new value from the next read.
      std::wstring old;
      if (store_ && QueryString(store_, name, &old)) r = SetString(store_, name, value);
    } else if (r == ERROR_ACCESS_DENIED && !storePath_.empty()) {
      if (!store_) store_ = CreateKey(HKEY_CURRENT_USER, storePath_, KEY_READ | KEY_WRITE, &r);
      if (store_) r = SetString(store_, name, value);
    }
    if (r != ERROR_SUCCESS) throw PlatformError("Failed to set data for '" + name + "'");
  }

  HKEY key_;
  std::string storePath_;
  HKEY store_;
};

}  // namespace

std::unique_ptr<RegistryKey> OpenRegistryKey(RegRoot root,
                                             const std::string& path,
                                             bool create) {
  const std::string keyPath = TrimPath(path);
  const HKEY base = RootKey(root);
  const REGSAM view = ViewOf(root);
  const std::string storePath =
      root == RegRoot::LocalMachine ? VirtualStorePath(keyPath) : std::string();

  HKEY key = nullptr;
  HKEY store = nullptr;
  if (create) {
    LONG r = ERROR_SUCCESS;
    key = CreateKey(base, keyPath, KEY_READ | KEY_WRITE | view, &r);
    if (!key) {
      if (r != ERROR_ACCESS_DENIED || storePath.empty()) return nullptr;
      // Refused in HKEY_LOCAL_MACHINE: read what is there, write to the store.
      key = OpenKey(base, keyPath, KEY_READ | view);
      store = CreateKey(HKEY_CURRENT_USER, storePath, KEY_READ | KEY_WRITE, &r);
      if (!store) {
        if (key) RegCloseKey(key);
        return nullptr;
      }
    }
  } else {
    key = OpenKey(base, keyPath, KEY_READ | KEY_WRITE | view);
    if (!key) key = OpenKey(base, keyPath, KEY_READ | view);  // no access for writing
  }
  if (!store && !storePath.empty())
    store = OpenKey(HKEY_CURRENT_USER, storePath, KEY_READ | KEY_WRITE);
  if (!key && !store) return nullptr;  // missing, or no access even for reading
  return std::make_unique<Win32Key>(key, storePath, store);
}

}  // namespace platform
