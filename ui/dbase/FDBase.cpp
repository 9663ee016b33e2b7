/*
 * Builds and runs the database window: three panels sit in a horizontal splitter between a top
 * header bar, whose first two sections track the panels' widths, and a bottom status bar. Widths
 * flow both ways. Dragging a header section resizes the splitter, and moving the splitter resizes
 * the header; both end in storeHeaderWidths, and QSignalBlocker keeps each side from feeding back
 * into the other. IdleUpdate polls the gateway's change flags and the window's pending flags and
 * rebuilds only what changed; it also shows the status texts that setStatusTexts only stores.
 * Engine work runs inside Guarded, and once closing_ is set, most entry points return at once.
 */
#include "ui/dbase/FDBase.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QSplitter>
#include <QStandardItemModel>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>

#include "foundation/UBaseUtils.h"
#include "foundation/UExceptions.h"
#include "platform/PText.h"
#include "ui/common/UEngineGuard.h"
#include "ui/common/UFittedText.h"
#include "ui/common/UServices.h"
#include "ui/dbase/FDBasePopups.h"
#include "ui/dbase/FDiskPanel.h"
#include "ui/dbase/FFilePanel.h"
#include "ui/dbase/FTreePanel.h"
#include "ui/grid/UQtText.h"
#include "ui/settings/FSettings.h"
#include "ui/settings/USettingsGlobals.h"

namespace vellomar {

namespace {

constexpr int kHeaderHeight = 21;
// splitterMoved adds half of this handle width to each side of a panel, so the header sections
// line up with the handles.
constexpr int kSplitterWidth = 2;
constexpr int kStatusSubtotalsWidth = 52;
// Starting widths only; sizeStatusSection later widens section 0 to span the disk and tree
// columns.
constexpr int kStatusFileWidth = 104;

// A header bar of fixed sections whose texts the window sets.
QHeaderView* makeHeader(QWidget* parent, QStandardItemModel*& model, const QStringList& texts) {
  // The model has no rows, only one header column per text, and is parented so it goes with the
  // content widget; the caller keeps it through the reference so it can change the texts later.
  model = new QStandardItemModel(0, static_cast<int>(texts.size()), parent);
  model->setHorizontalHeaderLabels(texts);
  auto* header = new QHeaderView(Qt::Horizontal, parent);
  header->setModel(model);
  header->setSectionsClickable(false);
  header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // A minimum of 0 lets the tree section shrink to nothing while the tree is hidden.
  header->setMinimumSectionSize(0);
  header->setFixedHeight(kHeaderHeight);
  QFont font = header->font();
  font.setPointSize(8);
  header->setFont(font);
  return header;
}

}  // namespace

std::string dbaseShortName(const std::string& path) {
  // For a path ending in "MyDisks.qdr" the stem is "MyDisks" and the result is "Mydisks".
  const std::string stem = std::filesystem::path(path).stem().string();
  // The first character keeps its case, however many bytes it takes.
  size_t first = 1;
  while (first < stem.size() && utf8CutLength(stem, first) != first) ++first;
  // An empty or one-character stem comes back unchanged.
  if (stem.size() <= first) return stem;
  return stem.substr(0, first) + lowerText(stem.substr(first));
}

std::vector<std::string> listFilterModules(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code error;
  // The error_code overload reports failure through error instead of throwing, so a missing or
  // unreadable folder just yields an empty list.
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    // The size check skips a file named only ".k32"; is_directory keeps out folders that carry the
    // extension.
    if (name.size() > 4 && lowerText(name.substr(name.size() - 4)) == ".k32" &&
        !entry.is_directory(error))
      names.push_back(name.substr(0, name.size() - 4));
  }
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return compareText(a, b) < 0; });
  return names;
}

TFormDBase::TFormDBase(TFormSettings* settings, QWidget* parent)
    : TMdiChild(parent), settings_(settings) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("Database"));
  // The options are read before the widths are copied and before buildLayout, which sizes the
  // columns from headerWidths_; with no settings the defaults stay.
  if (settings_ != nullptr) settings_->GetOptions(options_);
  headerWidths_[0] = options_.MDIChildHeader0;
  headerWidths_[1] = options_.MDIChildHeader1;
  headerWidths_[2] = options_.MDIChildHeader2;
  filterNames_ = listFilterModules(QCoreApplication::applicationDirPath().toStdString());
  Tag = NextCounter();
  buildLayout();
  BindUserCommands();
}

TFormDBase::~TFormDBase() {
  // closeEvent also closes the handle, so the handle is closed even for a window that never got a
  // close event.
  closeHandle();
}

void TFormDBase::buildLayout() {
  auto* content = new QWidget(this);
  auto* layout = new QVBoxLayout(content);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // The section texts start from headerTexts_; fitHeaderTexts later replaces them with their
  // fitted tails.
  headerTop_ =
      makeHeader(content, headerTopModel_, {headerTexts_[0], headerTexts_[1], headerTexts_[2]});
  QFont bold = headerTop_->font();
  bold.setBold(true);
  headerTop_->setFont(bold);
  headerTop_->setObjectName(QStringLiteral("HeaderTop"));
  splitter_ = new QSplitter(Qt::Horizontal, content);
  splitter_->setHandleWidth(kSplitterWidth);
  splitter_->setChildrenCollapsible(true);
  headerBottom_ = makeHeader(content, headerBottomModel_, {"Subtotals", "Current file"});
  headerBottom_->setObjectName(QStringLiteral("HeaderBottom"));
  headerBottom_->resizeSection(0, kStatusSubtotalsWidth);
  headerBottom_->resizeSection(1, kStatusFileWidth);
  headerBottom_->setStretchLastSection(true);
  headerTop_->setStretchLastSection(true);
  layout->addWidget(headerTop_);
  // The splitter alone takes the extra height; both bars stay at kHeaderHeight.
  layout->addWidget(splitter_, 1);
  layout->addWidget(headerBottom_);
  setWidget(content);
  // The panels are built only after splitter_ exists, because setPanels inserts them into it.
  setPanels(new TDiskPanel(*this, splitter_), new TTreePanel(*this, splitter_),
            new TFilePanel(*this, splitter_));
  ApplyPanelFonts();
  filePanel()->SetupFileColumns();
  connect(headerTop_, &QHeaderView::sectionResized, this, &TFormDBase::headerSectionResized);
  // The last section follows the window's width.
  connect(headerTop_, &QHeaderView::sectionResized, this, [this] { fitHeaderTexts(); });
  connect(splitter_, &QSplitter::splitterMoved, this, &TFormDBase::splitterMoved);
}

void TFormDBase::setPanels(QWidget* disks, QWidget* tree, QWidget* files) {
  // Old panels that are not reused are deleted later; the QPointer fields become null once they
  // are gone.
  for (QWidget* old : {disks_.data(), tree_.data(), files_.data()})
    if (old != nullptr && old != disks && old != tree && old != files) old->deleteLater();
  disks_ = disks;
  tree_ = tree;
  files_ = files;
  disks->setObjectName(QStringLiteral("DrawGridDisks"));
  tree->setObjectName(QStringLiteral("OutlineTree"));
  files->setObjectName(QStringLiteral("DrawGridFiles"));
  // ActivePanel finds the focused panel through this property.
  disks->setProperty("panelTag", kPanelDisks);
  tree->setProperty("panelTag", kPanelTree);
  files->setProperty("panelTag", kPanelFiles);
  splitter_->insertWidget(0, disks);
  splitter_->insertWidget(1, tree);
  splitter_->insertWidget(2, files);
  // Only the files panel stretches, so width the window gains goes to it.
  splitter_->setStretchFactor(2, 1);
  InstallDBasePopups(*this);
  ArrangePanels();
}

int TFormDBase::ActivePanel() const {
  // The walk climbs from the focused widget up to this window, so focus on any widget inside a
  // panel counts as that panel.
  for (const QWidget* w = focusWidget(); w != nullptr && w != this; w = w->parentWidget()) {
    const QVariant tag = w->property("panelTag");
    if (tag.isValid()) return tag.toInt();
  }
  return kPanelNone;
}

void TFormDBase::ArrangePanels() {
  if (TTreePanel* tree = treePanel()) tree->Arrange();
  if (tree_) tree_->setVisible(options_.ShowTree);
  // Blocked so these programmatic resizes do not reach headerSectionResized and get stored as user
  // widths.
  const QSignalBlocker block(headerTop_);
  headerTop_->resizeSection(0, headerWidths_[0]);
  // A hidden tree gets width 0 here and in the splitter, while headerWidths_[1] keeps its width
  // for when the tree is shown again.
  headerTop_->resizeSection(1, options_.ShowTree ? headerWidths_[1] : 0);
  splitter_->setSizes(
      {headerWidths_[0], options_.ShowTree ? headerWidths_[1] : 0, headerWidths_[2]});
  sizeStatusSection();
  fitHeaderTexts();
}

void TFormDBase::setHeaderText(int section, const QString& text) {
  headerTexts_[section] = text;
  fitHeaderTexts();
}

void TFormDBase::fitHeaderTexts() {
  // The margin is counted once for each side of the text.
  const int margin =
      2 * headerTop_->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, headerTop_);
  for (int section = 0; section < 3; ++section) {
    // Only the part of the section inside the window counts: a long path keeps its end there.
    const int left = headerTop_->sectionViewportPosition(section);
    const int right =
        std::min(left + headerTop_->sectionSize(section), headerTop_->viewport()->width());
    const QString shown =
        textTailToWidth(headerTexts_[section], headerTop_->fontMetrics(), right - left - margin);
    // The text is written only when it differs, so unchanged sections cause no header update.
    if (headerTopModel_->headerData(section, Qt::Horizontal).toString() != shown)
      headerTopModel_->setHeaderData(section, Qt::Horizontal, shown);
  }
}

void TFormDBase::sizeStatusSection() {
  // Section 0 of the status bar spans the disk and tree columns; for example, 150 + 200 gives 350
  // unless statusMinimum_ is larger.
  const int width = headerTop_->sectionSize(0) + headerTop_->sectionSize(1);
  headerBottom_->resizeSection(0, std::max(width, statusMinimum_));
}

void TFormDBase::storeHeaderWidths(int disks, int tree, int files) {
  // A hidden or vanished tree keeps its last width, so showing it again brings it back.
  headerWidths_[0] = disks;
  if (options_.ShowTree && tree > 0) headerWidths_[1] = tree;
  headerWidths_[2] = files;
  // One set of widths goes to the window's options, the globals and the program settings.
  options_.MDIChildHeader0 = headerWidths_[0];
  options_.MDIChildHeader1 = headerWidths_[1];
  options_.MDIChildHeader2 = headerWidths_[2];
  HeaderWidth0 = headerWidths_[0];
  HeaderWidth1 = headerWidths_[1];
  HeaderWidth2 = headerWidths_[2];
  if (settings_ != nullptr)
    settings_->settings().storeHeaderWidths(headerWidths_[0], headerWidths_[1], headerWidths_[2]);
  sizeStatusSection();
}

void TFormDBase::headerSectionResized(int section, int, int newSize) {
  // Section 2 is the stretching last section; it follows the window, not the user.
  if (section > 1) return;
  {
    // Blocked so that setSizes does not send splitter signals back toward the header.
    const QSignalBlocker block(splitter_);
    QList<int> sizes = splitter_->sizes();
    sizes[section] = newSize;
    splitter_->setSizes(sizes);
  }
  storeHeaderWidths(headerTop_->sectionSize(0), headerTop_->sectionSize(1),
                    headerTop_->sectionSize(2));
}

void TFormDBase::splitterMoved() {
  const QList<int> sizes = splitter_->sizes();
  // With kSplitterWidth 2, a disk panel of 200 gives a section of 201, and a tree of 300 gives
  // 302, a half handle on each side.
  const int disks = sizes[0] + kSplitterWidth / 2;
  const int tree = sizes[1] > 0 ? sizes[1] + kSplitterWidth / 2 + kSplitterWidth / 2 : 0;
  const int files = sizes[2];
  {
    const QSignalBlocker block(headerTop_);
    headerTop_->resizeSection(0, disks);
    headerTop_->resizeSection(1, options_.ShowTree ? tree : 0);
    // With the tree hidden, the files section also takes whatever width the tree column had.
    headerTop_->resizeSection(2, options_.ShowTree ? files : tree + files);
  }
  storeHeaderWidths(disks, tree, files);
}

bool TFormDBase::Guarded(const std::function<void()>& body) {
  if (closing_) return false;
  // The failure callback sets closing_ before close(), so closeEvent and every later Guarded call
  // already see the window as closing.
  return runGuarded(body, [this] {
    closing_ = true;
    close();
  });
}

bool TFormDBase::OpenDBase(const std::string& fileName) {
  ShortString message;
  if (!catalogue_.open(ShortString(fileName), false, message)) {
    // With closing_ set, the idle passes and commands leave the failed window alone.
    closing_ = true;
    showErrorMessage("Error", message.view());
    return false;
  }
  filePath_ = fileName;
  shortName_ = dbaseShortName(fileName);
  setWindowTitle(qtText(shortName_));
  // result becomes true only once the body reaches that point, after the disk list refreshed
  // without failing.
  bool result = false;
  Guarded([&] {
    localOptions_ = catalogue_.localOptions();
    // The catalogue's current disk is made current again and anchored in the disk panel before the
    // list is loaded.
    if (const std::optional<CatalogueKey> key = catalogue_.currentKey()) {
      catalogue_.setCurrentKey(key->Index);
      diskPanel()->setAnchor(key->Index);
    }
    RefreshDisks();
    result = true;
    readOnly_ = catalogue_.readOnly();
  });
  return result;
}

bool TFormDBase::IsDBaseEmpty() const {
  return closing_ || catalogue_.empty();
}

void TFormDBase::IdleUpdate() {
  // While a scan runs nothing is polled; runScanCommand rebuilds the panels when the scan ends.
  if (closing_ || scanRunning_ || !catalogue_.isOpen()) return;
  Guarded([&] {
    if (catalogue_.keysChanged()) RefreshDisks();
    if (catalogue_.treeChanged()) {
      ReloadTree();
      catalogue_.clearTreeChanged();
    }
    if (catalogue_.filesChanged()) {
      LoadFileList({});
      catalogue_.clearFilesChanged();
    }
    if (resortPending_) {
      resortPending_ = false;
      LoadFileList(filePanel()->GetFocusedFileName());
    }
    // resizeEvent sets the counter to 1, so the file grid is laid out once, on the first idle pass
    // after resizes.
    if (resizePending_ > 0 && --resizePending_ == 0) {
      filePanel()->LayoutFileGrid(-1);
      sizeStatusSection();
    }
    const QString subtotals = qtText(statusSubtotals_);
    if (headerBottomModel_->headerData(0, Qt::Horizontal).toString() != subtotals) {
      // On the first pass the section shows "-" and the minimum becomes 1; the next pass puts the
      // real subtotals in and raises the minimum to their width.
      if (statusMinimum_ != 0) {
        headerBottomModel_->setHeaderData(0, Qt::Horizontal, subtotals);
        // Never narrower than its text, so the subtotals are not cut inside a word.
        statusMinimum_ = std::max(headerBottom_->sectionSize(0), headerBottom_->sectionSizeHint(0));
      } else {
        statusMinimum_ = 1;
        headerBottomModel_->setHeaderData(0, Qt::Horizontal, QStringLiteral("-"));
      }
      sizeStatusSection();
    }
    const QString file = qtText(statusFile_);
    if (headerBottomModel_->headerData(1, Qt::Horizontal).toString() != file) {
      headerBottomModel_->setHeaderData(1, Qt::Horizontal, file);
      sizeStatusSection();
    }
  });
  // Checked again because a failure inside Guarded may have closed the window or the catalogue.
  if (closing_ || !catalogue_.isOpen()) return;
  if (catalogue_.takeDamage()) {
    ShowErrorBox("Database inconsistency was found.\r\nClose the database and repair it.");
  }
}

void TFormDBase::TimerUpdate() {
  filePanel()->TimerUpdate();
}

void TFormDBase::ApplyGlobalOptions() {
  if (closing_) return;
  const bool expanded = options_.ExpandTree;
  // Read while the options still match the grid's layout, which maps its cell to the file.
  const std::string focused = filePanel()->GetFocusedFileName();
  if (settings_ != nullptr) settings_->GetOptions(options_);
  // The tree expands or collapses only when that option changed, not on every apply.
  if (options_.ExpandTree != expanded) {
    if (options_.ExpandTree) {
      treePanel()->ExpandAll();
    } else {
      treePanel()->CollapseAll();
    }
  }
  // Arrangement, fonts and columns are renewed before the file list reloads with the focus read
  // earlier.
  ArrangePanels();
  ApplyPanelFonts();
  filePanel()->SetupFileColumns();
  Guarded([&] { LoadFileList(focused); });
}

void TFormDBase::setStatusTexts(const std::string& subtotals, const std::string& file) {
  statusSubtotals_ = subtotals;
  statusFile_ = file;
}

void TFormDBase::UpdatePanelHeaders() {
  if (closing_ || !catalogue_.isOpen()) return;
  Guarded([&] {
    const auto setSection = [&](int section, const std::string& text) {
      // An unchanged text leaves the section as it is; a new one first has its section reset to
      // the stored width, with signals blocked.
      if (headerTexts_[section] == qtText(text)) return;
      {
        const QSignalBlocker block(headerTop_);
        headerTop_->resizeSection(section,
                                  section == 1 && !options_.ShowTree ? 0 : headerWidths_[section]);
      }
      setHeaderText(section, qtText(text));
    };
    // Only the section of the focused panel gets a new text; the tree's only while the tree is
    // shown.
    switch (ActivePanel()) {
      case kPanelDisks:
        setSection(0, shortName_);
        break;
      case kPanelTree:
        if (options_.ShowTree) {
          setSection(1, catalogue_.currentDiskName());
        }
        break;
      case kPanelFiles: {
        setSection(2, catalogue_.currentPath());
        break;
      }
      default:
        break;
    }
  });
}

void TFormDBase::ChangePanel(int panel) {
  filePanel()->HideDescHint();
  // Panels 1 to 3 map to sections 0 to 2, so every section but the entered panel's loses its text.
  for (int section = 0; section < 3; ++section)
    if (section != panel - 1) headerTexts_[section].clear();
  if (panel == kPanelDisks) headerTexts_[0] = qtText(shortName_);
  // Tree and files texts come from the catalogue, through UpdatePanelHeaders and its error
  // convention.
  if (panel == kPanelTree || panel == kPanelFiles) UpdatePanelHeaders();
  {
    // Widths go back to the stored ones without storing anything; the texts are then fitted to
    // them.
    const QSignalBlocker block(headerTop_);
    headerTop_->resizeSection(0, headerWidths_[0]);
    headerTop_->resizeSection(1, options_.ShowTree ? headerWidths_[1] : 0);
    headerTop_->resizeSection(2, headerWidths_[2]);
  }
  fitHeaderTexts();
}

void TFormDBase::ShowWriteErrorBox() {
  showErrorMessage("Error",
                   "Serious problem occurred when writing to database.\r\nImmediate program "
                   "shutdown is recommended.");
}

void TFormDBase::closeHandle() {
  // The handle goes whatever the close answers; its failure is reported once, here.
  try {
    // The message of a failing close goes into a box instead of leaving this method.
    catalogue_.close();
  } catch (const std::exception& e) {
    ShowErrorBox(e.what());
  }
}

void TFormDBase::closeEvent(QCloseEvent* event) {
  // filePath_ is set only after a successful open, so a failed open sends no signal.
  if (!filePath_.empty()) emit databaseClosing(QString::fromStdString(filePath_));
  closeHandle();
  // Set after the handle is closed; from then on Guarded runs nothing.
  closing_ = true;
  TMdiChild::closeEvent(event);
}

void TFormDBase::resizeEvent(QResizeEvent* event) {
  TMdiChild::resizeEvent(event);
  // Many resize events in a row lead to a single layout on the next idle pass.
  if (!closing_) resizePending_ = 1;
}

}  // namespace vellomar
