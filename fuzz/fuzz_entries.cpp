// Character entries and the game's file names: any UI file name and any
// entry text go through the entry routines without harm, and what they give
// back keeps to the rules every caller relies on.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "gamefiles/filenames.h"
#include "tarnlib/entries.h"

namespace {

void Check(bool ok, const char* what) {
  if (!ok) {
    fprintf(stderr, "entry invariant broken: %s\n", what);
    abort();
  }
}

bool StartsWith(std::string_view s, std::string_view p) {
  return s.substr(0, p.size()) == p;
}
bool EndsWith(std::string_view s, std::string_view p) {
  return s.size() >= p.size() && s.substr(s.size() - p.size()) == p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  const std::string sep = in.ConsumeRandomLengthString(4);
  const std::string other = in.ConsumeRandomLengthString(64);
  const int number = in.ConsumeIntegral<int>();
  const std::string text = in.ConsumeRemainingBytesAsString();

  // A UI file name gives an entry of a character, or nothing.
  const std::string entry = gamefiles::EntryFromUiFileName(text);
  if (!entry.empty()) {
    Check(text.size() > 3 && (text[0] == 'U' || text[0] == 'u') &&
              (text[1] == 'I' || text[1] == 'i') && text[2] == '_',
          "an entry from a name that is no UI file name");
    Check(text.find(".ini") != std::string::npos, "an entry without .ini");
    Check(entry.find('_') != std::string::npos, "an entry without '_'");
  }

  // The entry routines on any text.
  for (const std::string& e : {entry, text}) {
    const std::string server = tarn::ServerOfEntry(e);
    const std::string character = tarn::CharacterOfEntry(e);
    Check(tarn::IsServerEntry(e) == (e.find(':') != std::string::npos),
          "server entry test");
    Check(StartsWith(e, server), "the server code is not the entry's start");
    Check(tarn::SameServer(e, e), "an entry on another server than itself");
    Check(tarn::SameServer(e, other) == tarn::SameServer(other, e),
          "SameServer is not symmetric");
    Check(EndsWith(gamefiles::ListFileName(e), ".ini"), "list file name");
    Check(StartsWith(gamefiles::LogFileName(e), "eqlog_") &&
              EndsWith(gamefiles::LogFileName(e), ".txt"),
          "log file name");
    Check(gamefiles::KnownPlayersFileName(e) == "PLVN_" + server + ".lst",
          "known-players file name");
    (void)character;
  }

  const std::string before = tarn::TextBefore(text, sep);
  Check(StartsWith(text, before), "TextBefore is not a prefix");
  const std::string after = tarn::TextAfter(text, sep);
  const bool found = !sep.empty() && text.find(sep) != std::string::npos;
  Check(found ? after.size() <= 255 && text.find(after) != std::string::npos
              : after == text,
        "TextAfter");

  // Numbers: what a number writes reads back; any text reads as something.
  (void)tarn::ReadInteger(text);
  if (number != INT32_MIN)
    Check(tarn::ReadInteger(std::to_string(number)) == number,
          "a written number does not read back");
  Check(tarn::AtLeastOne(number) >= 1, "AtLeastOne");
  return 0;
}
