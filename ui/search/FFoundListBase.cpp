/*
 * Supplies the shared behaviour of search-result windows around a `DrawGrid` with one title row,
 * so grid row r shows line r − 1. Subclasses supply the lines through `drawTitle`, `drawLine`,
 * `lineFlags`, `lineIndex`, `sortLines` and similar members. Selection is one flag bit per line,
 * set by Space/Insert, Ctrl+click, Shift+click and Shift with a movement key. A header click only
 * records a sort choice; `IdleUpdate` sorts later and keeps the focused line in view. Reading and
 * sorting many lines run under `withSortingProgress`, which shows a stoppable progress window
 * above a threshold.
 */
#include "ui/search/FFoundListBase.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMenu>
#include <QPainter>
#include <algorithm>

#include "ui/common/UEngineGuard.h"
#include "ui/common/UKeyDispatcher.h"
#include "ui/common/UServices.h"
#include "ui/dbruns/FFoundExport.h"
#include "ui/dialogs/FProgress.h"
#include "ui/grid/DrawGrid.h"
#include "ui/print/FAbortPrint.h"
#include "ui/print/UClipboardText.h"
#include "ui/settings/FSettings.h"

namespace vellomar {

namespace {

// Background of lines that are selected but not focused.
const QColor kGrey(128, 128, 128);

// The keys that, with Shift, mark a range in `selectCell`.
bool isMovement(int key) {
  return key == Qt::Key_Down || key == Qt::Key_Up || key == Qt::Key_PageUp ||
         key == Qt::Key_PageDown || key == Qt::Key_Home || key == Qt::Key_End;
}

}  // namespace

TFoundListBase::TFoundListBase(TFoundOwner owner, int helpContext, QWidget* parent)
    : TMdiChild(parent), owner_(std::move(owner)), helpContext_(helpContext) {
  setAttribute(Qt::WA_DeleteOnClose);
  // With a database window, the list takes its `Tag` and closes when that window is destroyed.
  if (owner_.Window) Tag = owner_.Window->Tag;
  // The window belongs to its database window and goes with it.
  if (owner_.Window) connect(owner_.Window, &QObject::destroyed, this, &QWidget::close);

  Grid = new DrawGrid(this);
  Grid->setFixedRows(1);
  Grid->setRowSelect(true);
  Grid->setColSizing(true);
  // Two rows, the title and one line row, also the fewest `linesChanged` ever sets.
  Grid->setRowCount(2);
  setWidget(Grid);
  Grid->onDrawCell = [this](QPainter& p, int col, int row, const QRect& rect, GridDrawState state) {
    drawCell(p, col, row, rect, state.selected);
  };
  Grid->onSelectCell = [this](int, int row) { return selectCell(row); };
  Grid->onKeyDown = [this](QKeyEvent* event) { return keyDown(event); };
  Grid->onMouseDown = [this](Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint pos) {
    mouseDown(button, modifiers, pos);
  };
  Grid->onDblClick = [this] {
    // A double click on the title row only clears the flag `mouseDown` set; it does not jump.
    if (headerClicked_) {
      headerClicked_ = false;
      return;
    }
    GoTo();
  };
  buildPopupMenu(helpContext);
}

void TFoundListBase::buildPopupMenu(int helpContext) {
  PopupMenu = new QMenu(this);
  const auto add = [this](const char* name, const QString& caption, QKeyCombination key,
                          std::function<void()> run) {
    QString text = caption;
    // The key only appears as caption text; `keyDown` handles the keys themselves.
    if (key.key() != Qt::Key(0)) text += '\t' + keyText(key);
    QAction* action = PopupMenu->addAction(text);
    action->setObjectName(name);
    connect(action, &QAction::triggered, this, std::move(run));
  };
  const QKeyCombination none;
  add("MenuGoTo", "&Go to disk in database", QKeyCombination(Qt::Key_Return), [this] { GoTo(); });
  add("MenuCopy", "&Copy", Qt::CTRL | Qt::Key_C, [this] { CopyToClipboard(); });
  PopupMenu->addSeparator();
  add("MenuSelectAll", "Select &all", none, [this] { SelectAll(); });
  add("MenuUnselectAll", "&Unselect all", Qt::CTRL | Qt::Key_U, [this] { UnselectAll(); });
  PopupMenu->addSeparator();
  add("MenuPrint", "&Print...", Qt::CTRL | Qt::Key_P, [this] { PrintList(); });
  add("MenuHelp", "&Help", QKeyCombination(Qt::Key_F1),
      [helpContext] { services().help->showContext(helpContext); });
  Grid->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(Grid, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { PopupMenu->popup(Grid->mapToGlobal(at)); });
}

int32_t TFoundListBase::focusedLine() const {
  const int32_t line = Grid->row() - 1;
  // Gives −1 on the title row or past the last line.
  return line >= 0 && line < lineCount() ? line : -1;
}

void TFoundListBase::ApplyGlobalOptions() {
  if (owner_.Settings != nullptr) owner_.Settings->GetOptions(options_);
  layoutGrid();
  Grid->viewport()->update();
}

// Reads every found item in order. An item `viewFoundItem` refuses is skipped, but its index still
// counts. A stopped progress ends the loop early, yet `read` still runs and the found list is
// still freed, so the lines read so far remain. The second function given to `runGuarded` closes
// the window.
void TFoundListBase::readFoundItems(CatalogueGateway& catalogue, const FoundItemSink& add,
                                    const std::function<void()>& read) {
  runGuarded(
      [&] {
        const int32_t n = catalogue.foundCount();
        withSortingProgress(n, [&](const LineProgress& progress) {
          TFoundItemView item;
          for (int32_t i = 0; i < n; ++i) {
            if (catalogue.viewFoundItem(i, item)) add(i, item);
            // The window takes a stop only while it lets events run, at its due steps.
            if (progress && sortingProgressDue(i + 1, n) && !progress(i + 1, n)) return false;
          }
          return true;
        });
        if (read) read();
        catalogue.freeFound();
      },
      [this] { close(); });
}

void TFoundListBase::exportLines(ExportListKind kind,
                                 const std::function<ExportListLine(int32_t)>& lineAt) {
  // Export needs the owning database window.
  if (!owner_.Window) return;
  TFormFoundExport form(owner_.Settings, this);
  form.Kind = kind;
  form.Catalogue = owner_.Catalogue;
  form.DBaseFileName = owner_.FileName;
  form.LineCount = lineCount();
  form.LineAt = lineAt;
  form.exec();
}

void TFoundListBase::printLines(
    const char* sample,
    const std::function<TPrintResult(QPrinter&, const TPrintChoice&, TPrintStatus&,
                                     const TScreenColumns&)>& print) {
  TScreenColumns screen;
  for (int c = 0; c < Grid->colCount(); ++c) screen.Widths.push_back(Grid->colWidth(c));
  // The sample's width is kept at least 1.
  screen.SampleWidth = std::max(1, QFontMetrics(Grid->font()).horizontalAdvance(sample));
  runGuarded([&] {
    RunListPrint(window(), true,
                 [&](QPrinter& printer, const TPrintChoice& choice, TPrintStatus& status) {
                   return print(printer, choice, status, screen);
                 });
  });
}

void TFoundListBase::linesChanged() {
  // At least one line row, even for an empty list.
  Grid->setRowCount(std::max(lineCount() + 1, 2));
  // New lines are read from the top, whatever row the lines before them left.
  Grid->moveTo(Grid->col(), 1);
  filled_ = true;
  Grid->viewport()->update();
}

bool TFoundListBase::withSortingProgress(int32_t total,
                                         const std::function<bool(const LineProgress&)>& work) {
  // Below `kSortingProgressFrom` lines, the work runs directly with a null progress.
  if (total < kSortingProgressFrom) return work(nullptr);
  TFormProgress progress(this);
  bool done = false;
  // The engine's failures go to the caller's error convention, not to the progress window's.
  std::exception_ptr failure;
  progress.Run("Sorting", [&] {
    try {
      done = work([&progress](int32_t i, int32_t n) {
        // The product is taken in 64 bits: 30 000 000 × 100 would overflow 32 bits, and 30 of 60
        // lines gives 50.
        if (sortingProgressDue(i, n)) progress.SetProgress(static_cast<int>(int64_t{i} * 100 / n));
        return !progress.Stopped();
      });
    } catch (...) {
      failure = std::current_exception();
    }
  });
  if (failure) std::rethrow_exception(failure);
  return done;
}

bool TFoundListBase::selectedLook(int32_t line, bool focusedRow) {
  // The focused row keeps the grid's own look; other selected lines are drawn grey.
  return !focusedRow && (lineFlags(line) & kFoundLineSelected) != 0;
}

void TFoundListBase::drawCell(QPainter& p, int col, int row, const QRect& rect, bool focusedRow) {
  // Nothing is drawn while closing or before the first fill.
  if (closing_ || !filled_) return;
  if (row == 0) {
    drawTitle(p, col, rect);
    return;
  }
  const int32_t line = row - 1;
  if (line >= lineCount()) return;
  if (selectedLook(line, focusedRow)) {
    p.fillRect(rect, kGrey);
    p.setPen(palette().color(QPalette::HighlightedText));
  }
  drawLine(p, col, line, rect);
}

void TFoundListBase::toggle(int32_t line) {
  // Out-of-range lines are ignored, so `toggle(focusedLine())` on the title row does nothing.
  if (line < 0 || line >= lineCount()) return;
  lineFlags(line) ^= kFoundLineSelected;
  Grid->invalidateRow(line + 1);
}

bool TFoundListBase::selectCell(int row) {
  if (row < 1) return false;
  if (keyboardRange_) {
    keyboardRange_ = false;
    const int step = row > anchorRow_ ? 1 : -1;
    for (int r = anchorRow_; r != row; r += step) toggle(r - 1);
    if (std::abs(anchorRow_ - row) > 1) Grid->viewport()->update();
  }
  anchorRow_ = Grid->row();
  return true;
}

bool TFoundListBase::keyDown(QKeyEvent* event) {
  // Only Shift, Ctrl and Alt count; other modifiers do not change which keys are handled here.
  const Qt::KeyboardModifiers mods =
      event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  const int key = event->key();
  if (mods == Qt::ShiftModifier && isMovement(key)) {
    anchorRow_ = Grid->row();
    keyboardRange_ = true;
    return false;
  }
  if (mods == Qt::ControlModifier) {
    switch (key) {
      case Qt::Key_C:
        CopyToClipboard();
        return true;
      case Qt::Key_U:
        UnselectAll();
        return true;
      case Qt::Key_P:
        PrintList();
        return true;
      default:
        return false;
    }
  }
  if (mods != Qt::NoModifier) return false;
  switch (key) {
    case Qt::Key_Insert:
    case Qt::Key_Space:
      toggle(focusedLine());
      // After marking, the focus steps down one row unless it is already on the last.
      if (Grid->row() < Grid->rowCount() - 1) Grid->moveTo(Grid->col(), Grid->row() + 1);
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      GoTo();
      return true;
    case Qt::Key_F1:
      services().help->showContext(helpContext_);
      return true;
    default:
      return false;
  }
}

void TFoundListBase::mouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers,
                               QPoint pos) {
  if (button != Qt::LeftButton) return;
  const DrawGrid::Cell cell = Grid->cellAt(pos);
  if (cell.valid() && cell.row == 0) {
    headerClicked_ = true;
    const QRect rect = Grid->cellRect(cell.col, 0);
    // The click's half of the header cell chooses the sort; the resort waits for `IdleUpdate`.
    if (chooseSort(cell.col, pos.x() >= rect.center().x())) resortPending_ = true;
    return;
  }
  headerClicked_ = false;
  // Keeps the anchor inside a grid that may have shrunk.
  anchorRow_ = std::min(anchorRow_, Grid->rowCount() - 1);
  if (modifiers & Qt::ShiftModifier) {
    // Shift+click clears every mark, then marks from the anchor to the current row, skipping the
    // title row.
    for (int32_t i = 0; i < lineCount(); ++i) lineFlags(i) &= ~kFoundLineSelected;
    const int from = std::min(anchorRow_, Grid->row());
    const int to = std::max(anchorRow_, Grid->row());
    for (int r = std::max(from, 1); r <= to; ++r) toggle(r - 1);
    Grid->viewport()->update();
  } else if (modifiers & Qt::ControlModifier) {
    toggle(focusedLine());
  }
}

void TFoundListBase::IdleUpdate() {
  if (!resortPending_ || closing_) return;
  resortPending_ = false;
  const int32_t focused = focusedLine();
  // The focused line's index survives the sort and finds its new row afterwards.
  const int32_t index = focused >= 0 ? lineIndex(focused) : -1;
  withSortingProgress(lineCount(),
                      [this](const LineProgress& progress) { return sortLines(progress); });
  const int32_t line = index >= 0 ? lineWithIndex(index) : -1;
  if (line >= 0) Grid->moveTo(Grid->col(), line + 1);
  Grid->viewport()->update();
}

void TFoundListBase::SelectAll() {
  bool all = lineCount() > 0;
  for (int32_t i = 0; i < lineCount() && all; ++i) all = (lineFlags(i) & kFoundLineSelected) != 0;
  // With `PersistentBlocks`, Select all on a fully selected list clears it instead; an empty list
  // selects nothing.
  const bool clear = options_.PersistentBlocks && all;
  for (int32_t i = 0; i < lineCount(); ++i) {
    if (clear) {
      lineFlags(i) &= ~kFoundLineSelected;
    } else {
      lineFlags(i) |= kFoundLineSelected;
    }
  }
  Grid->viewport()->update();
}

void TFoundListBase::UnselectAll() {
  for (int32_t i = 0; i < lineCount(); ++i) lineFlags(i) &= ~kFoundLineSelected;
  Grid->viewport()->update();
}

void TFoundListBase::CopyToClipboard() {
  CopyTextToClipboard(clipboardText(focusedLine()));
}

void TFoundListBase::GoTo() {
  const int32_t line = focusedLine();
  if (line < 0 || !owner_.Window) return;
  // The database window is made active before it is asked to jump.
  if (QMdiArea* area = owner_.Window->mdiArea()) area->setActiveSubWindow(owner_.Window);
  const TFoundPlace place = placeOf(line);
  if (owner_.JumpTo) owner_.JumpTo(place.Disk, place.Folder, place.File);
}

void TFoundListBase::closeEvent(QCloseEvent* event) {
  // Set before the base close so drawing and `IdleUpdate` stop at once.
  closing_ = true;
  TMdiChild::closeEvent(event);
}

}  // namespace vellomar
