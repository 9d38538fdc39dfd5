#pragma once
// Where lines end in a chat log: at a CR, at an LF that does not directly
// follow a CR (the LF of CR LF belongs to the CR's line end), and at Ctrl-Z,
// which ends the file. The scanner asks for the line ends of a group of
// bytes at a time; every search gives the same answer, some faster.
#include <cstddef>
#include <cstdint>
#include <span>

namespace gamefiles {

// The most bytes one call looks at.
constexpr std::size_t kLineEndGroup = 4096;

// Ends the file, and so the line it stands in.
constexpr char kCtrlZ = '\x1a';

struct LineEndSearch {
  const char* name;
  // Writes the offsets of the line ends among the `size` bytes at `p` (at
  // most kLineEndGroup) to `ends`, in order, and gives their number. `ends`
  // needs room for `size` offsets. `crBefore` tells whether the byte before
  // `p` is a CR (an LF at p[0] then ends no line); it is set to whether the
  // last byte is one.
  std::size_t (*find)(const char* p, std::size_t size, bool& crBefore,
                      std::uint32_t* ends);
};

// The searches this build and processor can run, fastest first: scans use
// the first. The others serve processors without its instructions, and are
// tested here.
std::span<const LineEndSearch> LineEndSearches();

}  // namespace gamefiles
