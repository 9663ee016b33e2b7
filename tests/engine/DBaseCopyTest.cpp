/*
 * Tests of CompressDBase and CopyDescription, which copy disks from one open catalogue into
 * another. Compress takes every live disk. Export takes the selected disks, or else the current
 * one. Import may rename a disk whose name clashes. Each test builds a source TestCatalogue,
 * copies it into a target, then reloads or reopens the target to check names, descriptions, folder
 * totals, file size and the damage a full walk finds. Cancelling is driven by two global counters:
 * a test zeroes abortCalls, sets abortAfterCalls and installs abortOnCall or progressAbortOnCall,
 * so the poll with that number cancels the copy.
 */
#include "engine/UDBaseCopy.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/UDBase.h"
#include "engine/UDBaseLayout.h"
#include "engine/UDescriptions.h"
#include "engine/UDiskWalk.h"
#include "engine/UFileListBlock.h"
#include "engine/UFileLists.h"
#include "engine/UTreeRead.h"
#include "engine/UTreeStruct.h"
#include "engine/api/UApiGlobals.h"
#include "engine/api/UCallbacks.h"
#include "tests/support/CatalogueBuilder.h"
#include "tests/support/SearchCatalogue.h"

namespace vellomar {
namespace {

using testing::addDescription;
using testing::liveDiskNames;
using testing::TestCatalogue;
using Texts = std::vector<std::string>;

// The poll number at which the abort helpers ask for a cancel; 1 cancels at the very first poll.
int abortAfterCalls;
// Polls counted so far; each test that cancels sets it back to 0 before its copy.
int abortCalls;

// Counts one poll and reports a cancel only when the count equals abortAfterCalls. With
// abortAfterCalls 1, the first poll returns true and every later one returns false.
bool abortOnCall() {
  return ++abortCalls == abortAfterCalls;
}

// The same poll in the shape of a progress callback; it only ever sets abort to true and never
// clears a cancel set before.
void progressAbortOnCall(bool& abort) {
  if (abortOnCall()) abort = true;
}

// The full text of each line's description in the current folder of the loaded disk, "-" for
// none.
Texts descriptionsOf(TestCatalogue& c) {
  Texts texts;
  for (const TOneFile* line : c.trees.Current->FileCol->Items()) {
    std::string text;
    // One entry per line, in the folder's list order; a false return from ReadFullDesc gives "-"
    // for that line.
    texts.push_back(ReadFullDesc(c.handle, line->Data.DescOffset, text) ? text : "-");
  }
  return texts;
}

void loadDisk(TestCatalogue& c, int32_t index) {
  // Indexes the key table directly, so in a target holding A and C, index 1 loads C.
  LoadTreeStruct(c.handle, c.trees, c.handle.keyTable().keys().Keys[index].Offset, 0);
}

// A full walk of every live disk; the damage it met.
int32_t walkDamage(TestCatalogue& c) {
  // With no disk selected, the walk of the disks not selected covers every live disk. The result
  // is the handle's counter after the walk, so any damage counted earlier on the same handle is
  // included.
  IterateDisks(c.handle, c.trees, kWalkNotSelectedDisks, kWalkMeasure);
  return c.handle.DamageCounter;
}

class DBaseCopy : public ::testing::Test {
 protected:
  // Callbacks are global, so resetting them here keeps an abort poll set by one test out of the
  // next.
  void TearDown() override { ResetCallbacks(); }

  // Disk "A": root described, files one.txt (its description edited twice) and two.txt, an
  // archive folder z.zip; disk "B" deleted; disk "C": a folder "sub" with a described file.
  void threeDisks() {
    // The first text of one.txt is written but no line points at it, so a copy that follows the
    // lines' pointers leaves it behind.
    const int32_t rootDesc = addDescription(source, "the root");
    addDescription(source, "first text of one");
    const int32_t oneDesc = addDescription(source, "second text of one");
    TDirCollection& a = source.newDisk("A");
    a.Dir.Data.DescOffset = rootDesc;
    TestCatalogue::addFolder(a, "z.zip", kAttrFolder | kAttrArchiveFolder, 300);
    source.setFiles(a, {{"one.txt", 10, 0, 0, oneDesc}, {"two.txt", 20}});
    a.Dir.Data.FileCount = 7;  // disagrees with the list
    source.saveDisk();
    source.newDisk("B");
    source.saveDisk();
    TDirCollection& c = source.newDisk("C");
    TDirCollection& sub = TestCatalogue::addFolder(c, "sub");
    const int32_t deep = addDescription(source, "deep text");
    source.setFiles(sub, {{"deep.txt", 1, 0, 0, deep}});
    source.saveDisk();
    // Keys are A, B, C here, so index 1 deletes B; clearing Current leaves no tree loaded before
    // the copy.
    source.handle.keyTable().MoveKeyToDeleted(1);
    source.trees.Current.reset();
  }

  // The three flags go straight to CompressDBase as allDisks, uniqueNames and copyOptions.
  bool copy(bool allDisks, bool uniqueNames, bool copyOptions) {
    return CompressDBase(source.handle, source.trees, target.handle, target.trees, allDisks,
                         uniqueNames, copyOptions);
  }

  TestCatalogue source;
  TestCatalogue target;
};

TEST_F(DBaseCopy, CompressKeepsLiveDisksAndTheirLastDescriptionsInLessSpace) {
  threeDisks();
  // Set on the source so the copied options show up in the target, whose freshly created options
  // have it off.
  source.handle.LocalOptions.ShowDeleted = true;
  ASSERT_TRUE(copy(true, false, true));
  EXPECT_EQ(liveDiskNames(target.handle), (Texts{"A", "C"}));
  // The source's disk counter records the two live disks copied; the deleted B is not counted.
  EXPECT_EQ(source.handle.Search.Counters.Disks, 2);
  EXPECT_TRUE(target.handle.LocalOptions.ShowDeleted);
  // Both catalogues end the copy with no tree loaded.
  EXPECT_FALSE(source.trees.Current);
  EXPECT_FALSE(target.trees.Current);
  target.reopen();
  // Smaller, because the deleted disk B and the superseded first text of one.txt are not copied.
  EXPECT_LT(target.handle.Stream.GetSize(), source.handle.Stream.GetSize());

  loadDisk(target, 0);
  TTreeStruct& a = *target.trees.Current;
  std::string rootText;
  EXPECT_TRUE(ReadFullDesc(target.handle, a.Root->Dir.Data.DescOffset, rootText));
  EXPECT_EQ(rootText, "the root");
  EXPECT_EQ(testing::lineNames(*a.FileCol), (Texts{"z.zip", "one.txt", "two.txt"}));
  // z.zip has no description, and one.txt keeps only its last text.
  EXPECT_EQ(descriptionsOf(target), (Texts{"-", "second text of one", "-"}));
  // The count follows the list, with the archive folder as one file of its size.
  EXPECT_EQ(a.Root->Dir.Data.FileCount, 3);
  EXPECT_EQ(a.Root->Dir.Data.FilesSize, 10 + 20 + 300);

  loadDisk(target, 1);
  TTreeStruct& c = *target.trees.Current;
  c.CurDir = testing::subDirNamed(*c.Root, "sub");
  ASSERT_NE(c.CurDir, nullptr);
  // Fills FileCol from CurDir, the sub folder, so descriptionsOf reads that folder's lines.
  LoadFileCol(c, 2);
  EXPECT_EQ(descriptionsOf(target), (Texts{"deep text"}));
  // The copied lists and descriptions pass a full walk with no damage counted.
  EXPECT_EQ(walkDamage(target), 0);
}

// A scan writes no list for a folder without files; the copy gives every folder its own, so a
// compress with nothing to drop grows the file by one empty list per such folder.
TEST_F(DBaseCopy, CompressGivesEveryFolderWithoutAListAnEmptyOne) {
  TDirCollection& root = source.newDisk("A");
  source.setFiles(root, {{"one.txt", 1}});
  TestCatalogue::addFolder(root, "empty");
  TestCatalogue::addFolder(TestCatalogue::addFolder(root, "also empty"), "and below");
  source.saveDisk();
  source.trees.Current.reset();
  ASSERT_TRUE(copy(true, false, true));
  // Three folders lack a list here: empty, also empty and and below. Nothing else is dropped, so
  // the file grows by exactly three fixed-size empty lists.
  EXPECT_EQ(target.handle.Stream.GetSize(),
            source.handle.Stream.GetSize() + 3 * kFileListFixedSize);
  loadDisk(target, 0);
  const TDirCollection& copied = *target.trees.Current->Root;
  for (const TDirCollection* folder :
       {testing::subDirNamed(copied, "empty"), testing::subDirNamed(copied, "also empty")}) {
    ASSERT_NE(folder, nullptr);
    // A zero offset stands for no list, so each folder now points at a list of its own.
    EXPECT_NE(folder->Dir.Data.FileListOffset, 0);
  }
}

TEST_F(DBaseCopy, ExportTakesTheSelectedDisksElseTheCurrentOne) {
  threeDisks();
  KeyTable& keys = source.handle.keyTable();
  // Nothing is selected, so the export falls back to the current disk; index 1 is C once B is
  // deleted.
  keys.keys().CurrentIndex = 1;  // C
  ASSERT_TRUE(copy(false, false, false));
  EXPECT_EQ(liveDiskNames(target.handle), (Texts{"C"}));

  TestCatalogue second;
  // The selection persists on the source, so from here only A is taken, whatever disk is current.
  keys.keys().Keys[0].Flags |= kKeySelected;  // A
  ASSERT_TRUE(
      CompressDBase(source.handle, source.trees, second.handle, second.trees, false, false, false));
  EXPECT_EQ(liveDiskNames(second.handle), (Texts{"A"}));
  // Closed as a read-only export, the copy opens read-only from then on.
  second.reopen(true);
  EXPECT_TRUE(second.handle.ReadOnly);
  // The header itself carries the export mark, so the header check sees it without opening the
  // file.
  EXPECT_EQ(CheckDBaseHeader(second.path()), HeaderStatus::kReadOnlyExport);
  EXPECT_EQ(liveDiskNames(second.handle), (Texts{"A"}));
}

TEST_F(DBaseCopy, ImportWithUniqueNamesSuffixesAClash) {
  // The target already holds a live disk named C before the import.
  target.newDisk("C");
  target.saveDisk();
  threeDisks();
  ASSERT_TRUE(copy(true, true, false));
  // The imported C clashes and becomes "C ~1", while A has no clash and keeps its name.
  EXPECT_EQ(liveDiskNames(target.handle), (Texts{"A", "C", "C ~1"}));
  // A read-only target refuses the first disk.
  target.reopen(true);
  EXPECT_FALSE(copy(true, true, false));
}

TEST_F(DBaseCopy, RecountKeepsTheExactTotalOfFilesPastFourGibibytes) {
  // 5 GiB, more than 32 bits hold, so the root total only comes out right if it is summed in 64
  // bits.
  constexpr uint64_t kBig = 5ull << 30;
  TDirCollection& root = source.newDisk("A");
  source.setFiles(root, {{"big.iso", kBig}, {"small.txt", 10}});
  TDirCollection& sub = TestCatalogue::addFolder(root, "sub");
  source.setFiles(sub, {{"a.txt", 1}});
  sub.Dir.Data.FilesSize = 99;  // disagrees with the list, which has no saturated size
  source.saveDisk();
  source.trees.Current.reset();
  ASSERT_TRUE(copy(true, false, false));
  loadDisk(target, 0);
  TTreeStruct& a = *target.trees.Current;
  // The root total counts its own files only, 5 GiB plus 10; the file in sub is not added.
  EXPECT_EQ(a.Root->Dir.Data.FilesSize, static_cast<int64_t>(kBig + 10));
  // The recount replaces the stored 99 with the list's real total of 1.
  EXPECT_EQ(testing::subDirNamed(*a.Root, "sub")->Dir.Data.FilesSize, 1);
}

TEST_F(DBaseCopy, CancelInsideATreeSavesNothingOfThatDisk) {
  // Runs once with the global abort callback and once with the source's progress callback.
  struct Case {
    bool global;
  };
  for (const Case k : {Case{true}, Case{false}}) {
    TestCatalogue from;
    TestCatalogue into;
    from.setFiles(from.newDisk("Small"), {{"s.txt"}});
    from.saveDisk();
    TDirCollection& big = from.newDisk("Big");
    TestCatalogue::addFolder(big, "later");
    const int32_t desc = addDescription(from, "described");
    // 1200 lines sharing one description, enough to reach a poll inside this disk's tree.
    from.setFiles(big, std::vector<testing::FileSpec>(1200, {"f.txt", 1, 0, 0, desc}));
    from.saveDisk();
    from.trees.Current.reset();
    // Big sorts first: the first poll comes at its 1000th file.
    abortCalls = 0;
    abortAfterCalls = 1;
    if (k.global) {
      // Only the last argument, the abort poll, is given; the others are null.
      SetCallbacks(nullptr, nullptr, nullptr, nullptr, nullptr, abortOnCall);
    } else {
      from.handle.Search.Progress = progressAbortOnCall;
    }
    // The cancel comes inside Big's tree, so the copy returns false.
    EXPECT_FALSE(
        CompressDBase(from.handle, from.trees, into.handle, into.trees, true, false, false));
    // Reset before the checks, so nothing later in this loop reaches the abort poll.
    ResetCallbacks();
    // Not even Small is saved: Big comes first, and its cancel ends the whole copy.
    EXPECT_EQ(liveDiskNames(into.handle), Texts{}) << "global " << k.global;
    EXPECT_FALSE(into.trees.Current);
    into.reopen();
    // A cancelled copy still leaves a target file in which a full walk finds no damage.
    EXPECT_EQ(walkDamage(into), 0);
  }
}

TEST_F(DBaseCopy, CancelBetweenDisksKeepsTheDisksSaved) {
  threeDisks();
  abortCalls = 0;
  abortAfterCalls = 1;
  // A is too small to poll inside its tree, so the first poll comes after A is saved and cancels
  // before C.
  source.handle.Search.Progress = progressAbortOnCall;
  EXPECT_FALSE(copy(true, false, false));
  EXPECT_EQ(liveDiskNames(target.handle), (Texts{"A"}));
}

TEST_F(DBaseCopy, DamagedDescriptionsAreDroppedAndCounted) {
  const std::vector<uint8_t> longerThanFile = {0xFF, 0xFF, 0, 0, 0, 0, 0xFF, 0xFF,
                                               12,   0,    0, 0, 0, 0, 0};
  struct Case {
    const char* fault;
    int32_t offset;  // 0: the block appended below
    std::vector<uint8_t> block;
  };
  // Two faulty blocks written into the source, and two offsets that point at no place the file
  // holds. Every case must return 0, count one damage and write nothing.
  const Case cases[] = {
      {"length past the end", 0, longerThanFile},
      {"wrong kind", 0,
       testing::patched(longerThanFile, 0, {20, 0, 0, 0, 0xEB, 0xFF, 0xFF, 0xFF, 2})},
      {"negative offset", -5, {}},
      {"past the end", 0x7FFFFF00, {}},
  };
  for (const Case& k : cases) {
    TestCatalogue from;
    TestCatalogue into;
    // With an empty block, the case's own offset is used as it stands; otherwise the block is
    // appended and its offset is used.
    const int32_t offset = k.block.empty() ? k.offset : from.appendRaw(k.block);
    from.setFiles(from.newDisk("D"), {{"x.txt", 1, 0, 0, offset}});
    from.saveDisk();
    // The target's size beforehand, to show that a refused description adds nothing.
    const uint32_t before = into.handle.Stream.GetSize();
    // 0 is the offset that gives the copied line no description.
    EXPECT_EQ(CopyDescription(from.handle, into.handle, offset), 0) << k.fault;
    EXPECT_EQ(from.handle.DamageCounter, 1) << k.fault;
    EXPECT_EQ(into.handle.Stream.GetSize(), before) << k.fault;
  }
}

// A file list is copied as its bytes only once they are checked: a damaged entry ends the
// copied list, a damaged head leaves it empty, and the copy is a sound block either way.
TEST_F(DBaseCopy, DamagedFileListGivesASoundListOfTheEntriesBeforeTheDamage) {
  struct Case {
    const char* fault;
    int32_t at;  // behind the list's start
    Texts names;
    Texts descriptions;
  };
  const Case cases[] = {
      {"second name runs past the block", 13 + 21 + 19, {"a.txt"}, {"text of a"}},
      {"wrong check in the head", 4, {}, {}},
  };
  for (const Case& k : cases) {
    TestCatalogue from;
    TestCatalogue into;
    const int32_t desc = addDescription(from, "text of a");
    TDirCollection& sub = TestCatalogue::addFolder(from.newDisk("D"), "sub");
    from.setFiles(sub, {{"a.txt", 1, 0, 0, desc}, {"b.txt", 2}, {"c.txt", 3}});
    const int32_t list = sub.Dir.Data.FileListOffset;
    from.saveDisk();
    // Writes the single byte 200 at the case's place after the disk is saved, so the damage lives
    // only in the file.
    from.patch(list + k.at, std::vector<uint8_t>{200});
    // The copy still succeeds; the damage is counted on the source rather than raised.
    ASSERT_TRUE(CompressDBase(from.handle, from.trees, into.handle, into.trees, true, false, false))
        << k.fault;
    EXPECT_EQ(from.handle.DamageCounter, 1) << k.fault;
    into.reopen();
    loadDisk(into, 0);
    TTreeStruct& tree = *into.trees.Current;
    tree.CurDir = testing::subDirNamed(*tree.Root, "sub");
    ASSERT_NE(tree.CurDir, nullptr) << k.fault;
    LoadFileCol(tree, 2);
    EXPECT_EQ(testing::lineNames(*tree.FileCol), k.names) << k.fault;
    EXPECT_EQ(descriptionsOf(into), k.descriptions) << k.fault;
    // The copied folder's count follows the entries kept, not the three the source listed.
    EXPECT_EQ(tree.CurDir->Dir.Data.FileCount, static_cast<int32_t>(k.names.size())) << k.fault;
    EXPECT_EQ(walkDamage(into), 0) << k.fault;
  }
}

TEST_F(DBaseCopy, ACopyIntoItselfIsRefusedBeforeAnyWrite) {
  threeDisks();
  const uint32_t size = source.handle.Stream.GetSize();
  // Copying a handle into itself throws before anything is written.
  EXPECT_THROW(
      CompressDBase(source.handle, source.trees, source.handle, source.trees, true, false, false),
      EKstvNormalException);
  EXPECT_EQ(source.handle.Stream.GetSize(), size);
  EXPECT_EQ(liveDiskNames(source.handle), (Texts{"A", "C"}));
}

TEST_F(DBaseCopy, RepairOfASmashedKeyTableGetsEveryLiveDiskBack) {
  threeDisks();
  // A deleted disk as the API leaves it: flagged in its block and named with its number.
  source.newDisk("old [1]");
  source.trees.Current->DiskInfo.Flags = kDiskDeleted;
  source.saveDisk();
  // The new disk's key is moved to the deleted ones as well, as B's was.
  source.handle.keyTable().MoveKeyToDeleted(2);
  const std::string path = source.path();
  // Closed so the raw bytes can be overwritten from outside.
  CloseDBaseFile(source.handle, false);
  {
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(static_cast<std::streamoff>(kKeyFieldOffset));
    // 600 copies of one byte value wipe out the key table from its start.
    const std::string smash(600, '\xA5');
    file.write(smash.data(), static_cast<std::streamsize>(smash.size()));
  }
  // The damaged file's bytes, kept to show later that the repair only read them.
  const std::string smashed = vellomar::test::contentOf(path);
  // Opening with true repairs: the keys are rebuilt from the disk blocks and the file is opened
  // read-only.
  OpenDBaseFile(source.handle, path, true);
  ASSERT_TRUE(copy(true, false, true));
  // B was dropped from the key table only; its block still names a live disk.
  EXPECT_EQ(liveDiskNames(target.handle), (Texts{"A", "B", "C"}));
  // A, B and C are found and copied; "old [1]" is flagged deleted in its block and stays out.
  EXPECT_EQ(source.handle.Search.Counters.Disks, 3);
  CloseDBaseFile(source.handle, false);
  EXPECT_EQ(vellomar::test::contentOf(path), smashed) << "the damaged source is only read";
  target.reopen();
  EXPECT_EQ(walkDamage(target), 0);
}

}  // namespace
}  // namespace vellomar
