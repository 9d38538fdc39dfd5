// The Windows registry. HKEY_LOCAL_MACHINE is used in its 32-bit view, where
// the product family's other tools and the game's installer (32-bit programs)
// keep their keys; HKEY_CURRENT_USER\Software is the same in both views.
#include <windows.h>

#include <string>
#include <string_view>

#include "platform/error.h"
#include "platform/registry.h"

namespace platform {
namespace {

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

class Win32Key : public RegistryKey {
 public:
  explicit Win32Key(HKEY key) : key_(key) {}
  ~Win32Key() override { RegCloseKey(key_); }
  Win32Key(const Win32Key&) = delete;
  Win32Key& operator=(const Win32Key&) = delete;

  std::string ReadString(const std::string& name) override {
    DWORD type = 0, size = 0;
    LONG r = RegQueryValueExA(key_, name.c_str(), nullptr, &type, nullptr, &size);
    // Absent, or not readable at all: nothing to read.
    if (r != ERROR_SUCCESS && r != ERROR_MORE_DATA) return {};
    if (type != REG_SZ && type != REG_EXPAND_SZ)
      throw PlatformError("Invalid data type for '" + name + "'");
    std::string data;
    for (int attempt = 0; attempt < 8; ++attempt) {
      // One more byte than asked for: a value stored without its closing
      // zero still reads whole.
      data.assign(static_cast<size_t>(size) + 1, '\0');
      DWORD got = size;
      r = RegQueryValueExA(key_, name.c_str(), nullptr, &type,
                           reinterpret_cast<BYTE*>(data.data()), &got);
      if (r == ERROR_MORE_DATA) {  // the value grew since it was measured
        size = got;
        continue;
      }
      if (r != ERROR_SUCCESS) return {};  // deleted meanwhile
      if (type != REG_SZ && type != REG_EXPAND_SZ)
        throw PlatformError("Invalid data type for '" + name + "'");
      data.resize(got);
      // The text ends at its first zero byte (the closing one, as a rule).
      data.resize(std::string_view(data).find('\0') == std::string_view::npos
                      ? data.size()
                      : std::string_view(data).find('\0'));
      return data;
    }
    return {};
  }

  void WriteString(const std::string& name, const std::string& value) override {
    // The closing zero is part of a string value's data.
    LONG r = RegSetValueExA(key_, name.c_str(), 0, REG_SZ,
                            reinterpret_cast<const BYTE*>(value.c_str()),
                            static_cast<DWORD>(value.size() + 1));
    if (r != ERROR_SUCCESS)
      throw PlatformError("Failed to set data for '" + name + "'");
  }

 private:
  HKEY key_;
};

}  // namespace

std::unique_ptr<RegistryKey> OpenRegistryKey(RegRoot root,
                                             const std::string& path,
                                             bool create) {
  const std::string keyPath = TrimPath(path);
  const HKEY base = RootKey(root);
  const REGSAM view = ViewOf(root);
  HKEY key = nullptr;
  if (create) {
    if (RegCreateKeyExA(base, keyPath.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_READ | KEY_WRITE | view, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
      return nullptr;
  } else if (RegOpenKeyExA(base, keyPath.c_str(), 0, KEY_READ | KEY_WRITE | view,
                           &key) != ERROR_SUCCESS &&
             RegOpenKeyExA(base, keyPath.c_str(), 0, KEY_READ | view, &key) !=
                 ERROR_SUCCESS) {
    // Missing, or no access even for reading.
    return nullptr;
  }
  return std::make_unique<Win32Key>(key);
}

}  // namespace platform
