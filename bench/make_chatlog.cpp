// Writes a chat log that looks like the game's: time-stamped lines of combat,
// chat and who-listings of a few tens of thousands of players, CR LF line
// ends, about 15 lines per KiB. About a quarter of the lines are who-listing
// lines unless WHO_PERCENT asks for another share (from 1 to 90). Of the
// listings' players one in eight is anonymous, one in ten away (" AFK "
// before the bracket) and one in twenty link-dead ("<LINKDEAD>").
//
//   make_chatlog OUT SIZE_MIB [WHO_PERCENT]
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace {

// The one source of chance for the log: each draw moves the state on, so adding, removing or
// reordering a draw changes what is written after it.
struct Random {
  std::uint64_t state;
  std::uint64_t Next() {  // splitmix64
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Gives 0 to n - 1, so n must not be 0.
  size_t Below(size_t n) { return static_cast<size_t>(Next() % n); }
  template <class T>
  const T& Pick(const std::vector<T>& v) {
    return v[Below(v.size())];
  }
};

const std::vector<std::string> kClasses = {
    "Warrior", "Cleric", "Paladin", "Ranger", "Shadow Knight", "Druid",
    "Monk", "Bard", "Rogue", "Shaman", "Necromancer", "Wizard", "Magician",
    "Enchanter", "Beastlord", "Grave Lord", "Templar", "Warlord"};
const std::vector<std::string> kRaces = {
    "Human", "Barbarian", "Erudite", "Wood Elf", "High Elf", "Dark Elf",
    "Half Elf", "Dwarf", "Troll", "Ogre", "Halfling", "Gnome", "Iksar",
    "Vah Shir"};
const std::vector<std::string> kMobs = {
    "a gnoll pup", "a decaying skeleton", "an orc centurion", "a fire beetle",
    "a large rat", "Fippy Darkpaw", "a kobold runt", "a sand giant",
    "a froglok tad", "an undead knight"};
const std::vector<std::string> kZones = {
    "East Commonlands", "North Qeynos", "the Plane of Knowledge",
    "Greater Faydark", "Lower Guk", "the Nektulos Forest"};
// Some of these hold brackets or parentheses, as who-listing lines do, so a reader of the log
// cannot tell the two apart by those signs alone.
const std::vector<std::string> kChat = {
    "Hail (friend)",         "anyone up for a group?",
    "LFG 60 (any zone)",     "selling [Fine Steel Sword] 5pp",
    "thanks for the buff",   "inc!",
    "where is the banker?",  "brb (dinner)",
    "camp check",            "med break"};

// Builds names of two to five syllables. Nothing checks for repeats, so the result can hold fewer
// distinct names than count.
std::vector<std::string> MakeNames(Random& rng, size_t count) {
  static const char* const syllables[] = {
      "kel", "thar", "an", "mir", "ia", "so", "and", "zed", "ar", "gor",
      "lin", "dra", "vek", "ul", "ros", "tal", "bri", "en", "na", "qua",
      "xi", "or", "dun", "fel", "ith", "mo", "rak", "sil", "ven", "ya"};
  std::vector<std::string> names;
  names.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    std::string name;
    const size_t parts = 2 + rng.Below(3);
    // The 30 here and in the extra syllable below is the length of syllables and must change with
    // it.
    for (size_t k = 0; k < parts; ++k) name += syllables[rng.Below(30)];
    name[0] = static_cast<char>(name[0] - 'a' + 'A');
    // One name in three gets a further syllable, chosen by its index and not by a draw.
    if (rng.Below(3) == 0) name += syllables[i % 30];
    names.push_back(name);
  }
  return names;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: make_chatlog OUT SIZE_MIB [WHO_PERCENT]\n");
    return 2;
  }
  // A listing gives on average 35.5 who-listing lines among 38.5 lines, any
  // other message one line; so for a share f of who-listing lines a listing
  // is drawn with the chance f / (35.5 - 37.5 f).
  double listingChance = -1;  // the default mix, drawn as it always was
  if (argc == 4) {
    const double share = std::strtod(argv[3], nullptr) / 100;
    // Text that is not a number reads as 0 and is turned away here; the negated test refuses NaN
    // as well.
    if (!(share >= 0.01 && share <= 0.9)) {
      std::fprintf(stderr, "make_chatlog: WHO_PERCENT must lie between 1 and 90\n");
      return 2;
    }
    // For 50 percent this is 0.5 / (35.5 - 18.75), about 0.03: three messages in a hundred are
    // listings. At the upper limit of 90 percent the chance is about 0.51; it would reach 1 near
    // 92 percent.
    listingChance = share / (35.5 - 37.5 * share);
  }
  const std::uint64_t target =
      std::strtoull(argv[2], nullptr, 10) * (std::uint64_t{1} << 20);
  // Binary mode, so that Windows does not put a second CR before the LF of each line end.
  std::FILE* out = std::fopen(argv[1], "wb");
  if (!out) {
    std::perror(argv[1]);
    return 1;
  }
  // Static because stdio uses the buffer until fclose, and 1 MiB is much for a stack; setvbuf must
  // come before the first write.
  static char buffer[1 << 20];
  std::setvbuf(out, buffer, _IOFBF, sizeof buffer);

  Random rng{2004};
  const std::vector<std::string> players = MakeNames(rng, 40000);
  std::vector<std::string> guilds;
  for (int i = 0; i < 300; ++i) {
    guilds.push_back("<" + MakeNames(rng, 1)[0] + " " +
                     (i % 2 ? "Legion" : "of the Tarnished") + ">");
  }
  const std::string& me = players[0];

  std::time_t now = 1073333712;  // Mon Jan 05 20:15:12 2004 UTC
  char stamp[64];
  // UTC keeps the stamps the same in every time zone. After the first call this runs only when
  // emit moves the clock on.
  auto refreshStamp = [&] {
    std::tm tm{};
#ifdef _WIN32
    gmtime_s(&tm, &now);
#else
    gmtime_r(&now, &tm);
#endif
    std::strftime(stamp, sizeof stamp, "[%a %b %d %H:%M:%S %Y] ", &tm);
  };
  refreshStamp();

  std::uint64_t written = 0;
  std::uint64_t lines = 0, whoLines = 0;
  std::string line;
  // Log lines are written only here, so written counts the stamp and the CR LF too. The clock
  // moves on after one line in six on average, which puts about six lines in each second.
  auto emit = [&](const std::string& message) {
    line.assign(stamp);
    line += message;
    line += "\r\n";
    std::fwrite(line.data(), 1, line.size(), out);
    written += line.size();
    ++lines;
    if (rng.Below(6) == 0) {
      ++now;
      refreshStamp();
    }
  };

  // The size is checked between messages, so a listing is never cut short and the file can end
  // somewhat above the target.
  while (written < target) {
    size_t kind;
    if (listingChance < 0) {
      // Of the values 0 to 99 only 0 is a listing. Per message that makes on average 0.355
      // who-listing lines among 1.375 lines, about 26 percent.
      kind = rng.Below(100);
    } else {
      const double draw = static_cast<double>(rng.Next() >> 11) / 9007199254740992.0;
      // The other messages draw 1 to 99, so combat, chat, zone and level lines keep their shares
      // of 54, 35, 7 and 3.
      kind = draw < listingChance ? 0 : 1 + rng.Below(99);
    }
    if (kind < 1) {
      // A who-listing: a header, 1 to 70 players, a footer.
      emit("Players on EverQuest:");
      emit("---------------------------");
      // The average of 35.5 players is built into the formula for listingChance, as are the two
      // header lines and the footer; change them together.
      const size_t count = 1 + rng.Below(70);
      for (size_t i = 0; i < count; ++i) {
        const std::string& who = rng.Pick(players);
        std::string message;
        const bool anonymous = rng.Below(8) == 0;
        if (anonymous) {
          message = "[ANONYMOUS] " + who;
        } else {
          message = "[" + std::to_string(1 + rng.Below(65)) + " " +
                    rng.Pick(kClasses) + "] " + who + " (" + rng.Pick(kRaces) +
                    ")";
        }
        // An anonymous player's guild stands after two blanks.
        if (rng.Below(2) == 0) message += (anonymous ? "  " : " ") + rng.Pick(guilds);
        if (rng.Below(8) == 0) message += " ZONE: " + rng.Pick(kZones);
        if (rng.Below(20) == 0) message += " LFG";
        // Marks before the bracket: away from the keyboard, link-dead.
        const size_t mark = rng.Below(20);
        // One draw decides both marks, so no line carries both: 0 and 1 mean away, 2 means
        // link-dead.
        if (mark < 2) {
          message = " AFK " + message;
        } else if (mark == 2) {
          message = "<LINKDEAD>" + message;
        }
        emit(message);
        ++whoLines;
      }
      emit("There are " + std::to_string(count) + " players in " +
           rng.Pick(kZones) + ".");
    } else if (kind < 55) {
      const std::string& mob = rng.Pick(kMobs);
      switch (rng.Below(4)) {
        case 0:
          emit("You slash " + mob + " for " + std::to_string(1 + rng.Below(90)) +
               " points of damage.");
          break;
        case 1:
          emit(std::string(1, static_cast<char>(mob[0] - 32)) + mob.substr(1) +
               " hits YOU for " + std::to_string(1 + rng.Below(60)) +
               " points of damage.");
          break;
        case 2:
          emit(rng.Pick(players) + " hits " + mob + " for " +
               std::to_string(1 + rng.Below(90)) + " points of damage.");
          break;
        default:
          emit(std::string(1, static_cast<char>(mob[0] - 32)) + mob.substr(1) +
               " tries to bite YOU, but misses!");
      }
    } else if (kind < 90) {
      const std::string& who = rng.Pick(players);
      const std::string& said = rng.Pick(kChat);
      switch (rng.Below(4)) {
        case 0: emit(who + " says, '" + said + "'"); break;
        case 1: emit(who + " tells the guild, '" + said + "'"); break;
        case 2: emit(who + " tells you, '" + said + "'"); break;
        default: emit("You say, '" + said + "'");
      }
    } else if (kind < 97) {
      emit("You have entered " + rng.Pick(kZones) + ".");
    } else {
      emit(me + " has gained a level! Welcome to level " +
           std::to_string(1 + rng.Below(65)) + "!");
    }
  }
  // The end of the log may still sit in the buffer; fclose writes it out, so its result is checked
  // before the counts are printed.
  if (std::fclose(out) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  std::printf("%llu bytes, %llu lines, %llu who-listing lines\n",
              static_cast<unsigned long long>(written),
              static_cast<unsigned long long>(lines),
              static_cast<unsigned long long>(whoLines));
  return 0;
}
