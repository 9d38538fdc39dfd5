#pragma once
// The folder look-ups shared by the search under Wine and Steam and the
// mapping of Windows paths into a prefix. Compiled off Windows only
// (folders_posix.cpp).
#include <string>
#include <string_view>
#include <vector>

namespace tarn::wine {

bool IsFolder(const std::string& path);

// `folder` and `name` joined by one '/'.
std::string Join(const std::string& folder, std::string_view name);

// The root "/" keeps its slash.
std::string WithoutTrailingSlashes(std::string path);

// The names of the folders directly in `folder`, in byte order. Without
// `followLinks` a symbolic link is never taken, even to a folder.
std::vector<std::string> SubFolders(const std::string& folder, bool followLinks);

// Remembers the folders already taken, by their real path, so a folder
// reached twice (~/.steam/steam is a link to ~/.local/share/Steam) is
// looked at once.
class SeenFolders {
 public:
  // False for a folder already taken or one that does not exist.
  bool FirstTime(const std::string& path);

 private:
  std::vector<std::string> seen_;
};

}  // namespace tarn::wine
