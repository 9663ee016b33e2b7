/*
 * Checks IterateDisks, which walks the disks of a catalogue in one of three scopes and one of
 * three modes, and SearchFreeSpace. In export mode the walk calls begin and end callbacks for the
 * database, each disk and each folder and a callback for each file line, and the callbacks read
 * the engine's global records; print mode calls the print callbacks, and measure mode only counts.
 * The callbacks here append to a global trace, so tests compare walk order as text, along with
 * Search.Counters and the loaded tree afterwards.
 */
#include "engine/UDiskWalk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/UDBase.h"
#include "engine/UFileLists.h"
#include "engine/UFolderPaths.h"
#include "engine/UTreeRead.h"
#include "engine/UTreeStruct.h"
#include "engine/api/UApiGlobals.h"
#include "engine/api/UApiTypes.h"
#include "tests/support/CatalogueBuilder.h"
#include "tests/support/SearchCatalogue.h"

namespace vellomar {
namespace {

using testing::TestCatalogue;
using Texts = std::vector<std::string>;

// Shared with the callbacks, which take no captures; SetUp clears trace and progressCalls for each
// test.
Texts trace;
int progressCalls;

void record(const std::string& line) {
  trace.push_back(line);
}

// Begin lines end in "+" and end lines are "-", so a trace shows each begin paired with its end; a
// folder's Path and Name are joined here by "|".
void installExportTrace(SearchState& s) {
  s.Export = makeExportCallbacks(
      [] { record("db+ " + DatabaseData.Name + " " + std::to_string(DatabaseData.DiskCount)); },
      [] { record("db-"); }, [] { record("disk+ " + DiskData.DiskName); }, [] { record("disk-"); },
      [] { record("folder+ " + FolderData.Path + "|" + FolderData.Name); },
      [] { record("folder-"); },
      [] { record("file " + FileData.Name.str() + std::string(FileData.Data.Ext.view())); });
}

// Print records disk names, folder paths and file names; the fourth callback stays null.
void installPrintTrace(SearchState& s) {
  s.Print =
      makePrintCallbacks([](const ShortString& name) { record("disk " + name.str()); },
                         [](const ShortString& path) { record("folder " + path.str()); },
                         [](const TOneFile& line) { record("file " + line.Name.str()); }, nullptr);
}

class DiskWalk : public ::testing::Test {
 protected:
  void SetUp() override {
    trace.clear();
    progressCalls = 0;
  }

  // Disk A: \ {one.txt, x\ {two.txt}}; disk B: \ {three.txt}.
  void twoDisks() {
    TDirCollection& a = c.newDisk("A");
    TDirCollection& x = TestCatalogue::addFolder(a, "x");
    c.setFiles(a, {{"one.txt"}});
    c.setFiles(x, {{"two.txt"}});
    c.saveDisk();
    c.setFiles(c.newDisk("B"), {{"three.txt"}});
    c.saveDisk();
  }

  TestCatalogue c;
};

TEST_F(DiskWalk, ExportCallsComeInPairsInWalkOrder) {
  twoDisks();
  installExportTrace(c.handle.Search);
  IterateDisks(c.handle, c.trees, kWalkNotSelectedDisks, kWalkExport);
  // Within a folder the line of subfolder x comes before one.txt, and x is entered only after its
  // parent folder has ended.
  EXPECT_EQ(trace, (Texts{"db+ catalogue.kvd 2", "disk+ A", "folder+ \\|", "file x", "file one.txt",
                          "folder-", "folder+ \\|x", "file two.txt", "folder-", "disk-", "disk+ B",
                          "folder+ \\|", "file three.txt", "folder-", "disk-", "db-"}));
  EXPECT_EQ(c.handle.Search.Counters.Disks, 2);
  // Three folders: the root of each disk and x.
  EXPECT_EQ(c.handle.Search.Counters.Folders, 3);
  // The walk unloads the tree it loaded, leaving no current one.
  EXPECT_FALSE(c.trees.Current);
  EXPECT_EQ(c.handle.DamageCounter, 0);
}

// A "/" belongs to a name (a Linux name's backslash); a folder deeper than 255 bytes of path is
// named by the tail of its path.
TEST_F(DiskWalk, FolderRecordsSplitAtTheLastBackslashOfTheirShownPath) {
  // The path of end's folder is 1 + 13 + 4 × 81 = 338 bytes with its final backslash, past 255.
  TDirCollection* node = &TestCatalogue::addFolder(c.newDisk("Deep"), "dir/with/back");
  const std::string long80(80, 'p');
  for (int level = 0; level < 4; ++level) node = &TestCatalogue::addFolder(*node, long80);
  TestCatalogue::addFolder(*node, "end");
  c.saveDisk();
  installExportTrace(c.handle.Search);
  IterateDisks(c.handle, c.trees, kWalkNotSelectedDisks, kWalkExport);
  // The cut marker's 3 bytes, a backslash and three 81-byte names make 247 bytes, and "end" brings
  // it to 250; a fourth name would pass 255.
  const std::string cut = "\xE2\x80\xA6\\" + long80 + "\\" + long80 + "\\" + long80 + "\\";
  Texts folders;
  for (const std::string& line : trace) {
    if (line.starts_with("folder+")) folders.push_back(line);
  }
  // Root, dir/with/back, the four long folders and end make seven.
  ASSERT_EQ(folders.size(), 7u);
  EXPECT_EQ(folders[1], "folder+ \\|dir/with/back");
  EXPECT_EQ(folders[6], "folder+ " + cut + "|end");
}

// Each folder's path is carried down the walk, not built again from the root: the path text
// built grows with the folders, where rebuilding it would grow with the square of the depth.
TEST_F(DiskWalk, DeepChainBuildsEachFolderPathOnce) {
  constexpr int kDepth = 20000;
  const std::string name = "level";
  TDirCollection* node = &c.newDisk("Chain");
  for (int level = 0; level < kDepth; ++level) node = &TestCatalogue::addFolder(*node, name);
  c.setFiles(*node, {{"bottom.txt"}});
  c.saveDisk();
  // One backslash plus "\level" for each level: 1 + 20000 × 6 = 120001 bytes; the walk may build
  // at most twice that.
  const uint64_t linear = 1 + uint64_t{kDepth} * (name.size() + 1);
  // The expected path starts with the cut marker and takes "\level" while the whole still fits
  // ShortString::kMaxLength.
  std::string deepest = "\xE2\x80\xA6";
  while (deepest.size() + name.size() + 1 <= ShortString::kMaxLength) deepest += "\\" + name;
  // The deepest folder's trace line in each mode, its path cut to its tail.
  const std::pair<int32_t, std::string> modes[] = {
      {kWalkExport, "folder+ " + deepest.substr(0, deepest.size() - name.size()) + "|" + name},
      {kWalkPrint, "folder " + deepest},
  };
  installExportTrace(c.handle.Search);
  installPrintTrace(c.handle.Search);
  for (const auto& [mode, deepestLine] : modes) {
    trace.clear();
    const uint64_t before = DirPathTextBuilt();
    IterateDisks(c.handle, c.trees, kWalkNotSelectedDisks, mode);
    EXPECT_LE(DirPathTextBuilt() - before, 2 * linear) << mode;
    // 20001 folders: the root and every level.
    EXPECT_EQ(c.handle.Search.Counters.Folders, kDepth + 1) << mode;
    // The mode's word, "folder+ " or "folder ", picks out its folder lines; the last of them
    // belongs to the deepest folder.
    const std::string word = deepestLine.substr(0, deepestLine.find(' ') + 1);
    const auto last = std::find_if(trace.rbegin(), trace.rend(), [&word](const std::string& line) {
      return line.starts_with(word);
    });
    ASSERT_NE(last, trace.rend());
    EXPECT_EQ(*last, deepestLine) << mode;
  }
}

TEST_F(DiskWalk, EmptyDatabaseGivesOnlyTheDatabaseCallsAndNoFreeSpace) {
  installExportTrace(c.handle.Search);
  IterateDisks(c.handle, c.trees, kWalkNotSelectedDisks, kWalkExport);
  // An empty catalogue reports a disk count of 0.
  EXPECT_EQ(trace, (Texts{"db+ catalogue.kvd 0", "db-"}));
  SearchFreeSpace(c.handle, c.trees);
  EXPECT_EQ(c.handle.Search.Found.Count(), 0);
}

TEST_F(DiskWalk, AbortInsideAFolderStillEndsWhatBegan) {
  TDirCollection& root = c.newDisk("Big");
  TestCatalogue::addFolder(root, "sub");
  c.setFiles(root, std::vector<testing::FileSpec>(150, {"f.txt"}));
  c.saveDisk();
  c.setFiles(c.newDisk("Next"), {{"n.txt"}});
  c.saveDisk();
  installExportTrace(c.handle.Search);
  // Progress asks to abort on every call.
  c.handle.Search.Progress = [](bool& abort) { abort = true; };
  IterateDisks(c.handle, c.trees, kWalkNotSelectedDisks, kWalkExport);
  // The 100th line stops the walk: the subfolder and the next disk are never entered.
  ASSERT_GE(trace.size(), 5u);
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "file f.txt"), 99);
  // Even after the abort, the folder, disk and database that began are ended, in that order.
  EXPECT_EQ(Texts(trace.end() - 3, trace.end()), (Texts{"folder-", "disk-", "db-"}));
  // Only the root of the first disk is begun.
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "folder+ \\|"), 1);
  EXPECT_EQ(c.handle.Search.Counters.Disks, 1);
}

TEST_F(DiskWalk, ParentLineCountsButIsNeverPrintedOrExported) {
  twoDisks();
  installPrintTrace(c.handle.Search);
  // CurrentIndex 0 makes disk A the one kWalkCurrentDisk walks; print shows file names without
  // their extension.
  c.handle.keyTable().keys().CurrentIndex = 0;
  IterateDisks(c.handle, c.trees, kWalkCurrentDisk, kWalkPrint);
  EXPECT_EQ(trace, (Texts{"disk A", "folder \\", "file x", "file one", "folder \\x", "file two"}));
  // Lines x, one, "..", two; the longest name is "one" or "two".
  EXPECT_EQ(c.handle.Search.Counters.Files, 4);
  EXPECT_EQ(c.handle.Search.Counters.LongestName, 3);
  // 1 + 3 + 2 + 3 = 9 for x, one, .. and two, each name measured without its extension.
  EXPECT_EQ(c.handle.Search.Counters.TotalNameLength, 1 + 3 + 2 + 3);
}

TEST_F(DiskWalk, MeasureGivesTheWidestName) {
  twoDisks();
  IterateDisks(c.handle, c.trees, kWalkNotSelectedDisks, kWalkMeasure);
  // Without a Measure callback a name's width is its length, so the widest equals the longest; a
  // callback doubling each width makes it 10.
  EXPECT_EQ(c.handle.Search.Counters.WidestName, c.handle.Search.Counters.LongestName);
  EXPECT_EQ(c.handle.Search.Counters.LongestName, 5);  // "three"
  c.handle.Search.Print.Measure = [](const ShortString&, int32_t& width) { width *= 2; };
  IterateDisks(c.handle, c.trees, kWalkNotSelectedDisks, kWalkMeasure);
  EXPECT_EQ(c.handle.Search.Counters.WidestName, 10);
}

TEST_F(DiskWalk, CurrentFolderScopeWalksTheSubtreeAndComesBack) {
  twoDisks();
  c.trees.Current.reset();
  // The current-folder scope needs a loaded tree; without one the walk throws.
  EXPECT_THROW(IterateDisks(c.handle, c.trees, kWalkCurrentFolder, kWalkPrint),
               EKstvFatalException);
  c.handle.keyTable().keys().CurrentIndex = 0;
  LoadTreeStruct(c.handle, c.trees, c.handle.keyTable().keys().Keys[0].Offset, 0);
  TTreeStruct& tree = *c.trees.Current;
  TDirCollection* x = testing::subDirNamed(*tree.Root, "x");
  ASSERT_NE(x, nullptr);
  tree.CurDir = x;
  LoadFileCol(tree, 0);
  installPrintTrace(c.handle.Search);
  // Walks only the subtree of tree's CurDir, and gives the tree back as it found it: the same
  // object, the same CurDir and its file list reloaded.
  IterateDisks(c.handle, c.trees, kWalkCurrentFolder, kWalkPrint);
  EXPECT_EQ(trace, (Texts{"disk A", "folder \\x", "file two"}));
  ASSERT_EQ(c.trees.Current.get(), &tree);
  EXPECT_EQ(tree.CurDir, x);
  EXPECT_EQ(testing::lineNames(*tree.FileCol), (Texts{"..", "two.txt"}));
}

TEST_F(DiskWalk, ScopeNoneOfTheThreeWalksNoDisk) {
  twoDisks();
  // Scope 0 holds none of the three scope flags.
  IterateDisks(c.handle, c.trees, 0, kWalkMeasure);
  EXPECT_EQ(c.handle.Search.Counters.Disks, 0);
}

TEST_F(DiskWalk, FreeSpaceListsEveryLiveDiskAndReportsEveryKthDisk) {
  for (int i = 0; i < 45; ++i) {
    c.newDisk("disk" + std::to_string(100 + i));
    // FreeKB becomes each found item's DateTime and DiskSizeKB its Size, as disk144 shows with 44
    // and 1044.
    c.trees.Current->DiskInfo.FreeKB = i;
    c.trees.Current->DiskInfo.DiskSizeKB = 1000 + i;
    c.saveDisk();
  }
  c.handle.Search.Progress = [](bool&) { ++progressCalls; };
  SearchFreeSpace(c.handle, c.trees);
  // k = 44 div 20 + 1 = 3: after disks 0, 3, ..., 42.
  EXPECT_EQ(progressCalls, 15);
  ASSERT_EQ(c.handle.Search.Found.Count(), 45);
  const TFoundItem& last = *c.handle.Search.Found.ItemAt(44);
  EXPECT_EQ(last.diskName(), "disk144");
  EXPECT_EQ(last.DateTime, 44);
  EXPECT_EQ(last.Size, 1044);
  EXPECT_EQ(c.handle.Search.Counters.Disks, 45);
  EXPECT_FALSE(c.trees.Current);
}

}  // namespace
}  // namespace vellomar
