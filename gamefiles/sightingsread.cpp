#include "gamefiles/sightingsread.h"

#include <algorithm>
#include <exception>
#include <string>
#include <string_view>
#include <thread>

#include "gamefiles/sightingline.h"

namespace gamefiles {

namespace {

// Enough of a line for its stamp and the rules' 255 characters after "] ",
// with room for status marks and a long bracket.
constexpr std::size_t kLineBytes = 1024;
// The wanted lines are read in pieces of at most this much: most players'
// latest lines stand close together near the log's end.
constexpr std::size_t kPiece = 64 * 1024;
// The wanted lines are read and understood in two parts of the log side by
// side, unless fewer players than this make a thread cost more than it
// would take over.
constexpr std::size_t kNamesForTwo = 2048;
constexpr unsigned kParts = 2;

// Runs `part(0)` .. `part(parts - 1)`, side by side when `threads`.
template <class Part>
void InParts(bool threads, const Part& part) {
  if (!threads) {
    for (unsigned i = 0; i < kParts; ++i) part(i);
    return;
  }
  std::exception_ptr failed;
  {
    std::jthread other([&] {
      try {
        part(1);
      } catch (...) {
        failed = std::current_exception();
      }
    });
    part(0);
  }
  if (failed) std::rethrow_exception(failed);
}

// Which of a player's lines a wanted line is.
enum class Which : std::uint8_t { Latest, Shown, CountLine };

// A line to read for a player.
struct Wanted {
  std::uint64_t offset;
  std::uint32_t player;  // its place in the sightings
  Which which;
  bool operator<(const Wanted& other) const { return offset < other.offset; }
};

// A player whose latest line stands in no listing that ended.
constexpr std::uint32_t kNoCountLine = ~std::uint32_t{0};

// Where a line that begins at the start of `bytes` ends (at most
// kLineBytes on).
std::string_view LineOf(std::string_view bytes) {
  const std::size_t n = std::min(bytes.size(), kLineBytes);
  for (std::size_t i = 0; i < n; ++i) {
    const char c = bytes[i];
    if (c == '\n' || c == '\r' || c == kCtrlZ) return bytes.substr(0, i);
  }
  return bytes.substr(0, n);
}

// Reads lines at ascending offsets, among them those of `wanted`
// (ascending): each piece read reaches just past the last of them it holds.
class LineReader {
 public:
  LineReader(const LogSource& source, const std::vector<Wanted>& wanted)
      : source_(source), wanted_(wanted) {}

  std::string_view LineAt(std::uint64_t offset) {
    const bool held = offset >= start_ && (offset + kLineBytes <= start_ + size_ ||
                                           (atEnd_ && offset <= start_ + size_));
    if (!held) Fill(offset);
    return LineOf(std::string_view(buffer_.data(), size_).substr(
        std::min<std::uint64_t>(offset - start_, size_)));
  }

 private:
  void Fill(std::uint64_t offset) {
    start_ = offset;
    std::uint64_t last = offset;
    const auto after = std::upper_bound(wanted_.begin(), wanted_.end(),
                                        Wanted{offset + kPiece - kLineBytes, 0, {}});
    if (after != wanted_.begin()) last = std::max(last, (after - 1)->offset);
    const std::size_t want = static_cast<std::size_t>(last - offset) + kLineBytes;
    std::string error;
    size_ = source_.ReadAt(start_, buffer_.data(), want, &error);
    atEnd_ = size_ < want;
  }

  const LogSource& source_;
  const std::vector<Wanted>& wanted_;
  std::vector<char> buffer_ = std::vector<char>(kPiece);
  std::size_t size_ = 0;
  std::uint64_t start_ = 0;
  bool atEnd_ = false;
};

std::vector<std::uint64_t> Joined(const std::vector<std::vector<std::uint64_t>>& parts) {
  std::size_t size = 0;
  for (const std::vector<std::uint64_t>& part : parts) size += part.size();
  std::vector<std::uint64_t> all;
  all.reserve(size);
  for (const std::vector<std::uint64_t>& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

}  // namespace

void SightingParts::Take(BlockNames& block, bool listingBefore) {
  if (listingBefore && !block.ifInListingAt.empty()) {
    for (std::size_t i = 0; i < block.ifInListing.size(); ++i) {
      const LineAt at = block.ifInListingAt[i];
      if (at == kNotWhole) continue;
      bool added;
      RecordLine(unsure.Values(SightingTable::KeyOf(block.names[block.ifInListing[i]]), added),
                 at);
    }
  }
  if (!block.listingStarts.empty()) starts.push_back(std::move(block.listingStarts));
  if (!block.listingEnds.empty()) ends.push_back(std::move(block.listingEnds));
  if (block.wholeTo > 0) wholeTo = block.wholeTo;
}

PendingSightings::PendingSightings(std::shared_ptr<const LogSource> source,
                                   std::vector<SightingTable> tables, SightingParts parts,
                                   const SightingsRequest& request)
    : source_(std::move(source)),
      tables_(std::move(tables)),
      parts_(std::move(parts)),
      from_(request.from),
      inListing_(request.inListing),
      openListingStart_(request.openListingStart) {}

LogSightings PendingSightings::Assemble(bool threads) const {
  const LogSource& source = *source_;
  const SightingParts& parts = parts_;
  const std::uint64_t from = from_;
  std::vector<const SightingTable*> all;
  for (const SightingTable& table : tables_) all.push_back(&table);
  all.push_back(&parts.unsure);
  std::size_t names = 0;
  for (const SightingTable* table : all) names += table->size();

  // Every player's lines over all tables (the latest of each, the counts
  // added), straight into the sightings, and the lines to read. Room for the
  // most there may be is set aside first, so that nothing moves as they
  // come: memory not written to is not even taken. (On some machines taking
  // fresh memory costs more than all the work done in it here.)
  LogSightings out;
  out.players.reserve(names);
  std::vector<Wanted> wanted;
  wanted.reserve(3 * names);
  // Per player: where its count line's zone is kept, once read.
  std::vector<std::uint32_t> countLines;
  countLines.reserve(names);
  for (std::size_t t = 0; t < all.size(); ++t) {
    all[t]->ForEachKey([&](const SightingTable::Key& key, const std::uint64_t* v) {
      // A name is taken from the first table that holds it.
      for (std::size_t earlier = 0; earlier < t; ++earlier)
        if (all[earlier]->Find(key)) return;
      SeenLines sum = SeenLinesOf(v);
      for (std::size_t later = t + 1; later < all.size(); ++later) {
        const std::uint64_t* more = all[later]->Find(key);
        if (!more) continue;
        const SeenLines seen = SeenLinesOf(more);
        if (seen.count == 0) continue;
        sum.latest = sum.count == 0 ? seen.latest : std::max(sum.latest, seen.latest);
        if (seen.hasShown && (!sum.hasShown || seen.shown > sum.shown)) {
          sum.hasShown = true;
          sum.shown = seen.shown;
        }
        sum.count += seen.count;
      }
      if (sum.count == 0) return;  // a name whose lines were all cut off
      const auto player = static_cast<std::uint32_t>(out.players.size());
      Sighting& s = out.players.emplace_back();
      s.name = key.name;
      s.lastOffset = from + sum.latest;
      s.listings = sum.count;
      wanted.push_back({sum.latest, player, Which::Latest});
      if (sum.hasShown) {
        s.hasFields = true;
        s.fieldsOffset = from + sum.shown;
        wanted.push_back({sum.shown, player, Which::Shown});
      }
      countLines.push_back(kNoCountLine);
    });
  }
  threads = threads && out.players.size() >= kNamesForTwo;
  std::sort(wanted.begin(), wanted.end());

  // The count line of each latest line that stands in a listing that ended:
  // the first after it. One sweep over the lines in order finds them all,
  // in order too.
  const std::size_t someLines = wanted.size();
  const std::vector<std::uint64_t> starts = Joined(parts.starts);
  const std::vector<std::uint64_t> ends = Joined(parts.ends);
  std::size_t started = 0, ended = 0;  // the listings begun and ended before the line
  for (std::size_t i = 0; i < someLines; ++i) {
    const Wanted w = wanted[i];
    if (w.which != Which::Latest) continue;
    while (started < starts.size() && starts[started] < w.offset) ++started;
    while (ended < ends.size() && ends[ended] < w.offset) ++ended;
    // In a listing: the last one begun before the line has not ended, or
    // the earlier reading left one open that has not ended.
    const bool inside = started > 0 ? ended == 0 || starts[started - 1] > ends[ended - 1]
                                    : ended == 0 && inListing_;
    std::size_t next = ended;
    while (next < ends.size() && ends[next] <= w.offset) ++next;
    if (inside && next < ends.size()) wanted.push_back({ends[next], w.player, Which::CountLine});
  }
  std::inplace_merge(wanted.begin(), wanted.begin() + static_cast<std::ptrdiff_t>(someLines),
                     wanted.end());

  // The lines, read once each in two parts of the log side by side, and
  // what they say put in their players' sightings. The entries of a listing
  // share its count line: its zone is read once, kept for the end.
  std::vector<std::string> zones[kParts];
  const std::size_t middle = wanted.size() / 2;
  InParts(threads, [&](unsigned half) {
    const std::size_t begin = half == 0 ? 0 : middle;
    const std::size_t end = half == 0 ? middle : wanted.size();
    LineReader reader(source, wanted);
    std::uint64_t countLineAt = 0;
    std::vector<std::string>& myZones = zones[half];
    for (std::size_t i = begin; i < end; ++i) {
      const Wanted& w = wanted[i];
      const std::string_view line = reader.LineAt(w.offset);
      Sighting& s = out.players[w.player];
      switch (w.which) {
        case Which::Latest:
          s.lastSeen = StampTime(line);
          s.zone = EntryZone(line);
          break;
        case Which::Shown:
          s.fieldsSeen = StampTime(line);
          s.fields = FieldsOfLine(line);
          break;
        case Which::CountLine:
          if (myZones.empty() || w.offset != countLineAt) {
            countLineAt = w.offset;
            myZones.push_back(CountLineZone(line));
          }
          // The half that read it, and where it keeps the zone.
          countLines[w.player] = static_cast<std::uint32_t>(myZones.size() - 1) << 1 | half;
          break;
      }
    }
  });

  // An entry that names no zone takes its listing's.
  for (std::size_t i = 0; i < out.players.size(); ++i) {
    Sighting& s = out.players[i];
    if (s.zone.empty() && countLines[i] != kNoCountLine)
      s.zone = zones[countLines[i] & 1][countLines[i] >> 1];
  }

  // A listing left open by the earlier reading ends at the first count line,
  // unless a new listing begins first.
  if (inListing_ && !ends.empty() && (starts.empty() || ends.front() < starts.front())) {
    const std::vector<Wanted> none;
    LineReader reader(source, none);
    out.zoneOfEarlierListing = CountLineZone(reader.LineAt(ends.front()));
  }
  out.readTo = parts.wholeTo > 0 ? from + parts.wholeTo : from;
  out.inListing = parts.inListing;
  if (parts.inListing) {
    // Begun at its last start, unless it is the one the earlier reading left
    // open.
    const bool begunHere = !starts.empty() && (ends.empty() || starts.back() > ends.back());
    out.openListingStart = begunHere ? from + starts.back() : openListingStart_;
  }
  return out;
}

}  // namespace gamefiles
