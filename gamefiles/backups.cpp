#include "gamefiles/backups.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "platform/asciicase.h"
#include "platform/datafiles.h"
#include "platform/error.h"

namespace gamefiles {
namespace {

namespace data = platform::data;

std::string Join(const std::string& folder, const std::string& name) {
  return folder + data::Separator() + name;
}

// A short, stable tag of the game folder's full path (FNV-1a), so two game
// folders with the same name keep their saves apart.
std::string PathHash(const std::string& path) {
  uint32_t hash = 2166136261u;
  for (unsigned char c : path) {
    hash ^= c;
    hash *= 16777619u;
  }
  char text[9];
  std::snprintf(text, sizeof text, "%08x", hash);
  return text;
}

// The game folder's own name, kept to letters, digits and a few marks so it
// makes a file name on every system.
std::string ReadableName(const std::string& gameDir) {
  std::string dir = gameDir;
  while (!dir.empty() && (dir.back() == '\\' || dir.back() == '/')) dir.pop_back();
  std::string name = dir.substr(dir.find_last_of("\\/:") + 1);
  for (char& c : name) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                       (c >= '0' && c <= '9') || c == '-' || c == '_' || c == ' ';
    if (!plain) c = '_';
  }
  if (name.size() > 40) name.resize(40);
  return name.empty() ? std::string("game") : name;
}

// A save folder's name: the stamp's 19 characters, ".n" for a second save
// in the same second, a blank and the label.
bool ParseSaveName(const std::string& folderName, std::string& stamp, int& n,
                   std::string& label) {
  if (folderName.size() < 21 || folderName[4] != '-' || folderName[10] != ' ') return false;
  stamp = folderName.substr(0, 19);
  size_t at = 19;
  n = 1;
  if (folderName[at] == '.') {
    n = 0;
    for (++at; at < folderName.size() && folderName[at] >= '0' && folderName[at] <= '9'; ++at)
      n = n * 10 + (folderName[at] - '0');
  }
  if (at >= folderName.size() || folderName[at] != ' ') return false;
  label = folderName.substr(at + 1);
  return true;
}

struct Listed {
  Backups::Save save;
  int n;
};

}  // namespace

std::string ServerSaveLabel(const std::string& server) { return server + " all characters"; }

Backups::Backups(const std::string& root, const std::string& gameDir) {
  if (!root.empty())
    folder_ = Join(root, data::GameNameToUtf8(ReadableName(gameDir)) + "-" + PathHash(gameDir));
}

std::string Backups::Keep(const std::string& stamp, const std::string& label,
                   const std::vector<File>& files) {
  const std::string failure = "Unable to keep a copy of the lists in " +
                              (folder_.empty() ? std::string("the program's data folder")
                                               : folder_);
  if (files.empty()) return {};
  if (folder_.empty() || !data::MakeFolders(folder_)) throw platform::PlatformError(failure);
  const std::vector<std::string> taken = data::Folders(folder_);
  std::string name;
  // Saves of the same second stay apart, and in order, whatever they saved.
  for (int n = 1;; ++n) {
    const std::string time = stamp + (n > 1 ? "." + std::to_string(n) : "") + " ";
    if (std::none_of(taken.begin(), taken.end(),
                     [&](const std::string& t) { return t.rfind(time, 0) == 0; })) {
      name = time + label;
      break;
    }
  }
  const std::string save = Join(folder_, name);
  if (!data::MakeFolders(save)) throw platform::PlatformError(failure);
  for (const File& file : files) {
    if (!data::WriteNewFile(Join(save, data::GameNameToUtf8(file.name)), file.bytes)) {
      for (const std::string& written : data::Files(save)) data::RemoveFile(Join(save, written));
      data::RemoveFolder(save);
      throw platform::PlatformError(failure);
    }
  }
  return save;
}

std::vector<Backups::Save> Backups::Saves() const {
  std::vector<Listed> listed;
  if (folder_.empty()) return {};
  for (const std::string& name : data::Folders(folder_)) {
    Listed item;
    if (!ParseSaveName(name, item.save.stamp, item.n, item.save.label)) continue;
    item.save.folder = Join(folder_, name);
    for (const std::string& file : data::Files(item.save.folder))
      item.save.files.push_back(data::Utf8ToGameName(file));
    std::sort(item.save.files.begin(), item.save.files.end());
    listed.push_back(std::move(item));
  }
  std::sort(listed.begin(), listed.end(), [](const Listed& a, const Listed& b) {
    if (a.save.stamp != b.save.stamp) return a.save.stamp > b.save.stamp;
    return a.n > b.n;
  });
  std::vector<Save> saves;
  for (Listed& item : listed) saves.push_back(std::move(item.save));
  return saves;
}

std::vector<Backups::Save> Backups::SavesOfFile(const std::string& name) const {
  std::vector<Save> saves;
  for (Save& save : Saves()) {
    for (const std::string& file : save.files) {
      if (platform::ascii::EqualIgnoringCase(file, name)) {
        saves.push_back(std::move(save));
        break;
      }
    }
  }
  return saves;
}

std::vector<Backups::Save> Backups::SavesLabelled(const std::string& label) const {
  std::vector<Save> saves;
  for (Save& save : Saves())
    if (platform::ascii::EqualIgnoringCase(save.label, label)) saves.push_back(std::move(save));
  return saves;
}

bool Backups::Read(const Save& save, const std::string& name, std::string& bytes) const {
  for (const std::string& file : save.files)
    if (platform::ascii::EqualIgnoringCase(file, name))
      return data::ReadFile(Join(save.folder, data::GameNameToUtf8(file)), bytes);
  bytes.clear();
  return false;
}

ListNames Backups::ListsOf(const Save& save, const std::string& name) const {
  std::string bytes;
  if (!Read(save, name, bytes)) return {};
  return NamesOfSlots(ParseListFile(std::move(bytes)));
}

void Backups::Prune(const std::vector<std::string>& names) const {
  const std::vector<Save> saves = Saves();
  for (const std::string& name : names) {
    size_t seen = 0;
    for (const Save& save : saves) {
      for (const std::string& file : save.files) {
        if (!platform::ascii::EqualIgnoringCase(file, name)) continue;
        if (++seen > kKeptSaves) data::RemoveFile(Join(save.folder, data::GameNameToUtf8(file)));
      }
    }
  }
  for (const Save& save : saves)
    if (data::Files(save.folder).empty()) data::RemoveFolder(save.folder);
}

}  // namespace gamefiles
