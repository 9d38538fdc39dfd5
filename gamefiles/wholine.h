#pragma once
// The who-listing rule, the one place it is written: the first 27 characters
// of a line (the time stamp and a blank) are skipped; the message must begin
// with "[", hold "] ", and " (" must follow within the next 255 characters;
// the non-empty text between them is the name, untrimmed. Inline, since it
// runs for every line of a log.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <optional>
#include <string_view>

#include "tarnlib/cut.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace gamefiles {

namespace wholine {

// A log line starts with the time stamp in brackets and a blank; the message
// begins after them.
constexpr std::size_t kStampLength = 27;
constexpr std::size_t kNone = std::string_view::npos;

// Position of the first `first` directly followed by `second`, or kNone.
inline std::size_t FindPair(std::string_view text, char first, char second) {
  const char* p = text.data();
  const std::size_t n = text.size();
  std::size_t i = 0;
#if defined(__SSE2__)
  // Sixteen places at a time: each byte against `first`, the byte after it
  // against `second`.
  const __m128i a = _mm_set1_epi8(first);
  const __m128i b = _mm_set1_epi8(second);
  for (; i + 17 <= n; i += 16) {
    const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const __m128i next =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 1));
    const unsigned m = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_and_si128(_mm_cmpeq_epi8(here, a), _mm_cmpeq_epi8(next, b))));
    if (m != 0) return i + static_cast<std::size_t>(std::countr_zero(m));
  }
#endif
  for (; i + 1 < n; ++i) {
    if (p[i] == first && p[i + 1] == second) return i;
  }
  return kNone;
}

// The rule over one line. A line is taken whole, or in pieces when it
// crosses a read buffer or is longer than any; only the rule's state and at
// most tarn::kMaxCut bytes of the line are ever kept.
class WhoLine {
 public:
  // The name of a line given whole.
  static std::optional<std::string_view> NameOf(std::string_view line) {
    WhoLine rule;
    return rule.Finish(line);
  }

  // A new line begins.
  void Start() {
    state_ = State::Stamp;
    stampSeen_ = 0;
    bracketLast_ = false;
    kept_ = 0;
  }

  // The next bytes of the line, not its last ones.
  void Feed(std::string_view piece) {
    const std::size_t rest = Advance(piece);
    if (rest != kNone) Keep(piece.substr(rest));
  }

  // The line's last bytes (perhaps none), and its name if it has one: a view
  // into `last`, or into this object when the name began in an earlier piece
  // (valid until Start).
  std::optional<std::string_view> Finish(std::string_view last) {
    const std::size_t at = Advance(last);
    if (at == kNone) return std::nullopt;
    std::string_view rest = last.substr(at);
    if (kept_ > 0) {
      Keep(rest);
      rest = std::string_view(rest_, kept_);
    }
    rest = rest.substr(0, tarn::kMaxCut);
    const std::size_t open = FindPair(rest, ' ', '(');
    if (open == kNone || open == 0) return std::nullopt;
    return rest.substr(0, open);
  }

 private:
  enum class State { Stamp, Opening, Closer, Rest, NoName };

  // Takes `piece` through the stamp, the opening "[" and the search for the
  // first "] "; gives where in `piece` the rest after that "] " begins, or
  // kNone when the piece holds none of it.
  std::size_t Advance(std::string_view piece) {
    std::size_t i = 0;
    if (state_ == State::Stamp) {
      // The first 27 characters are skipped unread.
      i = std::min(kStampLength - stampSeen_, piece.size());
      stampSeen_ += i;
      if (stampSeen_ < kStampLength) return kNone;
      state_ = State::Opening;
    }
    if (state_ == State::Opening) {
      if (i == piece.size()) return kNone;
      if (piece[i] != '[') {
        state_ = State::NoName;
        return kNone;
      }
      ++i;
      state_ = State::Closer;
    }
    if (state_ == State::Closer) {
      if (i == piece.size()) return kNone;
      // A "]" that ended the previous piece pairs with a blank here.
      if (bracketLast_ && piece[i] == ' ') {
        state_ = State::Rest;
        return i + 1;
      }
      const std::size_t closer = FindPair(piece.substr(i), ']', ' ');
      if (closer == kNone) {
        bracketLast_ = piece.back() == ']';
        return kNone;
      }
      state_ = State::Rest;
      return i + closer + 2;
    }
    return state_ == State::Rest ? 0 : kNone;
  }

  void Keep(std::string_view bytes) {
    const std::size_t take = std::min(tarn::kMaxCut - kept_, bytes.size());
    if (take == 0) return;  // an empty view may hold no address at all
    std::memcpy(rest_ + kept_, bytes.data(), take);
    kept_ += take;
  }

  State state_ = State::Stamp;
  std::size_t stampSeen_ = 0;
  bool bracketLast_ = false;  // the last byte searched for "] " was "]"
  std::size_t kept_ = 0;      // bytes of the rest held in rest_
  char rest_[tarn::kMaxCut];
};

}  // namespace wholine

using wholine::WhoLine;

}  // namespace gamefiles
