/*
 * Opens one database window inside an MDI area on a newly created empty catalogue. It checks the
 * status bar texts and widths, the empty grids, the one-time damage message, hiding the tree, and
 * how guarded commands react to fatal and normal failures. SetUp clears the recorded message
 * boxes, builds settings in a temp folder, creates the catalogue file, and then opens it in a
 * window added to the area. Each test then calls IdleUpdate, where the window refreshes its panels
 * and status texts, and asserts on what the recorder caught.
 */
#include "ui/dbase/FDBase.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QImage>
#include <QMdiArea>
#include <QTest>

#include "engine/UDBase.h"
#include "foundation/UExceptions.h"
#include "tests/support/TempFolder.h"
#include "tests/ui/support/RecordingServices.h"
#include "ui/dbase/FDiskPanel.h"
#include "ui/dbase/FFilePanel.h"
#include "ui/settings/FSettings.h"

namespace vellomar {
namespace {

class FormDBaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::recorder().clear();
    settings_ = std::make_unique<TFormSettings>(folder_.at("Vellomar.INI"));
    area_.resize(800, 600);
    area_.show();
    const std::string path = folder_.at("Disks.kvd");
    // The catalogue file must exist before the window opens it, and ApiCreateDBase makes it with
    // no disks, so IsDBaseEmpty holds in the first test.
    ASSERT_TRUE(ApiCreateDBase(ShortString(path)));
    db_ = new TFormDBase(settings_.get());
    area_.addSubWindow(db_);
    ASSERT_TRUE(db_->OpenDBase(path));
    db_->show();
  }

  // Section 0 of the bottom header holds the folder and file counts and section 1 the name text,
  // as setStatusTexts passes them.
  QString status(int section) {
    return db_->headerBottom()->model()->headerData(section, Qt::Horizontal).toString();
  }

  test::TempFolder folder_;
  std::unique_ptr<TFormSettings> settings_;
  QMdiArea area_;
  // Owned by area_ once added as a subwindow; area_ is declared after settings_, so it is
  // destroyed first and the window goes before the settings it was given.
  TFormDBase* db_ = nullptr;
};

TEST_F(FormDBaseTest, AnEmptyDatabaseAndTheStatusBarsFirstPasses) {
  EXPECT_TRUE(db_->IsDBaseEmpty());
  EXPECT_EQ(db_->windowTitle(), "Disks");
  // The first pass loads the panels, whose file list sets the texts, and only measures.
  db_->IdleUpdate();
  // Before any texts are set, the count section shows a dash, and the first pass leaves it there.
  EXPECT_EQ(status(0), "-");
  db_->setStatusTexts(" 1 folders, 2 files, 3 B", " a.txt   ");
  db_->IdleUpdate();
  EXPECT_EQ(status(1), " a.txt   ");
  EXPECT_EQ(status(0), " 1 folders, 2 files, 3 B");
  // The name is passed in the single-byte form an old disk may hold and must be shown converted to
  // the UTF-8 text below.
  db_->setStatusTexts(" 1 folders, 2 files, 3 B", " caf\xE9.txt ");
  db_->IdleUpdate();
  EXPECT_EQ(status(1), QString::fromUtf8(" caf\xC3\xA9.txt ")) << "a CP1252 name of an old disk";
  // The status section spans the disk and tree columns.
  EXPECT_EQ(db_->headerBottom()->sectionSize(0),
            db_->headerTop()->sectionSize(0) + db_->headerTop()->sectionSize(1));
  // Subtotals wider than those columns widen the section: no word of them is cut.
  db_->setStatusTexts(" 1234/12345 folders, 12345/123456 files, 3.01 GB/3.01 GB", " a.txt   ");
  // The longer counts raise the section's size hint past the two top columns, and the section is
  // made at least that wide.
  db_->IdleUpdate();
  EXPECT_GT(db_->headerBottom()->sectionSizeHint(0),
            db_->headerTop()->sectionSize(0) + db_->headerTop()->sectionSize(1));
  EXPECT_GE(db_->headerBottom()->sectionSize(0), db_->headerBottom()->sectionSizeHint(0));
}

// A grid with nothing in it still has a row; no current row is drawn there, focused or not.
TEST_F(FormDBaseTest, AnEmptyDatabaseHighlightsNoRow) {
  db_->IdleUpdate();
  for (DrawGrid* grid :
       {static_cast<DrawGrid*>(db_->diskPanel()), static_cast<DrawGrid*>(db_->filePanel())}) {
    grid->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid->hasFocus(); }));
    EXPECT_TRUE(grid->empty());
    const QImage image = grid->viewport()->grab().toImage();
    const QRgb highlight = grid->palette().color(QPalette::Highlight).rgb();
    bool highlighted = false;
    for (int y = 0; y < image.height() && !highlighted; ++y)
      for (int x = 0; x < image.width() && !highlighted; ++x)
        highlighted = image.pixel(x, y) == highlight;
    EXPECT_FALSE(highlighted) << grid->objectName().toStdString();
  }
}

TEST_F(FormDBaseTest, DamageIsReportedOncePerOccurrence) {
  // A nonzero damage counter in the engine handle stands for damage found, and two idle passes
  // with no new damage must still give exactly one box.
  db_->catalogue().handle()->DamageCounter = 2;
  db_->IdleUpdate();
  db_->IdleUpdate();
  ASSERT_EQ(test::recorder().boxes.size(), 1u);
  EXPECT_EQ(test::recorder().boxes[0].text,
            "Database inconsistency was found.\r\nClose the database and repair it.");
  EXPECT_EQ(test::recorder().boxes[0].caption, "Error");
}

TEST_F(FormDBaseTest, HidingTheTreeGivesItsWidthToTheFiles) {
  const int files = db_->headerTop()->sectionSize(2);
  const int tree = db_->headerTop()->sectionSize(1);
  // The tree's width is read first so the width restored by the second toggle can be compared
  // exactly.
  ASSERT_GT(tree, 0);
  db_->ToggleShowTree();
  EXPECT_EQ(db_->headerTop()->sectionSize(1), 0);
  EXPECT_FALSE(db_->OutlineTree()->isVisible());
  db_->ToggleShowTree();  // the tree comes back at its width
  EXPECT_EQ(db_->headerTop()->sectionSize(1), tree);
  EXPECT_EQ(db_->headerTop()->sectionSize(2), files);
}

TEST_F(FormDBaseTest, AFatalFailureClosesOnlyThisWindow) {
  QPointer<TFormDBase> db(db_);
  // Guarded returns false when its action throws; a fatal exception also marks the window as
  // closing and raises a critical box.
  EXPECT_FALSE(db_->Guarded([] { throw EKstvFatalException("Disk block cannot be written."); }));
  EXPECT_TRUE(db_->closing());
  ASSERT_EQ(test::recorder().boxes.size(), 1u);
  EXPECT_EQ(test::recorder().boxes[0].caption, "Critical error");
  EXPECT_FALSE(db_->Guarded([] {}));  // nothing runs while it closes
  // The QPointer turns null once the window is deleted, and that deletion is awaited through the
  // event loop.
  EXPECT_TRUE(QTest::qWaitFor([&] { return db.isNull(); }));
  // A normal failure leaves a window open.
  auto* other = new TFormDBase(settings_.get());
  area_.addSubWindow(other);
  EXPECT_FALSE(other->Guarded([] { throw EKstvNormalException("Not found."); }));
  EXPECT_FALSE(other->closing());
  EXPECT_EQ(test::recorder().boxes.back().caption, "Error");
}

}  // namespace
}  // namespace vellomar
