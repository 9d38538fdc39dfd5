#include "gamefiles/chatlog.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstring>

#include "gamefiles/seennames.h"
#include "platform/files.h"
#include "tarnlib/cut.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace gamefiles {

namespace {

// A log line starts with the time stamp in brackets and a blank; the message
// begins after them.
constexpr std::size_t kStampLength = 27;
constexpr std::size_t kNone = std::string_view::npos;

// Position of the first `first` directly followed by `second`, or kNone.
std::size_t FindPair(std::string_view text, char first, char second) {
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

// The who-listing rule, the one place it is written. A line is taken whole,
// or in pieces when it crosses a read buffer or is longer than any; only the
// rule's state and at most tarn::kMaxCut bytes of the line are ever kept.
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

// Reads of the log; large enough that system calls cost nothing, small enough
// to stay in the processor's cache while it is scanned.
constexpr std::size_t kReadSize = std::size_t{1} << 20;
// Texts in memory are fed in small slices, so that short texts too cross
// slice boundaries the way a long log crosses its read buffer.
constexpr std::size_t kTextSlice = 4096;

// The clock is read at every buffer and every 1024 lines, never per line.
constexpr unsigned kLinesPerClockCheck = 1024;

// The scan over pieces of text of any size: a log is read buffer by buffer,
// lines that end inside a piece go to the rule whole, and a line that goes on
// into the next piece is fed to it piece by piece.
//
// Names are looked up a few lines late: each found name's slot is fetched
// from memory while the next lines are scanned. Without this the scan took
// about 12% longer on a 256 MiB generated log and 17% on a 1 GiB one
// (bench/run_scan.sh). That is invisible to the callbacks. The stop flag
// changes only inside a callback, and the lines scanned meanwhile did nothing
// that shows: when a late report sets the flag, those lines are taken as
// never read, and the scan ends as it would have ended at the next line's
// stop test.
class Scanner {
 public:
  Scanner(const ScanCallbacks& callbacks, const LineEndSearch& lineEnds)
      : callbacks_(callbacks),
        lineEnds_(lineEnds),
        lastBreath_(std::chrono::steady_clock::now()) {}

  // Scans the next piece; false once the scan has ended (stop or Ctrl-Z).
  bool Feed(const char* data, std::size_t size) {
    if (ended_) return false;
    std::size_t lineStart = 0;
    if (crLast_ && size > 0 && data[0] == '\n') lineStart = 1;
    for (std::size_t group = 0; group < size; group += kLineEndGroup) {
      const std::size_t length = std::min(kLineEndGroup, size - group);
      const std::size_t count =
          lineEnds_.find(data + group, length, crLast_, ends_);
      for (std::size_t k = 0; k < count; ++k) {
        if (!LineEnd(data, size, group + ends_[k], lineStart)) return false;
      }
    }
    // Late names point into this piece: report them before it goes.
    if (!ReportPending()) return End(ScanResult::Stopped);
    if (!MaybeBreathe()) return false;
    if (lineStart < size) {
      if (!inPieces_) {
        // A line begins here and goes on in the next piece. Its first byte is
        // not Ctrl-Z (that would have been found above), so the file has not
        // ended: this is the line's stop test.
        if (StopIsRequested()) return End(ScanResult::Stopped);
        line_.Start();
        inPieces_ = true;
      }
      line_.Feed(std::string_view(data + lineStart, size - lineStart));
    }
    return true;
  }

  // The end of the text: a last line without a line end counts as well.
  ScanResult Finish() {
    if (!ended_) {
      if (inPieces_) {
        inPieces_ = false;
        if (!Found(line_.Finish({}))) return result_;
      }
      EndOfText();
    }
    return result_;
  }

 private:
  // Handles the line end (CR, LF or Ctrl-Z) at `end`; `lineStart` is where
  // the line that it ends began in this piece of `size` bytes.
  bool LineEnd(const char* data, std::size_t size, std::size_t end,
               std::size_t& lineStart) {
    const char c = data[end];
    if (inPieces_) {
      inPieces_ = false;
      if (!Found(line_.Finish(std::string_view(data, end)))) return false;
    } else {
      // Ctrl-Z where a line would begin is the end of the file, which is
      // tested before the stop flag.
      if (c == kCtrlZ && end == lineStart) return EndOfText();
      if (StopIsRequested()) return End(ScanResult::Stopped);
      lineAfterPending_ = true;
      if (!Found(WhoLine::NameOf(
              std::string_view(data + lineStart, end - lineStart)))) {
        return false;
      }
    }
    if (c == kCtrlZ) return EndOfText();
    lineStart = end + 1;
    if (c == '\r' && lineStart < size && data[lineStart] == '\n') ++lineStart;
    if (--linesUntilClock_ == 0) {
      linesUntilClock_ = kLinesPerClockCheck;
      return MaybeBreathe();
    }
    return true;
  }

  static constexpr std::size_t kLookAhead = 8;

  // A line (already past its stop test) gave this name, or none. False when
  // the scan has ended.
  bool Found(std::optional<std::string_view> name) {
    if (!name) return true;
    const SeenNames::Key key = SeenNames::KeyOf(*name);
    seen_.Prefetch(key);
    if (pendingCount_ == kLookAhead && !ReportOldest()) {
      // The stop came with an earlier line; this one is not read.
      return End(ScanResult::Stopped);
    }
    pending_[(pendingFirst_ + pendingCount_) % kLookAhead] = key;
    ++pendingCount_;
    lineAfterPending_ = false;
    return true;
  }

  // Reports the oldest late name. False when its report set the stop flag
  // while later lines were already scanned.
  bool ReportOldest() {
    const SeenNames::Key& key = pending_[pendingFirst_];
    pendingFirst_ = (pendingFirst_ + 1) % kLookAhead;
    --pendingCount_;
    if (!seen_.Insert(key) || !callbacks_.onName) return true;
    callbacks_.onName(key.name);
    if (!StopIsRequested()) return true;
    if (pendingCount_ > 0 || lineAfterPending_) {
      pendingCount_ = 0;
      return false;
    }
    return true;  // the next line's stop test ends the scan
  }

  bool ReportPending() {
    while (pendingCount_ > 0) {
      if (!ReportOldest()) return false;
    }
    return true;
  }

  bool EndOfText() {
    return End(ReportPending() ? ScanResult::Finished : ScanResult::Stopped);
  }

  bool StopIsRequested() const {
    return callbacks_.stopRequested && *callbacks_.stopRequested;
  }

  // False when the scan has ended.
  bool MaybeBreathe() {
    if (!callbacks_.breathe) return true;
    if (std::chrono::steady_clock::now() - lastBreath_ < callbacks_.breatheEvery) {
      return true;
    }
    // The window sees every name of the lines before its turn.
    if (!ReportPending()) return End(ScanResult::Stopped);
    callbacks_.breathe();
    // Counted from the end of the window's turn, so the scan always gets its
    // share of the time however long the window took.
    lastBreath_ = std::chrono::steady_clock::now();
    return true;
  }

  bool End(ScanResult result) {
    ended_ = true;
    result_ = result;
    return false;
  }

  const ScanCallbacks& callbacks_;
  const LineEndSearch& lineEnds_;
  std::uint32_t ends_[kLineEndGroup];
  bool crLast_ = false;    // the last byte searched for line ends was a CR
  bool inPieces_ = false;  // a line begun in an earlier piece goes on
  WhoLine line_;
  bool ended_ = false;
  ScanResult result_ = ScanResult::Finished;
  SeenNames seen_;
  SeenNames::Key pending_[kLookAhead];  // a ring of names not yet looked up
  std::size_t pendingFirst_ = 0;
  std::size_t pendingCount_ = 0;
  bool lineAfterPending_ = false;  // a line was read after the newest of them
  unsigned linesUntilClock_ = kLinesPerClockCheck;
  std::chrono::steady_clock::time_point lastBreath_;
};

}  // namespace

std::optional<std::string_view> NameInLine(std::string_view line) {
  return WhoLine::NameOf(line);
}

ScanResult ScanChatLog(const std::string& path, const ScanCallbacks& callbacks,
                       const LineEndSearch& lineEnds) {
  platform::SharedReader reader;
  if (!reader.Open(path)) return ScanResult::NotOpened;

  // Page-aligned: the kernel's copy into it is the larger part of the scan.
  const platform::ReadBuffer buffer(kReadSize);
  Scanner scanner(callbacks, lineEnds);
  for (;;) {
    // A read error is taken as the end of the log: the names found up to it
    // stand, as after a stop.
    const std::size_t got = reader.Read(buffer.data(), buffer.size());
    if (got == 0 || !scanner.Feed(buffer.data(), got)) break;
  }
  return scanner.Finish();
}

ScanResult ScanChatText(std::string_view text, const ScanCallbacks& callbacks,
                        const LineEndSearch& lineEnds) {
  Scanner scanner(callbacks, lineEnds);
  for (std::size_t at = 0; at < text.size(); at += kTextSlice) {
    const std::size_t length = std::min(kTextSlice, text.size() - at);
    if (!scanner.Feed(text.data() + at, length)) break;
  }
  return scanner.Finish();
}

}  // namespace gamefiles
