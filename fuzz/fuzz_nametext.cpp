// The names taken from a dropped file or pasted text: any bytes decoded
// without harm (byte-order marks, UTF-8, UTF-16 and UTF-32 of either order,
// the test for a file that is not text), the same text whether decoded whole
// or piece by piece as a file is read, and every name that comes out one that
// a list accepts.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "gamefiles/namelist.h"
#include "gamefiles/nametext.h"
#include "gamefiles/textdecoder.h"

namespace {

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "name text invariant broken: %s\n", what);
    std::abort();
  }
}

void CheckNames(std::string_view text) {
  for (const std::string& name : gamefiles::NamesInText(text))
    Check(!name.empty() && gamefiles::IsAcceptableName(name), "a name no list accepts");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  const size_t piece = input.ConsumeIntegralInRange<size_t>(1, 64);
  const std::string bytes = input.ConsumeRemainingBytesAsString();

  // Pasted text is taken as it is.
  CheckNames(bytes);

  const std::optional<std::string> whole = gamefiles::TextOfBytes(bytes);
  if (whole) CheckNames(*whole);

  // As a file is read: the decoder made from its start, then fed pieces.
  gamefiles::TextDecoder decoder(bytes);
  std::string text;
  bool isText = true;
  for (size_t at = 0; at < bytes.size(); at += piece)
    isText = decoder.Decode(std::string_view(bytes).substr(at, piece), text) && isText;
  decoder.Finish(text);
  Check(isText == whole.has_value(), "decoded whole and in pieces, text and not text");
  if (whole) Check(text == *whole, "decoded whole and in pieces, the texts differ");
  return 0;
}
