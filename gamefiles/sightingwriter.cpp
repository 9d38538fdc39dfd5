/*
 * Jobs queue up under the mutex and one background thread takes them in order, ending once none
 * are left; a later job starts a fresh thread. Assembling and storing run with the mutex released,
 * so jobs can be added while a log is being stored. Failures become texts that Wait hands over.
 */
#include "gamefiles/sightingwriter.h"

#include <exception>
#include <utility>

#include "platform/threads.h"

namespace gamefiles {

SightingWriter::SightingWriter(SightingStore& store) : store_(store) {}

SightingWriter::~SightingWriter() { Wait(); }

void SightingWriter::Add(std::string server, CharacterLog log, platform::FileLook before,
                         std::shared_ptr<PendingSightings> pending) {
  std::unique_lock lock(mutex_);
  jobs_.push_back({std::move(server), std::move(log), std::move(before), std::move(pending)});
  // Work clears this flag under the same lock that found the queue empty, so while it is set the
  // new job is sure to be taken.
  if (working_) return;
  // The thread of earlier jobs has ended, or is about to.
  std::thread ended = std::move(thread_);
  working_ = true;
  lock.unlock();
  // Assigning to a std::thread that is still joinable would end the program.
  if (ended.joinable()) ended.join();
  thread_ = std::thread(&SightingWriter::Work, this);
}

bool SightingWriter::Idle() {
  const std::lock_guard lock(mutex_);
  return !working_;
}

std::vector<std::string> SightingWriter::Wait() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [&] { return !working_; });
  std::thread ended = std::move(thread_);
  std::vector<std::string> problems = std::exchange(problems_, {});
  lock.unlock();
  if (ended.joinable()) ended.join();
  return problems;
}

void SightingWriter::Work() {
  platform::GiveWayToTheWindow();
  std::unique_lock lock(mutex_);
  while (!jobs_.empty()) {
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    lock.unlock();
    std::string problem;
    // Caught per job, so one log's failure leaves the later ones to be stored.
    try {
      // The window's thread has its turns; this one can take both halves.
      const LogSightings read = job.pending->Assemble(true);
      job.pending.reset();  // the log is closed, the tables freed
      StoreWholeReading(store_, job.server, job.log, job.before, read);
      problem = store_.TakeNote();
    } catch (const SightingStoreError& e) {
      problem = e.what();
    } catch (const std::exception& e) {
      problem = std::string("Unable to keep the sightings of ") + job.log.path + ": " + e.what();
    }
    lock.lock();
    if (!problem.empty()) problems_.push_back(std::move(problem));
  }
  working_ = false;
  lock.unlock();
  idle_.notify_all();
}

}  // namespace gamefiles
