/*
 * Passes each source of the home folder through one check, and the first that yields an absolute
 * path wins.
 */
#include "platform/homefolder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace platform {
namespace {

std::string Absolute(const char* path) {
  // Empty doubles as "not usable", which sends HomeFolder to its next source.
  if (!path || path[0] != '/') return "";
  std::string folder = path;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

}  // namespace

std::string HomeFolder() {
  std::string home = Absolute(std::getenv("HOME"));
  if (!home.empty()) return home;
  const passwd* pw = getpwuid(getuid());
  return Absolute(pw ? pw->pw_dir : nullptr);
}

}  // namespace platform
