/*
 * Reads an archive through one cached window of its bytes, lists an archive by running a caller's
 * parse over a freshly opened file, and gives the parsers small text and DOS time helpers. open
 * must succeed before read, since read takes its bounds from the size open records. A read that
 * fails lowers that size, so later reads stop at the failed offset.
 */
#include "engine/UArchiveFile.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <memory>

#include "engine/api/UApiGlobals.h"
#include "engine/api/UCallbacks.h"
#include "foundation/UExceptions.h"
#include "platform/PText.h"

namespace vellomar {

bool ArchiveFile::open(const std::string& path) {
  // A FIFO or device named like an archive would block or never end.
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return false;
  try {
    stream_.Init(path, TKFileStream::kModeReadOnly);
  } catch (const EKstvException&) {
    return false;
  }
  size_ = stream_.GetSize();
  return true;
}

ByteReader ArchiveFile::read(uint64_t offset, size_t n) {
  if (offset >= size_) return {};
  const size_t wanted = static_cast<size_t>(std::min<uint64_t>(n, size_ - offset));
  // The request must lie wholly inside the cached window. For example, with a window at 100
  // holding 50 bytes, a request at 140 for 20 bytes passes the first two tests but needs 20 > 10,
  // so the window is reloaded.
  const bool inWindow = offset >= windowStart_ && offset - windowStart_ <= window_.size() &&
                        wanted <= window_.size() - (offset - windowStart_);
  if (!inWindow) {
    // At least kWindowSize bytes are loaded, cut at the file's end, so nearby small reads share
    // one load.
    const size_t load =
        static_cast<size_t>(std::min<uint64_t>(std::max(wanted, kWindowSize), size_ - offset));
    window_.resize(load);
    size_t got = 0;
    try {
      stream_.Seek(static_cast<uint32_t>(offset));
      stream_.Read(window_.data(), load, got);
    } catch (const EKstvException&) {
      // The stream is closed now; what was not read reads as the end of the file.
      size_ = offset;
    }
    // The window keeps only the bytes actually read, so after a short read the view returned below
    // is shorter than wanted.
    window_.resize(got);
    windowStart_ = offset;
  }
  const size_t start = static_cast<size_t>(offset - windowStart_);
  return ByteReader(window_.data() + start, std::min(wanted, window_.size() - start));
}

bool listArchive(TArchiveEntryList& list, const std::string& path,
                 const std::function<bool(ArchiveFile&)>& body) {
  CallbackMessage(ShortString("Scanning contents of " + path));
  bool listed = false;
  try {
    ArchiveFile file;
    listed = file.open(path) && body(file);
  } catch (const EKstvException&) {
    listed = false;
  }
  // The list is sorted even when the listing fails, so entries added before the failure stay in
  // order.
  list.Sort();
  return listed;
}

std::string_view keepTail(std::string_view text, size_t limit) {
  if (text.size() <= limit) return text;
  // The tail starts where nextTextCharStart points from size minus limit, so it may be shorter
  // than limit.
  return text.substr(nextTextCharStart(text, text.size() - limit));
}

std::string_view untilZero(std::string_view text) {
  return text.substr(0, text.find('\0'));
}

std::string_view asText(std::span<const uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

int32_t dosDateTimeFromUnix(uint32_t unixTime) {
  const std::time_t time = unixTime;
  const std::tm* local = std::localtime(&time);
  // Dates before 1980, or a failed conversion, give January 1 1980 at midnight: month 1 lands at
  // bit 21 and day 1 at bit 16.
  if (local == nullptr || local->tm_year < 80) return (1 << 21) | (1 << 16);
  // Seven year bits end at 127, which is 2107.
  const uint32_t year = std::min(local->tm_year - 80, 127);
  const uint32_t date = year << 9 | uint32_t(local->tm_mon + 1) << 5 | uint32_t(local->tm_mday);
  // Two-second steps fit the seconds in five bits.
  const uint32_t clock =
      uint32_t(local->tm_hour) << 11 | uint32_t(local->tm_min) << 5 | uint32_t(local->tm_sec / 2);
  return static_cast<int32_t>(date << 16 | clock);
}

}  // namespace vellomar
