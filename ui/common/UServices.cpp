/*
 * Desktop implementations of the window services: Qt message boxes, file dialogs, the clipboard
 * and opening files, plus a stderr-and-log message service for unattended runs. services() builds
 * a single Services on its first call and, while doing so, routes the engine's boxes into it.
 * installServices swaps in only the members it is given, and UnattendedBoxes swaps the message
 * service out for its lifetime. Dialogs and boxes are parented by boxOwner, so they come up over
 * whatever window is in front.
 */
#include "ui/common/UServices.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QFileDialog>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>
#include <QUrl>
#include <cstdio>
#include <utility>

#include "foundation/UDebugLog.h"
#include "foundation/UExceptions.h"
#include "ui/common/UHelpWindow.h"
#include "ui/common/UWindowPlacement.h"

namespace vellomar {

namespace {

// A modal dialog that is up owns the box, otherwise the active window does; with neither, the
// owner is null and the box is top-level.
QWidget* boxOwner() {
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  return QApplication::activeWindow();
}

// Passing the explicit length converts exactly s.size() bytes, so a NUL byte inside the string
// does not cut the text short.
QString qs(const std::string& s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

class DesktopMessages : public MessageService {
 public:
  BoxResult show(std::string_view caption, std::string_view text, BoxIcon icon,
                 BoxButtons buttons) override {
    // The box lives on the stack, and exec() below runs a nested event loop until it is answered.
    QMessageBox box(boxOwner());
    box.setWindowTitle(qs(std::string(caption)));
    box.setText(qs(boxText(text)));
    switch (icon) {
      case BoxIcon::kNone:
        break;
      case BoxIcon::kInformation:
        box.setIcon(QMessageBox::Information);
        break;
      case BoxIcon::kExclamation:
        box.setIcon(QMessageBox::Warning);
        break;
      case BoxIcon::kError:
        box.setIcon(QMessageBox::Critical);
        break;
      case BoxIcon::kQuestion:
        box.setIcon(QMessageBox::Question);
        break;
    }
    switch (buttons) {
      case BoxButtons::kOk:
        box.setStandardButtons(QMessageBox::Ok);
        break;
      case BoxButtons::kOkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
      case BoxButtons::kYesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
      case BoxButtons::kYesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
      case BoxButtons::kRetryCancel:
        box.setStandardButtons(QMessageBox::Retry | QMessageBox::Cancel);
        break;
    }
    // A short text would leave the box too narrow for its caption.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
      grid->addItem(new QSpacerItem(titleBarWidth(&box), 0), grid->rowCount(), 0, 1,
                    grid->columnCount());
    // exec() returns the standard button that was pressed; Ok, or any button not listed here, maps
    // to kOk.
    switch (box.exec()) {
      case QMessageBox::Yes:
        return BoxResult::kYes;
      case QMessageBox::No:
        return BoxResult::kNo;
      case QMessageBox::Cancel:
        return BoxResult::kCancel;
      case QMessageBox::Retry:
        return BoxResult::kRetry;
      default:
        return BoxResult::kOk;
    }
  }
};

class ReportedMessages : public MessageService {
 public:
  BoxResult show(std::string_view caption, std::string_view text, BoxIcon,
                 BoxButtons buttons) override {
    // Text "A\r\nB" with caption "Save" gives "Save: A\nB", which goes to stderr and to the debug
    // log.
    const std::string line = std::string(caption) + ": " + boxText(text);
    std::fprintf(stderr, "%s\n", line.c_str());
    DebugLog("%s", line.c_str());
    // kOkCancel, kYesNoCancel and kRetryCancel all fall to the default case and answer kCancel.
    switch (buttons) {
      case BoxButtons::kOk:
        return BoxResult::kOk;
      case BoxButtons::kYesNo:
        return BoxResult::kNo;
      default:
        return BoxResult::kCancel;
    }
  }
};

class DesktopShell : public ShellService {
 public:
  bool openFile(const std::string& path) override {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
  }
};

class DesktopClipboard : public ClipboardService {
 public:
  void setText(const std::string& text) override {
    QApplication::clipboard()->setText(QString::fromStdString(text));
  }
  std::string text() override { return QApplication::clipboard()->text().toStdString(); }
};

class DesktopFileDialogs : public FileDialogService {
 public:
  std::string openFile(const FileDialogRequest& r) override {
    QFileDialog dialog(boxOwner());
    configure(dialog, r);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // With mustExist set, the dialog accepts only a file that already exists.
    dialog.setFileMode(r.mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    return run(dialog);
  }
  std::string saveFile(const FileDialogRequest& r) override {
    QFileDialog dialog(boxOwner());
    configure(dialog, r);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Qt confirms an overwrite by default, so the prompt is switched off unless the request asks
    // for it.
    if (!r.overwritePrompt) dialog.setOption(QFileDialog::DontConfirmOverwrite);
    return run(dialog);
  }
  std::string chooseFolder(const std::string& title, const std::string& folder) override {
    // A cancelled folder choice returns an empty string, which matches the empty answer that
    // openFile and saveFile give.
    return QFileDialog::getExistingDirectory(boxOwner(), qs(title), qs(folder)).toStdString();
  }

 private:
  static void configure(QFileDialog& dialog, const FileDialogRequest& r) {
    dialog.setWindowTitle(qs(r.title));
    // No folder yet (a first run): Qt's own start, the working folder, not the machine's root.
    if (!r.folder.empty()) dialog.setDirectory(qs(r.folder));
    dialog.setNameFilter(qs(r.filter));
    if (!r.defaultSuffix.empty()) dialog.setDefaultSuffix(qs(r.defaultSuffix));
    if (!r.fileName.empty()) dialog.selectFile(qs(r.fileName));
  }
  static std::string run(QFileDialog& dialog) {
    // A rejected dialog, or one with no selection, answers empty, the service's value for a
    // cancel.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().front().toStdString();
  }
};

Services makeDesktopServices() {
  Services s;
  s.messages = makeDesktopMessages();
  s.help = makeHelpWindowService();
  s.shell = std::make_unique<DesktopShell>();
  s.clipboard = std::make_unique<DesktopClipboard>();
  s.files = std::make_unique<DesktopFileDialogs>();
  return s;
}

}  // namespace

void routeEngineBoxes() {
  // The engine's error icon maps to kError and every other icon to kExclamation; the box gets the
  // default OK button and its answer is dropped. The handler calls services() on each box, so it
  // reaches whichever message service is current at that moment, including an UnattendedBoxes
  // replacement.
  SetMessageBoxHandler([](std::string_view caption, std::string_view text, MessageBoxIcon icon) {
    services().messages->show(
        caption, text, icon == MessageBoxIcon::kError ? BoxIcon::kError : BoxIcon::kExclamation);
  });
}

std::unique_ptr<MessageService> makeDesktopMessages() {
  return std::make_unique<DesktopMessages>();
}

Services& services() {
  // The static is built on the first call only; routing happens inside, so the handler is in place
  // before the first service is handed out.
  static Services current = [] {
    Services s = makeDesktopServices();
    routeEngineBoxes();
    return s;
  }();
  return current;
}

void installServices(Services replacement) {
  Services& current = services();
  // A null member in the replacement leaves the current service in place.
  if (replacement.messages) current.messages = std::move(replacement.messages);
  if (replacement.help) current.help = std::move(replacement.help);
  if (replacement.shell) current.shell = std::move(replacement.shell);
  if (replacement.clipboard) current.clipboard = std::move(replacement.clipboard);
  if (replacement.files) current.files = std::move(replacement.files);
  routeEngineBoxes();
}

// std::exchange moves the current service aside and installs the reporter in one step. With nested
// instances, each destructor restores what its own constructor took out.
UnattendedBoxes::UnattendedBoxes()
    : attended_(std::exchange(services().messages, std::make_unique<ReportedMessages>())) {}

UnattendedBoxes::~UnattendedBoxes() {
  services().messages = std::move(attended_);
}

std::string boxText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // Only the \r of a \r\n pair is dropped; a lone \r stays, so "a\r\nb\rc" becomes "a\nb\rc".
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out.push_back(text[i]);
  }
  return out;
}

void showErrorMessage(std::string_view caption, std::string_view text) {
  // The box shows only OK and its answer is ignored.
  services().messages->show(caption, text, BoxIcon::kError);
}

void showExclamation(std::string_view caption, std::string_view text) {
  services().messages->show(caption, text, BoxIcon::kExclamation);
}

}  // namespace vellomar
