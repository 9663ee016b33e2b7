/*
 * Tests the reading and writing of disk trees in a catalogue. Each test builds disks through a
 * TestCatalogue and saves them, or appends raw blocks made by folderRecord and diskBlock.
 * LoadTreeStruct then reads a block at an offset into c.trees.Current, and the checks look at its
 * Root totals, FileCol lines, CurDir and DiskInfo. Damage is measured by handle.DamageCounter, and
 * by UnreadFolders for folders a block announced but did not yield. Some tests also cover file
 * lists (ReadFileList, WriteFileList), in-place disk-info rewrites, unique disk names, path
 * building and name splitting.
 */
#include "engine/UTreeStruct.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/UDBase.h"
#include "engine/UDBaseLayout.h"
#include "engine/UDamageCodes.h"
#include "engine/UFileListBlock.h"
#include "engine/UFileLists.h"
#include "engine/UFolderPaths.h"
#include "engine/UTreeRead.h"
#include "engine/UTreeWrite.h"
#include "foundation/UExceptions.h"
#include "foundation/UStream.h"
#include "tests/support/CatalogueBuilder.h"

namespace vellomar {
namespace {

using testing::FileSpec;
using testing::lineNames;
using testing::patched;
using testing::subDirNamed;
using testing::TestCatalogue;

using Names = std::vector<std::string>;

// Hand-made folder records, for blocks the writer would never make.
void folderRecord(ByteWriter& w, uint16_t subDirs, std::string_view name,
                  BlockForm form = BlockForm::kCurrent, int32_t fileListOffset = 0) {
  // Only the folder attribute and the file-list offset are set; every other figure keeps
  // TDirData's defaults, so tests that need counts or sizes use writeFolderRecord directly.
  TDirData data;
  data.Attr = kAttrFolder;
  data.FileListOffset = fileListOffset;
  if (form == BlockForm::kCurrent) {
    writeFolderRecord(w, subDirs, data, name);
    return;
  }
  // The older form is laid out by hand: subfolder count, its bitwise complement as a check, the
  // file-record part, the file-list offset and the name. Nothing follows the offset, so FileCount
  // and the rest stay unread.
  w.u16(subDirs);
  w.u16(static_cast<uint16_t>(~subDirs));
  writeFileRecord(w, fileRecordOf(data));
  w.i32(data.FileListOffset);
  w.shortString(name);
}

// Wraps folder records in a disk block. The current form's head takes only the records' length,
// while the older form's head is assembled here from the full block length, its complement check
// and the disk kind.
std::vector<uint8_t> diskBlock(const TDiskInfo& info, const ByteWriter& folders,
                               BlockForm form = BlockForm::kCurrent) {
  ByteWriter w;
  if (form == BlockForm::kCurrent) {
    writeDiskBlockHead(w, static_cast<uint32_t>(folders.size()));
  } else {
    // Length of the whole older block. For example, an empty folders writer gives kBlockHeadSize +
    // kOldDiskInfoSize.
    const auto length = static_cast<int32_t>(kBlockHeadSize + kOldDiskInfoSize + folders.size());
    writeBlockHead(w, {length, complementCheck(length), kDiskBlockKind});
  }
  writeDiskInfo(w, info, form);
  w.bytes(folders.bytes());
  return w.take();
}

// root "\" holding docs (a.txt, b.doc, arch.zip) with sub (c) and the archive arch.zip shown as
// a folder (x.txt, y) that holds inner (z).
struct SampleDisk {
  // Saves one disk whose tree mixes a real folder (sub) with an archive folder (arch.zip, size
  // 1000) that is also listed as a file of docs, so totals and InsideArchive can be checked on
  // both kinds.
  explicit SampleDisk(TestCatalogue& c) {
    TDirCollection& root = c.newDisk("Sample");
    TDirCollection& docs = TestCatalogue::addFolder(root, "docs");
    TDirCollection& sub = TestCatalogue::addFolder(docs, "sub");
    TDirCollection& arch =
        TestCatalogue::addFolder(docs, "arch.zip", kAttrFolder | kAttrArchiveFolder, 1000);
    TDirCollection& inner = TestCatalogue::addFolder(arch, "inner");
    c.setFiles(docs, {{"a.txt", 100}, {"b.doc", 200}, {"arch.zip", 1000}});
    c.setFiles(sub, {{"c", 5}});
    c.setFiles(arch, {{"x.txt", 10}, {"y", 20}});
    c.setFiles(inner, {{"z", 30}});
    // Kept so tests can load this exact disk block again.
    offset = c.saveDisk();
  }
  int32_t offset;
};

TEST(TreeStruct, NestedTreeWithArchiveRoundTripsWithItsTotals) {
  TestCatalogue c;
  const SampleDisk disk(c);
  // Reopening makes the load read the saved bytes from the file, not the state left in memory by
  // the save.
  c.reopen();
  LoadTreeStruct(c.handle, c.trees, disk.offset, 0);
  ASSERT_TRUE(c.trees.Current);
  EXPECT_EQ(c.handle.DamageCounter, 0);
  const TTreeStruct& tree = *c.trees.Current;
  EXPECT_EQ(tree.DiskInfo.DiskName.view(), "Sample");

  const TDirCollection& root = *tree.Root;
  // The archive counts as a file of docs, which the totals replace by its contents; the
  // physical figures keep it as a file and leave its contents out.
  const TDirTotals expected{4, 6, 365, 2, 4, 1305};
  EXPECT_EQ(root.Totals, expected);
  TDirCollection* docs = subDirNamed(root, "docs");
  ASSERT_TRUE(docs);
  // The archive folder is found by its base name; the ".zip" is split into Dir.Data.Ext, as
  // checked below.
  TDirCollection* arch = subDirNamed(*docs, "arch");
  ASSERT_TRUE(arch);
  TDirCollection* inner = subDirNamed(*arch, "inner");
  ASSERT_TRUE(inner);
  EXPECT_TRUE(arch->InsideArchive);
  EXPECT_TRUE(inner->InsideArchive);
  EXPECT_FALSE(docs->InsideArchive);
  EXPECT_EQ(arch->Dir.Data.Ext.view(), ".zip");
  // Inside an archive only the first three figures count: inner, three files and 10+20+30 = 60
  // bytes. The physical figures are zero.
  EXPECT_EQ(arch->Totals, (TDirTotals{1, 3, 60, 0, 0, 0}));

  EXPECT_EQ(GetDirPath(root).view(), "\\");
  EXPECT_EQ(GetDirPath(*inner).view(), "\\docs\\arch.zip\\inner");
  ShortString archivePath("unchanged");
  // docs is not inside an archive, so GetArchiveDirPath must leave the string as it was.
  GetArchiveDirPath(*docs, archivePath);
  EXPECT_EQ(archivePath.view(), "unchanged");
  GetArchiveDirPath(*inner, archivePath);
  EXPECT_EQ(archivePath.view(), "\\docs\\arch.zip\\");

  // Each entry offset points at the folder's data in the file.
  const std::vector<uint8_t> at = c.bytesAt(inner->Dir.EntryOffset, kDirDataSize + 6);
  ByteReader r(at);
  EXPECT_EQ(readDirData(r, BlockForm::kCurrent), inner->Dir.Data);
  EXPECT_EQ(r.shortString().view(), "inner");

  // Saved again, the tree gives the same folder records.
  const std::vector<uint8_t> first = c.bytesAt(
      disk.offset,
      static_cast<size_t>(c.handle.Stream.GetSize() - static_cast<uint32_t>(disk.offset)));
  const int32_t again = c.saveDisk();
  const std::vector<uint8_t> second = c.bytesAt(again, first.size());
  // The fixed part is skipped; only the folder records that follow it must match byte for byte.
  EXPECT_TRUE(std::equal(first.begin() + kDiskBlockFixedSize, first.end(),
                         second.begin() + kDiskBlockFixedSize));
}

TEST(TreeStruct, SizesPastTwoGibibytes) {
  TestCatalogue c;
  // kLarge checks unsigned handling of 32-bit sizes. kHuge (5 GiB) cannot fit in 32 bits at all.
  constexpr uint64_t kLarge = 0xF0000000;  // above INT32_MAX, below 4 GiB
  constexpr uint64_t kHuge = uint64_t{5} << 30;
  TDirCollection& root = c.newDisk("Big");
  TestCatalogue::addFolder(root, "a.zip", kAttrFolder | kAttrArchiveFolder, kLarge);
  c.setFiles(root, {{"large", kLarge}, {"huge", kHuge}, {"a.zip", kLarge}});
  LoadTreeStruct(c.handle, c.trees, c.saveDisk(), 0);
  const TTreeStruct& tree = *c.trees.Current;
  EXPECT_EQ(fileSizeOf(tree.FileCol->ItemAt(1)->Data.Size), int64_t{kLarge});
  // The 5 GiB file reads back as UINT32_MAX in its entry, yet the totals below still carry its
  // full size.
  EXPECT_EQ(fileSizeOf(tree.FileCol->ItemAt(2)->Data.Size), int64_t{UINT32_MAX});
  // The archive a.zip is replaced by its contents, which are empty, so Size is kLarge + kHuge.
  // PhysSize keeps the archive as a file and adds another kLarge.
  EXPECT_EQ(tree.Root->Totals.Size, int64_t{kLarge + kHuge});
  EXPECT_EQ(tree.Root->Totals.PhysSize, int64_t{kLarge + kHuge + kLarge});
}

TEST(TreeStruct, FileListLinesByMode) {
  TestCatalogue c;
  const SampleDisk disk(c);
  LoadTreeStruct(c.handle, c.trees, disk.offset, 0);
  TTreeStruct& tree = *c.trees.Current;
  EXPECT_EQ(lineNames(*tree.FileCol), (Names{"docs"})) << "the root has no \"..\" line";

  TDirCollection* docs = subDirNamed(*tree.Root, "docs");
  // Without a file-list offset, LoadFileCol has no file list to read for docs.
  docs->Dir.Data.FileListOffset = 0;
  tree.CurDir = docs;
  LoadFileCol(tree, 0);
  EXPECT_EQ(lineNames(*tree.FileCol), (Names{"..", "arch.zip", "sub"}))
      << "a folder without a file list has only its folder lines";

  // Three files: one with no extra figures, one with a nonzero fifth figure, and one with
  // kAttrUserDesc. Modes 1 and 2 keep only some of them.
  c.setFiles(*docs, {{"plain"}, {"described", 1, 0, 0, 70000}, {"edited", 1, 0, kAttrUserDesc}});
  const struct {
    int mode;
    Names names;
  } cases[] = {
      {0, {"..", "arch.zip", "sub", "plain", "described", "edited"}},
      {1, {"arch.zip", "sub", "described", "edited"}},
      {2, {"plain", "described", "edited"}},
  };
  for (const auto& k : cases) {
    // Reset on each pass so that every LoadFileCol must raise FilesChanged itself.
    c.handle.FilesChanged = false;
    LoadFileCol(tree, k.mode);
    EXPECT_EQ(lineNames(*tree.FileCol), k.names) << "mode " << k.mode;
    EXPECT_TRUE(c.handle.FilesChanged);
  }
  LoadFileCol(tree, 0);
  const TOneFile& up = *tree.FileCol->ItemAt(0);
  // The ".." line leads back to the parent, here the root, and is marked as a folder.
  EXPECT_EQ(up.SubDir, tree.Root.get());
  EXPECT_EQ(up.Data.Attr, kAttrFolder);
  const TOneFile& archLine = *tree.FileCol->ItemAt(1);
  EXPECT_EQ(archLine.SubDir, subDirNamed(*docs, "arch"));
  // The archive's folder line carries the size of the archive file (1000), not the sum of its
  // contents.
  EXPECT_EQ(archLine.Data.Size, 1000);
  EXPECT_EQ(c.handle.DamageCounter, 0);
}

TEST(TreeStruct, FoldersDifferingOnlyInCaseAreBothKept) {
  TestCatalogue c;
  TDirCollection& root = c.newDisk("Case");
  for (const char* name : {"readme", "README", "Readme", "b"}) TestCatalogue::addFolder(root, name);
  const int32_t offset = c.saveDisk();
  LoadTreeStruct(c.handle, c.trees, offset, 0);
  // Names that differ only in case all stay. They sort without regard to case, with ties going by
  // byte value ('E' before 'e').
  EXPECT_EQ(lineNames(*c.trees.Current->FileCol), (Names{"b", "README", "Readme", "readme"}));

  // An exact duplicate in a file is dropped, and nothing of it counted.
  ByteWriter folders;
  // The root announces two subfolders, but both records are the same "same".
  folderRecord(folders, 2, "\\");
  folderRecord(folders, 0, "same");
  folderRecord(folders, 0, "same");
  const int32_t twice = c.appendRaw(diskBlock(TDiskInfo{}, folders));
  LoadTreeStruct(c.handle, c.trees, twice, 0);
  // Only one folder survives, and it alone is counted in the totals.
  EXPECT_EQ(c.trees.Current->Root->Count(), 1);
  EXPECT_EQ(c.trees.Current->Root->Totals.Folders, 1);
}

TEST(TreeStruct, OlderFormBlockLoadsWithSumsFromKilobytes) {
  TestCatalogue c;
  TDiskInfo info;
  info.DiskName = "Old";
  // The older form stores sums in kilobytes; the loader multiplies them by 1024 into 64-bit
  // fields.
  info.OldPhysSizeKB = 3;
  info.OldArchSizeKB = 0;
  // The largest 32-bit value: 0x7FFFFFFF * 1024 only fits because DataSize is 64-bit.
  info.OldDataSizeKB = 0x7FFFFFFF;
  c.newDisk("files");
  // A detached collection used only so that setFiles writes a file list to the catalogue and
  // records its offset.
  TDirCollection holder(nullptr, 1, false);
  c.setFiles(holder, {{"f.txt", 9}});
  ByteWriter folders;
  folderRecord(folders, 1, "\\", BlockForm::kOlder);
  // The older "dos" record points at that file list.
  folderRecord(folders, 0, "dos", BlockForm::kOlder, holder.Dir.Data.FileListOffset);
  const int32_t offset = c.appendRaw(diskBlock(info, folders, BlockForm::kOlder));

  LoadTreeStruct(c.handle, c.trees, offset, 0);
  EXPECT_EQ(c.handle.DamageCounter, 0);
  const TTreeStruct& tree = *c.trees.Current;
  EXPECT_EQ(tree.DiskInfo.DiskName.view(), "Old");
  EXPECT_EQ(tree.DiskInfo.PhysSize, 3 * 1024);
  EXPECT_EQ(tree.DiskInfo.DataSize, int64_t{0x7FFFFFFF} * 1024);
  TDirCollection* dos = subDirNamed(*tree.Root, "dos");
  ASSERT_TRUE(dos);
  EXPECT_EQ(dos->Dir.Data.FileListOffset, holder.Dir.Data.FileListOffset);
  EXPECT_EQ(dos->Dir.Data.FileCount, 0) << "the older form stops after the file-list offset";
  c.trees.Current->CurDir = dos;
  // Mode 2 lists files only, so the one file written for holder is the whole list.
  LoadFileCol(*c.trees.Current, 2);
  EXPECT_EQ(lineNames(*c.trees.Current->FileCol), (Names{"f.txt"}));
}

TEST(TreeStruct, DamagedFolderRecordsKeepWhatWasRead) {
  TestCatalogue c;
  // root with a, b, c; b's record has a wrong check.
  ByteWriter folders;
  folderRecord(folders, 3, "\\");
  folderRecord(folders, 0, "a");
  // Start of b's record, remembered so a byte inside it can be damaged.
  const size_t bAt = folders.size();
  folderRecord(folders, 0, "b");
  folderRecord(folders, 0, "c");
  std::vector<uint8_t> bytes = folders.take();
  // Offset 2 is the record's check (kCheck in the next test). Flipping one bit makes only b fail.
  bytes[bAt + 2] ^= 0x01;
  ByteWriter damaged;
  damaged.bytes(bytes);
  const int32_t offset = c.appendRaw(diskBlock(TDiskInfo{}, damaged));
  LoadTreeStruct(c.handle, c.trees, offset, 0);
  EXPECT_EQ(c.handle.DamageCounter, 1);
  EXPECT_EQ(lineNames(*c.trees.Current->FileCol), (Names{"a", "c"})) << "b alone is left out";
  // b was announced by the root but not read.
  EXPECT_EQ(c.trees.Current->UnreadFolders, 1) << "b";

  // Records that do not add up to their block: the tree is kept, the bytes behind it are damage.
  ByteWriter padded;
  folderRecord(padded, 1, "\\");
  folderRecord(padded, 0, "a");
  // One stray byte after the last record leaves the records short of their block's length.
  padded.u8(0);
  c.handle.DamageCounter = 0;
  LoadTreeStruct(c.handle, c.trees, c.appendRaw(diskBlock(TDiskInfo{}, padded)), 0);
  EXPECT_EQ(c.handle.DamageCounter, 1);
  EXPECT_EQ(lineNames(*c.trees.Current->FileCol), (Names{"a"}));
  // Both folders the root announced were read, so nothing is unread despite the damage.
  EXPECT_EQ(c.trees.Current->UnreadFolders, 0);

  // A root that names more subfolders than its block holds keeps those that are there.
  ByteWriter short_;
  // The root announces 65535 subfolders, far more than the two records that follow.
  folderRecord(short_, UINT16_MAX, "\\");
  folderRecord(short_, 0, "a");
  folderRecord(short_, 0, "b");
  c.handle.DamageCounter = 0;
  LoadTreeStruct(c.handle, c.trees, c.appendRaw(diskBlock(TDiskInfo{}, short_)), 0);
  EXPECT_EQ(c.handle.DamageCounter, 1);
  EXPECT_EQ(lineNames(*c.trees.Current->FileCol), (Names{"a", "b"}));
  // 65535 announced minus the two read.
  EXPECT_EQ(c.trees.Current->UnreadFolders, UINT16_MAX - 2);
}

// A record that fails its check, or a wrong name length that misplaces the record after it, is
// stepped over: that folder and the subfolders below it are left out, the rest of the block is
// read. Where no place makes the rest read (a second damage), the folders end at the first.
TEST(TreeStruct, ADamagedFolderRecordIsSteppedOver) {
  // root: apple (a1, a2), berry (b1), cherry; in the block's pre-order.
  const std::vector<std::pair<uint16_t, std::string_view>> tree = {
      {3, "\\"}, {2, "apple"}, {0, "a1"}, {0, "a2"}, {1, "berry"}, {0, "b1"}, {0, "cherry"}};
  // Start offset of each record in sound, indexed as in tree.
  std::vector<size_t> at;
  ByteWriter folders;
  for (const auto& [subDirs, name] : tree) {
    at.push_back(folders.size());
    folderRecord(folders, subDirs, name);
  }
  // Each case damages a copy of these intact bytes.
  const std::vector<uint8_t> sound = folders.take();
  // The record's check field sits two bytes in.
  constexpr size_t kCheck = 2;
  // The name-length byte is the last byte of the record's fixed part, just before the name.
  constexpr size_t kNameLength = kFolderRecordFixedSize - 1;
  struct Case {
    const char* what;
    std::vector<std::pair<size_t, uint8_t>> set;
    Names kept;
    int64_t unread;
  };
  const Case cases[] = {
      {"berry's check",
       {{at[4] + kCheck, 0x55}},
       {"\\apple", "\\apple\\a1", "\\apple\\a2", "\\cherry"},
       2},
      {"a2's check",
       {{at[3] + kCheck, 0x55}},
       {"\\apple", "\\apple\\a1", "\\berry", "\\berry\\b1", "\\cherry"},
       1},
      {"apple's name length longer",
       {{at[1] + kNameLength, 30}},
       {"\\berry", "\\berry\\b1", "\\cherry"},
       3},
      {"apple's name length shorter",
       {{at[1] + kNameLength, 2}},
       {"\\berry", "\\berry\\b1", "\\cherry"},
       3},
      {"two checks", {{at[2] + kCheck, 0x55}, {at[5] + kCheck, 0x55}}, {"\\apple"}, 4},
  };
  for (const Case& k : cases) {
    TestCatalogue c;
    std::vector<uint8_t> bytes = sound;
    // Each case overwrites single bytes at the offsets it names.
    for (const auto& [place, value] : k.set) bytes[place] = value;
    ByteWriter damaged;
    damaged.bytes(bytes);
    LoadTreeStruct(c.handle, c.trees, c.appendRaw(diskBlock(TDiskInfo{}, damaged)), 0);
    EXPECT_GT(c.handle.DamageCounter, 0) << k.what;
    Names kept;
    ForEachFolder(*c.trees.Current->Root, [&kept](const TDirCollection& node) {
      // The root is skipped; every other folder is listed by its full path in walk order.
      if (node.Parent != nullptr) kept.push_back(FullDirPath(node));
      return true;
    });
    EXPECT_EQ(kept, k.kept) << k.what;
    EXPECT_EQ(c.trees.Current->UnreadFolders, k.unread) << k.what;
  }
}

// A chain of folders as deep as its block makes it is read, saved, copied and freed whole,
// without a stack frame per level.
TEST(TreeStruct, DeepChainsReadAndSaveWhole) {
  // With one stack frame per level, 100000 levels would be deep enough to exhaust the stack.
  constexpr int kLevels = 100000;
  TestCatalogue c;
  ByteWriter deep;
  folderRecord(deep, 1, "\\");
  // Each "d" has one subfolder except the last, giving kLevels folders below the root.
  for (int level = 1; level < kLevels; ++level) folderRecord(deep, 1, "d");
  folderRecord(deep, 0, "d");
  LoadTreeStruct(c.handle, c.trees, c.appendRaw(diskBlock(TDiskInfo{}, deep)), 0);
  EXPECT_EQ(c.handle.DamageCounter, 0);
  const TDirCollection* n = c.trees.Current->Root.get();
  EXPECT_EQ(n->Totals.Folders, kLevels);
  int depth = 0;
  // Counts the steps down the chain's only child until a folder with no subfolders is reached.
  for (; n->Count() > 0; n = n->ItemAt(0)) ++depth;
  EXPECT_EQ(depth, kLevels);
  ASSERT_TRUE(SaveTreeStruct(c.handle, c.trees, false));
  // appendRaw added no key, so the first key is the one SaveTreeStruct just wrote.
  LoadTreeStruct(c.handle, c.trees, c.handle.keyTable().keys().Keys[0].Offset, 0);
  EXPECT_EQ(c.handle.DamageCounter, 0);
  EXPECT_EQ(c.trees.Current->Root->Totals.Folders, kLevels);
}

// A folder's own figures feed only the totals: sizes count as stored, negative ones too (a
// 32-bit writer summed them so); a count no writer can store (below 0, beyond the entries the
// file has room for) is taken as 0 and is damage. Neither ever keeps a folder from being read.
TEST(TreeStruct, FolderFiguresNeverDecideWhatIsRead) {
  TestCatalogue c;
  const struct {
    const char* Name;
    int32_t Count;
    int64_t Size;
    // The file count the loader ends up with for each folder.
    int32_t TakenCount;
    // Expected damage count; 3 means one for each of the three folders a, inner and b.
    int32_t Damage;
  } cases[] = {
      {"one sparse 32 TiB file", 1, int64_t{32} << 40, 1, 0},
      {"a negative sum of a 32-bit writer", 1, -1294967296, 1, 0},
      {"a count of 0 beside a list", 0, 10, 0, 0},
      {"a count beyond what the file can list", INT32_MAX / 4, 0, 0, 3},
      {"a negative count", -1, 5, 0, 3},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.Name);
    TDirData data;
    data.Attr = kAttrFolder;
    data.FileCount = k.Count;
    data.FilesSize = k.Size;
    ByteWriter folders;
    // Root with a (holding inner) and b, all three carrying the same figures from data.
    folderRecord(folders, 2, "\\");
    writeFolderRecord(folders, 1, data, "a");
    writeFolderRecord(folders, 0, data, "inner");
    writeFolderRecord(folders, 0, data, "b");
    c.handle.DamageCounter = 0;
    LoadTreeStruct(c.handle, c.trees, c.appendRaw(diskBlock(TDiskInfo{}, folders)), 0);
    const TDirTotals& totals = c.trees.Current->Root->Totals;
    EXPECT_EQ(c.handle.DamageCounter, k.Damage);
    EXPECT_EQ(totals.Folders, 3);
    // Each of the three folders adds its taken count and its size, so the totals are three times
    // each figure.
    EXPECT_EQ(totals.Files, 3 * k.TakenCount);
    EXPECT_EQ(totals.Size, 3 * k.Size);
    EXPECT_EQ(subDirNamed(*c.trees.Current->Root, "b")->Dir.Data.FileCount, k.TakenCount);
  }
}

TEST(TreeStruct, DamagedDiskBlockGivesAnEmptyTree) {
  TestCatalogue c;
  c.newDisk("Fine");
  const int32_t offset = c.saveDisk();
  // Bytes 4 to 7 of the head hold its check; zeros make the block fail as a disk block.
  c.patch(offset + 4, std::vector<uint8_t>{0, 0, 0, 0});
  // An offset 100 bytes past the file's end.
  const int32_t pastEnd = static_cast<int32_t>(c.handle.Stream.GetSize()) + 100;
  // A damaged block, an offset past the end and a negative offset must each yield the same empty
  // tree with one damage.
  for (const int32_t at : {offset, pastEnd, int32_t{-1}}) {
    c.handle.DamageCounter = 0;
    LoadTreeStruct(c.handle, c.trees, at, 0);
    ASSERT_TRUE(c.trees.Current) << at;
    EXPECT_EQ(c.handle.DamageCounter, 1) << at;
    EXPECT_EQ(GetDirPath(*c.trees.Current->Root).view(), "\\");
    EXPECT_EQ(c.trees.Current->CurDir, c.trees.Current->Root.get());
    EXPECT_EQ(c.trees.Current->FileCol->Count(), 0);
  }
  // The older loader throws instead of giving an empty tree.
  EXPECT_THROW(LoadOldTreeStruct(c.handle, c.trees, offset), EKstvDBaseStructException);
}

TEST(TreeStruct, DamagedFileListGivesEmptyOrPartialList) {
  TestCatalogue c;
  c.newDisk("Lists");
  TDirCollection holder(nullptr, 1, false);
  c.setFiles(holder, {{"one"}, {"two"}, {"three"}});
  const int32_t list = holder.Dir.Data.FileListOffset;
  // A file list is a 13-byte head, plus for each entry 20 fixed bytes and its name: 3 × 20 + 3 + 3
  // + 5 = 71 bytes after the head.
  const std::vector<uint8_t> good = c.bytesAt(list, 13 + 3 * 20 + 11);
  std::vector<uint8_t> padded = good;
  // One byte more than the head's length covers.
  padded.push_back(0);

  const struct {
    const char* what;
    std::vector<uint8_t> block;
    Names names;
    int32_t damage;
  } cases[] = {
      {"sound", good, {"one", "two", "three"}, 0},
      {"wrong kind", patched(good, 8, {1}), {}, 1},
      {"wrong check", patched(good, 4, {0, 0, 0, 0}), {}, 1},
      {"count beyond L", patched(good, 9, {200, 0, 0, 0}), {}, 1},
      {"negative count", patched(good, 9, {0xFF, 0xFF, 0xFF, 0xFF}), {}, 1},
      {"a count of 0 with entries behind it", patched(good, 9, {0, 0, 0, 0}), {}, 1},
      {"a count that leaves an entry over", patched(good, 9, {2, 0, 0, 0}), {"one", "two"}, 1},
      {"second name runs past L", patched(good, 13 + 20 + 3 + 19, {200}), {"one"}, 1},
      {"second extension longer than its field", patched(good, 13 + 20 + 3 + 14, {5}), {"one"}, 1},
      {"first name leaves too little for the entries after it",
       patched(good, 13 + 19, {40}),
       {},
       1},
      {"a byte behind the last entry",
       patched(padded, 0, {85, 0, 0, 0, 0xAA, 0xFF, 0xFF, 0xFF}),
       {"one", "two", "three"},
       1},
  };
  for (const auto& k : cases) {
    const int32_t at = c.appendRaw(k.block);
    c.handle.DamageCounter = 0;
    const auto lines = ReadFileList(c.handle.Stream, c.handle.DamageCounter, true, at);
    EXPECT_EQ(lineNames(*lines), k.names) << k.what;
    EXPECT_EQ(c.handle.DamageCounter, k.damage) << k.what;
  }
  // L past the end of the file, an offset past it, and a sound block where no block lies:
  // before the data area.
  const int32_t cut = c.appendRaw(std::span(good).first(good.size() - 1));
  // A sound list placed to end exactly at the start of the data area.
  const auto beforeData = static_cast<int32_t>(kDataAreaOffset - good.size());
  c.patch(beforeData, good);
  for (const int32_t at : {cut, cut + 1000, beforeData}) {
    c.handle.DamageCounter = 0;
    EXPECT_EQ(ReadFileList(c.handle.Stream, c.handle.DamageCounter, true, at)->Count(), 0);
    EXPECT_EQ(c.handle.DamageCounter, 1);
  }
}

TEST(TreeStruct, EmptyFileListIsThirteenBytes) {
  TestCatalogue c;
  TFileCollection none(1, 1);
  // WriteFileList adds the bytes it writes to this running size: 7 + 13.
  int64_t size = 7;
  c.handle.Stream.SeekToEnd();
  const auto at = static_cast<int32_t>(c.handle.Stream.GetPosition());
  WriteFileList(none, c.handle.Stream, size, true);
  EXPECT_EQ(size, 7 + 13);
  EXPECT_EQ(c.handle.Stream.GetSize(), static_cast<uint32_t>(at) + 13);
  const std::vector<uint8_t> b = c.bytesAt(at, 13);
  ByteReader r(b);
  // The head reads back as a list of zero entries.
  EXPECT_EQ(readFileListHead(r, 13), 0u);
}

TEST(TreeStruct, RewritingDetailsChangesOnlyTheirFirstBytes) {
  TestCatalogue c;
  c.newDisk("Before");
  // The volume label lies beyond the part RewriteDiskInfo writes, so it must keep this value.
  c.trees.Current->DiskInfo.VolumeLabel = "LABEL";
  const int32_t offset = c.saveDisk();
  const size_t blockSize = c.handle.Stream.GetSize() - static_cast<uint32_t>(offset);
  const std::vector<uint8_t> before = c.bytesAt(offset, blockSize);
  ASSERT_EQ(c.handle.keyTable().ReadDiskName(offset).view(), "Before");

  // Mode 1 loads the disk's details for the rewrite.
  LoadTreeStruct(c.handle, c.trees, offset, 1);
  c.trees.Current->DiskInfo.DiskName = "After";
  c.trees.Current->DiskInfo.Flags = kDiskDeleted;
  c.trees.Current->DiskInfo.VolumeLabel = "NOT WRITTEN";
  c.trees.Current->DiskInfo.PhysSize = 99;
  ASSERT_TRUE(RewriteDiskInfo(c.handle, c.trees, offset));

  const std::vector<uint8_t> after = c.bytesAt(offset, blockSize);
  // Only the head and the older disk-info part may differ. Everything past them must be unchanged.
  const size_t end = kBlockHeadSize + kOldDiskInfoSize;
  EXPECT_TRUE(std::equal(before.begin() + end, before.end(), after.begin() + end));
  EXPECT_EQ(c.handle.keyTable().ReadDiskName(offset).view(), "After");
  LoadTreeStruct(c.handle, c.trees, offset, 1);
  EXPECT_EQ(c.trees.Current->DiskInfo.Flags, kDiskDeleted);
  EXPECT_EQ(c.trees.Current->DiskInfo.VolumeLabel.view(), "LABEL");

  // A place that holds no disk block is never written over.
  const int32_t list = static_cast<int32_t>(c.handle.Stream.GetSize());
  c.handle.Stream.SeekToEnd();
  int64_t size = 0;
  WriteFileList(TFileCollection(1, 1), c.handle.Stream, size, true);
  EXPECT_THROW(RewriteDiskInfo(c.handle, c.trees, list), EKstvDBaseStructException);
  // The failed rewrite added nothing after the 13-byte list.
  EXPECT_EQ(c.handle.Stream.GetSize(), static_cast<uint32_t>(list) + 13);
}

TEST(TreeStruct, UniqueNamesTakeANumberedSuffix) {
  TestCatalogue c;
  // The longest name a ShortString holds, so a suffix must cut into it.
  const std::string longName(255, 'n');
  const struct {
    std::string name;
    bool unique;
    std::string saved;
  } cases[] = {
      {"Disk", true, "Disk"},          {"Disk", true, "Disk ~1"},
      {"disk", true, "disk ~2"},       {"Disk", false, "Disk"},
      {longName, true, longName},      {longName, true, longName.substr(0, 252) + " ~1"},
      {"Disk ~1", true, "Disk ~1 ~1"},
  };
  for (const auto& k : cases) {
    c.newDisk(k.name);
    const int32_t offset = c.saveDisk(k.unique);
    EXPECT_EQ(c.handle.keyTable().ReadDiskName(offset).view(), k.saved) << k.name;
    EXPECT_EQ(c.trees.Current->DiskInfo.DiskName.view(), k.saved);
  }
  // The key table was written with the disk: it survives a close without it.
  c.reopen();
  // All seven saves have keys after the reopen.
  EXPECT_EQ(c.handle.keyTable().keys().LiveCount, 7);
  EXPECT_FALSE(c.handle.keyTable().keysModified());
}

TEST(TreeStruct, SavedDiskIsNamedByItsBlockNotByAnEarlierLookUpThere) {
  TestCatalogue c;
  c.newDisk("A");
  c.saveDisk();
  // A key of a file cut short pointed at its end, where no block could be read.
  KeyTable& keys = c.handle.keyTable();
  const auto end = static_cast<int32_t>(c.handle.Stream.GetSize());
  // Nothing can be read at the file's end yet, so the key table reports the unreadable name.
  ASSERT_EQ(keys.ReadDiskName(end).view(), kUnreadableDiskName);
  c.newDisk("Z");
  // The new disk lands at exactly the offset looked up before.
  ASSERT_EQ(c.saveDisk(), end);
  std::vector<std::string> names;
  for (const TKeyEntry& key : keys.keys().Keys)
    names.push_back(keys.ReadDiskName(key.Offset).str());
  EXPECT_EQ(names, (std::vector<std::string>{"A", "Z"}));
}

TEST(TreeStruct, ReadOnlyHandleSavesAndRewritesNothing) {
  TestCatalogue c;
  c.newDisk("Kept");
  const int32_t offset = c.saveDisk();
  // Reopened read-only, the handle must refuse both saving and rewriting.
  c.reopen(true);
  ASSERT_TRUE(c.handle.ReadOnly);
  const uint32_t size = c.handle.Stream.GetSize();
  c.newDisk("New");
  EXPECT_FALSE(SaveTreeStruct(c.handle, c.trees, false));
  LoadTreeStruct(c.handle, c.trees, offset, 1);
  EXPECT_FALSE(RewriteDiskInfo(c.handle, c.trees, offset));
  EXPECT_EQ(c.handle.Stream.GetSize(), size);
}

TEST(TreeStruct, WriterRefusesWhatTheFormatCannotHold) {
  TestCatalogue c;
  TDirCollection& root = c.newDisk("Wide");
  // 65536 subfolders, one more than a 16-bit subfolder count can hold.
  root.SetCapacity(65536);
  char name[8];
  for (int i = 0; i < 65536; ++i) {
    std::snprintf(name, sizeof name, "%06d", i);
    TestCatalogue::addFolder(root, name);
  }
  const uint32_t size = c.handle.Stream.GetSize();
  EXPECT_THROW(SaveTreeStruct(c.handle, c.trees, false), EKstvNormalException);
  // The refused save leaves the file as it was and adds no key.
  EXPECT_EQ(c.handle.Stream.GetSize(), size);
  EXPECT_EQ(c.handle.keyTable().keys().count(), 0);
}

TEST(TreeStruct, PathsAndNames) {
  TDirCollection root(nullptr, 1, false);
  root.Dir.Name = "\\";
  // The collection passed to Add is owned by its parent from then on.
  TDirCollection* a = new TDirCollection(&root, 1, false);
  a->Dir.Name = "a";
  root.Add(a);
  TDirCollection* b = new TDirCollection(a, 1, false);
  b->Dir.Name = "b";
  b->Dir.Data.Ext = ".ext";
  a->Add(b);
  EXPECT_EQ(GetDirPath(*a).view(), "\\a");
  EXPECT_EQ(GetDirPath(*b).view(), "\\a\\b.ext");
  ShortString path;
  // The final true adds a trailing backslash.
  BuildDirPath(*b, path, 255, true);
  EXPECT_EQ(path.view(), "\\a\\b.ext\\");
  // A long path is cut to the names at its end that fit, behind "…\".
  a->Dir.Name = ShortString(std::string(252, 'x'));
  // A two-byte UTF-8 é, so the cut must keep whole characters.
  b->Dir.Name = "\xC3\xA9";
  // "\" + 252 x + "\" + é + ".ext\" is 261 bytes, over 255. Only the last name fits behind the
  // three-byte ellipsis and a backslash.
  BuildDirPath(*b, path, 255, true);
  EXPECT_EQ(path.view(), "\xE2\x80\xA6\\\xC3\xA9.ext\\");
  EXPECT_EQ(GetDirPath(*b).view(), "\xE2\x80\xA6\\\xC3\xA9.ext");
  // FullDirPath is not cut.
  EXPECT_EQ(FullDirPath(*b), "\\" + std::string(252, 'x') + "\\\xC3\xA9.ext");

  const struct {
    const char* name;
    const char* base;
    const char* ext;
  } splits[] = {
      {"a.txt", "a", ".txt"},   {"archive.tar.gz", "archive.tar", ".gz"},
      {"x.html", "x.html", ""}, {".bashrc", ".bashrc", ""},
      {"file.", "file", "."},   {"noext", "noext", ""},
      {".ab", "", ".ab"},       {"", "", ""},
  };
  for (const auto& k : splits) {
    ShortString name(k.name);
    // Every case overwrites this starting extension, including with an empty one.
    ExtensionString ext("old");
    SplitName(name, ext);
    EXPECT_EQ(name.view(), k.base) << k.name;
    EXPECT_EQ(ext.view(), k.ext) << k.name;
  }
}

TEST(TreeStruct, DiskDetailsWithoutTree) {
  TestCatalogue c;
  c.newDisk("Floppy disk");
  c.trees.Current->DiskInfo.VolumeLabel = "VOLUME";
  c.trees.Current->DiskInfo.Drive = 'a';
  const int32_t offset = c.saveDisk();
  ShortString name;
  ShortString label;
  ShortString path;
  // The name is cut to 6 characters, so "Floppy disk" gives "Floppy".
  ReadDiskDetails(c.handle, offset, name, 6, label, 255, path, 255);
  EXPECT_EQ(name.view(), "Floppy");
  EXPECT_EQ(label.view(), "VOLUME");
  EXPECT_EQ(path.view(), "A:") << "an empty scanned path shows the drive";

  TDirCollection holder(nullptr, 1, false);
  // An empty file list, so its offset points at a block that is not a disk block.
  c.setFiles(holder, {});
  EXPECT_THROW(
      ReadDiskDetails(c.handle, holder.Dir.Data.FileListOffset, name, 255, label, 255, path, 255),
      EKstvDBaseStructException);
}

}  // namespace
}  // namespace vellomar
