// The hand-over message, the same on every system.
#include "platform/handover.h"

#include <cstdlib>

namespace platform {
namespace {

constexpr std::string_view kFirstLine = "palvane come forward 1\n";
constexpr std::string_view kTokenName = "activation-token";
constexpr std::string_view kStartupName = "startup-id";

// An empty value passes. Refusing blanks and control characters keeps a value from ending its line
// early and starting another.
bool GoodValue(std::string_view value) {
  if (value.size() > kMaxForwardValue) return false;
  for (char c : value)
    if (c <= ' ' || c > '~') return false;
  return true;
}

// Only values the desktop could have given pass on; anything else is
// dropped, as if it had given none.
std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value && GoodValue(value) ? value : "";
}

}  // namespace

ForwardRequest ForwardRequestFromEnvironment() {
  return {Variable("XDG_ACTIVATION_TOKEN"), Variable("DESKTOP_STARTUP_ID")};
}

std::string EncodeForwardRequest(const ForwardRequest& request) {
  std::string out(kFirstLine);
  auto add = [&out](std::string_view name, const std::string& value) {
    // An empty field can be left out, since decoding gives it back as empty. With both values at
    // full length the message is 23 + 530 + 524 = 1077 bytes, under kMaxForwardMessage.
    if (value.empty() || !GoodValue(value)) return;
    out.append(name).append("=").append(value).append("\n");
  };
  add(kTokenName, request.activationToken);
  add(kStartupName, request.startupId);
  return out;
}

bool DecodeForwardRequest(std::string_view bytes, ForwardRequest& out) {
  // Cleared first, so a refused message leaves no values from an earlier call behind.
  out = {};
  ForwardRequest request;  // given out only whole
  // substr stops at the end of a short message, which then simply compares unequal.
  if (bytes.size() > kMaxForwardMessage || bytes.substr(0, kFirstLine.size()) != kFirstLine)
    return false;
  bytes.remove_prefix(kFirstLine.size());
  while (!bytes.empty()) {
    const size_t end = bytes.find('\n');
    if (end == std::string_view::npos) return false;  // cut off
    const std::string_view line = bytes.substr(0, end);
    bytes.remove_prefix(end + 1);
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos || eq == 0) return false;
    // Split at the first '=', so "a=b=c" gives the name "a" and the value "b=c".
    const std::string_view name = line.substr(0, eq), value = line.substr(eq + 1);
    if (!GoodValue(name) || !GoodValue(value)) return false;
    // When a name comes twice the later line wins, even with an empty value.
    if (name == kTokenName) request.activationToken = value;
    if (name == kStartupName) request.startupId = value;
  }
  out = request;
  return true;
}

}  // namespace platform
