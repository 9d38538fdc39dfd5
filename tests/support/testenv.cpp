#include "support/testenv.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace testenv {
namespace {

std::string MakeTempDir() {
  static int counter = 0;
  for (;;) {
    fs::path p = fs::temp_directory_path() /
                 ("palvane-test-" + std::to_string(
#ifdef _WIN32
                                        _getpid()
#else
                                        getpid()
#endif
                                            ) +
                  "-" + std::to_string(++counter));
    std::error_code ec;
    if (fs::create_directory(p, ec)) {
      std::string s = p.string();
      s += static_cast<char>(fs::path::preferred_separator);
      return s;
    }
  }
}

std::string& RegistryDirStorage() {
  static std::string dir;
  return dir;
}

class IsolatedEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    root_ = std::make_unique<TempDir>();
    std::string reg = root_->path() + "registry";
    std::string lock = root_->path() + "lock";
    fs::create_directories(reg);
    fs::create_directories(lock);
    RegistryDirStorage() = reg;
#ifdef _WIN32
    _putenv_s("PALVANE_REGISTRY_DIR", reg.c_str());
    _putenv_s("PALVANE_LOCK_DIR", lock.c_str());
#else
    setenv("PALVANE_REGISTRY_DIR", reg.c_str(), 1);
    setenv("PALVANE_LOCK_DIR", lock.c_str(), 1);
#endif
  }
  // Runs once after all tests, in the test program's own process only.
  void TearDown() override { root_.reset(); }

 private:
  std::unique_ptr<TempDir> root_;
};

const auto* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new IsolatedEnvironment);

}  // namespace

TempDir::TempDir() : path_(MakeTempDir()) {}

TempDir::~TempDir() {
  std::error_code ec;
  // Files made read-only or immutable by a test must not stop the clean-up.
  fs::remove_all(path_, ec);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

bool Exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

std::string RegistryDir() { return RegistryDirStorage(); }

void ResetRegistry() {
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(RegistryDirStorage(), ec))
    fs::remove_all(e.path(), ec);
}

}  // namespace testenv
