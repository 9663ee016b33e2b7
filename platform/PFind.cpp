/*
 * Lists a folder's entries one at a time and describes single paths in the form a FAT-style
 * catalogue keeps: kind, size, packed DOS date-time, attribute byte, device and mount. A
 * FindSearch opens a folder in one of three ways: by the program's path, turned into a Linux path
 * through the drive table; by a Linux path; or as a child of another open search. Each next() then
 * takes a record from a getdents64 buffer, skips what is not wanted, and describes the name with
 * statx relative to the folder's descriptor. The medium's kind is read once per file system and
 * handed from parent to child. findEntryAt gives the same description for one path, reached
 * through its parent folder.
 */
#include "platform/PFind.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <linux/msdos_fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <string_view>

#include "platform/PPaths.h"

namespace vellomar {
namespace {

constexpr int kFirstDosYear = 1980;
constexpr int kLastDosYear = 2107;
// Year offset 0, month 1, day 1 and midnight: the earliest value the packed form holds.
constexpr uint32_t kFirstDosDateTime = (1u << 21) | (1u << 16);
// Year offset 127, month 12, day 31, 23:59 and 29 two-second steps, that is 58 seconds: the latest
// value the packed form holds.
constexpr uint32_t kLastDosDateTime =
    (127u << 25) | (12u << 21) | (31u << 16) | (23u << 11) | (59u << 5) | 29u;
// Keeps the six bits kAttrReadOnly to kAttrArchive of what the ioctl returns.
constexpr uint16_t kFatAttributeMask = 0x3F;
constexpr size_t kFolderBufferSize = 32768;
// What a catalogue keeps of an entry, and the mount, which tells a bind mount from its folder.
constexpr unsigned kStatFields = STATX_TYPE | STATX_MODE | STATX_SIZE | STATX_MTIME | STATX_MNT_ID;

struct MediaKind {
  bool fat = false;
  bool caseInsensitive = false;
};

// Both flags are false when fstatfs fails. FAT and exFAT count as FAT, and those two, ISO 9660 and
// UDF all count as caseless.
MediaKind mediaOf(int fd) {
  struct statfs fs {};
  if (fstatfs(fd, &fs) != 0) return {};
  const auto type = static_cast<unsigned long>(fs.f_type);
  const bool fat = type == MSDOS_SUPER_MAGIC || type == EXFAT_SUPER_MAGIC;
  return {fat, fat || type == ISOFS_SUPER_MAGIC || type == UDF_SUPER_MAGIC};
}

// Anything no test matches, a regular file among them, is kFile.
EntryKind kindOf(unsigned mode) {
  if (S_ISDIR(mode)) return EntryKind::kDirectory;
  if (S_ISLNK(mode)) return EntryKind::kSymlink;
  if (S_ISFIFO(mode)) return EntryKind::kFifo;
  if (S_ISSOCK(mode)) return EntryKind::kSocket;
  if (S_ISCHR(mode) || S_ISBLK(mode)) return EntryKind::kDevice;
  return EntryKind::kFile;
}

// The attribute byte FAT keeps; only regular files and folders are opened, never blocking
// and never through a link that replaced the entry since it was described.
bool readFatAttributes(int dirFd, const char* name, bool directory, Links links,
                       uint16_t& attributes) {
  // O_DIRECTORY and O_NOFOLLOW make the open fail when the name now holds something other than
  // what was described, and the entry then keeps its derived bits.
  const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | (directory ? O_DIRECTORY : 0) |
                    (links == Links::kKeep ? O_NOFOLLOW : 0);
  const int fd = openat(dirFd, name, flags);
  if (fd < 0) return false;
  uint32_t value = 0;
  // When the ioctl fails, attributes is left untouched and the caller keeps the bits it derived.
  const bool ok = ioctl(fd, FAT_IOCTL_GET_ATTRIBUTES, &value) == 0;
  ::close(fd);
  if (ok) attributes = static_cast<uint16_t>(value & kFatAttributeMask);
  return ok;
}

bool statEntry(int dirFd, const char* name, int flags, struct statx& st) {
  // AT_NO_AUTOMOUNT keeps the description of an automount point from mounting it.
  return statx(dirFd, name, flags | AT_NO_AUTOMOUNT, kStatFields, &st) == 0;
}

uint64_t mountIdOf(const struct statx& st) {
  return (st.stx_mask & STATX_MNT_ID) ? st.stx_mnt_id : 0;
}

bool describe(int dirFd, const char* name, bool fat, Links links, FindEntry& entry) {
  struct statx st {};
  // kKeep describes a link itself, and kFollow describes what it leads to.
  if (!statEntry(dirFd, name, links == Links::kKeep ? AT_SYMLINK_NOFOLLOW : 0, st)) return false;
  entry.kind = kindOf(st.stx_mode);
  entry.size = entry.isDirectory() ? 0 : static_cast<int64_t>(st.stx_size);
  // Only whole seconds are used, since the packed form keeps two-second steps anyway.
  entry.dosDateTime = dosDateTimeOf(static_cast<time_t>(st.stx_mtime.tv_sec));
  entry.device = makedev(st.stx_dev_major, st.stx_dev_minor);
  entry.mountId = mountIdOf(st);
  uint16_t attributes = 0;
  if (entry.isDirectory()) attributes |= kAttrDirectory;
  if (entry.kind == EntryKind::kFile) attributes |= kAttrArchive;
  // An entry is read-only only when no write bit at all is set: mode 0444 is, 0644 is not.
  if ((st.stx_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) attributes |= kAttrReadOnly;
  // Relies on the caller having set entry.name before describe runs.
  if (entry.name.starts_with('.')) attributes |= kAttrHidden;
  // On FAT the file system's own byte replaces every derived bit, except that the folder bit is
  // taken from the kind statx reported, so kind and attributes agree.
  if (fat && !entry.isSpecial() &&
      readFatAttributes(dirFd, name, entry.isDirectory(), links, attributes)) {
    attributes = static_cast<uint16_t>((attributes & ~kAttrDirectory) |
                                       (entry.isDirectory() ? kAttrDirectory : 0));
  }
  entry.attributes = attributes;
  return true;
}

bool passedOver(unsigned char type, FindWanted wanted) {
  // A type the file system did not give never passes an entry over; the entry is described and
  // left to the caller.
  if (type == DT_UNKNOWN) return false;
  if (wanted == FindWanted::kFolders) return type != DT_DIR;
  if (wanted == FindWanted::kNonFolders) return type == DT_DIR;
  return false;
}

// "X:\folder\*.*" and "X:\folder\*" name the folder's every entry.
std::string withoutPattern(const std::string& folder) {
  for (const char* pattern : {"*.*", "*"}) {
    const std::string_view text(folder);
    const std::string_view tail(pattern);
    // The pattern must follow a backslash, which stays: "X:\a\*.*" gives "X:\a\", while "X:\a*" is
    // kept as it is.
    if (text.ends_with(tail) && text.size() > tail.size() &&
        text[text.size() - tail.size() - 1] == '\\') {
      return folder.substr(0, folder.size() - tail.size());
    }
  }
  return folder;
}

}  // namespace

uint32_t dosDateTimeOf(time_t time) {
  struct tm local {};
  // A time localtime_r cannot convert is held to the earliest value.
  if (localtime_r(&time, &local) == nullptr) return kFirstDosDateTime;
  const int year = local.tm_year + 1900;
  if (year < kFirstDosYear) return kFirstDosDateTime;
  if (year > kLastDosYear) return kLastDosDateTime;
  const int second = local.tm_sec > 59 ? 59 : local.tm_sec;  // a leap second
  // Year offset from 1980 goes from bit 25 up, month from bit 21, day from 16, hour from 11 and
  // minute from 5, and seconds halved fill the lowest five bits, so 31 seconds store 15 and odd
  // seconds round down.
  return (static_cast<uint32_t>(year - kFirstDosYear) << 25) |
         (static_cast<uint32_t>(local.tm_mon + 1) << 21) |
         (static_cast<uint32_t>(local.tm_mday) << 16) |
         (static_cast<uint32_t>(local.tm_hour) << 11) | (static_cast<uint32_t>(local.tm_min) << 5) |
         static_cast<uint32_t>(second / 2);
}

bool FindSearch::open(const std::string& systemFolder, const DriveTable& table) {
  close();
  const std::string folder = withoutPattern(systemFolder);
  // A wildcard still present once the whole-folder patterns are stripped is refused, since only
  // whole folders are searched.
  if (folder.find_first_of("*?") != std::string::npos) return false;
  const std::optional<std::string> path = toLinuxPath(folder, table);
  return path && openAt(*path);
}

bool FindSearch::openAt(const std::string& linuxFolder) {
  close();
  // Links along the path are followed, unlike the last step of openChild.
  return openFd(::open(linuxFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

bool FindSearch::openChild(const FindSearch& parent, const std::string& name) {
  close();
  if (!parent.isOpen()) return false;
  // With O_NOFOLLOW, a link named as a subfolder fails to open instead of leading elsewhere.
  const int fd = openat(parent.fd_, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  return openFd(fd, &parent);
}

// Takes the descriptor over and closes it when it cannot be described; error_ holds the errno of
// whichever step failed. Callers call close() first, so error_ starts at 0.
bool FindSearch::openFd(int fd, const FindSearch* parent) {
  if (fd < 0) {
    error_ = errno;
    return false;
  }
  struct statx st {};
  // AT_EMPTY_PATH with an empty name describes the descriptor itself.
  if (!statEntry(fd, "", AT_EMPTY_PATH, st)) {
    error_ = errno;
    ::close(fd);
    return false;
  }
  fd_ = fd;
  device_ = makedev(st.stx_dev_major, st.stx_dev_minor);
  mountId_ = mountIdOf(st);
  // A folder of its parent's file system is of its parent's kind of medium.
  const MediaKind media = parent != nullptr && parent->device_ == device_
                              ? MediaKind{parent->fat_, parent->caseInsensitive_}
                              : mediaOf(fd);
  // Sharing the parent's kind when the device matches saves an fstatfs for each folder of a walk.
  fat_ = media.fat;
  caseInsensitive_ = media.caseInsensitive;
  // The buffer is left uninitialised, because fill() writes every byte that next() reads.
  buffer_ = std::make_unique_for_overwrite<char[]>(kFolderBufferSize);
  return true;
}

bool FindSearch::fill() {
  if (!buffer_) return false;
  // getdents64 hands over whole records, up to the buffer's size, and returns 0 at the end of the
  // folder.
  const ssize_t got = getdents64(fd_, buffer_.get(), kFolderBufferSize);
  if (got <= 0) {
    // The end, or a folder that cannot be read on: nothing more, and the buffer goes.
    if (got < 0) error_ = errno;
    // With the buffer gone, fill() answers false at once, so next() after the end stays false
    // without another system call.
    buffer_.reset();
    return false;
  }
  bufferUsed_ = static_cast<size_t>(got);
  bufferPos_ = 0;
  return true;
}

bool FindSearch::next(FindEntry& entry, FindWanted wanted) {
  while (fd_ >= 0) {
    if (bufferPos_ >= bufferUsed_ && !fill()) return false;
    // Each record starts at bufferPos_, and d_reclen, its length with padding, leads to the next
    // record.
    const auto* item = reinterpret_cast<const struct dirent64*>(buffer_.get() + bufferPos_);
    bufferPos_ += item->d_reclen;
    const std::string_view name(item->d_name);
    if (name == "." || name == "..") continue;
    if (passedOver(item->d_type, wanted)) continue;
    // The name's room is kept from entry to entry.
    std::string kept = std::move(entry.name);
    // Every other field goes back to its default before describe fills it in.
    entry = FindEntry{};
    entry.name = std::move(kept);
    entry.name.assign(name);
    // Any failure of describe, not only a vanished entry, passes the entry over, and the loop
    // reads on.
    if (describe(fd_, item->d_name, fat_, Links::kKeep, entry)) return true;
    // An entry that vanished since the folder was read is simply not there.
  }
  return false;
}

void FindSearch::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  buffer_.reset();
  bufferUsed_ = 0;
  bufferPos_ = 0;
  device_ = 0;
  mountId_ = 0;
  fat_ = false;
  caseInsensitive_ = false;
  error_ = 0;
}

// One next() is enough: a folder that opens but cannot be read sets error(), while an empty or
// readable folder leaves it at 0.
int folderReadError(const std::string& linuxFolder) {
  FindSearch folder;
  FindEntry entry;
  if (folder.openAt(linuxFolder)) folder.next(entry);
  return folder.error();
}

// Only absolute paths are accepted. Trailing slashes are dropped but "/" stays: "/a/b/" gives
// parent "/a" and name "b", and "/" gives parent "/" and an empty name, which is described as "."
// of it.
std::optional<FindEntry> findEntryAt(const std::string& linuxPath, Links links) {
  std::string path = linuxPath;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  if (path.empty() || path[0] != '/') return std::nullopt;
  const size_t slash = path.rfind('/');
  const std::string parent = slash == 0 ? "/" : path.substr(0, slash);
  const std::string name = path.substr(slash + 1);
  const int dirFd = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) return std::nullopt;
  FindEntry entry;
  entry.name = name;
  // The FAT bits come from the parent's medium, which is read with fstatfs on each call.
  const bool found =
      describe(dirFd, name.empty() ? "." : name.c_str(), mediaOf(dirFd).fat, links, entry);
  ::close(dirFd);
  if (!found) return std::nullopt;
  return entry;
}

}  // namespace vellomar
