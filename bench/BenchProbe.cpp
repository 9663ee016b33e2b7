/*
 * Measures one benchmark run, either in a forked copy of this process or as a spawned shell
 * command, and records elapsed seconds, peak resident memory and read and write counts taken from
 * /proc/self. measureInChild forks, resets the peak through clear_refs and runs the work in the
 * child. The child sends its Sample back over a pipe as one encoded text line, which the parent
 * decodes after reading to end of file. measureCommand spawns /bin/sh, through /usr/bin/time when
 * that is executable, and takes the count from the command's standard output. medianOf and
 * firstFailureOrMedian fold repeated samples into one, and the only mutable shared state is
 * workName, which setWorkName sets before forks.
 */
#include "bench/BenchProbe.h"

#include <fcntl.h>
#include <ftw.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <sstream>

// Passed to posix_spawn so that a command gets this process's current environment, including
// variables a caller changed with setenv.
extern char** environ;

namespace vellomar {
namespace {

// Given to the measuring child with PR_SET_NAME; the kernel keeps at most 15 bytes of a process
// name, which is why setWorkName cuts to that length.
std::string workName = "bench-work";

// Cumulative counters from /proc/self/io: rchar and wchar are bytes passed through read and write
// calls, and syscr is the number of read calls.
struct IoCounters {
  uint64_t rchar = 0, wchar = 0, syscr = 0;
};

// Reaped children's counts are added to their parent's, so the parent's counters also
// cover the commands it waited for.
IoCounters readIo() {
  IoCounters io;
  std::ifstream in("/proc/self/io");
  std::string key;
  uint64_t value = 0;
  // Each entry reads as a "key:" word followed by a number; other keys are skipped. When the file
  // cannot be opened, all three counters stay 0, so fillIo's differences come out 0.
  while (in >> key >> value) {
    if (key == "rchar:") io.rchar = value;
    if (key == "wchar:") io.wchar = value;
    if (key == "syscr:") io.syscr = value;
  }
  return io;
}

// Returns the number after the prefix field on the first matching line of /proc/self/status, in
// the kB unit the kernel writes, or 0 when no line matches. strtoull skips the tab and spaces, so
// "VmHWM:\t  12345 kB" gives 12345.
uint64_t statusKiB(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const size_t n = std::strlen(field);
  while (std::getline(in, line)) {
    if (line.compare(0, n, field) == 0) return std::strtoull(line.c_str() + n, nullptr, 10);
  }
  return 0;
}

// Sets the peak resident size back to the present size.
bool resetPeak() {
  std::ofstream out("/proc/self/clear_refs");
  out << "5";
  // False when the write could not be flushed; measureInChild then takes VmHWM as an absolute
  // peak.
  return static_cast<bool>(out.flush());
}

// The steady clock is unaffected by wall-clock changes; the absolute value is meaningless, and
// only differences between two calls are used.
double now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Stores the growth of each counter between two snapshots taken by readIo.
void fillIo(Sample& s, const IoCounters& before, const IoCounters& after) {
  s.readBytes = after.rchar - before.rchar;
  s.writtenBytes = after.wchar - before.wchar;
  s.readCalls = after.syscr - before.syscr;
}

// ok stays false and every figure stays 0, so medianOf drops such a sample.
Sample failedSample(const std::string& error) {
  Sample s;
  s.error = error;
  return s;
}

// A sample crosses the pipe as one line of numbers and the error text.
std::string encode(const Sample& s) {
  std::ostringstream out;
  // Seventeen significant digits let the seconds value survive the text round trip unchanged. The
  // bool is written as 0 or 1, and the error goes last because it may contain spaces.
  out.precision(17);
  out << s.ok << ' ' << s.seconds << ' ' << s.peakBytes << ' ' << s.readBytes << ' '
      << s.writtenBytes << ' ' << s.readCalls << ' ' << s.count << ' ' << s.error;
  return out.str();
}

Sample decode(const std::string& text) {
  Sample s;
  std::istringstream in(text);
  if (!(in >> s.ok >> s.seconds >> s.peakBytes >> s.readBytes >> s.writtenBytes >> s.readCalls >>
        s.count)) {
    // Text that is empty or cut short lands here, which happens when the child wrote nothing or no
    // child was started.
    return failedSample("the measuring process ended without a result");
  }
  // std::ws skips the separating space, and getline keeps the rest of the text, spaces included;
  // an error message that contains a newline keeps only its first line.
  std::getline(in >> std::ws, s.error);
  return s;
}

// _exit ends the child without running atexit handlers or static destructors of the copied parent
// state. Stdio buffers were flushed before the fork, so nothing is written twice.
[[noreturn]] void sendAndExit(int fd, const Sample& s) {
  const std::string text = encode(s);
  [[maybe_unused]] ssize_t written = ::write(fd, text.data(), text.size());
  ::_exit(0);
}

std::string readAll(int fd) {
  std::string text;
  char buffer[4096];
  // Ends at end of file, which arrives only once every write end of the pipe is closed. This is
  // why both functions close their own copy of fds[1] before reading.
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, n);
  return text;
}

// nftw callback: only regular files are opened, O_NOFOLLOW refuses a symlink, and files that
// cannot be opened are skipped. Returning 0 lets the walk continue.
int dropOne(const char* path, const struct stat*, int kind, struct FTW*) {
  if (kind == FTW_F) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd >= 0) {
      ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
      ::close(fd);
    }
  }
  return 0;
}

}  // namespace

void setWorkName(const std::string& name) {
  workName = name.substr(0, 15);
}

Sample measureInChild(const std::function<int64_t()>& work, const std::function<void()>& prepare) {
  int fds[2];
  // O_CLOEXEC keeps the pipe out of any program the work or prepare step might start, so their
  // lifetime cannot hold the parent's read open.
  if (::pipe2(fds, O_CLOEXEC) != 0) return failedSample("no pipe");
  // Flushed so that output buffered before the fork is not written a second time by the child.
  std::fflush(nullptr);
  // Heap this process freed would be reused by the child without raising its resident size,
  // hiding part of the run's peak.
  ::malloc_trim(0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    Sample s;
    try {
      // A throwing prepare ends the child at once: the sample carries only the error, with ok
      // false and no figures.
      if (prepare) prepare();
    } catch (const std::exception& e) {
      s.error = e.what();
      sendAndExit(fds[1], s);
    }
    ::prctl(PR_SET_NAME, workName.c_str());
    // The order matters: the resident size is read before the peak is reset to it, and the I/O and
    // clock baselines are taken last, so prepare's reads and time are excluded.
    const uint64_t before = statusKiB("VmRSS:");
    const bool peakReset = resetPeak();
    const IoCounters ioBefore = readIo();
    const double start = now();
    try {
      s.count = work();
      // A negative count is the work's way to report failure.
      s.ok = s.count >= 0;
      if (!s.ok) s.error = "the engine reported failure";
    } catch (const std::exception& e) {
      s.error = e.what();
    }
    // Time and I/O are recorded even when work threw, but ok stays false.
    s.seconds = now() - start;
    fillIo(s, ioBefore, readIo());
    const uint64_t peak = statusKiB("VmHWM:");
    // With a successful reset, the peak counts only what the run added: before 200000 kB and VmHWM
    // 260000 kB give 60000 kB, or 61440000 bytes. Without a reset, or when the peak did not exceed
    // the start, the whole VmHWM is used.
    s.peakBytes = (peakReset && peak > before ? peak - before : peak) * 1024;
    sendAndExit(fds[1], s);
  }
  ::close(fds[1]);
  // When fork failed (pid -1), nothing is read, and decode turns the empty text into a failed
  // sample.
  const std::string text = pid > 0 ? readAll(fds[0]) : std::string();
  ::close(fds[0]);
  // Reaps the child so that no zombie remains; the exit status is ignored because the result comes
  // only through the pipe.
  if (pid > 0) ::waitpid(pid, nullptr, 0);
  return decode(text);
}

namespace {

// A command started from this process would count this process's memory in its peak, so
// time(1) starts it and reports its peak in kB.
constexpr const char* kTimeTool = "/usr/bin/time";

// Reads the one number time wrote with -f %M, which is maximum resident size in kB, converts it to
// bytes and deletes the file. A missing or non-numeric file yields 0.
uint64_t peakReportedBy(const std::string& file) {
  std::ifstream in(file);
  uint64_t kiB = 0;
  in >> kiB;
  std::remove(file.c_str());
  return kiB * 1024;
}

}  // namespace

Sample measureCommand(const std::string& command) {
  Sample s;
  const bool timed = ::access(kTimeTool, X_OK) == 0;
  // The pid keeps concurrent bench processes from sharing one peak file.
  const std::string peakFile = "/tmp/vellomar-bench-peak-" + std::to_string(::getpid());
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return failedSample("no pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // dup2 onto descriptor 1 drops O_CLOEXEC for the copy, so the command keeps its standard output
  // on the pipe; standard error is left as it is.
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  const char* shell[] = {"/bin/sh", "-c", command.c_str(), nullptr};
  // With -o, time writes its report to peakFile rather than to standard error, so the command's
  // output and the count read from it stay untouched.
  const char* viaTime[] = {kTimeTool,       "-f",   "%M", "-o", peakFile.c_str(), "/bin/sh", "-c",
                           command.c_str(), nullptr};
  const char* const* argv = timed ? viaTime : shell;
  // Snapshots are taken before the spawn; once wait4 reaps the command, its counts are added to
  // this process's.
  const IoCounters ioBefore = readIo();
  const double start = now();
  pid_t pid = 0;
  const int spawned =
      posix_spawn(&pid, argv[0], &actions, nullptr, const_cast<char* const*>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  // The output is read to end of file before waiting, so a command that fills the pipe is not
  // blocked while this process waits.
  const std::string out = spawned == 0 ? readAll(fds[0]) : std::string();
  ::close(fds[0]);
  int status = 0;
  struct rusage usage {};
  // wait4 fills usage; on Linux, ru_maxrss is in kB, and without time it is the spawned shell's
  // own peak.
  if (spawned == 0) ::wait4(pid, &status, 0, &usage);
  s.seconds = now() - start;
  fillIo(s, ioBefore, readIo());
  // readIo also counted this process reading the command's output through the pipe; for 7 output
  // bytes, 7 come off, and never more than were counted.
  s.readBytes -= std::min<uint64_t>(s.readBytes, out.size());  // our own read of its output
  s.peakBytes = timed ? peakReportedBy(peakFile) : static_cast<uint64_t>(usage.ru_maxrss) * 1024;
  // strtoll parses leading digits after optional spaces: "1234 files" gives 1234, and output that
  // does not start with a number gives 0.
  s.count = std::strtoll(out.c_str(), nullptr, 10);
  // grep answers 1 when it found nothing, which is a result here.
  s.ok = spawned == 0 && WIFEXITED(status) && WEXITSTATUS(status) <= 1;
  if (!s.ok) s.error = "command failed: " + command;
  return s;
}

// Takes its own copy so that it can filter and sort. Failed runs are dropped, and when none
// remains, a default Sample (ok false) comes back. Sorting by seconds and taking index (size-1)/2
// gives the lower median: runs of 3 and 4 both pick index 1. The whole chosen run is returned, so
// its memory and I/O figures are that run's, not separate medians.
Sample medianOf(std::vector<Sample> runs) {
  std::erase_if(runs, [](const Sample& s) { return !s.ok; });
  if (runs.empty()) return Sample{};
  std::sort(runs.begin(), runs.end(),
            [](const Sample& a, const Sample& b) { return a.seconds < b.seconds; });
  return runs[(runs.size() - 1) / 2];
}

// When no run succeeded, the first failed run in the original order is returned, so its error
// message is reported. An empty vector gives the default failed Sample.
Sample firstFailureOrMedian(const std::vector<Sample>& runs) {
  Sample m = medianOf(runs);
  if (m.ok) return m;
  for (const Sample& s : runs) {
    if (!s.ok) return s;
  }
  return m;
}

void dropCachesUnder(const std::vector<std::string>& paths) {
  // nftw may keep up to 64 directory descriptors open, and FTW_PHYS reports symlinks without
  // following them. A path that cannot be walked is skipped, because the return value is ignored.
  for (const std::string& p : paths) ::nftw(p.c_str(), dropOne, 64, FTW_PHYS);
}

// Wraps text in single quotes and writes each quote as '\'' (close, escaped quote, reopen): it's
// becomes 'it'\''s', and empty text becomes ''.
std::string shellQuoted(const std::string& text) {
  std::string q = "'";
  for (char c : text) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

}  // namespace vellomar
