#pragma once
// Reads that fail part-way through a file, as on a network drive that goes
// away or a disk removed while it is read. The test programs that include
// tests/support/readfault.cpp are linked with --wrap=pread
// (tests/CMakeLists.txt), so the platform library's positional reads come
// there first. Not on Windows, whose reads do not pass through pread.
#ifndef _WIN32
#include <cstdint>
#include <string>

namespace readfault {

// While it lives, reads of the file at `path` give its bytes before `offset`
// and fail with EIO from there on.
class FailingReads {
 public:
  FailingReads(const std::string& path, std::uint64_t offset);
  ~FailingReads();
  FailingReads(const FailingReads&) = delete;
  FailingReads& operator=(const FailingReads&) = delete;
};

// The system's words for the failure.
std::string FailureText();

}  // namespace readfault
#endif
