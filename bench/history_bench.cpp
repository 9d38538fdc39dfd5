// What a step of the lists' history costs, as the window makes one: the
// names of the list before and after a command, the change between them,
// and taking the step back and making it again on the list. For one name
// removed and for an import of 100 names, on lists of 100 (a character),
// 20,000 and 200,000 names, with the ratios between sizes (near 10 for ten
// times the names: linear, a sort would be more).
//
//   history_bench
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

#include "gamefiles/listchange.h"
#include "gamefiles/namelist.h"

namespace {

std::vector<std::string> DistinctNames(size_t count, uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::unordered_set<std::string> seen;
  std::vector<std::string> names;
  while (names.size() < count) {
    std::string name(5 + rng() % 8, 'a');
    for (char& c : name) c = static_cast<char>('a' + rng() % 26);
    name[0] = static_cast<char>(name[0] - 'a' + 'A');
    if (seen.insert(name).second) names.push_back(name);
  }
  return names;
}

void Make(gamefiles::NameList& list, const std::vector<gamefiles::ListChange::Step>& steps) {
  for (const auto& step : steps) {
    const int at = gamefiles::StepIndex(list, step);
    if (at < 0) continue;
    if (step.insert)
      list.InsertAt(at, step.name);
    else
      list.Remove(at);
  }
}

struct Times {
  double record;  // names before and after, and the change between them
  double undoRedo;
  size_t kept;    // names the step holds
};

template <class Command>
Times Measure(size_t size, const Command& command) {
  std::vector<std::string> names = DistinctNames(size + 100, size);
  const std::vector<std::string> extra(names.end() - 100, names.end());
  names.resize(size);
  gamefiles::NameList list;
  list.AddMany(names);
  const int rounds = size >= 200000 ? 5 : size >= 20000 ? 20 : 2000;
  Times t{0, 0, 0};
  for (int r = 0; r < rounds; ++r) {
    auto start = std::chrono::steady_clock::now();
    const std::vector<std::string> before = list.Names();
    command(list, extra);
    const gamefiles::ListChange change = gamefiles::ListChange::Between(before, list.Names());
    auto mid = std::chrono::steady_clock::now();
    Make(list, change.Inverse());
    Make(list, change.Steps());
    Make(list, change.Inverse());  // back as it was for the next round
    auto end = std::chrono::steady_clock::now();
    t.record += std::chrono::duration<double>(mid - start).count();
    t.undoRedo += std::chrono::duration<double>(end - mid).count() * 2 / 3;
    t.kept = change.Steps().size();
  }
  t.record /= rounds;
  t.undoRedo /= rounds;
  return t;
}

}  // namespace

int main() {
  const size_t sizes[] = {100, 20000, 200000};
  const struct {
    const char* what;
    void (*command)(gamefiles::NameList&, const std::vector<std::string>&);
  } commands[] = {
      {"remove one name", [](gamefiles::NameList& l, const std::vector<std::string>&) {
         l.Remove(l.Count() / 2);
       }},
      {"import 100 names", [](gamefiles::NameList& l, const std::vector<std::string>& extra) {
         for (const std::string& name : extra) l.Add(name);
       }},
  };
  for (const auto& c : commands) {
    std::printf("%s:\n", c.what);
    Times previous{};
    for (size_t size : sizes) {
      const Times t = Measure(size, c.command);
      std::printf("  %7zu names: step made %9.3f ms, undone and redone %8.3f ms, %zu names kept",
                  size, t.record * 1e3, t.undoRedo * 1e3, t.kept);
      if (previous.record > 0)
        std::printf(" (x%.1f, x%.1f)", t.record / previous.record, t.undoRedo / previous.undoRedo);
      std::printf("\n");
      previous = t;
    }
  }
}
