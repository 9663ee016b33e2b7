/*
 * Walks the disks of an open catalogue, or the subtree of the folder shown, folder by folder and
 * line by line, and hands each disk, folder and file to a TWalkSink to print, export or only
 * measure. Meanwhile the handle's search counters gather disks, folders, files and name lengths.
 * IterateDisks resets counters, damage and abort and brackets an export with the database's begin
 * and end. It then walks the tree already loaded, or loads each disk in scope into trees.Current
 * and drops it after its walk. SearchFreeSpace loads only each disk's details to list its space.
 */
#include "engine/UDiskWalk.h"

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>

#include "engine/UDBase.h"
#include "engine/UEngineFileFind.h"
#include "engine/UFileLists.h"
#include "engine/UFolderPaths.h"
#include "engine/UTreeRead.h"
#include "engine/UTreeStruct.h"
#include "engine/api/UApiErrors.h"
#include "engine/api/UApiGlobals.h"
#include "engine/api/UApiTypes.h"
#include "foundation/UExceptions.h"
#include "platform/PText.h"

namespace vellomar {

namespace {

// walkDisks passes this to LoadTreeStruct and then tells the walk that the root's lines are
// loaded; walkFolder still reloads them when the tree's current folder or list does not match.
constexpr int kTreeAndRootFiles = 0;
constexpr int32_t kLineProgressStep = 100;
// However many disks there are, SearchFreeSpace asks for progress at most this many times (see
// step).
constexpr int32_t kFreeSpaceProgressSteps = 20;

// Characters of a name; a byte that starts no UTF-8 character (an old catalogue's CP1252 text)
// is one character.
int32_t characterCount(std::string_view text) {
  int32_t count = 0;
  // Each step moves i by the length textCharLength gives for the character at i, so "aé" in UTF-8,
  // three bytes, counts 2.
  for (size_t i = 0; i < text.size(); i += textCharLength(text.substr(i))) ++count;
  return count;
}

// The part up to and including the last separator, and the rest.
void splitAtLastSeparator(std::string_view path, std::string_view separators, std::string& folder,
                          std::string& name) {
  const size_t cut = path.find_last_of(separators);
  // For example, "D:\cats\main.vlm" splits into "D:\cats\" and "main.vlm"; with no separator the
  // folder is empty and the name is the whole path.
  const size_t split = cut == std::string_view::npos ? 0 : cut + 1;
  folder.assign(path.substr(0, split));
  name.assign(path.substr(split));
}

TDatabaseData databaseData(TDBase& handle) {
  TDatabaseData data;
  // Either separator ends the folder part of the catalogue's file name; the disk count is the key
  // table's live count.
  splitAtLastSeparator(handle.FileName, "\\/", data.Path, data.Name);
  data.DiskCount = handle.keyTable().keys().LiveCount;
  return data;
}

TDiskData diskData(const TDiskInfo& info) {
  TDiskData data;
  data.DiskName = info.DiskName.str();
  data.SizeKB = info.DiskSizeKB;
  data.FreeKB = info.FreeKB;
  data.Folders = info.Folders;
  data.Files = info.Files;
  data.Archives = info.Archives;
  data.FilesInArchives = info.ArchiveFiles;
  data.FoldersInArchives = info.ArchiveFolders;
  data.DataSize = info.DataSize;
  data.PhysSize = info.PhysSize;
  data.ArchSize = info.ArchSize;
  data.ScannedPath = info.ScannedPath.str();
  data.VolumeLabel = info.VolumeLabel.str();
  data.ScanDateTime = info.ScanDateTime;
  return data;
}

void fillFolderData(const TDirCollection& node, const ShortString& path, TFolderData& data) {
  // In a catalogue path "/" belongs to a name (a Linux name's backslash).
  splitAtLastSeparator(path.view(), "\\", data.Path, data.Name);
  data.DataSize = node.Totals.Size;
  data.Files = node.Totals.Files;
  data.Folders = node.Totals.Folders;
  data.PhysDataSize = node.Totals.PhysSize;
  data.PhysFiles = node.Totals.PhysFiles;
  data.PhysFolders = node.Totals.PhysFolders;
}

// The handle's flat-API procedures behind a sink; the export procedures read the API's value
// records, filled here just before each call.
class InstalledCallbacks : public TWalkSink {
 public:
  // The search state is held by reference and its procedures are read at each call, so it must
  // outlive the walk, as it does in IterateDisks.
  explicit InstalledCallbacks(const SearchState& state) : state_(state) {}

  void progress(bool& abort) override { state_.Progress(abort); }
  void printDisk(const ShortString& name) override { state_.Print.Disk(name); }
  void printFolder(const ShortString& path) override { state_.Print.Folder(path); }
  void printFile(const TOneFile& line) override { state_.Print.File(line); }
  void measure(const ShortString& name, int32_t& width) override {
    state_.Print.Measure(name, width);
  }
  // Each export callback first stores its record in the API's shared value record, so the
  // installed procedure, which takes no arguments, reads the current database, disk, folder or
  // file from there.
  void databaseBegin(const TDatabaseData& database) override {
    DatabaseData = database;
    state_.Export.DatabaseBegin();
  }
  void databaseEnd() override { state_.Export.DatabaseEnd(); }
  void diskBegin(const TDiskData& disk) override {
    DiskData = disk;
    state_.Export.DiskBegin();
  }
  void diskEnd() override { state_.Export.DiskEnd(); }
  void folderBegin(const TFolderData& folder) override {
    FolderData = folder;
    state_.Export.FolderBegin();
  }
  void folderEnd() override { state_.Export.FolderEnd(); }
  void file(const TOneFile& line) override {
    CopyOneFile(line, FileData);
    state_.Export.File();
  }

 private:
  const SearchState& state_;
};

// Mode kWalkPrint prints, kWalkExport exports and measures, and any other value only counts and
// measures; Folder is reused for every folder's export record.
struct Walk {
  TDBase& Handle;
  TTreeStruct& Tree;
  VisitCounters& Counters;
  TWalkSink& Sink;
  int32_t Mode;
  TFolderData Folder;  // room kept from folder to folder
};

void visitLine(Walk& walk, const TOneFile& line, const TDirCollection& node) {
  VisitCounters& counters = walk.Counters;
  // The sink may set Abort here, which walkFolder and walkTree check.
  if (++counters.Files % kLineProgressStep == 0) walk.Sink.progress(walk.Handle.Abort);
  // Lengths count characters, not bytes, and the ".." line counts in LongestName and
  // TotalNameLength too.
  const int32_t length = characterCount(line.Name.view());
  counters.LongestName = std::max(counters.LongestName, length);
  counters.TotalNameLength += length;
  // The ".." line is the one that leads to the parent, whatever a file's name.
  const bool parentLine = node.Parent != nullptr && line.SubDir == node.Parent;
  // Printing skips the ".." line and measures nothing, so WidestName is left unchanged in print
  // mode; the line is still counted.
  if (walk.Mode == kWalkPrint) {
    if (!parentLine) walk.Sink.printFile(line);
    return;
  }
  // The sink starts from the character count and may change it; WidestName keeps the largest
  // answer.
  int32_t width = length;
  walk.Sink.measure(line.Name, width);
  counters.WidestName = std::max(counters.WidestName, width);
  if (walk.Mode == kWalkExport && !parentLine) walk.Sink.file(line);
}

// pathText: the folder's whole path text, carried down the walk.
void walkFolder(Walk& walk, TDirCollection* node, std::string_view pathText, bool filesLoaded) {
  // The list is reloaded unless the caller said the lines are loaded and the tree still shows node
  // with a list; loading moves the tree's current folder, which walkCurrentFolder restores
  // afterwards.
  if (!filesLoaded || walk.Tree.CurDir != node || !walk.Tree.FileCol) {
    walk.Tree.CurDir = node;
    LoadFileCol(walk.Tree, kWithParentLine);
  }
  const ShortString path = DirPathFromText(pathText);
  if (walk.Mode == kWalkPrint) walk.Sink.printFolder(path);
  if (walk.Mode == kWalkExport) {
    fillFolderData(*node, path, walk.Folder);
    walk.Sink.folderBegin(walk.Folder);
  }
  ++walk.Counters.Folders;
  // Abort stops the loop between lines; folderEnd still follows folderBegin.
  for (const TOneFile* line : walk.Tree.FileCol->Items()) {
    if (walk.Handle.Abort) break;
    visitLine(walk, *line, *node);
  }
  if (walk.Mode == kWalkExport) walk.Sink.folderEnd();
}

// start and the folders below it; filesLoaded: start's lines are loaded already.
void walkTree(Walk& walk, TDirCollection* start, bool filesLoaded) {
  if (start == nullptr) return;
  // ForEachFolderPath visits start and the folders below it with each one's full path text;
  // returning false, on abort before or after a folder, stops it.
  ForEachFolderPath(*start, [&](TDirCollection& node, std::string_view pathText) {
    if (walk.Handle.Abort) return false;
    // Only start can have its lines loaded already; every folder below loads its own.
    walkFolder(walk, &node, pathText, filesLoaded && &node == start);
    return !walk.Handle.Abort;
  });
}

// One disk from its loaded tree: begin, the folders from start down, end. Damage ends the
// disk's part; its end still follows a begin.
void walkDisk(Walk& walk, const ShortString& diskName, TDirCollection* start, bool filesLoaded) {
  // begun pairs diskEnd with a diskBegin that was made; printing has no such pair, so a print walk
  // never calls diskEnd.
  bool begun = false;
  try {
    if (walk.Mode == kWalkPrint) walk.Sink.printDisk(diskName);
    if (walk.Mode == kWalkExport) {
      walk.Sink.diskBegin(diskData(walk.Tree.DiskInfo));
      begun = true;
    }
    walkTree(walk, start, filesLoaded);
  } catch (const EKstvDBaseStructException&) {
    ++walk.Handle.DamageCounter;
  }
  if (begun) walk.Sink.diskEnd();
}

SearchScope keyScopeOf(int32_t scope) {
  switch (scope) {
    case kWalkCurrentDisk:
      return SearchScope::kCurrentDisk;
    case kWalkSelectedDisks:
      return SearchScope::kSelectedDisks;
    // walkDisks calls this only with the three disk scopes, so the default stands for
    // kWalkNotSelectedDisks.
    default:
      return SearchScope::kNotSelectedDisks;
  }
}

void walkCurrentFolder(TDBase& handle, TTreeSlots& trees, int32_t mode, TWalkSink& sink) {
  TTreeStruct& tree = *trees.Current;
  TDirCollection* start = tree.CurDir;
  const TKeyField& keys = handle.keyTable().keys();
  // A current key index below 0 or past the count falls back to the name in the tree's own
  // details.
  const bool keyShown = keys.CurrentIndex >= 0 && keys.CurrentIndex < keys.count();
  const ShortString diskName =
      keyShown
          ? handle.keyTable().ReadDiskName(keys.Keys[static_cast<size_t>(keys.CurrentIndex)].Offset)
          : tree.DiskInfo.DiskName;
  Walk walk{handle, tree, handle.Search.Counters, sink, mode, {}};
  // filesLoaded is false, so the start folder's list is loaded afresh with its ".." line, whatever
  // list the view held.
  walkDisk(walk, diskName, start, false);
  ++handle.Search.Counters.Disks;
  // The walk moved through the tree; the folder shown comes back with a fresh list.
  tree.CurDir = start;
  LoadFileCol(tree, kWithParentLine);
}

void walkDisks(TDBase& handle, TTreeSlots& trees, int32_t scope, int32_t mode, TWalkSink& sink) {
  // Any other scope walks nothing, though an export still gets the database's begin and end from
  // IterateDisks.
  const bool anyDisk =
      scope == kWalkCurrentDisk || scope == kWalkSelectedDisks || scope == kWalkNotSelectedDisks;
  KeyTable& keys = handle.keyTable();
  for (int32_t i = 0; anyDisk && i < keys.keys().LiveCount; ++i) {
    if (!DiskInScope(keys.keys(), i, keyScopeOf(scope))) continue;
    const int32_t offset = keys.keys().Keys[static_cast<size_t>(i)].Offset;
    // LoadTreeStruct replaces trees.Current; when it leaves no tree, the disk still counts in
    // Disks but is not walked.
    LoadTreeStruct(handle, trees, offset, kTreeAndRootFiles);
    if (trees.Current) {
      Walk walk{handle, *trees.Current, handle.Search.Counters, sink, mode, {}};
      walkDisk(walk, keys.ReadDiskName(offset), trees.Current->Root.get(), true);
    }
    ++handle.Search.Counters.Disks;
    // Each disk's tree is dropped before the next loads, so only one is held at a time; progress
    // is asked once per disk.
    trees.Current.reset();
    sink.progress(handle.Abort);
    if (handle.Abort) break;
  }
}

}  // namespace

void SearchFreeSpace(TDBase& handle, TTreeSlots& trees) {
  SearchState& state = handle.Search;
  ResetVisit(handle, handle.Search.Counters, handle.Abort);
  // Results of a previous search are freed before any disk is read.
  state.Found.FreeAll();
  KeyTable& keys = handle.keyTable();
  const int32_t live = keys.keys().LiveCount;
  // step is live / 20 rounded up: 45 disks give 3, so progress comes at disks 0, 3, …, 42, fifteen
  // calls, while 0 to 20 disks give 1.
  const int32_t step = (live - 1) / kFreeSpaceProgressSteps + 1;
  for (int32_t i = 0; i < live; ++i) {
    const int32_t offset = keys.keys().Keys[static_cast<size_t>(i)].Offset;
    try {
      // Only the details are loaded, which is enough for free and total space; a damaged disk adds
      // to the damage counter and the loop goes on.
      LoadTreeStruct(handle, trees, offset, kDetailsOnly);
      if (trees.Current) {
        const TDiskInfo& info = trees.Current->DiskInfo;
        ++state.Counters.Disks;
        // Each found item names the disk from its key, with its free and total kilobytes.
        AddFoundFolderItem(state.Found,
                           std::make_shared<const std::string>(keys.diskNameView(offset)),
                           info.FreeKB, info.DiskSizeKB, {});
      }
    } catch (const EKstvDBaseStructException&) {
      ++handle.DamageCounter;
    }
    if (i % step == 0) {
      state.Progress(handle.Abort);
      if (handle.Abort) break;
    }
  }
  // The last disk's tree is not kept: the current tree is left empty after the search.
  trees.Current.reset();
}

void IterateDisks(TDBase& handle, TTreeSlots& trees, int32_t scope, int32_t mode, TWalkSink& sink) {
  // Counters, damage and abort start afresh on each call, so the totals read afterwards belong to
  // this walk alone.
  handle.Search.Counters = VisitCounters{};
  handle.DamageCounter = 0;
  handle.Abort = false;
  // The current-folder scope needs a loaded tree with a folder shown; without one the call throws
  // before anything is begun, not even the database export.
  if (scope == kWalkCurrentFolder && (!trees.Current || trees.Current->CurDir == nullptr)) {
    throw EKstvFatalException(kTreeStructIsNil);
  }
  if (mode == kWalkExport) sink.databaseBegin(databaseData(handle));
  if (scope == kWalkCurrentFolder) {
    walkCurrentFolder(handle, trees, mode, sink);
  } else {
    walkDisks(handle, trees, scope, mode, sink);
  }
  if (mode == kWalkExport) sink.databaseEnd();
}

void IterateDisks(TDBase& handle, TTreeSlots& trees, int32_t scope, int32_t mode) {
  // The flat API's path: every sink call goes to the procedures installed in the handle's search
  // state.
  InstalledCallbacks callbacks(handle.Search);
  IterateDisks(handle, trees, scope, mode, callbacks);
}

}  // namespace vellomar
