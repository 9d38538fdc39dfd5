#include "gamefiles/lineend.h"

#include <bit>
#include <cstring>
#include <vector>

// x86-64 always has SSE2; AVX2 is used where the processor has it. With it
// the whole scan of a 1 GiB generated log takes about 11% less time than
// with SSE2 (0.50 s against 0.56 s, bench/scan_bench), since finding line
// ends is a third of the scan.
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__SSE2__) && defined(__GNUC__)
#include <immintrin.h>
#define PALVANE_LINE_ENDS_AVX2 1
#endif

namespace gamefiles {

namespace {

// The line ends of one 64-byte block: bit i is set when byte i ends a line.
// `crBefore` tells whether the byte before the block is a CR.
using BlockFunction = std::uint64_t (*)(const char* block, bool crBefore);

// The line ends among 64 bytes from the masks of their CR, LF and Ctrl-Z
// bytes: an LF ends a line unless a CR stands right before it.
inline std::uint64_t Ends(std::uint64_t cr, std::uint64_t lf, std::uint64_t sub,
                          bool crBefore) {
  return cr | sub | (lf & ~((cr << 1) | std::uint64_t{crBefore}));
}

std::uint64_t BlockScalar(const char* p, bool crBefore) {
  std::uint64_t ends = 0;
  bool afterCr = crBefore;
  for (unsigned i = 0; i < 64; ++i) {
    const char c = p[i];
    if (c == '\r' || c == kCtrlZ || (c == '\n' && !afterCr)) {
      ends |= std::uint64_t{1} << i;
    }
    afterCr = c == '\r';
  }
  return ends;
}

#if defined(__SSE2__)
// Sixteen bytes at a time: one compare per kind of byte, the rule itself
// worked out on the 64-bit masks.
std::uint64_t BlockSse2(const char* p, bool crBefore) {
  const __m128i crs = _mm_set1_epi8('\r');
  const __m128i lfs = _mm_set1_epi8('\n');
  const __m128i subs = _mm_set1_epi8(kCtrlZ);
  std::uint64_t cr = 0, lf = 0, sub = 0;
  for (unsigned k = 0; k < 4; ++k) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
    const auto mask = [&](__m128i of) {
      return std::uint64_t{static_cast<std::uint16_t>(
                 _mm_movemask_epi8(_mm_cmpeq_epi8(v, of)))}
             << (16 * k);
    };
    cr |= mask(crs);
    lf |= mask(lfs);
    sub |= mask(subs);
  }
  return Ends(cr, lf, sub, crBefore);
}
#endif

#if defined(PALVANE_LINE_ENDS_AVX2)
// The 64-bit mask of the bytes equal to `c` among `lo` and `hi`.
[[gnu::target("avx2"), gnu::always_inline]] inline std::uint64_t MaskAvx2(
    const __m256i& lo, const __m256i& hi, char c) {
  const __m256i of = _mm256_set1_epi8(c);
  const auto low = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(lo, of)));
  const auto high = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(hi, of)));
  return std::uint64_t{low} | (std::uint64_t{high} << 32);
}

[[gnu::target("avx2")]] inline std::uint64_t BlockAvx2(const char* p, bool crBefore) {
  const __m256i lo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  const __m256i hi = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
  return Ends(MaskAvx2(lo, hi, '\r'), MaskAvx2(lo, hi, '\n'), MaskAvx2(lo, hi, kCtrlZ),
              crBefore);
}
#endif

// Always inlined, so that in FindAvx2 the whole search is compiled for AVX2
// and the block function goes inline.
template <BlockFunction endsOf>
[[gnu::always_inline]] inline std::size_t Find(const char* p, std::size_t size,
                                               bool& crBefore, std::uint32_t* ends) {
  std::size_t count = 0;
  const auto add = [&](std::uint64_t mask, std::size_t base) {
    for (; mask != 0; mask &= mask - 1) {
      ends[count++] = static_cast<std::uint32_t>(base + std::countr_zero(mask));
    }
  };
  bool cr = crBefore;
  std::size_t at = 0;
  for (; at + 64 <= size; at += 64) {
    // Four places are written whatever the block holds, so that while lines
    // are longer than 16 bytes no branch depends on the text. The extra ones
    // lie below `at + 64`, within the room for `size` offsets, and later
    // places overwrite them.
    std::uint64_t mask = endsOf(p + at, cr);
    for (unsigned i = 0; i < 4; ++i) {
      ends[count] = static_cast<std::uint32_t>(at + std::countr_zero(mask));
      count += mask != 0;
      mask &= mask - 1;
    }
    add(mask, at);
    cr = p[at + 63] == '\r';
  }
  if (at < size) {
    // Zero bytes end no line, so a padded last block has no false ends.
    char padded[64] = {};
    std::memcpy(padded, p + at, size - at);
    add(endsOf(padded, cr), at);
  }
  if (size > 0) crBefore = p[size - 1] == '\r';
  return count;
}

#if defined(PALVANE_LINE_ENDS_AVX2)
[[gnu::target("avx2")]] std::size_t FindAvx2(const char* p, std::size_t size,
                                            bool& crBefore, std::uint32_t* ends) {
  return Find<BlockAvx2>(p, size, crBefore, ends);
}
#endif

std::vector<LineEndSearch> SearchesOfThisProcessor() {
  std::vector<LineEndSearch> searches;
#if defined(PALVANE_LINE_ENDS_AVX2)
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2")) searches.push_back({"Avx2", FindAvx2});
#endif
#if defined(__SSE2__)
  searches.push_back({"Sse2", Find<BlockSse2>});
#endif
  searches.push_back({"Scalar", Find<BlockScalar>});
  return searches;
}

}  // namespace

std::span<const LineEndSearch> LineEndSearches() {
  static const std::vector<LineEndSearch> searches = SearchesOfThisProcessor();
  return searches;
}

}  // namespace gamefiles
