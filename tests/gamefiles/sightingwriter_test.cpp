#include "gamefiles/sightingwriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "gamefiles/chatlog.h"
#include "platform/datafiles.h"
#include "platform/filelook.h"
#include "support/testenv.h"

namespace {

using gamefiles::PlayerSeen;
using gamefiles::SightingStore;

const char kSep = platform::data::Separator();

// A log of `count` listings on 2004-01-`day`, the i-th showing the players
// P<first + 4i> anonymously and the next three openly.
std::string Log(int day, int first, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "[Mon Jan %02d 20:%02d:00 2004] ", day, i % 60);
    const std::string at = stamp;
    const int p = first + 4 * i;
    text += at + "Players on EverQuest:\r\n" + at + "---------------------------\r\n";
    text += at + "[ANONYMOUS] P" + std::to_string(p) + "\r\n";
    for (int open = p + 1; open < p + 4; ++open)
      text += at + "[" + std::to_string(10 + i % 50) + " Monk] P" + std::to_string(open) +
              " (Human) <G" + std::to_string(i) + ">\r\n";
    text += at + "There are 4 players in Lower Guk.\r\n";
  }
  return text;
}

// A player as the store gives it, as far as the test looks.
struct Fields {
  std::string name, zone, character, level, guild;
  gamefiles::LogTime lastSeen;
  std::uint64_t listings;
  bool operator==(const Fields&) const = default;
};

void PrintTo(const Fields& f, std::ostream* out) {
  *out << f.name << " seen " << f.lastSeen << " in " << f.zone << " by " << f.character << ": "
       << f.level << " <" << f.guild << ">, " << f.listings << " listings";
}

std::vector<Fields> Players(SightingStore& store) {
  std::vector<Fields> out;
  for (const PlayerSeen& p : store.PlayersOf("zeta"))
    out.push_back({p.name, p.zone, p.character, p.fields.level, p.fields.guild, p.lastSeen,
                   p.listings});
  std::sort(out.begin(), out.end(), [](const Fields& a, const Fields& b) { return a.name < b.name; });
  return out;
}

class SightingWriterTest : public ::testing::Test {
 protected:
  testenv::TempDir tmp_;

  std::unique_ptr<SightingStore> Store(const std::string& name) {
    SightingStore::OpenResult opened = SightingStore::Open(tmp_.file(name) + kSep + "s.db");
    EXPECT_TRUE(opened.store) << opened.note;
    return std::move(opened.store);
  }

  // A scan of the log at `path` whose sightings are put together later.
  std::shared_ptr<gamefiles::PendingSightings> Scan(const std::string& path) {
    gamefiles::SightingsRequest request;
    request.later = true;
    gamefiles::ScanCallbacks callbacks;
    callbacks.sightings = &request;
    EXPECT_EQ(gamefiles::ScanChatLog(path, callbacks), gamefiles::ScanResult::Finished);
    return request.pending;
  }
};

// A build's scans stored by the writer after it give what storing each
// reading at once gives, though the game writes on to the logs meanwhile.
TEST_F(SightingWriterTest, StoresWhatABuildFoundAsStoringAtOnceWould) {
  const gamefiles::CharacterLog logs[] = {{"Arn", tmp_.file("eqlog_Arn_zeta.txt")},
                                          {"Bo", tmp_.file("eqlog_Bo_zeta.txt")}};
  // Enough players that two threads read their lines; some in both logs.
  testenv::WriteFile(logs[0].path, Log(5, 0, 600));
  testenv::WriteFile(logs[1].path, Log(6, 10000, 10) + Log(4, 0, 5));

  auto atOnce = Store("once");
  for (const gamefiles::CharacterLog& log : logs) {
    const platform::FileLook before = platform::LookAtFile(log.path);
    gamefiles::SightingsRequest request;
    gamefiles::ScanCallbacks callbacks;
    callbacks.sightings = &request;
    ASSERT_EQ(gamefiles::ScanChatLog(log.path, callbacks), gamefiles::ScanResult::Finished);
    gamefiles::StoreWholeReading(*atOnce, "zeta", log, before, request.result);
  }

  auto later = Store("later");
  {
    gamefiles::SightingWriter writer(*later);
    for (const gamefiles::CharacterLog& log : logs) {
      const platform::FileLook before = platform::LookAtFile(log.path);
      writer.Add("zeta", log, before, Scan(log.path));
      std::ofstream(log.path, std::ios::binary | std::ios::app) << Log(7, 20000, 2);
      // The first is stored before the second is given; the second is left
      // to the writer's end.
      if (&log == &logs[0]) {
        EXPECT_EQ(writer.Wait(), std::vector<std::string>());
        EXPECT_TRUE(writer.Idle());
      }
    }
  }
  const std::vector<Fields> stored = Players(*later);
  EXPECT_EQ(stored.size(), 2400u + 40u);
  EXPECT_EQ(stored, Players(*atOnce));
}

}  // namespace
