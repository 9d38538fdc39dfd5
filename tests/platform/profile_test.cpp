// Profile (INI) files: the reading and writing rules, and files on disk.
#include "platform/profile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/error.h"
#include "support/testenv.h"

namespace {

namespace fs = std::filesystem;
using platform::PlatformError;
using platform::ProfileEdit;
using platform::ProfileFile;
using platform::ProfileText;
using testenv::ReadFile;
using testenv::TempDir;
using testenv::WriteFile;
using Keys = std::vector<std::string>;

// Runs the INI rules first on text in memory, then on real files. The in-memory tests build a
// ProfileText from bytes, call Value, Keys or Set, and compare the answer or the whole resulting
// text, so a change to a line that should have been left alone shows up as well. The file tests
// give ProfileFile and ProfileEdit paths inside a TempDir and compare what lands on disk. A
// ProfileFile is expected to have written when WriteString returns, a ProfileEdit when Commit
// does.
struct ValueCase {
  const char* what;
  std::string text;
  const char* section;
  const char* key;
  // nullopt means that the key was not found, which differs from an empty value: the line "k="
  // must give an empty string.
  std::optional<std::string> expected;
};

TEST(ProfileText, Value) {
  // Blanks are trimmed first, then one matching pair of quotes is dropped, and blanks inside the
  // quotes survive. So k=""x"" gives "x" with one pair left. A lone quote is both the first and
  // the last character of its value, yet it is no pair and stays.
  const ValueCase cases[] = {
      {"plain, CR LF", "[Friends]\r\nFriend0=Arn\r\n", "Friends", "Friend0", "Arn"},
      {"names ignore case", "[FRIENDS]\nfriend0=Arn\n", "friends", "FRIEND0", "Arn"},
      {"blanks around names and value", " \t[ Friends ]  \n  Friend0 \t= Arn \t\n",
       "Friends", "Friend0", "Arn"},
      {"blanks inside a value stay", "[S]\nk=a  b\n", "S", "k", "a  b"},
      {"double quotes go", "[S]\nk=\" a b \"\n", "S", "k", " a b "},
      {"single quotes go", "[S]\nk= 'x' \n", "S", "k", "x"},
      {"unmatched quotes stay", "[S]\nk=\"x'\n", "S", "k", "\"x'"},
      {"one quote alone stays", "[S]\nk=\"\n", "S", "k", "\""},
      {"only the outer pair goes", "[S]\nk=\"\"x\"\"\n", "S", "k", "\"x\""},
      {"empty value", "[S]\nk=\n", "S", "k", ""},
      {"value holding =", "[S]\nk=a=b\n", "S", "k", "a=b"},
      {"lone CR belongs to the line", "[S]\nk=a\rb\r\n", "S", "k", "a\rb"},
      {"last line without line end", "[S]\nk=v", "S", "k", "v"},
      {"high bytes as they are", "[S]\nk=\xe9t\xe9\n", "S", "k", "\xe9t\xe9"},
      {"section header without ]", "[S\nk=v\n", "S", "k", "v"},
      {"text after ] ignored", "[S] ; note\nk=v\n", "S", "k", "v"},
      {"first key of a name wins", "[S]\nk=1\nK=2\n", "S", "k", "1"},
      {"first section of a name wins", "[S]\nk=1\n[s]\nk=2\nj=3\n", "S", "k", "1"},
      {"later section of the name is not read", "[S]\nk=1\n[s]\nj=3\n", "S", "j",
       std::nullopt},
      {"key of another section", "[A]\nk=1\n[B]\nj=2\n", "B", "k", std::nullopt},
      {"key before any section", "k=1\n[S]\n", "S", "k", std::nullopt},
      {"line without = is no key", "[S]\nk\nk=2\n", "S", "k", "2"},
      {"missing section", "[S]\nk=1\n", "T", "k", std::nullopt},
      {"missing key", "[S]\nk=1\n", "S", "j", std::nullopt},
      {"empty text", "", "S", "k", std::nullopt},
  };
  // Each row gets a fresh ProfileText, and EXPECT lets the later rows run after one fails.
  for (const auto& c : cases)
    EXPECT_EQ(ProfileText(c.text).Value(c.section, c.key), c.expected) << c.what;
}

TEST(ProfileText, LongValueIsReadWhole) {
  // The value is 5003 characters long, and its distinct ending would be missing if it were cut at
  // a smaller buffer size.
  std::string longValue(5000, 'n');
  longValue += "end";
  ProfileText text("[S]\r\nk=" + longValue + "\r\n");
  EXPECT_EQ(text.Value("S", "k"), longValue);
}

TEST(ProfileText, KeysInFileOrder) {
  // Three names come out of all these lines. "k0" stands before any section, the note has no "=",
  // and "=no name" has an empty name. "ARN" repeats "Arn" in another case, so the first spelling
  // is kept, and the second section of the same name is not read.
  ProfileText text(
      "k0=before any section\r\n"
      "[Other]\r\nx=1\r\n"
      "[PlayersKnownTo.zeta]\r\n"
      "Zed=1\r\n"
      "; a note\r\n"
      "  Arn = 2\r\n"
      "\r\n"
      "=no name\r\n"
      "ARN=again\r\n"
      "miri=3\r\n"
      "[playersknownto.ZETA]\r\nlater=4\r\n");
  EXPECT_EQ(text.Keys("playersknownto.zeta"), (Keys{"Zed", "Arn", "miri"}));
  EXPECT_EQ(text.Keys("Missing"), Keys{});
  EXPECT_TRUE(text.HasSection("other"));
  EXPECT_FALSE(text.HasSection("Missing"));
}

TEST(ProfileText, KeysOfAHugeSectionAllCome) {
  // The text grows to about 1.5 MB. All its names differ, so comparing each one with all earlier
  // names to find repeats would take about 5 billion comparisons.
  std::string bytes = "[Big]\r\n";
  for (int i = 0; i < 100000; ++i)
    bytes += "Player" + std::to_string(i) + "=1\r\n";
  Keys keys = ProfileText(bytes).Keys("big");
  // ASSERT is needed here, because front() and back() are undefined on an empty list.
  ASSERT_EQ(keys.size(), 100000u);
  EXPECT_EQ(keys.front(), "Player0");
  EXPECT_EQ(keys.back(), "Player99999");
}

struct SetCase {
  const char* what;
  std::string before;
  const char* section;
  const char* key;
  const char* value;
  // This is the complete text after one Set, so the row also proves that the other lines kept
  // their bytes.
  std::string after;
};

TEST(ProfileText, Set) {
  // A replaced line is rebuilt as name=value without blanks or quotes, but keeps its own line end,
  // or the lack of one. An added line takes the style of the first line end in the text, and CR LF
  // when there is none: in "a\n[S]\r\nk=1\r\n" the new line ends in a bare LF although its
  // neighbours use CR LF. Before anything is added after an unended last line, that line gets its
  // end.
  const SetCase cases[] = {
      // As the system's own writer does: the name is the file's.
      {"existing key: line replaced, name as the file spells it",
       "[S]\r\nkey=1\r\nj=2\r\n", "s", "KEY", "v", "[S]\r\nkey=v\r\nj=2\r\n"},
      {"existing key's inner blanks and bytes kept", "[S]\n Long \xC4 Key = 1\n", "S",
       "LONG \xC4 KEY", "v", "[S]\nLong \xC4 Key=v\n"},
      {"existing key loses blanks and quotes", "[S]\n  k = \"1\" \n", "S", "k", "v",
       "[S]\nk=v\n"},
      {"existing key keeps its own line end", "a\r\n[S]\nk=1\r\nj=2\n", "S", "k", "v",
       "a\r\n[S]\nk=v\r\nj=2\n"},
      {"existing key on an unended last line", "[S]\nk=1", "S", "k", "v", "[S]\nk=v"},
      {"first of two keys changes", "[S]\nk=1\nK=2\n", "S", "k", "v", "[S]\nk=v\nK=2\n"},
      {"missing key after the section's last non-blank line",
       "[S]\r\na=1\r\n\r\n  \r\n[T]\r\nb=2\r\n", "S", "k", "v",
       "[S]\r\na=1\r\nk=v\r\n\r\n  \r\n[T]\r\nb=2\r\n"},
      {"missing key after a line that is no key", "[S]\na=1\n; note\n\n", "S", "k",
       "v", "[S]\na=1\n; note\nk=v\n\n"},
      {"missing key in an empty section", "[S]\n\n[T]\n", "S", "k", "v",
       "[S]\nk=v\n\n[T]\n"},
      {"missing key after an unended last line", "x\n[S]\na=1", "S", "k", "v",
       "x\n[S]\na=1\nk=v\n"},
      {"missing key after an unended header", "[S]", "S", "k", "v",
       "[S]\r\nk=v\r\n"},
      {"missing key goes to the first section of the name",
       "[S]\nk=1\n[s]\nj=2\n", "S", "j", "v", "[S]\nk=1\nj=v\n[s]\nj=2\n"},
      {"missing section at the end", "[A]\na=1\n\n", "S", "k", "v",
       "[A]\na=1\n\n[S]\nk=v\n"},
      {"missing section after an unended last line", "[A]\r\na=1", "S", "k", "v",
       "[A]\r\na=1\r\n[S]\r\nk=v\r\n"},
      {"empty text gets CR LF", "", "Friends", "Friend0", "Arn",
       "[Friends]\r\nFriend0=Arn\r\n"},
      {"the first line end sets the style", "a\n[S]\r\nk=1\r\n", "S", "j", "v",
       "a\n[S]\r\nk=1\r\nj=v\n"},
      {"lone CR and other bytes kept", "x\ry\r\n[S]\r\nk=1\r\n", "S", "k", "",
       "x\ry\r\n[S]\r\nk=\r\n"},
      {"lines before any section kept", "k=0\n[S]\n", "S", "k", "v",
       "k=0\n[S]\nk=v\n"},
  };
  for (const auto& c : cases) {
    ProfileText text(c.before);
    text.Set(c.section, c.key, c.value);
    EXPECT_EQ(text.Bytes(), c.after) << c.what;
  }
}

TEST(ProfileText, WrittenValuesReadBack) {
  // The calls switch between sections on purpose: Friend1 has to join the first section although
  // [Ignored] already follows it, and the second write of Friend0 has to replace the line in
  // place.
  ProfileText text;
  text.Set("Friends", "Friend0", "Arn");
  // "*NULL*" is ordinary text to the profile code and is stored as it stands.
  text.Set("Ignored", "Ignored0", "*NULL*");
  text.Set("Friends", "Friend1", "Soandso");
  text.Set("Friends", "Friend0", "Zed");
  EXPECT_EQ(text.Bytes(),
            "[Friends]\r\nFriend0=Zed\r\nFriend1=Soandso\r\n"
            "[Ignored]\r\nIgnored0=*NULL*\r\n");
  EXPECT_EQ(text.Value("friends", "friend1"), "Soandso");
  EXPECT_EQ(text.Keys("Friends"), (Keys{"Friend0", "Friend1"}));
}

TEST(ProfileFile, MissingFileReadsDefaultAndWriteCreatesIt) {
  TempDir tmp;
  ProfileFile file(tmp.file("Soandso_zeta.ini"));
  EXPECT_EQ(file.ReadString("Friends", "Friend0", "dflt"), "dflt");
  EXPECT_EQ(file.ReadSectionKeys("Friends"), Keys{});

  file.WriteString("Friends", "Friend0", "Arn");
  // The bytes are checked right after the write, with no separate commit or close.
  EXPECT_EQ(ReadFile(file.Path()), "[Friends]\r\nFriend0=Arn\r\n");
  EXPECT_EQ(file.ReadString("FRIENDS", "friend0", "dflt"), "Arn");
  EXPECT_EQ(file.ReadString("Friends", "Friend1", "dflt"), "dflt");
  EXPECT_EQ(file.ReadString("Ignored", "Friend0", ""), "");
  EXPECT_EQ(file.ReadSectionKeys("friends"), Keys{"Friend0"});
}

// A save as the list file writer makes it (writes alternating between two
// sections, into a file with other content), cut to a few slots: each write
// one by one is a synced file replacement.
void SaveLists(const std::string& path, bool batched) {
  // When batched is false this edit gets no writes and no Commit, so the calls on file do all the
  // work.
  ProfileEdit edit(path);
  ProfileFile file(path);
  for (int i = 0; i < 12; ++i) {
    // The first three slots get Friend0, Friend7 and Friend14, the other nine "*NULL*".
    std::string friendName = i < 3 ? "Friend" + std::to_string(i * 7) : "*NULL*";
    std::string f = "Friend" + std::to_string(i), g = "Ignored" + std::to_string(i);
    if (batched) {
      edit.WriteString("Friends", f, friendName);
      edit.WriteString("Ignored", g, "*NULL*");
    } else {
      file.WriteString("Friends", f, friendName);
      file.WriteString("Ignored", g, "*NULL*");
    }
  }
  // One Commit covers all 24 writes.
  if (batched) edit.Commit();
}

TEST(ProfileEdit, GivesTheBytesOfWritesOneByOne) {
  // The starts differ in what has to be found or made: no section at all, a [friends] section in
  // the middle with some of its keys and an unended last line, and a text where [Ignored] exists
  // but [Friends] has to be added at the end.
  const std::string starts[] = {
      "",
      "[Defaults]\nAutoSplit=1\n\n[friends]\nfriend0=Old\nFriend5=x\n\n[Other]\nk=v",
      "[Ignored]\r\nIgnored2=Bob\r\n[Chat]\r\nChannel=general\r\n",
  };
  for (const std::string& start : starts) {
    TempDir tmp;
    WriteFile(tmp.file("one.ini"), start);
    WriteFile(tmp.file("batch.ini"), start);
    SaveLists(tmp.file("one.ini"), false);
    SaveLists(tmp.file("batch.ini"), true);
    EXPECT_EQ(ReadFile(tmp.file("batch.ini")), ReadFile(tmp.file("one.ini")))
        << start;
  }
}

TEST(ProfileEdit, CommitWithoutWritesKeepsBytes) {
  TempDir tmp;
  // A lone CR, mixed line ends and a value with blanks and quotes: rebuilding any of these lines
  // by the rules of Set would change the bytes.
  const std::string bytes = "odd\rline\n[S]\r\nk = 'v'\n";
  WriteFile(tmp.file("f.ini"), bytes);
  ProfileEdit edit(tmp.file("f.ini"));
  edit.Commit();
  EXPECT_EQ(ReadFile(tmp.file("f.ini")), bytes);
}

void ExpectUnableToWrite(const std::function<void()>& write,
                         const std::string& path) {
  // Only a PlatformError is caught. Any other exception leaves this function and fails the test
  // that called it.
  try {
    write();
    ADD_FAILURE() << "no error for " << path;
  } catch (const PlatformError& e) {
    EXPECT_EQ(std::string(e.what()), "Unable to write to " + path);
  }
}

TEST(ProfileFile, FileThatCannotBeWrittenStaysUnchanged) {
  TempDir tmp;
  const std::string readOnly = tmp.file("ro.ini");
  const std::string bytes = "[Friends]\r\nFriend0=Arn\r\n";
  WriteFile(readOnly, bytes);
  // On POSIX, replacing a file by a rename depends on the folder's permissions, not the file's, so
  // clearing these bits would not by itself stop such a write.
  fs::permissions(readOnly, fs::perms::owner_write | fs::perms::group_write |
                                fs::perms::others_write,
                  fs::perm_options::remove);
  ExpectUnableToWrite([&] { ProfileFile(readOnly).WriteString("Friends", "Friend0", "Zed"); },
                      readOnly);
  ExpectUnableToWrite(
      [&] {
        // The whole edit sits inside the lambda, so the error may come from opening, writing or
        // committing.
        ProfileEdit edit(readOnly);
        edit.WriteString("Friends", "Friend1", "Zed");
        edit.Commit();
      },
      readOnly);
  EXPECT_EQ(ReadFile(readOnly), bytes);
  // Reading a read-only file works.
  EXPECT_EQ(ProfileFile(readOnly).ReadString("Friends", "Friend0", ""), "Arn");

  // The parent folder is missing, and a failed write must not leave it behind.
  const std::string noFolder = tmp.file("missing") + "/x.ini";
  ExpectUnableToWrite([&] { ProfileFile(noFolder).WriteString("S", "k", "v"); },
                      noFolder);
  EXPECT_FALSE(testenv::Exists(tmp.file("missing")));

  // A folder already has this name, so there is no file to replace, and the folder must survive.
  const std::string folder = tmp.file("folder.ini");
  fs::create_directory(folder);
  ExpectUnableToWrite([&] { ProfileFile(folder).WriteString("S", "k", "v"); },
                      folder);
  EXPECT_TRUE(fs::is_directory(folder));
}

}  // namespace
