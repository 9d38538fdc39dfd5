#pragma once
// The check made right before a file's content is replaced: the file must
// still be what the caller read, or the replacement would drop what another
// program (the game) wrote since.
#include "platform/files.h"
#include "platform/systemerror.h"

namespace platform {

// True when `now`, the file as read just now, is what `expected` read; else
// false, with the result the replacement ends with in `refusal`.
inline bool StillAsRead(const FileSnapshot& expected, const FileSnapshot& now,
                        ReplaceResult& refusal) {
  // A read that failed either time confirms nothing; it is no change either,
  // which would send the caller back to a read that fails again.
  const std::string& error = !expected.error.empty() ? expected.error : now.error;
  if (!error.empty()) {
    // A file in use by another program may be free in a moment.
    refusal = {ReplaceOutcome::Unchanged, error, error == kInUseByAnotherProgram};
    return false;
  }
  if (now.exists != expected.exists ||
      (now.exists && (now.marks != expected.marks || now.bytes != expected.bytes))) {
    refusal = {ReplaceOutcome::Changed, ""};
    return false;
  }
  return true;
}

}  // namespace platform
