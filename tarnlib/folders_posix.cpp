// The folder look-ups of the search under Wine and Steam; folders.h says
// what each gives.
#include "tarnlib/folders.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <utility>

namespace tarn::wine {

bool IsFolder(const std::string& path) {
  // stat follows links, so a link to a folder counts as one.
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string Join(const std::string& folder, std::string_view name) {
  std::string path = folder;
  // An empty folder gives "/name", the same as the root does.
  if (path.empty() || path.back() != '/') path += '/';
  return path.append(name);
}

std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::vector<std::string> SubFolders(const std::string& folder, bool followLinks) {
  std::vector<std::string> names;
  std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
  // A folder that cannot be opened looks the same as one without subfolders.
  if (!dir) return names;
  while (const dirent* e = readdir(dir.get())) {
    std::string_view name = e->d_name;
    if (name == "." || name == "..") continue;
    bool isFolder = e->d_type == DT_DIR;
    // Some file systems leave the type unknown, so the entry itself is asked. Without followLinks
    // that takes lstat, or a link of unknown type would pass as the folder it points to.
    if (e->d_type == DT_UNKNOWN || (e->d_type == DT_LNK && followLinks)) {
      struct stat st;
      const std::string path = Join(folder, name);
      isFolder = (followLinks ? stat(path.c_str(), &st) : lstat(path.c_str(), &st)) == 0 &&
                 S_ISDIR(st.st_mode);
    }
    if (isFolder) names.emplace_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

bool SeenFolders::FirstTime(const std::string& path) {
  std::error_code ec;
  // Resolving links gives one text for a folder however it is reached. A path that does not exist
  // sets ec instead of throwing, and is not remembered, so it can still be taken once it exists.
  std::string real = std::filesystem::canonical(path, ec).string();
  if (ec) return false;
  if (std::find(seen_.begin(), seen_.end(), real) != seen_.end()) return false;
  seen_.push_back(std::move(real));
  return true;
}

}  // namespace tarn::wine
