// Times the chat-log scan over a file, as the import-list build runs it (a
// stop flag and a window callback that does nothing).
//
//   scan_bench [--sightings] FILE [SEARCH [THREADS]]
// prints "seconds=S names=N breaths=B longest-gap=G", G the longest time
// between two breaths (or from the start to the first). SEARCH names a
// line-end search (Avx2, Sse2, Scalar, or "-" for the fastest); THREADS the
// scanning threads (default: one per usable processor, at most two). With
// --sightings the scan also keeps what the listings tell of each player, as
// the build does, and prints how many players it holds.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "gamefiles/chatlog.h"
#include "gamefiles/lineend.h"

int main(int argc, char** argv) {
  const bool sightings = argc > 1 && argv[1] == std::string("--sightings");
  if (sightings) {
    --argc;
    ++argv;
  }
  if (argc < 2 || argc > 4) {
    std::fprintf(stderr, "usage: scan_bench [--sightings] FILE [SEARCH [THREADS]]\n");
    return 2;
  }
  const gamefiles::LineEndSearch* search = &gamefiles::LineEndSearches()[0];
  if (argc >= 3 && argv[2] != std::string("-")) {
    search = nullptr;
    for (const gamefiles::LineEndSearch& s : gamefiles::LineEndSearches()) {
      if (argv[2] == std::string(s.name)) search = &s;
    }
    if (!search) {
      std::fprintf(stderr, "scan_bench: this build has no search %s\n", argv[2]);
      return 2;
    }
  }
  bool stop = false;
  long long names = 0;
  long long breaths = 0;
  gamefiles::ScanCallbacks callbacks;
  callbacks.onNames = [&](std::vector<std::string> found) {
    names += static_cast<long long>(found.size());
  };
  // The longest time between two breaths: how long a window would wait.
  std::chrono::steady_clock::time_point lastBreath;
  std::chrono::duration<double> longestGap{0};
  callbacks.breathe = [&] {
    ++breaths;
    const auto now = std::chrono::steady_clock::now();
    longestGap = std::max<std::chrono::duration<double>>(longestGap, now - lastBreath);
    lastBreath = now;
  };
  callbacks.stopRequested = &stop;
  if (argc == 4) callbacks.threads = static_cast<unsigned>(std::atoi(argv[3]));
  gamefiles::SightingsRequest request;
  if (sightings) callbacks.sightings = &request;

  const auto start = std::chrono::steady_clock::now();
  lastBreath = start;
  const auto result = gamefiles::ScanChatLog(argv[1], callbacks, *search);
  const std::chrono::duration<double> took =
      std::chrono::steady_clock::now() - start;
  if (result == gamefiles::ScanResult::NotOpened) {
    std::fprintf(stderr, "scan_bench: cannot open %s\n", argv[1]);
    return 1;
  }
  std::printf("seconds=%.3f names=%lld breaths=%lld longest-gap=%.1fms", took.count(), names,
              breaths, longestGap.count() * 1000);
  if (sightings) std::printf(" players=%zu", request.result.players.size());
  std::printf("\n");
  return 0;
}
