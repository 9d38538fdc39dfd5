#include "gamefiles/logblock.h"

#include <algorithm>
#include <utility>

namespace gamefiles {

namespace {

// The bytes read before a block: the last of them tells whether a line
// begins at the block's first byte. 64, so that the block's own bytes start
// on a cache line, as the kernel's copy wants them.
constexpr std::size_t kLead = 64;

// A line read on past its block is read in pieces that start small (most
// such lines end a few bytes into the next block) and grow up to a block.
constexpr std::size_t kFirstPiece = 4096;

}  // namespace

BlockScanner::BlockScanner(const LogSource& source, const LineEndSearch& lineEnds,
                           std::size_t blockSize, bool sightings)
    : source_(source),
      lineEnds_(lineEnds),
      blockSize_(blockSize),
      sightings_(sightings),
      buffer_(kLead + blockSize) {}

BlockNames BlockScanner::Scan(std::uint64_t index, const std::atomic<bool>& cancelled) {
  out_ = BlockNames{};
  // The text before the block decides whether it begins inside a listing.
  listing_ = Listing::Unknown;
  const std::uint64_t start = index * blockSize_;
  const std::size_t lead = start == 0 ? 0 : kLead;
  char* const data = buffer_.data() + kLead;
  std::string error;
  const std::size_t got = source_.ReadAt(start - lead, data - lead, lead + blockSize_, &error);
  if (got <= lead) return EndedBy(std::move(error));
  const std::size_t size = got - lead;
  const bool lastBlock = size < blockSize_;

  // Whether the line at `lineStart` begins in this block; if not, the first
  // line end found ends a line of an earlier block.
  bool own = true;
  std::size_t lineStart = 0;
  bool cr = false;  // the byte before the next group is a CR
  if (lead > 0) {
    const char before = data[-1];
    // Text after Ctrl-Z is no part of the log.
    if (before == kCtrlZ) return Done(true);
    cr = before == '\r';
    own = cr || before == '\n';
    if (cr && data[0] == '\n') lineStart = 1;  // the LF of a CR LF
  }

  // Whether the next line may stand in a listing; kept here, where the loop
  // has it at hand, and renewed after each line that gives something.
  bool entries = MayBeInListing();
  for (std::size_t group = 0; group < size; group += kLineEndGroup) {
    const std::size_t length = std::min(kLineEndGroup, size - group);
    const std::size_t count = lineEnds_.find(data + group, length, cr, ends_);
    for (std::size_t k = 0; k < count; ++k) {
      const std::size_t end = group + ends_[k];
      const char c = data[end];
      if (!own) {
        // That block reads this line end too, Ctrl-Z included.
        if (c == kCtrlZ) return Done(true);
        own = true;
      } else {
        // Ctrl-Z where a line would begin ends the text without a line.
        if (c == kCtrlZ && end == lineStart) return Done(true);
        out_.hasLine = true;
        const wholine::Reading line =
            WhoLine::Read(std::string_view(data + lineStart, end - lineStart), entries);
        if (line.kind != wholine::Kind::Nothing) {
          // A line that Ctrl-Z cuts short ends the text as the end of a
          // file does: a later reading meets it again.
          Take(line, start + lineStart, c != kCtrlZ);
          entries = MayBeInListing();
        }
        if (c == kCtrlZ) return Done(true);
      }
      lineStart = end + 1;
      if (c == '\r' && lineStart < size && data[lineStart] == '\n') ++lineStart;
      out_.wholeTo = start + lineStart;
    }
  }
  // A failed read ends the text at the last line end before it: the line it
  // cut off may not be whole.
  if (!error.empty()) return EndedBy(std::move(error));
  if (!own || lineStart == size) return Done(lastBlock);

  // The block's last line goes on after it (or ends the text unended).
  out_.hasLine = true;
  lineOffset_ = start + lineStart;
  line_.Start(MayBeInListing());
  line_.Feed(std::string_view(data + lineStart, size - lineStart));
  // Names found so far point into the buffer, which the rest of the line
  // reuses.
  ReportPending();
  if (lastBlock) {
    Take(line_.Finish({}), lineOffset_, false);
    return Done(true);
  }
  ReadOn(start + size, cr, cancelled);
  return Done(out_.endsText);
}

void BlockScanner::ReadOn(std::uint64_t offset, bool cr, const std::atomic<bool>& cancelled) {
  char* const piece = buffer_.data();
  std::size_t want = kFirstPiece;
  std::string error;
  for (;;) {
    if (cancelled.load(std::memory_order_relaxed)) return;
    const std::size_t got = source_.ReadAt(offset, piece, want, &error);
    // Only the first line end counts: the lines after it are the next
    // block's.
    for (std::size_t group = 0; group < got; group += kLineEndGroup) {
      const std::size_t length = std::min(kLineEndGroup, got - group);
      if (lineEnds_.find(piece + group, length, cr, ends_) > 0) {
        const std::size_t end = group + ends_[0];
        Take(line_.Finish(std::string_view(piece, end)), lineOffset_, piece[end] != kCtrlZ);
        ReportPending();
        out_.endsText = piece[end] == kCtrlZ;
        out_.wholeTo = offset + end + 1;
        return;
      }
    }
    // The line has no end before the failed read: it gives no name.
    if (!error.empty()) {
      out_.readError = std::move(error);
      out_.endsText = true;
      return;
    }
    line_.Feed(std::string_view(piece, got));
    if (got < want) {
      Take(line_.Finish({}), lineOffset_, false);
      ReportPending();
      out_.endsText = true;
      return;
    }
    offset += got;
    want = std::min(2 * want, buffer_.size());
  }
}

BlockNames BlockScanner::Done(bool endsText) {
  ReportPending();
  out_.endsText = endsText;
  return std::move(out_);
}

BlockNames BlockScanner::EndedBy(std::string readError) {
  out_.readError = std::move(readError);
  return Done(true);
}

void BlockScanner::FoundIfInListing(std::string_view name, LineAt at) {
  // In line order among the names found before it. Not counted as seen:
  // the name may turn out to be no one's.
  ReportPending();
  out_.ifInListing.push_back(out_.names.size());
  out_.names.emplace_back(name);
  if (sightings_) out_.ifInListingAt.push_back(at);
}

void BlockScanner::ReportOldest() {
  const NameKey& key = pending_[pendingFirst_];
  const LineAt at = pendingAt_[pendingFirst_];
  pendingFirst_ = (pendingFirst_ + 1) % kLookAhead;
  --pendingCount_;
  bool added;
  if (sightings_) {
    std::uint64_t* values = seen_.Values(key, added);
    if (at != kNotWhole) RecordLine(values, at);
  } else {
    added = names_.Insert(key);
  }
  if (added) out_.names.emplace_back(key.name);
}

void BlockScanner::ReportPending() {
  while (pendingCount_ > 0) ReportOldest();
}

}  // namespace gamefiles
