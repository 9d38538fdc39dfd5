// The hand-over message a running copy reads from whoever connects: any
// bytes are refused or read into values that the message can carry, and
// what is read is written back into a message that reads the same.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/handover.h"

namespace {

void Check(bool ok, const char* what) {
  if (!ok) {
    fprintf(stderr, "hand-over message invariant broken: %s\n", what);
    abort();
  }
}

bool Carried(const std::string& value) {
  if (value.size() > platform::kMaxForwardValue) return false;
  for (char c : value)
    if (c <= ' ' || c > '~') return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::ForwardRequest read;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (!platform::DecodeForwardRequest(bytes, read)) {
    Check(read.activationToken.empty() && read.startupId.empty(), "a refused message left values");
    return 0;
  }
  Check(size <= platform::kMaxForwardMessage, "an overlong message read");
  Check(Carried(read.activationToken) && Carried(read.startupId), "a value the message cannot carry");
  platform::ForwardRequest again;
  Check(platform::DecodeForwardRequest(platform::EncodeForwardRequest(read), again),
        "a message written back is refused");
  Check(again.activationToken == read.activationToken && again.startupId == read.startupId,
        "a message written back reads otherwise");
  return 0;
}
