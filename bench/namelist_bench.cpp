// Adds 20,000 and 200,000 distinct names to a name list the way a build does
// (batches of 1,000 as a chat-log scan hands them over, and one batch as a
// known-players section does) and prints the times and their ratio. Growth
// like N log N gives a ratio near 12 for ten times the names.
//
//   namelist_bench
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

#include "gamefiles/namelist.h"

namespace {

std::vector<std::string> DistinctNames(size_t count) {
  std::mt19937_64 rng(42);
  std::unordered_set<std::string> lower;
  std::vector<std::string> names;
  names.reserve(count);
  while (names.size() < count) {
    std::string name;
    const size_t length = 4 + rng() % 9;
    for (size_t i = 0; i < length; ++i) {
      name += static_cast<char>('a' + rng() % 26);
    }
    if (!lower.insert(name).second) continue;
    name[0] = static_cast<char>(name[0] - 'a' + 'A');
    names.push_back(name);
  }
  return names;
}

double AddInBatches(const std::vector<std::string>& all, size_t count,
                    size_t batchSize) {
  gamefiles::NameList list;
  const auto start = std::chrono::steady_clock::now();
  for (size_t at = 0; at < count; at += batchSize) {
    const size_t end = std::min(count, at + batchSize);
    list.AddMany(std::vector<std::string>(all.begin() + at, all.begin() + end));
  }
  const std::chrono::duration<double> took =
      std::chrono::steady_clock::now() - start;
  if (static_cast<size_t>(list.Count()) != count) {
    std::fprintf(stderr, "namelist_bench: %d names held, %zu added\n",
                 list.Count(), count);
  }
  return took.count();
}

}  // namespace

int main() {
  const size_t small = 20000, large = 200000;
  const std::vector<std::string> names = DistinctNames(large);
  const double nlogn = (large * std::log2(double(large))) /
                       (small * std::log2(double(small)));
  for (const size_t batch : {size_t{1000}, large}) {
    double best[2] = {1e9, 1e9};
    for (int round = 0; round < 3; ++round) {
      best[0] = std::min(best[0], AddInBatches(names, small, batch));
      best[1] = std::min(best[1], AddInBatches(names, large, batch));
    }
    std::printf(
        "batches of %zu: %zu names %.3f s, %zu names %.3f s, ratio %.1f "
        "(N log N: %.1f, N^2: 100)\n",
        std::min(batch, large), small, best[0], large, best[1],
        best[1] / best[0], nlogn);
  }
  return 0;
}
