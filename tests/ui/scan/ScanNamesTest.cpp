/*
 * Checks, case by case, the helpers the scan dialogs use to turn volume labels, mount points, name
 * templates and folder paths into proposed disk names. It also checks whether a typed folder is
 * accepted, and whether a rescan folder is the one already recorded. Each test runs a table of
 * inputs against expected outputs. Only the folder-refusal test touches the file system, through a
 * temporary folder, and it skips when that folder has no drive form.
 */
#include "ui/scan/UScanNames.h"

#include <gtest/gtest.h>

#include "foundation/UBaseUtils.h"
#include "platform/PPaths.h"
#include "tests/support/TempFolder.h"

namespace vellomar {
namespace {

TEST(ScanNamesTest, LabelsInCapitalsKeepOnlyTheirFirstCapital) {
  const struct {
    const char* label;
    const char* name;
  } cases[] = {
      {"MYDISK", "Mydisk"}, {"PHOTOS 2003", "Photos 2003"},
      {"MyDisk", "MyDisk"}, {"", ""},
      {"ÄPFEL", "Äpfel"},   {"2003", "2003"},
  };
  // Only all-capital labels change. The Ä case shows the lowering also works on letters beyond
  // ASCII.
  for (const auto& c : cases) EXPECT_EQ(LabelAsName(c.label), c.name) << c.label;
}

TEST(ScanNamesTest, MountFolderNameIsTheLastFolderOrTheDrive) {
  const struct {
    const char* mountPoint;
    const char* name;
  } cases[] = {
      {"/media/ann/1234-ABCD", "1234-ABCD"},
      {"/mnt/backup/", "backup"},
      {"/", "C:"},
  };
  // The drive letter passed in names the root, so / becomes C:; a trailing slash is ignored.
  for (const auto& c : cases) EXPECT_EQ(MountFolderName(c.mountPoint, 'C'), c.name) << c.mountPoint;
}

TEST(ScanNamesTest, TemplateTakesTheNextCounterAndTheProposedName) {
  const struct {
    const char* pattern;
    int counter;
    const char* name;
  } cases[] = {
      {"Disk #N (#D)", 4, "Disk 5 (Photos)"},
      {"#n-#d", 0, "1-Photos"},
      {"#n-#d #N #D", 0, "#n-#d 1 Photos"},  // lower case only when there is no capital one
      {"CD#N#N", 32767, "CD32768#N"},
      {"plain", 9, "plain"},
      {"", 9, ""},
  };
  // #N becomes the counter plus one and #D the proposed name, the first of each only: CD#N#N with
  // 32767 gives CD32768#N, with no wrap. Patterns without markers pass unchanged.
  for (const auto& c : cases) {
    EXPECT_EQ(GeneratedDiskName(c.pattern, c.counter, "Photos"), c.name) << c.pattern;
  }
}

TEST(ScanNamesTest, NameFromFolderJoinsLabelAndPathShortenedInTheMiddle) {
  // Unshortened, the name would be 39 characters. Turning Year into ... brings it to 38, the same
  // length the long case below is cut to.
  EXPECT_EQ(NameFromFolder("C:\\Projects\\Year 2000\\Reports\\Final", "DATA"),
            "Data: /Projects/... 2000/Reports/Final");
  EXPECT_EQ(NameFromFolder("d:\\Photos", "Holiday"), "Holiday: /Photos");
  EXPECT_EQ(NameFromFolder("C:\\home\\me\\photos", ""), "/home/me/photos") << "no label";
  // A drive that is not a letter, or an empty path, yields no name.
  EXPECT_EQ(NameFromFolder("1:\\Photos", "DATA"), std::nullopt);
  EXPECT_EQ(NameFromFolder("", "DATA"), std::nullopt);
  // Shortening counts characters, so a name of accented letters is never cut inside one.
  const std::optional<std::string> long_ = NameFromFolder("C:\\" + std::string(40, 'a') + "é", "");
  ASSERT_TRUE(long_);
  EXPECT_EQ(CharacterCount(*long_), 38u);
  EXPECT_EQ(long_->substr(long_->size() - 2), "é");
}

TEST(ScanNamesTest, ScanFolderTextAndValidity) {
  EXPECT_EQ(ScanFolderText("C:\\Temp\\"), "C:\\Temp");
  EXPECT_EQ(ScanFolderText("C:\\"), "C:\\");
  for (const char* bad : {"\\Temp", "C:/Temp", "C:", "C", ""}) {
    EXPECT_EQ(ScanFolderRefusal(bad, bad),
              "Invalid folder. Enter full path, including the disk letter.")
        << bad;
  }
  EXPECT_EQ(ScanFolderRefusal("Q:\\", "Q:\\"), "");  // a root counts as existing
  test::TempFolder folder("scannames");
  // Deeper than a short string holds: taken whole.
  std::string deep = "deep";
  for (char c = 'a'; c < 'f'; ++c) deep += "/" + std::string(60, c);
  folder.file(deep + "/file.txt", "x");
  const std::optional<std::string> system = toSystemPath(folder.at(deep));
  if (!system) GTEST_SKIP() << "no drive holds the temporary folder";
  ASSERT_GT(system->size(), 255u);
  EXPECT_EQ(ScanFolderRefusal(*system, "shown"), "");
  EXPECT_EQ(ScanFolderRefusal(*system + "\\missing", "shown"), "Folder does not exist: shown");
  EXPECT_EQ(ScanFolderRefusal(*system + "\\file.txt", "shown"), "shown is a file, not a folder.");
}

// A rescan asks before it takes another folder than the recorded one; a recorded path cut to its
// end is matched by its end.
TEST(ScanNamesTest, SameScanFolderIgnoresCaseAndMatchesACutPathByItsEnd) {
  // The marker stands for the cut-off start, so only the kept levels must match the folder's end,
  // whole level by whole level, ignoring case.
  const std::string cut = std::string(kCutPathMarker) + "\\level06\\level07";
  const struct {
    std::string folder;
    std::string recorded;
    bool same;
  } cases[] = {
      {"C:\\Data", "C:\\Data", true},
      {"c:\\data", "C:\\Data", true},
      {"D:\\Data", "C:\\Data", false},
      {"C:\\Data\\sub", "C:\\Data", false},
      {"C:\\deep\\level05\\level06\\level07", cut, true},
      {"C:\\DEEP\\LEVEL06\\Level07", cut, true},
      {"C:\\deep\\xlevel06\\level07", cut, false},
      {"C:\\deep\\level06\\level07\\level08", cut, false},
      {"\\level07", cut, false},
      {"", cut, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsSameScanFolder(c.folder, c.recorded), c.same) << c.folder << " / " << c.recorded;
  }
}

}  // namespace
}  // namespace vellomar
