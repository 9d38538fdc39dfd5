// The command line: parameters as the system splits them (here: the input
// cut at zero bytes) always give a known mode and a trimmed argument text.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tarnlib/cmdline.h"
#include "tarnlib/cut.h"

namespace {

void Check(bool ok, const char* what) {
  if (!ok) {
    fprintf(stderr, "command line invariant broken: %s\n", what);
    abort();
  }
}

bool BlankOrControl(char c) { return static_cast<unsigned char>(c) <= 32; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> params(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0)
      params.emplace_back();
    else
      params.back() += static_cast<char>(data[i]);
  }
  tarn::ParseCommandLine(params);
  using tarn::Start;
  const Start mode = tarn::StartMode;
  const std::string& args = tarn::CommandArgs;
  Check(args.empty() || (!BlankOrControl(args.front()) && !BlankOrControl(args.back())),
        "argument text not trimmed");
  switch (mode) {
    case Start::Plain:
      Check(args.empty(), "no mode but an argument");
      break;
    case Start::Help:
    case Start::TestServer:
    case Start::GivenFolder:
      Check(args.size() <= tarn::kMaxCut, "argument text not cut");
      break;
    case Start::Unrecognised:
      Check(!args.empty(), "an unknown option without text");
      break;
    default:
      Check(false, "unknown mode");
  }

  // Parsing again starts afresh.
  tarn::ParseCommandLine(params);
  Check(tarn::StartMode == mode && tarn::CommandArgs == args, "not repeatable");
  return 0;
}
