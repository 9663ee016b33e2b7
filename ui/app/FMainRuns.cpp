// The main window's entry points into the runs and dialogs of other window families.
#include <QApplication>
#include <QListWidget>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

#include "ui/app/FMain.h"
#include "ui/app/UGlyphs.h"
#include "ui/common/UCloseRequest.h"
#include "ui/common/UProgressWindow.h"
#include "ui/common/UServices.h"
#include "ui/dbase/FDBase.h"
#include "ui/dbruns/FReindex.h"
#include "ui/dbruns/FRepair.h"
#include "ui/drives/FSelectFolder.h"
#include "ui/drives/UDrives.h"
#include "ui/scan/FScanFolder.h"
#include "ui/scan/FSelectDrive.h"
#include "ui/scan/UMediaArrival.h"
#include "ui/scan/UScanCommands.h"
#include "ui/scan/UScanDialogs.h"
#include "ui/settings/FSettings.h"
#include "ui/settings/USettingsGlobals.h"
#include "ui/usercmd/ULibraries.h"

namespace vellomar {

// ---- Compress, export, import and repair runs ----

void TMainForm::RunReindex(int mode, CatalogueGateway* catalogue, const std::string& fileName) {
  // The form lives on the stack. Its job is filled in before exec, which runs the job modally.
  TFormReindex form(this);
  form.Job.Mode = static_cast<ReindexMode>(mode);
  // The mode decides which side is the open handle and which is a file name. Import reads the
  // named file into the open catalogue, compress works on the file name alone and leaves catalogue
  // unused, and both exports copy from the open catalogue into the named file.
  if (form.Job.Mode == ReindexMode::kImport) {
    form.Job.Target = catalogue;
    form.Job.SourceName = fileName;
  } else if (form.Job.Mode == ReindexMode::kCompress) {
    form.Job.SourceName = fileName;
    // No backup is asked for when the settings form does not exist.
    form.Job.BackupDBase = FormSettings != nullptr && FormSettings->settings().BackupDBase;
  } else {
    form.Job.Source = catalogue;
    form.Job.TargetName = fileName;
  }
  form.exec();
}

// A repair works from two file names and takes no open handle.
void TMainForm::RunRepair(const std::string& source, const std::string& target) {
  TFormRepair form(this);
  form.SourceName = source;
  form.TargetName = target;
  form.exec();
}

// ---- Drives and scanning dialogs ----

void TMainForm::SetupScanning() {
  // The dialogs' placements come from the program's INI file before either dialog is first shown.
  const IniFile ini = IniFile::load(iniPath());
  ScanDialogs& dialogs = ScanDialogs::of(this);
  dialogs.SelectDrive->LoadWindowPos(ini);
  dialogs.SelectFolder->LoadWindowPos(ini);
  // Extended selection lets SelectDrives hand back several letters at once.
  dialogs.SelectDrive->ListBoxDrives->setSelectionMode(QAbstractItemView::ExtendedSelection);

  const std::string cd = vellomar::CdDriveLetters(processDriveTable());
  // Two eject buttons are always made. Each captures its letter by value, so it ejects its own
  // drive, and one with a blank letter is added but hidden.
  for (int i = 0; i < 2; ++i) {
    CdDriveLetters[i] = cd[i];
    auto* button = new QToolButton(mainPanel_);
    button->setObjectName(QStringLiteral("SpeedButtonEject%1").arg(i + 1));
    button->setIcon(toolbarIcon("media-eject", "eject"));
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    const char letter = cd[i];
    button->setToolTip(QStringLiteral("Eject disk from %1:").arg(QChar(letter)));
    connect(button, &QToolButton::clicked, this, [this, letter] { Eject(letter); });
    // addWidget returns the toolbar's action for the button, and a toolbar widget is shown or
    // hidden through that action.
    mainPanel_->addWidget(button)->setVisible(letter != ' ');
  }
  // Whether the Tools menu shows is decided once here, at setup.
  showToolsMenu(IsSleevoraPluginPresent());

  // The watch is parented to the frame, so it lives as long as the frame and sends each arrival to
  // MediaArrived.
  auto* mediaWatch = new TMediaWatch(processDriveTable(), this);
  connect(mediaWatch, &TMediaWatch::arrived, this, &TMainForm::MediaArrived);
}

bool TMainForm::SelectDrives(std::string& letters) {
  TFormSelectDrive& dialog = *ScanDialogs::of(this).SelectDrive;
  // On cancel, letters keeps whatever it held before.
  if (dialog.exec() != QDialog::Accepted) return false;
  letters = dialog.SelectedLetters();
  return true;
}

bool TMainForm::SelectScanFolder(std::string& folder, std::string& diskName,
                                 std::string& volumeLabel) {
  TFormScanFolder& dialog = *ScanDialogs::of(this).ScanFolder;
  if (dialog.exec() != QDialog::Accepted) return false;
  folder = dialog.ScanPath;
  diskName = dialog.DiskName;
  volumeLabel = dialog.VolumeLabel;
  return true;
}

// ---- Media and the label plug-in ----

void TMainForm::MediaArrived(char letter) {
  // A scan started inside a dialog's or another scan's event loop would pull the ground from
  // under it.
  if (QApplication::activeModalWidget() != nullptr || ProgressContext::active()) return;
  TFormDBase* db = activeDBase();
  if (db != nullptr && db->scanRunning()) return;
  // The two CD letters in order; a blank stands for a missing drive.
  const std::string cd{CdDriveLetters[0], CdDriveLetters[1]};
  // The check gets whether a database window is active, because the scan below runs in db.
  if (!ScansArrival(letter, cd, ScanAfterInsert, db != nullptr)) return;
  // Held across the scan and the eject, and released when the function returns.
  const CloseRequest::Work work;
  db->ScanDisk(letter, AttendanceOf(NoQueries));
  // EjectAfterScan is a setting, so the disk leaves the drive only when the user asked for it.
  if (EjectAfterScan) Eject(letter);
}

void TMainForm::Eject(char letter) {
  // A failed eject shows a box naming the drive, for example "drive E:.".
  if (!EjectDrive(letter, DeviceNodeOf(letter))) {
    showExclamation("Error", std::string("The disk cannot be ejected from drive ") + letter + ":.");
  }
}

bool TMainForm::IsSleevoraPluginPresent() {
  // The namespace qualifier calls the free function of the same name; without it the member would
  // call itself without end.
  return vellomar::IsSleevoraPluginPresent();
}

}  // namespace vellomar
