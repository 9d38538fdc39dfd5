// The command line: parameters as the system splits them (here: the input
// cut at zero bytes) always give a known mode and a trimmed argument text.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tarnlib/cmdline.h"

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
  const int mode = tarn::StartMode;
  const std::string& args = tarn::CommandArgs;
  Check(mode == 0 || mode == 1 || mode == 2 || mode == 3 || mode == 255,
        "unknown mode");
  Check(args.empty() || (!BlankOrControl(args.front()) && !BlankOrControl(args.back())),
        "argument text not trimmed");
  if (mode == 0) Check(args.empty(), "no mode but an argument");
  if (mode >= 1 && mode <= 3) Check(args.size() <= 255, "argument text not cut");
  if (mode == 255) Check(!args.empty(), "an unknown option without text");

  // Parsing again starts afresh.
  tarn::ParseCommandLine(params);
  Check(tarn::StartMode == mode && tarn::CommandArgs == args, "not repeatable");
  return 0;
}
