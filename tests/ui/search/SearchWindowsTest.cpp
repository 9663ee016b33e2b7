// The search commands of a database window on a catalogue made by the engine, with the
// search dialog, the run windows and the two result windows driven by real key and mouse
// events.
#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <algorithm>
#include <set>
#include <tuple>

#include "tests/support/CatalogueBuilder.h"
#include "tests/ui/dbase/PanelWindow.h"
#include "tests/ui/print/PrintedPdf.h"
#include "tests/ui/support/BorrowedCatalogue.h"
#include "ui/dialogs/FProgress.h"
#include "ui/grid/DrawGrid.h"
#include "ui/search/FFindFileDlg.h"
#include "ui/search/FFoundEmptyList.h"
#include "ui/search/FFoundFileList.h"
#include "ui/search/FSearchCommands.h"
#include "ui/search/FSearchRuns.h"
#include "ui/search/UFoundHint.h"
#include "ui/search/UFoundPrint.h"
#include "ui/settings/USettingsGlobals.h"

namespace vellomar::test {
namespace {

using Item = std::tuple<std::string, std::string, std::string>;  // disk, folder, name

class SearchWindows : public PanelWindowTest {
 protected:
  // The database window is activated last, so each test starts with it as the active subwindow;
  // resultWindows counts every other subwindow.
  SearchWindows() {
    area_.resize(1100, 700);
    area_.addSubWindow(window_);
    area_.show();
    window_->show();
    area_.setActiveSubWindow(window_);
  }

  // "Find files" with the text typed into the Search dialog; edit changes the dialog first.
  void findFiles(const std::string& mask,
                 const std::function<void(TFormSearchFileDlg&)>& edit = {}) {
    // The handler must be registered before FindFiles opens the dialog; it presses OK itself, so
    // the search runs without user input.
    onNextDialog<TFormSearchFileDlg>([mask, edit](TFormSearchFileDlg& d) {
      // Cleared first because the combo box may still hold an earlier mask, and keyClicks types
      // into whatever the line edit already holds.
      d.ComboBoxMask->setEditText(QString());
      QTest::keyClicks(d.ComboBoxMask->lineEdit(), QString::fromStdString(mask));
      if (edit) edit(d);
      QTest::mouseClick(d.ButtonOK, Qt::LeftButton);
    });
    window().FindFiles();
  }

  // Result windows are looked up by the database window's Tag and a kind: 1 for the found-files
  // list, 2 for the free-space list; qobject_cast gives nullptr when no window of that kind
  // exists.
  TFormFoundFileList* foundFiles() {
    return qobject_cast<TFormFoundFileList*>(findFoundWindow(&area_, window().Tag, 1));
  }
  TFormFoundEmptyList* foundEmpty() {
    return qobject_cast<TFormFoundEmptyList*>(findFoundWindow(&area_, window().Tag, 2));
  }
  // Counts every subwindow but the fixture's database window, so a second database window opened
  // by a test would be counted too.
  int resultWindows() {
    int n = 0;
    for (QMdiSubWindow* sub : area_.subWindowList()) n += sub != window_.data() ? 1 : 0;
    return n;
  }

  // What the engine itself finds for the request, read from its found list.
  std::set<Item> engineFinds(const TSearchDlgData& request) {
    std::set<Item> items;
    ApiClearFound(db());
    ApiSearch(db(), request);
    TOneFile record;
    ShortString disk, folder, desc;
    for (int32_t i = 0; i < ApiFoundCount(db()); ++i) {
      EXPECT_TRUE(ApiGetFoundItem(db(), i, record, disk, folder, desc));
      items.insert({disk.str(), folder.str(), FullNameOf(record)});
    }
    ApiFreeFound(db());
    return items;
  }
  // A set ignores the order the window sorted its lines into; it also merges any duplicate triple.
  static std::set<Item> shown(const TFormFoundFileList& list) {
    std::set<Item> items;
    for (const TOneFLine& line : list.lines()) {
      items.insert({std::string(line.diskName()), std::string(line.folder()), line.nameExt()});
    }
    return items;
  }
  // Keeps the window's order, which the sort tests check.
  static std::vector<std::string> names(const TFormFoundFileList& list) {
    std::vector<std::string> out;
    for (const TOneFLine& line : list.lines()) out.push_back(line.nameExt());
    return out;
  }

  // A click on a header cell (right half or left half), then the idle pass that sorts.
  static void clickHeader(TFoundListBase& list, int col, bool rightHalf = false) {
    // Row 0 is the header; data line i is grid row i+1, which focusRow also relies on.
    const QRect cell = list.Grid->cellRect(col, 0);
    // A quarter in from either side, away from the lines that resize the columns.
    const int x = rightHalf ? cell.right() - cell.width() / 4 : cell.left() + cell.width() / 4;
    // For a cell from x=100 to x=299 (200 wide), a left-half click lands at x=150 and a right-half
    // click at x=249.
    const QPoint at(x, cell.center().y());
    QTest::mouseClick(list.Grid->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    // Called directly because the sort happens in the idle pass, not in the click handler; without
    // it the lines would keep their old order.
    list.IdleUpdate();
  }
  static void focusRow(TFoundListBase& list, int32_t line) {
    // The +1 skips the header row; an ASSERT inside this void helper ends only the helper, not the
    // calling test.
    ASSERT_TRUE(list.Grid->moveTo(0, line + 1));
  }

  // Hosts the database window and every result window; findFoundWindow searches its subwindows.
  QMdiArea area_;
  TSearchDialogs dialogs_{nullptr};
};

TEST_F(SearchWindows, FindFilesShowsWhatTheEngineFindsAndReturnsToThePlace) {
  // Starts inside \Docs so the test can check that the window returns to this folder after the
  // search.
  goToPath("\\Docs");
  const std::string diskBefore = currentDisk();
  findFiles("*.txt");
  TFormFoundFileList* list = foundFiles();
  ASSERT_NE(list, nullptr);
  saveScreenshot(list, "found-files-window");
  EXPECT_EQ(list->windowTitle().toStdString(), "*.txt: panels");
  // After OK, the dialog's DlgData holds the exact request the window ran; replaying it through
  // engineFinds gives the expected set.
  const TSearchDlgData request = FormSearchFileDlg->DlgData;
  EXPECT_EQ(currentDisk(), diskBefore);
  EXPECT_EQ(currentPath(), "\\Docs") << "the search unloaded the tree; the window went back";

  const std::set<Item> expected = engineFinds(request);
  EXPECT_EQ(expected.size(), 36u) << "Alpha's six (two inside pack.zip) and Beta's thirty";
  EXPECT_EQ(shown(*list), expected);
  // 36 found lines plus the header row.
  EXPECT_EQ(list->Grid->rowCount(), 37);
  // The mask just used is the first entry of the dialog's history.
  EXPECT_EQ(FormSearchFileDlg->ComboBoxMask->itemText(0), "*.txt") << "kept in the history";
  // The file column fits the widest name, an ASCII name measured as the sum of its characters'
  // advances, and 50 pixels at least.
  const QFontMetrics fm(list->Grid->font());
  int widest = 50;
  for (const std::string& name : names(*list)) {
    int width = 0;
    for (const char c : name) width += fm.horizontalAdvance(QChar(c));
    widest = std::max(widest, width);
  }
  // Makes sure at least one name is wider than the 50-pixel floor, so the width check below really
  // tests the measuring.
  EXPECT_GT(widest, 50);
  // The grid adds a 5-pixel margin to the widest name: for example, a widest name of 83 gives a
  // column of 88.
  EXPECT_EQ(list->Grid->colWidth(2), widest + 5);
}

TEST_F(SearchWindows, ANarrowFolderColumnShowsTheFoldersEnd) {
  // b.bin is expected once, in \Docs\deep.
  findFiles("b.bin");
  TFormFoundFileList* list = foundFiles();
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(names(*list), (std::vector<std::string>{"b.bin"}));
  EXPECT_EQ(list->lines()[0].folder(), "\\Docs\\deep");
  DrawGrid& grid = *list->Grid;
  // Column 1 is the folder column; it is set 16 pixels wider than the text \deep, too narrow for
  // \Docs\deep, so the grid has to cut the path.
  grid.setColWidth(1, grid.fontMetrics().horizontalAdvance("\\deep") + 16);
  saveScreenshot(list, "found-files-narrow-folder");
  // The cell as the grid draws it, against the folder's end behind the mark of a cut path.
  const QRect cell(QPoint(0, 0), grid.cellRect(1, 1).size());
  // Both images use the grid's font and a black pen on white, so any pixel difference comes from
  // the text or where it is placed.
  const auto drawn = [&](const std::function<void(QPainter&)>& draw) {
    QImage image(cell.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setFont(grid.font());
    p.setPen(Qt::black);
    draw(p);
    return image;
  };
  const QImage shown = drawn([&](QPainter& p) { grid.onDrawCell(p, 1, 1, cell, GridDrawState{}); });
  const QImage expected = drawn([&](QPainter& p) {
    // Expected: a 2-pixel inset on each side, left-aligned and vertically centred, with an
    // ellipsis followed by the folder's last part.
    p.drawText(cell.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("\u2026\\deep"));
  });
  EXPECT_EQ(shown, expected);
}

TEST_F(SearchWindows, RecordLimitAndAStoppedRun) {
  // The dialog's record limit of 5 caps the window at 5 of the 36 *.txt hits.
  findFiles("*.txt", [](TFormSearchFileDlg& d) { d.SpinEditMaxRecs->setValue(5); });
  ASSERT_NE(foundFiles(), nullptr);
  EXPECT_EQ(foundFiles()->lines().size(), 5u);

  // Stop pressed as the run starts: the engine is told at its first progress call.
  TFormSearchName run;
  // The run window is driven by hand with the request the dialog just ran, and the limit is raised
  // again so that only the stop can end the run early.
  run.Catalogue = &window().catalogue();
  run.Request = FormSearchFileDlg->DlgData;
  run.Request.MaxRecs = 1000;
  // Queued so the click arrives once exec has started its event loop; a click sent before exec
  // would reach a window that is not yet running.
  QMetaObject::invokeMethod(
      &run, [&run] { QTest::mouseClick(run.ButtonStop, Qt::LeftButton); }, Qt::QueuedConnection);
  const int result = run.exec();
  saveScreenshot(&run, "search-run-window");
  const int32_t found = ApiFoundCount(db());
  EXPECT_LT(found, 36) << "stopped before the end";
  // A stopped run that found something is accepted; one that found nothing is rejected.
  EXPECT_EQ(result, found > 0 ? QDialog::Accepted : QDialog::Rejected);
  // The run leaves its found list in the engine, so the test frees it.
  ApiFreeFound(db());
}

TEST_F(SearchWindows, NothingFoundShowsABoxAndNoWindow) {
  findFiles("nothing-is-called-so");
  EXPECT_EQ(resultWindows(), 0);
  ASSERT_FALSE(recorder().boxes.empty());
  EXPECT_EQ(recorder().boxes.back().text, "No file found.");
  EXPECT_EQ(recorder().boxes.back().caption, "Information");
  // windowsShown holds the captions of the windows that were visible when the box appeared.
  EXPECT_EQ(std::ranges::count(recorder().boxes.back().windowsShown, "Searching"), 0)
      << "the progress window has gone before the box";
  EXPECT_EQ(currentDisk(), "Alpha");
}

TEST_F(SearchWindows, ScopeOfSelectedDisksWithoutSelectionIsRefused) {
  findFiles("*.txt", [](TFormSearchFileDlg& d) {
    // Button 2 of the scope group is the selected-disks scope; no disk is selected, so the command
    // shows a box and opens no window.
    QTest::mouseClick(d.RadioGroupSearch->button(2), Qt::LeftButton);
  });
  EXPECT_EQ(resultWindows(), 0);
  ASSERT_FALSE(recorder().boxes.empty());
  EXPECT_EQ(recorder().boxes.back().text,
            "Search in selected disks is required, but no disk is selected.");
}

TEST_F(SearchWindows, HeaderClicksSortByTheirKeysAndReverse) {
  findFiles("*.txt");
  TFormFoundFileList& list = *foundFiles();
  // Made wide enough that every header cell clicked lies inside the viewport.
  list.resize(1000, 500);

  clickHeader(list, 3);  // Size: largest first
  EXPECT_EQ(list.sort().SortKey1, kFoundKeySize);
  EXPECT_EQ(names(list).front(), "old.txt");
  EXPECT_EQ(names(list)[1], "f29.txt");
  // A second click on the same header keeps the key and reverses the order.
  clickHeader(list, 3);
  EXPECT_TRUE(list.sort().Reverse);
  EXPECT_EQ(names(list).back(), "old.txt");

  clickHeader(list, 4);  // Date and time: newest first, the oldest last
  EXPECT_EQ(list.sort().SortKey1, kFoundKeyDateTime);
  // The former first key moves to second place, so lines with equal dates are then ordered by
  // size.
  EXPECT_EQ(list.sort().SortKey2, kFoundKeySize);
  EXPECT_FALSE(list.sort().Reverse);
  EXPECT_EQ(names(list).back(), "old.txt");
  // dosTime(2004) is the newest date among the hits.
  EXPECT_EQ(list.lines().front().Data.DateTime, dosTime(2004));

  clickHeader(list, 2);  // File, left half: name and extension
  EXPECT_EQ(names(list).front(), "a.txt");
  // The right half picks the extension-then-name key; clicking it again reverses it.
  clickHeader(list, 2, true);  // right half: extension and name, then reversed
  clickHeader(list, 2, true);
  EXPECT_EQ(list.sort().SortKey1, kFoundKeyExtName);
  EXPECT_TRUE(list.sort().Reverse);
  EXPECT_EQ(names(list).front(), "x.txt");

  // The focused item stays focused across a sort.
  focusRow(list, 7);
  // Index identifies the item whatever row it is sorted to, so it can be followed across the sort.
  const int32_t index = list.lines()[7].Index;
  clickHeader(list, 0);
  // focusedLine counts lines from 0, not grid rows, so it indexes lines() directly.
  EXPECT_EQ(list.lines()[static_cast<size_t>(list.focusedLine())].Index, index);
}

TEST_F(SearchWindows, GoToPutsTheDatabaseWindowOnTheItem) {
  // f17.txt is found once, in the root of Beta.
  findFiles("f17.txt");
  TFormFoundFileList& list = *foundFiles();
  ASSERT_EQ(list.lines().size(), 1u);
  area_.setActiveSubWindow(&list);
  list.Grid->setFocus();
  // Return on the grid is the go-to command: it activates the database window and moves it to the
  // item's disk, folder and file.
  QTest::keyClick(list.Grid, Qt::Key_Return);
  EXPECT_EQ(area_.activeSubWindow(), window_.data());
  EXPECT_EQ(currentDisk(), "Beta");
  EXPECT_EQ(currentPath(), "\\");
  EXPECT_EQ(files().GetFocusedFileName(), "f17.txt");

  // This search refills the same list, since FoundToNewWin is still off, so the list pointer stays
  // valid.
  findFiles("x.txt");
  area_.setActiveSubWindow(&list);
  // A double-click on the file cell of row 1 does the same go-to; here the item lies inside an
  // archive, which the database window opens as part of the folder path.
  QTest::mouseDClick(list.Grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                     list.Grid->cellRect(2, 1).center());
  EXPECT_EQ(currentDisk(), "Alpha");
  EXPECT_EQ(currentPath(), "\\pack.zip\\inner");
  EXPECT_EQ(files().GetFocusedFileName(), "x.txt");
}

// A found item under a folder path longer than a record holds, whose path the engine hands out
// cut to its tail, leads to its own folder, not to the disk's root.
TEST_F(SearchWindows, GoToReachesAnItemUnderALongFolderPath) {
  TempFolder folder{"deepsearch"};
  std::string path;
  {
    TestCatalogue cat;
    TDirCollection* node = &cat.newDisk("Deep");
    TDirCollection& root = *node;
    // Five nested folders of 60 characters each, named by a to e, make a path of 5 × 61 = 305
    // characters under the disk.
    for (char c = 'a'; c < 'f'; ++c) node = &TestCatalogue::addFolder(*node, std::string(60, c));
    cat.setFiles(root, {{"DiskInfo.txt", 1, dosTime(2000)}});
    cat.setFiles(*node, {{"bottom.txt", 9, dosTime(2001)}});
    cat.saveDisk();
    cat.trees = TTreeSlots{};
    cat.reopen();
    // The catalogue's bytes are copied into the temporary folder before cat is destroyed at the
    // closing brace.
    path = folder.file("deep.kvd", contentOf(cat.path()));
  }
  // A second database window, deleted by hand at the end; until then it is another subwindow of
  // the area.
  auto* deep = new TFormDBase(settings_.get());
  area_.addSubWindow(deep);
  deep->show();
  ASSERT_TRUE(deep->OpenDBase(path));
  deep->IdleUpdate();
  area_.setActiveSubWindow(deep);
  onNextDialog<TFormSearchFileDlg>([](TFormSearchFileDlg& d) {
    d.ComboBoxMask->setEditText(QStringLiteral("bottom.txt"));
    QTest::mouseClick(d.ButtonOK, Qt::LeftButton);
  });
  deep->FindFiles();
  auto* list = qobject_cast<TFormFoundFileList*>(findFoundWindow(&area_, deep->Tag, 1));
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->lines().size(), 1u);
  // Checks that the engine really handed out a cut folder, so the go-to has to find the folder
  // from its tail alone.
  ASSERT_TRUE(IsCutPath(list->lines()[0].folder()));
  area_.setActiveSubWindow(list);
  list->Grid->setFocus();
  QTest::keyClick(list->Grid, Qt::Key_Return);
  EXPECT_EQ(area_.activeSubWindow(), deep);
  EXPECT_EQ(deep->filePanel()->GetFocusedFileName(), "bottom.txt");
  ShortString shownPath;
  ASSERT_TRUE(ApiGetCurrentPath(deep->catalogue().handle(), shownPath));
  // The window's current path must equal the folder text exactly as the list shows it.
  EXPECT_EQ(shownPath.view(), list->lines()[0].folder());
  delete deep;
}

// "Go to disk in database" from the popup goes to the line that was right-clicked.
TEST_F(SearchWindows, PopupGoesToTheRightClickedLine) {
  // f1*.txt matches more than five names, so grid row 5 exists.
  findFiles("f1*.txt");
  TFormFoundFileList& list = *foundFiles();
  ASSERT_GT(list.lines().size(), 5u);
  area_.setActiveSubWindow(&list);
  focusRow(list, 0);
  rightClick(*list.Grid, list.Grid->cellRect(2, 5).center());
  // The popup appears after the click is handled, so the test waits for it instead of checking at
  // once.
  ASSERT_TRUE(QTest::qWaitFor([&] { return list.PopupMenu->isVisible(); }));
  EXPECT_EQ(list.focusedLine(), 4);
  const std::string clicked = list.lines()[4].nameExt();
  // The action is found by object name and triggered directly, then the menu is closed, instead of
  // clicking the menu item.
  list.PopupMenu->findChild<QAction*>("MenuGoTo")->trigger();
  list.PopupMenu->close();
  EXPECT_EQ(files().GetFocusedFileName(), clicked);
}

TEST_F(SearchWindows, LaterSearchesReuseTheWindowUnlessNewWindowsAreAsked) {
  findFiles("*.txt");
  TFormFoundFileList* first = foundFiles();
  findFiles("*.doc");
  // Same pointer: the found-files window is refilled and renamed in place.
  EXPECT_EQ(foundFiles(), first);
  EXPECT_EQ(resultWindows(), 1);
  EXPECT_EQ(first->windowTitle().toStdString(), "*.doc: panels");
  // *.doc finds two files.
  EXPECT_EQ(first->lines().size(), 2u);

  // With this option on, the next search opens a second window beside the first.
  window().options().FoundToNewWin = true;
  findFiles("*.iso");
  EXPECT_EQ(resultWindows(), 2);

  // The result windows go with their database window.
  QPointer<TFormFoundFileList> guard(first);
  window().close();
  EXPECT_TRUE(QTest::qWaitFor([&] { return guard.isNull(); }));
}

TEST_F(SearchWindows, SelectionCopyAndSelectAll) {
  findFiles("*.doc");
  TFormFoundFileList& list = *foundFiles();
  area_.setActiveSubWindow(&list);
  list.Grid->setFocus();
  focusRow(list, 0);
  // Space toggles the focused line's selection and moves the focus down one line.
  QTest::keyClick(list.Grid, Qt::Key_Space);
  EXPECT_TRUE(list.lines()[0].selected());
  EXPECT_EQ(list.focusedLine(), 1);
  // Ctrl+C sends text to the recorder's clipboard; the test expects two newline characters and
  // text that starts with the disk name and a tab.
  QTest::keyClick(list.Grid, Qt::Key_C, Qt::ControlModifier);
  const std::string& copied = recorder().clipboard;
  EXPECT_EQ(std::count(copied.begin(), copied.end(), '\n'), 2) << copied;
  EXPECT_EQ(copied.rfind("Alpha\t", 0), 0u) << copied;

  // Ctrl+U clears the selection.
  QTest::keyClick(list.Grid, Qt::Key_U, Qt::ControlModifier);
  EXPECT_FALSE(list.lines()[0].selected());
  // "Persistent selections" is on by default: select all again on a full selection clears it.
  ASSERT_TRUE(list.options().PersistentBlocks);
  list.SelectAll();
  EXPECT_TRUE(list.lines()[0].selected() && list.lines()[1].selected());
  list.SelectAll();
  EXPECT_FALSE(list.lines()[0].selected() || list.lines()[1].selected());
}

TEST_F(SearchWindows, FindSelectedFilesSearchesTheFocusedAndSelectedNames) {
  // A window left on its last row by an earlier search.
  findFiles("*.txt");
  focusRow(*foundFiles(), static_cast<int32_t>(foundFiles()->lines().size()) - 1);
  area_.setActiveSubWindow(window_);
  // lineNamed gives the panel line of a name, or a negative value when the name is missing.
  const int32_t old = lineNamed("old.txt");
  const int32_t huge = lineNamed("huge.iso");
  ASSERT_GE(old, 0);
  files().moveToLine(old);
  files().setFocus();
  // Insert selects old.txt; the focus then moves to huge.iso, which stays unselected.
  QTest::keyClick(&files(), Qt::Key_Insert);
  files().moveToLine(huge);
  // The mask is the focused name followed by the selected one, each followed by a space, as the
  // expected mask shows.
  window().FindSelectedFiles();
  TFormFoundFileList* list = foundFiles();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->Grid->row(), 1) << "a refilled window opens on its first line";
  EXPECT_EQ(list->Grid->topRow(), 1);
  EXPECT_EQ(FormSearchFileDlg->DlgData.Mask.str(), "huge.iso old.txt ");
  EXPECT_EQ(list->windowTitle().toStdString(), "huge.iso old.txt : panels");
  // A multiset checks that each name is found exactly once.
  std::multiset<std::string> found;
  for (const std::string& name : names(*list)) found.insert(name);
  EXPECT_EQ(found, (std::multiset<std::string>{"huge.iso", "old.txt"}));
}

TEST_F(SearchWindows, DescriptionBalloonOverARestingMouse) {
  findFiles("readme.doc");
  TFormFoundFileList& list = *foundFiles();
  qint64 now = 1000;
  QPoint mouse;
  // The hint's clock and cursor are replaced by the test's own values, so time moves only when the
  // test adds to now.
  list.hintRest().tickCount = [&now] { return now; };
  list.hintRest().cursorPosition = [&mouse] { return mouse; };
  // Keeps the last line that has a short description.
  int32_t described = -1;
  for (int32_t i = 0; i < static_cast<int32_t>(list.lines().size()); ++i) {
    if (!list.lines()[static_cast<size_t>(i)].shortDesc().empty()) described = i;
  }
  ASSERT_GE(described, 0);
  // Moves the mouse onto the file cell of a line and checks that no hint shows at the same tick,
  // then advances the clock 101 ms and ticks again.
  const auto restOn = [&](int32_t line) {
    mouse = list.Grid->cellRect(2, line + 1).center();
    QTest::mouseMove(list.Grid->viewport(), mouse);
    list.TimerUpdate();
    EXPECT_FALSE(list.hintVisible()) << "not before the mouse rested 100 ms";
    now += 101;
    list.TimerUpdate();
  };
  restOn(described);
  ASSERT_TRUE(list.hintVisible());
  EXPECT_EQ(list.hintLines(), QStringList{"the words that stay"});
  saveScreenshot(&list, "found-files-balloon");
  // readme.doc matches two files, so 1 - described is the other line, the one without a
  // description.
  restOn(1 - described);
  EXPECT_FALSE(list.hintVisible()) << "a line without a description shows none";
}

TEST(FoundHint, BelowInTheUpperHalfAboveInTheLowerKeptInside) {
  // A cell in the upper half: the balloon hangs below, its pointer up at its right end.
  const DescHintShape below = foundHintShape(QRect(100, 20, 200, 16), 400, 120, 14, 2);
  // The cell's middle is x=200; the body's right edge is 11 pixels past it and its left edge 120 -
  // 5 = 115 before it.
  EXPECT_EQ(below.body.left(), 200 - 120 + 5);
  EXPECT_EQ(below.body.right(), 200 + 11);
  // The top lies 3 pixels below the cell's bottom edge, 20 + 16.
  EXPECT_EQ(below.body.top(), 20 + 16 + 3);
  // Height for two lines: 2 × 14 + 2 = 30.
  EXPECT_EQ(below.body.bottom(), below.body.top() + 2 * 14 + 2);
  // The tip lies 11 pixels left of the body's right edge and 6 above its top.
  EXPECT_EQ(below.tip, QPoint(211 - 11, below.body.top() - 6));
  // In the lower half it stands above, the pointer down; a left edge at or before 0 moves in.
  const DescHintShape above = foundHintShape(QRect(0, 300, 40, 16), 400, 120, 14, 1);
  // The body's bottom lies 3 pixels above the cell's top at y=300.
  EXPECT_EQ(above.body.bottom(), 300 - 3);
  // This cell starts at x=0, which would put the body's left edge at or before 0, so it is moved
  // to 3.
  EXPECT_EQ(above.body.left(), 3);
  // The tip points down, 6 pixels below the body's bottom.
  EXPECT_EQ(above.tip.y(), 300 - 3 + 6);
}

TEST_F(SearchWindows, FileNameSearchOfTheCommandLine) {
  // Runs a name search without the dialog; no box is expected.
  window().FindFileName("readme.doc");
  TFormFoundFileList* list = foundFiles();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->windowTitle().toStdString(), "readme.doc: panels");
  // This search sorts by name and extension, then date, then disk and folder, ascending.
  EXPECT_EQ(list->sort(),
            (TFoundFileSort{kFoundKeyNameExt, kFoundKeyDateTime, kFoundKeyDiskFolder, false}));
  // Both hits are spelled with the case stored in the catalogue, not the case typed.
  EXPECT_EQ(names(*list), (std::vector<std::string>{"ReadMe.doc", "ReadMe.doc"}));
  EXPECT_TRUE(recorder().boxes.empty());
}

TEST_F(SearchWindows, FreeSpaceListItsOrderAndGoTo) {
  goToPath("\\Docs");
  window().FindFreeSpace();
  TFormFoundEmptyList* list = foundEmpty();
  ASSERT_NE(list, nullptr);
  saveScreenshot(list, "free-space-window");
  EXPECT_EQ(list->windowTitle().toStdString(), "panels: List of free space");
  EXPECT_EQ(currentPath(), "\\Docs");
  const auto diskNames = [list] {
    std::vector<std::string> out;
    for (const TOneELine& line : list->lines()) out.push_back(line.DiskName);
    return out;
  };
  // The list starts in disk order.
  EXPECT_EQ(diskNames(), (std::vector<std::string>{"Alpha", "Beta", "Delta"}));
  clickHeader(*list, 0);  // the mode it has: reversed
  EXPECT_EQ(diskNames(), (std::vector<std::string>{"Delta", "Beta", "Alpha"}));

  area_.setActiveSubWindow(list);
  focusRow(*list, 1);
  list->Grid->setFocus();
  QTest::keyClick(list->Grid, Qt::Key_Return);
  EXPECT_EQ(currentDisk(), "Beta");
  EXPECT_EQ(currentPath(), "\\");

  window().FindFreeSpace();
  EXPECT_EQ(foundEmpty(), list) << "a free-space list is always reused";
  EXPECT_EQ(resultWindows(), 1);
}

TEST_F(SearchWindows, PrintedListsHoldTheirColumnsAndTheChosenLines) {
  findFiles("*.txt");
  TFormFoundFileList& list = *foundFiles();
  area_.setActiveSubWindow(&list);
  list.Grid->setFocus();
  focusRow(list, 0);
  QTest::keyClick(list.Grid, Qt::Key_Space);  // the first line selected, the second focused
  // kSelection prints the chosen lines; the checks below expect the selected first line and the
  // focused second line, but not the third.
  TPrintChoice selection;
  selection.Range = TPrintRange::kSelection;
  // config_ supplies the paths of output files.
  const std::string files = config_.at("found.pdf");
  // While a print target is set, Ctrl+P writes to this PDF; it is cleared again right after.
  setPrintTarget(std::make_unique<PdfTarget>(files, selection));
  QTest::keyClick(list.Grid, Qt::Key_P, Qt::ControlModifier);
  setPrintTarget(nullptr);
  // pdftotext -layout pulls out the PDF's text with its layout kept, so titles and names can be
  // searched.
  const std::string text = commandOutput("pdftotext -layout '" + files + "' -");
  for (const char* title : {"Disk", "Folder", "File", "Size", "Date and time", "Description"}) {
    EXPECT_NE(text.find(title), std::string::npos) << title << "\n" << text;
  }
  EXPECT_NE(text.find("*.txt: panels"), std::string::npos) << "the caption heads the page";
  EXPECT_NE(text.find(list.lines()[0].nameExt()), std::string::npos) << text;
  EXPECT_NE(text.find(list.lines()[1].nameExt()), std::string::npos) << text;
  EXPECT_EQ(text.find(list.lines()[2].nameExt()), std::string::npos) << text;

  window().FindFreeSpace();
  const std::string space = config_.at("space.pdf");
  setPrintTarget(std::make_unique<PdfTarget>(space, TPrintChoice{}));
  foundEmpty()->PrintList();
  setPrintTarget(nullptr);
  const std::string spaceText = commandOutput("pdftotext -layout '" + space + "' -");
  // With the default print choice, every disk appears, along with the percentage column.
  for (const char* word : {"Free %", "Alpha", "Beta", "Delta", "0%"}) {
    EXPECT_NE(spaceText.find(word), std::string::npos) << word << "\n" << spaceText;
  }
}

// Records the caption of every "Progress" window that shows.
class ProgressWatch : public QObject {
 public:
  // Installed on the application, so it sees Show events of every object, including a progress
  // window created inside FillList.
  ProgressWatch() { qApp->installEventFilter(this); }
  ~ProgressWatch() override { qApp->removeEventFilter(this); }
  std::vector<std::string> captions;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show) {
      if (auto* progress = qobject_cast<TFormProgress*>(watched)) {
        captions.push_back(progress->windowTitle().toStdString());
        saveScreenshot(progress, "sorting-progress");
      }
    }
    // Returns false, so every event still reaches its target.
    return false;
  }
};

TEST(FoundFilesWindow, MoreThan700HitsFillUnderTheSortingWindow) {
  vellomar::testing::TestCatalogue cat;
  TDirCollection& root = cat.newDisk("Many");
  std::vector<FileSpec> files;
  // 701 files, m000.dat to m700.dat, each with its index as its size.
  for (int i = 0; i < 701; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "m%03d.dat", i);
    files.push_back({name, static_cast<uint64_t>(i), dosTime(2001)});
  }
  cat.setFiles(root, files);
  cat.saveDisk();
  cat.reopen();
  // 700 hits fill without a progress window and 701 show one captioned Sorting, so the threshold
  // lies between them.
  for (const int32_t hits : {700, 701}) {
    SCOPED_TRACE(hits);
    TSearchDlgData request;
    request.Mask = ShortString("*.dat");
    request.FileNames = true;
    request.MaxRecs = hits;
    ApiSearch(&cat.handle, request);
    ASSERT_EQ(ApiFoundCount(&cat.handle), hits);
    // The list is built with the sort the request implies and no owner window.
    TFormFoundFileList list(TFoundOwner{}, foundFileSortOf(request));
    list.show();
    // Created just before FillList, so only windows shown during the fill are recorded.
    ProgressWatch watch;
    // FillList reads the engine's found list and frees it, as the last check shows.
    list.FillList(test::BorrowedCatalogue(&cat.handle).get());
    EXPECT_EQ(watch.captions,
              hits > 700 ? std::vector<std::string>{"Sorting"} : std::vector<std::string>{});
    EXPECT_EQ(list.lines().size(), static_cast<size_t>(hits));
    EXPECT_EQ(ApiFoundCount(&cat.handle), 0) << "the engine's list is freed";
  }
}

// Names other than ASCII are measured character by character too, each in the font or the one
// standing in for it, so the column fits them within a pixel a character.
TEST(FoundFilesWindow, TheFileColumnFitsTheWidestNameOfAnyScript) {
  // Each name is made the widest in its own catalogue, next to a.txt.
  const std::vector<std::string> names = {
      "short.txt",
      "\xC3\x9C"
      "bungsaufgaben f\xC3\xBCr Stra\xC3\x9F"
      "enbahnfahrer.txt",
      "\xE6\x9D\xB1\xE4\xBA\xAC\xE3\x81\xAE\xE5\x86\x99\xE7\x9C\x9F\xE3\x82\xA2"
      "\xE3\x83\xAB\xE3\x83\x90\xE3\x83\xA0 2024.jpg",
      "cafe\xCC\x81 \xF0\x9F\x93\xB7 photos.png"};
  for (const std::string& widest : names) {
    SCOPED_TRACE(widest);
    vellomar::testing::TestCatalogue cat;
    TDirCollection& root = cat.newDisk("Scripts");
    cat.setFiles(root, {{"a.txt", 1, dosTime(2001)}, {widest, 2, dosTime(2001)}});
    cat.saveDisk();
    cat.reopen();
    TSearchDlgData request;
    request.Mask = ShortString("*");
    request.FileNames = true;
    request.MaxRecs = 10;
    ApiSearch(&cat.handle, request);
    TFormFoundFileList list(TFoundOwner{}, foundFileSortOf(request));
    list.show();
    list.FillList(test::BorrowedCatalogue(&cat.handle).get());
    const QString whole = QString::fromStdString(widest);
    // The whole string is measured here, while the window adds up characters; the allowed error is
    // one pixel per UTF-16 unit of the name.
    const int measured = QFontMetrics(list.Grid->font()).horizontalAdvance(whole);
    // 5 is the margin the window adds, and 50 its minimum width.
    EXPECT_NEAR(list.Grid->colWidth(2) - 5, std::max(50, measured), whole.size());
  }
}

TEST(FoundPrint, FolderTailLeavesRoomForTheMarkAndKeepsCharactersWhole) {
  // Width is counted in bytes, so the limits below are byte counts.
  const auto bytes = [](std::string_view text) { return static_cast<int32_t>(text.size()); };
  EXPECT_EQ(printedFolderTail("\\one\\two", 20, bytes), "\\one\\two") << "fits whole";
  // "two\three" is the longest tail of 9 bytes; two characters less leave room for the mark.
  EXPECT_EQ(printedFolderTail("\\one\\two\\three", 9, bytes), "o\\three");
  // Two-byte characters are never cut in two.
  EXPECT_EQ(printedFolderTail("\\\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 7, bytes), "\xC3\xA9");
  // A limit of 1 leaves no room for any tail, so the result is empty.
  EXPECT_EQ(printedFolderTail("\\abc", 1, bytes), "");
}

}  // namespace
}  // namespace vellomar::test
