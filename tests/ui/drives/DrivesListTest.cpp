/*
 * Tests drive listing and drive queries on a DriveTable built from a FixtureMachine's sources. The
 * machine gives letters A to H, a share on F, an optical drive on H, and a system root that an
 * empty SystemRootBuilder can replace. A mount line added after the table is built is still seen
 * by later queries, which the disc test relies on.
 */
#include "ui/drives/UDrives.h"

#include <gtest/gtest.h>

#include "tests/platform/FixtureMachine.h"

namespace vellomar {
namespace {

TEST(DrivesListTest, ListsDrivesWithLabelsOrSharesLeavingRemovableOnesUntouched) {
  FixtureMachine machine;
  const DriveTable table(machine.sources());
  const std::vector<std::string> bare = BuildDriveList(false, table);
  // Without names, each of the eight letters appears bare.
  EXPECT_EQ(bare, (std::vector<std::string>{"A:", "B:", "C:", "D:", "E:", "F:", "G:", "H:"}));

  const std::vector<std::string> named = BuildDriveList(true, table);
  ASSERT_EQ(named.size(), 8u);
  EXPECT_EQ(named[0], "A:");
  EXPECT_EQ(named[1], "B:");
  EXPECT_EQ(named[2].substr(0, 4), "C: [");
  EXPECT_EQ(named[5],
            "F: [\\\\nas\\share]  /mnt/nas");  // from the mount table, never the dead server
  EXPECT_EQ(named[6], "G:");
  // H has no disc, so its label brackets are empty and no folder follows.
  EXPECT_EQ(named[7], "H: []");  // no disc, so no folder either

  // Letters are matched without regard to case.
  EXPECT_EQ(GetDiskLabel('f', table), GetDiskLabel('F', table));
  EXPECT_EQ(GetDiskLabel('F', table), "\\\\nas\\share");
  // A letter with no drive gives an empty label.
  EXPECT_EQ(GetDiskLabel('Z', table), "");
  EXPECT_EQ(table.kindOf('A'), DriveKind::kRemovable);
  EXPECT_NE(table.kindOf('C'), DriveKind::kRemovable);
  // The letters of optical drives; the machine without drives below gives two spaces.
  EXPECT_EQ(CdDriveLetters(table), "H ");
  EXPECT_EQ(DeviceNodeOf('H', table), "/dev/sr0");
  EXPECT_EQ(DeviceNodeOf('C', table), "");
  // The index is zero-based: 7 is H, the optical drive, and 26 lies past Z.
  EXPECT_EQ(QueryDriveType(7, table), DriveKind::kOptical);
  EXPECT_EQ(QueryDriveType(26, table), DriveKind::kNoRootDir);
}

TEST(DrivesListTest, AMachineWithoutDrivesGivesAnEmptyListAndNoCdLetters) {
  FixtureMachine machine;
  // A mount table holding only /proc.
  machine.mounts = "22 28 0:21 / /proc rw,relatime - proc proc rw\n";
  SystemRootBuilder empty;
  DriveSources sources = machine.sources();
  // With an empty system root no drive is found at all.
  sources.systemRoot = empty.path();
  const DriveTable table(sources);
  EXPECT_TRUE(BuildDriveList(true, table).empty());
  EXPECT_EQ(CdDriveLetters(table), "  ");
  EXPECT_NE(table.kindOf('B'), DriveKind::kRemovable);
}

TEST(DrivesListTest, AnInsertedDiscGivesItsLabelAndVolumeType) {
  FixtureMachine machine;
  const DriveTable table(machine.sources());
  EXPECT_FALSE(QueryVolumeInfo('H', 255, table).accessible);
  test::TempFolder disc("disc");
  // The table was built before this line, yet the queries below see the mounted disc.
  machine.mounts += "40 28 11:0 / " + disc.path() + " ro - iso9660 /dev/sr0 ro\n";
  // A lowercase letter and a maximum of 4 characters: the label HOLIDAY comes back cut to HOLI.
  const QueriedVolume volume = QueryVolumeInfo('h', 4, table);
  EXPECT_TRUE(volume.accessible);
  EXPECT_EQ(volume.type, DriveKind::kOptical);
  EXPECT_EQ(volume.label, "HOLI");  // cut to the caller's maximum
  EXPECT_EQ(volume.fileSystem, FileSystemKind::kOther);
  EXPECT_EQ(ReadVolumeLabel('H', table), "HOLIDAY");
  EXPECT_EQ(BuildDriveList(true, table).back(), "H: [HOLIDAY]  " + disc.path())
      << "the folder the letter stands for";
}

}  // namespace
}  // namespace vellomar
