// What keeping the sightings costs, on a generated chat log:
//
//   sightings_bench LOG WORKDIR
//
// 1. the build's scan of LOG without sightings against the same scan keeping
//    them, by turns, five of each: medians and their ratio; then what the
//    build leaves to the writer's thread: putting the sightings together and
//    storing them into an empty database (the first reading);
// 2. the database's size after the first reading, and how many players;
// 3. a copy of LOG in WORKDIR read once, then 10 MiB of LOG's first lines
//    appended to it, and the update that reads what it gained;
// 4. reading the server's players from the database and making them ready
//    for the window (what the player info dialog waits for when nothing new
//    was written);
// 5. the peak memory of each scan, each run in a process of its own.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gamefiles/chatlog.h"
#include "gamefiles/seenplayers.h"
#include "gamefiles/sightingsread.h"
#include "gamefiles/sightingstore.h"
#include "gamefiles/sightingupdate.h"
#include "platform/filelook.h"

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Processor time of the whole process (every thread), in seconds: on a
// loaded machine it says more than the wall time.
double ProcessorSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct Took {
  double wall;
  double processor;
};

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The build's scan: names into a counter, the window's turns doing nothing.
gamefiles::ScanCallbacks BuildCallbacks(long long& names) {
  gamefiles::ScanCallbacks callbacks;
  callbacks.onNames = [&names](std::vector<std::string> found) {
    names += static_cast<long long>(found.size());
  };
  callbacks.breathe = [] {};
  return callbacks;
}

Took ScanPlain(const std::string& log) {
  long long names = 0;
  const double processor = ProcessorSeconds();
  const auto start = Clock::now();
  gamefiles::ScanChatLog(log, BuildCallbacks(names));
  return {Since(start), ProcessorSeconds() - processor};
}

// The build's scan keeping sightings, as the window runs it: the names out,
// the sightings left to be put together and stored after it, in a new
// database. `assembled`, `stored`: what those two took.
Took ScanKeeping(const std::string& log, const std::string& db, std::size_t* players = nullptr,
                 Took* assembled = nullptr, Took* stored = nullptr) {
  std::filesystem::remove(db);
  long long names = 0;
  const double processor = ProcessorSeconds();
  const auto start = Clock::now();
  const platform::FileLook before = platform::LookAtFile(log);
  gamefiles::SightingsRequest request;
  request.later = true;
  gamefiles::ScanCallbacks callbacks = BuildCallbacks(names);
  callbacks.sightings = &request;
  gamefiles::ScanChatLog(log, callbacks);
  const Took scan = {Since(start), ProcessorSeconds() - processor};

  const double assemblyProcessor = ProcessorSeconds();
  const auto assemblyStart = Clock::now();
  const gamefiles::LogSightings read = request.pending->Assemble(true);
  request.pending.reset();
  if (assembled) *assembled = {Since(assemblyStart), ProcessorSeconds() - assemblyProcessor};
  const double storeProcessor = ProcessorSeconds();
  const auto storeStart = Clock::now();
  gamefiles::SightingStore::OpenResult opened = gamefiles::SightingStore::Open(db);
  gamefiles::StoreWholeReading(*opened.store, "bench", {"Reader", log}, before, read);
  if (stored) *stored = {Since(storeStart), ProcessorSeconds() - storeProcessor};
  if (players) *players = read.players.size();
  return scan;
}

// Peak resident memory in KiB of `work` run in a child process.
template <class Work>
long PeakKiB(Work work) {
  const pid_t child = fork();
  if (child == 0) {
    work();
    _exit(0);
  }
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: sightings_bench LOG WORKDIR\n");
    return 2;
  }
  const std::string log = argv[1];
  const std::string work = argv[2];
  std::filesystem::create_directories(work);
  const std::string db = work + "/sightings.db";

  std::vector<double> plain, keeping, plainCpu, keepingCpu, assembly, assemblyCpu, store,
      storeCpu, ratios;
  std::size_t players = 0;
  for (int i = 0; i < 5; ++i) {
    const Took p = ScanPlain(log);
    Took a, s;
    const Took k = ScanKeeping(log, db, &players, &a, &s);
    plain.push_back(p.wall);
    plainCpu.push_back(p.processor);
    keeping.push_back(k.wall);
    keepingCpu.push_back(k.processor);
    ratios.push_back(k.wall / p.wall);
    assembly.push_back(a.wall);
    assemblyCpu.push_back(a.processor);
    store.push_back(s.wall);
    storeCpu.push_back(s.processor);
  }
  std::printf("build scan, wall: %.3f s without sightings, %.3f s keeping them; ratio %.3f "
              "(median of pairs %.3f)\n",
              Median(plain), Median(keeping), Median(keeping) / Median(plain), Median(ratios));
  std::printf("build scan, processor: %.3f s without, %.3f s keeping them; ratio %.3f\n",
              Median(plainCpu), Median(keepingCpu), Median(keepingCpu) / Median(plainCpu));
  std::printf("after the build: put together %.1f ms (processor %.1f ms), stored into an empty "
              "database %.1f ms (processor %.1f ms)\n",
              Median(assembly) * 1000, Median(assemblyCpu) * 1000, Median(store) * 1000,
              Median(storeCpu) * 1000);
  std::printf("database: %ju bytes for %zu players of one log\n",
              static_cast<std::uintmax_t>(std::filesystem::file_size(db)), players);

  // The update after 10 MiB more.
  const std::string copy = work + "/eqlog_Reader_bench.txt";
  std::filesystem::copy_file(log, copy, std::filesystem::copy_options::overwrite_existing);
  std::filesystem::remove(db);
  gamefiles::SightingStore::OpenResult opened = gamefiles::SightingStore::Open(db);
  gamefiles::ScanCallbacks none;
  gamefiles::UpdateSightings(*opened.store, "bench", {{"Reader", copy}}, none, nullptr);
  {
    std::ifstream in(log, std::ios::binary);
    std::string more(10u << 20, '\0');
    in.read(more.data(), static_cast<std::streamsize>(more.size()));
    more.resize(more.rfind('\n') + 1);
    std::ofstream out(copy, std::ios::binary | std::ios::app);
    out.write(more.data(), static_cast<std::streamsize>(more.size()));
  }
  auto start = Clock::now();
  gamefiles::UpdateSightings(*opened.store, "bench", {{"Reader", copy}}, none, nullptr);
  std::printf("update after 10 MiB appended: %.1f ms\n", Since(start) * 1000);
  start = Clock::now();
  gamefiles::UpdateSightings(*opened.store, "bench", {{"Reader", copy}}, none, nullptr);
  const double look = Since(start);
  start = Clock::now();
  gamefiles::SeenPlayers seen;
  seen.Assign(opened.store->PlayersOf("bench"));
  std::printf("nothing new: look %.1f ms; %zu players read and made ready %.1f ms\n", look * 1000,
              seen.Count(), Since(start) * 1000);
  std::filesystem::remove(copy);

  const long plainKiB = PeakKiB([&] { ScanPlain(log); });
  const long keepingKiB = PeakKiB([&] { ScanKeeping(log, db); });
  std::printf("peak memory: %ld KiB without sightings, %ld KiB keeping them (+%ld KiB)\n",
              plainKiB, keepingKiB, keepingKiB - plainKiB);
  return 0;
}
