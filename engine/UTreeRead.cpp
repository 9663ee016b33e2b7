#include "engine/UTreeRead.h"

#include <string>
#include <utility>
#include <vector>

#include "engine/UCatalogueFile.h"
#include "engine/UDamageCodes.h"
#include "engine/UDiskBlock.h"
#include "engine/UFileLists.h"
#include "engine/UKeyTable.h"
#include "engine/UStreamBytes.h"
#include "foundation/UBaseUtils.h"
#include "foundation/UByteReader.h"
#include "foundation/UExceptions.h"
#include "foundation/UStream.h"
#include "platform/PAsciiText.h"

namespace vellomar {

namespace {

ShortString cutTo(std::string_view text, int maximum) {
  return ShortString(utf8Prefix(text, static_cast<size_t>(maximum)));
}

void addOwnFiles(TDirCollection& node) {
  TDirTotals& t = node.Totals;
  AddSaturating(t.Files, node.Dir.Data.FileCount);
  AddSaturating(t.Size, node.Dir.Data.FilesSize);
  if (node.InsideArchive) return;
  AddSaturating(t.PhysFiles, node.Dir.Data.FileCount);
  AddSaturating(t.PhysSize, node.Dir.Data.FilesSize);
}

// An archive shown as a folder stands in the parent's file count as a file; the totals count
// its contents instead. Physical figures keep it as the file it is.
void addSubDirTotals(const TDirCollection& sub) {
  TDirTotals& t = sub.Parent->Totals;
  const TDirTotals& s = sub.Totals;
  if (sub.Dir.Data.Attr & kAttrArchiveFolder) {
    AddSaturating(t.Files, -1);
    AddSaturating(t.Size, -fileSizeOf(sub.Dir.Data.Size));
  }
  AddSaturating(t.Folders, 1);
  AddSaturating(t.Folders, s.Folders);
  AddSaturating(t.Files, s.Files);
  AddSaturating(t.Size, s.Size);
  if (sub.InsideArchive) return;
  AddSaturating(t.PhysFolders, 1);
  AddSaturating(t.PhysFolders, s.PhysFolders);
  AddSaturating(t.PhysFiles, s.PhysFiles);
  AddSaturating(t.PhysSize, s.PhysSize);
}

std::unique_ptr<TDirCollection> newNode(const FolderEntry& entry, TDirCollection* parent) {
  const bool inside = (parent && parent->InsideArchive) || (entry.Data.Attr & kAttrArchiveFolder);
  auto node = std::make_unique<TDirCollection>(parent, entry.SubFolders, inside);
  node->Dir = {entry.EntryOffset, entry.Data, ShortString(entry.Name)};
  addOwnFiles(*node);
  return node;
}

// The index's folders as nodes, made in pre-order as the block holds them (so a walk over the
// tree runs through memory in the order it was taken), each node's subfolders in the index's
// order; then the totals from the last node back, so that a node's totals are whole when they
// are added to its parent's.
std::unique_ptr<TDirCollection> buildNodes(const DiskFolderIndex& index) {
  if (index.count() == 0) return NewRootNode();
  std::unique_ptr<TDirCollection> root = newNode(index.at(0), nullptr);
  std::vector<TDirCollection*> made;
  made.reserve(static_cast<size_t>(index.count()));
  made.push_back(root.get());
  // The next folder of the index to make and the node it goes into: after a folder its first
  // subfolder, then its next sibling.
  std::vector<std::pair<int32_t, TDirCollection*>> pending;
  if (index.at(0).FirstChild >= 0) pending.emplace_back(index.at(0).FirstChild, root.get());
  while (!pending.empty()) {
    const auto [folder, parent] = pending.back();
    pending.pop_back();
    std::unique_ptr<TDirCollection> child = newNode(index.at(folder), parent);
    // In the index's order, which is the node's: no search for the place.
    parent->InsertAt(parent->Count(), child.get());
    TDirCollection* node = child.release();
    made.push_back(node);
    const FolderEntry& entry = index.at(folder);
    if (entry.NextSibling >= 0) pending.emplace_back(entry.NextSibling, parent);
    if (entry.FirstChild >= 0) pending.emplace_back(entry.FirstChild, node);
  }
  for (size_t k = made.size() - 1; k > 0; --k) addSubDirTotals(*made[k]);
  return root;
}

// The tree of a block the index has read: its details, its folders and, withFiles, the root's
// file list.
void fillTree(TTreeStruct& tree, const DiskFolderIndex& index, bool withFiles) {
  tree.Owner->TreeChanged = true;
  ByteReader r(index.block());
  tree.DiskInfo = readDiskInfo(r, index.form());
  tree.UnreadFolders = index.unreadFolders();
  tree.Root = buildNodes(index);
  tree.CurDir = tree.Root.get();
  if (withFiles) LoadFileCol(tree, kWithParentLine);
}

// A wrong block head raises; damage among the folder records is counted.
void readTree(TTreeStruct& tree, int32_t offset, bool withFiles) {
  TCatalogueFile& owner = *tree.Owner;
  DiskFolderIndex index;
  int32_t damage = 0;
  index.read(owner.Stream, offset, damage);
  owner.DamageCounter += damage;
  fillTree(tree, index, withFiles);
}

// withFiles loads the root's file list when the tree is read.
std::unique_ptr<TTreeStruct> readDiskBlock(TCatalogueFile& owner, int mode, bool withFiles) {
  TKFileStream& stream = owner.Stream;
  const uint32_t start = stream.GetPosition();
  auto tree = std::make_unique<TTreeStruct>(owner);
  if (mode == kDetailsOnly) {
    tree->DiskInfo = ReadDiskInfoAt(stream, static_cast<int32_t>(start), kDamageDiskBlock);
    owner.TreeChanged = true;
    return tree;
  }
  readTree(*tree, static_cast<int32_t>(start), withFiles);
  return tree;
}

}  // namespace

TDiskInfo ReadDiskInfoAt(TKFileStream& stream, int32_t offset, int code) {
  const TDiskBlockHead head = ReadDiskBlockHeadAt(stream, offset, code);
  const std::vector<uint8_t> body = readStreamBytes(stream, diskInfoSize(head.Form));
  ByteReader r(body);
  return readDiskInfo(r, head.Form);
}

std::unique_ptr<TTreeStruct> ReadDiskBlock(TCatalogueFile& owner, int mode) {
  return readDiskBlock(owner, mode, true);
}

DiskRead LoadTreeStruct(TCatalogueFile& handle, TTreeSlots& trees, int32_t offset, int mode) {
  trees.Current.reset();
  DiskRead read = DiskRead::kNameOnly;
  if (mode == kDetailsOnly) {
    try {
      handle.Stream.Seek(static_cast<uint32_t>(offset));
      trees.Current = ReadDiskBlock(handle, mode);
      return DiskRead::kWhole;
    } catch (const EKstvDBaseStructException&) {
      ++handle.DamageCounter;
    }
  } else {
    DiskFolderIndex index;
    int32_t damage = 0;
    read = index.readAsFarAsHeld(handle.Stream, offset, damage);
    handle.DamageCounter += damage;
    if (read != DiskRead::kNameOnly) {
      trees.Current = std::make_unique<TTreeStruct>(handle);
      fillTree(*trees.Current, index, true);
      return read;
    }
  }
  trees.Current = TreeStructInit(handle, true);
  trees.Current->DiskInfo.DiskName = ReadableDiskName(handle.Stream, offset);
  return read;
}

TTreeStruct* LoadOldTreeStruct(TCatalogueFile& handle, TTreeSlots& trees, int32_t offset) {
  trees.Second.reset();
  handle.Stream.Seek(static_cast<uint32_t>(offset));
  trees.Second = readDiskBlock(handle, kWholeBlock, false);
  return trees.Second.get();
}

void ReadDiskDetails(TCatalogueFile& handle, int32_t offset, ShortString& name, int nameMaximum,
                     ShortString& label, int labelMaximum, ShortString& path, int pathMaximum) {
  const TDiskInfo info = ReadDiskInfoAt(handle.Stream, offset, kDamageDiskDetails);
  name = cutTo(info.DiskName.view(), nameMaximum);
  label = cutTo(info.VolumeLabel.view(), labelMaximum);
  std::string scanned = info.ScannedPath.str();
  if (scanned.empty() && info.Drive != 0) scanned = {upperAscii(info.Drive), ':'};
  path = CutPathToTail(scanned, pathMaximum);
}

}  // namespace vellomar
