#include "tarnlib/servernames.h"

#include <vector>

#include "platform/profile.h"
#include "platform/registry.h"
#include "tarnlib/entries.h"
#include "tarnlib/settings.h"

namespace tarn {

namespace {

// The server data file is read the way the game's own tools read it: values
// through a 1024-byte buffer, the key list through one of 8192 bytes.
constexpr std::size_t kValueBuffer = 1024;
constexpr std::size_t kKeyListBuffer = 8192;

std::string ReadValue(const platform::ProfileFile& file, std::string_view section,
                      std::string_view key) {
  std::string value = file.ReadString(section, key, "");
  if (value.size() > kValueBuffer - 1) value.resize(kValueBuffer - 1);
  return value;
}

// Each name takes its length plus a terminating zero; the list ends in one
// more zero. Names that do not fit are not seen, the last one may be cut.
std::vector<std::string> ReadKeys(const platform::ProfileFile& file,
                                  std::string_view section) {
  std::vector<std::string> keys = file.ReadSectionKeys(section);
  std::size_t room = kKeyListBuffer - 1;
  std::vector<std::string> seen;
  for (std::string& key : keys) {
    if (key.size() + 1 <= room) {
      room -= key.size() + 1;
      seen.push_back(std::move(key));
      continue;
    }
    if (room > 1) seen.push_back(key.substr(0, room - 1));
    break;
  }
  return seen;
}

}  // namespace

void SyncServerNames(const std::string& programDir) {
  const platform::ProfileFile data(programDir + "Tarnwell.ini");
  const std::string fileVersion = ReadValue(data, "ServerData", "Version");

  auto table = platform::OpenRegistryKey(platform::RegRoot::LocalMachine,
                                         kServerNamesKey, true);
  if (!table) return;

  const std::string storedVersion = table->ReadString("");
  if (ReadInteger(storedVersion) >= ReadInteger(fileVersion)) return;

  // Rows are only added or overwritten: a server dropped from the file, or
  // given an empty name there, keeps what the table already says.
  for (const std::string& code : ReadKeys(data, "ServerNames")) {
    if (code.empty()) continue;
    std::string name = ReadValue(data, "ServerNames", code);
    if (!name.empty()) table->WriteString(code, name);
  }
  table->WriteString("", fileVersion);
}

std::string ServerDisplayName(std::string_view entry) {
  const std::string code = ServerOfEntry(entry);
  std::string result = "Server " + code;
  if (auto table = platform::OpenRegistryKey(platform::RegRoot::LocalMachine,
                                             kServerNamesKey, false)) {
    std::string name = table->ReadString(code);
    if (!name.empty()) result = name;
  }
  return result;
}

}  // namespace tarn
