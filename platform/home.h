#pragma once
// The user's home folder off Windows: $HOME when it is an absolute path,
// else the password database's entry; without a trailing slash, empty when
// neither gives one.
#include <string>

namespace platform {

std::string HomeFolder();

}  // namespace platform
