#pragma once
// Failures of platform operations carry the message the user is shown.
#include <stdexcept>
#include <utility>
#include <string>

namespace platform {

class PlatformError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A write that failed part-way in a file rewritten in place, whose old
// content could not be written back either: the file holds neither.
class DamagedFileError : public PlatformError {
 public:
  DamagedFileError(const std::string& message, std::string path)
      : PlatformError(message), path_(std::move(path)) {}
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace platform
