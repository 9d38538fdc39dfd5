#include "gamefiles/backups.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "gamefiles/utcstamp.h"
#include "platform/asciicase.h"
#include "platform/datafiles.h"
#include "platform/error.h"
#include "platform/files.h"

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

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// "YYYY-MM-DD HH-MM-SS" at the start of a folder's name.
bool StartsWithStamp(const std::string& name) {
  static const char kShape[] = "0000-00-00 00-00-00";
  if (name.size() < sizeof kShape - 1) return false;
  for (size_t i = 0; i + 1 < sizeof kShape; ++i)
    if (kShape[i] == '0' ? !IsDigit(name[i]) : name[i] != kShape[i]) return false;
  return true;
}

// Reads the digits at `at` (at most `most` of them) into `value`.
bool ReadNumber(const std::string& text, size_t& at, size_t most, std::uint64_t& value) {
  const size_t begin = at;
  value = 0;
  for (; at < text.size() && IsDigit(text[at]); ++at) {
    if (at - begin == most) return false;
    value = value * 10 + static_cast<unsigned>(text[at] - '0');
  }
  return at > begin;
}

// The program numbers its saves 1, 2, 3, ..., each one more than the highest
// of its own, and writes the number with at least six digits ("000042"). A
// trillion saves would take one a second for 30,000 years, so a folder
// numbered higher, or numbered in another way ("42", "0000042", "000000"),
// was not made by the program: it is passed over (not listed, counted,
// pruned or removed), and cannot push the numbers out of reach.
constexpr std::uint64_t kLastSequence = 999999999999u;
constexpr size_t kSequenceDigits = 12;

std::string SequenceText(std::uint64_t sequence) {
  std::string number = std::to_string(sequence);
  if (number.size() < 6) number.insert(0, 6 - number.size(), '0');
  return number;
}

// A save folder's name: the stamp's 19 characters, then "Z.<sequence>" (UTC)
// or, named the earlier way (local time), nothing or ".n" for a second save
// in the same second; a blank and the label.
bool ParseSaveName(const std::string& folderName, Backups::Save& save, std::uint64_t& n) {
  if (!StartsWithStamp(folderName)) return false;
  save.stamp = folderName.substr(0, 19);
  size_t at = 19;
  save.utc = folderName.compare(at, 2, "Z.") == 0;
  save.sequence = 0;
  n = 1;
  if (save.utc) {
    at += 2;
    const size_t begin = at;
    if (!ReadNumber(folderName, at, kSequenceDigits, save.sequence) || save.sequence == 0 ||
        folderName.compare(begin, at - begin, SequenceText(save.sequence)) != 0)
      return false;
  } else if (at < folderName.size() && folderName[at] == '.') {
    ++at;
    if (!ReadNumber(folderName, at, 9, n)) return false;
  }
  if (at >= folderName.size() || folderName[at] != ' ') return false;
  save.label = folderName.substr(at + 1);
  return true;
}

// The error of a copy that could not be kept: where, and the system's words
// why.
platform::PlatformError Failure(const std::string& folder, const std::string& reason) {
  return platform::PlatformError(
      "Unable to keep a copy of the lists in " +
      (folder.empty() ? std::string("the program's data folder") : folder) + ": " + reason);
}

// Removes every file of a save folder, then the folder.
void RemoveSave(const std::string& save) {
  for (const std::string& file : data::Files(save)) data::RemoveFile(Join(save, file));
  data::RemoveFolder(save);
}

// The key of a game folder's saves: its name, kept readable, and a tag of
// its path.
std::string SavesFolder(const std::string& root, const std::string& readable,
                        const std::string& path) {
  return Join(root, readable + "-" + PathHash(path));
}

struct Listed {
  Backups::Save save;
  std::uint64_t n;  // the ".n" of a save named the earlier way
};

}  // namespace

std::string ServerSaveLabel(const std::string& server) { return server + " all characters"; }

Backups::Backups(const std::string& root, const std::string& gameDir) {
  if (root.empty()) return;
  // One folder however the game folder is spelled: the tag is of the path
  // as the system resolves it. The readable name keeps the spelling given
  // where the data folder takes it for the same name (any letter case on
  // Windows), else it is the resolved one's.
  const std::string resolved = platform::ResolvedFolder(gameDir);
  const std::string given = ReadableName(gameDir);
  const std::string readable =
      platform::SameFileName(given, ReadableName(resolved)) ? given : ReadableName(resolved);
  folder_ = SavesFolder(root, readable, resolved);
  // Saves kept before, under the tag of the path as it was spelled.
  const std::string spelled = SavesFolder(root, given, gameDir);
  if (!platform::SameFileName(spelled, folder_)) earlier_ = spelled;
}

std::string Backups::Keep(std::int64_t utcSeconds, const std::string& label,
                          const std::vector<File>& files) {
  if (files.empty()) return {};
  if (folder_.empty()) throw Failure(folder_, "its place is not known");
  std::string error;
  if (!data::MakeFolders(folder_, &error)) throw Failure(folder_, error);
  std::vector<std::string> taken = data::Folders(folder_, &error);
  if (!error.empty()) throw Failure(folder_, error);
  // One more than the highest sequence of the program's saves there (and in
  // the folder of the earlier key), so this save comes first whatever time
  // the clock gives.
  std::uint64_t sequence = 0;
  for (const std::vector<std::string>& names :
       {taken, earlier_.empty() ? std::vector<std::string>() : data::Folders(earlier_)}) {
    for (const std::string& folder : names) {
      Save save;
      std::uint64_t n;
      if (ParseSaveName(folder, save, n)) sequence = std::max(sequence, save.sequence);
    }
  }
  for (std::string& file : data::Files(folder_, &error)) taken.push_back(std::move(file));
  if (!error.empty()) throw Failure(folder_, error);
  const std::string stamp = UtcStamp(utcSeconds);
  std::string save;
  for (;;) {
    // Past the last number a save can be read back with, it would be lost.
    if (++sequence > kLastSequence)
      throw Failure(folder_, "no number is left for another save");
    const std::string name = stamp + "Z." + SequenceText(sequence) + " " + label;
    if (std::any_of(taken.begin(), taken.end(),
                    [&](const std::string& t) { return platform::SameFileName(t, name); }))
      continue;
    save = Join(folder_, name);
    // A folder of its own, never one that appeared meanwhile (another copy
    // of the program saving at the same moment takes the next number).
    bool exists = false;
    if (data::MakeNewFolder(save, &error, &exists)) break;
    if (!exists) throw Failure(folder_, error);
  }
  for (const File& file : files) {
    if (!data::WriteNewFile(Join(save, file.name), file.bytes, &error)) {
      RemoveSave(save);
      throw Failure(folder_, error);
    }
  }
  return save;
}

void Backups::Rekeep(const std::string& folder, const std::vector<File>& files) {
  for (const File& file : files) {
    const std::string path = Join(folder, file.name);
    data::RemoveFile(path);
    std::string error;
    if (!data::WriteNewFile(path, file.bytes, &error)) {
      // A first copy of a file this save did not replace would restore bytes
      // the save never touched: none of these stays. The copies of the files
      // it replaced are not among them and stay; a save left with no copy at
      // all is no restore point.
      for (const File& other : files)
        data::RemoveFile(Join(folder, other.name));
      std::string unlisted;
      if (data::Files(folder, &unlisted).empty() && unlisted.empty()) data::RemoveFolder(folder);
      throw Failure(folder_, error);
    }
  }
}

void Backups::Discard(const std::string& folder) {
  // Only a save of this game folder, as the program names them: nothing
  // else is removed by mistake.
  for (const std::string* mine : {&folder_, &earlier_}) {
    const std::string prefix = *mine + data::Separator();
    if (mine->empty() || folder.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string name = folder.substr(prefix.size());
    Save save;
    std::uint64_t n;
    if (name.find(data::Separator()) != std::string::npos || !ParseSaveName(name, save, n))
      return;
    RemoveSave(folder);
    return;
  }
}

std::vector<Backups::Save> Backups::Saves() const {
  std::vector<Listed> listed;
  if (folder_.empty()) return {};
  for (const std::string* mine : {&folder_, &earlier_}) {
    if (mine->empty()) continue;
    for (const std::string& name : data::Folders(*mine)) {
      Listed item;
      if (!ParseSaveName(name, item.save, item.n)) continue;
      item.save.folder = Join(*mine, name);
      // A folder that cannot be read, or holds no copy (another copy of the
      // program is making it this moment), restores nothing.
      std::string error;
      item.save.files = data::Files(item.save.folder, &error);
      if (item.save.files.empty()) continue;
      std::sort(item.save.files.begin(), item.save.files.end());
      listed.push_back(std::move(item));
    }
  }
  // Numbered saves by their sequence, before all named the earlier way,
  // which go by their time and ".n"; the folder's name settles the rest.
  std::sort(listed.begin(), listed.end(), [](const Listed& a, const Listed& b) {
    if (a.save.utc != b.save.utc) return a.save.utc;
    if (a.save.sequence != b.save.sequence) return a.save.sequence > b.save.sequence;
    if (a.save.stamp != b.save.stamp) return a.save.stamp > b.save.stamp;
    if (a.n != b.n) return a.n > b.n;
    return a.save.folder > b.save.folder;
  });
  std::vector<Save> saves;
  for (Listed& item : listed) saves.push_back(std::move(item.save));
  return saves;
}

std::vector<Backups::Save> Backups::SavesOfFile(const std::string& name) const {
  std::vector<Save> saves;
  for (Save& save : Saves()) {
    for (const std::string& file : save.files) {
      if (platform::SameFileName(file, name)) {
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
    if (platform::SameFileName(file, name))
      return data::ReadFile(Join(save.folder, file), bytes);
  bytes.clear();
  return false;
}

void Backups::Prune(const std::vector<std::string>& names, const std::string& keepFolder) const {
  const std::vector<Save> saves = Saves();
  for (const std::string& name : names) {
    size_t seen = 0;
    for (const Save& save : saves) {
      for (const std::string& file : save.files) {
        if (!platform::SameFileName(file, name)) continue;
        if (++seen > kKeptSaves && save.folder != keepFolder)
          data::RemoveFile(Join(save.folder, file));
      }
    }
  }
  for (const Save& save : saves) {
    std::string error;
    if (save.folder != keepFolder && data::Files(save.folder, &error).empty() && error.empty())
      data::RemoveFolder(save.folder);
  }
}

}  // namespace gamefiles
