// The ZIP extraction library: writes the start of one member of a ZIP archive to a new file or
// to the caller's memory.
// The member is read from the local header the catalogue recorded, or, when that header names
// another member (an archive with bytes in front of it, or one changed since), found by name
// through the central directory. Stored and deflated members are extracted; the old methods
// (shrink, reduce, implode) and encrypted members answer kZipUnsupported.

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "abi/VUnZip32Abi.h"

namespace vellomar {

namespace {

constexpr size_t kBlockSize = 64 * 1024;
// A description member is mostly a few hundred bytes behind its local header: the reads from
// the header start small and grow, so a small member does not cost a read of a whole block.
constexpr size_t kFirstReadSize = 4 * 1024;

using Archive = std::unique_ptr<archive, decltype(&archive_read_free)>;

// A name as catalogues compare it: "/" as "\", no drive, no empty, "." or ".." parts (the
// catalogue lists members without them), ASCII case ignored, and each run of bytes beyond
// ASCII as one mark, since the catalogue converted those from the archive's code page and
// their bytes no longer agree.
std::string comparable(std::string_view name) {
  if (name.size() >= 2 && name[1] == ':') name.remove_prefix(2);
  std::string out;
  while (!name.empty()) {
    const size_t cut = std::min(name.find_first_of("/\\"), name.size());
    const std::string_view part = name.substr(0, cut);
    name.remove_prefix(std::min(cut + 1, name.size()));
    if (part.empty() || part == "." || part == "..") continue;
    if (!out.empty()) out += '\\';
    for (const char c : part) {
      const unsigned char u = static_cast<unsigned char>(c);
      if (u >= 0x80) {
        if (out.empty() || out.back() != '\x80') out += '\x80';
      } else {
        out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
      }
    }
  }
  return out;
}

bool isMember(archive_entry* entry, const std::string& wanted) {
  const char* name = archive_entry_pathname(entry);
  return name && archive_entry_filetype(entry) == AE_IFREG && comparable(name) == wanted;
}

// Reads the archive file from a start position on, so the streaming reader takes the local
// header there as the archive's first. The block is left unfilled: each read overwrites what
// it hands out.
struct OffsetInput {
  int fd;
  off_t position;
  std::unique_ptr<uint8_t[]> block = std::make_unique_for_overwrite<uint8_t[]>(kBlockSize);
  size_t readSize = 0;
};

la_ssize_t readAtOffset(archive*, void* data, const void** buffer) {
  auto* input = static_cast<OffsetInput*>(data);
  input->readSize =
      input->readSize == 0 ? kFirstReadSize : std::min(kBlockSize, 2 * input->readSize);
  ssize_t got;
  do {
    got = pread(input->fd, input->block.get(), input->readSize, input->position);
  } while (got < 0 && errno == EINTR);
  if (got < 0) return ARCHIVE_FATAL;
  input->position += got;
  *buffer = input->block.get();
  return got;
}

// The archive of the last call stays open: a scan asks for the members of one archive one
// after another, and opening it again for each cost more than reading the member. It is used
// while the path still names the same file; an open descriptor keeps its inode from being
// reused, so device and inode tell.
class OpenArchive {
 public:
  OpenArchive() = default;
  ~OpenArchive() { close(); }
  OpenArchive(const OpenArchive&) = delete;
  OpenArchive& operator=(const OpenArchive&) = delete;

  // The descriptor of the regular file at path, -1 when there is none.
  int open(const char* path) {
    struct stat named {};
    if (fd_ >= 0 && stat(path, &named) == 0 && named.st_dev == dev_ && named.st_ino == ino_) {
      return fd_;
    }
    close();
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return -1;
    struct stat opened {};
    if (fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
      ::close(fd);
      return -1;
    }
    fd_ = fd;
    dev_ = opened.st_dev;
    ino_ = opened.st_ino;
    return fd_;
  }

 private:
  void close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

  int fd_ = -1;
  dev_t dev_ = 0;
  ino_t ino_ = 0;
};

// Callers on several threads take turns at the one open archive.
std::mutex lastArchiveLock;
OpenArchive lastArchive;

// Where the bytes of the member go: a new file, or the caller's memory. The extraction asks for
// room, reads into it and hands over what it read.
class Sink {
 public:
  // The member is found and can be read.
  virtual int32_t open() = 0;
  // Where the next bytes go, at most wanted of them (wanted is never 0).
  virtual std::span<char> room(size_t wanted) = 0;
  // The first count bytes of the last room were read.
  virtual int32_t put(size_t count) = 0;
  // The extraction's result; a failed one takes back what the sink made.
  virtual int32_t finish(int32_t result) = 0;

 protected:
  ~Sink() = default;
};

class FileSink final : public Sink {
 public:
  FileSink(const char* target, size_t maxBytes)
      : target_(target), block_(std::clamp<size_t>(maxBytes, 1, kBlockSize)) {}

  int32_t open() override {
    out_ = ::open(target_, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    return out_ < 0 ? kZipCannotWrite : kZipExtracted;
  }

  std::span<char> room(size_t wanted) override {
    return {block_.data(), std::min(block_.size(), wanted)};
  }

  int32_t put(size_t count) override {
    for (size_t done = 0; done < count;) {
      const ssize_t n = write(out_, block_.data() + done, count - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return kZipCannotWrite;
      done += static_cast<size_t>(n);
    }
    return kZipExtracted;
  }

  int32_t finish(int32_t result) override {
    if (close(out_) != 0 || result != kZipExtracted) {
      unlink(target_);
      return result != kZipExtracted ? result : kZipCannotWrite;
    }
    return kZipExtracted;
  }

 private:
  const char* target_;
  int out_ = -1;
  // Taken before the target is made, so nothing can fail between making and filling it; no
  // larger than the bytes wanted.
  std::vector<char> block_;
};

// The caller's buffer, filled from its start; the extraction never asks for more room than
// the bytes it may still write.
class BufferSink final : public Sink {
 public:
  explicit BufferSink(char* buffer) : buffer_(buffer) {}

  int32_t open() override { return kZipExtracted; }
  std::span<char> room(size_t wanted) override { return {buffer_ + written_, wanted}; }
  int32_t put(size_t count) override {
    written_ += count;
    return kZipExtracted;
  }
  int32_t finish(int32_t result) override {
    if (result != kZipExtracted) written_ = 0;
    return result;
  }

  size_t written() const { return written_; }

 private:
  char* buffer_;
  size_t written_ = 0;
};

// Finds the member and hands at most maxBytes of its first bytes to the sink.
class Extraction {
 public:
  Extraction(int archiveFd, Sink& sink, size_t maxBytes)
      : archiveFd_(archiveFd), sink_(sink), maxBytes_(maxBytes) {}

  int32_t run(const std::string& member, int32_t headerOffset) {
    if (headerOffset >= 0) {
      OffsetInput input{archiveFd_, headerOffset};
      Archive reader(archive_read_new(), archive_read_free);
      archive_read_support_format_zip_streamable(reader.get());
      archive_entry* entry;
      if (archive_read_open(reader.get(), &input, nullptr, readAtOffset, nullptr) == ARCHIVE_OK &&
          archive_read_next_header(reader.get(), &entry) == ARCHIVE_OK && isMember(entry, member)) {
        return copy(reader.get(), entry);
      }
    }
    if (lseek(archiveFd_, 0, SEEK_SET) != 0) return kZipCannotOpenArchive;
    Archive reader(archive_read_new(), archive_read_free);
    archive_read_support_format_zip_seekable(reader.get());
    if (archive_read_open_fd(reader.get(), archiveFd_, kBlockSize) != ARCHIVE_OK) {
      return kZipCannotOpenArchive;
    }
    archive_entry* entry;
    for (int status; (status = archive_read_next_header(reader.get(), &entry)) != ARCHIVE_EOF;) {
      if (status < ARCHIVE_WARN) return kZipBadData;
      if (isMember(entry, member)) return copy(reader.get(), entry);
    }
    return kZipNoSuchMember;
  }

 private:
  int32_t copy(archive* reader, archive_entry* entry) {
    if (archive_entry_is_encrypted(entry)) return kZipUnsupported;
    if (const int32_t opened = sink_.open(); opened != kZipExtracted) return opened;
    return sink_.finish(copyData(reader));
  }

  int32_t copyData(archive* reader) {
    for (size_t done = 0; done < maxBytes_;) {
      const std::span<char> room = sink_.room(maxBytes_ - done);
      const la_ssize_t got = archive_read_data(reader, room.data(), room.size());
      if (got == 0) break;
      if (got < 0) {
        const char* error = archive_error_string(reader);
        return error && std::strstr(error, "Unsupported") ? kZipUnsupported : kZipBadData;
      }
      if (const int32_t put = sink_.put(static_cast<size_t>(got)); put != kZipExtracted) {
        return put;
      }
      done += static_cast<size_t>(got);
    }
    return kZipExtracted;
  }

  int archiveFd_;
  Sink& sink_;
  size_t maxBytes_;
};

// One extraction at a time, from the archive kept open.
int32_t extract(const char* archive, const char* member, int32_t headerOffset, Sink& sink,
                size_t maxBytes) {
  const std::lock_guard<std::mutex> turn(lastArchiveLock);
  const int fd = lastArchive.open(archive);
  if (fd < 0) return kZipCannotOpenArchive;
  return Extraction(fd, sink, maxBytes).run(comparable(member), headerOffset);
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int32_t ExtractFile(const char* archive, const char* member,
                                                           const char* target, int32_t maxBytes,
                                                           int32_t headerOffset) {
  if (!archive || !member || !target || !*target || maxBytes < 0) return kZipBadArgument;
  try {
    FileSink sink(target, static_cast<size_t>(maxBytes));
    return extract(archive, member, headerOffset, sink, static_cast<size_t>(maxBytes));
  } catch (...) {
    return kZipBadData;
  }
}

__attribute__((visibility("default"))) int32_t ExtractToBuffer(const char* archive,
                                                               const char* member, char* buffer,
                                                               int32_t bufferSize,
                                                               int32_t headerOffset,
                                                               int32_t* written) {
  if (written) *written = 0;
  if (!archive || !member || !written || bufferSize < 0 || (!buffer && bufferSize > 0)) {
    return kZipBadArgument;
  }
  try {
    BufferSink sink(buffer);
    const int32_t result =
        extract(archive, member, headerOffset, sink, static_cast<size_t>(bufferSize));
    *written = static_cast<int32_t>(sink.written());
    return result;
  } catch (...) {
    return kZipBadData;
  }
}

}  // extern "C"

}  // namespace vellomar
