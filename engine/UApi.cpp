/*
 * Flat function interface over a TDBase handle: opening and closing database files, reading and
 * selecting disk keys, loading a disk's tree and walking its folders and file lists, editing
 * descriptions, and deleting, renaming, saving and scanning disks. The caller owns a handle from
 * ApiOpenDBase until ApiCloseDBase. Most functions check it with requireDBase, and tree access
 * with requireTree; the change-flag and tree-slot functions ignore null. Each handle has two tree
 * slots, Trees.Current and Trees.Second, which the load, keep and restore functions move trees
 * between. File writes go through WritingTo.
 */
#include "engine/api/UApi.h"

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/UDBase.h"
#include "engine/UDescriptions.h"
#include "engine/UEngineMain.h"
#include "engine/UFileLists.h"
#include "engine/UFolderPaths.h"
#include "engine/UMasks.h"
#include "engine/UTreeRead.h"
#include "engine/UTreeWrite.h"
#include "engine/api/UApiGlobals.h"
#include "foundation/UBaseUtils.h"
#include "foundation/UExceptions.h"

namespace vellomar {

namespace {

// capacity is clamped to 0..kMaxLength, so 1000 becomes kMaxLength and a negative value gives an
// empty string; utf8Prefix then cuts text to that many bytes.
void copyOut(ShortString& out, std::string_view text, int capacity) {
  const auto limit = static_cast<size_t>(std::clamp(capacity, 0, ShortString::kMaxLength));
  out = ShortString(utf8Prefix(text, limit));
}

// Depends on ShowDeleted, so this can be smaller than keys().count(). Functions that index shown
// keys check against this count, and the others check against all keys.
int32_t shownKeyCount(TDBase& handle) {
  return handle.keyTable().GetKeyCount(handle.LocalOptions.ShowDeleted);
}

bool isIndexIn(int32_t index, int32_t count) {
  return index >= 0 && index < count;
}

// No bounds check; every caller checks index first.
TKeyEntry& keyAt(TDBase& handle, int32_t index) {
  return handle.keyTable().keys().Keys[static_cast<size_t>(index)];
}

void readKey(TDBase& handle, int32_t index, ShortString& name, uint16_t& flags, int capacity) {
  const TKeyEntry key = keyAt(handle, index);
  flags = key.Flags;
  copyOut(name, handle.keyTable().diskNameView(key.Offset), capacity);
}

// A pointer to member lets one helper set either TreeChanged or FilesChanged; a null handle is
// ignored.
void setFlag(TDBase* handle, bool TDBase::*flag, bool value) {
  if (handle != nullptr) handle->*flag = value;
}

void setKeysChanged(TDBase* handle, bool value) {
  if (handle != nullptr) handle->keyTable().setDisksChanged(value);
}

// A deleted disk cannot be selected.
void changeSelection(TDBase& handle, int32_t index, bool toggle, bool select) {
  if (!isIndexIn(index, handle.keyTable().keys().count())) return;
  TKeyEntry& key = keyAt(handle, index);
  if (key.Flags & kKeyDeleted) return;
  const bool selected = toggle ? (key.Flags & kKeySelected) == 0 : select;
  key.Flags = selected ? static_cast<uint16_t>(key.Flags | kKeySelected)
                       : static_cast<uint16_t>(key.Flags & ~kKeySelected);
}

// Mode argument for LoadTreeStruct in ApiReloadCurrentDisk.
constexpr int kDetailsAndTree = 0;
// Mode argument for LoadFileCol wherever a file list is loaded here.
constexpr int kListWithParent = 0;

TDirCollection& requireNode(TDirCollection* node) {
  if (node == nullptr) throw EKstvFatalException(kDirColHandleIsNil);
  return *node;
}

TFileCollection& requireFiles(TFileCollection* files) {
  if (files == nullptr) throw EKstvFatalException(kFileColHandleIsNil);
  return *files;
}

// The current folder where a disk is shown and a tree loaded, else null.
TDirCollection* shownFolder(TDBase* handle) {
  if (handle == nullptr || shownKeyCount(*handle) == 0 || !handle->Trees.Current) return nullptr;
  return handle->Trees.Current->CurDir;
}

// Whether the tree was read from the disk block at offset: its root's record lies right
// behind the block's details, of the current or the older form. Blocks cannot overlap, so no
// other block's tree matches.
bool readFromBlock(const TTreeStruct& tree, int32_t offset) {
  // With a block at offset 1000, the root's entry must be 1000 + kDiskBlockFixedSize +
  // kFolderDataRecordOffset, or 1000 + kBlockHeadSize + kOldDiskInfoSize + kFolderDataRecordOffset
  // for the older form. An offset of 0 or less never matches.
  if (!tree.Root || offset <= 0) return false;
  constexpr auto kCurrentRoot = static_cast<int64_t>(kDiskBlockFixedSize + kFolderDataRecordOffset);
  constexpr auto kOlderRoot =
      static_cast<int64_t>(kBlockHeadSize + kOldDiskInfoSize + kFolderDataRecordOffset);
  const int64_t entry = tree.Root->Dir.EntryOffset;
  return entry == offset + kCurrentRoot || entry == offset + kOlderRoot;
}

// The details of disk index loaded as the current tree, to be rewritten in place; null for a bad
// index, a read-only database, or a damaged block, so that nothing is ever written over it.
TDiskInfo* detailsToRewrite(TDBase& handle, int32_t index) {
  if (!isIndexIn(index, handle.keyTable().keys().count()) || handle.ReadOnly) return nullptr;
  // The current tree is dropped, and the details-only load replaces it; callers lose the tree they
  // were showing.
  handle.Trees.Current.reset();
  const int32_t damageBefore = handle.DamageCounter;
  LoadTreeStruct(handle, handle.Trees, keyAt(handle, index).Offset, kDetailsOnly);
  // Any growth in DamageCounter during the load means the block is damaged.
  if (handle.DamageCounter != damageBefore) return nullptr;
  return &handle.Trees.Current->DiskInfo;
}

// A disk marked deleted whose block waits for its new details.
struct DetailsRewrite {
  // Block offset to rewrite and the details to write there.
  int32_t Offset = 0;
  TDiskInfo Info;
};

// Moves disk index among the deleted ones in memory and keeps its new details for the block.
bool markForDeletion(TDBase& handle, int32_t index, std::vector<DetailsRewrite>& rewrites) {
  // The offset and details are copied before MoveKeyToDeleted, which may change which key sits at
  // index.
  TDiskInfo* info = detailsToRewrite(handle, index);
  if (info == nullptr) return false;
  MarkDiskDeleted(*info, handle.keyTable().keys());
  rewrites.push_back({keyAt(handle, index).Offset, *info});
  handle.keyTable().MoveKeyToDeleted(index);
  return true;
}

// The key table is written first: a break before the blocks are rewritten leaves the disks
// deleted under their old names, never live under a deleted one, and no number spent twice.
// Once the table is on the disk the deletion has happened: a block that then cannot be
// rewritten keeps the old name, and is no failure of the deletion.
void commitDeletions(TDBase& handle, const std::vector<DetailsRewrite>& rewrites) {
  // Nothing is written when no disk was marked.
  if (rewrites.empty()) return;
  WriteKeyTable(handle);
  try {
    for (const DetailsRewrite& r : rewrites) RewriteDiskDetails(handle, r.Offset, r.Info);
  } catch (const EKstvException&) {
    // Reopening after a failed block rewrite leaves the file usable; the exception is not passed
    // on, because the key table already holds the deletion.
    ReopenDBaseFile(handle);
  }
}

}  // namespace

void ApiSetCallbacks(TCallbackQuery query, TCallbackChoice choice, TCallbackMessage message,
                     TCallbackAppendText appendText, TCallbackPercent percent,
                     TCallbackAbort abort) {
  SetCallbacks(query, choice, message, appendText, percent, abort);
}

void ApiResetCallbacks() {
  ResetCallbacks();
}

// Passes the header check's result through as a number.
int32_t ApiTestDBaseFile(const ShortString& path) {
  return static_cast<int32_t>(CheckDBaseHeader(path.view()));
}

bool ApiCreateDBase(const ShortString& path) {
  // A temporary handle, released when the function returns.
  TDBase handle;
  return CreateDBaseFile(handle, path.view());
}

bool ApiOpenDBase(const ShortString& path, bool rebuildKeys, TDBase*& handle,
                  ShortString& errorText, int capacity) {
  // On failure the handle stays null and errorText holds the exception text, cut to capacity. Only
  // EKstvException is caught; anything else propagates and unique_ptr frees the object.
  handle = nullptr;
  auto made = std::make_unique<TDBase>();
  try {
    OpenDBaseFile(*made, path.view(), rebuildKeys);
  } catch (const EKstvException& e) {
    copyOut(errorText, e.what(), capacity);
    return false;
  }
  handle = made.release();
  return true;
}

bool ApiCloseDBase(TDBase*& handle, bool readOnlyExport) {
  if (handle == nullptr) return false;
  // The caller's pointer is nulled before closing, so it never points at a deleted object, even if
  // closing throws.
  std::unique_ptr<TDBase> owned(handle);
  handle = nullptr;
  owned->ReadOnlyExport = readOnlyExport;
  // Closed here rather than by the destructor, so that a failed header write is reported.
  return CloseDBaseFile(*owned, false);
}

void ApiGetLocalOptions(TDBase* handle, TLocalOptions& options) {
  options = requireDBase(handle).LocalOptions;
}

void ApiSetLocalOptions(TDBase* handle, const TLocalOptions& options) {
  requireDBase(handle).LocalOptions = options;
}

void ApiGetDBaseStats(TDBase* handle, TDBaseStats& stats) {
  // Zeroed first, so fields GetDBaseStats does not fill read as 0.
  stats = TDBaseStats{};
  GetDBaseStats(requireDBase(handle), stats);
}

bool ApiKeysChanged(TDBase* handle) {
  return handle != nullptr && handle->keyTable().disksChanged();
}

bool ApiTreeChanged(TDBase* handle) {
  return handle != nullptr && handle->TreeChanged;
}

bool ApiFilesChanged(TDBase* handle) {
  return handle != nullptr && handle->FilesChanged;
}

void ApiClearKeysChanged(TDBase* handle) {
  setKeysChanged(handle, false);
}

void ApiClearTreeChanged(TDBase* handle) {
  setFlag(handle, &TDBase::TreeChanged, false);
}

void ApiClearFilesChanged(TDBase* handle) {
  setFlag(handle, &TDBase::FilesChanged, false);
}

void ApiSetKeysChanged(TDBase* handle) {
  setKeysChanged(handle, true);
}

void ApiSetTreeChanged(TDBase* handle) {
  setFlag(handle, &TDBase::TreeChanged, true);
}

void ApiSetFilesChanged(TDBase* handle) {
  setFlag(handle, &TDBase::FilesChanged, true);
}

// Counts only shown keys, and 0 for a null handle.
int32_t ApiGetKeyCount(TDBase* handle) {
  return handle == nullptr ? 0 : shownKeyCount(*handle);
}

bool ApiFindDisk(TDBase* handle, ShortString& name, int32_t& index, int capacity) {
  TDBase& db = requireDBase(handle);
  // index receives FindKey's Index even when nothing matched. On a match, name is replaced by the
  // stored disk name, cut to capacity.
  const KeyTable::FoundKey found = db.keyTable().FindKey(name, 0);
  index = found.Index;
  if (!found.Found) return false;
  copyOut(name, db.keyTable().ReadDiskName(keyAt(db, found.Index).Offset).view(), capacity);
  return true;
}

bool ApiGetKey(TDBase* handle, ShortString& name, uint16_t& flags, int32_t index, int capacity) {
  TDBase& db = requireDBase(handle);
  // Only shown keys can be read here.
  if (!isIndexIn(index, shownKeyCount(db))) return false;
  readKey(db, index, name, flags, capacity);
  return true;
}

bool ApiGetCurrentKey(TDBase* handle, ShortString& name, uint16_t& flags, int32_t& index,
                      int capacity) {
  TDBase& db = requireDBase(handle);
  if (shownKeyCount(db) == 0) return false;
  // Reads the stored current index as it is.
  index = db.keyTable().keys().CurrentIndex;
  readKey(db, index, name, flags, capacity);
  return true;
}

int32_t ApiGetKeyBlock(TDBase* handle, int32_t index) {
  TDBase& db = requireDBase(handle);
  // Deleted keys count here too; 0 comes back for a bad index.
  return isIndexIn(index, db.keyTable().keys().count()) ? keyAt(db, index).Offset : 0;
}

int32_t ApiFindKeyByBlock(TDBase* handle, int32_t offset) {
  // Linear search over all keys, deleted ones included; -1 when no key has that offset.
  const std::vector<TKeyEntry>& keys = requireDBase(handle).keyTable().keys().Keys;
  for (size_t i = 0; i < keys.size(); ++i) {
    if (keys[i].Offset == offset) return static_cast<int32_t>(i);
  }
  return -1;
}

bool ApiSetCurrentKey(TDBase* handle, int32_t index) {
  TDBase& db = requireDBase(handle);
  TKeyField& keys = db.keyTable().keys();
  if (!isIndexIn(index, keys.count())) return false;
  // Keys are marked changed only when the current disk actually moves.
  if (keys.CurrentIndex != index) {
    keys.CurrentIndex = index;
    db.keyTable().setDisksChanged(true);
  }
  return true;
}

bool ApiIsKeySelected(TDBase* handle, int32_t index) {
  if (handle == nullptr || !isIndexIn(index, handle->keyTable().keys().count())) return false;
  return (keyAt(*handle, index).Flags & kKeySelected) != 0;
}

void ApiSelectKey(TDBase* handle, bool select, int32_t index) {
  changeSelection(requireDBase(handle), index, false, select);
}

void ApiToggleKeySelection(TDBase* handle, int32_t index) {
  changeSelection(requireDBase(handle), index, true, false);
}

int32_t ApiCountSelectedKeys(TDBase* handle) {
  return requireDBase(handle).keyTable().CountSelectedKeys();
}

bool ApiGetCurrentDiskDetails(TDBase* handle, ShortString& name, int nameCapacity,
                              ShortString& label, int labelCapacity, ShortString& path,
                              int pathCapacity, uint16_t& flags, int32_t& index) {
  TDBase& db = requireDBase(handle);
  // All three strings are cleared. Without shown keys the call still returns true, leaving flags
  // and index untouched.
  name = label = path = ShortString();
  if (shownKeyCount(db) == 0) return true;
  index = db.keyTable().keys().CurrentIndex;
  const TKeyEntry key = keyAt(db, index);
  flags = key.Flags;
  ReadDiskDetails(db, key.Offset, name, nameCapacity, label, labelCapacity, path, pathCapacity);
  return true;
}

bool ApiGoToDisk(TDBase* handle, int32_t index) {
  TDBase& db = requireDBase(handle);
  // Needs at least one shown key and an index within all keys; the reload then loads the tree when
  // needed.
  if (shownKeyCount(db) <= 0 || !isIndexIn(index, db.keyTable().keys().count())) return false;
  db.keyTable().keys().CurrentIndex = index;
  db.keyTable().setDisksChanged(true);
  return ApiReloadCurrentDisk(handle, false);
}

bool ApiGoToDiskByName(TDBase* handle, const ShortString& name) {
  TDBase& db = requireDBase(handle);
  if (shownKeyCount(db) == 0) return false;
  const KeyTable::FoundKey found = db.keyTable().FindKey(name, 0);
  // Moves to FindKey's Index even when the name did not match, but returns true only for a match
  // that loaded.
  const bool moved = ApiGoToDisk(handle, found.Index);
  return found.Found && moved;
}

bool ApiReloadCurrentDisk(TDBase* handle, bool onlyIfLoaded) {
  TDBase& db = requireDBase(handle);
  // With onlyIfLoaded, nothing happens unless a tree is already loaded.
  if ((onlyIfLoaded && !db.Trees.Current) || shownKeyCount(db) == 0) return false;
  const int32_t offset = keyAt(db, db.keyTable().keys().CurrentIndex).Offset;
  // A tree already read from the current key's block is kept rather than read again.
  if (!db.Trees.Current || !readFromBlock(*db.Trees.Current, offset)) {
    LoadTreeStruct(db, db.Trees, offset, kDetailsAndTree);
  }
  return true;
}

bool ApiSaveDisk(TDBase* handle) {
  TDBase& db = requireDBase(handle);
  return WritingTo(db, [&] { return SaveTreeStruct(db, db.Trees, false); });
}

bool ApiReplaceDisk(TDBase* handle, int32_t index) {
  TDBase& db = requireDBase(handle);
  if (!isIndexIn(index, db.keyTable().keys().count())) return false;
  // The extra index argument makes SaveTreeStruct save into that existing disk.
  return WritingTo(db, [&] { return SaveTreeStruct(db, db.Trees, false, index); });
}

bool ApiDeleteDisk(TDBase* handle, int32_t index) {
  TDBase& db = requireDBase(handle);
  return WritingTo(db, [&] {
    std::vector<DetailsRewrite> rewrites;
    // A disk that cannot be marked leaves rewrites empty, so nothing is written and false is
    // returned.
    const bool deleted = markForDeletion(db, index, rewrites);
    commitDeletions(db, rewrites);
    return deleted;
  });
}

bool ApiDeleteSelectedDisks(TDBase* handle) {
  TDBase& db = requireDBase(handle);
  return WritingTo(db, [&] {
    std::vector<DetailsRewrite> rewrites;
    bool all = true;
    // Stops at the first selected disk that cannot be marked. Disks marked before it are still
    // committed, and false is returned.
    while (all && db.keyTable().CountSelectedKeys() > 0) {
      all = markForDeletion(db, db.keyTable().FirstSelectedKey(), rewrites);
    }
    commitDeletions(db, rewrites);
    return all;
  });
}

bool ApiRenameDisk(TDBase* handle, int32_t index, const ShortString& newName, bool undelete) {
  TDBase& db = requireDBase(handle);
  return WritingTo(db, [&] {
    TDiskInfo* info = detailsToRewrite(db, index);
    if (info == nullptr) return false;
    info->DiskName = newName;
    // The details lose their deleted flag here; the key's flag follows only after the block is
    // written.
    if (undelete) info->Flags &= ~kDiskDeleted;
    TKeyEntry& key = keyAt(db, index);
    // The block first: a break before the key table keeps the disk where it was, under its new
    // name, which the next open sorts in.
    if (!RewriteDiskInfo(db, db.Trees, key.Offset)) return false;
    // LiveCount grows only when the key really was deleted, so renaming a live disk with undelete
    // does not count it twice.
    if (undelete && (key.Flags & kKeyDeleted)) {
      key.Flags &= static_cast<uint16_t>(~kKeyDeleted);
      ++db.keyTable().keys().LiveCount;
    }
    // The key moves to the place its new name sorts to before the table is written.
    db.keyTable().RepositionKey(index);
    WriteKeyTable(db);
    return true;
  });
}

bool ApiScanDisk(TDBase* handle, std::string_view path, const ShortString& diskName,
                 const ShortString& volumeLabel, std::string* errorText) {
  TDBase& db = requireDBase(handle);
  // The old tree is freed before a fresh one is made, so both are never held at once; a failed
  // scan leaves the fresh tree current.
  db.Trees.Current.reset();
  db.Trees.Current = TreeStructInit(db, false);
  return WritingTo(db, [&] {
    try {
      return ScanDiskToTree(*db.Trees.Current, db.Trees.Second.get(), db.LocalOptions, path,
                            diskName, volumeLabel);
    } catch (const EScanNotAccessible& refusal) {
      if (errorText != nullptr) *errorText = refusal.what();
      return false;
    }
  });
}

std::string ApiScanAccessRefusal(std::string_view path) {
  return ScanAccessRefusal(path);
}

void ApiFreeTreeStruct(TDBase* handle) {
  if (handle != nullptr) handle->Trees.Current.reset();
}

void ApiFreeOldTreeStruct(TDBase* handle) {
  if (handle != nullptr) handle->Trees.Second.reset();
}

void ApiKeepTreeAsOld(TDBase* handle) {
  // Current moves into Second and is left empty; the tree Second held before is freed.
  if (handle != nullptr) handle->Trees.Second = std::move(handle->Trees.Current);
}

void ApiRestoreOldTree(TDBase* handle) {
  if (handle == nullptr) return;
  handle->Trees.Current = std::move(handle->Trees.Second);
  // A previous version is loaded without a file list; the current tree shows its folder's.
  TTreeStruct* tree = handle->Trees.Current.get();
  // Loads the file list of the restored tree's current folder when the tree has none.
  if (tree != nullptr && !tree->FileCol && tree->CurDir != nullptr)
    LoadFileCol(*tree, kListWithParent);
}

bool ApiLoadOldDisk(TDBase* handle, int32_t index) {
  TDBase& db = requireDBase(handle);
  // Second is cleared first, so a bad index or a damaged block leaves no previous version loaded.
  db.Trees.Second.reset();
  if (!isIndexIn(index, db.keyTable().keys().count())) return false;
  try {
    LoadOldTreeStruct(db, db.Trees, keyAt(db, index).Offset);
  } catch (const EKstvDBaseStructException&) {
    // A structure error is counted as damage and becomes false rather than an exception.
    ++db.DamageCounter;
    db.Trees.Second.reset();
    return false;
  }
  return true;
}

bool ApiGetDiskInfo(TDBase* handle, TDiskInfo& info) {
  // Always true; a missing handle or tree throws from requireDBase or requireTree.
  info = requireTree(requireDBase(handle)).DiskInfo;
  return true;
}

TDirCollection* ApiGetRootDirCol(TDBase* handle) {
  return requireTree(requireDBase(handle)).Root.get();
}

TDirCollection* ApiGetCurrentDirCol(TDBase* handle) {
  return requireTree(requireDBase(handle)).CurDir;
}

void ApiSetCurrentDirCol(TDBase* handle, TDirCollection* node) {
  TTreeStruct& tree = requireTree(requireDBase(handle));
  // Walks up to the node's root to check that it belongs to the current tree.
  TDirCollection* top = &requireNode(node);
  while (top->Parent != nullptr) top = top->Parent;
  // A node of another tree would be left dangling when that tree goes.
  if (top != tree.Root.get()) throw EKstvFatalException(kDirColHandleIsNil);
  tree.CurDir = node;
}

bool ApiGetCurrentDirTotals(TDBase* handle, TDirTotals& totals) {
  // Totals are zeroed and false is returned when no handle, tree or current folder exists.
  totals = TDirTotals{};
  if (handle == nullptr || !handle->Trees.Current || !handle->Trees.Current->CurDir) return false;
  totals = handle->Trees.Current->CurDir->Totals;
  return true;
}

TFileCollection* ApiGetFileCol(TDBase* handle) {
  return requireTree(requireDBase(handle)).FileCol.get();
}

void ApiUpdateFileCol(TDBase* handle) {
  LoadFileCol(requireTree(requireDBase(handle)), kListWithParent);
}

bool ApiGoToPath(TDBase* handle, const ShortString& path) {
  TTreeStruct& tree = requireTree(requireDBase(handle));
  // A cut path and a full path are resolved by different lookups.
  TDirCollection* node = IsCutPath(path.view()) ? FindDirByCutPath(tree.Root.get(), path.view())
                                                : FindDirByPath(tree.Root.get(), path.view());
  if (node == nullptr) return false;
  tree.CurDir = node;
  LoadFileCol(tree, kListWithParent);
  // The folder and its file list change whenever a node is found, but true means only that the
  // folder's path equals path exactly.
  return GetDirPath(*node) == path;
}

bool ApiGetCurrentPath(TDBase* handle, ShortString& path, int capacity) {
  path = ShortString();
  const TDirCollection* folder = shownFolder(handle);
  if (folder == nullptr) return false;
  // CutPathToTail shortens the full path to capacity.
  path = CutPathToTail(FullDirPath(*folder), capacity);
  return true;
}

bool ApiIsInArchive(TDBase* handle) {
  const TDirCollection* folder = shownFolder(handle);
  return folder != nullptr && folder->InsideArchive;
}

void ApiGetArchivePath(TDBase* handle, ShortString& path) {
  path = ShortString();
  if (const TDirCollection* folder = shownFolder(handle)) GetArchiveDirPath(*folder, path);
}

int32_t ApiDirColCount(TDirCollection* node) {
  return requireNode(node).Count();
}

TDirCollection* ApiDirColAt(TDirCollection* node, int32_t index) {
  // No index check here; ItemAt receives index as given.
  return requireNode(node).ItemAt(index);
}

bool ApiDirColCheck(TDirCollection* node, TOneDir& record) {
  CopyOneDir(requireNode(node).Dir, record);
  return true;
}

int32_t ApiFileColCount(TFileCollection* files) {
  return requireFiles(files).Count();
}

bool ApiFileColAt(TFileCollection* files, int32_t index, TOneFile& record) {
  // The record is a copy, so later changes to it do not touch the collection.
  CopyOneFile(*requireFiles(files).ItemAt(index), record);
  return true;
}

std::span<const TOneFile* const> ApiFileColLines(TFileCollection* files) {
  // The returned span views the collection's own pointer array, read-only.
  const std::span<TOneFile* const> lines = requireFiles(files).Items();
  return {lines.data(), lines.size()};
}

bool ApiGetShortDesc(TDBase* handle, int32_t offset, ShortString& text, int capacity) {
  TDBase& db = requireDBase(handle);
  // -1 and capacity are passed to ReadShortDesc with the description cache.
  return ReadShortDesc(db, db.DescCache, offset, -1, capacity, text);
}

bool ApiGetFullDesc(TDBase* handle, int32_t offset, std::string& text) {
  return ReadFullDesc(requireDBase(handle), offset, text);
}

bool ApiSetDesc(TDBase* handle, int32_t& entry, std::string_view text) {
  TDBase& db = requireDBase(handle);
  return WritingTo(db, [&] { return WriteDesc(db, entry, text); });
}

void ApiUpdateDescRef(TDBase* handle, const TOneFile& line) {
  UpdateFileDescRef(requireDBase(handle).Trees, line);
}

std::vector<ShortString> ApiParseSelectionMasks(std::string_view text) {
  // Parses through the engine's mask parser, then copies each mask out as a ShortString.
  TItemCollection<TMaskItem> items(30, 50);
  ParseMaskListEx(text, items, false, false, false);
  std::vector<ShortString> masks;
  masks.reserve(items.Items().size());
  for (const TMaskItem* item : items.Items()) masks.push_back(GetPStr(item->Mask));
  return masks;
}

bool ApiMatchesAnyMask(std::span<const ShortString> masks, std::string_view name) {
  return MatchesAnyMask(masks, name, false, false);
}

void ApiSelectKeysByMasks(TDBase* handle, std::span<const ShortString> masks) {
  const int32_t count = ApiGetKeyCount(handle);
  for (int32_t i = 0; i < count; ++i) {
    ShortString name;
    uint16_t flags = 0;
    // Keys that are already selected, or that cannot be read, are skipped, and only shown keys are
    // visited.
    if (!ApiGetKey(handle, name, flags, i) || (flags & kKeySelected) != 0) continue;
    if (ApiMatchesAnyMask(masks, name.view())) ApiSelectKey(handle, true, i);
  }
}

}  // namespace vellomar
