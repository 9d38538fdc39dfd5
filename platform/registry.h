#pragma once
// The registry: HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER. On Windows the real
// one; elsewhere two REGEDIT4 text files, machine.reg and user.reg, in
// $PALVANE_REGISTRY_DIR, else $XDG_CONFIG_HOME/Kessadyne (~/.config/Kessadyne).
//
// Key paths use backslashes ("Software\\Kessadyne\\Tarnwell"); key paths and
// value names ignore letter case; the empty name is the key's unnamed value.
#include <memory>
#include <string>

namespace platform {

enum class RegRoot { LocalMachine, CurrentUser };

class RegistryKey {
 public:
  virtual ~RegistryKey() = default;
  // The value as text; an absent value reads empty. A value that is neither
  // a string nor an expandable string (read unexpanded) throws
  // PlatformError("Invalid data type for '<name>'").
  virtual std::string ReadString(const std::string& name) = 0;
  // Writes a string value; a refused write throws
  // PlatformError("Failed to set data for '<name>'").
  virtual void WriteString(const std::string& name,
                           const std::string& value) = 0;
  // The same for a value that names a file or folder, or is cut from a file
  // name (a character's entry): in UTF-8, as every path of the program,
  // where ReadString gives the code page's text. Windows stores both as
  // wide text; the text files elsewhere hold the bytes as they are.
  virtual std::string ReadPath(const std::string& name) { return ReadString(name); }
  virtual void WritePath(const std::string& name, const std::string& value) {
    WriteString(name, value);
  }
};

// Opens a key; with `create` a missing key is created. Gives nullptr when the
// key cannot be opened (missing without `create`, or no access). A key opened
// with `create` can be written; one opened without may be read only.
std::unique_ptr<RegistryKey> OpenRegistryKey(RegRoot root,
                                             const std::string& path,
                                             bool create);

}  // namespace platform
