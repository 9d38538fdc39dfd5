/*
 * Lets a growing log be read on from where the last reading stopped. ProgressAfter stores the
 * file's identity and head digest beside the stopping point; NextReading recomputes that digest
 * over the same number of bytes, and any mismatch gives the default ReadStart, the file's start.
 */
#include "gamefiles/logprogress.h"

#include <charconv>

namespace gamefiles {
namespace {

// FNV-1a, 64 bits: short, and plenty to tell two logs' first lines apart.
std::uint64_t Fnv1a(std::string_view bytes) {
  std::uint64_t hash = 14695981039346656037ull;
  for (const char c : bytes) {
    // Where char is signed, a byte above 0x7F would otherwise sign-extend and flip the hash's
    // upper bits too.
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  return hash;
}

// How many bytes a digest covers; nullopt for one not made by HeadDigest.
std::optional<std::size_t> DigestLength(std::string_view digest) {
  std::size_t length = 0;
  const char* end = digest.data() + digest.size();
  const auto [stop, error] = std::from_chars(digest.data(), end, length);
  // The end test must precede the dereference: a digest of digits alone leaves stop at the end.
  if (error != std::errc() || stop == end || *stop != ':') return std::nullopt;
  return length;
}

}  // namespace

std::string HeadDigest(std::string_view head) {
  static const char kHex[] = "0123456789abcdef";
  std::string digest = std::to_string(head.size()) + ":";
  const std::uint64_t hash = Fnv1a(head);
  for (int shift = 60; shift >= 0; shift -= 4) digest += kHex[(hash >> shift) & 0xF];
  return digest;
}

ReadStart NextReading(const platform::FileLook& now, const std::optional<LogProgress>& stored) {
  // Two empty identities don't count as a match.
  if (!stored || !now.exists || stored->identity.empty() || now.identity != stored->identity ||
      now.size < stored->readTo)
    return {};
  const std::optional<std::size_t> covered = DigestLength(stored->headDigest);
  // With a stored "5:..." and a head now 900 bytes long, only the first 5 are hashed.
  if (!covered || now.head.size() < *covered ||
      HeadDigest(std::string_view(now.head).substr(0, *covered)) != stored->headDigest)
    return {};
  return {false, stored->readTo, stored->inListing, stored->openListingStart};
}

LogProgress ProgressAfter(const platform::FileLook& before, const LogSightings& read) {
  return {before.size,   before.identity, HeadDigest(before.head),
          read.readTo,   read.inListing,  read.openListingStart};
}

}  // namespace gamefiles
