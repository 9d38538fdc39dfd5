// The .reg files that stand in for the registry: any bytes in user.reg read
// without harm, and a write through a key changes only the value written:
// every line the reader does not understand survives, and the value reads
// back as written.
#include <fuzzer/FuzzedDataProvider.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "fuzz/removed_bytes.h"
#include "platform/error.h"
#include "platform/registry.h"

namespace {

std::string g_dir;   // a folder of this process's own
std::string g_file;  // user.reg in it

void RemoveFolder() {
  unlink(g_file.c_str());
  rmdir(g_dir.c_str());
}

void Check(bool ok, const char* what) {
  if (!ok) {
    fprintf(stderr, "registry invariant broken: %s\n", what);
    abort();
  }
}

void Put(const std::string& bytes) {
  std::ofstream out(g_file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string Get() {
  std::ifstream in(g_file, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The bytes of `before` missing from `after` lie within one entry that
// starts at a line start with the value's name: a write replaces one value
// (perhaps continued over several lines) or adds lines, nothing else.
void CheckOnlyValueReplaced(const std::string& before, const std::string& after) {
  const auto [prefix, removed] = BytesRemoved(before, after);
  if (removed.find('\n') == std::string_view::npos) return;
  // Several lines went: they must be one value's lines, so they start at the
  // beginning of a value line.
  size_t lineStart = before.rfind('\n', prefix == 0 ? 0 : prefix - 1);
  lineStart = (lineStart == std::string::npos || prefix == 0) ? 0 : lineStart + 1;
  std::string_view line = std::string_view(before).substr(lineStart);
  while (!line.empty() && IsBlank(line.front())) line.remove_prefix(1);
  Check(!line.empty() && (line.front() == '"' || line.front() == '@'),
        "a write removed lines that were not the value's");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // A folder of this process's own, in memory where there is one: each run
  // writes the file several times.
  std::string base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  g_dir = base + "/palvane-fuzz-reg-XXXXXX";
  if (!mkdtemp(g_dir.data())) abort();
  setenv("PALVANE_REGISTRY_DIR", g_dir.c_str(), 1);
  g_file = g_dir + "/user.reg";
  atexit(RemoveFolder);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  const std::string path = in.ConsumeRandomLengthString(40);
  const std::string name = in.ConsumeRandomLengthString(20);
  const std::string value = in.ConsumeRandomLengthString(60);
  const std::string bytes = in.ConsumeRemainingBytesAsString();
  Put(bytes);

  using platform::OpenRegistryKey;
  using platform::RegRoot;
  if (auto key = OpenRegistryKey(RegRoot::CurrentUser, path, false)) {
    try {
      (void)key->ReadString(name);
    } catch (const platform::PlatformError&) {
      // a value of another type
    }
  }
  (void)OpenRegistryKey(RegRoot::LocalMachine, path, false);  // no file

  auto key = OpenRegistryKey(RegRoot::CurrentUser, path, true);
  if (!key) return 0;
  const std::string opened = Get();
  Check(opened.compare(0, bytes.size(), bytes) == 0 || opened == bytes,
        "creating a key changed the lines already there");
  bool written = true;
  try {
    key->WriteString(name, value);
  } catch (const platform::PlatformError&) {
    written = false;
  }
  const std::string after = Get();
  if (!written) {
    Check(after == opened, "a refused write changed the file");
    return 0;
  }
  CheckOnlyValueReplaced(opened, after);
  if (value.find('\0') == std::string::npos) {
    std::string read;
    try {
      read = key->ReadString(name);
    } catch (const platform::PlatformError&) {
      Check(false, "a written string reads as another type");
    }
    Check(read == value, "a written value does not read back");
  }
  return 0;
}
