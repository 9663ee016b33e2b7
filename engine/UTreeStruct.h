#pragma once

#include "engine/UEngineInternal.h"

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "engine/UMaskItems.h"
#include "engine/api/UApiTypes.h"
#include "foundation/UCollections.h"
#include "foundation/UShortString.h"

namespace vellomar {

class TCatalogueFile;

// Paths are short strings.
inline constexpr int kMaxPathLength = 255;

// A folder node: its subfolders in the order of name and then extension ignoring case. Names
// that differ only in case are both kept (file systems here tell them apart), ordered by their
// bytes; only an exact duplicate is refused.
class TDirCollection : public TSortedItemCollection<TDirCollection> {
 public:
  TDirCollection(TDirCollection* parent, int32_t capacity, bool insideArchive)
      : TSortedItemCollection(capacity, 100), Parent(parent), InsideArchive(insideArchive) {}
  // Frees the subtree without recursing: a tree is as deep as its disk block says.
  ~TDirCollection() override;

  int Compare(const TDirCollection* a, const TDirCollection* b) const override;

  TDirCollection* Parent;
  TOneDir Dir;
  TDirTotals Totals;
  // An archive shown as a folder, or a node inside one.
  bool InsideArchive;
};

// Calls visit(folder) for start and every folder below it, in pre-order with the subfolders in
// their sorted order, over a stack of its own, so that no depth of tree costs stack; visit
// answers false to end the walk. False when it was ended.
template <class Node, class Visit>
bool ForEachFolder(Node& start, Visit&& visit) {
  std::vector<Node*> pending{&start};
  while (!pending.empty()) {
    Node* node = pending.back();
    pending.pop_back();
    if (!visit(*node)) return false;
    const auto subs = node->Items();
    pending.insert(pending.end(), subs.rbegin(), subs.rend());
  }
  return true;
}

// The lines of one folder's file list. It holds as many lines as a file-list block can: the
// scan writes a folder's files whatever their number, so every reader must take them all.
class TFileCollection : public TItemCollection<TOneFile> {
 public:
  static constexpr int32_t kMaxLines = std::numeric_limits<int32_t>::max();

  TFileCollection(int32_t capacity, int32_t growBy)
      : TItemCollection(capacity, growBy, kMaxLines) {}
};

// One disk in memory: its details, its folder tree and the file list of its current folder.
class TTreeStruct {
 public:
  explicit TTreeStruct(TCatalogueFile& owner) : Owner(&owner) {}
  virtual ~TTreeStruct() = default;
  TTreeStruct(const TTreeStruct&) = delete;
  TTreeStruct& operator=(const TTreeStruct&) = delete;

  std::unique_ptr<TDirCollection> Root;
  TDirCollection* CurDir = nullptr;
  std::unique_ptr<TFileCollection> FileCol;
  TItemCollection<TMaskItem> MaskList{50, 100};
  TItemCollection<TFilterModule> FilterModules{50, 100};
  TItemCollection<TArchiveModule> ArchiveModules{10, 10};
  TCatalogueFile* Owner;
  TDiskInfo DiskInfo;
  std::array<uint8_t, 3> ScanState{};
  // Subfolders that the folder records read name but damage kept from being read (what lay
  // below them is not known).
  int64_t UnreadFolders = 0;
};

// The trees a handle holds: the disk loaded for browsing, search and walks, and one beside it.
struct TTreeSlots {
  std::unique_ptr<TTreeStruct> Current;
  std::unique_ptr<TTreeStruct> Second;
};

// The root "\" of a tree: a folder without a parent or a file list.
std::unique_ptr<TDirCollection> NewRootNode();

// A new tree with zeroed details; sets the owner's tree changed flag. withRoot gives it the
// root "\" as its current folder, with an empty file list.
std::unique_ptr<TTreeStruct> TreeStructInit(TCatalogueFile& owner, bool withRoot);

}  // namespace vellomar
