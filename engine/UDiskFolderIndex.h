#pragma once

#include "engine/UEngineInternal.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "engine/UBlockHead.h"
#include "engine/UDiskBlock.h"
#include "engine/api/UEntryRecords.h"
#include "foundation/UShortString.h"

namespace vellomar {

class TCatalogueFile;
class TKFileStream;

// Seeks to a disk block and checks its head; a place that holds none raises damage `code`.
TDiskBlockHead ReadDiskBlockHeadAt(TKFileStream& stream, int32_t offset, int code);
// The disk block at offset behind its head, in one read into body, whose room a walk reuses
// from disk to disk; a place that holds none raises damage 005. Answers the block's form.
BlockForm ReadDiskBlockBody(TKFileStream& stream, int32_t offset, std::vector<uint8_t>& body);
// How a reader of a disk block takes its bytes behind the head, as ReadDiskBlockBody does.
using DiskBlockBodyRead = BlockForm (*)(TKFileStream& stream, int32_t offset,
                                        std::vector<uint8_t>& body);

// How much of a disk block a reader could take: all of it, what damage left of its folders, or
// not even its details.
enum class DiskRead { kWhole, kDamaged, kNameOnly };

// The name field of the disk block at offset as far as the file holds it, whatever its head;
// "???" when none of it is there. A disk whose details do not read goes by it.
ShortString ReadableDiskName(TKFileStream& stream, int32_t offset);

// One folder of a disk block, its name left in the block's bytes. Links are indexes into the
// index's folders, -1 for none.
struct FolderEntry {
  int32_t EntryOffset = 0;
  TDirData Data;
  std::string_view Name;
  int32_t Parent = -1;
  int32_t FirstChild = -1;
  int32_t NextSibling = -1;
  // The subfolders linked from FirstChild.
  int32_t SubFolders = 0;
};

// The one reader of a disk block's folder records, for every tree the engine loads: read in
// place, subfolders sorted, an exact duplicate left out with its subtree, without a node or a
// name allocated per folder. The records are read in a loop over the folders still open, so
// a tree of any depth costs no stack; they follow each other in pre-order and the reader only
// moves forward through the block, so no record can lead back to one read before.
//
// Structure decides what is read: a record's check, its place inside the block, the block's
// records adding up to its length. A record that fails its check, or that a wrong name length
// before it misplaced, is stepped over where the records after it parse one after another and
// end exactly with the block: that damaged record and the subfolders below it (as many as make
// the counts of all records add up to one tree) are left out, the rest is read. Where no such
// place is found, the failed record ends the folders where it begins. A folder that names more
// subfolders than follow it keeps those that do. A figure that only feeds the totals never ends
// a read: a file count that no writer can store (below 0, or more files than the whole file has
// room to list) is taken as 0 and counted as damage; sizes are kept as stored, whatever their
// sign (32-bit writers summed them so) or height (sparse files).
class DiskFolderIndex {
 public:
  // Reads the disk block at offset, its bytes behind the head taken by readBody, counting
  // damaged folder records in damage. A place that holds no disk block raises damage 005.
  // Answers the block's form.
  BlockForm read(TKFileStream& stream, int32_t offset, int32_t& damage,
                 DiskBlockBodyRead readBody = ReadDiskBlockBody);
  // The rule of every reader of a disk's folders, browsing, search, walks and copies alike: a
  // block that runs past the end of the file (a damage) gives the records that lie inside it; a
  // block whose details do not read gives no folders (a damage). Never raises for damage.
  DiskRead readAsFarAsHeld(TKFileStream& stream, int32_t offset, int32_t& damage);
  // The same for a search, which reads the block alone: a block that gives no folders gives the
  // root "\" alone. Each damage adds 1 to the file's damage counter.
  void load(TCatalogueFile& handle, int32_t offset);

  // The root is folder 0; there always is one after load, and after a read that counted no
  // damage.
  const FolderEntry& at(int32_t index) const { return folders_[static_cast<size_t>(index)]; }
  int32_t count() const { return static_cast<int32_t>(folders_.size()); }
  // The block behind its head, which the names lie in, and its form.
  std::span<const uint8_t> block() const { return block_; }
  BlockForm form() const { return form_; }
  // Subfolders that records name but that damage kept from being read, or that the block does
  // not hold, and the folders left out with a damaged record.
  int64_t unreadFolders() const { return unread_; }

 private:
  // A folder whose subfolders are being read; kLeftOut for one left out.
  struct OpenFolder {
    int32_t Index;
    uint32_t Left;
    int32_t LastChild;
    bool Sorted;
  };

  // A damaged record stepped over: the block's bytes from Start to End, and the subfolders
  // below it.
  struct Skip {
    size_t Start = 0;
    size_t End = 0;
    uint32_t SubFolders = 0;
  };

  // A record as the reading found it: where it starts, and the records read before it and the
  // subfolders they name.
  struct RecordRead {
    size_t Start = 0;
    int64_t RecordsBefore = 0;
    int64_t SubFoldersBefore = 0;
  };
  // A wrong name length may go unseen for a few records, read from the wrong places.
  static constexpr size_t kRecordsLookedBack = 8;

  // What a reading that failed had read: the number of its records and of the subfolders they
  // name, the last of them by RecordsBefore modulo kRecordsLookedBack, and where it failed: the
  // record that failed its check, or the end of a tree with bytes left behind it.
  struct ReadUpTo {
    int64_t Records = 0;
    int64_t SubFolders = 0;
    std::array<RecordRead, kRecordsLookedBack> Last{};
    size_t Failed = 0;
    bool TreeEnded = false;
  };

  void readFolders(ByteReader& r, uint32_t base, int32_t& damage);
  bool readRecords(ByteReader& r, uint32_t base, int32_t& damage);
  std::vector<RecordRead> mayBeDamaged(const ReadUpTo& read) const;
  bool readStepping(size_t recordsStart, uint32_t base, int32_t& damage, const ReadUpTo& read,
                    size_t leastKept);
  int32_t readFolder(ByteReader& r, uint32_t base, int32_t parent, uint32_t& subDirs,
                     int32_t& damage);
  void closeFolder(const OpenFolder& folder);
  void addChild(int32_t parent, int32_t child, int32_t& lastChild);
  void sortChildren(int32_t parent);
  int compare(int32_t a, int32_t b) const;

  std::vector<uint8_t> block_;
  BlockForm form_ = BlockForm::kCurrent;
  std::vector<FolderEntry> folders_;
  std::vector<OpenFolder> open_;
  std::vector<int32_t> siblings_;
  ReadUpTo readUpTo_;
  std::optional<Skip> skip_;
  int64_t unread_ = 0;
  uint64_t maxFiles_ = 0;
};

}  // namespace vellomar
