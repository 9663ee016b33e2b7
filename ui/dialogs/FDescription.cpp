/*
 * Builds the description editor and its find box. Prepare loads each text before the dialog is
 * shown. The memo document's modified flag decides whether cancelling asks first and whether the
 * caller saves. SaveAndExit records the text for Paste last; that button stays hidden while no
 * text is recorded and is enabled only while the memo is empty.
 */
#include "ui/dialogs/FDescription.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSizeGrip>
#include <QStyle>
#include <QTextBlock>
#include <QVBoxLayout>

#include "foundation/UIniFile.h"
#include "ui/common/UCloseRequest.h"
#include "ui/common/UDialogHelp.h"
#include "ui/common/UFittedText.h"
#include "ui/common/UServices.h"
#include "ui/common/UWindowPlacement.h"
#include "ui/settings/USettings.h"

namespace vellomar {

namespace {

constexpr int kDesignWidth = 500;
constexpr int kDesignHeight = 350;
constexpr const char* kPlacementSection = "DescriptionWindow";

}  // namespace

TFindDialog::TFindDialog(QWidget* parent) : QDialog(parent) {
  setObjectName("FindDialog");
  setWindowTitle("Find");
  setHelpContext(this, TFormDescription::kHelpContext);
  FindText = new QLineEdit(this);
  MatchCase = new QCheckBox("Match &case", this);
  auto* buttons = new QDialogButtonBox(this);
  QPushButton* next = buttons->addButton("&Find Next", QDialogButtonBox::AcceptRole);
  next->setDefault(true);
  buttons->addButton(QDialogButtonBox::Cancel);
  buttons->addButton(QDialogButtonBox::Help);
  connect(next, &QPushButton::clicked, this, &TFindDialog::findNext);
  // Cancel only hides the find box, so its text and Match case stay set for Find next (F3).
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::hide);
  connect(buttons, &QDialogButtonBox::helpRequested, this, [this] { showHelpOf(this); });
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel("Fi&nd what:", this));
  row->addWidget(FindText);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(row);
  layout->addWidget(MatchCase);
  layout->addWidget(buttons);
}

TFormDescription::TFormDescription(QWidget* parent) : QDialog(parent) {
  setObjectName("FormDescription");
  setWindowTitle("Description");
  setHelpContext(this, kHelpContext);
  setSizeGripEnabled(true);
  resize(kDesignWidth, kDesignHeight);

  auto* menuBar = new QMenuBar(this);
  QMenu* file = menuBar->addMenu("&File");
  MenuExitAndSave = file->addAction("&Save and exit (OK)", this, &TFormDescription::SaveAndExit);
  MenuExitAndSave->setShortcut(QKeySequence("Ctrl+S"));
  MenuExit = file->addAction("E&xit without save (Cancel)", this, &TFormDescription::reject);
  // Escape also goes through the overridden reject, so leaving without saving always passes the
  // modified check.
  MenuExit->setShortcut(QKeySequence(Qt::Key_Escape));
  MenuEdit = menuBar->addMenu("&Edit");
  MemoDesc = new QPlainTextEdit(this);
  MenuCut = MenuEdit->addAction("Cu&t", MemoDesc, &QPlainTextEdit::cut);
  MenuCut->setShortcut(QKeySequence("Ctrl+X"));
  MenuCopy = MenuEdit->addAction("&Copy", MemoDesc, &QPlainTextEdit::copy);
  MenuCopy->setShortcut(QKeySequence("Ctrl+C"));
  // Pastes the text of the program's clipboard service rather than using the editor's own paste.
  MenuPaste = MenuEdit->addAction("&Paste", this, [this] {
    MemoDesc->insertPlainText(QString::fromStdString(services().clipboard->text()));
  });
  MenuPaste->setShortcut(QKeySequence("Ctrl+V"));
  MenuEdit->addSeparator();
  MenuSelectAll = MenuEdit->addAction("Select &all", MemoDesc, &QPlainTextEdit::selectAll);
  MenuSelectAll->setShortcut(QKeySequence("Ctrl+A"));
  // Cut, Copy and Paste are enabled just before the menu opens, from the selection and read-only
  // state at that moment.
  connect(MenuEdit, &QMenu::aboutToShow, this, &TFormDescription::updateEditMenu);
  QMenu* search = menuBar->addMenu("&Search");
  FindDialog = new TFindDialog(this);
  MenuFind = search->addAction("&Find", FindDialog, &QDialog::show);
  MenuFind->setShortcut(QKeySequence("Ctrl+F"));
  MenuNext = search->addAction("Find &next", this, &TFormDescription::FindNextText);
  MenuNext->setShortcut(QKeySequence(Qt::Key_F3));
  connect(FindDialog, &TFindDialog::findNext, this, &TFormDescription::FindNextText);

  MemoDesc->setFrameShape(QFrame::NoFrame);
  MemoDesc->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  MemoDesc->installEventFilter(this);
  // Every edit re-evaluates Paste last, which is usable only while the memo is empty.
  connect(MemoDesc, &QPlainTextEdit::textChanged, this, &TFormDescription::updatePasteLast);

  // A long path is cut to its end: it never widens the window past its buttons.
  LabelFile = new TFittedLabel(this);
  ButtonOK = new QPushButton("OK", this);
  ButtonOK->setDefault(true);
  ButtonCancel = new QPushButton("Cancel", this);
  ButtonLast = new QPushButton("&Paste last", this);
  connect(ButtonOK, &QPushButton::clicked, this, &TFormDescription::SaveAndExit);
  connect(ButtonCancel, &QPushButton::clicked, this, &TFormDescription::reject);
  connect(ButtonLast, &QPushButton::clicked, this, [this] {
    MemoDesc->setPlainText(lastText_);
    // The text is marked modified so that an OK counts as a change for the caller, and cancelling
    // asks before it is dropped.
    MemoDesc->document()->setModified(true);
    MemoDesc->setFocus();
  });
  auto* bottom = new QHBoxLayout;
  // The row keeps clear of the window's edges and of the size grip in its corner.
  const int margin = style()->pixelMetric(QStyle::PM_LayoutLeftMargin);
  const QSizeGrip* grip = findChild<QSizeGrip*>();
  // The right margin adds the grip's width, so a margin of 9 with a 16-pixel grip gives 25.
  // Without a grip it is the plain margin.
  bottom->setContentsMargins(margin, margin,
                             margin + (grip != nullptr ? grip->sizeHint().width() : 0), 0);
  bottom->addWidget(LabelFile, 1);
  bottom->addWidget(ButtonLast);
  bottom->addWidget(ButtonOK);
  bottom->addWidget(ButtonCancel);
  auto* layout = new QVBoxLayout(this);
  layout->setMenuBar(menuBar);
  layout->setContentsMargins(0, 0, 0, 4);
  layout->addWidget(MemoDesc, 1);
  layout->addLayout(bottom);
  // The writer stores the frame bounds under the same section that LoadWindowPos reads.
  registerPlacementWriter(this, kDescriptionPlacement, [this](IniFile& ini) {
    writeBounds(ini, kPlacementSection, frameBounds(this));
  });
}

void TFormDescription::LoadWindowPos() {
  const QRect screen = screenArea();
  setFrameBounds(this,
                 readBounds(IniFile::load(configFilePath(kProgramIniName)), kPlacementSection,
                            centredBounds(QSize(kDesignWidth, kDesignHeight), screen), screen));
}

void TFormDescription::Prepare(const QString& text, const QString& fileLabel, bool readOnly) {
  MemoDesc->setPlainText(text);
  // A freshly loaded text counts as unchanged, so cancelling straight away asks nothing.
  MemoDesc->document()->setModified(false);
  MemoDesc->setReadOnly(readOnly);
  // SaveAndExit checks ButtonOK as well, so Ctrl+S and Ctrl+Enter are blocked on a read-only memo
  // too.
  ButtonOK->setEnabled(!readOnly);
  MenuExitAndSave->setEnabled(!readOnly);
  LabelFile->setFullText(fileLabel);
}

bool TFormDescription::Modified() const {
  return MemoDesc->document()->isModified();
}

QString TFormDescription::Text() const {
  return MemoDesc->toPlainText();
}

void TFormDescription::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  MemoDesc->setFocus();
  // The button appears only after SaveAndExit has recorded some text; a recorded empty text keeps
  // it hidden.
  ButtonLast->setVisible(!lastText_.isEmpty());
  updatePasteLast();
}

void TFormDescription::updatePasteLast() {
  ButtonLast->setEnabled(MemoDesc->document()->isEmpty());
}

void TFormDescription::updateEditMenu() {
  const bool selection = MemoDesc->textCursor().hasSelection();
  MenuCut->setEnabled(selection && !MemoDesc->isReadOnly());
  MenuCopy->setEnabled(selection);
  MenuPaste->setEnabled(!MemoDesc->isReadOnly() && !services().clipboard->text().empty());
}

void TFormDescription::SaveAndExit() {
  // This guard matters for the Ctrl+S and Ctrl+Enter paths, which skip the disabled button.
  if (!ButtonOK->isEnabled()) return;
  // The text is recorded even when it is empty, which hides Paste last the next time the dialog is
  // shown.
  lastText_ = MemoDesc->toPlainText();
  accept();
}

void TFormDescription::reject() {
  // A read-only memo never asks, because its text cannot be saved.
  if (Modified() && !MemoDesc->isReadOnly()) {
    switch (CloseRequest::ask("Description", "Description text was modified. Save?",
                              BoxButtons::kYesNoCancel, BoxResult::kYes)) {
      case BoxResult::kYes:
        // Yes ends the dialog Accepted at once, and the caller then saves the modified text.
        accept();
        return;
      case BoxResult::kNo:
        break;
      // Cancel, or any other answer, leaves the dialog open.
      default:
        return;
    }
  }
  QDialog::reject();
}

void TFormDescription::FindNextText() {
  const QString what = FindDialog->FindText->text();
  if (what.isEmpty()) return;
  const Qt::CaseSensitivity sensitivity =
      FindDialog->MatchCase->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive;
  const QString text = MemoDesc->toPlainText();
  // The search starts at the end of the selection, so repeated F3 presses move past the last
  // match. In "abcabc", finding "bc" selects 1–3, then 4–6, then nothing, because the search does
  // not wrap.
  const qsizetype at = text.indexOf(what, MemoDesc->textCursor().selectionEnd(), sensitivity);
  if (at < 0) return;
  QTextCursor cursor = MemoDesc->textCursor();
  cursor.setPosition(static_cast<int>(at));
  cursor.setPosition(static_cast<int>(at + what.size()), QTextCursor::KeepAnchor);
  MemoDesc->setTextCursor(cursor);
}

bool TFormDescription::eventFilter(QObject* watched, QEvent* event) {
  if (watched == MemoDesc && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // Only Ctrl with Return or Enter saves; a plain Return still reaches the memo as a line break.
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
        (key->modifiers() & Qt::ControlModifier)) {
      SaveAndExit();
      // The event is consumed so the memo does not also insert a line break.
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace vellomar
