/*
 * Progress window for one disk scan. showEvent resets each showing's state, and runJob reads the
 * catalogue's local options and then runs scanDisk synchronously. While it runs, the engine calls
 * message, appendText, percent and choice. Status text goes through showInfo, which draws at most
 * once every 200 ms; percent changes the phase label and shows the pie gauge only while folder
 * contents are scanned. choice answers each archive question from the ScanArchives setting and
 * asks the user only when the scan is not a batch. runJob always returns Accepted: the outcome is
 * in ScanResult and ScanRefusal.
 */
#include "ui/scan/FScanProgress.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/common/UFittedText.h"
#include "ui/common/UPieGauge.h"
#include "ui/drives/UDrives.h"
#include "ui/grid/UQtText.h"
#include "ui/scan/FScanArchive.h"

namespace vellomar {
namespace {

constexpr QSize kClientSize(523, 101);
constexpr int32_t kPhaseTree = 1;
constexpr int32_t kPhaseContents = 2;
// Least gap between two redraws of the status label.
constexpr int kInfoEveryMs = 200;

}  // namespace

TFormScanProgress::TFormScanProgress(QWidget* parent) : TProgressWindow(parent) {
  setObjectName(QStringLiteral("FormScanProgress"));
  setWindowTitle(QStringLiteral("Scanning Disk"));
  Gauge = new TPieGauge(QColor(0, 0, 128), this);
  Gauge->setFixedSize(75, 75);
  LabelDoing = new TFittedLabel(this);
  LabelInfo = new TFittedLabel(this, 2);
  ButtonCancel = new QPushButton(QStringLiteral("Cancel"), this);
  ButtonCancel->setDefault(true);
  connect(ButtonCancel, &QPushButton::clicked, this, &TProgressWindow::requestCancel);
  auto* text = new QVBoxLayout;
  text->addWidget(LabelDoing);
  text->addWidget(LabelInfo, 1);
  text->addWidget(ButtonCancel, 0, Qt::AlignRight);
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(Gauge);
  layout->addLayout(text, 1);
  setFixedSize(kClientSize);
  // Created once and owned by this window, then reused for every archive question.
  ScanArchive = new TFormScanArchive(this);
}

void TFormScanProgress::showEvent(QShowEvent* event) {
  ScanResult = false;
  ScanRefusal.clear();
  // Zero matches neither phase, so the first percent call always sets the label and the gauge.
  phase_ = 0;
  Gauge->hide();
  LabelDoing->setFullText(QString());
  LabelInfo->setFullText(QString());
  message_.clear();
  appended_.clear();
  // An invalid timer lets the first status text of a scan be drawn at once.
  infoShown_.invalidate();
  // With no path given, the drive's root is scanned: drive 'E' gives "E:".
  if (Request.scanPath.empty()) Request.scanPath = std::string{Request.drive, ':'};
  TProgressWindow::showEvent(event);
}

int TFormScanProgress::runJob() {
  // Read at the start of each scan, so choice follows the database's current settings.
  scanOptions_ = Request.catalogue->localOptions();
  ScanResult = Request.catalogue->scanDisk(Request.scanPath, ShortString(Request.diskName),
                                           ShortString(Request.volumeLabel), &ScanRefusal);
  // Accepted even when the scan failed or was refused.
  return QDialog::Accepted;
}

bool TFormScanProgress::query(const ShortString&) {
  // Every question the engine asks is answered no.
  return false;
}

uint16_t TFormScanProgress::choice(const ShortString& archiveName) {
  switch (scanOptions_.ScanArchives) {
    case kScanArchivesNoPrompt:
      return kChoiceScan;
    case kScanArchivesPrompt:
      // Nobody to ask: the archives are read, as the question's default button would have it.
      if (Request.batch) return kChoiceScan;
      // The question stands over the window: it shows the folder it is about, not the last
      // one that happened to be drawn.
      infoShown_.invalidate();
      showInfo();
      ScanArchive->LabelMsg->setFullText(QStringLiteral("Scan archive file "),
                                         qtText(ShownPath(archiveName.str())), QStringLiteral("?"));
      ScanArchive->exec();
      // The answer is one of the dialog's kYes, kNo, kYesForAll or kNoForAll values.
      return static_cast<uint16_t>(ScanArchive->Answer);
    case kScanArchivesNo:
      return kChoiceSkip;
    default:
      // Any other setting scans all archives without asking.
      return kChoiceScanAll;
  }
}

void TFormScanProgress::showInfo() {
  // With calls at 0, 150 and 250 ms, the label is drawn at 0 and 250; the text given at 150 shows
  // only when a later call comes.
  if (infoShown_.isValid() && infoShown_.elapsed() < kInfoEveryMs) return;
  infoShown_.restart();
  // A folder shows as the user knows it, by its Linux path.
  LabelInfo->setFullText(qtText(ShownPath(message_) + appended_));
}

void TFormScanProgress::message(const ShortString& text) {
  // A new message replaces the last one and drops what was appended to it.
  message_.assign(text.view());
  appended_.clear();
  showInfo();
  TProgressWindow::letEventsRun();
}

void TFormScanProgress::appendText(const ShortString& text) {
  // Appended text builds up until the next message.
  appended_ += text.view();
  showInfo();
  TProgressWindow::letEventsRun();
}

void TFormScanProgress::percent(int32_t phase, int32_t percent) {
  // The label and the gauge change only when the phase changes; a phase other than the two known
  // ones clears the label and hides the gauge.
  if (phase != phase_) {
    phase_ = phase;
    LabelDoing->setFullText(phase == kPhaseTree ? QStringLiteral("Scanning tree structure:")
                            : phase == kPhaseContents
                                ? QStringLiteral("Scanning contents of folders and "
                                                 "archives:")
                                : QString());
    Gauge->setVisible(phase == kPhaseContents);
  }
  if (phase == kPhaseContents) Gauge->SetProgress(percent);
  TProgressWindow::letEventsRun();
}

}  // namespace vellomar
