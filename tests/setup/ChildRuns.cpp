#include "tests/setup/ChildRuns.h"

#include <dlfcn.h>
#include <pwd.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <stdexcept>

namespace {

// Renames the child may still make; none counted in any other process.
std::optional<size_t> renamesLeft;

}  // namespace

extern "C" int rename(const char* from, const char* to) {
  using RenameCall = int (*)(const char*, const char*);
  static const auto next = reinterpret_cast<RenameCall>(::dlsym(RTLD_NEXT, "rename"));
  if (renamesLeft) {
    if (*renamesLeft == 0) ::raise(SIGKILL);
    --*renamesLeft;
  }
  return next(from, to);
}

namespace vellomar::test {

namespace {

// Forks; the child runs prepare, then body, and ends with body's result as its exit code.
int waitForChild(const std::function<void()>& prepare, const std::function<int()>& body) {
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    int code = 125;
    try {
      prepare();
      code = body();
    } catch (...) {
      code = 124;
    }
    // No exit handlers: the parent's test state and temporary folders are not the child's.
    ::_exit(code);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) throw std::runtime_error("waitpid failed");
  }
  return status;
}

}  // namespace

KilledRun runKilledAtRename(const std::function<int()>& body, size_t killBefore) {
  const int status = waitForChild([killBefore] { renamesLeft = killBefore; }, body);
  KilledRun run;
  run.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
  return run;
}

int runAsOrdinaryUser(const std::function<bool()>& body, const std::vector<std::string>& paths) {
  if (::geteuid() != 0) return body() ? 0 : 1;
  const passwd* nobody = ::getpwnam("nobody");
  if (nobody == nullptr) throw std::runtime_error("no user nobody");
  for (const std::string& path : paths) {
    ::lchown(path.c_str(), nobody->pw_uid, nobody->pw_gid);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(path)) {
      ::lchown(entry.path().c_str(), nobody->pw_uid, nobody->pw_gid);
    }
  }
  const int status = waitForChild(
      [nobody] {
        if (::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0) ::_exit(123);
      },
      [&body] { return body() ? 0 : 1; });
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace vellomar::test
