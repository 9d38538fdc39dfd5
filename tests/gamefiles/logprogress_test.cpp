/*
 * Checks how a log file that was read before is taken up again. A look at the file (size,
 * identity, first bytes) goes into NextReading with a stored record, and either the old offset and
 * listing state or a start from the beginning comes back. ProgressAfter makes such a record from a
 * look and a reading.
 */
#include "gamefiles/logprogress.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using gamefiles::HeadDigest;
using gamefiles::LogProgress;
using gamefiles::NextReading;
using gamefiles::ReadStart;

platform::FileLook Look(std::uint64_t size, const std::string& identity, const std::string& head) {
  platform::FileLook look;
  look.exists = true;
  look.size = size;
  look.identity = identity;
  look.head = head;
  return look;
}

TEST(LogProgress, ANewReadingGoesOnOnlyInTheSameFileGrown) {
  const std::string head = "[Thu Dec 17 14:30:05 2026] Welcome to EverQuest!\r\n";
  // The file was 900 bytes long but read only to 800, with a listing open since 750. A later size
  // is held against the 800: 800 goes on, 799 starts over.
  const LogProgress stored{900, "8:1234", HeadDigest(head), 800, true, 750};
  const ReadStart onward{false, 800, true, 750};
  const ReadStart fromStart{};
  platform::FileLook missing;
  struct Case {
    const char* what;
    platform::FileLook now;
    ReadStart expected;
  } cases[] = {
      {"grown", Look(5000, "8:1234", head + "more"), onward},
      {"as long as read", Look(800, "8:1234", head), onward},
      {"another file under the name", Look(5000, "8:9999", head), fromStart},
      {"cut shorter than read", Look(799, "8:1234", head), fromStart},
      {"first bytes written anew", Look(900, "8:1234", "[Fri" + head.substr(4)), fromStart},
      {"shorter than its first bytes were", Look(900, "8:1234", head.substr(0, 10)), fromStart},
      {"gone", missing, fromStart},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ReadStart start = NextReading(c.now, stored);
    EXPECT_EQ(start.fromStart, c.expected.fromStart);
    EXPECT_EQ(start.offset, c.expected.offset);
    EXPECT_EQ(start.inListing, c.expected.inListing);
    EXPECT_EQ(start.openListingStart, c.expected.openListingStart);
  }
  EXPECT_TRUE(NextReading(Look(5000, "8:1234", head), std::nullopt).fromStart);
  EXPECT_TRUE(NextReading(Look(5000, "8:1234", head), LogProgress{}).fromStart);
}

TEST(LogProgress, TheStoredProgressDescribesTheFileAsLookedAtAndTheReading) {
  gamefiles::LogSightings read;
  read.readTo = 4000;
  read.inListing = true;
  read.openListingStart = 3900;
  const std::string head(4096, 'x');
  const LogProgress after = gamefiles::ProgressAfter(Look(4100, "1:2", head), read);
  EXPECT_EQ(after, (LogProgress{4100, "1:2", HeadDigest(head), 4000, true, 3900}));
  // The digest opens with the count of bytes it covers, so a longer head can be compared over the
  // stored length, as in the grown case.
  EXPECT_EQ(HeadDigest(head).substr(0, 5), "4096:");
  EXPECT_NE(HeadDigest("ab"), HeadDigest("ba"));
}

}  // namespace
