#include "engine/UTreeWrite.h"

#include <optional>
#include <string>

#include "engine/UCatalogueFile.h"
#include "engine/UDBaseLayout.h"
#include "engine/UDamageCodes.h"
#include "engine/UDiskBlock.h"
#include "engine/UKeyTable.h"
#include "engine/UStreamBytes.h"
#include "engine/UTreeRead.h"
#include "foundation/UByteReader.h"
#include "foundation/UExceptions.h"
#include "foundation/UStream.h"

namespace vellomar {

namespace {

constexpr int kMaxUniqueSuffix = 999;
constexpr uint32_t kMaxSubDirs = UINT16_MAX;
constexpr uint16_t kLiveKey = 0;

// Writes, at the stream position in a disk block, the details up to the disk name.
void writeDetailsHere(TKFileStream& stream, const TDiskInfo& info) {
  stream.Seek(stream.GetPosition() + static_cast<uint32_t>(kBlockHeadSize));
  ByteWriter w;
  writeDiskInfo(w, info, BlockForm::kOlder);
  writeStreamBytes(stream, w.bytes());
  stream.Flush();
}

// The bytes of the folder records of the tree; refuses what the block cannot hold.
uint64_t folderRecordsSize(const TDirCollection& root) {
  uint64_t size = 0;
  ForEachFolder(root, [&size](const TDirCollection& node) {
    if (static_cast<uint32_t>(node.Count()) > kMaxSubDirs) {
      throw EKstvNormalException("A folder holds more than 65535 subfolders and cannot be saved.");
    }
    size += folderRecordSize(static_cast<size_t>(node.Dir.Name.length()));
    return true;
  });
  return size;
}

void writeDirNodes(ByteWriter& w, const TDirCollection& root) {
  ForEachFolder(root, [&w](const TDirCollection& node) {
    writeFolderRecord(w, static_cast<uint16_t>(node.Count()), node.Dir.Data, node.Dir.Name);
    return true;
  });
}

ShortString withSuffix(const ShortString& name, int number) {
  const std::string suffix = " ~" + std::to_string(number);
  const size_t keep = utf8CutLength(name.view(), ShortString::kMaxLength - suffix.size());
  return ShortString(std::string(name.view().substr(0, keep)) + suffix);
}

ShortString uniqueDiskName(KeyTable& keys, const ShortString& name) {
  ShortString candidate = name;
  for (int n = 1; n <= kMaxUniqueSuffix && keys.FindKey(candidate, kLiveKey).Found; ++n) {
    candidate = withSuffix(name, n);
  }
  return candidate;
}

}  // namespace

bool WriteDiskBlock(TTreeStruct& tree, int mode) {
  TKFileStream& stream = tree.Owner->Stream;
  if (mode == kDetailsOnly) {
    writeDetailsHere(stream, tree.DiskInfo);
    return true;
  }
  const uint64_t foldersSize = tree.Root ? folderRecordsSize(*tree.Root) : 0;
  ensureAppendFits(stream.GetPosition(), kDiskBlockFixedSize + foldersSize);
  ByteWriter w;
  w.reserve(static_cast<size_t>(kDiskBlockFixedSize + foldersSize));
  writeDiskBlockHead(w, static_cast<uint32_t>(foldersSize));
  writeDiskInfo(w, tree.DiskInfo);
  if (tree.Root) writeDirNodes(w, *tree.Root);
  writeStreamBytes(stream, w.bytes());
  stream.Flush();
  return true;
}

bool RewriteDiskInfo(TCatalogueFile& handle, TTreeSlots& trees, int32_t offset) {
  if (handle.ReadOnly || !trees.Current) return false;
  RewriteDiskDetails(handle, offset, trees.Current->DiskInfo);
  return true;
}

void RewriteDiskDetails(TCatalogueFile& handle, int32_t offset, const TDiskInfo& info) {
  ReadDiskBlockHeadAt(handle.Stream, offset, kDamageDiskBlock);
  handle.Stream.Seek(static_cast<uint32_t>(offset));
  writeDetailsHere(handle.Stream, info);
  handle.keyTable().forgetName(offset);
}

void MarkDiskDeleted(TDiskInfo& info, TKeyField& keys) {
  if (info.DiskName.empty() || info.DiskName.view().back() != ']') {
    info.DiskName = DeletedDiskName(info.DiskName, ++keys.DeletionNumber);
  }
  info.Flags |= kDiskDeleted;
}

bool SaveTreeStruct(TCatalogueFile& handle, TTreeSlots& trees, bool uniqueName,
                    int32_t replacedIndex) {
  if (handle.ReadOnly || !trees.Current) return false;
  TTreeStruct& tree = *trees.Current;
  KeyTable& keys = handle.keyTable();
  // The former version is read before anything is written; one whose block cannot be read
  // stays as it is.
  std::optional<TDiskInfo> former;
  int32_t formerOffset = 0;
  if (replacedIndex >= 0 && replacedIndex < keys.keys().count()) {
    formerOffset = keys.keys().Keys[static_cast<size_t>(replacedIndex)].Offset;
    try {
      former = ReadDiskInfoAt(handle.Stream, formerOffset, kDamageDiskBlock);
    } catch (const EKstvDBaseStructException&) {
      ++handle.DamageCounter;
    }
  }
  if (uniqueName) tree.DiskInfo.DiskName = uniqueDiskName(keys, tree.DiskInfo.DiskName);
  const uint32_t offset = handle.Stream.GetSize();
  handle.Stream.SeekToEnd();
  WriteDiskBlock(tree, 0);
  // A look-up there before the block existed (a key of a file cut short) found no name.
  keys.forgetName(static_cast<int32_t>(offset));
  if (former) {
    MarkDiskDeleted(*former, keys.keys());
    keys.MoveKeyToDeleted(replacedIndex);
  }
  // With a former version moved among the deleted ones the table always has room.
  if (!keys.InsertKey(offset, kLiveKey)) {
    throw EKstvNormalException("Database is full. Make compression.");
  }
  keys.clearSelection();
  // The new disk and the old one's deletion reach the file in this one write; the old block's
  // name and flag follow, so a break between them leaves one live copy and a spent number.
  WriteKeyTable(handle);
  if (former) RewriteDiskDetails(handle, formerOffset, *former);
  return true;
}

}  // namespace vellomar
