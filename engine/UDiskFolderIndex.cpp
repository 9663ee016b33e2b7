#include "engine/UDiskFolderIndex.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "engine/UCatalogueFile.h"
#include "engine/UDamageCodes.h"
#include "engine/UDiskBlock.h"
#include "engine/UFileListBlock.h"
#include "engine/UKeyTable.h"
#include "engine/UStreamBytes.h"
#include "foundation/UExceptions.h"
#include "foundation/UStream.h"

namespace vellomar {

namespace {

constexpr std::string_view kRootName = "\\";
// The index of a folder left out with the damaged record above it.
constexpr int32_t kLeftOut = -2;
// The readings of a block that stepping over a damaged record may take.
constexpr int kMostTries = 16;
// The largest record: the fixed part and a name of 255 bytes.
constexpr size_t kMaxFolderRecordSize = kFolderRecordFixedSize + ShortString::kMaxLength;

// The number of records and of the subfolders they name, from a place to the end of the block.
struct RecordCounts {
  int64_t Records = 0;
  int64_t SubFolders = 0;
};

// Where the records from a place on lead, one after another: to the end of the block exactly,
// with their counts, or to one that fails its check or runs past the block (none). Every place
// met on the way is kept, so that chains that meet are parsed once.
class RecordChains {
 public:
  explicit RecordChains(std::span<const uint8_t> block) : block_(block) {}

  std::optional<RecordCounts> toEnd(size_t place) {
    std::vector<std::pair<size_t, uint16_t>> path;
    std::optional<RecordCounts> counts;
    ByteReader r(block_.data(), block_.size());
    r.seek(place);
    for (;;) {
      const size_t at = r.position();
      if (const auto known = known_.find(at); known != known_.end()) {
        counts = known->second;
        break;
      }
      if (r.atEnd()) {
        counts = RecordCounts{};
        break;
      }
      if (!folderRecordCheckFits(block_.subspan(at))) break;
      try {
        path.emplace_back(at, readFolderRecordView(r).SubDirCount);
      } catch (const EKstvDBaseStructException&) {
        break;
      }
    }
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
      if (counts) {
        ++counts->Records;
        counts->SubFolders += it->second;
      }
      known_.emplace(it->first, counts);
    }
    return counts;
  }

 private:
  std::span<const uint8_t> block_;
  std::unordered_map<size_t, std::optional<RecordCounts>> known_;
};
// What the file holds of a disk block that may run past its end.
BlockForm readHeldDiskBlockBody(TKFileStream& stream, int32_t offset, std::vector<uint8_t>& body) {
  const auto start = static_cast<uint32_t>(offset);
  uint64_t left = 0;
  const std::vector<uint8_t> headBytes = readBlockStart(stream, start, kBlockHeadSize, left);
  ByteReader headReader(headBytes);
  const TBlockHead head = readBlockHead(headReader);
  BlockForm form = BlockForm::kCurrent;
  if (!headReader.ok() || !isDiskBlockHead(head, left, form)) {
    throw EKstvDBaseStructException(kDamageDiskBlock);
  }
  const uint64_t held = std::min<uint64_t>(static_cast<uint32_t>(head.Length), left);
  body.resize(static_cast<size_t>(held - kBlockHeadSize));
  if (!body.empty()) stream.ReadExact(body.data(), body.size());
  return form;
}

}  // namespace

ShortString ReadableDiskName(TKFileStream& stream, int32_t offset) {
  const uint64_t at = static_cast<uint64_t>(offset) + kDiskNameBlockOffset;
  const uint64_t left = bytesLeftAt(stream, at);
  if (left == 0) return ShortString(kUnreadableDiskName);
  stream.Seek(static_cast<uint32_t>(at));
  const std::vector<uint8_t> field = readStreamBytes(
      stream, static_cast<size_t>(std::min<uint64_t>(left, 1 + ShortString::kMaxLength)));
  const size_t length = std::min<size_t>(field[0], field.size() - 1);
  return ShortString(std::string_view(reinterpret_cast<const char*>(field.data()) + 1, length));
}

TDiskBlockHead ReadDiskBlockHeadAt(TKFileStream& stream, int32_t offset, int code) {
  uint64_t left = 0;
  const std::vector<uint8_t> head =
      readBlockStart(stream, static_cast<uint32_t>(offset), kBlockHeadSize, left);
  ByteReader r(head);
  return readDiskBlockHead(r, left, code);
}

BlockForm ReadDiskBlockBody(TKFileStream& stream, int32_t offset, std::vector<uint8_t>& body) {
  const TDiskBlockHead head = ReadDiskBlockHeadAt(stream, offset, kDamageDiskBlock);
  body.resize(static_cast<size_t>(head.Length) - kBlockHeadSize);
  if (!body.empty()) stream.ReadExact(body.data(), body.size());
  return head.Form;
}

BlockForm DiskFolderIndex::read(TKFileStream& stream, int32_t offset, int32_t& damage,
                                DiskBlockBodyRead readBody) {
  folders_.clear();
  unread_ = 0;
  maxFiles_ = stream.GetSize() / kFileEntryFixedSize;
  const BlockForm form = readBody(stream, offset, block_);
  form_ = form;
  // Room for as many folders as the block can hold, taken once: growing by doubling would
  // copy the folders and fault in fresh pages at each step. Pages never used cost nothing.
  folders_.reserve(block_.size() / kOldFolderRecordFixedSize + 1);
  ByteReader r(block_.data(), block_.size());
  r.skip(diskInfoSize(form));
  readFolders(r, static_cast<uint32_t>(offset) + static_cast<uint32_t>(kBlockHeadSize), damage);
  return form;
}

DiskRead DiskFolderIndex::readAsFarAsHeld(TKFileStream& stream, int32_t offset, int32_t& damage) {
  const int32_t damageBefore = damage;
  try {
    read(stream, offset, damage);
    return damage == damageBefore ? DiskRead::kWhole : DiskRead::kDamaged;
  } catch (const EKstvDBaseStructException&) {
    ++damage;
  }
  try {
    read(stream, offset, damage, readHeldDiskBlockBody);
    return DiskRead::kDamaged;
  } catch (const EKstvDBaseStructException&) {
    folders_.clear();
    block_.clear();
    return DiskRead::kNameOnly;
  }
}

void DiskFolderIndex::load(TCatalogueFile& handle, int32_t offset) {
  int32_t damage = 0;
  {
    // The block alone: the next disk's file lists follow it, and a walk reads those when it
    // gets there, if at all.
    const ExactReads exact(handle.Stream);
    readAsFarAsHeld(handle.Stream, offset, damage);
  }
  handle.DamageCounter += damage;
  if (folders_.empty()) {
    FolderEntry root;
    root.Name = kRootName;
    root.Data.Attr = kAttrFolder;
    folders_.push_back(root);
  }
}

// Reads the records; where they fail their structure, reads them again stepping over one
// damaged record, if a place makes the rest of the block read.
void DiskFolderIndex::readFolders(ByteReader& r, uint32_t base, int32_t& damage) {
  const size_t recordsStart = r.position();
  const int32_t damageBefore = damage;
  skip_.reset();
  if (readRecords(r, base, damage)) return;
  const ReadUpTo read = readUpTo_;
  if (read.Records == 0) return;
  std::vector<FolderEntry> firstFolders = folders_;
  const int64_t firstUnread = unread_;
  const int32_t firstDamage = damage;
  damage = damageBefore;
  // Bytes behind a whole tree are stepped over only where that reads as many folders: a wrong
  // name length may have made records of the bytes after it, but the bytes may be no record.
  const size_t leastKept = read.TreeEnded ? firstFolders.size() : 0;
  if (readStepping(recordsStart, base, damage, read, leastKept)) return;
  folders_ = std::move(firstFolders);
  unread_ = firstUnread;
  damage = firstDamage;
}

// The records that may be the damaged one, the latest first: the failed one, and the last
// records read before it but the root.
std::vector<DiskFolderIndex::RecordRead> DiskFolderIndex::mayBeDamaged(const ReadUpTo& read) const {
  std::vector<RecordRead> records{{read.Failed, read.Records, read.SubFolders}};
  const int64_t back = std::min<int64_t>(read.Records - 1, kRecordsLookedBack);
  for (int64_t i = 1; i <= back; ++i) {
    records.push_back(read.Last[static_cast<size_t>((read.Records - i) % kRecordsLookedBack)]);
  }
  return records;
}

// The first place q from which the records read to the end of the block, with the latest
// record D before it such that D's bytes reach q, and the subfolders D must name (what makes
// every record but the root a subfolder of another) fit its count: D and the records below it
// are left out. True when the block then reads, keeping at least leastKept folders.
bool DiskFolderIndex::readStepping(size_t recordsStart, uint32_t base, int32_t& damage,
                                   const ReadUpTo& read, size_t leastKept) {
  const int32_t damageBefore = damage;
  const std::vector<RecordRead> candidates = mayBeDamaged(read);
  RecordChains chains(block_);
  // Each try reads the block again: a crafted block must not make that quadratic.
  int tries = kMostTries;
  const size_t last = std::min(read.Failed + kMaxFolderRecordSize, block_.size());
  for (size_t place = candidates.back().Start + kOldFolderRecordFixedSize; place <= last; ++place) {
    const std::optional<RecordCounts> rest = chains.toEnd(place);
    if (!rest) continue;
    for (const RecordRead& record : candidates) {
      if (record.Start + kOldFolderRecordFixedSize > place ||
          place - record.Start > kMaxFolderRecordSize) {
        continue;
      }
      const int64_t below =
          rest->Records + record.RecordsBefore - rest->SubFolders - record.SubFoldersBefore;
      if (below < 0 || below > UINT16_MAX) continue;
      if (tries-- == 0) return false;
      skip_ = Skip{record.Start, place, static_cast<uint32_t>(below)};
      folders_.clear();
      unread_ = 0;
      damage = damageBefore + 1;
      ByteReader again(block_.data(), block_.size());
      again.seek(recordsStart);
      const bool whole = readRecords(again, base, damage);
      skip_.reset();
      if (whole && folders_.size() >= leastKept) return true;
    }
  }
  return false;
}

// False when a record failed or bytes were left behind the tree; what was read stays.
bool DiskFolderIndex::readRecords(ByteReader& r, uint32_t base, int32_t& damage) {
  open_.clear();
  readUpTo_ = ReadUpTo{};
  try {
    uint32_t subDirs = 0;
    const int32_t root = readFolder(r, base, -1, subDirs, damage);
    open_.push_back({root, subDirs, -1, true});
    while (!open_.empty()) {
      OpenFolder& folder = open_.back();
      if (folder.Left == 0) {
        closeFolder(folder);
        open_.pop_back();
        continue;
      }
      const int32_t child = readFolder(r, base, folder.Index, subDirs, damage);
      --folder.Left;
      if (child != kLeftOut) {
        folder.Sorted =
            folder.Sorted && (folder.LastChild < 0 || compare(folder.LastChild, child) < 0);
        addChild(folder.Index, child, folder.LastChild);
      }
      open_.push_back({child, subDirs, -1, true});
    }
    readUpTo_.Failed = r.position();
    readUpTo_.TreeEnded = true;
    requireFolderRecordsEnd(r);
    return true;
  } catch (const EKstvDBaseStructException&) {
    ++damage;
    // The folders still open keep the subfolders read, in their order.
    for (auto it = open_.rbegin(); it != open_.rend(); ++it) {
      unread_ += it->Left;
      closeFolder(*it);
    }
    open_.clear();
    return false;
  }
}

// One record as a subfolder of parent; subDirs gets the number it names. The damaged record
// stepped over, and every record below it, are left out and counted as unread.
int32_t DiskFolderIndex::readFolder(ByteReader& r, uint32_t base, int32_t parent, uint32_t& subDirs,
                                    int32_t& damage) {
  const size_t start = r.position();
  if (skip_ && start == skip_->Start) {
    r.seek(skip_->End);
    subDirs = skip_->SubFolders;
    ++unread_;
    return kLeftOut;
  }
  readUpTo_.Failed = start;
  const FolderRecordView record = readFolderRecordView(r);
  readUpTo_.Last[static_cast<size_t>(readUpTo_.Records % kRecordsLookedBack)] = {
      start, readUpTo_.Records, readUpTo_.SubFolders};
  ++readUpTo_.Records;
  readUpTo_.SubFolders += record.SubDirCount;
  subDirs = record.SubDirCount;
  if (parent == kLeftOut) {
    ++unread_;
    return kLeftOut;
  }
  const auto entryOffset = static_cast<int32_t>(base + static_cast<uint32_t>(start) +
                                                static_cast<uint32_t>(kFolderDataRecordOffset));
  const auto index = static_cast<int32_t>(folders_.size());
  FolderEntry& entry = folders_.emplace_back();
  entry.EntryOffset = entryOffset;
  entry.Data = record.Data;
  entry.Name = record.Name;
  entry.Parent = parent;
  if (entry.Data.FileCount < 0 || static_cast<uint64_t>(entry.Data.FileCount) > maxFiles_) {
    entry.Data.FileCount = 0;
    ++damage;
  }
  return index;
}

// Written by this program the subfolders come sorted; a catalogue from elsewhere may not.
void DiskFolderIndex::closeFolder(const OpenFolder& folder) {
  if (folder.Index != kLeftOut && !folder.Sorted) sortChildren(folder.Index);
}

void DiskFolderIndex::addChild(int32_t parent, int32_t child, int32_t& lastChild) {
  ++folders_[static_cast<size_t>(parent)].SubFolders;
  if (lastChild < 0) {
    folders_[static_cast<size_t>(parent)].FirstChild = child;
  } else {
    folders_[static_cast<size_t>(lastChild)].NextSibling = child;
  }
  lastChild = child;
}

// The order and the refusal of exact duplicates that inserting them one by one into the sorted
// node gives: the first of equal folders stays.
void DiskFolderIndex::sortChildren(int32_t parent) {
  siblings_.clear();
  for (int32_t c = at(parent).FirstChild; c >= 0; c = at(c).NextSibling) siblings_.push_back(c);
  std::stable_sort(siblings_.begin(), siblings_.end(),
                   [this](int32_t a, int32_t b) { return compare(a, b) < 0; });
  siblings_.erase(std::unique(siblings_.begin(), siblings_.end(),
                              [this](int32_t a, int32_t b) { return compare(a, b) == 0; }),
                  siblings_.end());
  folders_[static_cast<size_t>(parent)].FirstChild = -1;
  folders_[static_cast<size_t>(parent)].SubFolders = 0;
  int32_t lastChild = -1;
  for (const int32_t c : siblings_) {
    folders_[static_cast<size_t>(c)].NextSibling = -1;
    addChild(parent, c, lastChild);
  }
}

int DiskFolderIndex::compare(int32_t a, int32_t b) const {
  return CompareFolderNames(at(a).Name, at(a).Data.Ext, at(b).Name, at(b).Data.Ext);
}

}  // namespace vellomar
