#include <cstring>

#include "platform/systemerror.h"

namespace platform {

std::string SystemErrorText(unsigned long code) {
  return std::strerror(static_cast<int>(code));
}

// Nothing here stops a read or a write because another program has the file
// open.
std::string FileErrorText(unsigned long code) { return SystemErrorText(code); }

}  // namespace platform
