/*
 * The installer's main dialog: it lays out the target folder field, Browse, the Start menu option,
 * a hidden progress row and the buttons, then hands the Install click to flow_, which reports back
 * through setProgressLabel, setGauge, ask, showProgressControls and openHelp. While flow_ runs,
 * installing_ is set, and Cancel, Escape and the close button only set abort_ instead of closing
 * the window. From construction to destruction, message boxes the foundation raises are shown
 * through services_.messages().
 */
#include "setup/app/FormMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include "foundation/UExceptions.h"

namespace vellomar::setup {

namespace {

constexpr int kIconSize = 32;

// kError keeps its icon; every other foundation icon is shown as an exclamation.
MessageIcon iconOf(MessageBoxIcon icon) {
  return icon == MessageBoxIcon::kError ? MessageIcon::kError : MessageIcon::kExclamation;
}

}  // namespace

TFormMain::TFormMain(SetupServices& services, std::string programDir)
    : services_(services), programDir_(std::move(programDir)), flow_(*this, services.messages()) {
  setWindowTitle("Vellomar 5 Installation");
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);
  // The installer's failures the foundation reports go to the same boxes.
  SetMessageBoxHandler(
      [this](std::string_view caption, std::string_view text, MessageBoxIcon icon) {
        // The handler captures this, so the destructor clears it before the form goes.
        services_.messages().show(caption, text, MessageButtons::kOk, iconOf(icon));
      });

  auto* label1 = new QLabel("Install to folder:", this);
  // The field starts with the folder FindDefaultTargetDir proposes; the user may edit it freely.
  EditTargetDir = new QLineEdit(QString::fromStdString(FindDefaultTargetDir()), this);
  EditTargetDir->setMinimumWidth(320);
  label1->setBuddy(EditTargetDir);
  ButtonBrowse = new QPushButton("Browse...", this);
  CheckBoxAddToProgman = new QCheckBox("Add Vellomar to Start->Programs menu", this);
  CheckBoxAddToProgman->setChecked(true);
  GaugeProgress = new QProgressBar(this);
  GaugeProgress->setRange(0, 100);
  GaugeProgress->setValue(0);
  LabelProgress = new QLabel(this);
  LabelProgress->setAlignment(Qt::AlignCenter);
  Image1 = new QLabel(this);
  Image1->setPixmap(QIcon(QStringLiteral(":/setup/Vellomar.svg")).pixmap(kIconSize, kIconSize));
  Image1->setFixedSize(kIconSize, kIconSize);
  ButtonInstall = new QPushButton("Install", this);
  ButtonInstall->setDefault(true);
  ButtonExit = new QPushButton("Exit", this);
  ButtonAbort = new QPushButton("Cancel", this);

  auto* grid = new QGridLayout(this);
  grid->addWidget(Image1, 0, 0, 2, 1, Qt::AlignTop);
  grid->addWidget(label1, 0, 1, 1, 2);
  grid->addWidget(EditTargetDir, 1, 1);
  grid->addWidget(ButtonBrowse, 1, 2);
  grid->addWidget(CheckBoxAddToProgman, 2, 1, 1, 2);
  grid->addWidget(LabelProgress, 3, 1, 1, 2);
  grid->addWidget(GaugeProgress, 4, 1, 1, 2);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ButtonInstall);
  buttons->addWidget(ButtonExit);
  buttons->addWidget(ButtonAbort);
  buttons->addStretch();
  grid->addLayout(buttons, 5, 0, 1, 3);
  // The fixed size constraint lets the layout fix the window's size, so it cannot be resized.
  grid->setSizeConstraint(QLayout::SetFixedSize);

  setTabOrder(EditTargetDir, ButtonBrowse);
  setTabOrder(ButtonBrowse, CheckBoxAddToProgman);
  setTabOrder(CheckBoxAddToProgman, ButtonInstall);
  setTabOrder(ButtonInstall, ButtonExit);
  setTabOrder(ButtonExit, ButtonAbort);
  // The progress rows keep their place while hidden, so the window does not change size.
  for (QWidget* widget :
       {static_cast<QWidget*>(GaugeProgress), static_cast<QWidget*>(LabelProgress),
        static_cast<QWidget*>(ButtonAbort)}) {
    // Retaining size while hidden keeps the space the progress controls and Cancel will need,
    // reserved from the start.
    QSizePolicy policy = widget->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(policy);
    widget->hide();
  }
  EditTargetDir->setFocus();

  connect(ButtonBrowse, &QPushButton::clicked, this, &TFormMain::ButtonBrowseClick);
  connect(ButtonInstall, &QPushButton::clicked, this, &TFormMain::ButtonInstallClick);
  connect(ButtonExit, &QPushButton::clicked, this, &TFormMain::ButtonExitClick);
  connect(ButtonAbort, &QPushButton::clicked, this, &TFormMain::ButtonAbortClick);
}

TFormMain::~TFormMain() {
  // Cleared first so no foundation message can reach a form that is being destroyed.
  SetMessageBoxHandler(nullptr);
}

void TFormMain::ButtonBrowseClick() {
  // The folder the installation would go to, "~/" read as the home folder as well.
  const std::string folder = targetFolderOf(EditTargetDir->text().toStdString());
  // The chooser opens on the target folder with the program's file name proposed; only an accepted
  // choice changes the field.
  if (const std::optional<std::string> chosen =
          services_.chooseTargetFile(this, folder + "Vellomar.exe")) {
    // Everything up to and including the last '/' is kept, so "/opt/v/Vellomar.exe" gives
    // "/opt/v/"; a choice with no '/' gives an empty field, since npos + 1 is 0.
    EditTargetDir->setText(QString::fromStdString(chosen->substr(0, chosen->rfind('/') + 1)));
  }
  EditTargetDir->setFocus();
}

void TFormMain::ButtonInstallClick() {
  // installing_ stays set for the whole synchronous install; the processEvents calls in the
  // progress setters let reject and closeEvent run meanwhile, and they must see it set.
  installing_ = true;
  const bool closes = flow_.ButtonInstallClick(programDir_, EditTargetDir->text().toStdString(),
                                               CheckBoxAddToProgman->isChecked());
  installing_ = false;
  // installing_ is cleared first, otherwise closeEvent would ignore this close as it does during
  // installation.
  if (closes) close();
}

void TFormMain::setProgressLabel(const std::string& text) {
  const QString shown = QString::fromStdString(text);
  LabelProgress->setText(shown);
  emit progressTextShown(shown);
  // Processing events here keeps the window painted and lets a Cancel click reach ButtonAbortClick
  // while the install is still running.
  QApplication::processEvents();
}

void TFormMain::setGauge(int percent) {
  GaugeProgress->setValue(percent);
  QApplication::processEvents();
}

// Yes and No map across; any other answer, such as Cancel or a closed box, counts as Cancel.
InstallAnswer TFormMain::ask(const std::string& caption, const std::string& text) {
  switch (
      services_.messages().show(caption, text, MessageButtons::kYesNoCancel, MessageIcon::kNone)) {
    case MessageAnswer::kYes:
      return InstallAnswer::kYes;
    case MessageAnswer::kNo:
      return InstallAnswer::kNo;
    default:
      return InstallAnswer::kCancel;
  }
}

void TFormMain::showProgressControls() {
  // From here the only button left is Cancel, and the inputs are disabled so the running
  // installation's settings cannot change.
  ButtonExit->hide();
  ButtonInstall->hide();
  LabelProgress->show();
  GaugeProgress->show();
  ButtonAbort->show();
  ButtonAbort->setFocus();
  EditTargetDir->setEnabled(false);
  ButtonBrowse->setEnabled(false);
  CheckBoxAddToProgman->setEnabled(false);
}

void TFormMain::openHelp(const std::string& helpFile, int context) {
  services_.openHelp(helpFile, context);
}

// While installing, Escape and the window's close button ask to cancel, as Cancel does; the
// window closes once the installation has stopped.
void TFormMain::reject() {
  if (installing_) {
    abort_ = true;
  } else {
    QDialog::reject();
  }
}

void TFormMain::closeEvent(QCloseEvent* event) {
  // Ignoring the event keeps the window open; it closes only through close() once flow_ has
  // returned.
  if (installing_) {
    abort_ = true;
    event->ignore();
  } else {
    QDialog::closeEvent(event);
  }
}

}  // namespace vellomar::setup
