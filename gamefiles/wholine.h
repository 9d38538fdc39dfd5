#pragma once
// The who-listing rules, the one place they are written. The first 27
// characters of a line (the time stamp and a blank) are skipped; the rest is
// the message.
//
// The one-line rule holds for every line: the message begins with "[",
// holds "] ", and " (" follows within the next 255 characters; the non-empty
// text between them is the name, untrimmed.
//
// Listings: a listing begins at a line whose message is "Players on
// EverQuest:" or "Players in EverQuest:", and ends at a line whose message
// begins with "There are " or "There is ", a count (digits, or "no") and
// " player", all within its first 255 characters; the end of a log ends any
// listing. Inside a listing, a line that the one-line rule gives no name and
// that is shaped like a listing's entry gives its player too: status marks
// (blanks, upper-case words such as AFK, tags in angle brackets such as
// <LINKDEAD>), then "[", then the first "] " after it, then the name: the
// word that follows, up to the next blank or the line's end, within the 255
// characters after "] " and not empty. Any other line inside a listing (a
// tell, a system message) gives nothing, and outside one only the one-line
// rule counts: chat that quotes "[ANONYMOUS] Someone" adds nobody.
//
// A line is read alone; whether it stands in a listing is the reader's to
// keep. Inline, since it runs for every line of a log.
#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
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

// A status mark's byte: blanks and the letters of upper-case words.
constexpr bool IsMark(char c) { return c == ' ' || (c >= 'A' && c <= 'Z'); }

// What a message's first byte may begin, without and with entries looked
// for: a "[", a listing's first or last line ("Pl", "Th") or a mark, a mark
// or tag, or nothing the rules take.
enum class FirstByte : std::uint8_t { Nothing, Bracket, ListingOrMark, Mark };

constexpr auto kFirstBytes = [] {
  std::array<std::array<FirstByte, 256>, 2> starts{};
  for (int entries = 0; entries < 2; ++entries) {
    for (int byte = 0; byte < 256; ++byte) {
      const char c = static_cast<char>(byte);
      starts[entries][byte] = c == '['               ? FirstByte::Bracket
                              : c == 'P' || c == 'T' ? FirstByte::ListingOrMark
                              : entries && (IsMark(c) || c == '<') ? FirstByte::Mark
                                                                     : FirstByte::Nothing;
    }
  }
  return starts;
}();

// What a line is to the rules.
enum class Kind : std::uint8_t {
  Nothing,
  Name,          // the one-line rule's name: taken wherever the line stands
  Entry,         // a listing entry's player: taken only inside a listing
  ListingStart,  // "Players on EverQuest:"
  ListingEnd,    // "There are 7 players in ..."
};

struct Reading {
  Kind kind = Kind::Nothing;
  std::string_view name;  // for Name and Entry
  // For Name and Entry: the bracket begins with the level ("[60 Warrior]"),
  // so the line shows the player openly, not "[ANONYMOUS]".
  bool shown = false;
};

constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The rules over one line. A line is taken whole, or in pieces when it
// crosses a read buffer or is longer than any; only the rules' state and at
// most tarn::kMaxCut bytes of the line are ever kept.
class WhoLine {
 public:
  // The name the one-line rule gives a line given whole.
  static std::optional<std::string_view> NameOf(std::string_view line) {
    const Reading reading = Read(line, false);
    if (reading.kind != Kind::Name) return std::nullopt;
    return reading.name;
  }

  // A line given whole. `entries`: whether it may stand in a listing, so
  // that an entry's player is looked for (the reader decides whether it is
  // taken); without, a line gives no Entry. The same rules as Start, Feed
  // and Finish, in one pass over the line, which this runs for every line
  // of a log: most lines are decided by their message's first byte, in one
  // test.
  static Reading Read(std::string_view line, bool entries) {
    if (line.size() <= kStampLength) return {};
    const std::string_view message = line.substr(kStampLength);
    const char first = message[0];
    const FirstByte start = kFirstBytes[entries][static_cast<unsigned char>(first)];
    if (start == FirstByte::Nothing) return {};
    std::size_t open = 0;  // where the "[" stands
    if (start != FirstByte::Bracket) {
      if (message.size() < 2) return {};
      const char second = message[1];
      if (start == FirstByte::ListingOrMark && second == (first == 'P' ? 'l' : 'h')) {
        return ListingLine(message.substr(0, tarn::kMaxCut));
      }
      if (!entries) return {};
      // Most messages ("Arn says", "You hit") fail on their second byte.
      if (first != '<' && kFirstBytes[1][static_cast<unsigned char>(second)] == FirstByte::Nothing) {
        return {};
      }
      open = AfterMarks(message);
      if (open == kNone) return {};
    }
    const std::size_t closer = FindPair(message.substr(open + 1), ']', ' ');
    if (closer == kNone) return {};
    const std::string_view rest = message.substr(open + 1 + closer + 2);
    Reading reading =
        Player(rest.substr(0, tarn::kMaxCut), rest.size() > tarn::kMaxCut, first == '[', entries);
    reading.shown = IsDigit(message[open + 1]);
    return reading;
  }

  // A new line begins.
  void Start(bool entries) {
    state_ = State::Stamp;
    stampSeen_ = 0;
    entries_ = entries;
    plain_ = false;
    bracketLast_ = false;
    afterBracketSeen_ = false;
    shown_ = false;
    kept_ = 0;
    cut_ = false;
  }

  // The next bytes of the line, not its last ones.
  void Feed(std::string_view piece) {
    const std::size_t from = Advance(piece);
    if (from != kNone) Keep(piece.substr(from));
  }

  // The line's last bytes (perhaps none), and what the line is; a name is a
  // view into `last`, or into this object when it began in an earlier piece
  // (valid until Start).
  Reading Finish(std::string_view last) {
    const std::size_t from = Advance(last);
    if (from == kNone) return {};
    std::string_view text = last.substr(from);
    bool longer = text.size() > tarn::kMaxCut;
    if (kept_ > 0) {
      Keep(text);
      text = std::string_view(rest_, kept_);
      longer = cut_;
    }
    text = text.substr(0, tarn::kMaxCut);
    if (state_ == State::Marker) return ListingLine(text);
    Reading reading = Player(text, longer, plain_, entries_);
    reading.shown = shown_;
    return reading;
  }

 private:
  // Stamp: the 27 characters skipped. Opening: the message's first byte.
  // Second: its second, after a "P" or "T" that may begin a listing's line
  // or a mark. Marks, Tag: the status marks before an entry's "[". Closer:
  // the search for the first "] " after the "[". Rest: the text after it.
  // Marker: a listing's first or last line, perhaps.
  enum class State { Stamp, Opening, Second, Marks, Tag, Closer, Rest, Marker, NoName };

  static bool StartsWith(std::string_view text, std::string_view start) {
    return text.substr(0, start.size()) == start;
  }

  // Takes `piece` through the stamp and the message's first bytes up to the
  // text that decides: gives where in `piece` that text (the rest after
  // "] ", or a listing line from its first byte) begins, or kNone when the
  // piece holds none of it.
  std::size_t Advance(std::string_view piece) {
    const std::size_t n = piece.size();
    std::size_t i = 0;
    if (state_ == State::Stamp) {
      // The first 27 characters are skipped unread.
      i = std::min(kStampLength - stampSeen_, n);
      stampSeen_ += i;
      if (stampSeen_ < kStampLength) return kNone;
      state_ = State::Opening;
    }
    if (state_ == State::Opening) {
      if (i == n) return kNone;
      const char c = piece[i];
      if (c == '[') {
        plain_ = true;
        state_ = State::Closer;
        ++i;
      } else if (c == 'P' || c == 'T') {
        state_ = State::Second;
        ++i;
        if (i == n) {
          Keep(piece.substr(i - 1));
          return kNone;
        }
      } else if (entries_ && (IsMark(c) || c == '<')) {
        state_ = State::Marks;
      } else {
        state_ = State::NoName;
        return kNone;
      }
    }
    if (state_ == State::Second) {
      if (i == n) return kNone;
      // The first byte stands before this one in the piece, or was kept.
      const bool keptFirst = kept_ > 0;
      const char first = keptFirst ? rest_[0] : piece[i - 1];
      if (piece[i] == (first == 'P' ? 'l' : 'h')) {
        state_ = State::Marker;
        return keptFirst ? i : i - 1;
      }
      kept_ = 0;
      if (!entries_) {
        state_ = State::NoName;
        return kNone;
      }
      // The first byte, upper-case, was a mark.
      state_ = State::Marks;
    }
    if (state_ == State::Tag) {
      const void* close = i == n ? nullptr : std::memchr(piece.data() + i, '>', n - i);
      if (!close) return kNone;
      i = static_cast<std::size_t>(static_cast<const char*>(close) - piece.data()) + 1;
      state_ = State::Marks;
    }
    if (state_ == State::Marks) {
      for (;; ++i) {
        if (i == n) return kNone;
        const char c = piece[i];
        if (c == '[') break;
        if (c == '<') {
          const void* close =
              i + 1 == n ? nullptr : std::memchr(piece.data() + i + 1, '>', n - i - 1);
          if (!close) {
            state_ = State::Tag;
            return kNone;
          }
          i = static_cast<std::size_t>(static_cast<const char*>(close) - piece.data());
        } else if (!IsMark(c)) {
          state_ = State::NoName;
          return kNone;
        }
      }
      state_ = State::Closer;
      ++i;
    }
    if (state_ == State::Closer) {
      if (i == n) return kNone;
      if (!afterBracketSeen_) {
        afterBracketSeen_ = true;
        shown_ = IsDigit(piece[i]);
      }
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
    return state_ == State::Rest || state_ == State::Marker ? 0 : kNone;
  }

  // Where the "[" after a message's status marks stands, or kNone.
  static std::size_t AfterMarks(std::string_view message) {
    for (std::size_t i = 0; i < message.size(); ++i) {
      const char c = message[i];
      if (c == '[') return i;
      if (c == '<') {
        i = message.find('>', i + 1);
        if (i == kNone) return kNone;
      } else if (!IsMark(c)) {
        return kNone;
      }
    }
    return kNone;
  }

  // The player of the rest after "] " (at most 255 characters of it;
  // `longer` when the line went on). `plain`: the message began with "[".
  static Reading Player(std::string_view rest, bool longer, bool plain, bool entries) {
    if (plain) {
      const std::size_t open = FindPair(rest, ' ', '(');
      if (open != kNone && open != 0) return {Kind::Name, rest.substr(0, open)};
    }
    if (entries) {
      const std::size_t blank = rest.find(' ');
      const std::string_view word =
          blank != kNone ? rest.substr(0, blank) : longer ? std::string_view() : rest;
      if (!word.empty()) return {Kind::Entry, word};
    }
    return {};
  }

  // A message that begins with "Pl" or "Th" (at most 255 characters of it).
  static Reading ListingLine(std::string_view head) {
    if (head == "Players on EverQuest:" || head == "Players in EverQuest:") {
      return {Kind::ListingStart, {}};
    }
    std::string_view count;
    if (StartsWith(head, "There are ")) {
      count = head.substr(10);
    } else if (StartsWith(head, "There is ")) {
      count = head.substr(9);
    } else {
      return {};
    }
    std::size_t digits = 0;
    while (digits < count.size() && count[digits] >= '0' && count[digits] <= '9') ++digits;
    if (digits == 0 && StartsWith(count, "no")) digits = 2;
    if (digits == 0 || !StartsWith(count.substr(digits), " player")) return {};
    return {Kind::ListingEnd, {}};
  }

  void Keep(std::string_view bytes) {
    const std::size_t take = std::min(tarn::kMaxCut - kept_, bytes.size());
    if (take < bytes.size()) cut_ = true;
    if (take == 0) return;  // an empty view may hold no address at all
    std::memcpy(rest_ + kept_, bytes.data(), take);
    kept_ += take;
  }

  State state_ = State::Stamp;
  std::size_t stampSeen_ = 0;
  bool entries_ = false;      // an entry's player is looked for
  bool plain_ = false;        // the message begins with "[": the one-line rule applies
  bool bracketLast_ = false;  // the last byte searched for "] " was "]"
  bool afterBracketSeen_ = false;  // the byte after the "[" was met: shown_ holds
  bool shown_ = false;
  std::size_t kept_ = 0;      // bytes of the deciding text held in rest_
  bool cut_ = false;          // the deciding text went on past rest_
  char rest_[tarn::kMaxCut];
};

}  // namespace wholine

using wholine::WhoLine;

}  // namespace gamefiles
