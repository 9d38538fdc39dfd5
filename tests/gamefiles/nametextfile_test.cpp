/*
 * Checks the scan of a name file and the decoder for its encodings. ScanFile gathers the batches
 * the scan hands to its callback, and the tests hold them against NamesInText run on the whole
 * text at once. Encoded turns one code page text into the bytes of each encoding, so the same
 * names are expected from each. The decoder is tested by itself, with the bytes cut in two at
 * every place.
 */
#include "gamefiles/nametextfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "gamefiles/nametext.h"
#include "gamefiles/textdecoder.h"
#include "platform/codepage.h"
#include "support/readfault.h"
#include "support/testenv.h"

namespace {

using gamefiles::ScanCallbacks;
using gamefiles::ScanNameTextFile;
using gamefiles::ScanResult;
using gamefiles::TextDecoder;
using gamefiles::TextEncoding;
using Names = std::vector<std::string>;

// Must equal the block size the scan really uses, since the tests place a CR LF, a euro sign and a
// NUL right at its edges.
constexpr size_t kBlock = size_t{1} << 20;  // the scan's block

const std::string kStamp = "[Mon Jan 05 20:15:12 2004] ";

// The text in an encoding, with its mark; `text` is in the code page.
std::string Encoded(const std::string& text, TextEncoding encoding) {
  if (encoding == TextEncoding::CodePage) return text;
  const std::u16string units = platform::CodePageToUtf16(text);
  std::string out;
  if (encoding == TextEncoding::Utf8) {
    out = "\xEF\xBB\xBF";
    for (const char16_t u : units) {  // the code page has no surrogates
      if (u < 0x80) {
        out += static_cast<char>(u);
      } else if (u < 0x800) {
        // For example U+00EB becomes C3 AB here, and the euro sign U+20AC becomes E2 82 AC in the
        // branch below.
        out += static_cast<char>(0xC0 | u >> 6);
        out += static_cast<char>(0x80 | (u & 0x3F));
      } else {
        out += static_cast<char>(0xE0 | u >> 12);
        out += static_cast<char>(0x80 | (u >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (u & 0x3F));
      }
    }
  } else {
    // The mark and the units are little-endian, low byte first: the euro sign is written AC 20.
    out = "\xFF\xFE";
    for (const char16_t u : units) {
      out += static_cast<char>(u & 0xFF);
      out += static_cast<char>(u >> 8);
    }
  }
  return out;
}

// What the scan reports: the text rule's names, each the first time.
Names Unique(const Names& names) {
  // NamesInText keeps repeats but the scan reports a name once, so expected names pass through
  // here. The comparison is by exact bytes, and the order of first appearance stays.
  Names out;
  std::unordered_set<std::string> seen;
  for (const std::string& name : names)
    if (seen.insert(name).second) out.push_back(name);
  return out;
}

struct Scan {
  ScanResult result;
  Names names;
  std::string error;
};

// The scan sees the stop flag and the error text through pointers to locals of this function,
// which outlive the call. With stopAtFirstBatch the flag is raised from inside the callback, so
// names are already held when the scan notices it.
Scan ScanFile(const std::string& path, bool stopAtFirstBatch = false) {
  Scan scan;
  bool stop = false;
  ScanCallbacks callbacks;
  callbacks.onNames = [&](Names n) {
    scan.names.insert(scan.names.end(), n.begin(), n.end());
    stop = stopAtFirstBatch;
  };
  callbacks.stopRequested = &stop;
  callbacks.readError = &scan.error;
  scan.result = ScanNameTextFile(path, callbacks);
  return scan;
}

// Decoding a text in two pieces, cut anywhere, gives the text of one piece.
TEST(TextDecoder, EveryEncodingWhereverThePiecesAreCut) {
#ifdef _WIN32
  // The system's conversion marks each half of a character beyond U+FFFF.
  const std::string kBeyondTheCodePage = "??";
#else
  const std::string kBeyondTheCodePage = "?";
#endif
  // A NUL makes a file without a mark not text, but is kept after a UTF-8 mark. A sequence cut off
  // by the end of the bytes is dropped without failing, while the same E2 82 followed by "b"
  // fails.
  const struct {
    const char* what;
    std::string bytes;
    std::optional<std::string> text;  // nothing: not text
  } cases[] = {
      {"no mark", "Zo\xEB\r\nArn\x1a", "Zo\xEB\r\nArn\x1a"},
      {"no mark, a NUL", std::string("Arn\0Bo", 6), std::nullopt},
      {"UTF-8", "\xEF\xBB\xBFZo\xC3\xAB \xE2\x82\xAC \xE4\xB8\xAD \xF0\x9F\x98\x80!",
       "Zo\xEB \x80 ? " + kBeyondTheCodePage + "!"},
      {"UTF-8, a NUL", std::string("\xEF\xBB\xBF" "a\0b", 6), std::string("a\0b", 3)},
      {"UTF-8, a mark after the mark", "\xEF\xBB\xBF\xEF\xBB\xBF" "a", "?a"},
      {"UTF-8 cut off at its end", "\xEF\xBB\xBF" "ab\xE2\x82", "ab"},
      {"UTF-8 overlong", "\xEF\xBB\xBF" "a\xC0\xAF", std::nullopt},
      {"UTF-8 surrogate", "\xEF\xBB\xBF" "a\xED\xA0\x80", std::nullopt},
      {"UTF-8 past U+10FFFF", "\xEF\xBB\xBF" "a\xF4\x90\x80\x80", std::nullopt},
      {"UTF-8 stray continuation", "\xEF\xBB\xBF" "a\x80" "b", std::nullopt},
      {"UTF-8 sequence broken off", "\xEF\xBB\xBF" "a\xE2\x82" "b", std::nullopt},
      {"UTF-16LE", std::string("\xFF\xFEZ\0o\0\xEB\0\r\0\n\0\x1a\0=\xD8\0\xDE", 18),
       "Zo\xEB\r\n\x1a" + kBeyondTheCodePage},
      {"UTF-16BE", std::string("\xFE\xFF\0Z\0o\0\xEB", 8), "Zo\xEB"},
      {"UTF-16, a lone surrogate and an odd byte at the end",
       std::string("\xFF\xFE\0\xDC" "a\0b", 7), "?a"},
      {"UTF-32LE", std::string("\xFF\xFE\0\0Z\0\0\0\xAC\x20\0\0", 12), "Z\x80"},
      {"UTF-32BE", std::string("\0\0\xFE\xFF\0\0\0Z\0\x01\xF6\0", 12), "Z" + kBeyondTheCodePage},
      {"UTF-32 past U+10FFFF", std::string("\xFF\xFE\0\0Z\0\x11\0", 8), std::nullopt},
      {"a mark alone", "\xEF\xBB\xBF", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(gamefiles::TextOfBytes(c.bytes), c.text) << c.what;
    for (size_t cut = 0; cut <= c.bytes.size(); ++cut) {
      const std::string_view bytes = c.bytes;
      // FF FE begins both the UTF-16LE and the UTF-32LE mark, and only the two bytes after it tell
      // them apart. The constructor therefore gets at least four bytes, or all there are, even
      // when the first piece is shorter. Decode is still fed from byte 0, mark included.
      TextDecoder decoder(bytes.substr(0, std::max<size_t>(cut, 4)));
      std::string text;
      const bool first = decoder.Decode(bytes.substr(0, cut), text);
      const bool second = decoder.Decode(bytes.substr(cut), text);
      decoder.Finish(text);
      // The bad bytes may show up in either piece depending on the cut, so just the two results
      // together are compared. The text counts only where decoding is expected to succeed.
      EXPECT_EQ(first && second, c.text.has_value()) << c.what << ", cut at " << cut;
      if (c.text) {
        EXPECT_EQ(text, *c.text) << c.what << ", cut at " << cut;
      }
    }
  }
}

// A text of several blocks: lines of every ending, blanks, who-listing lines,
// repeats, a who-listing open across the first block's end, a line longer
// than a block, a CR LF cut by the first block's end, a character cut by the
// second's, and a Ctrl-Z near the end.
std::string ManyBlocks(TextEncoding encoding) {
  std::string text;
  const char* const ends[] = {"\r\n", "\n", "\r"};
  const auto addLines = [&](int from, int to) {
    for (int i = from; i < to; ++i) {
      if (i % 7 == 0) text += "  ";
      text += i % 5 == 0 ? kStamp + "[60 Warrior] Who" + std::to_string(i) + " (Elf)"
                         : (i % 11 == 0 ? "Zo\xEB" : "Name") + std::to_string(i % 30000);
      text += ends[i % 3];
      if (i % 13 == 0) text += "\r\n";
    }
  };
  // Filler that brings the encoded text to `size` bytes.
  const auto padTo = [&](size_t size) {
    // Sizes are in encoded bytes, but the filler is added as characters, which take two bytes each
    // in UTF-16LE. The text must not be longer than the size already, as the subtraction is
    // unsigned.
    const size_t unit = encoding == TextEncoding::Utf16LE ? 2 : 1;
    const size_t have = Encoded(text, encoding).size();
    EXPECT_LE(have, size);
    text += std::string((size - have) / unit, 'f');
  };
  addLines(0, 20000);
  text += kStamp + "Players on EverQuest:\r\n";
  // Leaves room for one character, so the CR ends the first block and the LF begins the second.
  // Spanner has no race behind it, so its name comes out alone only if the open listing is carried
  // over.
  padTo(kBlock - (encoding == TextEncoding::Utf16LE ? 2 : 1));
  text += "\r\n" + kStamp + "[ANONYMOUS] Spanner\r\n" + kStamp + "There is 1 player in Norrath.\r\n";
  addLines(20000, 40000);
  // In UTF-8 the CR LF brings the text to one byte before the edge, so E2 ends the second block
  // and 82 AC begin the third.
  padTo(2 * kBlock - 3);
  text += "\r\n\x80\x80\r\n";  // the euro sign, three bytes in UTF-8
  // The name stands behind more than a block of filler, so the line's beginning has to be carried
  // until its end is read.
  text += kStamp + "[" + std::string(kBlock + 100, 'x') + "] Long Name (y)\r\n";
  addLines(40000, 60000);
  // The literal is split because a hex escape would take the following "A" as another digit.
  text += "Last\r\n\x1a" "AfterTheEnd\r\n";
  return text;
}

TEST(NameTextFile, ReadsBlockByBlockAsTheTextRuleReadsTheWholeText) {
  testenv::TempDir dir;
  for (const TextEncoding encoding :
       {TextEncoding::CodePage, TextEncoding::Utf8, TextEncoding::Utf16LE}) {
    const std::string text = ManyBlocks(encoding);
    const std::string bytes = Encoded(text, encoding);
    ASSERT_GT(bytes.size(), 3 * kBlock);
    testenv::WriteFile(dir.file("names.txt"), bytes);
    const Scan scan = ScanFile(dir.file("names.txt"));
    EXPECT_EQ(scan.result, ScanResult::Finished);
    const Names expected = Unique(gamefiles::NamesInText(text));
    EXPECT_EQ(scan.names, expected) << static_cast<int>(encoding);
    // Guards the expected list itself: if the text rule lost one of these names, the comparison
    // above could still pass.
    for (const char* name : {"Name1", "Who5", "Zo\xEB" "11", "Spanner", "Long Name", "\x80\x80", "Last"})
      EXPECT_NE(std::find(expected.begin(), expected.end(), name), expected.end()) << name;
    EXPECT_EQ(std::find(expected.begin(), expected.end(), "AfterTheEnd"), expected.end());
  }
}

TEST(NameTextFile, TheFirstBlockTellsWhetherTheFileIsText) {
  testenv::TempDir dir;
  std::string names;
  // Stops just past one block, so whatever is appended to these names falls outside the first
  // block.
  for (int i = 0; names.size() <= kBlock; ++i) names += "Name" + std::to_string(i) + "\r\n";
  // Bad bytes in the first block reject the whole file, even the names in front of them. Later, a
  // line with a NUL is dropped alone, and a bad UTF-8 byte turns into "?" within its name.
  const struct {
    const char* what;
    std::string bytes;
    ScanResult result;
    Names some;  // found
    Names none;  // not found
  } cases[] = {
      {"a NUL in the first block", "Arn\r\n" + std::string("B\0b\r\n", 5) + names,
       ScanResult::NotText, {}, {"Arn", "Name0"}},
      {"a NUL in the last byte of the first block",
       names.substr(0, kBlock - 1) + std::string(1, '\0') + names.substr(kBlock),
       ScanResult::NotText, {}, {"Name0"}},
      {"a bad UTF-8 sequence in the first block", "\xEF\xBB\xBF" "Arn\xC0\r\n" + names,
       ScanResult::NotText, {}, {"Name0"}},
      // Past it, the names of other lines stay.
      {"a NUL past the first block", names + std::string("Nul\0Name\r\nAfterNul\r\n", 20),
       ScanResult::Finished, {"Name0", "AfterNul"}, {std::string("Nul\0Name", 8)}},
      {"a bad UTF-8 sequence past the first block",
       "\xEF\xBB\xBF" + names + "Bad\xC0Name\r\nAfterBad\r\n", ScanResult::Finished,
       {"Name0", "Bad?Name", "AfterBad"}, {}},
      {"an empty file", "", ScanResult::Finished, {}, {}},
  };
  for (const auto& c : cases) {
    testenv::WriteFile(dir.file("names.txt"), c.bytes);
    const Scan scan = ScanFile(dir.file("names.txt"));
    EXPECT_EQ(scan.result, c.result) << c.what;
    for (const std::string& name : c.some)
      EXPECT_NE(std::find(scan.names.begin(), scan.names.end(), name), scan.names.end())
          << c.what << ": " << name;
    for (const std::string& name : c.none)
      EXPECT_EQ(std::find(scan.names.begin(), scan.names.end(), name), scan.names.end())
          << c.what << ": " << name;
  }
  EXPECT_EQ(ScanFile(dir.file("missing.txt")).result, ScanResult::NotOpened);
  EXPECT_EQ(ScanFile(dir.path()).result, ScanResult::NotOpened);  // a folder
}

TEST(NameTextFile, StopKeepsTheNamesOfAPrefix) {
  testenv::TempDir dir;
  std::string text;
  // About 3.5 million bytes, more than three blocks, so much is left unread after the first batch.
  // The names are all different, so no repeats need dropping before the comparison.
  for (int i = 0; i < 300000; ++i) text += "Name" + std::to_string(i) + "\r\n";
  testenv::WriteFile(dir.file("names.txt"), text);
  const Scan scan = ScanFile(dir.file("names.txt"), true);
  EXPECT_EQ(scan.result, ScanResult::Stopped);
  const Names all = gamefiles::NamesInText(text);
  ASSERT_FALSE(scan.names.empty());
  EXPECT_LT(scan.names.size(), all.size());
  EXPECT_TRUE(std::equal(scan.names.begin(), scan.names.end(), all.begin()));
}

#ifndef _WIN32
TEST(NameTextFile, ReadFailingMidwayKeepsTheNamesOfTheLinesBeforeIt) {
  testenv::TempDir dir;
  const std::string path = dir.file("names.txt");
  std::string text;
  for (int i = 0; i < 300000; ++i) text += "Name" + std::to_string(i) + "\r\n";
  testenv::WriteFile(path, text);
  // The reads fail at the very start, inside the first block, at its edge, and in the middle of
  // the second.
  for (const size_t offset : {size_t{0}, size_t{100}, kBlock, kBlock + kBlock / 2 + 3}) {
    const readfault::FailingReads failing(path, offset);
    const Scan scan = ScanFile(path);
    EXPECT_EQ(scan.result, ScanResult::ReadFailed) << offset;
    EXPECT_EQ(scan.error, readfault::FailureText()) << offset;
    // Offset 0 is set apart because offset - 1 would wrap and search the whole text. For offset
    // 100 the last LF is at 93, so the cut is 94 and Name0 to Name12 are expected; the half-read
    // Name13 is not.
    const size_t lastEnd = offset == 0 ? std::string::npos : text.find_last_of('\n', offset - 1);
    const size_t cut = lastEnd == std::string::npos ? 0 : lastEnd + 1;
    EXPECT_EQ(scan.names, gamefiles::NamesInText(text.substr(0, cut))) << offset;
  }
}
#endif

}  // namespace
