/*
 * Makes folder listing fail on demand. The constructor arms one process-wide Fault and the
 * destructor clears it. getdents64 asks faulty whether the descriptor's path, read back through
 * /proc/self/fd, is the folder or lies below it; if so, it fails with the stored errno instead of
 * making the system call.
 */
#include "tests/support/FolderReadFault.h"

#include <errno.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <string>

namespace vellomar::testing {
namespace {

struct Fault {
  bool on = false;
  std::string folder;
  int error = 0;
};
Fault fault;

bool faulty(int fd) {
  if (!fault.on) return false;
  char path[4096];
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t length = ::readlink(link.c_str(), path, sizeof path);
  if (length <= 0) return false;
  const std::string folder(path, static_cast<size_t>(length));
  // The added slash keeps a sibling such as /a/bc from matching the folder /a/b.
  return folder == fault.folder || folder.starts_with(fault.folder + "/");
}

}  // namespace

FolderReadFault::FolderReadFault(std::string folder, int error) {
  fault = {true, std::move(folder), error};
}

FolderReadFault::~FolderReadFault() {
  fault = {};
}

}  // namespace vellomar::testing

// This program's definition comes before the C library's, whose system call it makes itself.
extern "C" ssize_t getdents64(int fd, void* buffer, size_t length) {
  if (vellomar::testing::faulty(fd)) {
    errno = vellomar::testing::fault.error;
    return -1;
  }
  return ::syscall(SYS_getdents64, fd, buffer, length);
}
