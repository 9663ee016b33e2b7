/*
 * Drives the found-files window as a benchmark workload: a search through the engine API fills the
 * database's found list, a TFormFoundFileList is built and painted from it, and a synthetic click
 * on its size column re-sorts it. The constructor builds and paints a throwaway window first, so
 * later measured windows do not pay first-window setup. searchIntoWindow must run before
 * resortBySize, which throws without a window. Each step returns the window's line count as its
 * count.
 */
#include "bench/BenchSearch.h"

#include <QApplication>
#include <QMouseEvent>
#include <stdexcept>

#include "bench/BenchEngine.h"
#include "engine/api/UApi.h"
#include "ui/grid/DrawGrid.h"
#include "ui/search/FFoundFileList.h"

namespace vellomar {

namespace {

// Column whose first cell resortBySize clicks to sort by size.
constexpr int kSizeColumn = 3;

// grab renders the grid's viewport into a pixmap, forcing a full synchronous paint without waiting
// for the event loop.
void paint(TFormFoundFileList& window) {
  window.Grid->viewport()->grab();
}

}  // namespace

FoundFilesBench::FoundFilesBench(const std::string& database)
    : database_(std::make_unique<BenchDatabase>(database)) {
  // The program's first window pays for setting up the widgets' shared state once; a search
  // window never comes first. Painted, so that the fonts are set up as they are by then.
  TFormFoundFileList first(TFoundOwner{}, TFoundFileSort{});
  first.show();
  paint(first);
}

FoundFilesBench::~FoundFilesBench() = default;

// Frees the loaded tree and calls ApiClearFound before searching, so each run starts from the same
// state and the previous run's results do not carry over.
int64_t FoundFilesBench::search(const TSearchDlgData& request) {
  TDBase* handle = database_->get();
  ApiFreeTreeStruct(handle);
  ApiClearFound(handle);
  return searchDatabase(*database_, request);
}

int64_t FoundFilesBench::searchIntoWindow(const TSearchDlgData& request) {
  // Zero hits would make the window step time an empty list, so the run is failed instead.
  if (search(request) == 0) throw std::runtime_error("the search found nothing");
  // Replacing window_ destroys the window from any earlier call; the fixed size keeps the number
  // of painted rows the same from run to run.
  window_ = std::make_unique<TFormFoundFileList>(TFoundOwner{}, foundFileSortOf(request));
  window_->resize(1000, 600);
  window_->show();
  window_->FillList(database_->catalogue());
  paint(*window_);
  return static_cast<int64_t>(window_->lines().size());
}

int64_t FoundFilesBench::resortBySize() {
  if (!window_) throw std::runtime_error("no found-files window to sort");
  DrawGrid& grid = *window_->Grid;
  // The point is the cell's centre in viewport coordinates, and the event also carries that point
  // mapped to screen coordinates.
  const QPointF at = grid.cellRect(kSizeColumn, 0).center();
  QMouseEvent press(QEvent::MouseButtonPress, at, grid.viewport()->mapToGlobal(at), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  // Only a press is sent. IdleUpdate and the paint then apply and draw the new order within the
  // measured call.
  QApplication::sendEvent(grid.viewport(), &press);
  window_->IdleUpdate();
  paint(*window_);
  // Checks that the click changed the sort key to size, so a missed click does not pass as a fast
  // sort.
  if (window_->sort().SortKey1 != kFoundKeySize) throw std::runtime_error("the click sorted not");
  return static_cast<int64_t>(window_->lines().size());
}

}  // namespace vellomar
