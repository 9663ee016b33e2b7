/*
 * Reads and writes small files whole through POSIX calls. replaceWholeFile writes a mkostemp
 * temporary beside the target, syncs it, renames it over the path and syncs the folder.
 * canReplaceWholeFile tests the same by writing and removing a probe file of the given size.
 * makeFolderChain recurses upward through folderOf to make missing folders. Failures return false
 * or none, with errno saved across clean-up calls.
 */
#include "platform/PWholeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace vellomar {

namespace {

// Loops over short writes and retries on EINTR; a write of zero bytes sets EIO so the caller never
// sees a stale errno.
bool writeAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// Keeps errno of the failure across the clean-up calls.
bool failAndRemove(int fd, const std::string& temporary) {
  const int error = errno;
  if (fd >= 0) ::close(fd);
  ::unlink(temporary.c_str());
  errno = error;
  return false;
}

// "a/b.txt" gives "a", "/x" gives "/", "x" gives "."; a trailing slash counts, so "a/b/" gives
// "a/b".
std::string folderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

std::optional<std::string> readFileContents(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string contents;
  std::vector<char> buffer(65536);
  for (;;) {
    const ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    // close may change errno, so the read's error is saved and put back.
    if (n < 0) {
      const int error = errno;
      ::close(fd);
      errno = error;
      return std::nullopt;
    }
    if (n == 0) break;
    contents.append(buffer.data(), static_cast<size_t>(n));
  }
  ::close(fd);
  return contents;
}

bool replaceWholeFile(const std::string& path, std::string_view contents) {
  const std::string folder = folderOf(path);
  if (!makeFolderChain(folder)) return false;
  // mkostemp fills the six X's in place, through the string's writable buffer.
  std::string temporary = path + ".XXXXXX";
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return false;
  struct stat old {};
  // Only permission bits are kept; fchmod is not masked by umask, so a new file gets exactly 0644.
  const mode_t mode = ::stat(path.c_str(), &old) == 0 ? old.st_mode & 07777 : 0644;
  if (::fchmod(fd, mode) != 0 || !writeAll(fd, contents) || ::fsync(fd) != 0) {
    return failAndRemove(fd, temporary);
  }
  if (::close(fd) != 0) return failAndRemove(-1, temporary);
  if (::rename(temporary.c_str(), path.c_str()) != 0) return failAndRemove(-1, temporary);
  // The rename itself must reach the disk too.
  syncToDisk(folder);
  return true;
}

bool canReplaceWholeFile(const std::string& path, size_t size) {
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
    errno = EISDIR;
    return false;
  }
  std::string folder = folderOf(path);
  // With only "/a" existing, "/a/b/c/f" stats "/a/b/c", then "/a/b", then "/a". Any error other
  // than ENOENT, or reaching "/" or ".", stops with false.
  while (::stat(folder.c_str(), &info) != 0) {
    const std::string parent = folderOf(folder);
    if (errno != ENOENT || parent == folder) return false;
    folder = parent;
  }
  if (!S_ISDIR(info.st_mode)) {
    errno = ENOTDIR;
    return false;
  }
  std::string probe = (folder == "/" ? std::string() : folder) + "/.probe-XXXXXX";
  const int fd = ::mkostemp(probe.data(), O_CLOEXEC);
  if (fd < 0) return false;
  // Size 150000 writes 65536, 65536, then 18928 bytes; size 0 only creates the file.
  const std::string block(std::min<size_t>(size, 1 << 16), '\0');
  for (size_t left = size; left > 0; left -= std::min(left, block.size())) {
    if (!writeAll(fd, std::string_view(block).substr(0, std::min(left, block.size())))) {
      return failAndRemove(fd, probe);
    }
  }
  ::close(fd);
  ::unlink(probe.c_str());
  return true;
}

bool syncToDisk(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = ::fsync(fd) == 0;
  const int error = errno;
  ::close(fd);
  errno = error;
  return synced;
}

bool makeFolderChain(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) return true;
    errno = ENOTDIR;
    return false;
  }
  if (errno != ENOENT) return false;
  // The trailing slash is dropped so "a/b/" recurses to "a", not to itself.
  const std::string parent = folderOf(path.back() == '/' ? path.substr(0, path.size() - 1) : path);
  if (parent != path && !makeFolderChain(parent)) return false;
  // EEXIST covers a folder made meanwhile; the re-stat confirms it is a folder.
  if (::mkdir(path.c_str(), 0755) == 0 || errno == EEXIST) {
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
  }
  return false;
}

}  // namespace vellomar
