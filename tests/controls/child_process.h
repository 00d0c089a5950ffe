// A second process for the tests: the test program runs itself again, and a role registered with
// KS_CHILD_ROLE runs before any test when the environment names it, ending the process with the
// role's result (0 for success).
#pragma once

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace childproc {

inline constexpr const char* kRoleVar = "KS_CHILD_ROLE";

// Starts this program with extra "NAME=value" settings and arguments; the process id, or -1.
inline pid_t Spawn(std::vector<std::string> vars, std::vector<std::string> args) {
  std::vector<char*> envp;
  for (std::string& v : vars) envp.push_back(v.data());
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, kRoleVar, std::strlen(kRoleVar)) != 0) envp.push_back(*e);
  envp.push_back(nullptr);
  char exe[] = "/proc/self/exe";
  std::vector<char*> argv{exe};
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  return posix_spawn(&pid, exe, nullptr, nullptr, argv.data(), envp.data()) == 0 ? pid : -1;
}

// Starts this program in a role, with extra settings.
inline pid_t Start(const std::string& role, const std::vector<std::string>& env = {}) {
  std::vector<std::string> vars{std::string(kRoleVar) + "=" + role};
  vars.insert(vars.end(), env.begin(), env.end());
  return Spawn(vars, {});
}

// The exit code of a started process; -1 when it did not end normally.
inline int Wait(pid_t pid) {
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline int Run(const std::string& role, const std::vector<std::string>& env = {}) { return Wait(Start(role, env)); }

// Runs the tests the filter names in a second process with extra settings; its exit code.
inline int RunTests(const std::string& filter, const std::vector<std::string>& env) {
  return Wait(Spawn(env, {"--gtest_filter=" + filter}));
}

// Runs fn and exits with its result when this process was started with the role.
inline bool RunRoleIfAsked(const char* role, int (*fn)()) {
  const char* asked = std::getenv(kRoleVar);
  if (asked && std::strcmp(asked, role) == 0) std::_Exit(fn());
  return false;
}

}  // namespace childproc

#define KS_CHILD_ROLE_CAT2(a, b) a##b
#define KS_CHILD_ROLE_CAT(a, b) KS_CHILD_ROLE_CAT2(a, b)
#define KS_CHILD_ROLE(name, fn) \
  [[maybe_unused]] static const bool KS_CHILD_ROLE_CAT(kChildRole, __LINE__) = childproc::RunRoleIfAsked(name, fn)
