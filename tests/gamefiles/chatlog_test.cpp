#include "gamefiles/chatlog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <tuple>
#include <unordered_set>
#include <vector>

#include "gamefiles/lineend.h"
#include "support/readfault.h"
#include "support/testenv.h"

namespace gamefiles {
// Test names and messages show the search by its name.
void PrintTo(const LineEndSearch& search, std::ostream* out) { *out << search.name; }
}  // namespace gamefiles

namespace {

using gamefiles::LineEndSearch;
using gamefiles::LineEndSearches;
using gamefiles::NameInLine;
using gamefiles::ScanCallbacks;
using gamefiles::ScanChatLog;
using gamefiles::ScanChatText;
using gamefiles::ScanResult;
using Names = std::vector<std::string>;

// The log is scanned in blocks of 1 MiB, a text in memory in blocks of 4 KiB;
// the tests put line ends and name parts on both kinds of boundary.
constexpr size_t kFileBlock = size_t{1} << 20;
constexpr size_t kTextBlock = 4096;

const std::string kStamp = "[Mon Jan 05 20:15:12 2004] ";

std::string Line(const std::string& message) { return kStamp + message; }

struct Scan {
  ScanResult result;
  Names names;
};

void Append(Names& to, const Names& names) { to.insert(to.end(), names.begin(), names.end()); }

// Every scan test runs with each line-end search this build has, so the ones
// a processor without vector instructions would take are tested here too,
// and with one, two and three scanning threads, or none (0: the scan on the
// calling thread).
class ChatScan : public testing::TestWithParam<std::tuple<LineEndSearch, unsigned>> {
 protected:
  const LineEndSearch& search() const { return std::get<0>(GetParam()); }
  unsigned threads() const { return std::get<1>(GetParam()); }

  ScanResult ScanText(std::string_view text, ScanCallbacks callbacks) {
    callbacks.threads = threads();
    callbacks.onCallingThread = threads() == 0;
    return ScanChatText(text, callbacks, search());
  }
  ScanResult ScanLog(const std::string& path, ScanCallbacks callbacks) {
    callbacks.threads = threads();
    callbacks.onCallingThread = threads() == 0;
    return ScanChatLog(path, callbacks, search());
  }

  Scan ScanText(std::string_view text, bool stop = false) {
    Scan scan;
    ScanCallbacks callbacks;
    callbacks.onNames = [&](Names n) { Append(scan.names, n); };
    callbacks.stopRequested = &stop;
    scan.result = ScanText(text, callbacks);
    return scan;
  }

  Scan ScanFile(const std::string& path) {
    Scan scan;
    ScanCallbacks callbacks;
    callbacks.onNames = [&](Names n) { Append(scan.names, n); };
    scan.result = ScanLog(path, callbacks);
    return scan;
  }

  // Stops with the first batch of names (one block's, as no breath is
  // asked for).
  Scan ScanStoppingAtFirstBatch(std::string_view text, const std::string& path) {
    Scan scan;
    bool stop = false;
    ScanCallbacks callbacks;
    callbacks.stopRequested = &stop;
    callbacks.onNames = [&](Names n) {
      Append(scan.names, n);
      stop = true;
    };
    scan.result = path.empty() ? ScanText(text, callbacks) : ScanLog(path, callbacks);
    return scan;
  }
};

using ChatTextScan = ChatScan;
using ChatLogScan = ChatScan;

const auto kEverySearchAndThreads =
    testing::Combine(testing::ValuesIn(LineEndSearches()), testing::Values(0u, 1u, 2u, 3u));
INSTANTIATE_TEST_SUITE_P(LineEnds, ChatTextScan, kEverySearchAndThreads);
INSTANTIATE_TEST_SUITE_P(LineEnds, ChatLogScan, kEverySearchAndThreads);

// The rules written out plainly: lines end at CR, LF or CR LF, Ctrl-Z ends
// the text, the message starts at character 28, and so on.
constexpr size_t kNpos = std::string_view::npos;

// The one-line rule.
std::optional<std::string_view> PlainName(std::string_view message) {
  if (message.empty() || message[0] != '[') return std::nullopt;
  const size_t closer = message.find("] ");
  if (closer == kNpos) return std::nullopt;
  const std::string_view rest = message.substr(closer + 2, 255);
  const size_t open = rest.find(" (");
  if (open == kNpos || open == 0) return std::nullopt;
  return rest.substr(0, open);
}

// A listing's entry: marks, "[", the first "] " after it, a word.
std::optional<std::string_view> PlainEntry(std::string_view message) {
  size_t i = 0;
  while (i < message.size() && message[i] != '[') {
    const char c = message[i];
    if (c == '<') {
      i = message.find('>', i + 1);
      if (i == kNpos) return std::nullopt;
    } else if (c != ' ' && !(c >= 'A' && c <= 'Z')) {
      return std::nullopt;
    }
    ++i;
  }
  if (i == message.size()) return std::nullopt;
  const size_t closer = message.find("] ", i + 1);
  if (closer == kNpos) return std::nullopt;
  const std::string_view rest = message.substr(closer + 2);
  const size_t blank = rest.substr(0, 255).find(' ');
  if (blank == kNpos && rest.size() > 255) return std::nullopt;
  const std::string_view word = rest.substr(0, blank);
  if (word.empty()) return std::nullopt;
  return word;
}

bool StartsListing(std::string_view message) {
  return message == "Players on EverQuest:" || message == "Players in EverQuest:";
}

bool EndsListing(std::string_view message) {
  const std::string_view head = message.substr(0, 255);
  for (const std::string_view start : {"There are ", "There is "}) {
    if (head.substr(0, start.size()) != start) continue;
    const std::string_view count = head.substr(start.size());
    size_t digits = count.find_first_not_of("0123456789");
    if (digits == kNpos) digits = count.size();
    if (digits == 0 && count.substr(0, 2) == "no") digits = 2;
    return digits > 0 && count.substr(digits, 7) == " player";
  }
  return false;
}

Names ExpectedNames(std::string_view text) {
  Names names;
  std::unordered_set<std::string> seen;
  bool inListing = false;
  size_t i = 0;
  while (i < text.size() && text[i] != '\x1a') {
    size_t end = i;
    while (end < text.size() && text[end] != '\r' && text[end] != '\n' &&
           text[end] != '\x1a') {
      ++end;
    }
    const std::string_view line = text.substr(i, end - i);
    const std::string_view message =
        line.size() < 28 ? std::string_view() : line.substr(27);
    std::optional<std::string_view> name = PlainName(message);
    if (!name && inListing) name = PlainEntry(message);
    if (name && seen.insert(std::string(*name)).second) names.emplace_back(*name);
    if (StartsListing(message)) inListing = true;
    if (EndsListing(message)) inListing = false;
    if (end < text.size() && text[end] == '\r' && end + 1 < text.size() &&
        text[end + 1] == '\n') {
      ++end;
    }
    if (end == text.size() || text[end] == '\x1a') break;
    i = end + 1;
  }
  return names;
}

// Whether `names` are the first of `all`.
bool IsPrefix(const Names& names, const Names& all) {
  return names.size() <= all.size() && std::equal(names.begin(), names.end(), all.begin());
}

TEST(NameInLine, WorkedExamples) {
  const struct {
    std::string line;
    const char* name;  // nullptr: none
  } cases[] = {
      {Line("[60 Warrior] Keltharn (Barbarian)"), "Keltharn"},
      {Line("[60 Warrior] Keltharn (Barbarian) <Guild>"), "Keltharn"},
      {Line("Keltharn says, 'Hail (friend)'"), nullptr},
      {Line("[ANONYMOUS] Keltharn"), nullptr},
      {Line("[60 Warrior]"), nullptr},
      {Line("[60 Warrior]  (Barbarian)"), nullptr},  // empty name
      {"You have entered the arena.", nullptr},
      {Line("[Tip] Use the map (M key)"), "Use the map"},
      {Line("[a]b] Arn (x)"), "Arn"},        // the first "] " counts
      {Line("[60] Arn (x) (y)"), "Arn"},     // the first " (" counts
      {Line("[60] [x] Arn (y)"), "[x] Arn"},
      {Line("[60]] Arn (y)"), "Arn"},
      {Line("[60 Warrior]  Arn  (Barbarian)"), " Arn "},  // untrimmed
      {Line("[60 Warrior] Arn ("), "Arn"},
      {Line(" [60 Warrior] Arn (x)"), nullptr},  // "[" one place late
      {kStamp.substr(0, 26) + "[60] Arn (x)", nullptr},  // one place early
      {kStamp, nullptr},                   // 27 characters
      {kStamp + "[", nullptr},
      {kStamp + "[] Arn (x)", "Arn"},
  };
  for (const auto& c : cases) {
    const auto name = NameInLine(c.line);
    if (c.name) {
      ASSERT_TRUE(name.has_value()) << c.line;
      EXPECT_EQ(*name, c.name) << c.line;
    } else {
      EXPECT_FALSE(name.has_value()) << c.line;
    }
  }
  // NUL bytes are plain characters.
  const std::string withNul = std::string(27, '\0') + "[1] A" +
                              std::string(1, '\0') + "b (c)";
  EXPECT_EQ(NameInLine(withNul), std::string_view("A\0b", 3));
}

TEST(NameInLine, OpeningParenthesisMustLieWithin255Characters) {
  // The rest after "] " is cut to 255 characters; " (" must fit in it whole.
  const std::string inside(253, 'n');
  EXPECT_EQ(NameInLine(Line("[1] " + inside + " (x)")), inside);
  const std::string across(254, 'n');
  EXPECT_FALSE(NameInLine(Line("[1] " + across + " (x)")).has_value());
  EXPECT_FALSE(
      NameInLine(Line(std::string("[1] ") + std::string(300, 'n') + " (x)")).has_value());
  // "] " itself may stand anywhere in the line.
  EXPECT_EQ(NameInLine(Line(std::string("[") + std::string(5000, 'x') + "] Arn (y)")),
            "Arn");
}

// Each line-end search against the plain rule, on bytes thick with CR, LF
// and Ctrl-Z, at every size up to a whole group, at odd addresses, with and
// without a CR just before. The bytes after the group are CRs, which no
// search may take for its own.
TEST(LineEndSearch, EverySearchFindsThePlainLineEnds) {
  constexpr size_t kGroup = gamefiles::kLineEndGroup;
  std::mt19937 rng(64);
  const char kinds[] = {'\r', '\n', '\x1a', 'a', '\0'};
  std::vector<std::uint32_t> ends(kGroup + 64);
  for (int round = 0; round < 3000; ++round) {
    const size_t size = round <= 200 ? round : rng() % (kGroup + 1);
    const size_t offset = rng() % 16;
    std::string buffer(offset + size + 64, '\r');
    const unsigned sparse = rng() % 2 ? 5 : 200;  // some long lines too
    for (size_t i = offset; i < offset + size; ++i) {
      const unsigned pick = rng() % sparse;
      buffer[i] = pick < 5 ? kinds[pick] : 'x';
    }
    const char* text = buffer.data() + offset;
    const bool crBefore = rng() % 2 != 0;

    std::vector<std::uint32_t> expected;
    for (size_t i = 0; i < size; ++i) {
      const bool afterCr = i == 0 ? crBefore : text[i - 1] == '\r';
      if (text[i] == '\r' || text[i] == '\x1a' || (text[i] == '\n' && !afterCr)) {
        expected.push_back(static_cast<std::uint32_t>(i));
      }
    }
    const bool crAfter = size == 0 ? crBefore : text[size - 1] == '\r';

    for (const LineEndSearch& search : LineEndSearches()) {
      bool cr = crBefore;
      const size_t count = search.find(text, size, cr, ends.data());
      ASSERT_EQ(std::vector<std::uint32_t>(ends.begin(), ends.begin() + count),
                expected)
          << search.name << ", round " << round;
      ASSERT_EQ(cr, crAfter) << search.name << ", round " << round;
    }
  }
}

TEST_P(ChatTextScan, LineEndsOfEveryKind) {
  const std::string text = Line("[1] CrName (x)") + "\r" +
                           Line("[1] LfName (x)") + "\n" +
                           Line("[1] CrLfName (x)") + "\r\n" +
                           Line("[1] LfCrName (x)") + "\n\r" +
                           Line("[1] AfterEmpty (x)") + "\r\n\r\n\n" +
                           Line("[1] LastName (x)");  // no line end
  const Scan scan = ScanText(text);
  EXPECT_EQ(scan.result, ScanResult::Finished);
  EXPECT_EQ(scan.names, (Names{"CrName", "LfName", "CrLfName", "LfCrName",
                               "AfterEmpty", "LastName"}));
}

TEST_P(ChatTextScan, CtrlZEndsTheText) {
  const std::string text = Line("[1] Arn (x)") + "\r\n" + Line("[1] Miri (x") +
                           "\x1a" + "\r\n" + Line("[1] Zed (x)") + "\r\n";
  EXPECT_EQ(ScanText(text).names, (Names{"Arn", "Miri"}));
  // Ctrl-Z where a line begins ends the text before the stop test.
  EXPECT_EQ(ScanText(std::string("\x1a") + Line("[1] Zed (x)"), true).result,
            ScanResult::Finished);
  EXPECT_EQ(ScanText("", true).result, ScanResult::Finished);
}

TEST_P(ChatTextScan, NulBytesAreCharacters) {
  const std::string text = std::string(27, '\0') + "[1] Ar" +
                           std::string(1, '\0') + "n (x)\r\n" +
                           Line("[1] Miri (x)");
  EXPECT_EQ(ScanText(text).names,
            (Names{std::string("Ar\0n", 4), "Miri"}));
}

TEST_P(ChatTextScan, EachRawNameIsReportedOnce) {
  const std::string text = Line("[1] Arn (x)") + "\r\n" + Line("[2] Arn (y)") +
                           "\r\n" + Line("[3] ARN (z)") + "\r\n" +
                           Line("[4] Arn (w)") + "\r\n";
  EXPECT_EQ(ScanText(text).names, (Names{"Arn", "ARN"}));
}

TEST_P(ChatTextScan, LinesAcrossBlockBoundaries) {
  // Every cut of a name line falls on a block boundary once: its stamp, the
  // "[", the "] ", the name, the " (" and the CR LF.
  const std::string nameLine = Line("[60 Warrior] Keltharn (Barbarian)");
  for (size_t cut = 0; cut <= nameLine.size() + 1; ++cut) {
    const std::string filler = std::string(kTextBlock - cut - 2, 'f') + "\r\n";
    const std::string text = filler + nameLine + "\r\n" + Line("[1] Miri (x)");
    ASSERT_EQ(ScanText(text).names, (Names{"Keltharn", "Miri"})) << cut;
  }
}

TEST_P(ChatTextScan, LineLongerThanABlock) {
  const std::string longLine =
      Line(std::string("[") + std::string(3 * kTextBlock, 'x') + "]] Long Name (y)" +
           std::string(2 * kTextBlock, 'z'));
  const std::string text = longLine + "\r\n" + Line("[1] Next (x)") + "\r\n";
  EXPECT_EQ(ScanText(text).names, (Names{"Long Name", "Next"}));

  // " (" too far after "] " in a long line.
  const std::string tooFar =
      Line(std::string("[") + std::string(kTextBlock, 'x') + "] " + std::string(254, 'n') +
           " (y)");
  EXPECT_TRUE(ScanText(tooFar).names.empty());
}

// Who-listings: every shape of entry the game writes, lines that are no
// entries, listings that end and that do not. Each text is scanned as it is
// and with a block boundary put before each of its lines and inside it, so
// that the blocks and threads meet the listing anywhere.
TEST_P(ChatTextScan, WhoListings) {
  const std::string longMarks = " AFK " + std::string(2 * kTextBlock, 'K') + " ";
  const struct {
    const char* what;
    std::vector<std::string> messages;
    Names names;
  } cases[] = {
      {"every shape of entry",
       {"Players on EverQuest:",
        "---------------------------",
        "[65 Maestro (Bard)] Metalla (Gnome) <Unity>",
        "[ANONYMOUS] Anonymia  <Unity>",
        "[ANONYMOUS] Quietone",
        " AFK [60 Warlord (Warrior)] Afkan (Ogre) <Guild>",
        "<LINKDEAD>[50 Cleric] Linkdeadra (Dwarf)",
        "[70 Hierophant (Druid)] Lfgon (Wood Elf) <Unity> LFG",
        " AFK [ANONYMOUS] Sleepyanon  <Guild>",
        "There are 7 players in The Plane of Knowledge."},
       {"Metalla", "Anonymia", "Quietone", "Afkan", "Linkdeadra", "Lfgon", "Sleepyanon"}},
      {"other lines inside a listing give nothing",
       {"Players in EverQuest:",
        "---------------------------",
        "Bob tells you, '[ANONYMOUS] Told'",
        "You have entered Lavastorm.",
        "Arn says, 'AFK [x] Said'",
        "[ANONYMOUS]  Blank",
        "[ANONYMOUS]",
        "AFK Afk",
        "<LINKDEAD Unclosed",
        "[ANONYMOUS] StillInside",
        "There is 1 player in EverQuest."},
       {"StillInside"}},
      {"outside a listing only the one-line rule counts",
       {"[ANONYMOUS] Before",
        "Bob says, '[ANONYMOUS] Someone'",
        "Players on EverQuest:",
        "[ANONYMOUS] Inside",
        "There are no players in EverQuest that match those who filters.",
        "[ANONYMOUS] After",
        " AFK [60 Warrior] AfterAfk (Ogre)",
        "[60 Warrior] Shown (Ogre)"},
       {"Inside", "Shown"}},
      {"a line the one-line rule names gives that name",
       {"Players on EverQuest:", "[Tip] Use the map (M key)", "There are 1 players in X."},
       {"Use the map"}},
      {"only the exact first line opens a listing",
       {"Players on EverQuest: ", "[ANONYMOUS] A1", "Players on EverQuest", "[ANONYMOUS] A2",
        "players on EverQuest:", "[ANONYMOUS] A3", "Players at EverQuest:", "[ANONYMOUS] A4"},
       {}},
      {"a last line needs a count and \" player\"",
       {"Players on EverQuest:", "There are players in X.", "[ANONYMOUS] B1",
        "There is one player in X.", "[ANONYMOUS] B2", "There are 3 people in X.",
        "[ANONYMOUS] B3", "There are 12 players", "[ANONYMOUS] B4"},
       {"B1", "B2", "B3"}},
      {"a listing cut off by the end of the log",
       {"[ANONYMOUS] Early", "Players on EverQuest:", "[50 Cleric] First (Dwarf)",
        "[ANONYMOUS] Last"},
       {"First", "Last"}},
      {"the first spelling of a player wins",
       {"Players on EverQuest:", "[ANONYMOUS] Twice", "[60 Bard] Once (Elf)",
        "There are 2 players in X.", "[60 Bard] Twice (Elf)", "Players on EverQuest:",
        " AFK [ANONYMOUS] Once", "[ANONYMOUS] Third", "There are 2 players in X."},
       {"Twice", "Once", "Third"}},
      {"a listing opened twice, and an end with no listing",
       {"There are 3 players in X.", "[ANONYMOUS] C1", "Players on EverQuest:",
        "Players on EverQuest:", "[ANONYMOUS] C2", "There are 3 players in X.",
        "There are 3 players in X.", "[ANONYMOUS] C3"},
       {"C2"}},
      {"long lines: marks, a tag and a name",
       {"Players on EverQuest:", longMarks + "[1] LongMarks",
        "<" + std::string(2 * kTextBlock, 't') + ">[1] LongTag",
        "[ANONYMOUS] " + std::string(255, 'w'), "[ANONYMOUS] " + std::string(256, 'x'),
        "[ANONYMOUS] " + std::string(254, 'y') + " z",
        "There are 9 players" + std::string(kTextBlock, '.'), "[ANONYMOUS] Outside"},
       {"LongMarks", "LongTag", std::string(255, 'w'), std::string(254, 'y')}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> lines;
    for (const std::string& message : c.messages) lines.push_back(Line(message) + "\r\n");
    std::string listing;
    for (const std::string& line : lines) listing += line;
    ASSERT_EQ(ExpectedNames(listing), c.names) << c.what;
    EXPECT_EQ(ScanText(listing).names, c.names) << c.what;
    // A block boundary right before each line, and in its middle.
    size_t at = 0;
    for (const std::string& line : lines) {
      for (const size_t cut : {at, at + line.size() / 2}) {
        const size_t fill = kTextBlock + (kTextBlock - cut % kTextBlock) - 2;
        const std::string text = std::string(fill, 'f') + "\r\n" + listing;
        ASSERT_EQ((fill + 2 + cut) % kTextBlock, 0u);
        EXPECT_EQ(ScanText(text).names, c.names) << c.what << ", block boundary at " << cut;
      }
      at += line.size();
    }
  }
}

// A listing longer than a block: a block with no listing line in it takes
// the state of the blocks before, inside a listing and outside one.
TEST_P(ChatTextScan, ListingsLongerThanABlock) {
  std::string text = Line("Players on EverQuest:") + "\r\n";
  Names expected;
  for (int i = 0; i < 600; ++i) {
    const std::string name = "In" + std::to_string(i);
    text += Line("[ANONYMOUS] " + name) + "\r\n";
    expected.push_back(name);
  }
  text += Line("There are 600 players in EverQuest.") + "\r\n";
  for (int i = 0; i < 600; ++i) text += Line("[ANONYMOUS] Out" + std::to_string(i)) + "\r\n";
  text += Line("[1] Named (x)") + "\r\n";
  expected.push_back("Named");
  ASSERT_GT(text.size(), 6 * kTextBlock);
  EXPECT_EQ(ScanText(text).names, expected);
}

TEST_P(ChatTextScan, StopBeforeTheFirstLine) {
  const Scan scan = ScanText(Line("[1] Arn (x)") + "\r\n", true);
  EXPECT_EQ(scan.result, ScanResult::Stopped);
  EXPECT_TRUE(scan.names.empty());
}

std::string DistinctNameLines(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    text += Line("[1] Player" + std::to_string(i) + " (x)") + "\r\n";
  }
  return text;
}

TEST_P(ChatTextScan, StopSetWithABatchEndsTheScanAfterIt) {
  const std::string text = DistinctNameLines(5000);
  const Scan scan = ScanStoppingAtFirstBatch(text, "");
  EXPECT_EQ(scan.result, ScanResult::Stopped);
  // One block's names: the first lines' names, and only a few of them.
  ASSERT_FALSE(scan.names.empty());
  EXPECT_LT(scan.names.size(), 500u);
  EXPECT_TRUE(IsPrefix(scan.names, ExpectedNames(text)));
}

TEST_P(ChatTextScan, NamesComeInBatchesBeforeTheWindowsTurns) {
  // More blocks than the threads may scan ahead of the window.
  const std::string text = DistinctNameLines(60000);
  ASSERT_GT(text.size(), 600 * kTextBlock);
  bool stop = false;
  std::vector<std::string> events;
  Names names;
  ScanCallbacks callbacks;
  callbacks.stopRequested = &stop;
  callbacks.breatheEvery = std::chrono::milliseconds(0);
  callbacks.onNames = [&](Names n) {
    EXPECT_FALSE(n.empty());
    Append(names, n);
    events.emplace_back("names");
  };
  callbacks.breathe = [&] {
    events.emplace_back("breathe");
    // As a Stop click handled during the window's turn would.
    if (!names.empty()) stop = true;
  };
  EXPECT_EQ(ScanText(text, callbacks), ScanResult::Stopped);
  const Names expected = ExpectedNames(text);
  EXPECT_FALSE(names.empty());
  EXPECT_LT(names.size(), expected.size());
  EXPECT_TRUE(IsPrefix(names, expected));
  // One batch, right before the turn that stopped the scan.
  ASSERT_GE(events.size(), 2u);
  EXPECT_EQ(std::count(events.begin(), events.end(), "names"), 1);
  EXPECT_EQ(events[events.size() - 2], "names");
  EXPECT_EQ(events.back(), "breathe");
}

// Random texts with the characters that matter, scanned in blocks, against
// the plain rules above.
TEST_P(ChatTextScan, RandomTextsMatchThePlainRules) {
  std::mt19937 rng(2004);
  const std::string body = "]] ((a [";
  const char* const ends[] = {"\r", "\n", "\r\n", "\n\r", "\r\n\r\n"};
  // Listings' first and last lines, some nearly so; marks before a bracket.
  const char* const listingLines[] = {
      "Players on EverQuest:", "Players in EverQuest:", "Players on EverQuest: ",
      "There are 12 players in Lavastorm.", "There is 1 player in EverQuest.",
      "There are no players in EverQuest that match those who filters.",
      "There are players", "There is 1 playe"};
  const char* const marks[] = {" AFK ", "<LINKDEAD>", "<", "A<]] >", "P", "T", "Th", " "};
  for (int round = 0; round < 300; ++round) {
    std::string text;
    while (text.size() < 3 * kTextBlock) {
      const bool stamped = rng() % 4 != 0;
      if (stamped) text += kStamp.substr(0, 27 - rng() % 2);
      if (rng() % 10 == 0) {
        text += listingLines[rng() % std::size(listingLines)];
      } else {
        if (rng() % 4 == 0) text += marks[rng() % std::size(marks)];
        if (rng() % 3 != 0) text += '[';
        const size_t length = rng() % 8 == 0 ? 200 + rng() % 6000 : rng() % 60;
        for (size_t k = 0; k < length; ++k) text += body[rng() % body.size()];
        if (rng() % 500 == 0) text += std::string(1, '\0');
      }
      text += ends[rng() % 5];
    }
    if (round % 10 == 0) text.insert(rng() % text.size(), 1, '\x1a');
    const Names expected = ExpectedNames(text);
    ASSERT_EQ(ScanText(text).names, expected) << "round " << round;

    // A stop set with a batch: the names of a prefix of the text, all of
    // them when the scan nevertheless finished.
    const Scan stopped = ScanStoppingAtFirstBatch(text, "");
    ASSERT_TRUE(IsPrefix(stopped.names, expected)) << "round " << round;
    if (stopped.result == ScanResult::Finished) {
      ASSERT_EQ(stopped.names, expected) << "round " << round;
    }
  }
}

TEST_P(ChatLogScan, MissingFileIsNotOpened) {
  testenv::TempDir dir;
  EXPECT_EQ(ScanFile(dir.file("eqlog_Nobody_zeta.txt")).result,
            ScanResult::NotOpened);
}

TEST_P(ChatLogScan, EmptyFile) {
  testenv::TempDir dir;
  testenv::WriteFile(dir.file("log.txt"), "");
  const Scan scan = ScanFile(dir.file("log.txt"));
  EXPECT_EQ(scan.result, ScanResult::Finished);
  EXPECT_TRUE(scan.names.empty());
}

TEST_P(ChatLogScan, LinesMeetingTheReadBoundary) {
  testenv::TempDir dir;
  const std::string path = dir.file("log.txt");
  // CR is the last byte of the first block, LF the first of the second; the
  // LF ends no line of its own, so no line begins in the second block and a
  // stop with the first block's names comes too late.
  const std::string last = Line("[1] Last (x)");
  const std::string text =
      std::string(kFileBlock - 3 - last.size(), 'f') + "\r\n" + last + "\r\n";
  ASSERT_EQ(text.size(), kFileBlock + 1);
  testenv::WriteFile(path, text);
  const Scan scan = ScanStoppingAtFirstBatch("", path);
  EXPECT_EQ(scan.names, (Names{"Last"}));
  EXPECT_EQ(scan.result, ScanResult::Finished);

  // The same at a boundary of the in-memory scan, and with Ctrl-Z after.
  const std::string inMemory =
      std::string(kTextBlock - 3 - last.size(), 'f') + "\r\n" + last + "\r\n";
  for (const std::string& t : {inMemory, inMemory + "\x1a" + last}) {
    const Scan s = ScanStoppingAtFirstBatch(t, "");
    EXPECT_EQ(s.names, (Names{"Last"}));
    EXPECT_EQ(s.result, ScanResult::Finished);
  }
  // A line begun before a boundary belongs to the block it begins in, though
  // it ends after the boundary.
  const std::string first = Line("[1] First (x)") + "\r\n";
  const std::string crossing =
      std::string(kTextBlock - 10 - first.size(), 'f') + "\r\n" + first +
      Line("[1] Crossing (x)") + "\r\n";
  const Scan crossed = ScanStoppingAtFirstBatch(crossing, "");
  EXPECT_EQ(crossed.names, (Names{"First", "Crossing"}));
  EXPECT_EQ(crossed.result, ScanResult::Finished);
  // Another line after the boundary is a line, though empty: the stop ends
  // the scan before it.
  EXPECT_EQ(ScanStoppingAtFirstBatch(inMemory + "\r\n", "").result, ScanResult::Stopped);
  EXPECT_EQ(ScanStoppingAtFirstBatch(crossing + "\r\n", "").result, ScanResult::Stopped);
}

TEST_P(ChatLogScan, LineLongerThanTheReadBuffer) {
  testenv::TempDir dir;
  // The "]" of "] " is the last byte of the first read, the blank the first
  // of the second; the line goes on through two more reads.
  std::string line = Line("[");
  line += std::string(kFileBlock - 1 - line.size(), 'x') + "] Giant (of the " +
          std::string(2 * kFileBlock, 'h') + ")";
  ASSERT_EQ(line[kFileBlock - 1], ']');
  const std::string text = line + "\r\n" + Line("[1] Small (x)") + "\r\n";
  testenv::WriteFile(dir.file("log.txt"), text);
  EXPECT_EQ(ScanFile(dir.file("log.txt")).names, (Names{"Giant", "Small"}));
}

TEST_P(ChatLogScan, RandomLogMatchesThePlainRules) {
  testenv::TempDir dir;
  std::mt19937 rng(5);
  const char* const ends[] = {"\r", "\n", "\r\n"};
  std::string text;
  while (text.size() < 3 * kFileBlock) {
    const int kind = static_cast<int>(rng() % 100);
    if (kind < 30) {
      text += Line("[60 Warrior] P" + std::to_string(rng() % 5000) + " (x)");
    } else if (kind == 30) {
      text += Line(std::string("[") + std::string(rng() % 70000, 'x') + "] Q" +
                   std::to_string(rng() % 100) + " (y)");
    } else if (kind < 40) {
      // Names longer than the short ones player names are.
      text += Line("[Tip] Tip number " + std::to_string(rng() % 3000) +
                   " of the game (read)");
    } else if (kind < 43) {
      text += Line("Players on EverQuest:");
    } else if (kind < 45) {
      text += Line("There are " + std::to_string(rng() % 70) + " players in Lavastorm.");
    } else if (kind < 52) {
      // Entries that only a listing gives.
      const char* const marks[] = {"", " AFK ", "<LINKDEAD>"};
      text += Line(std::string(marks[rng() % 3]) + "[ANONYMOUS] A" + std::to_string(rng() % 3000));
    } else {
      text += Line("You hit a gnoll for " + std::to_string(rng() % 90) +
                   " points of damage.");
    }
    text += ends[rng() % 3];
  }
  testenv::WriteFile(dir.file("log.txt"), text);
  const Scan scan = ScanFile(dir.file("log.txt"));
  EXPECT_EQ(scan.result, ScanResult::Finished);
  EXPECT_EQ(scan.names, ExpectedNames(text));
}

#ifndef _WIN32
// A read that fails part-way (a network drive gone, a disk removed) is no end
// of the log: the names of the lines ended before the failing place stay and
// the scan says why it ended, wherever the place falls.
TEST_P(ChatLogScan, ReadFailingMidwayKeepsTheNamesOfTheLinesBeforeIt) {
  testenv::TempDir dir;
  const std::string path = dir.file("log.txt");
  std::string text = DistinctNameLines(25000);
  ASSERT_GT(text.size(), kFileBlock);
  // A line longer than a block runs on past the second boundary.
  const size_t longStart = text.size();
  text += Line("[1] Long (" + std::string(kFileBlock, 'y') + ")") + "\r\n";
  const size_t longEnd = text.size() - 2;
  ASSERT_LT(longStart, 2 * kFileBlock - 4096);
  ASSERT_GT(longEnd, 2 * kFileBlock + 4096);
  for (int i = 0; i < 20000; ++i) text += Line("[1] Later" + std::to_string(i) + " (x)") + "\r\n";
  testenv::WriteFile(path, text);

  const struct {
    const char* where;
    size_t offset;
  } cases[] = {
      {"at the start", 0},
      {"inside a line of the first block", 1000},
      {"the last byte of the first block", kFileBlock - 1},
      {"at the first boundary", kFileBlock},
      {"inside a line run on past its block", 2 * kFileBlock + 4096},
      {"between a CR and its LF", longEnd + 1},
      {"right after a line end", longEnd + 2},
      {"where the file ends", text.size()},
  };
  for (const auto& c : cases) {
    const readfault::FailingReads failing(path, c.offset);
    Scan scan;
    std::string error;
    ScanCallbacks callbacks;
    callbacks.onNames = [&](Names n) { Append(scan.names, n); };
    callbacks.readError = &error;
    scan.result = ScanLog(path, callbacks);
    EXPECT_EQ(scan.result, ScanResult::ReadFailed) << c.where;
    EXPECT_EQ(error, readfault::FailureText()) << c.where;
    const size_t lastEnd = text.find_last_of("\r\n", c.offset == 0 ? 0 : c.offset - 1);
    const size_t cut = c.offset == 0 || lastEnd == std::string::npos ? 0 : lastEnd + 1;
    EXPECT_EQ(scan.names, ExpectedNames(text.substr(0, cut))) << c.where;
  }
}
#endif

}  // namespace
