/*
 * Runs the scan commands against a real catalogue created in a temporary folder, with a scripted
 * window standing in for every dialog. The window takes its answers from queues, logs each
 * question, error, scan request and jump as one line, and runs the real engine on the folder it is
 * asked to scan. The tests then compare that log, the disk names read back from the catalogue and,
 * where it matters, the catalogue file's bytes. ScanCommandsTest scans a folder as a disk, while
 * ScanNamingTest builds a fixture machine whose drive is mounted on the test folder, so the naming
 * rules of ScanDisk can be checked without a scan. A new command object is made for each call,
 * over a borrowed handle to the same open database.
 */
#include "ui/scan/UScanCommands.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>

#include "platform/PLibrary.h"
#include "platform/PPaths.h"
#include "tests/platform/FixtureMachine.h"
#include "tests/support/FolderReadFault.h"
#include "tests/support/TempFolder.h"
#include "tests/ui/support/BorrowedCatalogue.h"

namespace vellomar {
namespace {

// The window's side of the scanning commands, answering from a script and recording what it
// was asked. Its scan runs the engine as the progress dialog does.
class ScriptedWindow : public ScanWindow {
 public:
  // Placed in names to pick the proposal the command generated instead of a typed text.
  static constexpr const char* kGenerated = "<generated>";

  // Logs the caption, the name the command put into the edit and its proposal, then takes the next
  // scripted name; an empty queue stands for a cancelled dialog. usedGenerated is set only when
  // the answer equals a non-empty proposal, so a typed name that happens to match the proposal
  // also counts as generated.
  bool askDiskName(const std::string& caption, const std::string& generated, std::string& name,
                   bool& usedGenerated) override {
    log.push_back("name " + caption + " [" + name + "] generated [" + generated + "]");
    if (names.empty()) return false;
    const std::string answer = names.front() == kGenerated ? generated : names.front();
    names.pop_front();
    usedGenerated = answer == generated && !generated.empty();
    name = answer;
    return true;
  }
  // Answers with rescanPath, or with the folder asked about when it is unset; leaving it unset
  // also reports the dialog as cancelled.
  bool askRescanFolder(const std::string& folder, const std::string& diskName,
                       std::string& scanPath, std::string& volumeLabel) override {
    log.push_back("rescan " + folder + " as " + diskName);
    scanPath = rescanPath.value_or(folder);
    volumeLabel = rescanLabel;
    return rescanPath.has_value();
  }
  // Once the queue runs out, every further warning is answered with Cancel, so a test that queues
  // too few answers ends the command rather than waiting.
  ScanAnswer askWarning(const std::string& caption, const std::string& text) override {
    log.push_back(caption + ": " + text);
    const ScanAnswer answer = answers.empty() ? ScanAnswer::kCancel : answers.front();
    if (!answers.empty()) answers.pop_front();
    return answer;
  }
  void showError(const std::string& text) override { log.push_back("Error: " + text); }
  // The disk name is logged first, so a test can see that a scan was requested even when no engine
  // run follows. The hooks bracket the engine run, letting a test inject a fault before it or
  // change limits after it, and cancel turns a finished run into a failure, as the user's Cancel
  // would.
  bool runScan(const ScanRequest& request, std::string& refusal) override {
    log.push_back("scan " + request.diskName);
    if (request.scanPath.empty()) return false;  // never a whole drive of the test machine
    if (beforeScan) beforeScan();
    const std::string path =
        request.scanPath.empty() ? std::string{request.drive, ':'} : request.scanPath;
    const bool scanned =
        ApiScanDisk(request.catalogue->handle(), path, ShortString(request.diskName),
                    ShortString(request.volumeLabel), &refusal);
    if (afterScan) afterScan();
    return scanned && !cancel;
  }
  void showWriteError() override { log.push_back("write error"); }
  std::string focusedName() override { return "focused"; }
  void jumpTo(const std::string& disk, const std::string& folder,
              const std::string& name) override {
    log.push_back("jump " + disk + " " + folder + " " + name);
  }
  // Each start and end of a scan is appended, so one scan reads as {true, false}, and a scan that
  // never started leaves the list empty.
  void setScanRunning(bool running) override { scanRunning.push_back(running); }

  // Names and answers are used front first, one for each question, in the order the command asks
  // them.
  std::deque<std::string> names;
  std::deque<ScanAnswer> answers;
  // Unset means the rescan dialog is cancelled.
  std::optional<std::string> rescanPath;
  std::string rescanLabel;
  bool cancel = false;
  std::function<void()> beforeScan;
  std::function<void()> afterScan;
  // Every question, error, scan request and jump, in the order they happened; most tests check its
  // last line or its whole contents.
  std::vector<std::string> log;
  std::vector<bool> scanRunning;
};

class ScanCommandsTest : public ::testing::Test {
 protected:
  // Skipped when toSystemPath finds no drive letter that reaches the temporary folder, since every
  // scan here is given a drive-letter path. The catalogue starts empty and the disk holds two
  // files. The options make the command ask before overwriting, and with the pattern and counter 4
  // the command proposes disk number 5.
  void SetUp() override {
    setProgramFolder(VELLOMAR_BUILD_DIR "bin/");  // the scan loads the filter modules
    const std::optional<std::string> system = toSystemPath(disk_.path());
    if (!system) GTEST_SKIP() << "no drive holds the temporary folder";
    root_ = *system;
    disk_.file("a.txt", "alpha");
    disk_.file("sub/b.txt", "beta");
    dbPath_ = dbFolder_.at("scan.kvd");
    ASSERT_TRUE(ApiCreateDBase(ShortString(dbPath_)));
    ShortString error;
    ASSERT_TRUE(ApiOpenDBase(ShortString(dbPath_), false, db_, error)) << error.str();
    ApiGetLocalOptions(db_, options_);
    options_.SimulateDiskInfo = false;
    options_.OverwriteWarning = true;
    options_.DiskNamePattern = ShortString("Disk #N (#D)");
    options_.DiskNameCounter = 4;
    ApiSetLocalOptions(db_, options_);
  }
  // db_ can still be null when SetUp skipped before opening the catalogue.
  void TearDown() override {
    if (db_ != nullptr) ApiCloseDBase(db_, false);
    setProgramFolder({});
  }

  // Reads every key in its stored order and marks the deleted ones; the tests call showDeleted
  // first whenever they expect a replaced disk to be listed.
  std::vector<std::string> diskNames() {
    std::vector<std::string> names;
    for (int32_t i = 0; i < ApiGetKeyCount(db_); ++i) {
      ShortString name;
      uint16_t flags = 0;
      ApiGetKey(db_, name, flags, i);
      names.push_back(name.str() + ((flags & kKeyDeleted) ? " (deleted)" : ""));
    }
    return names;
  }
  // The command is made for each call, so it sees any change the test has made to options_.
  bool scanFolder(const std::string& name) {
    return ScanCommands(test::BorrowedCatalogue(db_).get(), options_, window_)
        .ScanFolderAsDisk(root_, name);
  }
  // Stored in the database as well, so that the command reads the same setting.
  void showDeleted() {
    options_.ShowDeleted = true;
    ApiSetLocalOptions(db_, options_);
  }

  test::TempFolder disk_{"scandisk"};
  test::TempFolder dbFolder_{"scandb"};
  std::string root_;
  std::string dbPath_;
  TDBase* db_ = nullptr;
  TLocalOptions options_;
  ScriptedWindow window_;
};

// One scan adds one key, which also becomes the current disk, and the window is told that the scan
// started and then ended.
TEST_F(ScanCommandsTest, FolderScannedAsADiskIsSavedAndShown) {
  EXPECT_TRUE(scanFolder("Docs"));
  EXPECT_EQ(diskNames(), (std::vector<std::string>{"Docs"}));
  ShortString path;
  ApiGetCurrentPath(db_, path);
  ShortString name;
  uint16_t flags = 0;
  int32_t index = 0;
  ASSERT_TRUE(ApiGetCurrentKey(db_, name, flags, index));
  EXPECT_EQ(name.str(), "Docs");
  EXPECT_EQ(window_.scanRunning, (std::vector<bool>{true, false}));
}

TEST_F(ScanCommandsTest, OverwriteQuestionAnsweredEachWay) {
  ASSERT_TRUE(scanFolder("Docs"));
  showDeleted();
  // No and Cancel to the overwrite question both refuse the scan and leave the one disk in place.
  window_.answers = {ScanAnswer::kNo, ScanAnswer::kCancel};
  EXPECT_FALSE(scanFolder("Docs"));
  EXPECT_FALSE(scanFolder("Docs"));
  EXPECT_EQ(diskNames(), (std::vector<std::string>{"Docs"}));
  EXPECT_EQ(window_.log.back(), "Warning: Overwrite existing disk Docs?");

  window_.answers = {ScanAnswer::kYes};
  // docs differs from Docs only in case and is still taken as the same disk. After Yes the new key
  // comes first, and the old one is kept, renamed Docs [1] and marked deleted.
  EXPECT_TRUE(scanFolder("docs"));
  EXPECT_EQ(diskNames(), (std::vector<std::string>{"docs", "Docs [1] (deleted)"}));
}

TEST_F(ScanCommandsTest, CancelledScanSavesNothingAndKeepsTheOldDisk) {
  ASSERT_TRUE(scanFolder("Docs"));
  showDeleted();
  // cancel makes runScan report failure after the engine has run, so the command decides what is
  // saved: no deleted copy appears and the old key is untouched.
  window_.cancel = true;
  window_.answers = {ScanAnswer::kYes};
  EXPECT_FALSE(scanFolder("Docs"));
  EXPECT_EQ(diskNames(), (std::vector<std::string>{"Docs"}));
}

TEST_F(ScanCommandsTest, RescanReplacesTheDiskWithoutTheOverwriteQuestion) {
  ASSERT_TRUE(scanFolder("Docs"));
  showDeleted();
  // The file added after the first scan lets the test tell the new disk's tree from the old one.
  disk_.file("c.txt", "gamma");
  window_.rescanPath = root_;
  ScanCommands(test::BorrowedCatalogue(db_).get(), options_, window_).RescanDisk();
  EXPECT_EQ(diskNames(), (std::vector<std::string>{"Docs", "Docs [1] (deleted)"}));
  // A rescan replaces its own disk, so no line of the log may contain the overwrite question.
  for (const std::string& line : window_.log) EXPECT_EQ(line.find("Overwrite"), std::string::npos);
  TFileCollection* files = ApiGetFileCol(db_);
  ASSERT_NE(files, nullptr);
  bool found = false;
  for (int32_t i = 0; i < ApiFileColCount(files); ++i) {
    TOneFile line;
    ApiFileColAt(files, i, line);
    // The collection's Name field holds the file name without its extension, so c.txt is looked
    // for as c.
    found = found || line.Name.str() == "c";
  }
  EXPECT_TRUE(found) << "the new disk is current";
  // The file holds both halves of the change already, not only once it is closed.
  const std::string copyPath = dbFolder_.at("copy.kvd");
  // Copying the file while db_ is still open captures only what has been written so far. KeyCount
  // 2 with LiveKeys 1 means that both the new key and the deleted old one are already in it.
  std::filesystem::copy_file(dbPath_, copyPath);
  TDBase* copy = nullptr;
  ShortString error;
  ASSERT_TRUE(ApiOpenDBase(ShortString(copyPath), false, copy, error)) << error.str();
  TDBaseStats stats;
  ApiGetDBaseStats(copy, stats);
  EXPECT_EQ(stats.KeyCount, 2);
  EXPECT_EQ(stats.LiveKeys, 1);
  ApiCloseDBase(copy, false);
}

TEST_F(ScanCommandsTest, RescanWithAnotherLabelAsksFirst) {
  ASSERT_TRUE(scanFolder("Docs"));
  window_.rescanPath = root_;
  // The label that the rescan dialog reports differs from the one stored with the disk, so the
  // command warns before it scans.
  window_.rescanLabel = "OTHER";
  window_.answers = {ScanAnswer::kNo};
  ScanCommands(test::BorrowedCatalogue(db_).get(), options_, window_).RescanDisk();
  EXPECT_NE(window_.log.back().find("and actual volume label (OTHER) are different"),
            std::string::npos);
  // No to that warning ends the rescan before any scan, so the disk list is unchanged.
  EXPECT_EQ(diskNames(), (std::vector<std::string>{"Docs"}));
}

// The file system refuses to let the database grow while the new disk is saved.
TEST_F(ScanCommandsTest, RescanWhoseSaveFailsLeavesTheOldDiskLive) {
  ASSERT_TRUE(scanFolder("Docs"));
  showDeleted();
  // saved keeps the current file size limit so that it can be restored once the command has run.
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // With SIGXFSZ ignored, a write beyond RLIMIT_FSIZE fails with an error instead of ending the
  // test process, as POSIX specifies.
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  window_.afterScan = [&] {
    ApiCloseDBase(db_, false);
    ShortString error;
    ASSERT_TRUE(ApiOpenDBase(ShortString(dbPath_), false, db_, error));
  };
  window_.rescanPath = root_;
  // The scan itself writes its blocks; the limit falls after it, before the save.
  window_.afterScan = [&] {
    rlimit limited = saved;
    // A limit of one byte is below the catalogue file's size, so any write that would grow the
    // file fails.
    limited.rlim_cur = 1;
    setrlimit(RLIMIT_FSIZE, &limited);
  };
  ScanCommands(test::BorrowedCatalogue(db_).get(), options_, window_).RescanDisk();
  // Restored at once, so the checks below and the later tests can write again.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);
  // The failed save is reported through showWriteError, after which the window is sent back to the
  // old disk's root with the focused name.
  EXPECT_EQ(window_.log.back(), "jump Docs \\ focused");
  EXPECT_EQ(window_.log[window_.log.size() - 2], "write error");
  EXPECT_EQ(diskNames(), (std::vector<std::string>{"Docs"}));
  // Reopening reads the file afresh, which shows that the old disk is live in the file and not
  // only in the open handle.
  ApiCloseDBase(db_, false);
  ShortString error;
  ASSERT_TRUE(ApiOpenDBase(ShortString(dbPath_), false, db_, error)) << error.str();
  EXPECT_EQ(diskNames(), (std::vector<std::string>{"Docs"}));
}

// The first command takes a typed name and leaves the counter at 4. The second takes the proposal:
// with the pattern Disk #N (#D) and counter 4 the proposal is Disk 5 (...), and taking it stores 5
// both in options_ and in the database.
TEST_F(ScanCommandsTest, GeneratedNameRaisesTheCounterInTheDatabaseAtOnce) {
  const char drive = root_.front();
  window_.names = {"typed", ScriptedWindow::kGenerated};
  window_.answers = {ScanAnswer::kNo, ScanAnswer::kNo};
  ScanCommands(test::BorrowedCatalogue(db_).get(), options_, window_)
      .ScanDisk(drive, ScanAttendance::kUser);
  EXPECT_EQ(options_.DiskNameCounter, 4) << "a typed name leaves the counter";
  ScanCommands(test::BorrowedCatalogue(db_).get(), options_, window_)
      .ScanDisk(drive, ScanAttendance::kUser);
  // The first name question of the first command already showed the proposal with number 5, while
  // the counter stayed at 4.
  const std::string& asked = window_.log.front();
  // The caption begins with the drive letter and a colon, so the first 7 characters read "name
  // X:".
  ASSERT_EQ(asked.substr(0, 7), std::string("name ") + drive + ":");
  EXPECT_NE(asked.find("generated [Disk 5 ("), std::string::npos) << asked;
  EXPECT_EQ(options_.DiskNameCounter, 5);
  TLocalOptions stored;
  ApiGetLocalOptions(db_, stored);
  EXPECT_EQ(stored.DiskNameCounter, 5) << "stored in the database at once";
}

TEST_F(ScanCommandsTest, NameDialogCancelledOrEmptyEndsTheCommand) {
  const char drive = root_.front();
  // With no scripted name this call counts as a cancelled dialog; the second call types only
  // blanks, which counts as no name at all.
  EXPECT_FALSE(ScanCommands(test::BorrowedCatalogue(db_).get(), options_, window_)
                   .ScanDisk(drive, ScanAttendance::kUser));
  window_.names = {"   "};
  EXPECT_FALSE(ScanCommands(test::BorrowedCatalogue(db_).get(), options_, window_)
                   .ScanDisk(drive, ScanAttendance::kUser));
  EXPECT_EQ(ApiGetKeyCount(db_), 0);
}

TEST_F(ScanCommandsTest, InaccessibleDriveIsReported) {
  // Y: is reported as not accessible before any name is asked for, and that error is the only line
  // logged.
  EXPECT_FALSE(ScanCommands(test::BorrowedCatalogue(db_).get(), options_, window_)
                   .ScanDisk('Y', ScanAttendance::kUser));
  EXPECT_EQ(window_.log, (std::vector<std::string>{"Error: Drive Y: is not accessible."}));
}

// A read-only database (here an export to read-only form, read-only for root too) takes no
// scan: the user's command does nothing, while an unattended one fails with its reason.
TEST_F(ScanCommandsTest, ReadOnlyDatabaseTakesNoScan) {
  // Closed with true, which, per the comment above, leaves the file in read-only form; its bytes
  // are kept to show that nothing is written afterwards.
  ApiCloseDBase(db_, true);
  const std::string before = test::contentOf(dbPath_);
  ShortString error;
  ASSERT_TRUE(ApiOpenDBase(ShortString(dbPath_), false, db_, error)) << error.str();
  // When someone attends, the command quietly does nothing and still reports success; only kNobody
  // fails and gives the reason.
  const struct {
    ScanAttendance attendance;
    bool result;
    std::vector<std::string> log;
  } cases[] = {
      {ScanAttendance::kUser, true, {}},
      {ScanAttendance::kNoQueries, true, {}},
      {ScanAttendance::kNobody,
       false,
       {"Error: Drive Y: cannot be scanned, because the database is read-only."}},
  };
  for (const auto& c : cases) {
    window_.log.clear();
    EXPECT_EQ(ScanCommands(test::BorrowedCatalogue(db_).get(), options_, window_)
                  .ScanDisk('Y', c.attendance),
              c.result);
    EXPECT_EQ(window_.log, c.log);
  }
  // No case starts a scan.
  EXPECT_TRUE(window_.scanRunning.empty());
  ApiCloseDBase(db_, false);
  EXPECT_EQ(test::contentOf(dbPath_), before);
}

// A folder whose listing fails is refused before any question, with the system's reason; one
// that fails only once its scan runs is refused by the engine. Either way the disk stays and
// the file is left as it was.
TEST_F(ScanCommandsTest, UnreadableFolderIsRefusedAndTheDiskKept) {
  // The first scan gives a disk to keep and a file content to compare with.
  ASSERT_TRUE(scanFolder("Docs"));
  showDeleted();
  const std::string before = test::contentOf(dbPath_);
  // The reason is the system's message for EIO.
  const std::string refusal =
      "Error: Folder " + disk_.path() + " is not accessible: Input/output error.";
  {
    // The fault holds only inside this block, so the listing done before any question fails, and
    // the rest of the test starts from a readable folder.
    const testing::FolderReadFault eio(disk_.path(), EIO);
    window_.log.clear();
    EXPECT_FALSE(scanFolder("Other"));
    EXPECT_EQ(window_.log, std::vector<std::string>{refusal});
  }
  std::optional<testing::FolderReadFault> eio;
  // Installed from beforeScan, the fault comes only after the command's own check has passed, so
  // it is the engine that meets it.
  window_.beforeScan = [&] { eio.emplace(disk_.path(), EIO); };
  window_.rescanPath = root_;
  window_.log.clear();
  ScanCommands(test::BorrowedCatalogue(db_).get(), options_, window_).RescanDisk();
  // Other lines may follow the refusal, so it is searched for anywhere in the log.
  EXPECT_NE(std::find(window_.log.begin(), window_.log.end(), refusal), window_.log.end());
  EXPECT_EQ(diskNames(), std::vector<std::string>{"Docs"});
  EXPECT_EQ(test::contentOf(dbPath_), before);
}

}  // namespace
}  // namespace vellomar

namespace vellomar {
namespace {

// Drives of a fixture machine whose volumes are folders of the test; the scan is not run.
class ScanNamingTest : public ScanCommandsTest {
 protected:
  // A volume of the kind on the test's folder: "stick" (removable), "fixed" or "cd".
  void mountStick(const std::string& fsType, const std::string& encodedLabel,
                  const std::string& kind = "stick") {
    // The cd kind gets a device major number of its own; every kind uses minor 32, and only the
    // fixed kind is added as not removable.
    const unsigned major = kind == "cd" ? 11 : 8;
    machine_->root.addDisk("sdc", major, 32, kind != "fixed");
    // The label is given in the encoded form that udev's ID_FS_LABEL_ENC property carries.
    std::vector<std::string> properties{"ID_FS_LABEL_ENC=" + encodedLabel};
    if (kind == "cd") properties.push_back("ID_CDROM=1");
    machine_->root.addUdev(major, 32, properties);
    // A line in the layout of /proc/self/mountinfo that mounts the new device, with the given file
    // system, on the test folder.
    machine_->mounts += "50 28 " + std::to_string(major) + ":32 / " + disk_.path() + " rw - " +
                        fsType + " /dev/sdc rw\n";
    // The table is built after the mount is added, so it sees the new drive.
    table_ = std::make_unique<DriveTable>(machine_->sources());
    letter_ = 0;
    // The letter is found by its mount point rather than assumed, and it stays 0 when no drive is
    // mounted on the test folder.
    for (const Drive& d : table_->drives()) {
      if (table_->currentMount(d.letter) &&
          table_->currentMount(d.letter)->mountPoint == disk_.path()) {
        letter_ = d.letter;
      }
    }
    ASSERT_NE(letter_, 0);
    // Without this, names left from an earlier case would answer the next name dialog.
    window_.names.clear();
  }
  bool scan(ScanAttendance attendance) {
    // Passing table_ makes the command see the fixture's drives instead of the machine's own.
    return ScanCommands(test::BorrowedCatalogue(db_).get(), options_, window_, *table_)
        .ScanDisk(letter_, attendance);
  }

  std::unique_ptr<FixtureMachine> machine_ = std::make_unique<FixtureMachine>();
  std::unique_ptr<DriveTable> table_;
  char letter_ = 0;
};

TEST_F(ScanNamingTest, LabelInCapitalsIsProposedAsAName) {
  mountStick("vfat", "PHOTOS");
  scan(ScanAttendance::kUser);
  // A label in capitals is offered as Photos, both in the edit and inside the generated name Disk
  // 5 (Photos).
  EXPECT_EQ(window_.log.front(),
            std::string("name ") + letter_ + ": [Photos] generated [Disk 5 (Photos)]");
}

TEST_F(ScanNamingTest, DifferentNamesQuestionAnsweredEachWay) {
  mountStick("vfat", "PHOTOS");
  const std::string question =
      "Different names: Entered name is different from the current Volume Label. Change the "
      "Volume Label?";
  // Cancel ends; No scans under the typed name; Yes with too long a name on FAT asks again.
  window_.names = {"Holiday"};
  window_.answers = {ScanAnswer::kCancel};
  scan(ScanAttendance::kUser);
  EXPECT_EQ(window_.log.back(), question);

  window_.log.clear();
  window_.names = {"Holiday"};
  window_.answers = {ScanAnswer::kNo};
  scan(ScanAttendance::kUser);
  // No keeps the typed name, so the last line is the scan request for Holiday.
  EXPECT_EQ(window_.log.back(), "scan Holiday");

  window_.log.clear();
  window_.names = {"Thirteen char"};
  window_.answers = {ScanAnswer::kYes};
  scan(ScanAttendance::kUser);
  // Thirteen char has 13 characters, one more than the limit. The log holds the name question, the
  // different-names question, the length error and a second name question, which finds the queue
  // empty and ends the command.
  ASSERT_EQ(window_.log.size(), 4u);
  EXPECT_EQ(window_.log[2], std::string("Error: The Volume Label can have max. 12 characters "
                                        "on disk ") +
                                letter_ + ":");
  EXPECT_EQ(window_.log[3].substr(0, 5), "name ") << "the name dialog again";
}

TEST_F(ScanNamingTest, UnattendedScanWithAnOverlongLabelNeverLoops) {
  // The label's leading blank makes the trimmed name differ from it.
  mountStick("vfat", "\\x20LONG\\x20LABEL\\x20NAME");
  window_.answers = {ScanAnswer::kYes};
  // No queries are made, yet the different-names question is still logged and answered Yes. The
  // attempt is refused, and the command falls back to the name dialog; that dialog finds no names
  // queued, so the scan returns false.
  EXPECT_FALSE(scan(ScanAttendance::kNoQueries));
  ASSERT_EQ(window_.log.size(), 3u);
  EXPECT_EQ(window_.log[0].substr(0, 10), "Different ");
  EXPECT_EQ(window_.log[2].substr(0, 5), "name ") << "the dialog, not the same name again";
}

// Nobody is there (the command line's /a): the volume's own name, else the template's, else the
// name of the folder the drive is mounted on, taken without a dialog or a question.
TEST_F(ScanNamingTest, UnattendedScanNamesEveryVolumeWithoutAsking) {
  // The last component of the test folder's path, the name of last resort.
  const std::string folder = std::filesystem::path(disk_.path()).filename().string();
  const struct {
    const char* label;  // as udev encodes it
    const char* nameTemplate;
    std::string name;
    int16_t counter;
  } cases[] = {
      {"PHOTOS", "Disk #N (#D)", "Photos", 4},
      {"", "Disk #N (#D)", "Disk 5 (" + folder + ")", 5},
      {"", "", folder, 4},
  };
  for (const auto& c : cases) {
    // A fresh machine for each case, so the mounts of earlier cases add no further drives.
    machine_ = std::make_unique<FixtureMachine>();
    mountStick("vfat", c.label);
    options_.DiskNamePattern = ShortString(c.nameTemplate);
    options_.DiskNameCounter = 4;
    window_.log.clear();
    scan(ScanAttendance::kNobody);
    EXPECT_EQ(window_.log, std::vector<std::string>{"scan " + c.name}) << c.label;
    EXPECT_EQ(options_.DiskNameCounter, c.counter) << c.label;
  }
}

// A drive whose root cannot be listed is not accessible, whoever attends the scan: no name is
// asked for and nothing is scanned.
TEST_F(ScanNamingTest, DriveWithAnUnreadableRootIsNotAccessible) {
  // An ext4 volume with no label; the fault makes the listing of its root fail with EIO.
  mountStick("ext4", "");
  const testing::FolderReadFault eio(disk_.path(), EIO);
  // Attended and unattended scans give the same single error line.
  for (const ScanAttendance attendance : {ScanAttendance::kUser, ScanAttendance::kNobody}) {
    window_.log.clear();
    EXPECT_FALSE(scan(attendance));
    EXPECT_EQ(window_.log, std::vector<std::string>{std::string("Error: Drive ") + letter_ +
                                                    ": is not accessible."});
  }
}

TEST_F(ScanNamingTest, DifferentNamesQuestionOnlyWhereTheLabelIsOffered) {
  const struct {
    const char* kind;
    bool disableVolumeName;
    bool asked;
  } cases[] = {
      {"stick", true, true},
      {"fixed", false, true},
      {"fixed", true, false},
      {"cd", false, false},
  };
  for (const auto& c : cases) {
    machine_ = std::make_unique<FixtureMachine>();
    // The cd kind gets iso9660 and the other kinds ext4.
    mountStick(c.kind == std::string("cd") ? "iso9660" : "ext4", "DATA", c.kind);
    options_.DisableVolNameChange = c.disableVolumeName;
    window_.log.clear();
    window_.names = {"Other"};
    window_.answers = {ScanAnswer::kNo};
    scan(ScanAttendance::kUser);
    ASSERT_EQ(window_.log.size(), c.asked ? 3u : 2u) << c.kind;
    EXPECT_EQ(window_.log.back(), "scan Other") << c.kind;
  }
}

}  // namespace
}  // namespace vellomar
