/*
 * Presents the flat folder outline as a Qt tree. Every index carries its outline position as its
 * internal id, position 0 is the only top-level row, and all parent and child lookups go to the
 * outline. TTreeRowSizes caches each row's size hint by that same position and drops the cache on
 * every model reset, and whenever the font, picture size or style changes. TTreePanel owns both:
 * it rebuilds the model from the catalogue's root folder with selection signals blocked. When the
 * user changes the current row, the panel makes that folder the catalogue's current folder, but
 * selections the panel makes itself set selecting_ so that step is skipped.
 */
#include "ui/dbase/FTreePanel.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>

#include "engine/api/UApi.h"
#include "foundation/UExceptions.h"
#include "ui/dbase/UPanelHost.h"
#include "ui/dbase/UPanelPictures.h"
#include "ui/grid/UQtText.h"

namespace vellomar {

// endResetModel must pair with beginResetModel even when the build throws, or the view would stay
// in its reset state; the rows built before the failure remain.
void TTreeModel::rebuild(TDirCollection* root) {
  beginResetModel();
  try {
    outline_.build(root);
  } catch (...) {
    endResetModel();
    throw;
  }
  endResetModel();
}

void TTreeModel::clear() {
  beginResetModel();
  outline_.clear();
  endResetModel();
}

void TTreeModel::setPicture(const QIcon& picture) {
  picture_ = picture;
}

// The row is the position's place among its parent's children and the internal id is the position
// itself, so position 5, third child of its parent, becomes createIndex(2, 0, 5); outside the
// outline an invalid index results, which callers take as "no item".
QModelIndex TTreeModel::indexAt(int32_t position) const {
  if (position < 0 || position >= outline_.count()) return {};
  return createIndex(outline_.rowInParent(position), 0, static_cast<quintptr>(position));
}

int32_t TTreeModel::positionOf(const QModelIndex& index) {
  return index.isValid() ? static_cast<int32_t>(index.internalId()) : -1;
}

// Only column 0 exists; the invisible root has the single child at position 0, and any other index
// is found through the outline's child of the parent's position.
QModelIndex TTreeModel::index(int row, int column, const QModelIndex& parent) const {
  if (column != 0) return {};
  if (!parent.isValid()) return row == 0 ? indexAt(0) : QModelIndex();
  return indexAt(outline_.child(positionOf(parent), row));
}

// Position 0 and invalid indexes both return the invisible root, since the root folder is the only
// top-level row.
QModelIndex TTreeModel::parent(const QModelIndex& child) const {
  const int32_t position = positionOf(child);
  return position > 0 ? indexAt(outline_.parent(position)) : QModelIndex();
}

int TTreeModel::rowCount(const QModelIndex& parent) const {
  // An empty outline shows no rows at all; otherwise only the root folder sits at the top.
  if (!parent.isValid()) return outline_.count() > 0 ? 1 : 0;
  return parent.column() == 0 ? outline_.childCount(positionOf(parent)) : 0;
}

int TTreeModel::columnCount(const QModelIndex&) const {
  return 1;
}

bool TTreeModel::hasChildren(const QModelIndex& parent) const {
  return rowCount(parent) > 0;
}

Qt::ItemFlags TTreeModel::flags(const QModelIndex& index) const {
  const Qt::ItemFlags flags = QAbstractItemModel::flags(index);
  const int32_t position = positionOf(index);
  // The view then neither looks up nor marks a folder without folders as expanded. The root
  // stays open even without folders.
  return position > 0 && outline_.childCount(position) == 0 ? flags | Qt::ItemNeverHasChildren
                                                            : flags;
}

// The picture is returned only when one is set, so SetPictures(false) removes every decoration by
// storing a null icon.
QVariant TTreeModel::data(const QModelIndex& index, int role) const {
  const int32_t position = positionOf(index);
  if (position < 0) return {};
  if (role == Qt::DisplayRole) return qtText(outline_.text(position));
  if (role == Qt::DecorationRole && !picture_.isNull()) return picture_;
  return {};
}

TTreeRowSizes::TTreeRowSizes(const TTreeModel& model, QObject* parent)
    : QStyledItemDelegate(parent), model_(model) {
  // After a reset the same position may name another folder, so every cached size is dropped.
  connect(&model, &QAbstractItemModel::modelReset, this, &TTreeRowSizes::forget);
}

void TTreeRowSizes::forget() {
  sizes_.clear();
  // Gives the memory back as well; sizeHint allocates the vector again at the next count.
  sizes_.shrink_to_fit();
}

QSize TTreeRowSizes::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const int32_t position = TTreeModel::positionOf(index);
  const int32_t count = model_.outline().count();
  if (position < 0 || position >= count) return QStyledItemDelegate::sizeHint(option, index);
  const QStyle* style = option.widget != nullptr ? option.widget->style() : nullptr;
  // The cache holds sizes for one font, picture size and style; any change invalidates every entry
  // at once.
  if (option.font != font_ || option.decorationSize != decoration_ || style != style_) {
    sizes_.clear();
    font_ = option.font;
    decoration_ = option.decorationSize;
    style_ = style;
  }
  // Allocated lazily to the current folder count, so a cleared cache costs nothing until rows are
  // measured again.
  if (sizes_.empty()) sizes_.resize(static_cast<size_t>(count), Size{0, 0});
  Size& known = sizes_[static_cast<size_t>(position)];
  // 0 x 0 marks an unmeasured row, so a row whose real size is 0 x 0 is measured on every call.
  if (known.Width != 0 || known.Height != 0) return {known.Width, known.Height};
  const QSize size = QStyledItemDelegate::sizeHint(option, index);
  // A size that does not fit is measured each time.
  if (size.width() >= 0 && size.width() <= UINT16_MAX && size.height() >= 0 &&
      size.height() <= UINT16_MAX) {
    known = {static_cast<uint16_t>(size.width()), static_cast<uint16_t>(size.height())};
  }
  return size;
}

TTreePanel::TTreePanel(PanelHost& form, QWidget* parent)
    : QTreeView(parent),
      form_(form),
      model_(new TTreeModel(this)),
      rowSizes_(new TTreeRowSizes(*model_, this)) {
  // The selection model exists only after setModel, so currentChanged is connected after it.
  setModel(model_);
  setItemDelegate(rowSizes_);
  header()->hide();
  // The column is as wide as its widest folder, so deep folders scroll into view.
  header()->setStretchLastSection(false);
  header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setRootIsDecorated(true);
  setUniformRowHeights(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setExpandsOnDoubleClick(true);
  connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& index) { OutlineTreeClick(index); });
}

CatalogueGateway& TTreePanel::catalogue() const {
  return form_.catalogue();
}

TDirCollection* TTreePanel::nodeAt(int position) const {
  return position >= 0 && position < itemCount() ? model_->outline().node(position) : nullptr;
}

std::string TTreePanel::itemText(int position) const {
  return position >= 0 && position < itemCount() ? std::string(model_->outline().text(position))
                                                 : std::string();
}

// Goes through the model, so the icon is null when pictures are off or the position is outside the
// outline.
QIcon TTreePanel::itemIcon(int position) const {
  return model_->data(itemAtIndex(position), Qt::DecorationRole).value<QIcon>();
}

TDirCollection* TTreePanel::currentNode() const {
  return nodeAt(selectedIndex());
}

int TTreePanel::selectedIndex() const {
  return TTreeModel::positionOf(currentIndex());
}

void TTreePanel::clearOutline() {
  // Clearing resets the current index; blocking keeps that from reaching OutlineTreeClick and the
  // catalogue.
  const QSignalBlocker block(selectionModel());
  model_->clear();
}

void TTreePanel::build() {
  {
    // Scoped so the expansion below runs with signals on again; only the reset is silenced.
    const QSignalBlocker block(selectionModel());
    // An outline that cannot be completed shows what it has.
    try {
      model_->rebuild(catalogue().rootFolder());
    } catch (const EKstvException& e) {
      // Only engine exceptions are shown here; any other exception leaves build.
      ShowErrorBox(e.what());
    }
  }
  if (form_.options().ExpandTree) {
    ExpandAll();
  } else {
    // Collapsed mode opens the root alone, so its direct subfolders are visible.
    expand(itemAtIndex(0));
  }
}

void TTreePanel::ReloadTree(int32_t diskRow) {
  // During a scan nothing is touched, not even the disk position.
  if (form_.scanRunning()) return;
  if (catalogue().keyCount() == 0) {
    const QSignalBlocker block(selectionModel());
    // No disks: the tree shows the root alone, without a node.
    model_->rebuild(nullptr);
    form_.UpdatePanelHeaders();
    return;
  }
  // The catalogue moves to the disk even when the tree is hidden; only the outline is skipped.
  catalogue().goToDisk(diskRow);
  if (!form_.options().ShowTree) return;
  build();
  form_.UpdatePanelHeaders();
}

void TTreePanel::RebuildTree(bool keepSelection) {
  if (form_.closing() || form_.scanRunning() || form_.IsDBaseEmpty() || !form_.options().ShowTree) {
    return;
  }
  // Read before build, because the reset clears the current index.
  const int selected = selectedIndex();
  build();
  // The remembered position may lie beyond a tree that has fewer folders now.
  if (keepSelection && selected > 0 && selected < itemCount()) selectItem(selected);
}

void TTreePanel::selectItem(int position) {
  const TTreeOutline& outline = model_->outline();
  // From the root down, so each item is laid out under an expanded parent.
  std::vector<int32_t> way;
  // Collects ancestors nearest first: position 7 under 3 under 0 gives {3, 0}, and the reverse
  // loop expands 0, then 3.
  for (int32_t up = outline.parent(position); up >= 0; up = outline.parent(up)) way.push_back(up);
  for (auto up = way.rbegin(); up != way.rend(); ++up) expand(itemAtIndex(*up));
  const QModelIndex item = itemAtIndex(position);
  expand(item);
  // Marks this change as the panel's own, so OutlineTreeClick does not send it to the catalogue.
  selecting_ = true;
  setCurrentIndex(item);
  selecting_ = false;
  scrollTo(item);
}

void TTreePanel::SelectTreeFolder(TDirCollection* node) {
  if (!form_.options().ShowTree) return;
  const int current = selectedIndex();
  // The previous folder is collapsed even when the node is not found and nothing new is selected.
  if (current > 0) collapse(itemAtIndex(current));
  const int32_t found = model_->outline().find(node);
  if (found < 0) return;
  selectItem(found);
}

void TTreePanel::OutlineTreeClick(const QModelIndex& index) {
  if (selecting_ || !form_.options().ShowTree || !index.isValid()) return;
  TDirCollection* node = nodeAt(TTreeModel::positionOf(index));
  if (node == nullptr) return;
  // Runs inside the host's guard; the file list is updated only after the current folder is set.
  form_.Guarded([&] {
    catalogue().setCurrentFolder(node);
    catalogue().updateFileList();
    form_.UpdatePanelHeaders();
  });
}

void TTreePanel::Arrange() {
  const bool show = form_.options().ShowTree;
  if (!show && !isHidden()) {
    // Hiding drops the outline instead of keeping it up to date.
    clearOutline();
  } else if (show && isHidden()) {
    // Showing rebuilds without a selection, selects the catalogue's current folder, clears the
    // catalogue's files-changed state, then rebuilds again keeping that selection.
    form_.Guarded([&] {
      RebuildTree(false);
      if (!form_.IsDBaseEmpty()) SelectTreeFolder(catalogue().currentFolder());
      catalogue().clearFilesChanged();
      RebuildTree(true);
    });
  }
}

void TTreePanel::scrollTo(const QModelIndex& index, ScrollHint hint) {
  QTreeView::scrollTo(index, hint);
  if (!index.isValid()) return;
  // visualRect is read after the base scroll, so left is already relative to the viewport: left
  // 300 and width 250 give right 550; with a 400-wide viewport the shift is 150, but with width
  // 600 the shift of 500 is cut to 300, putting the name's start at the edge.
  const int left = visualRect(index).left();
  const int right = left + sizeHintForIndex(index).width();
  // The end of the name into view, unless that hides its start.
  int shift = std::max(0, right - viewport()->width());
  if (left - shift < 0) shift = left;
  horizontalScrollBar()->setValue(horizontalScrollBar()->value() + shift);
}

void TTreePanel::focusInEvent(QFocusEvent* event) {
  QTreeView::focusInEvent(event);
  // Tells the host that the tree is now the active panel.
  form_.ChangePanel(PanelHost::kPanelTree);
}

void TTreePanel::CollapseAll() {
  collapseAll();
  // collapseAll closes the root as well; reopening it keeps the top folders visible.
  expand(itemAtIndex(0));
}

void TTreePanel::SetPictures(bool pictures) {
  if (pictures == pictures_) return;
  pictures_ = pictures;
  model_->setPicture(pictures ? panelPicture(*this, QStyle::SP_DirIcon) : QIcon());
  // The picture changes the row sizes, so every cached size is stale.
  rowSizes_->forget();
  // Rows may change their height with the picture.
  scheduleDelayedItemsLayout();
  viewport()->update();
}

void TTreePanel::ExpandAll() {
  // One pass that lays the rows out as it marks them; folders without folders are never
  // marked, as the model says they never have children.
  expandAll();
}

}  // namespace vellomar
