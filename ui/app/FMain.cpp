/*
 * The program's main frame window: it builds the menu bar, toolbar and MDI area, opens database
 * windows, runs the File-menu commands and keeps the recent-file list, window placement and
 * settings files. Every menu item, menu key and toolbar button ends in runCommand, which
 * recomputes MenuTerms from the active child and runs the command only if the same enable rules
 * that MenuBarClick and UpdateToolbar use allow it. Nothing is opened in the constructor: the idle
 * loop calls AppIdle, which runs ProcessStartup while StartupPending is set, then refreshes the
 * active child, the toolbar and, when the active child changed, the menus. Closing a database
 * window adds its path to the recent list, and opening a file removes it from the list. closeEvent
 * closes the children first and only then saves placement and settings.
 */
#include "ui/app/FMain.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMdiArea>
#include <QMenuBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <filesystem>
#include <vector>

#include "foundation/UBaseUtils.h"
#include "platform/PAsciiText.h"
#include "platform/PDrives.h"
#include "ui/app/UCommandLine.h"
#include "ui/app/UGlyphs.h"
#include "ui/app/USideFiles.h"
#include "ui/common/UCatalogueGateway.h"
#include "ui/common/UCloseRequest.h"
#include "ui/common/UEngineGuard.h"
#include "ui/common/UKeyDispatcher.h"
#include "ui/common/UServices.h"
#include "ui/common/UWindowPlacement.h"
#include "ui/dbase/FDBase.h"
#include "ui/dialogs/FDescription.h"
#include "ui/dialogs/UDialogs.h"
#include "ui/scan/UScanCommands.h"
#include "ui/search/FFindFileDlg.h"
#include "ui/search/FMoreOptions.h"
#include "ui/search/FSearchCommands.h"
#include "ui/settings/FSettings.h"
#include "ui/settings/USettingsGlobals.h"

namespace vellomar {

namespace {

// Both database dialogs match the extension in either case; the repair filter also offers all
// files, for its source and for its save dialog.
constexpr const char* kDatabaseFilter = "Vellomar Database (*.kvd *.KVD)";
constexpr const char* kRepairFilter = "Vellomar database (*.kvd *.KVD);;All files (*)";
// Toolbar height and square button size; the icons are kButtonSize - 7 = 20 pixels wide.
constexpr int kPanelHeight = 36;
constexpr int kButtonSize = 27;
// The fallback frame height is the screen height less this many pixels.
constexpr int kScreenBottomMargin = 80;

// Converts with the explicit length, so the whole string is converted, including any zero bytes.
QString qs(const std::string& s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// The canonical form of a path, or the path itself when it does not resolve.
std::string canonicalPath(const std::string& path) {
  // The error_code overload does not throw; for a path that does not exist the text comes back
  // unchanged, so comparisons fall back to the literal spelling.
  std::error_code error;
  const std::filesystem::path resolved = std::filesystem::canonical(path, error);
  return error ? path : resolved.string();
}

// A bare name such as "a.kvd" has no parent and gives an empty string, which dialogFolder treats
// as no folder known.
std::string folderOf(const std::string& fileName) {
  return std::filesystem::path(fileName).parent_path().string();
}

}  // namespace

TMainForm::TMainForm(QStringList arguments, QWidget* parent)
    : QMainWindow(parent), arguments_(std::move(arguments)) {
  routeEngineBoxes();
  setObjectName(QStringLiteral("MainForm"));
  setWindowTitle(QStringLiteral("Vellomar 5"));
  QApplication::setWindowIcon(programIcon());
  mdiArea_ = new QMdiArea(this);
  mdiArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  mdiArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setCentralWidget(mdiArea_);
  buildMenus();
  buildToolbar();
  keepFrameMarginsKnown();
  // Sets ChildMaximized, which OpenDBaseWindow uses when no child is active to copy from.
  LoadWindowPlacement();
  FormDescription().LoadWindowPos();
  SetupScanning();
  // The first callback runs on idle passes, the second on the timer; start-up work and
  // command-line databases therefore wait until the event loop runs.
  idleLoop_ = std::make_unique<IdleLoop>([this] { AppIdle(); }, [this] { MainTimerTimer(); });
  idleLoop_->start();
}

TMainForm::~TMainForm() {
  // The help window and the children go before the services and the engine they use.
  mdiArea_->closeAllSubWindows();
}

std::string TMainForm::iniPath() const {
  return configFilePath(kProgramIniName);
}

// ---- Menus and toolbar ----

void TMainForm::buildMenus() {
  // keyTaken holds the combined key codes already bound, so a later item with the same key only
  // shows the key text.
  menuKeys_ = new KeyMap(this);
  std::map<int, bool> keyTaken;
  for (const MenuDefinition& def : mainMenus()) {
    QMenu* top = menuBar()->addMenu(QString::fromUtf8(def.caption));
    top->setObjectName(QString::fromUtf8(def.name));
    connect(top, &QMenu::aboutToShow, this, &TMainForm::MenuBarClick);
    QMenu* sub = nullptr;
    for (const MenuItem& item : def.items) {
      // An item without a caption is a separator.
      if (item.caption == nullptr) {
        top->addSeparator();
        continue;
      }
      QMenu* target = top;
      if (item.submenuName != nullptr) {
        // Only the most recent submenu is compared, so the items of one submenu must be adjacent
        // in the definition or a second submenu of that name is made.
        if (sub == nullptr || sub->objectName() != QString::fromUtf8(item.submenuName)) {
          sub = top->addMenu(QString::fromUtf8(item.submenuCaption));
          sub->setObjectName(QString::fromUtf8(item.submenuName));
        }
        target = sub;
      }
      QString text = QString::fromUtf8(item.caption);
      // The key appears only as text after the tab; it reaches the command through menuKeys_, not
      // as a QAction shortcut.
      if (item.key.key() != Qt::Key_unknown) text += '\t' + keyText(item.key);
      QAction* action = target->addAction(text);
      action->setObjectName(QString::fromUtf8(item.name));
      const Command command = item.command;
      connect(action, &QAction::triggered, this, [this, command] { runCommand(command); });
      // A later item with the same command replaces the earlier one in actions_.
      actions_[command] = action;
      // The first item of a key in menu order takes it (Shift+F3 finds free space, it does
      // not sort by name).
      const int keyCode = item.key.toCombined();
      if (item.key.key() != Qt::Key_unknown && !keyTaken[keyCode]) {
        keyTaken[keyCode] = true;
        // The key is bound with an enable test computed from the terms at the moment of the press,
        // so it does nothing when its menu item would be disabled.
        menuKeys_->add(
            item.key, [this, command] { runCommand(command); },
            [this, command] { return menuItemEnabled(command, currentTerms()); });
      }
    }
    // Only the File menu gets the kCount recent-file slots after their own separator;
    // UpdateRecentFilesMenu fills their texts and visibility.
    if (QString::fromUtf8(def.name) == "MenuFile") {
      recentSeparator_ = top->addSeparator();
      for (int i = 0; i < RecentFiles::kCount; ++i) {
        QAction* action = top->addAction(QString());
        action->setObjectName(QStringLiteral("MenuLastFile%1").arg(i + 1));
        connect(action, &QAction::triggered, this, [this, i] { MenuLastFileClick(i); });
        recentActions_.push_back(action);
      }
    }
  }
  // These items show state; MenuBarClick sets their checks from the active database's options.
  for (Command c : {Command::Brief, Command::Detailed, Command::SortName, Command::SortExt,
                    Command::SortTime, Command::SortSize, Command::ShowTree})
    actions_[c]->setCheckable(true);
  // The Tools menu starts off the bar.
  showToolsMenu(false);
  QMenu* windows = menu("MenuWindow");
  connect(windows, &QMenu::aboutToShow, this, [this, windows] {
    // The open child windows follow the menu's own items.
    for (QAction* a : windows->actions())
      if (a->property("childWindow").toBool()) windows->removeAction(a), a->deleteLater();
    const QList<QMdiSubWindow*> children = mdiArea_->subWindowList();
    if (!children.isEmpty()) windows->addSeparator()->setProperty("childWindow", true);
    for (int i = 0; i < children.size(); ++i) {
      QPointer<QMdiSubWindow> child = children[i];
      // Ampersands in the title are doubled so they show as text, not as a mnemonic: the second
      // child titled "A&B" gives "&2 A&&B", shown as "2 A&B".
      QAction* a = windows->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(
          child->windowTitle().replace('&', QStringLiteral("&&"))));
      a->setProperty("childWindow", true);
      a->setCheckable(true);
      a->setChecked(child == mdiArea_->activeSubWindow());
      connect(a, &QAction::triggered, this, [this, child] {
        if (child) mdiArea_->setActiveSubWindow(child);
      });
    }
  });
  // Made after menuKeys_ is filled, with MenuBarClick as its callback.
  keyDispatcher_ = new KeyDispatcher(this, menuKeys_, [this] { MenuBarClick(); });
  // Hides the empty recent slots until settings are loaded.
  UpdateRecentFilesMenu();
}

void TMainForm::buildToolbar() {
  mainPanel_ = addToolBar(QStringLiteral("Toolbar"));
  mainPanel_->setObjectName(QStringLiteral("MainPanel"));
  mainPanel_->setMovable(false);
  mainPanel_->setFixedHeight(kPanelHeight);
  mainPanel_->setIconSize(QSize(kButtonSize - 7, kButtonSize - 7));
  for (const ToolButton& b : toolbarButtons()) {
    auto* button = new QToolButton(mainPanel_);
    button->setObjectName(QString::fromUtf8(b.name));
    button->setToolTip(QString::fromUtf8(b.hint));
    button->setIcon(toolbarIcon(b.themeIcon, b.glyph));
    button->setFixedSize(kButtonSize, kButtonSize);
    button->setAutoRaise(true);
    button->setCheckable(b.checkable);
    // The buttons never take focus, so keyboard focus stays in the child windows.
    button->setFocusPolicy(Qt::NoFocus);
    // Only Open starts enabled; UpdateToolbar sets the rest on the first idle pass.
    button->setEnabled(b.command == Command::OpenDBase);
    const Command command = b.command;
    connect(button, &QToolButton::clicked, this, [this, command] { runCommand(command); });
    mainPanel_->addWidget(button);
    buttons_[command] = button;
  }
}

void TMainForm::showToolsMenu(bool shown) {
  // A hidden menu of the bar still answers its Alt key, and "T&ools" would then take every
  // second Alt+O from "&Options": hidden, it is off the bar.
  QAction* tools = menu("MenuTools")->menuAction();
  tools->setVisible(shown);
  // The action is always removed first and reinserted before the Window menu only when shown, so
  // repeated calls never add it twice.
  menuBar()->removeAction(tools);
  if (shown) menuBar()->insertAction(menu("MenuWindow")->menuAction(), tools);
}

// Null when no menu item carries that command.
QAction* TMainForm::menuAction(Command command) const {
  const auto found = actions_.find(command);
  return found != actions_.end() ? found->second : nullptr;
}

QMenu* TMainForm::menu(const char* name) const {
  // findChild searches recursively by object name, so submenus are found too; null when there is
  // none.
  return menuBar()->findChild<QMenu*>(QString::fromUtf8(name));
}

QToolButton* TMainForm::toolButton(Command command) const {
  const auto found = buttons_.find(command);
  return found != buttons_.end() ? found->second : nullptr;
}

MenuTerms TMainForm::currentTerms() const {
  MenuTerms t;
  const TMdiChild* child = activeChild();
  if (child != nullptr) {
    // FF and FE stay false when no child is active.
    t.FF = child->kind() == TMdiChild::Kind::kFoundFiles;
    t.FE = child->kind() == TMdiChild::Kind::kFoundEmpty;
  }
  TFormDBase* db = activeDBase();
  // The database terms are filled only when a database window is active; otherwise they keep
  // MenuTerms' own defaults.
  t.A = db != nullptr;
  if (t.A) {
    t.W = !db->readOnly();
    t.D = !db->IsDBaseEmpty();
    const int panel = db->ActivePanel();
    t.S = panel == TFormDBase::kPanelDisks || panel == TFormDBase::kPanelFiles;
    // t.R is set when FindFoundWindow finds a window for the active database.
    t.R = FindFoundWindow(3) != nullptr;
    t.showTree = db->options().ShowTree;
    // Asked only of a non-empty, writable database.
    t.diskDeleted = t.D && t.W && db->IsDiskDeleted();
  }
  const DriveTable& drives = processDriveTable();
  // Set from the process drive table whether or not any window is open.
  t.DA = drives.kindOf('A') == DriveKind::kRemovable;
  t.DB = drives.kindOf('B') == DriveKind::kRemovable;
  return t;
}

void TMainForm::MenuBarClick() {
  // Runs before each top menu opens and after each command: every action is enabled from one set
  // of terms, then the checks follow the active database's options.
  const MenuTerms terms = currentTerms();
  for (const auto& [command, action] : actions_)
    action->setEnabled(menuItemEnabled(command, terms));
  const TFormDBase* db = activeDBase();
  // With no database window the checks keep their last state.
  if (db == nullptr) return;
  const TGlobalOptions& o = db->options();
  actions_[Command::Brief]->setChecked(o.DisplayMode == 0);
  actions_[Command::Detailed]->setChecked(o.DisplayMode == 1);
  const Command sorts[] = {Command::SortName, Command::SortExt, Command::SortTime,
                           Command::SortSize};
  // SortCrit 0 to 3 maps in order to Name, Ext, Time, Size; SortCrit 2 checks SortTime only.
  for (int i = 0; i < 4; ++i) actions_[sorts[i]]->setChecked(o.SortCrit == i);
  actions_[Command::ShowTree]->setChecked(o.ShowTree);
}

void TMainForm::setButtonEnabled(QToolButton* button, bool enabled) {
  // Changed only when different, since UpdateToolbar runs on every idle pass.
  if (button->isEnabled() != enabled) button->setEnabled(enabled);
}

void TMainForm::UpdateToolbar() {
  const MenuTerms terms = currentTerms();
  for (const auto& [command, button] : buttons_) {
    // The tree and view-mode buttons show state and are handled after the loop.
    if (command == Command::ShowTree || command == Command::Brief || command == Command::Detailed)
      continue;
    setButtonEnabled(button, toolbarButtonEnabled(command, terms));
  }
  QToolButton* tree = buttons_[Command::ShowTree];
  QToolButton* brief = buttons_[Command::Brief];
  QToolButton* detailed = buttons_[Command::Detailed];
  const TFormDBase* db = activeDBase();
  if (db == nullptr) {
    // A disabled button is not drawn pressed; the next database window presses it again.
    for (QToolButton* b : {tree, brief, detailed}) {
      setButtonEnabled(b, false);
      if (b->isChecked()) b->setChecked(false);
    }
    return;
  }
  for (QToolButton* b : {tree, brief, detailed}) setButtonEnabled(b, true);
  const TGlobalOptions& o = db->options();
  // Each check is set only when it differs from the options, again to keep idle passes from
  // repeating changes.
  if (tree->isChecked() != o.ShowTree) tree->setChecked(o.ShowTree);
  if (brief->isChecked() != (o.DisplayMode == 0)) brief->setChecked(o.DisplayMode == 0);
  if (detailed->isChecked() != (o.DisplayMode == 1)) detailed->setChecked(o.DisplayMode == 1);
}

void TMainForm::runCommand(Command command) {
  const MenuTerms terms = currentTerms();
  // These four are judged by the toolbar rule alone; every other command runs when either its menu
  // rule or its toolbar rule allows it.
  const bool fromToolbar = command == Command::PrintPanel || command == Command::CollapseTree ||
                           command == Command::ExpandTree || command == Command::Parent;
  if (!(fromToolbar ? toolbarButtonEnabled(command, terms)
                    : menuItemEnabled(command, terms) || toolbarButtonEnabled(command, terms)))
    return;
  // The active windows are captured once, before the command can change them.
  const CommandScope scope{activeDBase(), activeChild()};
  // Lives until the function returns, covering the command and the menu refresh.
  const CloseRequest::Work work;
  runGuarded([&] { actionOf(command)(*this, scope); });
  // The command may change options or the active window, so the menu state is refreshed.
  MenuBarClick();
}

// ---- Windows ----

TMdiChild* TMainForm::activeChild() const {
  // Null when no subwindow is active or the active one is not a TMdiChild.
  return qobject_cast<TMdiChild*>(mdiArea_->activeSubWindow());
}

TFormDBase* TMainForm::activeDBase() const {
  TMdiChild* child = activeChild();
  // The static_cast relies on kind kDatabase being given only by TFormDBase.
  return child != nullptr && child->kind() == TMdiChild::Kind::kDatabase
             ? static_cast<TFormDBase*>(child)
             : nullptr;
}

TFormDBase* TMainForm::OpenDBaseWindow(const std::string& fileName) {
  const TMdiChild* active = activeChild();
  // A new window copies the maximized state of the active child, or ChildMaximized when there is
  // none.
  const bool maximized = active != nullptr ? active->isMaximized() : ChildMaximized;
  // QPointer because the form can be destroyed during OpenDBase or while events are processed
  // below.
  QPointer<TFormDBase> form = new TFormDBase(FormSettings);
  // Whenever a database window closes, its path goes into the recent list.
  connect(form, &TFormDBase::databaseClosing, this,
          [this](const QString& path) { AddToRecentFiles(path.toStdString()); });
  mdiArea_->addSubWindow(form);
  // On failure the pending command-line search and scan are dropped, so they never reach a later
  // window.
  if (!form->OpenDBase(fileName)) {
    if (form) form->close();
    CmdFindText.clear();
    CmdScanDrives.clear();
    return nullptr;
  }
  if (maximized)
    form->showMaximized();
  else
    form->show();
  // After processing events the form is checked again, since it may have been closed meanwhile.
  if (form && !CmdFindText.empty()) {
    CloseRequest::processEvents();
    if (form) form->FindFileName(CmdFindText);
    CmdFindText.clear();
  }
  if (form && !CmdScanDrives.empty()) {
    // With /a nobody is there: boxes go to standard error, and every letter is tried.
    std::optional<UnattendedBoxes> unattended;
    if (CmdAutoMode) unattended.emplace();
    while (!CmdScanDrives.empty()) {
      CloseRequest::processEvents();
      if (!form) break;
      // The option string is lower-cased; a drive is named by its capital letter.
      const bool scanned =
          form->ScanDisk(upperAscii(CmdScanDrives.front()),
                         CmdAutoMode ? ScanAttendance::kNobody : ScanAttendance::kUser);
      // CmdScanFailed only accumulates: one failed letter under /a marks the whole run failed.
      CmdScanFailed = CmdScanFailed || (CmdAutoMode && !scanned);
      CmdScanDrives.erase(0, 1);
      // Without /a only the first letter is scanned: with "cd" and /a both C and D are scanned,
      // without it only C.
      if (!CmdAutoMode) CmdScanDrives.clear();
    }
    // Letters left when the window went were not scanned either.
    CmdScanFailed = CmdScanFailed || (CmdAutoMode && !CmdScanDrives.empty());
    CmdScanDrives.clear();
    // Under /a the frame closes on the next event-loop pass.
    if (CmdAutoMode) QTimer::singleShot(0, this, &QWidget::close);
  }
  return form;
}

TFormDBase* TMainForm::IsDBaseOpen(const std::string& fileName, bool bringToFront) {
  // Canonical paths let two spellings of one existing file match; a window that is closing is
  // skipped, so its file counts as not open.
  const std::string wanted = canonicalPath(fileName);
  for (QMdiSubWindow* sub : mdiArea_->subWindowList()) {
    auto* child = qobject_cast<TMdiChild*>(sub);
    if (child == nullptr || child->kind() != TMdiChild::Kind::kDatabase) continue;
    auto* db = static_cast<TFormDBase*>(child);
    if (db->closing() || canonicalPath(db->filePath()) != wanted) continue;
    if (bringToFront) mdiArea_->setActiveSubWindow(db);
    return db;
  }
  return nullptr;
}

TMdiChild* TMainForm::FindFoundWindow(int kinds) const {
  const TFormDBase* db = activeDBase();
  // Found windows are tied to their database window by its Tag.
  return db != nullptr ? findFoundWindow(mdiArea_, db->Tag, kinds) : nullptr;
}

void TMainForm::ShowDBaseClick() {
  const TMdiChild* list = activeChild();
  for (QMdiSubWindow* sub : mdiArea_->subWindowList()) {
    auto* child = qobject_cast<TMdiChild*>(sub);
    if (child != nullptr && child->kind() == TMdiChild::Kind::kDatabase &&
        child->Tag == list->Tag) {
      mdiArea_->setActiveSubWindow(child);
      return;
    }
  }
}

void TMainForm::ShowFoundClick() {
  if (TMdiChild* found = FindFoundWindow(3)) mdiArea_->setActiveSubWindow(found);
}

// ---- Start-up and idle loop ----

bool TMainForm::openAtStartup(const std::string& name, const char* caption) {
  // Anything but a file is refused with a box: a missing path gives "File does not exist: ", a
  // folder names its path kind.
  if (const PathKind kind = HostPathKind(name); kind != PathKind::kFile) {
    showExclamation(caption,
                    kind == PathKind::kMissing
                        ? "File does not exist: " + name
                        : name + " is " + std::string(PathKindName(kind)) + ", not a file.");
    return false;
  }
  const bool opened = OpenDBaseWindow(name) != nullptr;
  // The name becomes LastOpened and leaves the recent list even when opening failed.
  recent_.LastOpened = name;
  RemoveFromRecentFiles(name);
  return opened;
}

void TMainForm::ProcessStartup() {
  // Cleared first, so the next idle pass does not start again.
  StartupPending = false;
  LoadSettingsIni();
  if (arguments_.isEmpty()) {
    const ProgramSettings& s = FormSettings->settings();
    // Without arguments AutoLoadLast picks the last opened database, otherwise the AutoLoad
    // setting; an empty name opens nothing.
    const std::string name = s.AutoLoadLast ? recent_.LastOpened : s.AutoLoad;
    if (!name.empty()) openAtStartup(name, "Error in program settings");
    return;
  }
  std::vector<std::string> parameters;
  for (const QString& argument : arguments_) parameters.push_back(argument.toStdString());
  const TCommandLineParse parse = ParseCommandLine(parameters, expandToFullPath);
  // Parser messages are shown whether or not parsing succeeded.
  for (const TCommandLineMessage& message : parse.Messages) {
    showExclamation(message.Caption, message.Text);
  }
  CmdDatabase = parse.Line.CmdDatabase.str();
  CmdFindText = parse.Line.CmdFindText.str();
  CmdScanDrives = parse.Line.CmdScanDrives.str();
  CmdAutoMode = parse.Line.CmdAutoMode;
  // After an error nothing is opened, not even the start-up database.
  if (!parse.Ok || CmdDatabase.empty()) return;
  // An unattended scan (/a) whose database does not open fails without waiting at the box.
  const bool unattended = CmdAutoMode && !CmdScanDrives.empty();
  std::optional<UnattendedBoxes> boxes;
  // While boxes is set, boxes raised by the opening go to the unattended handling.
  if (unattended) boxes.emplace();
  if (!openAtStartup(CmdDatabase, kCommandLineErrorCaption) && unattended) {
    CmdScanFailed = true;
    CmdScanDrives.clear();
    // Closing is queued, so the frame goes once the event loop runs again.
    QTimer::singleShot(0, this, &QWidget::close);
  }
}

void TMainForm::AppIdle() {
  const CloseRequest::Work work;
  // Start-up runs from the idle pass, after the frame is up.
  if (StartupPending) ProcessStartup();
  // The active form is a child only while no dialog is in front of the frame.
  if (QApplication::activeModalWidget() == nullptr)
    if (TMdiChild* child = activeChild()) child->IdleUpdate();
  UpdateToolbar();
  TMdiChild* active = activeChild();
  // The menus are refreshed on the first pass and whenever the active child changes.
  if (!lastActiveSeen_ || active != LastActiveChild) {
    lastActiveSeen_ = true;
    LastActiveChild = active;
    MenuBarClick();
  }
}

void TMainForm::MainTimerTimer() {
  // Timer updates reach the active child only while no modal dialog is open.
  if (QApplication::activeModalWidget() == nullptr)
    if (TMdiChild* child = activeChild()) child->TimerUpdate();
}

void TMainForm::closeEvent(QCloseEvent* event) {
  // When the close has to wait, the event is ignored.
  if (CloseRequest::defer(this)) {
    event->ignore();
    return;
  }
  // Taken while the children still show their databases.
  const bool lastOpenedStillOpen =
      !recent_.LastOpened.empty() && IsDBaseOpen(recent_.LastOpened, false) != nullptr;
  // Taken before the children close, since activeChild is null afterwards.
  if (const TMdiChild* child = activeChild()) activeChildMaximized_ = child->isMaximized();
  mdiArea_->closeAllSubWindows();
  for (const QMdiSubWindow* sub : mdiArea_->subWindowList()) {
    if (sub->isVisible()) {  // a child that refused to close keeps the program running
      event->ignore();
      return;
    }
  }
  // LastOpened is kept only when that database was still open at closing time.
  if (!lastOpenedStillOpen) recent_.LastOpened.clear();
  // Saved after the children are gone, then the help window is stopped, the settings written and
  // the temporary folder removed.
  SaveWindowPlacement();
  services().help->quit();
  SaveSettingsIni();
  DeleteTempFolder();
  event->accept();
}

// ---- File menu ----

std::string TMainForm::dialogFolder() {
  // Falls back from LastDir to the folder of LastOpened, then to the folder of the AutoLoad
  // setting; the result is kept in LastDir.
  if (recent_.LastDir.empty()) recent_.LastDir = folderOf(recent_.LastOpened);
  if (recent_.LastDir.empty() && FormSettings != nullptr)
    recent_.LastDir = folderOf(FormSettings->settings().AutoLoad);
  return recent_.LastDir;
}

void TMainForm::takeFolderOf(const std::string& fileName) {
  recent_.LastDir = folderOf(fileName);
}

void TMainForm::MenuNewClick() {
  FileDialogRequest request{"New Database", dialogFolder(), "NoName.kvd", kDatabaseFilter,
                            "kvd",          false,          true};
  const std::string name = services().files->saveFile(request);
  if (!name.empty()) {
    takeFolderOf(name);
    // An open database is never overwritten by a new one of the same name.
    if (IsDBaseOpen(name, false) != nullptr) {
      showErrorMessage("Cannot create",
                       "Database with this name is open - file cannot be overwritten.");
      return;
    }
    // The window is opened only after the file was created.
    if (CatalogueGateway::createFile(name)) {
      OpenDBaseWindow(name);
      recent_.LastOpened = name;
    } else {
      showErrorMessage("Error", "Database cannot be created");
    }
  }
  MenuBarClick();
}

void TMainForm::MenuOpenDBaseClick() {
  FileDialogRequest request{"Open Database", dialogFolder(), "", kDatabaseFilter, "", true, false};
  const std::string name = services().files->openFile(request);
  if (name.empty()) return;
  takeFolderOf(name);
  // Choosing an open database just brings its window to the front.
  if (IsDBaseOpen(name, true) != nullptr) return;
  // It leaves the recent list while open; closing its window adds it back.
  RemoveFromRecentFiles(name);
  OpenDBaseWindow(name);
  recent_.LastOpened = name;
}

void TMainForm::MenuReindexClick() {
  FileDialogRequest request{
      "Compress Database", dialogFolder(), "", kDatabaseFilter, "", true, false};
  const std::string name = services().files->openFile(request);
  if (name.empty()) return;
  takeFolderOf(name);
  if (IsDBaseOpen(name, true) != nullptr) {
    showErrorMessage("Cannot compress",
                     "Database with this name is open - it must be closed for compression.");
    return;
  }
  // testFile code 4 is the read-only case here, per the message.
  if (CatalogueGateway::testFile(name) == 4) {
    showErrorMessage("Cannot compress",
                     "This database cannot be compressed, because it is a read-only database.");
    return;
  }
  // Mode 0 with no source catalogue compresses the chosen file.
  RunReindex(0, nullptr, name);
}

void TMainForm::MenuRepairClick() {
  FileDialogRequest request{"Repair database", dialogFolder(), "", kRepairFilter, "", true, false};
  const std::string name = services().files->openFile(request);
  if (name.empty()) return;
  takeFolderOf(name);
  if (IsDBaseOpen(name, true) != nullptr) {
    showErrorMessage("Cannot continue",
                     "Database with this name is open. Only closed databases can be repaired.");
    return;
  }
  const int32_t code = CatalogueGateway::testFile(name);
  // Codes 1 to 5 stop with their messages; every other code, 0 included, goes on.
  switch (code) {
    case 2:
      showErrorMessage("Cannot continue",
                       "The database was created by a newer version of the program. You cannot "
                       "repair it by this version of the program.");
      return;
    case 4:
      showErrorMessage("Cannot continue",
                       "This database cannot be repaired, as it is read-only database.");
      return;
    case 1:
    case 3:
    case 5:
      showErrorMessage("Cannot continue",
                       "This file is either not a Vellomar database, or it has unrepairable "
                       "header.");
      return;
    default:
      break;
  }
  FileDialogRequest save{
      "Save repaired database as:", recent_.LastDir, "", kRepairFilter, "kvd", false, true};
  const std::string target = services().files->saveFile(save);
  if (!target.empty()) RunRepair(name, target);
}

void TMainForm::MenuExportClick(int mode) {
  TFormDBase* db = activeDBase();
  // The active database's catalogue is the export source.
  CatalogueGateway* source = &db->catalogue();
  FileDialogRequest request{"Export Selected Disks To Database",
                            dialogFolder(),
                            "Export.kvd",
                            kDatabaseFilter,
                            "kvd",
                            false,
                            true};
  const std::string name = services().files->saveFile(request);
  if (name.empty()) return;
  takeFolderOf(name);
  // The target file must not be open in any window.
  if (IsDBaseOpen(name, false) != nullptr) {
    showErrorMessage("Cannot export", "Database with this name is open - cannot be overwritten.");
    return;
  }
  RunReindex(mode, source, name);
}

void TMainForm::MenuImportClick() {
  CatalogueGateway* target = &activeDBase()->catalogue();
  FileDialogRequest request{
      "Import Disks From Database", dialogFolder(), "", kDatabaseFilter, "", true, false};
  const std::string name = services().files->openFile(request);
  if (name.empty()) return;
  takeFolderOf(name);
  if (IsDBaseOpen(name, false) != nullptr) {
    showErrorMessage("Cannot import",
                     "Database with this name is open. Only closed databases can be imported.");
    return;
  }
  const int32_t code = CatalogueGateway::testFile(name);
  if (code == 4) {
    showErrorMessage("Cannot import",
                     "The database cannot be imported, because it is a read-only (protected) "
                     "database.");
    return;
  }
  // Only codes 0 and 6 are accepted for import.
  if (code != 0 && code != 6) {
    showErrorMessage("Cannot import",
                     "This database cannot be imported. It is either corrupted or requires newer "
                     "version of this program.");
    return;
  }
  // Mode 3 imports the chosen file into the active database's catalogue.
  RunReindex(3, target, name);
}

void TMainForm::ScanDiskClick() {
  // QPointer because a scan can close the window; the loop then stops.
  QPointer<TFormDBase> db = activeDBase();
  std::string letters;
  if (!SelectDrives(letters)) return;
  for (char letter : letters) {
    if (!db) return;
    letter = upperAscii(letter);
    // The first failed scan ends the run; later letters are not scanned.
    if (!db->ScanDisk(letter, AttendanceOf(NoQueries))) break;
    // Only the two CD drive letters are ejected, and only when EjectAfterScan is set.
    if (EjectAfterScan && (letter == CdDriveLetters[0] || letter == CdDriveLetters[1]))
      Eject(letter);
    CloseRequest::processEvents();
  }
}

void TMainForm::MenuScanFolderClick() {
  std::string folder, diskName, volumeLabel;
  if (!SelectScanFolder(folder, diskName, volumeLabel)) return;
  // The active window is looked up again after the dialog.
  if (TFormDBase* db = activeDBase()) db->ScanFolderAsDisk(folder, diskName, volumeLabel);
}

void TMainForm::MenuConfigClick() {
  TFormDBase* db = activeDBase();
  // The dialog starts from the active database's options; on accept the active child applies them.
  if (db != nullptr) FormSettings->SetOptions(db->options());
  if (FormSettings->exec() != QDialog::Accepted) return;
  if (TMdiChild* child = activeChild()) child->ApplyGlobalOptions();
}

void TMainForm::MenuLocalOptionsClick() {
  activeDBase()->EditLocalOptions();
}

// ---- Recent files and side files ----

void TMainForm::AddToRecentFiles(const std::string& fileName) {
  recent_.add(fileName);
  UpdateRecentFilesMenu();
}

void TMainForm::RemoveFromRecentFiles(const std::string& fileName) {
  // The menu is rebuilt only when something was removed.
  if (recent_.remove(fileName)) UpdateRecentFilesMenu();
}

void TMainForm::UpdateRecentFilesMenu() {
  const int count = recent_.shownCount();
  // The separator shows only when at least one slot is shown; slots from shownCount on are hidden.
  recentSeparator_->setVisible(count > 0);
  for (int i = 0; i < RecentFiles::kCount; ++i) {
    recentActions_[i]->setText(qs(recent_.caption(i)));
    recentActions_[i]->setVisible(i < count);
  }
}

void TMainForm::MenuLastFileClick(int index) {
  const std::string name = recent_.entry(index);
  OpenDBaseWindow(name);
  recent_.LastOpened = name;
  // The chosen entry leaves the list while its database is open.
  RemoveFromRecentFiles(name);
}

void TMainForm::LoadSettingsIni() {
  const std::string settings = configFilePath(kSettingsIniName);
  // The settings file is read only when it exists as a file; the search dialogs load their part
  // only if they exist.
  if (HostPathKind(settings) == PathKind::kFile) {
    const IniFile ini = IniFile::load(settings);
    recent_.read(ini);
    UpdateRecentFilesMenu();
    if (FormSearchFileDlg != nullptr) FormSearchFileDlg->LoadFromIni(ini);
    if (FormMoreOptions != nullptr) FormMoreOptions->LoadFromIni(ini);
  }
  const std::string userCommands = configFilePath(kUserCmdIniName);
  // User commands come from their own ini file.
  if (HostPathKind(userCommands) == PathKind::kFile) ReadUserCommands(IniFile::load(userCommands));
  // Created here and deleted again in closeEvent.
  CreateTempFolder();
}

void TMainForm::SaveSettingsIni() {
  const std::string settings = configFilePath(kSettingsIniName);
  // Nothing is written when the file may not be written; otherwise the file is loaded first so its
  // other keys survive.
  if (!mayWriteFile(settings)) return;
  IniFile ini = IniFile::load(settings);
  recent_.write(ini);
  if (FormSearchFileDlg != nullptr) FormSearchFileDlg->SaveToIni(ini);
  if (FormMoreOptions != nullptr) FormMoreOptions->SaveToIni(ini);
  ini.save(settings);
}

// ---- Window placement ----

void TMainForm::LoadWindowPlacement() {
  const QRect screen = screenArea();
  const QRect fallback(screen.topLeft(),
                       QSize(screen.width(), screen.height() - kScreenBottomMargin));
  const IniFile ini = IniFile::load(iniPath());
  // Child windows open maximized unless the file says otherwise.
  ChildMaximized = ini.readBool("Application", "MDIChildMaximized", true);
  const bool maximized = ini.readBool("Application", "Maximized", isMaximized());
  const bool minimized = ini.readBool("Application", "Minimized", isMinimized());
  setFrameBounds(this, readBounds(ini, "Application", fallback, screen));
  // Maximized takes precedence over minimized.
  if (maximized)
    setWindowState(Qt::WindowMaximized);
  else if (minimized)
    setWindowState(Qt::WindowMinimized);
}

void TMainForm::SaveWindowPlacement() {
  const std::string path = iniPath();
  if (!mayWriteFile(path)) return;
  IniFile ini = IniFile::load(path);
  if (FormSettings != nullptr) FormSettings->settings().writeHeaderWidths(ini);
  // Bounds are written only in the normal state, so the restored size is not replaced by maximized
  // geometry.
  if (!isMaximized() && !isMinimized()) writeBounds(ini, "Application", frameBounds(this));
  ini.writeBool("Application", "Maximized", isMaximized());
  // A window that is both minimized and maximized is stored as maximized only.
  ini.writeBool("Application", "Minimized", isMinimized() && !isMaximized());
  if (const TMdiChild* child = activeChild()) activeChildMaximized_ = child->isMaximized();
  // Written only when known, from the active child now or from the one remembered at close.
  if (activeChildMaximized_)
    ini.writeBool("Application", "MDIChildMaximized", *activeChildMaximized_);
  writePlacements(ini);
  ini.save(path);
}

}  // namespace vellomar
