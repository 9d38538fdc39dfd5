#include "gamefiles/lineend.h"

#include <bit>
#include <cstring>

// x86-64 always has SSE2. The AVX2 search of earlier versions was dropped to
// keep one vector path without a processor test; with it the whole scan of a
// 1 GiB generated log took about 7% less time (bench/run_scan.sh).
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace gamefiles {

namespace {

// The line ends of one 64-byte block: bit i is set when byte i ends a line.
// `crBefore` tells whether the byte before the block is a CR.
using BlockFunction = std::uint64_t (*)(const char* block, bool crBefore);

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
// Sixteen bytes at a time, the rule worked out in the vector registers so
// that each sixteen bytes take one movemask.
std::uint64_t BlockSse2(const char* p, bool crBefore) {
  const __m128i crs = _mm_set1_epi8('\r');
  const __m128i lfs = _mm_set1_epi8('\n');
  const __m128i subs = _mm_set1_epi8(kCtrlZ);
  // The CR bytes of the sixteen bytes before; only the last one is used.
  __m128i crPrev = _mm_slli_si128(_mm_cvtsi32_si128(crBefore ? 0xFF : 0), 15);
  std::uint64_t ends = 0;
  for (unsigned k = 0; k < 4; ++k) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
    const __m128i cr = _mm_cmpeq_epi8(v, crs);
    const __m128i afterCr =
        _mm_or_si128(_mm_slli_si128(cr, 1), _mm_srli_si128(crPrev, 15));
    const __m128i here =
        _mm_or_si128(_mm_or_si128(cr, _mm_cmpeq_epi8(v, subs)),
                     _mm_andnot_si128(afterCr, _mm_cmpeq_epi8(v, lfs)));
    ends |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(here))}
            << (16 * k);
    crPrev = cr;
  }
  return ends;
}
#endif

template <BlockFunction endsOf>
std::size_t Find(const char* p, std::size_t size, bool& crBefore,
                 std::uint32_t* ends) {
  std::size_t count = 0;
  const auto add = [&](std::uint64_t mask, std::size_t base) {
    for (; mask != 0; mask &= mask - 1) {
      ends[count++] = static_cast<std::uint32_t>(base + std::countr_zero(mask));
    }
  };
  bool cr = crBefore;
  std::size_t at = 0;
  for (; at + 64 <= size; at += 64) {
    add(endsOf(p + at, cr), at);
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

constexpr LineEndSearch kSearches[] = {
#if defined(__SSE2__)
    {"Sse2", Find<BlockSse2>},
#endif
    {"Scalar", Find<BlockScalar>},
};

}  // namespace

std::span<const LineEndSearch> LineEndSearches() { return kSearches; }

}  // namespace gamefiles
