#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vellomar {

// How a file is opened. Writers hold an exclusive and readers a shared flock, taken without
// waiting, so a file open for writing is refused to everybody else and a file being read is
// refused to writers.
enum class FileOpenMode {
  kCreate,     // read/write; created, or emptied once the lock is held
  kReadWrite,  // read/write of an existing file
  kReadOnly,   // reading an existing file
  // read/write of a new file under a temporary name beside the one named, which takes that one's
  // place at commit(); closed without it, it is removed and the named file stays as it was. The
  // named file, when there is one, is held meanwhile under the writers' lock, and opening is
  // refused where kCreate would refuse it.
  kReplace,
};

// Why open() refuses a file, for the message that tells the user; kNone when it would open it.
enum class OpenRefusal {
  kNone,
  kMissing,
  kFolder,
  kNotRegularFile,
  kNoPermission,
  kHeld,  // another process holds the lock
  kOther,
};
OpenRefusal openRefusal(const std::string& name, FileOpenMode mode);
// flock of the descriptor (LOCK_SH or LOCK_EX) without waiting, again where a signal breaks in;
// false, errno telling why, when another holds it.
bool lockWithoutWaiting(int fd, int operation);

// A modification time to the nanosecond.
struct FileTime {
  int64_t seconds = 0;
  int64_t nanoseconds = 0;
};

// What the engine's stream does with a file. PlatformFile is the real one; a test may put a
// stand-in beneath the stream (setFileMaker) that records or alters what reaches the file.
class FileOperations {
 public:
  virtual ~FileOperations() = default;

  // False when the file cannot be opened, is not a regular file, or its lock is refused; the file
  // is then left closed and, in kCreate, untouched.
  virtual bool open(const std::string& name, FileOpenMode mode) = 0;
  virtual bool isOpen() const = 0;
  // In kReplace, a commit() not made removes what was written.
  virtual void close() = 0;
  // kReplace: puts the file written in the named one's place (with its permissions) and closes
  // it; false, errno telling why, when that fails, the file written then removed.
  virtual bool commit() = 0;

  virtual std::optional<uint64_t> size() const = 0;
  // Reads up to n bytes at offset; fewer only at the end of the file; -1 on failure.
  virtual int64_t readAt(uint64_t offset, void* buffer, size_t n) const = 0;
  // Writes all n bytes at offset, or fails.
  virtual bool writeAt(uint64_t offset, const void* data, size_t n) = 0;
  // Puts written data on the disk.
  virtual bool flush() = 0;
  // Starts putting the data written so far on the disk, without waiting: a later flush then
  // waits only for what is still on its way. Only a hint; nothing is told of its failure.
  virtual void startWriteback() = 0;

  virtual std::optional<FileTime> modificationTime() const = 0;
  // Leaves the access time alone.
  virtual bool setModificationTime(FileTime time) = 0;
};

// An open file over POSIX descriptors. Reads and writes are positioned (no shared file offset)
// and complete: short counts and interrupted calls are carried on.
class PlatformFile final : public FileOperations {
 public:
  PlatformFile() = default;
  ~PlatformFile() override { close(); }
  PlatformFile(const PlatformFile&) = delete;
  PlatformFile& operator=(const PlatformFile&) = delete;

  bool open(const std::string& name, FileOpenMode mode) override;
  bool isOpen() const override { return fd_ >= 0; }
  void close() override;
  bool commit() override;

  std::optional<uint64_t> size() const override;
  int64_t readAt(uint64_t offset, void* buffer, size_t n) const override;
  bool writeAt(uint64_t offset, const void* data, size_t n) override;
  bool flush() override;
  void startWriteback() override;

  std::optional<FileTime> modificationTime() const override;
  bool setModificationTime(FileTime time) override;

 private:
  bool openReplacement(const std::string& name);

  int fd_ = -1;
  // kReplace: the file to replace, held by its own descriptor (-1 when there is none yet), and
  // the temporary name written.
  int replaced_ = -1;
  std::string target_;
  std::string temporary_;
};

// Makes the file a stream opens: the real one unless a test has set its own maker.
std::unique_ptr<FileOperations> makeFile();
// For the whole process; an empty maker brings the real file back. Set while no stream opens.
using FileMaker = std::function<std::unique_ptr<FileOperations>()>;
void setFileMaker(FileMaker maker);

}  // namespace vellomar
