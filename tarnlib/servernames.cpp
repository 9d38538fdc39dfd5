#include "tarnlib/servernames.h"

#include "platform/files.h"
#include "platform/profile.h"
#include "platform/registry.h"
#include "tarnlib/entries.h"
#include "tarnlib/settings.h"

namespace tarn {

std::string ServerDataFile(const std::string& programDir) {
  std::string beside = programDir + "Tarnwell.ini";
#ifndef _WIN32
  // An installed program lives in <prefix>/bin, its data in <prefix>/share.
  if (!platform::IsPlainFile(beside)) {
    std::string installed = programDir + "../share/palvane/Tarnwell.ini";
    if (platform::IsPlainFile(installed)) return installed;
  }
#endif
  return beside;
}

void SyncServerNames(const std::string& programDir) {
  const platform::ProfileFile data(ServerDataFile(programDir));
  const std::string fileVersion = data.ReadString("ServerData", "Version", "");

  auto table = platform::OpenRegistryKey(platform::RegRoot::LocalMachine,
                                         kServerNamesKey, true);
  if (!table) return;

  const std::string storedVersion = table->ReadString("");
  if (ReadInteger(storedVersion) >= ReadInteger(fileVersion)) return;

  // Rows are only added or overwritten: a server dropped from the file, or
  // given an empty name there, keeps what the table already says.
  for (const std::string& code : data.ReadSectionKeys("ServerNames")) {
    if (code.empty()) continue;
    std::string name = data.ReadString("ServerNames", code, "");
    if (!name.empty()) table->WriteString(code, name);
  }
  table->WriteString("", fileVersion);
}

std::string ServerDisplayName(std::string_view entry) {
  const std::string code = ServerOfEntry(entry);
  std::string result = "Server " + code;
  // An empty code would name the table's unnamed value, its version.
  if (code.empty()) return result;
  if (auto table = platform::OpenRegistryKey(platform::RegRoot::LocalMachine,
                                             kServerNamesKey, false)) {
    std::string name = table->ReadString(code);
    if (!name.empty()) result = name;
  }
  return result;
}

}  // namespace tarn
