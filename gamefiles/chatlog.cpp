#include "gamefiles/chatlog.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <limits>
#include <mutex>
#include <thread>
#include <utility>

#include "gamefiles/logblock.h"
#include "gamefiles/seennames.h"
#include "gamefiles/sightingsread.h"
#include "gamefiles/wholine.h"
#include "platform/files.h"
#include "platform/threads.h"

namespace gamefiles {

namespace {

// Blocks of a log file: large enough that system calls and hand-overs cost
// nothing, small enough to stay in the processor's cache while scanned.
constexpr std::size_t kFileBlock = std::size_t{1} << 20;
// Texts in memory are scanned in small blocks, so that short texts too cross
// block boundaries the way a long log does.
constexpr std::size_t kTextBlock = 4096;

// How far the threads may run ahead of the oldest block whose names the
// calling thread has not taken. The calling thread is woken only when half
// of them wait, or at the end, or for the window's turn: about 15 ms of
// scanning fits in half, so the threads seldom wait for it. Only the blocks'
// names are held, not their bytes.
constexpr std::uint64_t kBlocksAhead = 256;

using Clock = std::chrono::steady_clock;

// The blocks between the scanning threads and the calling thread, which
// takes them in file order.
class BlockQueue {
 public:
  // The next block for a scanning thread, or none once the scan is over.
  std::optional<std::uint64_t> Take() {
    std::unique_lock lock(mutex_);
    room_.wait(lock, [&] { return over_ || next_ < taken_ + kBlocksAhead; });
    if (over_ || next_ > lastBlock_) return std::nullopt;
    return next_++;
  }

  void Put(std::uint64_t index, BlockNames names) {
    bool wake;
    {
      const std::lock_guard lock(mutex_);
      // No block after one that ends the text is scanned.
      if (names.endsText) lastBlock_ = std::min(lastBlock_, index);
      slots_[index % kBlocksAhead] = std::move(names);
      ++held_;
      wake = WorthTaking();
    }
    if (wake) ready_.notify_one();
  }

  void Fail(std::exception_ptr error) {
    {
      const std::lock_guard lock(mutex_);
      if (!error_) error_ = error;
      over_ = true;
    }
    ready_.notify_one();
    room_.notify_all();
  }

  // For the calling thread: waits until the blocks are worth taking or until
  // `until`, then gives those there in file order (perhaps none). Throws
  // what a scanning thread failed with.
  std::vector<BlockNames> TakeReady(Clock::time_point until) {
    std::unique_lock lock(mutex_);
    const auto worth = [&] { return error_ || WorthTaking(); };
    if (until == Clock::time_point::max()) {
      ready_.wait(lock, worth);
    } else {
      ready_.wait_until(lock, until, worth);
    }
    if (error_) std::rethrow_exception(error_);
    std::vector<BlockNames> blocks;
    for (std::optional<BlockNames>* slot; (slot = &slots_[taken_ % kBlocksAhead])->has_value();) {
      blocks.push_back(std::move(**slot));
      slot->reset();
      ++taken_;
      --held_;
    }
    lock.unlock();
    if (!blocks.empty()) room_.notify_all();
    return blocks;
  }

  // Ends the scan: the threads take no further block and leave a line they
  // read on past its block.
  void End() {
    {
      const std::lock_guard lock(mutex_);
      over_ = true;
    }
    cancelled_.store(true, std::memory_order_relaxed);
    room_.notify_all();
  }

  const std::atomic<bool>& Cancelled() const { return cancelled_; }

 private:
  // The next block in order is there, and half the room is taken or the
  // last block is known.
  bool WorthTaking() const {
    return slots_[taken_ % kBlocksAhead].has_value() &&
           (held_ >= kBlocksAhead / 2 ||
            lastBlock_ != std::numeric_limits<std::uint64_t>::max());
  }

  std::mutex mutex_;
  std::condition_variable room_;   // a scanning thread may take a block
  std::condition_variable ready_;  // blocks are worth taking
  std::uint64_t next_ = 0;         // the next block to scan
  std::uint64_t taken_ = 0;        // the next block to take in order
  std::uint64_t held_ = 0;         // blocks scanned, not yet taken
  std::uint64_t lastBlock_ = std::numeric_limits<std::uint64_t>::max();
  bool over_ = false;
  std::exception_ptr error_;
  std::optional<BlockNames> slots_[kBlocksAhead];
  std::atomic<bool> cancelled_{false};
};

// One scanning thread: blocks in ascending order until the scan is over. The
// scanner stays in `scanner` for its sightings.
void ScanningThread(BlockQueue& queue,
                    const std::function<std::unique_ptr<BlockScan>()>& newScan,
                    std::unique_ptr<BlockScan>& scanner) {
  try {
    platform::GiveWayToTheWindow();
    scanner = newScan();
    while (const std::optional<std::uint64_t> index = queue.Take()) {
      queue.Put(*index, scanner->Scan(*index, queue.Cancelled()));
    }
  } catch (...) {
    queue.Fail(std::current_exception());
  }
}

bool StopIsRequested(const ScanCallbacks& callbacks) {
  return callbacks.stopRequested && *callbacks.stopRequested;
}

unsigned ThreadsFor(const ScanCallbacks& callbacks) {
  return callbacks.threads > 0 ? callbacks.threads : std::min(2u, platform::UsableProcessors());
}

// The blocks scanned so far that come next in file order (perhaps none),
// waiting for them at most until the time given.
using NextBlocks = std::function<std::vector<BlockNames>(Clock::time_point)>;

// The calling thread's part: the blocks' names in file order, in batches
// between the window's turns; with `parts`, what the blocks tell of the
// listings besides their scanners' sightings.
ScanResult TakeInOrder(const NextBlocks& next, const ScanCallbacks& callbacks,
                       SightingParts* parts) {
  SeenNames seen;
  std::vector<std::string> batch;
  const auto report = [&] {
    if (batch.empty()) return;
    callbacks.onNames(std::move(batch));
    batch.clear();
  };
  // Blocks taken in file order whose names are not yet looked up. The look-
  // ups stop for the window's turn when it is due: the first blocks of a log
  // hold thousands of new names each.
  std::deque<BlockNames> taken;
  // Whether the blocks taken so far leave a who-listing open: the names a
  // block could not place are taken only then.
  bool inListing = parts && parts->inListing;
  Clock::time_point lastBreath = Clock::now();
  for (;;) {
    const Clock::time_point due =
        callbacks.breathe ? lastBreath + callbacks.breatheEvery : Clock::time_point::max();
    for (BlockNames& block : next(taken.empty() ? due : Clock::now())) {
      taken.push_back(std::move(block));
    }
    while (!taken.empty()) {
      BlockNames& block = taken.front();
      // The flag changes only in a callback, after which every name found
      // so far has been reported: a stop keeps the names of a prefix of the
      // file.
      if (block.hasLine && StopIsRequested(callbacks)) return ScanResult::Stopped;
      if (parts) parts->Take(block, inListing);
      if (callbacks.onNames) {
        std::size_t unsure = 0;
        for (std::size_t i = 0; i < block.names.size(); ++i) {
          if (unsure < block.ifInListing.size() && block.ifInListing[unsure] == i) {
            ++unsure;
            if (!inListing) continue;
          }
          std::string& name = block.names[i];
          if (seen.Insert(SeenNames::KeyOf(name))) batch.push_back(std::move(name));
        }
      }
      if (block.listing != ListingAfter::Unchanged) {
        inListing = block.listing == ListingAfter::Inside;
      }
      if (parts) parts->inListing = inListing;
      if (block.endsText) {
        report();
        if (block.notText) return ScanResult::NotText;
        if (block.readError.empty()) return ScanResult::Finished;
        if (callbacks.readError) *callbacks.readError = std::move(block.readError);
        return ScanResult::ReadFailed;
      }
      taken.pop_front();
      if (!callbacks.breathe) {
        report();
      } else if (Clock::now() >= due) {
        break;
      }
    }
    if (callbacks.breathe && Clock::now() >= due) {
      report();
      callbacks.breathe();
      // Counted from the end of the window's turn, so the scan always gets
      // its share of the time however long the window took.
      lastBreath = Clock::now();
      if (StopIsRequested(callbacks)) return ScanResult::Stopped;
    }
  }
}

// Both sources begin at `from`: a reading that goes on where an earlier one
// stopped sees the rest as a text of its own. Each may outlive its scan, for
// the sightings' few lines read later.
class FileSource : public LogSource {
 public:
  explicit FileSource(std::uint64_t from) : from_(from) {}
  bool Open(const std::string& path) { return reader_.Open(path); }
  std::size_t ReadAt(std::uint64_t offset, char* to, std::size_t size,
                     std::string* error) const override {
    return reader_.ReadAt(from_ + offset, to, size, error);
  }

 private:
  platform::SharedReader reader_;
  const std::uint64_t from_;
};

class TextSource : public LogSource {
 public:
  TextSource(std::string_view text, std::uint64_t from)
      : text_(text.substr(std::min<std::uint64_t>(from, text.size()))) {}
  std::size_t ReadAt(std::uint64_t offset, char* to, std::size_t size,
                     std::string* /*error*/) const override {
    if (offset >= text_.size()) return 0;
    const std::size_t n = std::min<std::uint64_t>(size, text_.size() - offset);
    std::memcpy(to, text_.data() + offset, n);
    return n;
  }

 private:
  std::string_view text_;
};

// The scan of a log's blocks, keeping sightings when asked.
ScanResult ScanLogSource(std::shared_ptr<const LogSource> source, std::size_t blockSize,
                         const ScanCallbacks& callbacks, const LineEndSearch& lineEnds) {
  const bool sightings = callbacks.sightings != nullptr;
  const LogSource& text = *source;
  return ScanBlocks(
      [&] { return std::make_unique<BlockScanner>(text, lineEnds, blockSize, sightings); },
      ThreadsFor(callbacks), callbacks, sightings ? std::move(source) : nullptr);
}

}  // namespace

std::optional<std::string_view> NameInLine(std::string_view line) {
  return WhoLine::NameOf(line);
}

ScanResult ScanChatLog(const std::string& path, const ScanCallbacks& callbacks,
                       const LineEndSearch& lineEnds) {
  auto source = std::make_shared<FileSource>(callbacks.sightings ? callbacks.sightings->from : 0);
  if (!source->Open(path)) return ScanResult::NotOpened;
  return ScanLogSource(std::move(source), kFileBlock, callbacks, lineEnds);
}

ScanResult ScanChatText(std::string_view text, const ScanCallbacks& callbacks,
                        const LineEndSearch& lineEnds) {
  return ScanLogSource(
      std::make_shared<TextSource>(text, callbacks.sightings ? callbacks.sightings->from : 0),
      kTextBlock, callbacks, lineEnds);
}

ScanResult ScanBlocks(const std::function<std::unique_ptr<BlockScan>()>& newScan,
                      unsigned threads, const ScanCallbacks& callbacks,
                      std::shared_ptr<const LogSource> sightingsSource) {
  std::unique_ptr<SightingParts> parts;
  if (sightingsSource) {
    parts = std::make_unique<SightingParts>();
    parts->inListing = callbacks.sightings->inListing;
  }
  std::vector<std::unique_ptr<BlockScan>> scanners(callbacks.onCallingThread ? 1 : threads);
  ScanResult result;
  if (callbacks.onCallingThread) {
    // One block at each call: the merge sees it before the next is scanned.
    scanners[0] = newScan();
    const std::atomic<bool> never{false};
    std::uint64_t index = 0;
    result = TakeInOrder(
        [&](Clock::time_point) {
          std::vector<BlockNames> blocks;
          blocks.push_back(scanners[0]->Scan(index++, never));
          return blocks;
        },
        callbacks, parts.get());
  } else {
    BlockQueue queue;
    std::vector<std::jthread> scanning;
    // Ends the scan before the threads are joined, however it ends.
    struct EndOnExit {
      BlockQueue& queue;
      ~EndOnExit() { queue.End(); }
    } endOnExit{queue};
    for (unsigned i = 0; i < threads; ++i) {
      scanning.emplace_back(ScanningThread, std::ref(queue), std::cref(newScan),
                            std::ref(scanners[i]));
    }
    result = TakeInOrder([&](Clock::time_point until) { return queue.TakeReady(until); },
                         callbacks, parts.get());
  }
  if (parts && result == ScanResult::Finished) {
    std::vector<SightingTable> tables;
    for (std::unique_ptr<BlockScan>& scanner : scanners) {
      if (!scanner) continue;
      if (std::optional<SightingTable> table = scanner->TakeSightings())
        tables.push_back(std::move(*table));
    }
    scanners.clear();  // their buffers go before the lines are read
    SightingsRequest& request = *callbacks.sightings;
    auto pending = std::make_shared<PendingSightings>(std::move(sightingsSource),
                                                      std::move(tables), std::move(*parts), request);
    if (request.later) {
      request.pending = std::move(pending);
    } else {
      request.result = pending->Assemble(!callbacks.onCallingThread && threads > 1);
    }
  }
  return result;
}

}  // namespace gamefiles
