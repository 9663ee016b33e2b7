/*
 * Implements the engine's file stream over a FileOperations object that is made again at each
 * Init. The stream's size and position are 32-bit and are tracked in memory; the file itself is
 * read and written only at explicit offsets. Read takes bytes from the read-ahead buffer first,
 * then refills that buffer or reads straight into the caller's memory. Write gathers appends at
 * the end of the file in memory and writes all other bytes at once; it also copies them into the
 * read-ahead buffer so later reads agree with them. Gathered bytes are not yet in the file, so
 * WriteOut runs before any file read, any non-gathered write and any flush.
 */
#include "foundation/UStream.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "foundation/UExceptions.h"

namespace vellomar {

namespace {

constexpr size_t kReadAhead = 64 * 1024;
// The first read of an open is often a header alone: the read-ahead starts at this and doubles
// with each fill up to kReadAhead.
constexpr size_t kFirstReadAhead = 4 * 1024;
constexpr size_t kWriteBehind = 64 * 1024;
// The bytes a new file is written between two starts of their way to the disk.
constexpr size_t kWritebackStep = 8 * 1024 * 1024;
// Positions and the size are uint32_t: a read is clipped and a write is refused so that position_
// never passes this.
constexpr uint32_t kMaxPosition = std::numeric_limits<uint32_t>::max();

constexpr int kAccessError = -1;
constexpr int kOpenError = -2;
constexpr int kReadError = -3;
constexpr int kWriteError = -4;
constexpr int kSeekError = -5;

}  // namespace

std::string fileErrorText(int code) {
  switch (code) {
    case kAccessError:
      return "File access error.";
    case kOpenError:
      return "File creation or open error.";
    case kReadError:
      return "File reading error.";
    case kWriteError:
      return "File writing error.";
    case kSeekError:
      return "File seeking error.";
    default:
      return "File error: " + std::to_string(code);
  }
}

void TKFileStream::Init(std::string_view name, int mode) {
  Done();
  status_ = 0;
  mode_ = mode;
  position_ = 0;
  size_ = 0;
  checkBounds_ = false;
  modified_ = false;
  keepArchiveBit_ = true;
  notSent_ = 0;
  openedTime_.reset();
  fileName_ = name;
  bufferLength_ = 0;
  readAhead_ = kFirstReadAhead;
  gathered_.clear();
  file_ = makeFile();

  FileOpenMode openMode;
  switch (mode) {
    case kModeCreate:
      openMode = FileOpenMode::kCreate;
      break;
    case kModeReadWrite:
      openMode = FileOpenMode::kReadWrite;
      break;
    case kModeReadOnly:
      openMode = FileOpenMode::kReadOnly;
      break;
    case kModeReplace:
      openMode = FileOpenMode::kReplace;
      break;
    default:
      // Error never returns, so openMode is never used unset.
      Error(kOpenError);
  }
  if (!file_->open(fileName_, openMode)) Error(kOpenError);
  if (mode == kModeReadWrite) {
    openedTime_ = file_->modificationTime();
    // keepArchiveBit_ goes false only when the time was found, which is what lets close restore
    // that time when nothing was written.
    keepArchiveBit_ = !openedTime_;
  }
  const std::optional<uint64_t> size = file_->size();
  if (!size) Error(kSeekError);
  size_ = static_cast<uint32_t>(std::min<uint64_t>(*size, kMaxPosition));
}

void TKFileStream::Done() noexcept {
  if (mode_ == kModeClosed) return;
  close();
  mode_ = kModeClosed;
}

void TKFileStream::close() noexcept {
  if (file_ && file_->isOpen()) {
    // The gathered bytes are written before the modification time is restored, so this write
    // cannot undo the restore.
    if (!gathered_.empty()) file_->writeAt(gatheredStart_, gathered_.data(), gathered_.size());
    if (!modified_ && !keepArchiveBit_ && openedTime_) file_->setModificationTime(*openedTime_);
    file_->close();
  }
  bufferLength_ = 0;
  gathered_.clear();
}

void TKFileStream::Error(int code) {
  status_ = code;
  const std::string text = fileErrorText(code);
  // The mode is taken before it is cleared, because the mode at the failure chooses which
  // exception is thrown.
  const int mode = mode_;
  // The stream is marked closed before the throw, so the destructor's Done returns at once during
  // unwinding.
  mode_ = kModeClosed;
  close();
  if (mode == kModeReadOnly) throw EKstvNormalException(text);
  throw EKstvFatalException(text);
}

void TKFileStream::Flush() {
  if (mode_ == kModeCreate || mode_ == kModeReadWrite || mode_ == kModeReplace) {
    // Written data that never reaches the disk is a failed write, not a success.
    WriteOut();
    if (!syncDeferred_ && !file_->flush()) Error(kWriteError);
  }
}

void TKFileStream::Commit() {
  if (mode_ != kModeReplace) return;
  Flush();
  if (!file_->commit()) Error(kWriteError);
  // Marked closed so that a later Done skips close.
  mode_ = kModeClosed;
}

void TKFileStream::Seek(uint32_t offset) {
  // The bound check comes before the mode test, so it raises even on a closed stream.
  if (checkBounds_ && offset > size_) throw EKstvDBaseStructException(kDamageSeekPastEnd);
  if (mode_ == kModeClosed) return;
  position_ = offset;
}

void TKFileStream::SeekToEnd() {
  if (mode_ == kModeClosed) return;
  position_ = size_;
}

void TKFileStream::Read(void* buffer, size_t n, size_t& got) {
  got = 0;
  // The test on position_ comes first so the subtraction cannot wrap: with size 100 and position
  // 90, a read of 20 raises.
  if (checkBounds_ && (position_ > size_ || n > size_ - position_)) {
    throw EKstvDBaseStructException(kDamageReadPastEnd);
  }
  if (mode_ == kModeClosed) Error(kReadError);
  // Clipping the count keeps the position from wrapping: at position 0xFFFFFFF0, a read of 100
  // bytes takes at most 15.
  n = std::min<size_t>(n, kMaxPosition - position_);
  auto* out = static_cast<uint8_t*>(buffer);
  size_t done = 0;
  while (true) {
    done += fromBuffer(position_ + done, out + done, n - done);
    if (done == n) break;
    // Gathered bytes lie past the end of what the file holds, so they are written out before the
    // file is read.
    WriteOut();
    // A single readAt delivers the rest, and a short count from it means the end of the file.
    if (!readAheadOn_ || n - done >= kReadAhead) {
      const int64_t direct = file_->readAt(position_ + done, out + done, n - done);
      if (direct < 0) Error(kReadError);
      done += static_cast<size_t>(direct);
      break;
    }
    // Refills at the first byte not yet served, then loops to copy from the new buffer.
    fillBuffer(position_ + done);
    if (bufferLength_ == 0) break;  // end of the file
  }
  got = done;
  position_ += static_cast<uint32_t>(done);
}

void TKFileStream::ReadExact(void* buffer, size_t n) {
  size_t got = 0;
  Read(buffer, n, got);
  if (got != n) Error(kReadError);
}

void TKFileStream::Write(const void* data, size_t n) {
  if (mode_ == kModeClosed || mode_ == kModeReadOnly) return;
  if (n > kMaxPosition - position_) Error(kWriteError);
  const auto* bytes = static_cast<const uint8_t*>(data);
  // An append that does not fit flushes what was gathered and is then gathered alone: with 60 KiB
  // gathered, an 8 KiB append writes the 60 KiB out and starts a new gather.
  if (!gathers(n)) WriteOut();
  if (gathers(n)) {
    if (gathered_.empty()) gatheredStart_ = position_;
    gathered_.insert(gathered_.end(), bytes, bytes + n);
  } else if (file_->writeAt(position_, data, n)) {
    wroteOut(n);
  } else {
    Error(kWriteError);
  }
  updateBuffer(position_, bytes, n);
  modified_ = true;
  position_ += static_cast<uint32_t>(n);
  size_ = std::max(size_, position_);
}

bool TKFileStream::gathers(size_t n) const {
  // Gathered bytes end at size_, so an append at position_ == size_ follows them without a gap.
  return n > 0 && position_ == size_ && n <= kWriteBehind - gathered_.size();
}

void TKFileStream::WriteOut() {
  if (gathered_.empty()) return;
  const size_t n = gathered_.size();
  const bool written = file_->writeAt(gatheredStart_, gathered_.data(), n);
  // The bytes are cleared before Error, so the close inside Error does not write them a second
  // time.
  gathered_.clear();
  if (!written) Error(kWriteError);
  wroteOut(n);
}

void TKFileStream::wroteOut(size_t n) {
  // A file made new (an export) is written once, from its start to its end: it is sent toward
  // the disk as it grows, so that its flush at the end waits for little.
  if (mode_ != kModeCreate && mode_ != kModeReplace) return;
  notSent_ += n;
  // With 64 KiB write-outs, every 128th one starts the writeback.
  if (notSent_ < kWritebackStep) return;
  notSent_ = 0;
  file_->startWriteback();
}

size_t TKFileStream::fromBuffer(uint64_t offset, uint8_t* out, size_t n) const {
  if (offset < bufferStart_ || offset - bufferStart_ >= bufferLength_) return 0;
  const size_t at = static_cast<size_t>(offset - bufferStart_);
  const size_t count = std::min(n, bufferLength_ - at);
  if (count > 0) std::memcpy(out, buffer_.data() + at, count);  // out may be null when n is 0
  return count;
}

void TKFileStream::fillBuffer(uint64_t offset) {
  const size_t length = readAhead_;
  // Successive fills read 4, 8, 16, 32 and then 64 KiB.
  readAhead_ = std::min(2 * readAhead_, kReadAhead);
  if (buffer_.size() < length) buffer_.resize(length);
  // The length is zeroed before the read, so a failed read leaves an empty buffer rather than
  // stale bytes under an old start.
  bufferLength_ = 0;
  const int64_t got = file_->readAt(offset, buffer_.data(), length);
  if (got < 0) Error(kReadError);
  bufferStart_ = offset;
  bufferLength_ = static_cast<size_t>(got);
}

void TKFileStream::updateBuffer(uint64_t offset, const uint8_t* data, size_t n) {
  const uint64_t bufferEnd = bufferStart_ + bufferLength_;
  const uint64_t begin = std::max(offset, bufferStart_);
  const uint64_t end = std::min(offset + n, bufferEnd);
  // Only the overlap with the buffer is copied; when there is no overlap, nothing changes.
  if (begin >= end) return;
  std::memcpy(buffer_.data() + (begin - bufferStart_), data + (begin - offset), end - begin);
}

}  // namespace vellomar
