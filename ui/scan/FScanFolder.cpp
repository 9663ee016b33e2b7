/*
 * Collects the folder to scan and the disk name to save it under, in new-disk or rescan mode.
 * SetScanMode switches the texts and the help context, and decides whether the name may be edited.
 * SetFolder puts a recorded folder either into the edit field or, when it was kept cut, into the
 * label that explains why. showEvent notes the folder as shown and clears the results. OK converts
 * and checks the typed folder, and on a rescan it warns when the folder differs. Only then does it
 * fill ScanPath, VolumeLabel and DiskName and accept, so SetScanMode and SetFolder belong before
 * exec.
 */
#include "ui/scan/FScanFolder.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>

#include "foundation/UBaseUtils.h"
#include "platform/PAsciiText.h"
#include "platform/PText.h"
#include "ui/common/UDialogHelp.h"
#include "ui/common/UFittedText.h"
#include "ui/common/UServices.h"
#include "ui/drives/FSelectFolder.h"
#include "ui/drives/UDrives.h"
#include "ui/grid/UQtText.h"
#include "ui/scan/UScanNames.h"

namespace vellomar {
namespace {

std::string text(const QLineEdit* edit) {
  return edit->text().toStdString();
}

}  // namespace

TFormScanFolder::TFormScanFolder(TFormSelectFolder& browser, QWidget* parent,
                                 const DriveTable& drives)
    : QDialog(parent), browser_(browser), drives_(drives) {
  setObjectName(QStringLiteral("FormScanFolder"));
  auto* layout = new QGridLayout(this);
  LabelScanFolder = new QLabel(this);
  EditFolder = new QLineEdit(this);
  LabelCutFolder = new TFittedLabel(this, 3);
  // Hidden until a cut folder is set.
  LabelCutFolder->hide();
  ButtonBrowseFolder = new QPushButton(QStringLiteral("Browse &folder..."), this);
  LabelSaveIt = new QLabel(this);
  EditDiskName = new QLineEdit(this);
  // Disk names are limited to 255 characters.
  EditDiskName->setMaxLength(255);
  ButtonCreateDiskName = new QPushButton(QStringLiteral("<- Create name"), this);
  auto* help = new QPushButton(QStringLiteral("Help"), this);
  ButtonOK = new QPushButton(QStringLiteral("OK"), this);
  ButtonOK->setDefault(true);
  // Kept disabled until both fields hold text; see updateOK.
  ButtonOK->setEnabled(false);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  // With autoDefault off, these buttons never take the default when they get focus, so Enter still
  // means OK.
  for (QPushButton* b : {ButtonBrowseFolder, ButtonCreateDiskName, help, cancel})
    b->setAutoDefault(false);
  layout->addWidget(LabelScanFolder, 0, 0, 1, 2);
  layout->addWidget(EditFolder, 1, 0);
  layout->addWidget(ButtonBrowseFolder, 1, 1);
  layout->addWidget(LabelCutFolder, 2, 0, 1, 2);
  layout->addWidget(LabelSaveIt, 3, 0, 1, 2);
  layout->addWidget(EditDiskName, 4, 0);
  layout->addWidget(ButtonCreateDiskName, 4, 1);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  row->addWidget(ButtonOK);
  row->addWidget(cancel);
  row->addWidget(help);
  layout->addLayout(row, 5, 0, 1, 2);
  layout->setColumnMinimumWidth(0, 300);
  // Both fields are checked again on every edit, since OK needs both of them.
  connect(EditFolder, &QLineEdit::textChanged, this, &TFormScanFolder::updateOK);
  connect(EditDiskName, &QLineEdit::textChanged, this, &TFormScanFolder::updateOK);
  connect(ButtonBrowseFolder, &QPushButton::clicked, this,
          &TFormScanFolder::ButtonBrowseFolderClick);
  connect(ButtonCreateDiskName, &QPushButton::clicked, this,
          &TFormScanFolder::ButtonCreateDiskNameClick);
  connect(ButtonOK, &QPushButton::clicked, this, &TFormScanFolder::ButtonOKClick);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(help, &QPushButton::clicked, this, [this] { showHelpOf(this); });
  // Gives the labels their first texts and leaves the dialog in new-disk mode.
  SetScanMode(true);
}

void TFormScanFolder::SetScanMode(bool newDisk) {
  ScanNewDisk = newDisk;
  setWindowTitle(newDisk ? QStringLiteral("Scan Folder As Disk") : QStringLiteral("Rescan Disk"));
  LabelScanFolder->setText(newDisk ? QStringLiteral("Scan folder:")
                                   : QStringLiteral("Rescan disk (folder):"));
  LabelSaveIt->setText(newDisk ? QStringLiteral("and save it to database as disk:")
                               : QStringLiteral("and save it to database as update of disk:"));
  setHelpContext(this, newDisk ? kHelpContextNew : kHelpContextRescan);
  ButtonCreateDiskName->setVisible(newDisk);
  // Only a rescan has a recorded folder.
  if (newDisk) setCutFolder({});
  // On a rescan the name can be neither edited nor mistaken for editable: it is drawn in the
  // palette's Dark colour instead of WindowText.
  EditDiskName->setEnabled(newDisk);
  QPalette colours = EditDiskName->palette();
  colours.setColor(QPalette::Text,
                   palette().color(newDisk ? QPalette::WindowText : QPalette::Dark));
  EditDiskName->setPalette(colours);
}

void TFormScanFolder::SetFolder(const std::string& folder) {
  // Exactly one of the two holds the folder: a cut path goes to the label and empties the field,
  // and any other path goes to the field and hides the label.
  const bool cut = IsCutPath(folder);
  setCutFolder(cut ? folder : std::string());
  showFolder(cut ? std::string() : folder);
}

void TFormScanFolder::showFolder(const std::string& folder) {
  EditFolder->setText(qtText(ShownPath(folder)));
}

void TFormScanFolder::setCutFolder(const std::string& folder) {
  cutFolder_ = folder;
  // The label is still filled with an empty path, so no stale path can be left in it.
  LabelCutFolder->setVisible(!folder.empty());
  // The path last, where it may take a line of its own.
  LabelCutFolder->setFullText(
      QStringLiteral("This disk's folder path was too long to keep whole; choose that folder "
                     "again: "),
      qtText(ShownPath(folder)), QString());
}

std::string TFormScanFolder::folderText() const {
  // The reverse of showFolder: the typed Linux path is taken back in the program's form.
  return TypedPath(text(EditFolder));
}

void TFormScanFolder::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Checked again on showing, since the fields may have been set while the dialog was hidden.
  updateOK();
  EditFolder->setFocus();
  // The base that OK compares a rescan against: the cut path when there is one, because the field
  // is then empty.
  ShownFolder = cutFolder_.empty() ? folderText() : cutFolder_;
  // Cleared so that a showing ended by Cancel leaves none of the last accepted results.
  ScanPath.clear();
  VolumeLabel.clear();
  DiskName.clear();
}

void TFormScanFolder::updateOK() {
  ButtonOK->setEnabled(!EditFolder->text().isEmpty() && !EditDiskName->text().isEmpty());
}

void TFormScanFolder::ButtonBrowseFolderClick() {
  // Only an accepted browse replaces the field; a cancelled one keeps what was typed.
  if (browser_.exec() == QDialog::Accepted) showFolder(browser_.SelectedPath);
}

void TFormScanFolder::ButtonCreateDiskNameClick() {
  const std::string folder = folderText();
  if (folder.empty()) return;
  // The program's form starts with the drive letter, which is used to read the volume label; when
  // no name can be made, the field is left as it was.
  const std::optional<std::string> name =
      NameFromFolder(folder, GetDiskLabel(folder.front(), drives_));
  if (name) EditDiskName->setText(qtText(*name));
}

void TFormScanFolder::ButtonOKClick() {
  std::string folder = ScanFolderText(folderText());
  // Only a rescan is checked. Any answer but Yes, including Cancel or closing the box, keeps the
  // dialog open with nothing set.
  if (!ScanNewDisk && !IsSameScanFolder(folder, ShownFolder) &&
      services().messages->show("Warning",
                                "The disk or folder is different from the original one. This "
                                "may cause a loss of manually created descriptions. Continue?",
                                BoxIcon::kQuestion, BoxButtons::kYesNoCancel) != BoxResult::kYes) {
    return;
  }
  // The drive letter is made upper case after the comparison and before the refusal check.
  if (!folder.empty()) folder.front() = upperAscii(folder.front());
  // The check gets both the converted folder and the raw text that was typed; a refusal is shown,
  // and the dialog stays open.
  if (const std::string refusal = ScanFolderRefusal(folder, text(EditFolder)); !refusal.empty()) {
    showExclamation("Error", refusal);
    return;
  }
  // The results are set only after every check has passed, and they are set just before accept.
  ScanPath = folder;
  VolumeLabel = GetDiskLabel(folder.front(), drives_);
  DiskName = text(EditDiskName);
  accept();
}

}  // namespace vellomar
