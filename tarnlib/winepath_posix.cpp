// Windows paths mapped into a Wine prefix; winepath.h says how.
#include "tarnlib/winepath.h"

#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/asciicase.h"
#include "platform/files.h"
#include "tarnlib/folders.h"
#include "tarnlib/gamefolder.h"

namespace tarn::wine {

namespace fs = std::filesystem;
using platform::ascii::IsBlank;

std::string MapWindowsPath(const std::string& prefix, std::string_view windowsPath) {
  std::string_view path = windowsPath;
  while (!path.empty() && IsBlank(path.front())) path.remove_prefix(1);
  while (!path.empty() && IsBlank(path.back())) path.remove_suffix(1);
  if (path.size() >= 2 && path.front() == '"' && path.back() == '"')
    path = path.substr(1, path.size() - 2);
  const char letter = path.empty() ? '\0' : platform::ascii::Fold(path[0]);
  // Only a full path on a drive: "C:folder" depends on the drive's current
  // folder, and a network path has no drive link.
  if (path.size() < 2 || letter < 'a' || letter > 'z' || path[1] != ':' ||
      (path.size() > 2 && path[2] != '\\' && path[2] != '/'))
    return "";

  // The drive's folder, written the way its link says where that is
  // (c: -> ../drive_c gives <prefix>/drive_c) when that is where it leads.
  const std::string link = platform::FindFile(prefix + "/dosdevices/", std::string{letter, ':'});
  if (!IsFolder(link)) return "";
  std::string folder = link;
  std::error_code ec;
  const fs::path target = fs::read_symlink(link, ec);
  if (!ec) {
    const fs::path lexical =
        (target.is_absolute() ? target : fs::path(link).parent_path() / target).lexically_normal();
    folder = fs::equivalent(lexical, link, ec) ? lexical.string() : fs::canonical(link, ec).string();
    if (ec) return "";
    folder = WithoutTrailingSlashes(folder);
  }

  // Windows resolves "." and ".." by the text alone, never above the drive.
  std::vector<std::string_view> names;
  size_t pos = 2;
  while (pos < path.size()) {
    size_t sep = path.find_first_of("\\/", pos);
    if (sep == std::string_view::npos) sep = path.size();
    std::string_view name = path.substr(pos, sep - pos);
    pos = sep + 1;
    if (name.empty() || name == ".") continue;
    if (name == "..") {
      if (!names.empty()) names.pop_back();
      continue;
    }
    names.push_back(name);
  }
  for (std::string_view name : names) {
    std::string next = platform::FindFile(IncludeTrailingBackslash(folder), std::string(name));
    if (!IsFolder(next)) return "";
    folder = std::move(next);
  }
  return folder;
}

}  // namespace tarn::wine
