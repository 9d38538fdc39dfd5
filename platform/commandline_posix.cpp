/*
 * Copies argv's strings as they are, without any conversion.
 */
#include "platform/commandline.h"

namespace platform {

std::vector<std::string> CommandLineParameters(int argc, char* argv[]) {
  // With argc 0 the range would start past its end.
  if (argc < 1) return {};
  return std::vector<std::string>(argv + 1, argv + argc);
}

}  // namespace platform
