#include "gamefiles/chatlog.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/files.h"

// Line ends are found 64 bytes at a time. x86-64 always has SSE2; AVX2 is
// taken when the processor has it. Not on Windows: mingw's gcc does not align
// the stack for 32-byte spills, so AVX code there can crash. Defining
// PALVANE_SCAN_NO_AVX2 or PALVANE_SCAN_NO_SSE2 builds the slower paths alone,
// so that their tests can run on any machine.
#if defined(__SSE2__) && (defined(__x86_64__) || defined(__i386__)) && \
    !defined(PALVANE_SCAN_NO_SSE2)
#include <emmintrin.h>
#define PALVANE_SCAN_SSE2 1
#if defined(__x86_64__) && !defined(_WIN32) && defined(__GNUC__) && \
    !defined(PALVANE_SCAN_NO_AVX2)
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

// The clock is read at every buffer and every few hundred lines, never per
// line.
constexpr unsigned kLinesPerClockCheck = 1024;

// Position of the first `first` directly followed by `second`, or npos.
std::size_t FindPair(std::string_view text, char first, char second) {
  const char* p = text.data();
  const std::size_t n = text.size();
  std::size_t i = 0;
#ifdef PALVANE_SCAN_SSE2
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
  return std::string_view::npos;
}

std::size_t FindCloser(std::string_view text) { return FindPair(text, ']', ' '); }

// The name in the text after "] " (already cut to kRestLimit): what stands
// before the first " (", when that is not empty.
std::optional<std::string_view> NameInRest(std::string_view rest) {
  const std::size_t q = FindPair(rest, ' ', '(');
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

// Line-end masks: bit i of a block's mask is set when byte i of the 64-byte
// block ends a line: a CR, an LF that does not follow a CR (the LF of CR LF
// belongs to the CR's line end), or Ctrl-Z. `crBefore` is 1 when the byte
// before the first block is a CR; the result is the same for the byte after
// the last block.
using MaskFunction = std::uint64_t (*)(const char* p, std::size_t blocks,
                                       std::uint64_t* masks,
                                       std::uint64_t crBefore);

inline std::uint64_t LineEnds(std::uint64_t cr, std::uint64_t lf,
                              std::uint64_t sub, std::uint64_t crBefore) {
  return cr | sub | (lf & ~((cr << 1) | crBefore));
}

[[maybe_unused]] std::uint64_t MasksScalar(const char* p, std::size_t blocks,
                                           std::uint64_t* masks,
                                           std::uint64_t crBefore) {
  for (std::size_t b = 0; b < blocks; ++b, p += 64) {
    std::uint64_t cr = 0, lf = 0, sub = 0;
    for (unsigned i = 0; i < 64; ++i) {
      const std::uint64_t bit = std::uint64_t{1} << i;
      if (p[i] == '\r') cr |= bit;
      if (p[i] == '\n') lf |= bit;
      if (p[i] == kCtrlZ) sub |= bit;
    }
    masks[b] = LineEnds(cr, lf, sub, crBefore);
    crBefore = cr >> 63;
  }
  return crBefore;
}

#ifdef PALVANE_SCAN_SSE2
std::uint64_t MasksSse2(const char* p, std::size_t blocks,
                        std::uint64_t* masks, std::uint64_t crBefore) {
  const __m128i crs = _mm_set1_epi8('\r');
  const __m128i lfs = _mm_set1_epi8('\n');
  const __m128i subs = _mm_set1_epi8(kCtrlZ);
  const auto bits = [](__m128i v, __m128i c, unsigned k) {
    return std::uint64_t{static_cast<std::uint16_t>(
               _mm_movemask_epi8(_mm_cmpeq_epi8(v, c)))}
           << (16 * k);
  };
  for (std::size_t b = 0; b < blocks; ++b, p += 64) {
    std::uint64_t cr = 0, lf = 0, sub = 0;
    for (unsigned k = 0; k < 4; ++k) {
      const __m128i v =
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
      cr |= bits(v, crs, k);
      lf |= bits(v, lfs, k);
      sub |= bits(v, subs, k);
    }
    masks[b] = LineEnds(cr, lf, sub, crBefore);
    crBefore = cr >> 63;
  }
  return crBefore;
}
#endif

#ifdef PALVANE_SCAN_AVX2
__attribute__((target("avx2"), always_inline)) inline std::uint64_t Avx2Bits(
    __m256i lo, __m256i hi, __m256i c) {
  const auto l = static_cast<std::uint32_t>(
      _mm256_movemask_epi8(_mm256_cmpeq_epi8(lo, c)));
  const auto h = static_cast<std::uint32_t>(
      _mm256_movemask_epi8(_mm256_cmpeq_epi8(hi, c)));
  return std::uint64_t{l} | (std::uint64_t{h} << 32);
}

__attribute__((target("avx2"))) std::uint64_t MasksAvx2(
    const char* p, std::size_t blocks, std::uint64_t* masks,
    std::uint64_t crBefore) {
  const __m256i crs = _mm256_set1_epi8('\r');
  const __m256i lfs = _mm256_set1_epi8('\n');
  const __m256i subs = _mm256_set1_epi8(kCtrlZ);
  for (std::size_t b = 0; b < blocks; ++b, p += 64) {
    const __m256i lo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i hi =
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
    const std::uint64_t cr = Avx2Bits(lo, hi, crs);
    masks[b] = LineEnds(cr, Avx2Bits(lo, hi, lfs), Avx2Bits(lo, hi, subs),
                        crBefore);
    crBefore = cr >> 63;
  }
  return crBefore;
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

// The places of the set bits of `blocks` masks, in order, as byte offsets;
// gives their number. `places` must have room for 4 more than there are.
using PlaceFunction = std::size_t (*)(const std::uint64_t* masks,
                                      std::size_t blocks,
                                      std::uint32_t* places);

[[maybe_unused]] std::size_t PlacesPlain(const std::uint64_t* masks,
                                         std::size_t blocks,
                                         std::uint32_t* places) {
  std::size_t count = 0;
  for (std::size_t b = 0; b < blocks; ++b) {
    const auto base = static_cast<std::uint32_t>(b * 64);
    for (std::uint64_t m = masks[b]; m != 0; m &= m - 1) {
      places[count++] = base + static_cast<std::uint32_t>(std::countr_zero(m));
    }
  }
  return count;
}

#ifdef PALVANE_SCAN_AVX2
// Four places are written for every block whatever its count, so the loop
// takes no branch that depends on the text while lines are longer than 16
// bytes. Wants the population count instruction to pay off.
__attribute__((target("popcnt,bmi"))) std::size_t PlacesPopcnt(
    const std::uint64_t* masks, std::size_t blocks, std::uint32_t* places) {
  std::size_t count = 0;
  for (std::size_t b = 0; b < blocks; ++b) {
    std::uint64_t m = masks[b];
    const auto base = static_cast<std::uint32_t>(b * 64);
    const auto bitsSet = static_cast<std::size_t>(std::popcount(m));
    std::uint32_t* out = places + count;
    for (unsigned i = 0; i < 4; ++i) {
      out[i] = base + static_cast<std::uint32_t>(std::countr_zero(m));
      m &= m - 1;
    }
    for (std::size_t i = 4; m != 0; ++i) {
      out[i] = base + static_cast<std::uint32_t>(std::countr_zero(m));
      m &= m - 1;
    }
    count += bitsSet;
  }
  return count;
}
#endif

PlaceFunction ChoosePlaceFunction() {
#ifdef PALVANE_SCAN_AVX2
  __builtin_cpu_init();
  if (__builtin_cpu_supports("popcnt") && __builtin_cpu_supports("bmi")) {
    return PlacesPopcnt;
  }
#endif
  return PlacesPlain;
}

// A name made ready for the table of reported names.
struct NameKey {
  std::string_view name;
  std::uint64_t hash;
  // A name of up to 15 bytes is held in the slot itself: its length in the
  // low byte and its bytes. A longer one holds 0xFF and a hash tag here.
  std::uint64_t word0;
  std::uint64_t word1;
  bool Inline() const { return (word0 & 0xFF) != 0xFF; }
};

// The raw names already reported in one scan. A who-listing line is far more
// often a repeat than a new name, so the test must be cheap: an open-addressed
// table of 16-byte slots that hold short names whole (player names are short),
// so a look-up touches one cache line, which the scanner fetches ahead.
class ReportedNames {
 public:
  ReportedNames() : slots_(2 * (std::size_t{1} << kFirstBits), 0) {}

  static NameKey Key(std::string_view name) {
    NameKey key{name, 0, 0, 0};
    const std::size_t n = name.size();
    const char* p = name.data();
    if (n <= kInlineLength) {
      // The length in the low byte, then the bytes: two loads that may
      // overlap cover every byte, and with the length they tell names apart.
      std::uint64_t head = 0;
      std::uint64_t tail = 0;
      if (n >= 8) {
        std::memcpy(&head, p, 8);
        std::memcpy(&tail, p + n - 8, 8);
      } else if (n >= 4) {
        std::uint32_t h, t;
        std::memcpy(&h, p, 4);
        std::memcpy(&t, p + n - 4, 4);
        head = h;
        tail = t;
      } else {
        for (std::size_t i = 0; i < n; ++i) {
          head |= std::uint64_t{static_cast<unsigned char>(p[i])} << (8 * i);
        }
      }
      key.word0 = (head << 8) | n;
      key.word1 = tail;
      key.hash = InlineHash(key.word0, key.word1);
    } else {
      key.hash = HashBytes(name);
      key.word0 = (key.hash << 8) | 0xFF;
    }
    return key;
  }

  void Prefetch([[maybe_unused]] const NameKey& key) const {
#if defined(__GNUC__)
    __builtin_prefetch(&slots_[2 * Home(key.hash)]);
#endif
  }

  // True when the name was not there before (it is then added).
  bool Insert(const NameKey& key) {
    std::size_t at = Home(key.hash);
    for (;; at = Next(at)) {
      const std::uint64_t word0 = slots_[2 * at];
      if (word0 == 0) break;  // names are never empty, so held slots never are
      if (word0 != key.word0) continue;
      const std::uint64_t word1 = slots_[2 * at + 1];
      if (key.Inline() ? word1 == key.word1 : LongName(word1) == key.name) {
        return false;
      }
    }
    std::uint64_t word1 = key.word1;
    if (!key.Inline()) {
      word1 = longNames_.size();
      longNames_.push_back(static_cast<char>(key.name.size()));
      longNames_.append(key.name);
    }
    slots_[2 * at] = key.word0;
    slots_[2 * at + 1] = word1;
    if (++count_ * 2 > Capacity()) Grow();
    return true;
  }

 private:
  static constexpr std::size_t kInlineLength = 15;
  static constexpr unsigned kFirstBits = 10;

  // Multiplicative hashing: the table takes the top bits of the product,
  // which depend on every bit of the name's words.
  static std::uint64_t InlineHash(std::uint64_t word0, std::uint64_t word1) {
    return (word0 ^ (word1 * 0xC4CEB9FE1A85EC53ull)) * 0x9E3779B97F4A7C15ull;
  }

  static std::uint64_t HashBytes(std::string_view name) {
    std::uint64_t h = name.size();
    const char* p = name.data();
    std::size_t n = name.size();
    for (; n >= 8; p += 8, n -= 8) {
      std::uint64_t word;
      std::memcpy(&word, p, 8);
      h = (h ^ word) * 0xBF58476D1CE4E5B9ull;
      h ^= h >> 31;
    }
    std::uint64_t last = 0;
    std::memcpy(&last, p, n);
    return InlineHash(h, last);
  }

  std::size_t Capacity() const { return slots_.size() / 2; }
  std::size_t Home(std::uint64_t hash) const {
    return static_cast<std::size_t>(hash >> (64 - bits_));
  }
  std::size_t Next(std::size_t at) const { return (at + 1) & (Capacity() - 1); }

  // Names longer than a slot: a length byte (names are at most kRestLimit
  // bytes) and the bytes.
  std::string_view LongName(std::uint64_t place) const {
    const auto length = static_cast<unsigned char>(longNames_[place]);
    return std::string_view(longNames_.data() + place + 1, length);
  }

  void Grow() {
    std::vector<std::uint64_t> old(slots_.size() * 2, 0);
    old.swap(slots_);
    ++bits_;
    for (std::size_t i = 0; i < old.size(); i += 2) {
      if (old[i] == 0) continue;
      const bool isInline = (old[i] & 0xFF) != 0xFF;
      const std::uint64_t hash = isInline ? InlineHash(old[i], old[i + 1])
                                          : HashBytes(LongName(old[i + 1]));
      std::size_t at = Home(hash);
      while (slots_[2 * at] != 0) at = Next(at);
      slots_[2 * at] = old[i];
      slots_[2 * at + 1] = old[i + 1];
    }
  }

  std::vector<std::uint64_t> slots_;  // two words per slot
  unsigned bits_ = kFirstBits;        // the table has 2^bits_ slots
  std::string longNames_;
  std::size_t count_ = 0;
};

// The scan as a state machine over pieces of text of any size: a log is read
// buffer by buffer, and no line is ever held whole.
//
// Names are looked up a few lines late: each found name's slot is fetched
// from memory while the next lines are scanned. That is invisible to the
// callbacks. The stop flag changes only inside a callback, and the lines
// scanned meanwhile did nothing that shows: when a late report sets the flag,
// those lines are taken as never read, and the scan ends as it would have
// ended at the next line's stop test.
class Scanner {
 public:
  explicit Scanner(const ScanCallbacks& callbacks)
      : callbacks_(callbacks),
        masksOf_(MaskFunctionOnce()),
        placesOf_(PlaceFunctionOnce()),
        lastBreath_(std::chrono::steady_clock::now()) {}

  // Scans the next piece; false once the scan has ended (stop or Ctrl-Z).
  bool Feed(const char* data, std::size_t size) {
    if (ended_) return false;
    std::size_t lineStart = 0;
    std::uint64_t crBefore = crBefore_ ? 1 : 0;
    if (crBefore_ && size > 0 && data[0] == '\n') lineStart = 1;
    for (std::size_t group = 0; group < size; group += kGroup) {
      const std::size_t length = std::min(kGroup, size - group);
      const std::size_t whole = length / 64;
      crBefore = masksOf_(data + group, whole, masks_, crBefore);
      std::size_t blocks = whole;
      if (length % 64 != 0) {
        // Zero bytes end no line, so a padded last block has no false ends.
        char padded[64] = {};
        std::memcpy(padded, data + group + whole * 64, length % 64);
        masksOf_(padded, 1, masks_ + whole, crBefore);
        ++blocks;
      }
      const std::size_t count = placesOf_(masks_, blocks, ends_);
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
        if (!Found(line_.Finish())) return result_;
      }
      End(ReportPending() ? ScanResult::Finished : ScanResult::Stopped);
    }
    return result_;
  }

 private:
  static constexpr std::size_t kLookAhead = 8;

  static MaskFunction MaskFunctionOnce() {
    static const MaskFunction chosen = ChooseMaskFunction();
    return chosen;
  }
  static PlaceFunction PlaceFunctionOnce() {
    static const PlaceFunction chosen = ChoosePlaceFunction();
    return chosen;
  }

  // Handles the line end (CR, LF or Ctrl-Z) at `end`; `lineStart` is where
  // the line that it ends began in this piece of `size` bytes.
  bool LineEnd(const char* data, std::size_t size, std::size_t end,
               std::size_t& lineStart) {
    const char c = data[end];
    if (inPieces_) {
      inPieces_ = false;
      line_.Feed(data, end);
      if (!Found(line_.Finish())) return false;
    } else {
      // Ctrl-Z where a line would begin is the end of the file, which is
      // tested before the stop flag.
      if (c == kCtrlZ && end == lineStart) return EndOfText();
      if (StopIsRequested()) return End(ScanResult::Stopped);
      lineAfterPending_ = true;
      const std::size_t length = end - lineStart;
      // Most lines fail here, at one byte in a fixed place.
      if (length > kStampLength && data[lineStart + kStampLength] == '[' &&
          !Found(NameInLine(std::string_view(data + lineStart, length)))) {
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

  // A line (already past its stop test) gave this name, or none. False when
  // the scan has ended.
  bool Found(std::optional<std::string_view> name) {
    if (!name) return true;
    const NameKey key = ReportedNames::Key(*name);
    reported_.Prefetch(key);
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
    const NameKey& key = pending_[pendingFirst_];
    pendingFirst_ = (pendingFirst_ + 1) % kLookAhead;
    --pendingCount_;
    if (!reported_.Insert(key) || !callbacks_.onName) return true;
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
  const MaskFunction masksOf_;
  const PlaceFunction placesOf_;
  std::uint64_t masks_[kMasksPerGroup];
  std::uint32_t ends_[kGroup + 4];  // up to one per byte, and 4 written ahead
  bool crBefore_ = false;   // the previous piece ended with CR
  bool inPieces_ = false;   // a line begun in an earlier piece goes on
  LineInPieces line_;
  bool ended_ = false;
  ScanResult result_ = ScanResult::Finished;
  ReportedNames reported_;
  NameKey pending_[kLookAhead];  // a ring of names not yet looked up
  std::size_t pendingFirst_ = 0;
  std::size_t pendingCount_ = 0;
  bool lineAfterPending_ = false;  // a line was read after the newest of them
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
