#include "platform/codepage.h"

#include <gtest/gtest.h>

#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

using platform::CodePageToUtf16;
using platform::FileNameToUtf16;
using platform::Utf16ToCodePage;
using platform::Utf16ToFileName;

// Game texts are Windows-1252 off Windows; on Windows they are in the ANSI
// code page, which these expectations take to be Windows-1252 as well.
class CodePage : public ::testing::Test {
 protected:
  void SetUp() override {
#ifdef _WIN32
    if (GetACP() != 1252) GTEST_SKIP() << "the ANSI code page is " << GetACP();
#endif
  }
};

TEST_F(CodePage, EveryByteSurvivesTheRoundTrip) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  std::u16string text = CodePageToUtf16(all);
  ASSERT_EQ(text.size(), 256u);
  EXPECT_EQ(Utf16ToCodePage(text), all);
}

TEST_F(CodePage, MapsTheWindowsRangeAsWindowsDoes) {
  struct Case {
    unsigned char byte;
    char16_t unit;
  };
  const Case cases[] = {
      {'A', u'A'},       {0x00, 0x0000},    {0x80, 0x20AC},  // euro sign
      {0x8A, 0x0160},    {0x92, 0x2019},    {0x9F, 0x0178},
      {0x81, 0x0081},    {0x8D, 0x008D},    {0x8F, 0x008F},  // undefined bytes
      {0x90, 0x0090},    {0x9D, 0x009D},    {0xA0, 0x00A0},
      {0xE9, 0x00E9},    {0xFF, 0x00FF},
  };
  for (const Case& c : cases) {
    std::string byte(1, static_cast<char>(c.byte));
    EXPECT_EQ(CodePageToUtf16(byte), std::u16string(1, c.unit)) << int(c.byte);
    EXPECT_EQ(Utf16ToCodePage(std::u16string(1, c.unit)), byte) << int(c.byte);
  }
}

TEST_F(CodePage, CharactersOutsideBecomeQuestionMarks) {
  EXPECT_EQ(Utf16ToCodePage(u"a\u0100b"), "a?b");  // no best-fit 'A'
  EXPECT_EQ(Utf16ToCodePage(u"\u4E2D\u03A9"), "??");
  EXPECT_EQ(Utf16ToCodePage(u"x\u2122"), "x\x99");
}

// File names are UTF-8 on every system, whatever the code page: Windows
// takes them through its wide functions.
TEST(FileNameText, Utf8RoundTrip) {
  const std::string name = "Zo\xC3\xAB_\xE6\x97\xA5\xE6\x9C\xAC_\xF0\x9F\x98\x80.ini";
  std::u16string text = FileNameToUtf16(name);
  EXPECT_EQ(text, u"Zo\u00EB_\u65E5\u672C_\U0001F600.ini");
  EXPECT_EQ(Utf16ToFileName(text), name);
}

TEST(FileNameText, MalformedUtf8BecomesReplacementCharacters) {
  struct Case {
    std::string bytes;
    std::u16string text;
    // Wine gives one U+FFFD fewer for an encoded surrogate or a code point
    // above U+10FFFF: the count is the system's, the replacement is not.
    bool countMayDiffer = false;
  };
  const Case cases[] = {
      {"a\xFF" "b", u"a\uFFFDb"},
      {"a\xC3", u"a\uFFFD"},                        // cut off at the end
      {"\xE2\x82" "x", u"\uFFFDx"},                 // cut off before a letter
      {"\xC0\xAF", u"\uFFFD\uFFFD"},                // overlong '/'
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD", true},      // an encoded surrogate
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD", true},  // above U+10FFFF
      {"\x80\x80", u"\uFFFD\uFFFD"},                // stray continuation bytes
  };
  for (const Case& c : cases) {
    const std::u16string text = FileNameToUtf16(c.bytes);
#ifdef _WIN32
    if (c.countMayDiffer) {
      EXPECT_FALSE(text.empty());
      EXPECT_EQ(text.find_first_not_of(u'\uFFFD'), std::u16string::npos);
      continue;
    }
#endif
    EXPECT_EQ(text, c.text);
  }
}

TEST(FileNameText, LoneSurrogatesBecomeReplacementCharacters) {
  std::u16string text = u"a";
  text += char16_t(0xD800);
  text += u"b";
  text += char16_t(0xDC00);
  EXPECT_EQ(Utf16ToFileName(text), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD");
}

}  // namespace
