#include "platform/PFile.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string_view>
#include <utility>

#include "platform/PWholeFile.h"

namespace vellomar {

namespace {

// pread and pwrite move at most this much per call on Linux; asking for less keeps ssize_t safe.
constexpr size_t kMaxTransfer = 0x7ffff000;

FileMaker& fileMaker() {
  static FileMaker maker;
  return maker;
}

int openFlags(FileOpenMode mode) {
  switch (mode) {
    case FileOpenMode::kCreate:
      // No O_TRUNC: the file is emptied only once the lock shows nobody else has it open.
      return O_RDWR | O_CREAT;
    case FileOpenMode::kReadWrite:
    case FileOpenMode::kReplace:
      return O_RDWR;
    case FileOpenMode::kReadOnly:
      return O_RDONLY;
  }
  return O_RDONLY;
}

// Closes fd, keeping errno of the failure that ends its use; -1.
int closeFailed(int fd) {
  const int error = errno;
  ::close(fd);
  errno = error;
  return -1;
}

// name opened with flags and locked, exclusive or shared, without waiting; -1, errno telling
// why, when it cannot be opened, is no regular file or is held.
int openLocked(const std::string& name, int flags, bool exclusive) {
  int fd;
  do {
    // O_NONBLOCK so a FIFO met while scanning cannot hang the open; it is refused below, and
    // on a regular file the flag changes nothing.
    fd = ::open(name.c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return -1;
  struct stat st;
  if (::fstat(fd, &st) != 0) return closeFailed(fd);
  if (!S_ISREG(st.st_mode)) {
    errno = EINVAL;
    return closeFailed(fd);
  }
  if (!lockWithoutWaiting(fd, exclusive ? LOCK_EX : LOCK_SH)) return closeFailed(fd);
  return fd;
}

// Six characters for a name nobody else is using: letters and digits at random.
std::string randomSuffix() {
  static constexpr std::string_view kCharacters =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::random_device random;
  std::string suffix(6, ' ');
  for (char& c : suffix) c = kCharacters[random() % kCharacters.size()];
  return suffix;
}

}  // namespace

bool PlatformFile::open(const std::string& name, FileOpenMode mode) {
  close();
  if (mode == FileOpenMode::kReplace) return openReplacement(name);
  const int fd = openLocked(name, openFlags(mode), mode != FileOpenMode::kReadOnly);
  if (fd < 0) return false;
  if (mode == FileOpenMode::kCreate && ::ftruncate(fd, 0) != 0) {
    closeFailed(fd);
    return false;
  }
  fd_ = fd;
  return true;
}

bool PlatformFile::openReplacement(const std::string& name) {
  const auto fail = [this] {
    const int error = errno;
    close();
    errno = error;
    return false;
  };
  // Through a link, the file it leads to is the one replaced, as writing through it would.
  char* resolved = ::realpath(name.c_str(), nullptr);
  target_ = resolved != nullptr ? resolved : name;
  std::free(resolved);
  // Held as kCreate would hold it, so a file that could not be written over is not replaced.
  replaced_ = openLocked(target_, O_RDWR, true);
  struct stat replacedStatus {};
  if (replaced_ < 0 ? errno != ENOENT : ::fstat(replaced_, &replacedStatus) != 0) return fail();
  // A hidden name in the same folder, so that the rename stays inside one file system.
  const size_t nameStart = target_.rfind('/') + 1;  // 0 without a folder
  do {
    temporary_ =
        target_.substr(0, nameStart) + "." + target_.substr(nameStart) + "." + randomSuffix();
    // 0666 less the umask, as any new file; a file replaced lends its own permissions below.
    fd_ = ::open(temporary_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  } while (fd_ < 0 && errno == EEXIST);
  if (fd_ < 0) {
    temporary_.clear();
    return fail();
  }
  if (replaced_ >= 0 && ::fchmod(fd_, replacedStatus.st_mode & 07777) != 0) return fail();
  return true;
}

std::unique_ptr<FileOperations> makeFile() {
  const FileMaker& maker = fileMaker();
  return maker ? maker() : std::make_unique<PlatformFile>();
}

void setFileMaker(FileMaker maker) {
  fileMaker() = std::move(maker);
}

bool lockWithoutWaiting(int fd, int operation) {
  int result;
  do {
    result = ::flock(fd, operation | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  return result == 0;
}

OpenRefusal openRefusal(const std::string& name, FileOpenMode mode) {
  struct stat st;
  if (::stat(name.c_str(), &st) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return OpenRefusal::kMissing;
    return errno == EACCES ? OpenRefusal::kNoPermission : OpenRefusal::kOther;
  }
  if (S_ISDIR(st.st_mode)) return OpenRefusal::kFolder;
  if (!S_ISREG(st.st_mode)) return OpenRefusal::kNotRegularFile;
  int fd;
  do {
    fd = ::open(name.c_str(), openFlags(mode) | O_CLOEXEC | O_NONBLOCK, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0)
    return errno == EACCES || errno == EPERM || errno == EROFS ? OpenRefusal::kNoPermission
                                                               : OpenRefusal::kOther;
  const bool locked = lockWithoutWaiting(fd, mode == FileOpenMode::kReadOnly ? LOCK_SH : LOCK_EX);
  const bool held = !locked && errno == EWOULDBLOCK;
  ::close(fd);
  if (locked) return OpenRefusal::kNone;
  return held ? OpenRefusal::kHeld : OpenRefusal::kOther;
}

void PlatformFile::close() {
  // The lock goes with the descriptor. A close interrupted on Linux has still closed it.
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
  if (replaced_ >= 0) ::close(replaced_);
  replaced_ = -1;
  target_.clear();
}

bool PlatformFile::commit() {
  if (fd_ < 0 || temporary_.empty()) {
    errno = EBADF;
    return false;
  }
  const bool renamed = ::rename(temporary_.c_str(), target_.c_str()) == 0;
  const int error = errno;
  if (renamed) {
    temporary_.clear();
    // The rename itself must reach the disk too, as a whole file replaced does.
    const size_t nameStart = target_.rfind('/') + 1;  // 0 without a folder
    syncToDisk(nameStart == 0 ? std::string(".") : target_.substr(0, nameStart));
  }
  close();
  errno = error;
  return renamed;
}

std::optional<uint64_t> PlatformFile::size() const {
  struct stat st;
  if (fd_ < 0 || ::fstat(fd_, &st) != 0) return std::nullopt;
  return static_cast<uint64_t>(st.st_size);
}

int64_t PlatformFile::readAt(uint64_t offset, void* buffer, size_t n) const {
  auto* out = static_cast<char*>(buffer);
  size_t done = 0;
  while (done < n) {
    const ssize_t got = ::pread(fd_, out + done, std::min(n - done, kMaxTransfer),
                                static_cast<off_t>(offset + done));
    if (got < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (got == 0) break;
    done += static_cast<size_t>(got);
  }
  return static_cast<int64_t>(done);
}

bool PlatformFile::writeAt(uint64_t offset, const void* data, size_t n) {
  const auto* in = static_cast<const char*>(data);
  size_t done = 0;
  while (done < n) {
    const ssize_t put = ::pwrite(fd_, in + done, std::min(n - done, kMaxTransfer),
                                 static_cast<off_t>(offset + done));
    if (put < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (put == 0) return false;
    done += static_cast<size_t>(put);
  }
  return true;
}

bool PlatformFile::flush() {
  if (fd_ < 0) return false;
  // EINVAL: a file system that keeps nothing to put on a disk.
  return ::fsync(fd_) == 0 || errno == EINVAL;
}

void PlatformFile::startWriteback() {
  if (fd_ >= 0) ::sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
}

std::optional<FileTime> PlatformFile::modificationTime() const {
  struct stat st;
  if (fd_ < 0 || ::fstat(fd_, &st) != 0) return std::nullopt;
  return FileTime{st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
}

bool PlatformFile::setModificationTime(FileTime time) {
  struct timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = static_cast<time_t>(time.seconds);
  times[1].tv_nsec = static_cast<long>(time.nanoseconds);
  return fd_ >= 0 && ::futimens(fd_, times) == 0;
}

}  // namespace vellomar
