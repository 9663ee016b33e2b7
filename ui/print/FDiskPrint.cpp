/*
 * Two dialogs for a catalogue print. TFormDiskPrintSelect offers three scopes as radio buttons and
 * turns the checked one into a kPrintScope value. TFormDiskPrint is a progress window: through the
 * TProgressWindow hooks it first asks for the scope and the printer, then runs a TCatalogPrint
 * synchronously with itself as the status sink. The print's callbacks update the labels and the
 * gauge, and they read the Cancel flag through abortRequested. The options are read from the
 * settings each time the window is shown, before the job starts.
 */
#include "ui/print/FDiskPrint.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <exception>

#include "ui/common/UCatalogueGateway.h"
#include "ui/common/UEngineGuard.h"
#include "ui/common/UServices.h"
#include "ui/common/UWindowPlacement.h"
#include "ui/settings/FSettings.h"

namespace vellomar {

TFormDiskPrintSelect::TFormDiskPrintSelect(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Selection of Print");
  auto* layout = new QVBoxLayout(this);
  LabelWhat = new QLabel("Print:", this);
  RadioButtonActDiskDir = new QRadioButton("This disk - current folder", this);
  RadioButtonActDiskWhole = new QRadioButton("This disk - whole", this);
  RadioButtonSelectedDisks = new QRadioButton("All the selected disks", this);
  // The buttons share one parent, so they are exclusive: checking one unchecks the others.
  RadioButtonActDiskDir->setChecked(true);
  layout->addWidget(LabelWhat);
  layout->addWidget(RadioButtonActDiskDir);
  layout->addWidget(RadioButtonActDiskWhole);
  layout->addWidget(RadioButtonSelectedDisks);
  auto* buttons = new QHBoxLayout;
  ButtonOK = new QPushButton("OK", this);
  ButtonCancel = new QPushButton("Cancel", this);
  ButtonOK->setDefault(true);
  buttons->addStretch();
  buttons->addWidget(ButtonOK);
  buttons->addWidget(ButtonCancel);
  layout->addLayout(buttons);
  connect(ButtonOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormDiskPrintSelect::enableSelectedDisks(bool enabled) {
  RadioButtonSelectedDisks->setEnabled(enabled);
  // A disabled button must not stay as the choice, so the first scope takes its place.
  if (!enabled && RadioButtonSelectedDisks->isChecked()) RadioButtonActDiskDir->setChecked(true);
}

// When neither of the other two is checked, the scope falls back to the current folder.
int32_t TFormDiskPrintSelect::scope() const {
  if (RadioButtonActDiskWhole->isChecked()) return kPrintScopeWholeDisk;
  if (RadioButtonSelectedDisks->isChecked()) return kPrintScopeSelectedDisks;
  return kPrintScopeCurrentFolder;
}

void TFormDiskPrintSelect::showEvent(QShowEvent* event) {
  // The caller gives the title: "Print Selection" or "Items To Be Exported".
  setMinimumWidth(titleBarWidth(this));
  QDialog::showEvent(event);
  // Each showing starts from the current folder, whatever was chosen the last time.
  RadioButtonActDiskDir->setChecked(true);
  RadioButtonActDiskDir->setFocus();
}

TFormDiskPrint::TFormDiskPrint(CatalogueGateway& catalogue, std::string dbaseName,
                               TFormSettings* settings, QWidget* parent)
    : TProgressWindow(parent),
      catalogue_(catalogue),
      dbaseName_(std::move(dbaseName)),
      settings_(settings) {
  setWindowTitle("Disk Print");
  auto* layout = new QGridLayout(this);
  Label1 = new QLabel("Disks/files read:", this);
  LabelSearched = new QLabel(this);
  LabelWhat = new QLabel(this);
  Gauge = new QProgressBar(this);
  // The range matches the percent that showProgress passes on.
  Gauge->setRange(0, 100);
  ButtonCancel = new QPushButton("Cancel", this);
  layout->addWidget(Label1, 0, 0);
  layout->addWidget(LabelSearched, 0, 1);
  layout->addWidget(LabelWhat, 1, 0, 1, 2);
  layout->addWidget(Gauge, 2, 0, 1, 2);
  layout->addWidget(ButtonCancel, 3, 0, 1, 2, Qt::AlignHCenter);
  setMinimumWidth(320);
  connect(ButtonCancel, &QPushButton::clicked, this, &TFormDiskPrint::requestCancel);
}

void TFormDiskPrint::showEvent(QShowEvent* event) {
  // Read at every showing, so a change made in the settings applies to the next print; without
  // settings, options_ keeps whatever it already holds.
  if (settings_ != nullptr) settings_->GetOptions(options_);
  LabelWhat->setText("Calculating print extent...");
  TProgressWindow::showEvent(event);
}

bool TFormDiskPrint::askFirst() {
  // Not shown yet, the window cannot own the dialogs: its own owner does.
  QWidget* owner = parentWidget();
  TFormDiskPrintSelect select(owner);
  select.setWindowTitle("Print Selection");
  // "All the selected disks" can be chosen only while the catalogue has at least one selected key.
  select.enableSelectedDisks(catalogue_.selectedKeyCount() > 0);
  // A cancelled scope stops here, before any printer is chosen, and nothing is printed.
  if (select.exec() != QDialog::Accepted) return false;
  scope_ = select.scope();
  return printTarget().choose(owner, printer_, choice_, false);
}

int TFormDiskPrint::runJob() {
  // The gauge is reset and shown again on every run, because showWhat may have hidden it during
  // the last one.
  Gauge->setValue(0);
  Gauge->show();
  TCatalogPrint run(catalogue_, dbaseName_, options_, *this);
  // Runs to its end inside this call; the status callbacks below are called from within it.
  const TPrintResult result = run.run(printer_, choice_, scope_);
  ShowPrintFailure(result);
  // A refused printer or a cancelled walk did not print what was asked.
  return result == TPrintResult::kPrinted ? QDialog::Accepted : QDialog::Rejected;
}

void TFormDiskPrint::reportFailure(const std::exception&) {
  // Called inside the job's handler: the engine's own boxes for its failures.
  runGuarded([] { std::rethrow_exception(std::current_exception()); });
}

void TFormDiskPrint::showWhat(const std::string& text) {
  // The gauge stays visible only with the calculating text; any other text hides it until the next
  // runJob shows it again.
  if (text != "Calculating print extent...") Gauge->hide();
  LabelWhat->setText(QString::fromStdString(text));
  // Lets the window repaint and the Cancel click arrive while the print runs synchronously.
  letEventsRun();
}

void TFormDiskPrint::showProgress(int32_t disks, int32_t files, int32_t percent) {
  // For example, 3 disks and 120 files show as "3/120".
  LabelSearched->setText(QString("%1/%2").arg(disks).arg(files));
  Gauge->setValue(percent);
  letEventsRun();
}

bool TFormDiskPrint::abortRequested() {
  // The flag that ButtonCancel sets through requestCancel.
  return cancelRequested();
}

}  // namespace vellomar
