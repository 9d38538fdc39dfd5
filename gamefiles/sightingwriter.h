#pragma once
// A build's readings of whole logs, put together and stored on a thread of
// the writer's own, one after another, so that the build does not wait for
// them: its names are out as soon as its scans are.
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "gamefiles/sightingsread.h"
#include "gamefiles/sightingstore.h"
#include "gamefiles/sightingupdate.h"
#include "platform/filelook.h"

namespace gamefiles {

class SightingWriter {
 public:
  // The writer's thread uses `store` while it works: its owner waits for
  // it (Wait) before using the store itself.
  explicit SightingWriter(SightingStore& store);
  // Finishes the work given first.
  ~SightingWriter();
  SightingWriter(const SightingWriter&) = delete;
  SightingWriter& operator=(const SightingWriter&) = delete;

  // Puts together and stores `pending`, a scan of the whole log `log` of
  // `server` begun after the look `before`.
  void Add(std::string server, CharacterLog log, platform::FileLook before,
           std::shared_ptr<PendingSightings> pending);

  // Whether everything given is stored.
  bool Idle();
  // Waits until it is; then gives the problems met meanwhile (words for the
  // user), each once.
  std::vector<std::string> Wait();

 private:
  struct Job {
    std::string server;
    CharacterLog log;
    platform::FileLook before;
    std::shared_ptr<PendingSightings> pending;
  };
  void Work();

  SightingStore& store_;
  std::mutex mutex_;
  std::condition_variable idle_;
  std::deque<Job> jobs_;
  bool working_ = false;  // the thread takes jobs
  std::vector<std::string> problems_;
  std::thread thread_;  // the last one started; ends when the jobs run out
};

}  // namespace gamefiles
