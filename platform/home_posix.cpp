/*
 * Takes the home folder from the environment, and from the password database only when HOME is
 * unset or not absolute.
 */
#include "platform/home.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace platform {

std::string HomeFolder() {
  std::string home;
  if (const char* env = std::getenv("HOME"); env && env[0] == '/') {
    home = env;
  } else if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/') {
    home = pw->pw_dir;
  }
  while (home.size() > 1 && home.back() == '/') home.pop_back();
  // A bare "/" counts as no home.
  return home == "/" ? std::string() : home;
}

}  // namespace platform
