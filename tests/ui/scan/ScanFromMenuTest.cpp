// Scanning as a user does it: from the menus and the toolbar of the main window through the
// dialogs into the catalogue of the active database window, and on a disc's arrival.
#include <QDialogButtonBox>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include "foundation/UBaseUtils.h"
#include "tests/ui/scan/ScanningWindow.h"
#include "tests/ui/support/Screenshots.h"
#include "ui/scan/FAskForLabel.h"
#include "ui/scan/FScanArchive.h"
#include "ui/scan/FScanProgress.h"
#include "ui/scan/FSelectDrive.h"
#include "ui/scan/UMediaArrival.h"

namespace vellomar {
namespace {

using test::onNextDialog;
using test::recorder;

// Adds nothing to the scanning-window fixture. The tests drive its helpers (openMainWindow,
// answerScanFolder, run, diskNames, fileNames) and its main_, db_, disk_ and machine_ members.
class ScanFromMenuTest : public test::ScanningWindowTest {};

TEST_F(ScanFromMenuTest, FolderScannedAsADiskShowsInTheDatabaseWindow) {
  openMainWindow();
  // Queues the folder and disk name that the next scan-folder dialog is given; run then executes
  // the command that opens it.
  answerScanFolder("H:\\docs\\", "Docs");
  run(Command::ScanFolder);
  EXPECT_EQ(diskNames(), (std::vector<std::string>{"Docs"}));
  EXPECT_EQ(db_->diskPanel()->rowCount(), 1);
  EXPECT_EQ(fileNames(), (std::vector<std::string>{"DiskInfo.txt", "b.txt"}));
  EXPECT_FALSE(db_->scanRunning());
  // Google Test evaluates the streamed message only when the expectation fails, so boxes[0] is
  // read only when at least one box was recorded.
  EXPECT_TRUE(recorder().boxes.empty()) << recorder().boxes[0].text;
  test::saveScreenshot(main_.get(), "main-window-after-folder-scan");
}

TEST_F(ScanFromMenuTest, DriveScannedFromTheScanDiskDialogUnderItsName) {
  openMainWindow();
  // EjectAfterScan is a global option, turned off so the drive scan leaves the disc in. Only
  // EXPECT checks follow, so the reset at the end is reached even when one fails.
  EjectAfterScan = false;
  // Each handler must be registered before the action that opens its modal dialog. The label
  // dialog opens from this dialog's OK, so its handler is set up before the OK click.
  onNextDialog<TFormSelectDrive>([](TFormSelectDrive& dialog) {
    QListWidget& list = *dialog.ListBoxDrives;
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                      list.visualItemRect(list.item(list.count() - 1)).center());
    onNextDialog<TFormAskForLabel>([](TFormAskForLabel& names) {
      EXPECT_EQ(names.windowTitle().toStdString(), "H:");
      EXPECT_EQ(names.EditDiskName->text().toStdString(), "Holiday");
      test::saveScreenshot(&names, "disk-name-dialog");
      // End, then the typed text, appends to the proposed name, turning Holiday into Holiday 2003;
      // Return accepts.
      QTest::keyClick(names.EditDiskName, Qt::Key_End);
      QTest::keyClicks(names.EditDiskName, " 2003");
      QTest::keyClick(names.EditDiskName, Qt::Key_Return);
    });
    QTest::mouseClick(dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok),
                      Qt::LeftButton);
  });
  // Starts from the toolbar button rather than through run, so the toolbar's route to the same
  // dialogs is covered.
  QTest::mouseClick(main_->toolButton(Command::ScanDisk), Qt::LeftButton, {});
  EXPECT_EQ(diskNames(), (std::vector<std::string>{"Holiday 2003"}));
  EXPECT_EQ(fileNames(), (std::vector<std::string>{"DiskInfo.txt", "docs", "a.txt"}));
  EjectAfterScan = true;
}

TEST_F(ScanFromMenuTest, RescanThroughTheDialogReplacesTheDiskAndCancelKeepsIt) {
  openMainWindow();
  answerScanFolder("H:\\", "Docs");
  run(Command::ScanFolder);
  // With deleted disks shown, the rescan's old copy stays listed as Docs [1] (deleted) next to the
  // new Docs.
  showDeletedDisks();
  disk_.file("c.txt", "gamma");
  answerScanFolder("", "");  // the recorded folder and name, as shown
  run(Command::RescanDisk);
  EXPECT_EQ(diskNames(), (std::vector<std::string>{"Docs", "Docs [1] (deleted)"}));
  EXPECT_EQ(fileNames(), (std::vector<std::string>{"DiskInfo.txt", "docs", "a.txt", "c.txt"}));

  // Cancelled while the scan asks about an archive: nothing saved, the disk as it was.
  disk_.file("pack.zip", "not really an archive");
  // With archives set to prompt, the rescan stops at pack.zip to ask. The changed options are also
  // handed to the catalogue through its handle.
  db_->localOptions().ScanArchives = kScanArchivesPrompt;
  ApiSetLocalOptions(db_->catalogue().handle(), db_->localOptions());
  onNextDialog<TFormScanFolder>([](TFormScanFolder& dialog) {
    onNextDialog<TFormScanArchive>([](TFormScanArchive& archive) {
      // The archive question is parented to the progress window. Its Cancel is clicked first, then
      // Return answers the question, so the cancel is already pending when the scan resumes.
      auto* progress = qobject_cast<TFormScanProgress*>(archive.parentWidget());
      ASSERT_NE(progress, nullptr);
      QTest::mouseClick(progress->ButtonCancel, Qt::LeftButton, {});
      QTest::keyClick(&archive, Qt::Key_Return);
    });
    QTest::mouseClick(dialog.ButtonOK, Qt::LeftButton, {});
  });
  run(Command::RescanDisk);
  // A rescan cancelled midway saves nothing: disks and files are as before it.
  EXPECT_EQ(diskNames(), (std::vector<std::string>{"Docs", "Docs [1] (deleted)"}));
  EXPECT_EQ(fileNames(), (std::vector<std::string>{"DiskInfo.txt", "docs", "a.txt", "c.txt"}));
  EXPECT_TRUE(recorder().boxes.empty());
}

// A folder path longer than the catalogue keeps is recorded cut to its end, which names no
// folder: the rescan asks for the folder instead of offering a path its OK would refuse.
TEST_F(ScanFromMenuTest, ADiskScannedFromALongPathIsRescannedByChoosingItsFolder) {
  std::string deep = "deep";
  // Five levels of 60 letters, 'a' to 'e', between deep and /lake give a relative path of 4 + 5 ×
  // 61 + 5 = 314 characters.
  for (char c = 'a'; c < 'f'; ++c) deep += "/" + std::string(60, c);
  deep += "/lake";
  disk_.file(deep + "/x.txt", "x");
  openMainWindow();
  answerScanFolder(disk_.at(deep), "Deep");
  run(Command::ScanFolder);
  ASSERT_EQ(diskNames(), (std::vector<std::string>{"Deep"}));
  ASSERT_TRUE(IsCutPath(db_->catalogue().currentDiskDetails().Path.view()));
  showDeletedDisks();
  disk_.file(deep + "/y.txt", "y");

  // Cancelled: nothing changes, and the dialog's next showing has neither the note nor a path.
  onNextDialog<TFormScanFolder>([](TFormScanFolder& dialog) {
    // Because the recorded path is cut, the folder field starts empty and OK starts disabled; the
    // note names only the kept end after an ellipsis.
    EXPECT_TRUE(dialog.EditFolder->text().isEmpty());
    EXPECT_FALSE(dialog.ButtonOK->isEnabled());
    ASSERT_TRUE(dialog.LabelCutFolder->isVisible());
    const QString note = dialog.LabelCutFolder->text();
    EXPECT_TRUE(note.startsWith(QStringLiteral(
        "This disk's folder path was too long to keep whole; choose that folder again: \u2026/")))
        << note.toStdString();
    EXPECT_TRUE(note.endsWith("/lake")) << note.toStdString();
    test::saveScreenshot(&dialog, "rescan-disk-cut-path");
    QTest::keyClick(&dialog, Qt::Key_Escape);
  });
  run(Command::RescanDisk);
  EXPECT_EQ(diskNames(), (std::vector<std::string>{"Deep"}));
  onNextDialog<TFormScanFolder>([](TFormScanFolder& dialog) {
    EXPECT_FALSE(dialog.LabelCutFolder->isVisible()) << "a new disk has no recorded folder";
    QTest::keyClick(&dialog, Qt::Key_Escape);
  });
  run(Command::ScanFolder);

  // The folder chosen again ends as the recorded path: no question, the disk is replaced.
  answerScanFolder(disk_.at(deep), "");
  run(Command::RescanDisk);
  EXPECT_TRUE(recorder().boxes.empty()) << recorder().boxes[0].text;
  EXPECT_EQ(diskNames(), (std::vector<std::string>{"Deep", "Deep [1] (deleted)"}));
  EXPECT_EQ(fileNames(), (std::vector<std::string>{"DiskInfo.txt", "x.txt", "y.txt"}));

  // Another folder is another disk's: asked first.
  recorder().answers = {BoxResult::kNo};
  onNextDialog<TFormScanFolder>([this](TFormScanFolder& dialog) {
    // keyClicks appends to the folder field, empty on this showing, so it holds the fixture root:
    // a folder other than the recorded one.
    QTest::keyClicks(dialog.EditFolder, QString::fromStdString(disk_.path()));
    QTest::mouseClick(dialog.ButtonOK, Qt::LeftButton, {});
    EXPECT_TRUE(dialog.isVisible()) << "No leaves the dialog open";
    QTest::keyClick(&dialog, Qt::Key_Escape);
  });
  run(Command::RescanDisk);
  ASSERT_EQ(recorder().boxes.size(), 1u);
  EXPECT_EQ(recorder().boxes[0].caption, "Warning");
}

// A result list of the database window, active in front of it.
class FoundFilesList : public TMdiChild {
 public:
  // Reports itself as a found-files list, so the main window sees a non-database window in front.
  Kind kind() const override { return Kind::kFoundFiles; }
};

TEST_F(ScanFromMenuTest, DiscArrivingInACdDriveIsScannedAndEjected) {
  install("VlmrUtl.dll", "VlmrUtl.dll");
  // The stick comes in later.
  const std::string stick = "34 28 8:17 / /media/ann/MY\\040STICK rw - vfat /dev/sdb1 rw\n";
  const size_t at = machine_.mounts.find(stick);
  machine_.mounts.erase(at, stick.size());
  // substr runs from the disc's line to the end of the table, so that line and any after it are
  // removed and later appended together.
  const std::string disc = machine_.mounts.substr(machine_.mounts.find("40 28 11:0"));
  machine_.mounts.erase(machine_.mounts.find(disc));
  openMainWindow();
  EXPECT_EQ(std::string(main_->CdDriveLetters, 2), "H ");
  // ScanAfterInsert makes an arrival start a scan, and NoQueries keeps that scan from asking. Both
  // are global and are reset at the end.
  ScanAfterInsert = true;
  NoQueries = true;
  // The watch starts from the current drive table and emits arrived for a mount that appears when
  // mountTableChanged re-reads it.
  TMediaWatch watch(processDriveTable());
  QObject::connect(&watch, &TMediaWatch::arrived, main_.get(), &TMainForm::MediaArrived);

  machine_.mounts += stick;
  watch.mountTableChanged();
  EXPECT_TRUE(diskNames().empty()) << "not a CD drive";

  // With the found-files list active, the arriving disc is neither scanned nor ejected.
  auto* found = new FoundFilesList;
  main_->mdiArea()->addSubWindow(found);
  found->show();
  main_->mdiArea()->setActiveSubWindow(found);
  machine_.mounts += disc;
  watch.mountTableChanged();
  EXPECT_TRUE(diskNames().empty()) << "a found-files list is in front";
  EXPECT_EQ(calls("VlmrUtl.dll"), "");

  found->close();
  main_->mdiArea()->setActiveSubWindow(db_);
  // The disc is already in the table, so it is unmounted and mounted again to make a fresh arrival
  // with the database window in front.
  machine_.mounts.erase(machine_.mounts.find(disc));
  watch.mountTableChanged();
  machine_.mounts += disc;
  watch.mountTableChanged();
  EXPECT_EQ(diskNames(), (std::vector<std::string>{"Holiday"}));
  EXPECT_EQ(calls("VlmrUtl.dll"), "H /dev/sr0\n");
  EXPECT_TRUE(recorder().boxes.empty());
  ScanAfterInsert = false;
  NoQueries = false;
}

TEST_F(ScanFromMenuTest, ArrivalWhileADialogIsOpenIsIgnored) {
  openMainWindow();
  ScanAfterInsert = true;
  bool asked = false;
  onNextDialog<TFormScanFolder>([&](TFormScanFolder& dialog) {
    asked = true;
    // Simulates an arrival on H while the modal scan-folder dialog is open; it must start no scan
    // and show no box.
    main_->MediaArrived('H');
    QTest::keyClick(&dialog, Qt::Key_Escape);
  });
  run(Command::ScanFolder);
  EXPECT_TRUE(asked);
  EXPECT_TRUE(diskNames().empty());
  EXPECT_TRUE(recorder().boxes.empty());
  ScanAfterInsert = false;
}

TEST_F(ScanFromMenuTest, EjectButtonsAndThePluginItemFollowTheMachine) {
  install("VlmrUtl.dll", "VlmrUtl.dll");
  install("vmp_sv.dll", "vmp_sv.dll");
  openMainWindow();
  auto* eject1 = main_->findChild<QToolButton*>("SpeedButtonEject1");
  auto* eject2 = main_->findChild<QToolButton*>("SpeedButtonEject2");
  ASSERT_NE(eject1, nullptr);
  ASSERT_NE(eject2, nullptr);
  EXPECT_TRUE(eject1->isVisible());
  EXPECT_FALSE(eject2->isVisible()) << "one CD drive";
  EXPECT_EQ(eject1->toolTip().toStdString(), "Eject disk from H:");
  QTest::mouseClick(eject1, Qt::LeftButton, {});
  EXPECT_EQ(calls("VlmrUtl.dll"), "H /dev/sr0\n");

  EXPECT_TRUE(main_->menu("MenuTools")->menuAction()->isVisible());
  run(Command::SleevoraPrint);
  using namespace std::string_literals;
  // The s suffix makes a std::string that keeps the embedded NUL bytes; a plain literal would end
  // at the first one.
  EXPECT_EQ(calls("vmp_sv.dll"), "language 0\nwindow \0\0"s) << "no disk selected";

  // Without a database window there are no disks to hand over.
  db_->close();
  // db_ turns null only once the closed window is destroyed, so the test waits on the event loop.
  EXPECT_TRUE(QTest::qWaitFor([&] { return db_.isNull(); }));
  run(Command::SleevoraPrint);
  EXPECT_EQ(calls("vmp_sv.dll"), "language 0\nwindow \0\0"s);
}

TEST_F(ScanFromMenuTest, WithoutThePluginItsMenuIsHidden) {
  openMainWindow();
  // No plugin library is installed in this test.
  EXPECT_FALSE(main_->menu("MenuTools")->menuAction()->isVisible());
  // The utility library is missing: the eject is reported, nothing fails.
  QTest::mouseClick(main_->findChild<QToolButton*>("SpeedButtonEject1"), Qt::LeftButton, {});
  ASSERT_EQ(recorder().boxes.size(), 1u);
  EXPECT_EQ(recorder().boxes[0].text, "The disk cannot be ejected from drive H:.");
}

}  // namespace
}  // namespace vellomar
