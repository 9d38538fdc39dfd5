#pragma once
// Every test program runs with its own registry, lock and data folders (and, off
// Windows, an empty home folder), so no test touches the user's real
// settings or games; TempDir gives a test a folder of its own.
#include <filesystem>
#include <string>

namespace testenv {

// Paths are UTF-8 in the program on every system; the file-system library
// takes and gives them as such through these (a plain std::string would be
// taken in the code page on Windows).
std::filesystem::path Path(const std::string& utf8);
std::string Utf8(const std::filesystem::path& path);

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  // The folder, ending in the path separator (UTF-8).
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + name; }

 private:
  std::string path_;
};

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
bool Exists(const std::string& path);

// The registry folder of this test program (set in PALVANE_REGISTRY_DIR).
std::string RegistryDir();
// Empties the registry folder, so a test starts on a clean machine.
void ResetRegistry();

// Sets an environment variable (or removes it, for nullptr) while it lives.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::string old_;
  bool had_ = false;
};

#ifndef _WIN32
// Sets or clears a file's immutable flag, which binds root too; false where
// the file system has no such flag.
bool SetImmutable(const std::string& path, bool on);
#endif

}  // namespace testenv
