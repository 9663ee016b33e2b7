/*
 * Tests of creating, opening, checking and closing a database file through TDBase: the header
 * check and its refusal texts, read-only opens, the file lock, repair of a damaged key table at
 * open, and which bytes a close writes. Each test writes a file into a temporary folder, often
 * built from a DBaseImage. It then opens the file with OpenDBaseFile, acts on the handle, and
 * reads back the raw bytes or the modification time to see what the close did. One test runs each
 * session in a traced child process, which records every write and flush the session makes.
 */
#include "engine/UDBase.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/UDBaseLayout.h"
#include "engine/UDamageCodes.h"
#include "foundation/UExceptions.h"
#include "tests/support/DBaseImage.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TracedChild.h"

namespace vellomar {
namespace {

using testing::DBaseImage;

class DBaseTest : public ::testing::Test {
 protected:
  std::string path(const std::string& name) const { return dir_.at(name); }

  // Writes the bytes as the named file in the test folder and returns its path.
  std::string write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    return dir_.file(name,
                     std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  }

  test::TempFolder dir_{"dbase"};
};

// The file's bytes as unsigned values, for comparing with DBaseImage and newDBaseFileBytes.
std::vector<uint8_t> contentOf(const std::string& path) {
  const std::string content = test::contentOf(path);
  return std::vector<uint8_t>(content.begin(), content.end());
}

// Returns the text of the EKstvNormalException an open raises, or "opened" when the open succeeds;
// in that case the handle is left open.
std::string refusalOf(TDBase& handle, const std::string& path) {
  try {
    OpenDBaseFile(handle, path, false);
  } catch (const EKstvNormalException& e) {
    return e.what();
  }
  return "opened";
}

// Sets both the access and modification times to one fixed past second, so a close that writes
// nothing leaves exactly that value to read back.
void setOldTime(const std::string& path) {
  const timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// Whole seconds only; if stat fails, the zeroed struct gives 0.
int64_t modificationSeconds(const std::string& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st.st_mtim.tv_sec;
}

TEST_F(DBaseTest, CreateThenOpenGivesAnEmptyDatabase) {
  // Built the same way as the golden scrambler below, so both scramble the expected bytes alike.
  Scrambler scrambler(255);
  const std::string file = path("new.kvd");
  {
    TDBase handle(scrambler);
    ASSERT_TRUE(CreateDBaseFile(handle, file));
    // Create leaves the handle closed and unnamed; the file has to be opened separately.
    EXPECT_FALSE(handle.Open);
    EXPECT_TRUE(handle.FileName.empty());
  }
  TLocalOptions defaults;
  SetDefaultLocalOptions(defaults);
  Scrambler golden(255);
  // The new file equals a default header and default options, built independently of the create.
  EXPECT_EQ(contentOf(file), newDBaseFileBytes(THeaderRecord{}, defaults, golden));

  TDBase handle(scrambler);
  // Set before the open, to show that the open replaces the options with those stored in the file.
  handle.LocalOptions.ShowDeleted = true;
  OpenDBaseFile(handle, file, false);
  EXPECT_TRUE(handle.Open);
  EXPECT_FALSE(handle.ReadOnly);
  EXPECT_EQ(handle.FileName, file);
  EXPECT_EQ(handle.keyTable().keys().count(), 0);
  EXPECT_FALSE(handle.LocalOptions.ShowDeleted) << "the options come from the file";
  // A fresh open leaves the keys unmodified but flags the disks, the tree and the files as
  // changed.
  EXPECT_FALSE(handle.keyTable().keysModified());
  EXPECT_TRUE(handle.keyTable().disksChanged());
  EXPECT_TRUE(handle.TreeChanged);
  EXPECT_TRUE(handle.FilesChanged);
  TDBaseStats stats;
  GetDBaseStats(handle, stats);
  EXPECT_EQ(stats.FileSize, 64961);
  EXPECT_EQ(stats.KeyCount, 0);
  EXPECT_EQ(stats.ReadOnly, 0);
}

TEST_F(DBaseTest, RefusalsRaiseTheirTextAndLeaveTheHandleClosed) {
  DBaseImage sound;
  std::vector<uint8_t> notDatabase = sound.bytes();
  // Changes the first byte; the header check reads the result as not a database.
  notDatabase[0] = 'k';
  std::vector<uint8_t> newer = sound.bytes();
  newer[22] = 0x02;
  std::vector<uint8_t> corrupted = sound.bytes();
  // Flips one bit in the header copy at kHeaderCopyBOffset, which must be caught as a corrupted
  // header.
  corrupted[kHeaderCopyBOffset + 40] ^= 0x01;
  // Cut to 2625 bytes, too short to be read as a catalogue.
  const std::vector<uint8_t> shortFile(sound.bytes().begin(), sound.bytes().begin() + 2625);
  struct Case {
    std::string file;
    HeaderStatus status;
    const char* text;
  };
  const Case cases[] = {
      {write("magic.kvd", notDatabase), HeaderStatus::kNotDatabase,
       "This file is not a Vellomar database."},
      {write("newer.kvd", newer), HeaderStatus::kNewerVersion,
       "This database requires newer version of the program."},
      {write("corrupted.kvd", corrupted), HeaderStatus::kCorrupted,
       "The database has corrupted header.\r\nCall Repair from the File menu to save what can be "
       "read into a new database."},
      {write("short.kvd", shortFile), HeaderStatus::kUnreadable,
       "The database cannot be open\r\nIt is not a catalogue."},
      {path("missing.kvd"), HeaderStatus::kUnreadable,
       "The database cannot be open\r\nIt does not exist."},
      {dir_.path(), HeaderStatus::kUnreadable, "The database cannot be open\r\nIt is a folder."},
  };
  // For each case, the header check and the open must agree, and the refused handle must end
  // closed and unnamed with its stream closed.
  for (const Case& c : cases) {
    EXPECT_EQ(CheckDBaseHeader(c.file), c.status) << c.file;
    TDBase handle;
    EXPECT_EQ(refusalOf(handle, c.file), c.text) << c.file;
    EXPECT_FALSE(handle.Open);
    EXPECT_TRUE(handle.FileName.empty());
    EXPECT_EQ(handle.Stream.Mode(), TKFileStream::kModeClosed);
  }
  EXPECT_EQ(contentOf(cases[0].file), notDatabase) << "a refused file is left as it was";
  // Root opens any file: only other users meet the refusal.
  if (::geteuid() != 0) {
    const std::string closed = write("closed.kvd", sound.bytes());
    // Mode 0 takes away all access for a user who is not root.
    ASSERT_EQ(::chmod(closed.c_str(), 0), 0);
    TDBase handle;
    EXPECT_EQ(refusalOf(handle, closed),
              "The database cannot be open\r\nYou have no permission to open it.");
  }
}

TEST_F(DBaseTest, ReadOnlyExportOpensReadOnlyAndClosingWritesNothing) {
  const std::string file = path("export.kvd");
  {
    TDBase handle;
    CreateDBaseFile(handle, file);
    OpenDBaseFile(handle, file, false);
    // The close then writes the header marked as a read-only export.
    handle.ReadOnlyExport = true;
    CloseDBaseFile(handle, false);
  }
  EXPECT_EQ(CheckDBaseHeader(file), HeaderStatus::kReadOnlyExport);
  // The bytes beforehand, to show that closing the read-only open writes nothing.
  const std::vector<uint8_t> before = contentOf(file);
  TDBase handle;
  OpenDBaseFile(handle, file, false);
  EXPECT_TRUE(handle.ReadOnly);
  EXPECT_TRUE(isReadOnlyExport(handle.HeaderRecord));
  TDBaseStats stats;
  GetDBaseStats(handle, stats);
  // The stats report read-only as 1.
  EXPECT_EQ(stats.ReadOnly, 1);
  CloseDBaseFile(handle, true);
  EXPECT_EQ(contentOf(file), before);
}

TEST_F(DBaseTest, FileThatCannotBeWrittenOpensReadOnly) {
  const std::string file = path("locked.kvd");
  {
    TDBase handle;
    CreateDBaseFile(handle, file);
  }
  const std::vector<uint8_t> before = contentOf(file);
  TKFileStream reader;  // another reader keeps writers out
  reader.Init(file, TKFileStream::kModeReadOnly);
  // While another reader holds the file, the header check says kNotWritable, and the open falls
  // back to read-only instead of refusing.
  EXPECT_EQ(CheckDBaseHeader(file), HeaderStatus::kNotWritable);
  TDBase handle;
  OpenDBaseFile(handle, file, false);
  EXPECT_TRUE(handle.ReadOnly);
  // A key change that a writable close would save; because this open is read-only, the file stays
  // as it was.
  handle.keyTable().keys().Keys.push_back({0, 64961});
  CloseDBaseFile(handle, true);
  EXPECT_EQ(contentOf(file), before);
}

TEST_F(DBaseTest, SecondReadWriteOpenIsRefused) {
  const std::string file = path("twice.kvd");
  TDBase first;
  CreateDBaseFile(first, file);
  // The first handle keeps the file open for writing, so a second read-write open is refused with
  // its text.
  OpenDBaseFile(first, file, false);
  TDBase second;
  EXPECT_EQ(refusalOf(second, file), "The database cannot be open\r\nAnother program holds it.");
  EXPECT_TRUE(first.Open);
  CloseDBaseFile(first, false);
  // Once the first handle closes, the same second handle opens read-write.
  EXPECT_EQ(refusalOf(second, file), "opened");
  EXPECT_FALSE(second.ReadOnly);
}

TEST_F(DBaseTest, CreatingOverAnOpenDatabaseFailsWithoutTruncating) {
  const std::string file = path("held.kvd");
  TDBase holder;
  CreateDBaseFile(holder, file);
  OpenDBaseFile(holder, file, false);
  const std::vector<uint8_t> before = contentOf(file);
  TDBase creator;
  // Creating over a held file throws the fatal exception, and it must not truncate the file first.
  EXPECT_THROW(CreateDBaseFile(creator, file), EKstvFatalException);
  EXPECT_FALSE(creator.Open);
  EXPECT_TRUE(creator.FileName.empty());
  EXPECT_EQ(contentOf(file), before);
}

TEST_F(DBaseTest, FailedOpenReleasesTheFile) {
  DBaseImage image;
  // Cut to 3000 bytes, which ends inside the settings, so the open fails while reading them.
  image.bytes().resize(3000);
  const std::string file = write("cut.kvd", image.bytes());
  TDBase handle;
  try {
    OpenDBaseFile(handle, file, false);
    ADD_FAILURE() << "a file cut inside its settings opened";
  } catch (const EKstvDBaseStructException& e) {
    // The damage code says the read ran past the file's end.
    EXPECT_EQ(e.code(), kDamageReadPastEnd);
  }
  EXPECT_FALSE(handle.Open);
  EXPECT_EQ(handle.Stream.Mode(), TKFileStream::kModeClosed);
  TKFileStream writer;
  // The failed open released its lock, so another writer can take the file.
  EXPECT_NO_THROW(writer.Init(file, TKFileStream::kModeReadWrite)) << "the lock was released";
  writer.Done();
  // A second open on the same handle fails the same way, so the first failure left no state
  // behind.
  EXPECT_THROW(OpenDBaseFile(handle, file, false), EKstvDBaseStructException) << "again at once";
}

TEST_F(DBaseTest, CloseWritesKeysWithoutSelectionAndOnlyRealChangesCount) {
  DBaseImage image;
  const int32_t beta = image.addDisk("beta");
  const int32_t alpha = image.addDisk("alpha");
  const int32_t gone = image.addDisk("gone [1]", true);
  TKeyField keys;
  // Both live keys are stored selected and out of name order; the third is flagged deleted.
  keys.Keys = {{kKeySelected, beta}, {kKeySelected, alpha}, {kKeyDeleted, gone}};
  keys.LiveCount = 2;
  image.setKeys(keys, false);
  const std::string file = write("keys.kvd", image.bytes());
  // A fixed old time, so any write by the close would show up in the modification time.
  setOldTime(file);
  {
    TDBase handle;
    OpenDBaseFile(handle, file, false);
    EXPECT_EQ(handle.keyTable().keys().Keys[0].Offset, alpha) << "re-sorted at open";
    TDBaseStats stats;
    GetDBaseStats(handle, stats);
    // Selections stored in the file still count at open: both live keys are selected.
    EXPECT_EQ(stats.Selected, 2);
    EXPECT_EQ(stats.Unselected, 0);
    EXPECT_EQ(stats.KeyCount, 3);
    EXPECT_EQ(stats.LiveKeys, 2);
    EXPECT_TRUE(CloseDBaseFile(handle, false));
    EXPECT_TRUE(CloseDBaseFile(handle, false)) << "closing twice is harmless";
  }
  EXPECT_EQ(modificationSeconds(file), 1000000000) << "browsing is no change";

  TDBase handle;
  OpenDBaseFile(handle, file, false);
  // Read back after the close: every selection bit is gone, and the order is kept.
  for (const TKeyEntry& key : handle.keyTable().keys().Keys) EXPECT_EQ(key.Flags & kKeySelected, 0);
  EXPECT_EQ(handle.keyTable().keys().Keys[0].Offset, alpha);
  ASSERT_TRUE(handle.keyTable().InsertKey(image.addDisk("unused"), 0));
  // The destructor closes with the short table, marking the change.
}

TEST_F(DBaseTest, ChangedKeysMarkTheFileModified) {
  DBaseImage image;
  const int32_t disk = image.addDisk("disk");
  const std::string file = write("changed.kvd", image.bytes());
  setOldTime(file);
  {
    TDBase handle;
    OpenDBaseFile(handle, file, false);
    // Inserting the disk's key is a real change, so the close must write the keys and touch the
    // time.
    ASSERT_TRUE(handle.keyTable().InsertKey(disk, 0));
  }
  EXPECT_NE(modificationSeconds(file), 1000000000);
  const std::vector<uint8_t> bytes = contentOf(file);
  // The keys are rewritten in place, and the file keeps its length.
  ASSERT_EQ(bytes.size(), image.bytes().size());
  ByteReader r(bytes.data(), bytes.size());
  r.seek(kKeyFieldOffset);
  // Parses the written key table straight from the raw bytes.
  TKeyField keys = readKeyFieldHead(r);
  readKeyEntries(r, keys);
  // A single key, unselected, pointing at the disk's block.
  EXPECT_EQ(keys.Keys, (std::vector<TKeyEntry>{{0, disk}}));
}

// A close writes only the parts of the front that differ from what the file holds, after the
// session's own writes are on the disk, and puts them on the disk after; after no change it
// writes nothing at all, so a torn write cannot reach the header.
TEST_F(DBaseTest, CloseWritesOnlyWhatChangedAndSyncsIt) {
  DBaseImage image;
  const int32_t first = image.addDisk("first");
  const int32_t second = image.addDisk("second");
  TKeyField keys;
  keys.Keys = {{0, first}, {0, second}};
  keys.LiveCount = 2;
  image.setKeys(keys, false);
  const std::string file = write("synced.kvd", image.bytes());
  // The byte holding ShowDeleted, two bytes past the start of the options.
  constexpr size_t kShowDeletedOffset = kLocalOptionsOffset + 2;
  // The four bytes of CurrentIndex inside the key table.
  constexpr size_t kCurrentIndexOffset = kKeyFieldOffset + kKeyFieldCurrentIndexOffset;
  struct Case {
    const char* Change;
    void (*Make)(TDBase&);
    // The bytes the close may change; none when both are 0.
    size_t From;
    size_t To;
    bool WritesData = false;
  };
  // Each case names a change made during a session and the byte range the close may alter. A
  // selection alone, or keys marked modified but equal to the file's, must write nothing.
  const Case cases[] = {
      {"none", [](TDBase&) {}, 0, 0},
      {"a selection", [](TDBase& h) { h.keyTable().keys().Keys[0].Flags |= kKeySelected; }, 0, 0},
      {"the keys marked but alike", [](TDBase& h) { h.keyTable().setKeysModified(true); }, 0, 0},
      {"an option", [](TDBase& h) { h.LocalOptions.ShowDeleted = !h.LocalOptions.ShowDeleted; },
       kShowDeletedOffset, kShowDeletedOffset + 1},
      {"the disk shown", [](TDBase& h) { h.keyTable().keys().CurrentIndex = 1; },
       kCurrentIndexOffset, kCurrentIndexOffset + 4},
      {"the keys", [](TDBase& h) { h.keyTable().MoveKeyToDeleted(1); }, kKeyFieldOffset,
       kKeyFieldOffset + kKeyFieldHeadSize + 2 * kKeyEntrySize},
      {"the header record", [](TDBase& h) { h.ReadOnlyExport = true; }, 0, kHeaderSize},
      {"a block and the keys",
       [](TDBase& h) {
         const std::vector<uint8_t> block(100, 7);
         h.Stream.SeekToEnd();
         h.Stream.Write(block.data(), block.size());
         h.keyTable().MoveKeyToDeleted(1);
       },
       kKeyFieldOffset, kKeyFieldOffset + kKeyFieldHeadSize + 2 * kKeyEntrySize, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Change);
    // Each case starts again from the same untouched image.
    write("synced.kvd", image.bytes());
    // The session runs in a traced child that records each write and flush to files under the test
    // folder.
    const testing::TracedRun run = testing::runTraced(
        [&] {
          TDBase handle;
          OpenDBaseFile(handle, file, false);
          c.Make(handle);
          CloseDBaseFile(handle, false);
          return 0;
        },
        std::filesystem::canonical(dir_.path()).string());
    ASSERT_TRUE(run.Finished);
    // The open's probe of writability rewrites its four bytes as they are; then the session's
    // block reaches the disk before the front that describes it is written.
    using Kind = testing::FileWrite::Kind;
    std::vector<Kind> expected = {Kind::kWrite};
    // A write of appended data and its flush come before the front's write and flush.
    if (c.WritesData) expected.insert(expected.end(), {Kind::kWrite, Kind::kFlush});
    if (c.From != c.To) expected.insert(expected.end(), {Kind::kWrite, Kind::kFlush});
    std::vector<Kind> kinds;
    for (const testing::FileWrite& w : run.Writes) kinds.push_back(w.What);
    EXPECT_EQ(kinds, expected);
    // With no range, the file must match the image byte for byte.
    if (c.From == c.To) {
      EXPECT_EQ(contentOf(file), image.bytes());
      continue;
    }
    const std::vector<uint8_t> after = contentOf(file);
    // Only the front, before the data area, is compared; appended data lies past it.
    const size_t front = std::min(after.size(), static_cast<size_t>(kDataAreaOffset));
    // Every byte outside the allowed range must be unchanged, and some byte inside the range must
    // differ.
    for (size_t i = 0; i < front; ++i) {
      if (i >= c.From && i < c.To) continue;
      ASSERT_EQ(after[i], image.bytes()[i]) << "byte " << i << " changed";
    }
    EXPECT_FALSE(
        std::equal(after.begin() + c.From, after.begin() + c.To, image.bytes().begin() + c.From));
  }
}

TEST_F(DBaseTest, DamagedKeyHeadIsClampedAtOpen) {
  DBaseImage image;
  const int32_t disk = image.addDisk("disk");
  ByteWriter head;
  // Six 32-bit values overwrite the key head; the first claims 10000 entries, far more than the
  // table really holds.
  for (int32_t v : {10000, 123456, 20000, 30000, 0, 0}) head.i32(v);
  std::copy(head.bytes().begin(), head.bytes().end(), image.bytes().begin() + kKeyFieldOffset);
  ByteWriter entry;
  entry.u16(0);
  entry.i32(disk);
  std::copy(entry.bytes().begin(), entry.bytes().end(),
            image.bytes().begin() + kKeyFieldOffset + kKeyFieldHeadSize);
  // A second key inside the one block: a place the file has, but no disk block starts there.
  entry.u16(0);
  entry.i32(disk + 3);
  // entry now holds both entries, so copying it at the same start writes the first entry again and
  // the second right after it.
  std::copy(entry.bytes().begin(), entry.bytes().end(),
            image.bytes().begin() + kKeyFieldOffset + kKeyFieldHeadSize);
  const std::string file = write("head.kvd", image.bytes());
  TDBase handle;
  OpenDBaseFile(handle, file, false);
  // The 9998 zero entries point at no place a disk block can start: one damage, no key each.
  EXPECT_EQ(handle.keyTable().keys().count(), 2);
  EXPECT_EQ(handle.keyTable().keys().LiveCount, 2);
  // The current index is pulled back inside the two kept keys.
  EXPECT_LT(handle.keyTable().keys().CurrentIndex, 2);
  EXPECT_EQ(handle.keyTable().ReadDiskName(handle.keyTable().keys().Keys.back().Offset).str(),
            "disk")
      << "the one real disk sorts after the unreadable \"???\" key";
  EXPECT_EQ(handle.DamageCounter, 2) << "the entries left out, and the unreadable key";
}

// Each key needs a disk block: a count the data area has no room for is cut to that room.
TEST_F(DBaseTest, MoreKeysThanTheFileHasRoomForAreCut) {
  DBaseImage image;
  const int32_t disk = image.addDisk("disk");
  TKeyField keys;
  // Each at its own place: two keys naming one block are damage of their own.
  for (int32_t i = 0; i < 100; ++i) keys.Keys.push_back(TKeyEntry{0, disk + i});
  keys.LiveCount = 100;
  image.setKeys(keys, false);
  const std::string file = write("room.kvd", image.bytes());
  TDBase handle;
  OpenDBaseFile(handle, file, false);
  // The room is the data area divided by the smallest disk block, a block head plus the disk info;
  // 100 keys exceed it.
  const int32_t room = static_cast<int32_t>((image.bytes().size() - kDataAreaOffset) /
                                            (kBlockHeadSize + kOldDiskInfoSize));
  EXPECT_EQ(handle.keyTable().keys().count(), room);
  EXPECT_EQ(handle.DamageCounter, 1 + (room - 1))
      << "the keys cut, and each kept key but the disk's, whose place holds no disk block";
}

// A damaged file is repaired into another file: the one it is read from is never written.
TEST_F(DBaseTest, RepairRebuildsTheKeysAndOnlyReadsTheFile) {
  DBaseImage image;
  const int32_t disk = image.addDisk("found");
  // A second disk, flagged deleted in its own block.
  const int32_t gone = image.addDisk("gone [2]", true);
  const std::string file = write("repair.kvd", image.bytes());
  {
    TDBase handle;
    // Opening with true repairs: the keys are rebuilt from the disk blocks, and the file is opened
    // read-only.
    OpenDBaseFile(handle, file, true);
    EXPECT_TRUE(handle.RebuildKeys);
    EXPECT_TRUE(handle.ReadOnly);
    // Both blocks are found: the live one with no flags, the deleted one with kKeyDeleted.
    EXPECT_EQ(handle.keyTable().keys().Keys,
              (std::vector<TKeyEntry>{{0, disk}, {kKeyDeleted, gone}}));
    CloseDBaseFile(handle, true);
  }
  // Byte for byte unchanged after the repair's close.
  EXPECT_TRUE(contentOf(file) == image.bytes());
  TDBase handle;
  OpenDBaseFile(handle, file, false);
  // A normal open reads the file's own key table, which is still empty because the repair never
  // wrote one back.
  EXPECT_EQ(handle.keyTable().keys().count(), 0);
}

}  // namespace
}  // namespace vellomar
