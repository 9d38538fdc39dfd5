#pragma once
// Runs this test program again as a child process that does one small job (a
// "role") and reports a yes/no answer through its exit status. Tests of
// process-wide state (the instance lock, the locale chosen at start) need a
// process of their own. A role is registered by a namespace-scope Role object;
// the child runs it during static initialisation, before any test, and exits.
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#ifdef _WIN32
#include <process.h>
#include <stdlib.h>
#else
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#endif

#include "platform/files.h"

namespace childproc {

constexpr int kTrue = 10;
constexpr int kFalse = 11;
constexpr const char* kRoleVar = "PALVANE_TEST_ROLE";

// Variables to set in the child (nullopt removes one).
using Env = std::vector<std::pair<std::string, std::optional<std::string>>>;

struct Role {
  Role(const char* name, bool (*job)()) {
    const char* role = std::getenv(kRoleVar);
    if (role && std::string(role) == name) std::_Exit(job() ? kTrue : kFalse);
  }
};

inline bool SameVar(const std::string& entry, const std::string& key) {
  if (entry.size() <= key.size() || entry[key.size()] != '=') return false;
#ifdef _WIN32
  return _strnicmp(entry.c_str(), key.c_str(), key.size()) == 0;
#else
  return entry.compare(0, key.size(), key) == 0;
#endif
}

inline std::vector<std::string> ChildEnvironment(const std::string& role, Env env) {
  env.emplace_back(kRoleVar, role);
  std::vector<std::string> out;
#ifdef _WIN32
  char** parent = _environ;
#else
  char** parent = environ;
#endif
  for (char** e = parent; e && *e; ++e) {
    std::string entry = *e;
    bool replaced = false;
    for (const auto& kv : env) replaced = replaced || SameVar(entry, kv.first);
    if (!replaced) out.push_back(entry);
  }
  for (const auto& kv : env)
    if (kv.second) out.push_back(kv.first + "=" + *kv.second);
  return out;
}

#ifdef _WIN32
using Child = intptr_t;  // the process handle _spawnve gives
#else
using Child = pid_t;
#endif

// Starts the role in a child process and goes on; -1 when it could not be
// started.
inline Child StartSelf(const std::string& role, const Env& env = {}) {
  const std::string exe = platform::ExecutablePath();
  std::vector<std::string> vars = ChildEnvironment(role, env);
  std::vector<char*> envp;
  for (auto& v : vars) envp.push_back(v.data());
  envp.push_back(nullptr);
  // Should the role be unknown, the child must not run the tests again.
  std::string filter = "--gtest_filter=-*";
#ifdef _WIN32
  std::string quoted = "\"" + exe + "\"";
  char* argv[] = {quoted.data(), filter.data(), nullptr};
  return _spawnve(_P_NOWAIT, exe.c_str(), argv, envp.data());
#else
  std::string arg0 = exe;
  char* argv[] = {arg0.data(), filter.data(), nullptr};
  pid_t pid;
  if (posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv, envp.data()) != 0) return -1;
  return pid;
#endif
}

// The exit status of a child StartSelf started (kTrue or kFalse when the
// role ran), or -1.
inline int WaitChild(Child child) {
  if (child == -1) return -1;
#ifdef _WIN32
  int status = 0;
  if (_cwait(&status, child, _WAIT_CHILD) == -1) return -1;
  return status;
#else
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
}

// Runs the role in a child process and returns its exit status (kTrue or
// kFalse when the role ran), or -1 when it could not be run.
inline int RunSelf(const std::string& role, const Env& env = {}) {
  return WaitChild(StartSelf(role, env));
}

}  // namespace childproc
