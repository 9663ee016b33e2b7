/*
 * Shows the current folder's entries as a grid in one of two layouts: detailed, with a header row
 * and one entry per row across the chosen columns, or brief, where names run down each column and
 * then across. LoadFileList takes the list from the catalogue into lines_ and measures the widest
 * name. LayoutFileGrid then places each line index in a cell, and indexOfCell maps cells back to
 * indices for drawing, moving, selection and the status bar. Keys, clicks and double clicks move
 * the focus, toggle selections, change folder through the catalogue and the tree panel, or open
 * entries through the desktop shell, retrying while the disk cannot be found. A description hint
 * is painted over the viewport after the mouse rests, and any move, key, click or list rebuild
 * hides it.
 */
#include "ui/dbase/FFilePanel.h"

#include <QApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStyle>
#include <QTextLayout>

#include <algorithm>

#include "engine/api/UApi.h"
#include "foundation/UBaseUtils.h"
#include "foundation/UDebugLog.h"
#include "ui/common/UColumnSamples.h"
#include "ui/common/UServices.h"
#include "ui/dbase/FTreePanel.h"
#include "ui/dbase/UDBaseStatus.h"
#include "ui/dbase/UPanelHost.h"
#include "ui/dbase/UPanelPictures.h"
#include "ui/dialogs/FDescription.h"
#include "ui/dialogs/FMaskSelect.h"
#include "ui/dialogs/UDialogs.h"
#include "ui/drives/UDrives.h"
#include "ui/grid/UQtText.h"
#include "ui/panels/UFileTexts.h"
#include "ui/panels/UShellOpen.h"
#include "ui/settings/USettingsGlobals.h"

namespace vellomar {

namespace {

// Background for selected lines whose cell the grid is not drawing in its own selected state.
const QColor kGrey(0x80, 0x80, 0x80);
// Pixel width at which wrapHintText breaks hint lines.
constexpr int kHintWrapWidth = 225;
// The widest name the layout starts from, before the lines are measured.
constexpr const char* kWidestStart = "MMMMMMMM.MMM";
// Character count of kWidestStart, used as the floor for longest_.
constexpr int32_t kLongestStart = 12;

// Text with line breaks as the catalogue stores them, and as the editor shows them.
std::string toStoredLineBreaks(const std::string& text) {
  std::string out;
  // Room for roughly one inserted '\r' per 16 characters is reserved up front.
  out.reserve(text.size() + text.size() / 16);
  for (char c : text) {
    // A '\r' goes before every '\n', so "a\nb" becomes "a\r\nb", whether or not a '\r' was already
    // there.
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

std::string toEditorLineBreaks(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // A '\r' is dropped only when a '\n' follows it, so "a\r\nb" becomes "a\nb" and a lone '\r'
    // stays.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i];
  }
  return out;
}

std::string shortDescOf(const CatalogueGateway& catalogue, const TOneFileLine& line) {
  // Offset 0 means the entry has no description, and the catalogue is not asked.
  return line.Data.DescOffset == 0 ? std::string()
                                   : catalogue.shortDescription(line.Data.DescOffset);
}

// The lines of a text as a box 225 px wide breaks them, in the hint's wrapping font.
QStringList wrapHintText(const QStringList& lines) {
  // The wrapping font is fixed here and does not follow the panel's font.
  QFont font("MS Sans Serif");
  font.setPixelSize(11);
  QStringList wrapped;
  for (const QString& line : lines) {
    QTextLayout layout(line, font);
    layout.beginLayout();
    for (QTextLine part = layout.createLine(); part.isValid(); part = layout.createLine()) {
      part.setLineWidth(kHintWrapWidth);
      // Each laid-out piece is trimmed, so the spaces where a break falls are not kept.
      wrapped << line.mid(part.textStart(), part.textLength()).trimmed();
    }
    layout.endLayout();
    // An empty source line also appends an empty entry, so blank lines survive into the hint.
    if (line.isEmpty()) wrapped << QString();
  }
  return wrapped;
}

}  // namespace

TFilePanel::TFilePanel(PanelHost& form, QWidget* parent)
    : DrawGrid(parent),
      form_(form),
      hintRest_([this] { return viewport()->mapFromGlobal(QCursor::pos()); }) {
  setHorzLines(false);
  onDrawCell = [this](QPainter& p, int col, int row, const QRect& rect, GridDrawState state) {
    DrawCell(p, col, row, rect, state);
  };
  onSelectCell = [this](int col, int row) { return SelectCell(col, row); };
  onKeyDown = [this](QKeyEvent* event) { return KeyDown(event); };
  onMouseDown = [this](Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint pos) {
    MouseDown(button, modifiers, pos);
  };
  onDblClick = [this] { DblClick(); };
  onMouseMove = [this](QPoint pos) { MouseMove(pos); };
  // Focus entering the grid makes the host treat the file panel as the active one.
  onFocusIn = [this] { form_.ChangePanel(PanelHost::kPanelFiles); };
  // Row height, icon width and time width are set before any list is laid out.
  ApplyFont(font());
}

CatalogueGateway& TFilePanel::catalogue() const {
  return form_.catalogue();
}

bool TFilePanel::detailed() const {
  // DisplayMode 0 is brief; every other value counts as detailed.
  return form_.options().DisplayMode != 0;
}

bool TFilePanel::addAsciiWidth(std::string_view text, int& width) const {
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // The first byte at 128 or above stops the sum and returns false, leaving width part-summed
    // for the caller to discard.
    if (byte >= 128) return false;
    int& advance = asciiWidths_[byte];
    // A cache entry of 0 means "not measured yet"; measured advances are clamped to at least 1, so
    // no character is measured twice.
    if (advance == 0) advance = std::max(1, QFontMetrics(font()).horizontalAdvance(QChar(byte)));
    width += advance;
  }
  return true;
}

int TFilePanel::textWidth(std::string_view text) const {
  int width = 0;
  // Text with any non-ASCII byte is measured whole by Qt, and the partial ASCII sum is thrown
  // away.
  return addAsciiWidth(text, width) ? width : QFontMetrics(font()).horizontalAdvance(qtText(text));
}

int TFilePanel::nameWidth(const TOneFileLine& line) const {
  int width = 0;
  // Name and extension are summed separately, without building the full name; if either is
  // non-ASCII, the full name is measured instead.
  if (addAsciiWidth(line.Name(), width) && addAsciiWidth(line.Data.Ext.view(), width)) return width;
  return textWidth(FullNameOf(line));
}

void TFilePanel::ApplyFont(const QFont& font) {
  setFont(font);
  // Cached advances belong to the old font, so the cache is emptied.
  asciiWidths_.fill(0);
  const QFontMetrics metrics(font);
  setDefaultRowHeight(metrics.height());
  // Icons are square, as wide as a row is high.
  iconWidth_ = defaultRowHeight();
  // The time width is computed only here, from the widest date-time sample under the current
  // seconds option.
  timeWidth_ = TimeColumnWidth(metrics.horizontalAdvance(
      qtText(FormatDosTime(kWidestDateTime, form_.options().ShowSeconds).view())));
}

int32_t TFilePanel::nameColumnWidth() const {
  // For example, widest_ 80 with icons shown and iconWidth_ 16 gives a 101 px name column.
  return widest_ + 5 + (form_.options().ShowIcons ? iconWidth_ : 0);
}

int32_t TFilePanel::indexOfCell(int col, int row) const {
  // In detailed mode row 0 is the header, so row r shows line r - 1, and the header itself gives
  // -1.
  if (detailed()) return row - 1;
  return col * rowCount() + row;
}

int32_t TFilePanel::focusedIndex() const {
  return indexOfCell(col(), row());
}

std::string TFilePanel::GetFocusedFileName() const {
  const TOneFileLine* line = focusedLine();
  return line != nullptr ? FullNameOf(*line) : std::string();
}

void TFilePanel::LoadFileList(const std::string& focusName) {
  // The list is not rebuilt while the window is closing or a scan is running.
  if (form_.closing() || form_.scanRunning()) return;
  ++listBuilding_;
  struct Done {
    int& counter;
    ~Done() { --counter; }
  } done{listBuilding_};
  HideDescHint();
  focus_ = 0;
  // Both focus records are reset so that a shift range cannot start from an index of the old list.
  prevFocus_ = 0;
  // An empty database gets an empty list, zero totals and a layout of zero lines.
  if (form_.IsDBaseEmpty()) {
    lines_.clear();
    totals_ = TDirTotals{};
    subtotals_ = SubtotalsText(totals_);
    LayoutFileGrid(0);
    ShowFileStatus(0, true);
    return;
  }
  totals_ = catalogue().currentTotals();
  const TGlobalOptions& options = form_.options();
  // load sorts the lines and returns the index to focus, found from focusName; forcedNode_ holds
  // the folder that DblClick or GoToParent last left.
  const int32_t focus = lines_.load(catalogue().fileList(), options.SortCrit, options.ReverseSort,
                                    ShortString(focusName), forcedNode_);
  // longest_ counts characters and widest_ counts pixels; both start from the 12-character sample,
  // so short names never make the column narrower than that.
  longest_ = kLongestStart;
  widest_ = textWidth(kWidestStart);
  for (const TOneFileLine& line : lines_.copiedLines()) {
    longest_ =
        std::max(longest_, int32_t{line.NameLength} + static_cast<int32_t>(line.Data.Ext.length()));
    widest_ = std::max(widest_, nameWidth(line));
  }
  subtotals_ = SubtotalsText(totals_);
  LayoutFileGrid(focus);
  // The status is shown after the layout, because focusedIndex reads the focused grid cell.
  ShowFileStatus(focusedIndex(), true);
}

void TFilePanel::SetupFileColumns() {
  const TGlobalOptions& options = form_.options();
  columns_ = {FileColumnKind::kName};
  // The brief layout is a single name column with no header or vertical scroll bar; LayoutFileGrid
  // later sets the real column count.
  if (brief()) {
    setRowSelect(false);
    setColSizing(false);
    setFixedRows(0);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setColCount(1);
    return;
  }
  setRowSelect(true);
  setColSizing(true);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // At least two rows keep a body row under the fixed header row.
  setRowCount(std::max(rowCount(), 2));
  setFixedRows(1);
  std::vector<int> widths = {nameColumnWidth()};
  if (options.ShowSize) {
    columns_.push_back(FileColumnKind::kSize);
    widths.push_back(textWidth(FormatSizeShort(kWidestSize, options.SizeInKB).str()) + 2);
  }
  if (options.ShowTime) {
    columns_.push_back(FileColumnKind::kDateTime);
    // The date-time width is a space-led date plus timeWidth_, which matches DrawCell drawing the
    // time at the right and the date to its left.
    widths.push_back(textWidth(" " + FormatDosDate(kWidestDateTime).str()) + timeWidth_ + 2);
  }
  if (options.ShowDescr) {
    columns_.push_back(FileColumnKind::kDescription);
    // The description column is kDescSamples copies of the sample text wide.
    widths.push_back(kDescSamples * textWidth(kDescSample));
  }
  setColCount(static_cast<int>(columns_.size()));
  // widths is built in the same order as columns_, so entry i sizes column i.
  for (size_t i = 0; i < widths.size(); ++i) setColWidth(static_cast<int>(i), widths[i]);
}

void TFilePanel::LayoutFileGrid(int32_t focus) {
  const int32_t count = lines_.count();
  setEmpty(count == 0);
  if (detailed()) {
    setColWidth(0, nameColumnWidth());
    // A focus of -1 keeps the line under the current row.
    if (focus == -1) focus = row() - 1;
    // One header row plus one row per line; an empty list still gets one body row, so 0 lines give
    // 2 rows.
    setRowCount(count + 1 + (count == 0 ? 1 : 0));
    // A focus outside the list falls back to the first line, at row 1.
    moveTo(col(), focus >= 0 && focus < count ? focus + 1 : 1);
  } else {
    if (focus == -1) focus = focusedIndex();
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    // The brief layout is worked out from the inner size, with the frame removed on both sides,
    // and from the scroll bar's extent.
    const BriefLayout layout =
        LayoutBrief(count, height() - 2 * frameWidth(), width() - 2 * frameWidth(),
                    defaultRowHeight(), nameColumnWidth(), scrollBar);
    // The view is scrolled back to the origin before the row and column counts change.
    setTopRow(0);
    setLeftCol(0);
    setDefaultColWidth(nameColumnWidth());
    setRowCount(layout.rows);
    setColCount(layout.cols);
    if (focus < 0 || focus >= count) focus = 0;
    moveTo(layout.colOf(focus), layout.rowOf(focus));
  }
  // focus_ follows the cell actually focused; the max guards the -1 that the detailed header row
  // gives.
  focus_ = std::max(0, focusedIndex());
  viewport()->update();
}

void TFilePanel::SetBriefMode(bool brief) {
  TGlobalOptions& options = form_.options();
  // Asking for brief while already brief does nothing; asking for detailed always redoes the
  // columns and the layout.
  if (brief && options.DisplayMode == 0) return;
  // The index is read before the switch, so the same line stays focused in the new layout.
  const int32_t focus = focusedIndex();
  options.DisplayMode = brief ? 0 : 1;
  SetupFileColumns();
  LayoutFileGrid(focus);
}

void TFilePanel::ShowFileStatus(int32_t index, bool withTotals) {
  const TOneFileLine* line = lines_.at(index);
  std::string text = " ";
  // When there is no line at index, the file part of the status stays a single space.
  if (line != nullptr) {
    form_.Guarded([&] {
      FileStatusLine status;
      status.nameExt = FullNameOf(*line);
      status.kind = line->Kind == kLineFolder   ? FileStatusLine::Kind::kFolder
                    : line->Kind == kLineParent ? FileStatusLine::Kind::kParent
                                                : FileStatusLine::Kind::kFile;
      status.size = fileSizeOf(line->Data.Size);
      status.dateTime = static_cast<uint32_t>(line->Data.DateTime);
      const std::string description = shortDescOf(catalogue(), *line);
      if (!description.empty()) status.description = description;
      text = FileStatusText(status, form_.options().SizeInKB, form_.options().ShowSeconds);
    });
  }
  // Subtotals are recomputed only on request; otherwise the cached text is shown again.
  if (withTotals) subtotals_ = SubtotalsText(totals_);
  form_.setStatusTexts(subtotals_, text);
}

void TFilePanel::resizeEvent(QResizeEvent* event) {
  DrawGrid::resizeEvent(event);
  form_.FileGridResized();
}

// ---- Drawing ----

void TFilePanel::DrawHeader(QPainter& p, FileColumnKind kind, const QRect& rect) {
  // Header text is inset 2 px on each side.
  const QRect text = rect.adjusted(2, 0, -2, 0);
  switch (kind) {
    case FileColumnKind::kName:
      p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, "Name");
      break;
    case FileColumnKind::kDescription:
      p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, "Description");
      break;
    case FileColumnKind::kSize:
      p.drawText(text, Qt::AlignRight | Qt::AlignVCenter, "Size");
      break;
    case FileColumnKind::kDateTime:
      p.drawText(text, Qt::AlignRight | Qt::AlignVCenter, "Date and time");
      break;
  }
}

void TFilePanel::DrawIcon(QPainter& p, const TOneFileLine& line, const QRect& area) {
  int picture = 0;
  switch (line.Kind) {
    case kLineFolder:
      picture = 0;
      break;
    case kLineParent:
      picture = 1;
      break;
    case kLineArchive:
      picture = 2;
      break;
    // Plain files get no picture, and their icon space stays blank.
    default:
      return;
  }
  // All three pictures load together the first time an icon is drawn.
  if (pictures_[0].isNull()) {
    pictures_[0] = panelPicture(*this, QStyle::SP_DirIcon);
    pictures_[1] = panelPicture(*this, QStyle::SP_FileDialogToParent);
    pictures_[2] = panelPicture(*this, QStyle::SP_DirClosedIcon);
  }
  // The icon is a square of the area's shorter side, placed at its top left.
  const int size = std::min(area.width(), area.height());
  pictures_[picture].paint(&p, QRect(area.topLeft(), QSize(size, size)));
}

void TFilePanel::DrawCell(QPainter& p, int col, int row, QRect rect, GridDrawState state) {
  const TGlobalOptions& options = form_.options();
  // Brief mode draws only names, and any column beyond columns_ is drawn as a name too.
  const FileColumnKind kind = detailed() && col < static_cast<int>(columns_.size())
                                  ? columns_[static_cast<size_t>(col)]
                                  : FileColumnKind::kName;
  if (detailed() && row == 0) {
    DrawHeader(p, kind, rect);
    return;
  }
  const TOneFileLine* line = lines_.at(indexOfCell(col, row));
  if (line == nullptr) return;
  // Selected lines get a grey fill and highlighted text, except where the grid already draws the
  // cell as selected.
  if (IsSelected(*line) && !state.selected) {
    p.fillRect(rect, kGrey);
    p.setPen(palette().color(QPalette::HighlightedText));
  }
  switch (kind) {
    case FileColumnKind::kName: {
      if (options.ShowIcons) {
        DrawIcon(p, *line, QRect(rect.left(), rect.top(), iconWidth_, rect.height()));
        rect.setLeft(rect.left() + iconWidth_);
      }
      p.drawText(rect.adjusted(1, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                 qtText(FullNameOf(*line)));
      break;
    }
    case FileColumnKind::kSize:
      p.drawText(rect.adjusted(0, 0, -2, 0), Qt::AlignRight | Qt::AlignVCenter,
                 qtText(SizeCellText(*line, options.SizeInKB).view()));
      break;
    case FileColumnKind::kDateTime: {
      const auto when = static_cast<uint32_t>(line->Data.DateTime);
      // A zero date-time leaves the cell blank.
      if (when == 0) break;
      p.drawText(rect.adjusted(0, 0, -2, 0), Qt::AlignRight | Qt::AlignVCenter,
                 qtText(FormatDosTime(when, options.ShowSeconds).view()));
      // The time is right-aligned in the last timeWidth_ pixels, and the date ends 2 px left of
      // that; the max keeps the date box from starting right of the cell.
      const int dateRight = std::max(rect.left(), rect.right() + 1 - timeWidth_);
      p.drawText(QRect(rect.left(), rect.top(), dateRight - rect.left() - 2, rect.height()),
                 Qt::AlignRight | Qt::AlignVCenter, qtText(FormatDosDate(when).view()));
      break;
    }
    case FileColumnKind::kDescription: {
      // Painting never reports: a description that cannot be read is left out.
      std::string text;
      try {
        text = shortDescOf(catalogue(), *line);
      } catch (const std::exception&) {
      }
      p.drawText(rect.adjusted(1, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, qtText(text));
      break;
    }
  }
}

// ---- Moving, keys and the mouse ----

bool TFilePanel::SelectCell(int col, int row) {
  HideDescHint();
  const int32_t index = indexOfCell(col, row);
  // A cell without a line, such as the empty tail of the last brief column, refuses the move.
  if (lines_.at(index) == nullptr) return false;
  ShowFileStatus(index, false);
  // The previous line becomes the anchor of a shift range.
  prevFocus_ = focus_;
  focus_ = index;
  // The flag KeyDown sets for shift with a movement key is used once: the lines between the old
  // and new focus are toggled.
  if (extendRange_) {
    extendRange_ = false;
    lines_.toggleRange(prevFocus_, focus_);
    viewport()->update();
  } else if (!PersistentSelections && lines_.unselectAll()) {
    viewport()->update();
  }
  return true;
}

void TFilePanel::moveToLine(int32_t index) {
  if (detailed()) {
    moveTo(col(), index + 1);
  } else {
    // With 20 rows, index 43 goes to column 2, row 3.
    moveTo(index / rowCount(), index % rowCount());
  }
}

bool TFilePanel::KeyDown(QKeyEvent* event) {
  // The modifiers are kept for DblClick, which also runs on Enter.
  shiftState_ = event->modifiers();
  HideDescHint();
  const int key = event->key();
  const bool shift = event->modifiers() & Qt::ShiftModifier;
  if (shift && (key == Qt::Key_Down || key == Qt::Key_Up || key == Qt::Key_Left ||
                key == Qt::Key_Right || key == Qt::Key_PageUp || key == Qt::Key_PageDown)) {
    extendRange_ = true;
  }
  switch (key) {
    case Qt::Key_Space:
    case Qt::Key_Insert: {
      // Space or Insert with Ctrl or Alt is left to the grid.
      if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
      ToggleFileSelection();
      const BriefLayout layout{rowCount(), colCount()};
      // After the toggle the focus moves on: in brief mode BriefKeyTarget may carry it into the
      // next column; in detailed mode it goes one row down when a next line exists.
      const std::optional<BriefCell> next =
          brief() ? BriefKeyTarget(BriefKey::kDown, {col(), row()}, layout, lines_.count())
                  : std::nullopt;
      if (next) {
        moveTo(next->col, next->row);
      } else if (lines_.at(focusedIndex() + 1) != nullptr) {
        moveTo(col(), row() + 1);
      }
      return true;
    }
    case Qt::Key_Backspace:
      GoToParent();
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      DblClick();
      return true;
    default:
      break;
  }
  // Printable keys go to type-ahead before any navigation.
  if (TypeAhead(*event)) return true;
  // In detailed mode, or with no lines, the grid handles navigation itself.
  if (detailed() || lines_.empty()) return false;
  BriefKey briefKey;
  switch (key) {
    case Qt::Key_Down:
      briefKey = BriefKey::kDown;
      break;
    case Qt::Key_Up:
      briefKey = BriefKey::kUp;
      break;
    case Qt::Key_Left:
      briefKey = BriefKey::kLeft;
      break;
    case Qt::Key_Right:
      briefKey = BriefKey::kRight;
      break;
    case Qt::Key_PageUp:
      briefKey = BriefKey::kPageUp;
      break;
    case Qt::Key_PageDown:
      briefKey = BriefKey::kPageDown;
      break;
    case Qt::Key_Home:
      briefKey = BriefKey::kHome;
      break;
    case Qt::Key_End:
      briefKey = BriefKey::kEnd;
      break;
    default:
      return false;
  }
  const std::optional<BriefCell> target =
      BriefKeyTarget(briefKey, {col(), row()}, BriefLayout{rowCount(), colCount()}, lines_.count());
  // A key with no target falls through to the grid.
  if (!target) return false;
  moveTo(target->col, target->row);
  return true;
}

bool TFilePanel::TypeAhead(const QKeyEvent& event) {
  const QString text = event.text();
  // Only unmodified printable text takes part in type-ahead.
  if (text.isEmpty() || !text.at(0).isPrint() ||
      (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
    return false;
  }
  // Letters typed in quick succession make one prefix; after a pause a letter starts anew, and
  // the same letter again goes on to the next name that begins with it.
  if (!typedAt_.isValid() || typedAt_.elapsed() > QApplication::keyboardInputInterval()) {
    typed_.clear();
  }
  typedAt_.start();
  typed_ += text.toStdString();
  // A continued prefix is searched from the focused line, so "ap" can still match the line "a"
  // reached; a fresh single letter starts one line further on, so pressing "a" again cycles
  // through names beginning with it.
  const int32_t from = typed_.size() > static_cast<size_t>(text.toUtf8().size())
                           ? focusedIndex()
                           : focusedIndex() + 1;
  const int32_t found = lines_.findByPrefix(typed_, from);
  // Without a match the focus stays put, but the key is still consumed.
  if (found >= 0) moveToLine(found);
  return true;
}

void TFilePanel::MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint pos) {
  shiftState_ = modifiers;
  HideDescHint();
  if (button != Qt::LeftButton) return;
  // A click in the top row in detailed mode counts as a header click and is remembered, so the
  // double click that follows does not open anything.
  headerClick_ = detailed() && pos.y() < defaultRowHeight();
  if (headerClick_) {
    // The grid's own hit test counts the columns scrolled out of view.
    const Cell cell = cellAt(pos);
    if (!cell.valid() || cell.col >= static_cast<int>(columns_.size())) return;
    switch (columns_[static_cast<size_t>(cell.col)]) {
      case FileColumnKind::kName: {
        const QRect rect = cellRect(cell.col, 0);
        // On the Name header, the right half sorts by extension and the left half by name.
        form_.SetSortCriterion(pos.x() > rect.left() + rect.width() / 2 ? kSortByExt : kSortByName);
        break;
      }
      case FileColumnKind::kDateTime:
        form_.SetSortCriterion(kSortByTime);
        break;
      case FileColumnKind::kSize:
        form_.SetSortCriterion(kSortBySize);
        break;
      case FileColumnKind::kDescription:
        break;
    }
    return;
  }
  if (modifiers & Qt::ControlModifier) {
    ToggleFileSelection();
  } else if (modifiers & Qt::ShiftModifier) {
    // The anchor is clamped to the last line, since the list may have shrunk; with no lines it
    // becomes 0.
    prevFocus_ = std::min(prevFocus_, std::max(0, lines_.count() - 1));
    lines_.selectOnly(prevFocus_, focusedIndex());
    viewport()->update();
  }
}

void TFilePanel::ToggleFileSelection() {
  lines_.toggle(focusedIndex());
  viewport()->update();
}

void TFilePanel::DblClick() {
  if (form_.closing() || headerClick_) return;
  HideDescHint();
  const TOneFileLine* focused = focusedLine();
  if (focused == nullptr) return;
  // The list is rebuilt by what follows; the entry is taken out first.
  const TOneFile entry = focused->Entry();
  // The kind is copied for the same reason as the entry.
  const uint8_t kind = focused->Kind;
  form_.Guarded([&] {
    // Going up through the parent line records the current folder for the next LoadFileList; every
    // other kind clears it.
    forcedNode_ = kind == kLineParent ? catalogue().currentFolder() : nullptr;
    // With Shift, files and archives are opened through the shell and folders in the file manager;
    // parent lines do nothing.
    if (shiftState_ & Qt::ShiftModifier) {
      if (kind == kLineFile || kind == kLineArchive) {
        ExecFile(entry);
      } else if (kind == kLineFolder) {
        OpenExplorer(entry);
      }
      return;
    }
    if (shiftState_ & Qt::ControlModifier) {
      EditDescription();
      return;
    }
    // Folders and archive folders that have a subtree are entered, and the catalogue, headers and
    // tree all follow; other entries are opened only when shell execution is enabled.
    const bool folderLike = (entry.Data.Attr & (kAttrFolder | kAttrArchiveFolder)) != 0;
    if (folderLike && entry.SubDir != nullptr) {
      catalogue().setCurrentFolder(entry.SubDir);
      catalogue().updateFileList();
      form_.UpdatePanelHeaders();
      if (TTreePanel* tree = form_.treePanel()) tree->SelectTreeFolder(entry.SubDir);
    } else if (!folderLike && form_.options().EnableShellExecute) {
      ExecFile(entry);
    }
  });
}

void TFilePanel::OpenFocusedEntry() {
  // The Shift path is forced, so the entry is opened through the desktop whatever keys were last
  // held.
  shiftState_ = Qt::ShiftModifier;
  headerClick_ = false;
  DblClick();
}

void TFilePanel::GoToParent() {
  const TOneFileLine* parent = lines_.at(lines_.parentLineIndex());
  // A list with no parent line leaves the folder unchanged.
  if (parent == nullptr) return;
  TDirCollection* node = parent->SubDir;
  form_.Guarded([&] {
    // The folder being left is recorded even when the parent cannot be entered.
    forcedNode_ = catalogue().currentFolder();
    if ((parent->Data.Attr & kAttrFolder) == 0 || node == nullptr) return;
    catalogue().setCurrentFolder(node);
    catalogue().updateFileList();
    form_.UpdatePanelHeaders();
    if (TTreePanel* tree = form_.treePanel()) tree->SelectTreeFolder(node);
  });
}

// ---- Opening through the desktop ----

void TFilePanel::ExecFile(const TOneFile& entry) {
  DebugLog("->ExecFile");
  openEntry(entry, false);
}

void TFilePanel::OpenExplorer(const TOneFile& entry) {
  DebugLog("->OpenExplorer");
  // Inside an archive, showing a folder falls back to opening the entry as a file.
  if (catalogue().isInArchive()) {
    ExecFile(entry);
    return;
  }
  openEntry(entry, true);
}

void TFilePanel::openEntry(const TOneFile& entry, bool folder) {
  // The loop repeats only while the user answers Retry in the not-found box.
  for (;;) {
    const CatalogueDiskDetails disk = catalogue().currentDiskDetails();
    const ShortString& name = disk.Name;
    const ShortString& label = disk.Label;
    const ShortString& base = disk.Path;
    DebugLog("BasePath=%s, OrigDiskName=%s, OrigVolumeLabel=%s", base.str().c_str(),
             name.str().c_str(), label.str().c_str());
    std::string basePath = base.str();
    if (!basePath.empty() && basePath.back() == '\\') basePath.pop_back();
    std::string target;
    std::string folderText = catalogue().currentPath();
    // The archive case applies to files only; folders always use the folder path.
    const bool inArchive = !folder && catalogue().isInArchive();
    if (inArchive) {
      folderText = catalogue().archivePath();
      DebugLog("Is in archive");
      // Inside an archive the target is the archive itself, not the entry in it.
      target = basePath + folderText;
    } else {
      // The folder text ends in a backslash before the name and extension are appended, so base B,
      // folder \A and name N give B\A\N followed by the extension.
      if (folderText.empty() || folderText.back() != '\\') folderText += '\\';
      target = basePath + folderText + entry.Name.str() + std::string(entry.Data.Ext.view());
    }
    DebugLog("Msg=%s", target.c_str());
    const bool wantFolder = folder;
    const std::optional<std::string> onDisk = findCataloguedPath(target, wantFolder);
    if (onDisk) {
      DebugLog("Executing shell: %s", target.c_str());
      // When the shell cannot open a file, the folder that holds it is opened instead.
      if (!services().shell->openFile(*onDisk) && !folder) {
        // A file nothing opens shows the folder that holds it.
        DebugLog("No association, retry with relative path");
        // The trailing backslash is dropped, so the holder path names the folder itself.
        if (!folderText.empty() && folderText.back() == '\\') folderText.pop_back();
        const std::string holder = basePath + folderText;
        const std::optional<std::string> holderOnDisk = findCataloguedPath(holder, true);
        const bool opened = holderOnDisk && services().shell->openFile(*holderOnDisk);
        DebugLog("Executing shell: %s, result=%d", holder.c_str(), opened ? 1 : 0);
      }
      // Once the path is found on disk the loop ends, whether or not anything opened.
      return;
    }
    // The causes come from the disk's base path, its label and the archive flag, and they shape
    // the message.
    const NotFoundCauses why = diskNotFoundCauses(base.view(), label.str(), inArchive);
    DebugLog("Does not exist: %s", target.c_str());
    if (services().messages->show(folder ? "Folder Not Found" : "File Not Found",
                                  notFoundMessage(ShownPath(target), folder, why),
                                  BoxIcon::kExclamation,
                                  BoxButtons::kRetryCancel) != BoxResult::kRetry) {
      return;
    }
  }
}

// ---- Descriptions ----

void TFilePanel::EditDescription() {
  HideDescHint();
  TOneFileLine* line = lines_.at(focusedIndex());
  if (line == nullptr) return;
  // Parent lines cannot carry a description.
  if (line->Kind == kLineParent) {
    services().messages->show("Notification",
                              "Reference to the parent folder cannot have a description.",
                              BoxIcon::kInformation);
    return;
  }
  form_.Guarded([&] {
    // The dialog's label is the folder path joined with the entry's full name.
    std::string label = catalogue().currentPath();
    if (label.empty() || label.back() != '\\') label += '\\';
    label += FullNameOf(*line);
    std::string text;
    if (line->Data.DescOffset != 0) text = catalogue().fullDescription(line->Data.DescOffset);
    TFormDescription& dialog = FormDescription();
    form_.ApplyDescriptionFont(dialog.MemoDesc);
    const bool readOnly = form_.readOnly();
    dialog.Prepare(qtText(toEditorLineBreaks(text)), qtText(label), readOnly);
    // Nothing is saved when the dialog is cancelled, the text is unchanged, or the catalogue is
    // read-only; read-only still shows the dialog.
    if (dialog.exec() != QDialog::Accepted || !dialog.Modified() || readOnly) return;
    // entry starts as the line's entry offset, and whatever it holds after a successful
    // setDescription becomes the line's description offset.
    int32_t entry = line->EntryOffset;
    if (!catalogue().setDescription(entry, toStoredLineBreaks(fromQt(dialog.Text())))) {
      services().messages->show("Error", "The description cannot be saved.", BoxIcon::kError);
      return;
    }
    line->Data.DescOffset = entry;
    catalogue().updateDescriptionRef(line->Entry());
    viewport()->update();
    // The status bar is refreshed so it shows the new description.
    ShowFileStatus(focusedIndex(), false);
  });
}

// ---- Selection ----

void TFilePanel::MaskSelect() {
  form_.Guarded([&] {
    std::vector<ShortString> masks;
    // A cancelled mask dialog leaves the selections as they were.
    if (!AskSelectionMasks(false, masks)) return;
    lines_.selectMatching(masks);
    viewport()->update();
  });
}

void TFilePanel::UnselectAll() {
  lines_.unselectAll();
  viewport()->update();
}

void TFilePanel::SelectAll() {
  lines_.selectAll(PersistentSelections);
  viewport()->update();
}

// ---- Description hint ----

void TFilePanel::MouseMove(QPoint pos) {
  // Any move the rest tracker reports hides a visible hint.
  if (hintRest_.moved(pos)) HideDescHint();
}

void TFilePanel::TimerUpdate() {
  // No hint appears while closing, while scanning, or when file hints are turned off.
  if (form_.closing() || form_.scanRunning() || !form_.options().ShowFileHints) return;
  ShowDescHint();
}

const TOneFileLine* TFilePanel::FileLineAtPoint(QPoint point, QRect& cell) const {
  const Cell at = cellAt(point);
  if (!at.valid()) return nullptr;
  cell = cellRect(at.col, at.row);
  if (detailed()) {
    // The header row has no hint, and a detailed row counts as a cell across the whole viewport
    // width.
    if (at.row < 1) return nullptr;
    cell = QRect(0, cell.top(), viewport()->width(), cell.height());
  }
  return lines_.at(indexOfCell(at.col, at.row));
}

void TFilePanel::ShowDescHint() {
  // Only one hint shows at a time, never during a list rebuild, and only once the mouse has
  // rested.
  if (hintVisible_ || listBuilding_ > 0 || !hintRest_.due()) return;
  QRect cell;
  const TOneFileLine* line = FileLineAtPoint(hintRest_.place(), cell);
  if (line == nullptr) return;
  std::vector<std::string> texts;
  form_.Guarded([&] {
    texts = DescHintLines(*line, brief(), shortDescOf(catalogue(), *line),
                          form_.options().ShowSeconds, form_.options().SizeInKB);
  });
  // A line with nothing to show gets no hint.
  if (texts.empty()) return;
  QStringList plain;
  for (const std::string& text : texts) plain << qtText(text);
  hintLines_ = wrapHintText(plain);
  const QFontMetrics metrics(font());
  int widest = 0;
  // The widest wrapped line, measured in the panel's font, sets the hint's width.
  for (const QString& text : hintLines_) widest = std::max(widest, metrics.horizontalAdvance(text));
  hintLineHeight_ = metrics.height();
  hintShape_ = PlaceDescHint(cell, viewport()->size(), widest, hintLineHeight_,
                             static_cast<int>(hintLines_.size()));
  hintVisible_ = true;
  // The repaint reaches 1 px beyond the body at the sides and 7 px above and below it.
  viewport()->update(hintShape_.body.adjusted(-1, -7, 1, 7));
}

void TFilePanel::HideDescHint() {
  if (!hintVisible_) return;
  hintVisible_ = false;
  // The same rectangle is repainted as when the hint was shown, so all of it is erased.
  viewport()->update(hintShape_.body.adjusted(-1, -7, 1, 7));
}

void TFilePanel::paintEvent(QPaintEvent* event) {
  DrawGrid::paintEvent(event);
  // The hint is painted after the grid, on top of the cells.
  if (!hintVisible_) return;
  QPainter p(viewport());
  paintHint(p);
}

void TFilePanel::paintHint(QPainter& p) {
  DrawDescHint(p, hintShape_, hintLines_, hintLineHeight_);
}

}  // namespace vellomar
