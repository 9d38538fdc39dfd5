// What a step of the lists' history costs, as the window makes one: the
// list writes down what a command does to it, and the step is taken back
// and made again on the list. For one name removed and for an import of 100
// names, on lists of 100 (a character), 20,000 and 200,000 names: the
// command alone, the command written down, and the step undone and redone,
// with the ratios between sizes. A step holds the names it changed, never a
// copy of the list.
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
  double bare;      // the command alone
  double recorded;  // the command, written down as a step
  double undoRedo;  // the step taken back and made again
  size_t kept;      // names the step holds
};

template <class Command>
Times Measure(size_t size, const Command& command) {
  std::vector<std::string> names = DistinctNames(size + 100, size);
  const std::vector<std::string> extra(names.end() - 100, names.end());
  names.resize(size);
  gamefiles::NameList list;
  list.AddMany(names);
  const int rounds = size >= 200000 ? 10 : size >= 20000 ? 50 : 2000;
  using Clock = std::chrono::steady_clock;
  const auto seconds = [](Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
  };
  Times t{0, 0, 0, 0};
  for (int r = 0; r < rounds; ++r) {
    gamefiles::NameList copy = list;
    auto start = Clock::now();
    command(copy, extra);
    auto done = Clock::now();

    gamefiles::ListChange change;
    auto recordStart = Clock::now();
    list.RecordInto(&change);
    command(list, extra);
    list.RecordInto(nullptr);
    auto recorded = Clock::now();
    Make(list, change.Inverse());
    Make(list, change.Steps());
    auto redone = Clock::now();
    Make(list, change.Inverse());  // as it was for the next round
    t.bare += seconds(start, done);
    t.recorded += seconds(recordStart, recorded);
    t.undoRedo += seconds(recorded, redone);
    t.kept = change.Steps().size();
  }
  t.bare /= rounds;
  t.recorded /= rounds;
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
      std::printf("  %7zu names: command %8.3f ms, written down %8.3f ms, undone and redone %8.3f ms,"
                  " %zu names kept",
                  size, t.bare * 1e3, t.recorded * 1e3, t.undoRedo * 1e3, t.kept);
      if (previous.recorded > 0)
        std::printf(" (x%.1f, x%.1f)", t.recorded / previous.recorded,
                    t.undoRedo / previous.undoRedo);
      std::printf("\n");
      previous = t;
    }
  }
}
