#pragma once
// A look at a file that is read a part at a time (a chat log, read on from
// where the last reading stopped): enough to tell, next time, whether it is
// still the same file, only longer.
#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// How many of a file's first bytes a look keeps.
constexpr std::size_t kFileHeadBytes = 4096;

struct FileLook {
  bool exists = false;    // a plain file is there and could be read
  std::string error;      // something is there but could not be read: the system's words why
  std::uint64_t size = 0;
  // Which file of which disk it is (device and inode; on Windows the
  // volume's serial number and the file index): equal for the same file
  // under any name, different for a file that replaced it.
  std::string identity;
  std::string head;       // its first bytes, kFileHeadBytes at most
};

// Looks at the file at `path` (a symbolic link is followed): size, identity
// and head through one open handle, while other programs may be writing it.
// The path is in the encoding of the game's file names.
FileLook LookAtFile(const std::string& path);

}  // namespace platform
