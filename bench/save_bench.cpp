// What keeping a player's data costs a save: a server of 40 characters with
// full lists (100 friends, 100 ignored each), saved
//   plain:  the 40 files written, as a save did before backups and merging;
//   saved:  the whole save sequence: each file read whole (at once, as the
//           game last wrote it long ago), compared with what was loaded,
//           kept in a backup save, checked to be still what was read and
//           replaced, and the backups pruned;
//   merged: the same with every file changed on disk meanwhile, so the
//           user's changes are merged into what they hold.
// Prints the median of each over several rounds and the extra time as a
// share of the plain save. Also times the look for the running game over
// this machine's processes, and the look for a program writing a list file
// (asked before and after each replacement) while none does, against the
// saved figure: what a save would pay for asking it of every file twice.
//
//   save_bench [ROUNDS]
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>
#include <ctime>

#include "gamefiles/backups.h"
#include "gamefiles/gameprocess.h"
#include "gamefiles/listfile.h"
#include "gamefiles/listsave.h"
#include "gamefiles/listwrite.h"
#include "platform/openwriters.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
constexpr int kCharacters = 40;

std::vector<std::string> Names(const std::string& prefix, int from) {
  std::vector<std::string> names;
  for (int i = 0; i < 100; ++i) names.push_back(prefix + std::to_string(1000 + from + i));
  return names;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double CpuMillis() {
  timespec ts;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// Wall time and this process's processor time (user and system), which the
// disk's flushes and other processes' load leave out.
struct Time {
  double wall, cpu;
};

template <class F>
Time Measure(F&& f) {
  const auto start = Clock::now();
  const double cpu = CpuMillis();
  f();
  return {std::chrono::duration<double, std::milli>(Clock::now() - start).count(),
          CpuMillis() - cpu};
}

Time Median(const std::vector<Time>& v) {
  std::vector<double> wall, cpu;
  for (const Time& t : v) {
    wall.push_back(t.wall);
    cpu.push_back(t.cpu);
  }
  return {Median(wall), Median(cpu)};
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 15;
  const fs::path root = fs::temp_directory_path() / ("save_bench_" + std::to_string(getpid()));
  const std::string game = (root / "game").string() + "/";
  fs::create_directories(game);

  std::vector<std::string> files;
  gamefiles::LoadedLists loaded;
  const gamefiles::ListNames shown{Names("Friend", 0), Names("Ignored", 0)};
  // Files the game last wrote long ago: a save reads them at once.
  const auto age = [&] {
    for (const std::string& f : files)
      fs::last_write_time(game + f, fs::file_time_type::clock::now() - std::chrono::hours(1));
  };
  for (int c = 0; c < kCharacters; ++c) {
    files.push_back("Char" + std::to_string(c) + "_zeta.ini");
    gamefiles::WriteListFile(game + files.back(), shown.friends, shown.ignored);
    loaded[files.back()] = gamefiles::LoadedFrom(gamefiles::ReadListFileState(game, files.back()));
  }
  gamefiles::WriteJob job;
  job.gameDir = game;
  job.fileNames = files;
  job.backupRoot = (root / "backups").string();
  job.label = "zeta all characters";
  job.plan = [&](const std::vector<gamefiles::ListFileState>& states, const gamefiles::LoadedLists&) {
    const gamefiles::SavePlan plan = gamefiles::PlanSave(loaded, shown, states);
    gamefiles::WritePlan write;
    for (size_t i = 0; i < states.size(); ++i) write.writes.push_back({i, plan.lists});
    return write;
  };

  std::vector<Time> plain, kept, merged;
  for (int r = 0; r < rounds; ++r) {
    plain.push_back(Measure([&] {
      for (const std::string& f : files) gamefiles::WriteListFile(game + f, shown.friends, shown.ignored);
    }));
    for (bool changed : {false, true}) {
      // The game rewrote every file: one friend gone, one new. Unchanged, the
      // files still differ from the shown lists by one name, so every file
      // is written.
      std::vector<std::string> theirs = Names("Friend", 1);
      if (!changed) theirs = Names("Friend", 0), theirs.back() = "Other";
      for (const std::string& f : files) gamefiles::WriteListFile(game + f, theirs, shown.ignored);
      for (const std::string& f : files)
        if (!changed) loaded[f] = gamefiles::LoadedFrom(gamefiles::ReadListFileState(game, f));
      age();
      const Time t = Measure([&] { (void)gamefiles::RunListWrite(job, {}); });
      (changed ? merged : kept).push_back(t);
      for (const std::string& f : files)
        loaded[f] = gamefiles::LoadedFrom(gamefiles::ReadListFileState(game, f));
    }
  }
  const Time p = Median(plain), k = Median(kept), m = Median(merged);
  std::printf("server save, %d characters, 100+100 names each, median of %d rounds:\n",
              kCharacters, rounds);
  std::printf("                   wall            processor\n");
  std::printf("  plain write   %8.2f ms        %7.2f ms\n", p.wall, p.cpu);
  std::printf("  saved         %8.2f ms (+%2.0f%%) %7.2f ms (+%.0f%%)\n", k.wall,
              100 * (k.wall - p.wall) / p.wall, k.cpu, 100 * (k.cpu - p.cpu) / p.cpu);
  std::printf("  merged        %8.2f ms (+%2.0f%%) %7.2f ms (+%.0f%%)\n", m.wall,
              100 * (m.wall - p.wall) / p.wall, m.cpu, 100 * (m.cpu - p.cpu) / p.cpu);

  std::vector<Time> look;
  int processes = 0;
  for (const auto& entry : fs::directory_iterator("/proc"))
    if (std::isdigit(static_cast<unsigned char>(entry.path().filename().string()[0]))) ++processes;
  for (int r = 0; r < 200; ++r) look.push_back(Measure([] { (void)gamefiles::IsGameRunning(); }));
  const Time l = Median(look);
  std::printf("look for the running game over %d processes: median %.3f ms wall, %.3f ms processor\n",
              processes, l.wall, l.cpu);

  // Every descriptor of every process this one may look at is compared.
  int descriptors = 0;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    std::error_code unreadable;
    for (const auto& fd : fs::directory_iterator(entry.path() / "fd", unreadable)) {
      (void)fd;
      ++descriptors;
    }
  }
  // A save looks twice, each time for all its files at once: before it
  // writes them and after. Timed here alone, against the save above that
  // includes it.
  std::vector<std::string> paths;
  for (const std::string& f : files) paths.push_back(game + f);
  std::vector<Time> check, single;
  bool quiet = true;
  for (int r = 0; r < rounds; ++r) {
    check.push_back(Measure([&] {
      for (int look = 0; look < 2; ++look)
        for (platform::OpenWriters w : platform::WritersOfEach(paths))
          quiet = w == platform::OpenWriters::None && quiet;
    }));
    single.push_back(Measure([&] { (void)platform::WritersOf(paths.front()); }));
  }
  const Time w = Median(check), one = Median(single);
  std::printf("writer check, nobody writing%s, %d descriptors readable: one file %.2f ms wall;\n"
              "  a save's two looks at all %d files: %.2f ms wall, %.2f ms processor "
              "(%.1f%% of the save's wall, %.1f%% of its processor)\n",
              quiet ? "" : " (SOMETHING WROTE)", descriptors, one.wall, kCharacters, w.wall, w.cpu,
              100 * w.wall / k.wall, 100 * w.cpu / k.cpu);
  fs::remove_all(root);
  return 0;
}
