#include "gamefiles/chatlog.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <unordered_set>

#include "platform/files.h"

// Line ends are found 64 bytes at a time. x86-64 always has SSE2; AVX2 is
// taken when the processor has it. Not on Windows: mingw's gcc does not align
// the stack for 32-byte spills, so AVX code there can crash.
#if defined(__SSE2__) && (defined(__x86_64__) || defined(__i386__))
#include <emmintrin.h>
#define PALVANE_SCAN_SSE2 1
#if defined(__x86_64__) && !defined(_WIN32) && defined(__GNUC__)
#include <immintrin.h>
#define PALVANE_SCAN_AVX2 1
#endif
#endif

namespace gamefiles {

namespace {

// A log line starts with the time stamp in brackets and a blank; the message
// begins after them.
constexpr std::size_t kStampLength = 27;
// Only this much of the text after "] " is looked at for " (".
constexpr std::size_t kRestLimit = 255;
constexpr char kCtrlZ = '\x1a';

// Reads of the log; large enough that system calls cost nothing, small enough
// to stay in the processor's cache while it is scanned.
constexpr std::size_t kReadSize = std::size_t{1} << 20;
// Texts in memory are fed in small slices, so that short texts too cross
// slice boundaries the way a long log crosses its read buffer.
constexpr std::size_t kTextSlice = 4096;
// Line-end masks are made for this many bytes at a time (64 bytes per mask).
constexpr std::size_t kGroup = 4096;
constexpr std::size_t kMasksPerGroup = kGroup / 64;

// The window gets a turn after this much time; the clock is read at every
// buffer and every few hundred lines, never per line.
constexpr auto kBreathInterval = std::chrono::milliseconds(25);
constexpr unsigned kLinesPerClockCheck = 1024;

// Position of the first "] " in text, or npos.
std::size_t FindCloser(std::string_view text) {
  std::size_t from = 0;
  while (from < text.size()) {
    const void* hit = std::memchr(text.data() + from, ']', text.size() - from);
    if (!hit) return std::string_view::npos;
    const std::size_t i =
        static_cast<std::size_t>(static_cast<const char*>(hit) - text.data());
    if (i + 1 < text.size() && text[i + 1] == ' ') return i;
    from = i + 1;
  }
  return std::string_view::npos;
}

// The name in the text after "] " (already cut to kRestLimit): what stands
// before the first " (", when that is not empty.
std::optional<std::string_view> NameInRest(std::string_view rest) {
  const std::size_t q = rest.find(" (");
  if (q == std::string_view::npos || q == 0) return std::nullopt;
  return rest.substr(0, q);
}

// One line that arrives in pieces (it crosses a buffer boundary, or is longer
// than any buffer). Only the state of the name-line test is kept, never the
// line itself.
class LineInPieces {
 public:
  void Start() {
    state_ = State::Stamp;
    stampSeen_ = 0;
    afterBracket_ = false;
    closerFound_ = false;
    restLength_ = 0;
  }

  void Feed(const char* p, std::size_t n) {
    while (n > 0) {
      switch (state_) {
        case State::Stamp: {
          const std::size_t take = std::min(kStampLength - stampSeen_, n);
          stampSeen_ += take;
          p += take;
          n -= take;
          if (stampSeen_ == kStampLength) state_ = State::Opening;
          break;
        }
        case State::Opening:
          state_ = *p == '[' ? State::Closer : State::Done;
          ++p;
          --n;
          break;
        case State::Closer: {
          // A "]" that ended the previous piece pairs with a blank here.
          if (afterBracket_ && *p == ' ') {
            ++p;
            --n;
            closerFound_ = true;
            state_ = State::Rest;
            break;
          }
          afterBracket_ = false;
          const std::string_view piece(p, n);
          const std::size_t i = FindCloser(piece);
          if (i != std::string_view::npos) {
            p += i + 2;
            n -= i + 2;
            closerFound_ = true;
            state_ = State::Rest;
          } else {
            afterBracket_ = piece.back() == ']';
            n = 0;
          }
          break;
        }
        case State::Rest: {
          const std::size_t take = std::min(kRestLimit - restLength_, n);
          std::memcpy(rest_ + restLength_, p, take);
          restLength_ += take;
          if (restLength_ == kRestLimit) state_ = State::Done;
          n = 0;
          break;
        }
        case State::Done:
          n = 0;
          break;
      }
    }
  }

  // The name of the line, once all of it was fed. Valid until Start.
  std::optional<std::string_view> Finish() const {
    if (!closerFound_) return std::nullopt;
    return NameInRest(std::string_view(rest_, restLength_));
  }

 private:
  enum class State { Stamp, Opening, Closer, Rest, Done };

  State state_ = State::Stamp;
  std::size_t stampSeen_ = 0;
  bool afterBracket_ = false;  // the last byte looked at was "]"
  bool closerFound_ = false;
  std::size_t restLength_ = 0;
  char rest_[kRestLimit];
};

// Line-end masks: bit i of a mask is set when byte i of its 64-byte block is
// CR, LF or Ctrl-Z.
using MaskFunction = void (*)(const char* p, std::size_t blocks,
                              std::uint64_t* masks);

[[maybe_unused]] void MasksScalar(const char* p, std::size_t blocks,
                                  std::uint64_t* masks) {
  for (std::size_t b = 0; b < blocks; ++b, p += 64) {
    std::uint64_t m = 0;
    for (unsigned i = 0; i < 64; ++i) {
      const char c = p[i];
      if (c == '\r' || c == '\n' || c == kCtrlZ) m |= std::uint64_t{1} << i;
    }
    masks[b] = m;
  }
}

#ifdef PALVANE_SCAN_SSE2
void MasksSse2(const char* p, std::size_t blocks, std::uint64_t* masks) {
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i sub = _mm_set1_epi8(kCtrlZ);
  for (std::size_t b = 0; b < blocks; ++b, p += 64) {
    std::uint64_t m = 0;
    for (unsigned k = 0; k < 4; ++k) {
      const __m128i v =
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
      const __m128i hit =
          _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)),
                       _mm_cmpeq_epi8(v, sub));
      m |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(hit))}
           << (16 * k);
    }
    masks[b] = m;
  }
}
#endif

#ifdef PALVANE_SCAN_AVX2
__attribute__((target("avx2"))) void MasksAvx2(const char* p,
                                               std::size_t blocks,
                                               std::uint64_t* masks) {
  const __m256i cr = _mm256_set1_epi8('\r');
  const __m256i lf = _mm256_set1_epi8('\n');
  const __m256i sub = _mm256_set1_epi8(kCtrlZ);
  for (std::size_t b = 0; b < blocks; ++b, p += 64) {
    const __m256i lo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i hi =
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
    const __m256i hitLo = _mm256_or_si256(
        _mm256_or_si256(_mm256_cmpeq_epi8(lo, cr), _mm256_cmpeq_epi8(lo, lf)),
        _mm256_cmpeq_epi8(lo, sub));
    const __m256i hitHi = _mm256_or_si256(
        _mm256_or_si256(_mm256_cmpeq_epi8(hi, cr), _mm256_cmpeq_epi8(hi, lf)),
        _mm256_cmpeq_epi8(hi, sub));
    masks[b] =
        std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(hitLo))} |
        (std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(hitHi))}
         << 32);
  }
}
#endif

MaskFunction ChooseMaskFunction() {
#ifdef PALVANE_SCAN_AVX2
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2")) return MasksAvx2;
#endif
#ifdef PALVANE_SCAN_SSE2
  return MasksSse2;
#else
  return MasksScalar;
#endif
}

struct NameHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const noexcept {
    return std::hash<std::string_view>()(s);
  }
};
struct NameEqual {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const noexcept {
    return a == b;
  }
};

// The scan as a state machine over pieces of text of any size: a log is read
// buffer by buffer, and no line is ever held whole.
class Scanner {
 public:
  explicit Scanner(const ScanCallbacks& callbacks)
      : callbacks_(callbacks),
        masksOf_(MaskFunctionOnce()),
        lastBreath_(std::chrono::steady_clock::now()) {}

  // Scans the next piece; false once the scan has ended (stop or Ctrl-Z).
  bool Feed(const char* data, std::size_t size) {
    if (ended_) return false;
    std::size_t lineStart = 0;
    for (std::size_t group = 0; group < size; group += kGroup) {
      const std::size_t length = std::min(kGroup, size - group);
      const std::size_t whole = length / 64;
      masksOf_(data + group, whole, masks_);
      std::size_t blocks = whole;
      if (length % 64 != 0) {
        // Zero bytes end no line, so a padded last block has no false ends.
        char padded[64] = {};
        std::memcpy(padded, data + group + whole * 64, length % 64);
        masksOf_(padded, 1, masks_ + whole);
        ++blocks;
      }
      for (std::size_t b = 0; b < blocks; ++b) {
        for (std::uint64_t m = masks_[b]; m != 0; m &= m - 1) {
          const std::size_t end =
              group + b * 64 + static_cast<std::size_t>(std::countr_zero(m));
          if (!LineEnd(data, end, lineStart)) return false;
        }
      }
    }

    MaybeBreathe();
    if (lineStart < size) {
      if (!inPieces_) {
        // A line begins here and goes on in the next piece. Its first byte is
        // not Ctrl-Z (that would have been found above), so the file has not
        // ended: this is the line's stop test.
        if (StopIsRequested()) return End(ScanResult::Stopped);
        line_.Start();
        inPieces_ = true;
      }
      line_.Feed(data + lineStart, size - lineStart);
    }
    if (size > 0) crBefore_ = data[size - 1] == '\r';
    return true;
  }

  // The end of the text: a last line without a line end counts as well.
  ScanResult Finish() {
    if (!ended_) {
      if (inPieces_) {
        inPieces_ = false;
        Report(line_.Finish());
      }
      End(ScanResult::Finished);
    }
    return result_;
  }

 private:
  static MaskFunction MaskFunctionOnce() {
    static const MaskFunction chosen = ChooseMaskFunction();
    return chosen;
  }

  // Handles a CR, LF or Ctrl-Z at `end`; `lineStart` is where the line that
  // it ends began in this piece.
  bool LineEnd(const char* data, std::size_t end, std::size_t& lineStart) {
    const char c = data[end];
    if (c == '\n' && (end > 0 ? data[end - 1] == '\r' : crBefore_)) {
      // The LF of a CR LF pair: part of the line end before it.
      lineStart = end + 1;
      return true;
    }
    if (inPieces_) {
      inPieces_ = false;
      line_.Feed(data, end);
      Report(line_.Finish());
    } else {
      // Ctrl-Z where a line would begin is the end of the file, which is
      // tested before the stop flag.
      if (c == kCtrlZ && end == lineStart) return End(ScanResult::Finished);
      if (StopIsRequested()) return End(ScanResult::Stopped);
      Report(NameInLine(std::string_view(data + lineStart, end - lineStart)));
    }
    if (c == kCtrlZ) return End(ScanResult::Finished);
    lineStart = end + 1;
    if (--linesUntilClock_ == 0) {
      linesUntilClock_ = kLinesPerClockCheck;
      MaybeBreathe();
    }
    return true;
  }

  void Report(std::optional<std::string_view> name) {
    if (!name) return;
#ifdef __cpp_lib_generic_unordered_lookup
    if (reported_.find(*name) != reported_.end()) return;
    reported_.emplace(*name);
#else
    if (!reported_.emplace(*name).second) return;
#endif
    if (callbacks_.onName) callbacks_.onName(*name);
  }

  bool StopIsRequested() const {
    return callbacks_.stopRequested && *callbacks_.stopRequested;
  }

  void MaybeBreathe() {
    if (!callbacks_.breathe) return;
    if (std::chrono::steady_clock::now() - lastBreath_ < kBreathInterval) {
      return;
    }
    callbacks_.breathe();
    // Counted from the end of the window's turn, so the scan always gets its
    // share of the time however long the window took.
    lastBreath_ = std::chrono::steady_clock::now();
  }

  bool End(ScanResult result) {
    ended_ = true;
    result_ = result;
    return false;
  }

  const ScanCallbacks& callbacks_;
  const MaskFunction masksOf_;
  std::uint64_t masks_[kMasksPerGroup];
  bool crBefore_ = false;   // the previous piece ended with CR
  bool inPieces_ = false;   // a line begun in an earlier piece goes on
  LineInPieces line_;
  bool ended_ = false;
  ScanResult result_ = ScanResult::Finished;
  std::unordered_set<std::string, NameHash, NameEqual> reported_;
  unsigned linesUntilClock_ = kLinesPerClockCheck;
  std::chrono::steady_clock::time_point lastBreath_;
};

}  // namespace

std::optional<std::string_view> NameInLine(std::string_view line) {
  // Most lines fail at the first test: one byte at a fixed place.
  if (line.size() <= kStampLength || line[kStampLength] != '[') {
    return std::nullopt;
  }
  const std::string_view message = line.substr(kStampLength);
  const std::size_t closer = FindCloser(message);
  if (closer == std::string_view::npos) return std::nullopt;
  return NameInRest(message.substr(closer + 2, kRestLimit));
}

ScanResult ScanChatLog(const std::string& path,
                       const ScanCallbacks& callbacks) {
  platform::SharedReader reader;
  if (!reader.Open(path)) return ScanResult::NotOpened;

  const std::unique_ptr<char[]> buffer(new char[kReadSize]);
  Scanner scanner(callbacks);
  for (;;) {
    // A read error is taken as the end of the log: the names found up to it
    // stand, as after a stop.
    const std::size_t got = reader.Read(buffer.get(), kReadSize);
    if (got == 0 || !scanner.Feed(buffer.get(), got)) break;
  }
  return scanner.Finish();
}

ScanResult ScanChatText(std::string_view text,
                        const ScanCallbacks& callbacks) {
  Scanner scanner(callbacks);
  for (std::size_t at = 0; at < text.size(); at += kTextSlice) {
    const std::size_t length = std::min(kTextSlice, text.size() - at);
    if (!scanner.Feed(text.data() + at, length)) break;
  }
  return scanner.Finish();
}

}  // namespace gamefiles
