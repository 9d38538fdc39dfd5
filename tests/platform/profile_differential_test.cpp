// The profile-file code against the system's own profile functions
// (GetPrivateProfileStringA, WritePrivateProfileStringA) on generated files
// and sequences of reads, key listings and writes, from one seeded generator
// so that a difference shows again on the next run. Windows only.
//
// The system rewrites a whole file from what it parsed whenever it saves, so
// the files are ones it saves unchanged apart from the change itself: lines
// end in CR LF, the last one too; no blank lines, no comments, no blanks
// around "=" or around names and values. On them the values read, the keys
// listed and the bytes written must be the same, and a batch of writes saved
// once (ProfileEdit) must give the bytes of the writes one by one.
//
// Rules of ours where the two differ by design; the generator keeps out of
// each difference or the comparison applies our rule:
// - Values are read whole and key lists are complete: the system cuts a
//   value at 1023 bytes and a key list at 8192 bytes (the buffers its callers
//   pass). Values and lists stay well below that here.
// - A name written twice in a section is one key: the system lists every
//   line, ours lists the first spelling once (the program's name lists would
//   drop the repeat anyway). Key lists are compared with the system's list
//   reduced the same way.
// - Names match ignoring ASCII letter case only. Windows also folds accented
//   letters (Ä and ä); Wine does not. Names here differ in ASCII case only.
// - Blanks are spaces and tabs. The system also strips vertical tabs, form
//   feeds and Ctrl-Z (0x1A) around names and values. Generated texts hold
//   printable bytes only.
// - Keys before the first section belong to no section; the system reads
//   them as the section with the empty name, which the program never asks
//   for. Such keys are generated, never read.
// Outside the files compared here the formats part further, also by rules of
// ours that the format notes in profile.cpp give: a line without "=" is no
// key (to the system it is a key without a value, which hides a later line
// of that key), a ";" line holding "=" is a key (the system lists none of
// them), only LF ends a line (the system also ends one at a lone CR), a
// section name ends at its first "]" (the system's at the last), a header
// without "]" still opens a section (not to the system), and a UTF-8
// byte-order mark is skipped by both, but the system then also decodes the
// values as UTF-8 (ours keeps their bytes).
#ifdef _WIN32
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/profile.h"
#include "support/testenv.h"

namespace {

using platform::ProfileEdit;
using platform::ProfileFile;
using Keys = std::vector<std::string>;

constexpr unsigned kSeed = 20240517;
constexpr int kFiles = 300;
constexpr int kOperationsPerFile = 30;

// The system's answers. A missing value reads as this default, which no
// generated value equals.
const char* const kMissing = "<missing>";

std::string SystemRead(const std::string& path, const std::string& section,
                       const std::string& key) {
  std::vector<char> buffer(1024);
  DWORD n = GetPrivateProfileStringA(section.c_str(), key.c_str(), kMissing, buffer.data(),
                                     static_cast<DWORD>(buffer.size()), path.c_str());
  return std::string(buffer.data(), n);
}

Keys SystemKeys(const std::string& path, const std::string& section) {
  std::vector<char> buffer(8192);
  DWORD n = GetPrivateProfileStringA(section.c_str(), nullptr, "", buffer.data(),
                                     static_cast<DWORD>(buffer.size()), path.c_str());
  Keys keys;
  for (size_t i = 0; i < n;) {
    std::string name(buffer.data() + i);
    i += name.size() + 1;
    keys.push_back(name);
  }
  return keys;
}

bool SystemWrite(const std::string& path, const std::string& section, const std::string& key,
                 const std::string& value) {
  return WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(),
                                    path.c_str()) != 0;
}

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

std::string Folded(std::string s) {
  for (char& c : s) c = Lower(c);
  return s;
}

// Our rule for key lists: each name once, in its first spelling.
Keys FirstSpellings(const Keys& keys) {
  Keys out;
  std::set<std::string> seen;
  for (const std::string& k : keys)
    if (seen.insert(Folded(k)).second) out.push_back(k);
  return out;
}

std::string Shown(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n\n";
    } else if (c < 0x20 || c >= 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::string Joined(const Keys& keys) {
  std::string out;
  for (const auto& k : keys) out += "[" + k + "]";
  return out;
}

// Random files and operations, all from one seeded generator.
class Generator {
 public:
  explicit Generator(unsigned seed) : rng_(seed) {}

  int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
  bool Chance(int percent) { return Below(100) < percent; }
  template <typename T>
  const T& Pick(const std::vector<T>& v) {
    return v[static_cast<size_t>(Below(static_cast<int>(v.size())))];
  }

  // The same name in another ASCII letter case, now and then.
  std::string Respelled(const std::string& name) {
    if (!Chance(40)) return name;
    std::string out = name;
    for (char& c : out) {
      if (c >= 'a' && c <= 'z' && Chance(50)) c = static_cast<char>(c - 32);
      else if (c >= 'A' && c <= 'Z' && Chance(50)) c = static_cast<char>(c + 32);
    }
    return out;
  }

  std::string SectionName() {
    static const std::vector<std::string> names = {
        "Friends", "Ignored", "ServerNames", "ServerData", "PlayersKnownTo.Soandso",
        "PlayersKnownTo.Miri", "Defaults", "x", "Two Words", "UI.Layout_2", "\xC4rger",
        "Se\xF1or"};
    return Respelled(Pick(names));
  }

  std::string KeyName() {
    static const std::vector<std::string> names = {
        "Friend0", "Friend1", "Friend2", "Friend10", "Friend99", "Ignored0", "Ignored7",
        "Arn",     "Keltharn", "Soandso", "zeta",    "kael",     "Version", "a",
        "Long Key Name", "x.y", "K_1", "M\xF6ller", "\xC9lan", "100", "$1F"};
    return Respelled(Pick(names));
  }

  // A name that no generated file holds, in any case.
  std::string MissingName() { return "Missing" + std::to_string(Below(1000)); }

  std::string Value() {
    // Printable bytes of Windows-1252 (where the tests run). Not at either
    // end: the blank, and the no-break space 0xA0, which is white space to
    // Unicode and may be to a system's trimming.
    static const std::string inner = [] {
      std::string s;
      for (int c = 0x20; c < 0x7F; ++c) s += static_cast<char>(c);
      for (int c = 0x80; c <= 0xFF; ++c) s += static_cast<char>(c);
      return s;
    }();
    static const std::string edge = [] {
      std::string s;
      for (char c : inner)
        if (c != ' ' && c != '\xA0') s += c;
      return s;
    }();
    switch (Below(10)) {
      case 0:
        return "";
      case 1:
        return "*NULL*";
      case 2: {  // quoted: the pair goes on reading
        char q = Chance(50) ? '"' : '\'';
        return q + Plain(inner, edge, 12) + q;
      }
      default:
        return Plain(inner, edge, 40);
    }
  }

 private:
  std::string Plain(const std::string& inner, const std::string& edge, int maxLength) {
    int length = 1 + Below(maxLength);
    std::string v;
    for (int i = 0; i < length; ++i)
      v += (i == 0 || i == length - 1) ? edge[static_cast<size_t>(Below(static_cast<int>(edge.size())))]
                                       : inner[static_cast<size_t>(Below(static_cast<int>(inner.size())))];
    return v;
  }

  std::mt19937 rng_;
};

// A key that the file holds, with its section, spelled as first written.
struct Entry {
  std::string section;
  std::string key;
};

struct GeneratedFile {
  bool exists = true;
  std::string bytes;
  std::vector<std::string> sections;  // as written in the headers
  std::vector<Entry> entries;
};

GeneratedFile MakeFile(Generator& g) {
  GeneratedFile f;
  if (g.Chance(4)) {
    f.exists = false;
    return f;
  }
  if (g.Chance(4)) return f;  // an empty file
  // Keys before the first section belong to none (the system keeps them in
  // a section without a name, which the program never reads).
  if (g.Chance(10)) f.bytes += g.KeyName() + "=" + g.Value() + "\r\n";
  int sections = g.Below(7);
  for (int s = 0; s < sections; ++s) {
    std::string name = g.SectionName();  // now and then a second one of a name
    f.sections.push_back(name);
    f.bytes += "[" + name + "]\r\n";
    int keys = g.Below(9);
    for (int k = 0; k < keys; ++k) {
      std::string key = g.KeyName();  // now and then a name twice
      f.entries.push_back({name, key});
      f.bytes += key + "=" + g.Value() + "\r\n";
    }
  }
  return f;
}

struct Counts {
  int files = 0;
  int missingFiles = 0;
  int reads = 0;
  int missingReads = 0;
  int lists = 0;
  int missingLists = 0;
  int listsWithTwins = 0;  // the system listed a name twice
  int writes = 0;
  int newKeyWrites = 0;
  int newSectionWrites = 0;
  int batches = 0;
};

TEST(ProfileDifferential, AgreesWithTheSystemProfileFunctions) {
  testenv::TempDir dir;
  Counts counts;
  for (int n = 0; n < kFiles; ++n) {
    Generator g(kSeed + static_cast<unsigned>(n));
    const GeneratedFile file = MakeFile(g);
    // Each file has names of its own: the system keeps recently used files
    // in memory and must never see one replaced behind its back.
    const std::string ours = dir.file("ours" + std::to_string(n) + ".ini");
    const std::string theirs = dir.file("system" + std::to_string(n) + ".ini");
    const std::string batched = dir.file("batched" + std::to_string(n) + ".ini");
    if (file.exists) {
      for (const std::string& path : {ours, theirs, batched})
        testenv::WriteFile(path, file.bytes);
    }
    ++counts.files;
    counts.missingFiles += file.exists ? 0 : 1;
    ProfileFile profile(ours);
    ProfileEdit edit(batched);  // the same writes, saved once at the end
    std::vector<std::string> sections = file.sections;
    std::vector<Entry> entries = file.entries;
    std::set<std::string> sectionNames;  // folded
    for (const std::string& name : sections) sectionNames.insert(Folded(name));
    std::string log;  // the operations so far, shown with a difference
    auto context = [&] {
      return "file " + std::to_string(n) + ", as generated:\n" + Shown(file.bytes) +
             "\noperations:\n" + log + "now:\n" + Shown(testenv::ReadFile(ours));
    };
    // A section of the file (most of the time) or another one.
    auto someSection = [&] {
      if (!sections.empty() && g.Chance(80)) return g.Respelled(g.Pick(sections));
      return g.Chance(50) ? g.SectionName() : g.MissingName();
    };
    // A key of the file with its section, or a key in some section.
    auto someEntry = [&](int percentHeld) {
      if (!entries.empty() && g.Chance(percentHeld)) {
        const Entry& e = g.Pick(entries);
        return Entry{g.Respelled(e.section), g.Respelled(e.key)};
      }
      return Entry{someSection(), g.Chance(80) ? g.KeyName() : g.MissingName()};
    };

    for (int op = 0; op < kOperationsPerFile; ++op) {
      switch (g.Below(3)) {
        case 0: {  // read a value
          const Entry e = someEntry(70);
          const std::string expected = SystemRead(theirs, e.section, e.key);
          const std::string got = profile.ReadString(e.section, e.key, kMissing);
          log += "read [" + Shown(e.section) + "] " + Shown(e.key) + "\n";
          ++counts.reads;
          counts.missingReads += expected == kMissing ? 1 : 0;
          ASSERT_EQ(Shown(got), Shown(expected)) << context();
          break;
        }
        case 1: {  // list a section's keys
          const std::string section = someSection();
          const Keys listed = SystemKeys(theirs, section);
          const Keys expected = FirstSpellings(listed);
          counts.listsWithTwins += listed.size() != expected.size() ? 1 : 0;
          const Keys got = profile.ReadSectionKeys(section);
          log += "keys [" + Shown(section) + "]\n";
          ++counts.lists;
          counts.missingLists += expected.empty() ? 1 : 0;
          ASSERT_EQ(Shown(Joined(got)), Shown(Joined(expected))) << context();
          break;
        }
        default: {  // write a value
          const Entry e = someEntry(50);
          const std::string value = g.Value();
          const bool newKey = SystemRead(theirs, e.section, e.key) == kMissing;
          const bool newSection = sectionNames.insert(Folded(e.section)).second;
          ASSERT_TRUE(SystemWrite(theirs, e.section, e.key, value)) << context();
          profile.WriteString(e.section, e.key, value);
          edit.WriteString(e.section, e.key, value);
          log += "write [" + Shown(e.section) + "] " + Shown(e.key) + "=" + Shown(value) + "\n";
          if (newSection) sections.push_back(e.section);
          if (newKey) entries.push_back(e);
          ++counts.writes;
          counts.newKeyWrites += newKey ? 1 : 0;
          counts.newSectionWrites += newSection ? 1 : 0;
          ASSERT_EQ(Shown(testenv::ReadFile(ours)), Shown(testenv::ReadFile(theirs)))
              << context();
          break;
        }
      }
    }
    // All the writes at once give the same bytes as the writes one by one.
    edit.Commit();
    ++counts.batches;
    ASSERT_EQ(Shown(testenv::ReadFile(batched)), Shown(testenv::ReadFile(theirs)))
        << context();
  }
  std::ostringstream summary;
  summary << counts.files << " files (" << counts.missingFiles << " missing), "
          << counts.reads + counts.lists + counts.writes << " operations: " << counts.reads
          << " reads (" << counts.missingReads << " of missing values), " << counts.lists
          << " key lists (" << counts.missingLists << " of sections without keys, "
          << counts.listsWithTwins << " where the system lists a name twice), "
          << counts.writes << " writes (" << counts.newKeyWrites << " of new keys, "
          << counts.newSectionWrites << " into new sections), " << counts.batches
          << " batched saves";
  RecordProperty("compared", summary.str());
  std::printf("compared: %s\n", summary.str().c_str());
}

// A list file once saved by a text editor starts with a UTF-8 byte-order
// mark: the system skips it and finds the section behind it, and so do we;
// a write through either keeps one section of that name and the mark.
TEST(ProfileDifferential, AByteOrderMarkHidesNoSection) {
  testenv::TempDir dir;
  const std::string bytes = "\xEF\xBB\xBF[Friends]\r\nFriend0=Arn\r\n[Ignored]\r\nIgnored0=Ugly\r\n";
  const std::string ours = dir.file("ours.ini");
  const std::string theirs = dir.file("system.ini");
  testenv::WriteFile(ours, bytes);
  testenv::WriteFile(theirs, bytes);
  EXPECT_EQ(SystemRead(theirs, "Friends", "Friend0"), "Arn");
  EXPECT_EQ(ProfileFile(ours).ReadString("Friends", "Friend0", kMissing), "Arn");
  ASSERT_TRUE(SystemWrite(theirs, "Friends", "Friend1", "Bob"));
  ProfileFile(ours).WriteString("Friends", "Friend1", "Bob");
  for (const std::string& path : {ours, theirs}) {
    const std::string now = testenv::ReadFile(path);
    EXPECT_EQ(now.find("[Friends]"), now.rfind("[Friends]")) << path << ":\n" << Shown(now);
    EXPECT_EQ(now.rfind("\xEF\xBB\xBF", 0), 0u) << path;
  }
  EXPECT_EQ(SystemRead(theirs, "Friends", "Friend1"), "Bob");
  EXPECT_EQ(ProfileFile(ours).ReadString("Friends", "Friend1", kMissing), "Bob");
}

}  // namespace

#endif  // _WIN32
