/*
 * Exercises the file panel of the database window on the fixture's sample catalogue. It covers
 * header sorting, type-ahead, brief columns and key moves, jumps to a file, focus kept across
 * settings changes, the right-click popup, selection, entering folders and archives, opening files
 * through the disk folder, description editing and the rest hint. Tests act through simulated
 * mouse and key events, then call idle() before reading fileNames(), the focus or the current
 * path. Dialog handlers are set with onNextDialog before the call that opens the dialog. Message
 * boxes, opened files and the clipboard are read back from recorder().
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "tests/ui/dbase/PanelWindow.h"
#include "ui/common/UFittedText.h"
#include "ui/dbase/FDBasePopups.h"
#include "ui/dialogs/FDescription.h"
#include "ui/settings/USettingsGlobals.h"

namespace vellomar::test {
namespace {

using FilePanelTest = PanelWindowTest;

// Alpha's root from the top in each order; "DiskInfo.txt" and ".." stay on top, folders before
// files, and only the order inside each group turns round.
// Archives sort with the files.
const std::vector<std::string> kByName = {"DiskInfo.txt",
                                          "Docs",
                                          "\xC3\x9C"
                                          "bung",
                                          "huge.iso",
                                          "notes.txt",
                                          "NOTES.TXT",
                                          "old.txt",
                                          "pack.zip",
                                          "ReadMe.doc"};

// The list starts in detailed mode and name order. The same header twice reverses the order, and a
// different header starts afresh.
TEST_F(FilePanelTest, HeaderClicksSortByEachCriterionAndTheSecondClickReverses) {
  window().SetBriefMode(false);
  EXPECT_EQ(fileNames(), kByName);
  // Clicks the header cell a quarter of its width in from the left or the right edge, because the
  // two halves of the name header pick different criteria.
  const auto clickHeader = [&](int col, bool rightHalf = false) {
    const QRect cell = files().cellRect(col, 0);
    QTest::mouseClick(
        files().viewport(), Qt::LeftButton, Qt::NoModifier,
        QPoint(rightHalf ? cell.right() - cell.width() / 4 : cell.left() + cell.width() / 4,
               cell.center().y()));
    // Lets the panel rebuild its list before fileNames() reads it again.
    idle();
  };
  // Columns: name, size, date and time, description.
  clickHeader(2);
  EXPECT_EQ(fileNames(), (std::vector<std::string>{"DiskInfo.txt", "Docs",
                                                   "\xC3\x9C"
                                                   "bung",
                                                   "huge.iso", "notes.txt", "NOTES.TXT",
                                                   "ReadMe.doc", "old.txt", "pack.zip"}))
      << "newest first: 2050 is the newest";
  // The reversed order keeps DiskInfo.txt on top. It swaps the two folders as well as reordering
  // the files.
  clickHeader(2);
  EXPECT_EQ(fileNames(), (std::vector<std::string>{"DiskInfo.txt",
                                                   "\xC3\x9C"
                                                   "bung",
                                                   "Docs", "pack.zip", "old.txt", "ReadMe.doc",
                                                   "notes.txt", "NOTES.TXT", "huge.iso"}))
      << "the second click reverses";
  EXPECT_TRUE(window().options().ReverseSort);
  clickHeader(1);
  // Choosing the size column after a reversed date sort clears ReverseSort, so size starts in its
  // own first direction.
  EXPECT_FALSE(window().options().ReverseSort) << "another criterion clears reverse";
  EXPECT_EQ(fileNames(), (std::vector<std::string>{"DiskInfo.txt", "Docs",
                                                   "\xC3\x9C"
                                                   "bung",
                                                   "huge.iso", "pack.zip", "old.txt", "ReadMe.doc",
                                                   "notes.txt", "NOTES.TXT"}))
      << "largest first: 3 GB is the largest";
  // The right half of the name header sorts by extension and the left half by name; the name click
  // restores the starting order.
  clickHeader(0, true);
  EXPECT_EQ(window().options().SortCrit, kSortByExt);
  clickHeader(0);
  EXPECT_EQ(window().options().SortCrit, kSortByName);
  EXPECT_EQ(fileNames(), kByName);
  saveScreenshot(&window(), "database-window-detailed");

  // The header is hit where it is seen, also with the columns scrolled.
  window().resize(420, 420);
  // The columns are scrolled by one. cellRect gives where the date column is seen now, so the
  // click must still map to the time criterion.
  files().setLeftCol(1);
  clickHeader(2);
  EXPECT_EQ(window().options().SortCrit, kSortByTime);
}

// "rea" finds "ReadMe.doc", so typed letters match regardless of case. An extra letter that no
// name begins with leaves the focus where it was.
TEST_F(FilePanelTest, TypedLettersGoToTheFirstNameTheyBegin) {
  files().setFocus();
  QTest::keyClicks(&files(), "rea");
  EXPECT_EQ(fileNames()[files().focusedIndex()], "ReadMe.doc");
  QTest::keyClicks(&files(), "Q");
  EXPECT_EQ(fileNames()[files().focusedIndex()], "ReadMe.doc") << "no name begins so";
}

TEST_F(FilePanelTest, BriefColumnsFollowTheHeightAndKeysRunBetweenColumns) {
  clickDisk(1);  // Beta: 30 files
  ASSERT_EQ(window().options().DisplayMode, 0);
  const int rows = files().rowCount();
  // The column count is the rounded-up quotient of 30 over the rows; with 12 rows, for example,
  // that is 3 columns.
  EXPECT_EQ(files().colCount(), (30 + rows - 1) / rows);
  files().setFocus();
  QTest::keyClick(&files(), Qt::Key_End);
  EXPECT_EQ(files().focusedIndex(), 29);
  // End goes to the last file, index 29, which sits in column 29 / rows.
  EXPECT_EQ(files().col(), 29 / rows);
  QTest::keyClick(&files(), Qt::Key_Home);
  EXPECT_EQ(files().focusedIndex(), 0);
  // Down from the last row of a column moves on to the top of the next column, so rows presses
  // from index 0 land on index rows.
  for (int i = 0; i < rows; ++i) QTest::keyClick(&files(), Qt::Key_Down);
  EXPECT_EQ(files().focusedIndex(), rows) << "Down from a column's last row";
  EXPECT_EQ(files().col(), 1);
  QTest::keyClick(&files(), Qt::Key_Up);
  EXPECT_EQ(files().focusedIndex(), rows - 1);
  saveScreenshot(&window(), "database-window-brief");

  // A lower window holds fewer rows, so the 30 files need more columns.
  window().resize(window().width(), 120);
  idle();
  EXPECT_GT(files().colCount(), (30 + rows - 1) / rows) << "lower: more columns";
  // Even a window narrower than a column keeps at least one column.
  window().resize(60, 120);
  idle();
  EXPECT_GE(files().colCount(), 1);

  clickDisk(2);  // Delta: empty
  EXPECT_EQ(files().rowCount(), 1);
  EXPECT_EQ(files().colCount(), 1);
  window().SetBriefMode(false);
  // The detailed list counts its header as a row, so even an empty list has two rows.
  EXPECT_EQ(files().rowCount(), 2) << "an empty detailed list keeps a row under the header";
}

// Going to a file, as a found item does, scrolls its line into view in both displays, also
// when the line lands on the cell that was current before the list was laid out again.
TEST_F(FilePanelTest, JumpToScrollsTheFileIntoViewInBothDisplays) {
  // A small window keeps most of Beta's 30 files out of view, so a jump must scroll.
  window().resize(500, 140);
  idle();
  for (const bool brief : {true, false}) {
    SCOPED_TRACE(brief ? "brief" : "detailed");
    window().SetBriefMode(brief);
    // f00.txt between the jumps sends the view back to the top, so the next jump to f29.txt must
    // scroll again.
    for (const char* name : {"f29.txt", "f00.txt", "f29.txt", "f29.txt"}) {
      window().JumpTo("Beta", "\\", name);
      ASSERT_EQ(files().GetFocusedFileName(), name);
      // A line counts as shown when its cell is not empty and the cell's top-left corner lies
      // inside the viewport.
      const QRect cell = files().cellRect(files().col(), files().row());
      EXPECT_FALSE(cell.isEmpty()) << name;
      EXPECT_TRUE(files().viewport()->rect().contains(cell.topLeft())) << name;
    }
  }
}

// The program settings change the display, its order and the panels around the list; the file
// that had the focus keeps it through each of them.
TEST_F(FilePanelTest, TheFocusedFileStaysFocusedThroughEverySettingsChange) {
  window().SetBriefMode(false);
  // The focus starts on a line in the middle of the list, so a reset to the top would show as a
  // failure.
  files().moveToLine(lineNamed("old.txt"));
  ASSERT_EQ(files().GetFocusedFileName(), "old.txt");
  const auto radio = [](const char* name) {
    return [name](TFormSettings& dialog) { dialog.findChild<QRadioButton*>(name)->click(); };
  };
  // Picks the nth radio button of the sort group. As the change names show, 0 is name, 1
  // extension, 2 date and 3 size.
  const auto sortBy = [](int criterion) {
    return [criterion](TFormSettings& dialog) {
      dialog.findChild<QWidget*>("RadioGroupSortCrit")
          ->findChildren<QRadioButton*>()
          .at(criterion)
          ->click();
    };
  };
  const auto toggle = [](const char* name) {
    return [name](TFormSettings& dialog) { dialog.findChild<QCheckBox*>(name)->click(); };
  };
  // Each change is a list of steps, applied in order before OK is pressed.
  const struct {
    const char* change;
    std::vector<std::function<void(TFormSettings&)>> steps;
  } changes[] = {
      {"names only in columns, by name", {radio("RadioButtonBrief"), sortBy(0)}},
      {"with details, by size", {radio("RadioButtonDetailed"), sortBy(3)}},
      {"tree hidden", {toggle("CheckBoxShowTree")}},
      {"names only in columns, by extension", {radio("RadioButtonBrief"), sortBy(1)}},
      {"tree shown, always expanded", {toggle("CheckBoxShowTree"), toggle("CheckBoxExpandTree")}},
      {"with details and descriptions, by date",
       {radio("RadioButtonDetailed"), toggle("CheckBoxShowDescr"), sortBy(2)}},
  };
  // The toggles flip whatever state the dialog starts in. Each pass therefore loads the window's
  // current options first, or the shown tree and the descriptions would flip from stale settings.
  for (const auto& c : changes) {
    // As the Options menu does: the dialog on the window's settings, then the window follows.
    settings_->SetOptions(window().options());
    // The handler must be queued before exec(), since exec() blocks until the dialog closes.
    onNextDialog<TFormSettings>([&c](TFormSettings& dialog) {
      for (const auto& step : c.steps) step(dialog);
      QTest::mouseClick(dialog.findChild<QPushButton*>("ButtonOK"), Qt::LeftButton);
    });
    ASSERT_EQ(settings_->exec(), QDialog::Accepted) << c.change;
    // The dialog only stores the settings; ApplyGlobalOptions makes the window rebuild its panels
    // and order from them.
    window().ApplyGlobalOptions();
    EXPECT_EQ(files().GetFocusedFileName(), "old.txt") << c.change;
  }
  // 2 is the date criterion chosen by the last change, so every change reached the window's
  // options.
  EXPECT_EQ(window().options().SortCrit, 2) << "every change was taken";
}

// A right press puts the focus on the line under the pointer before the popup menu opens, so
// that its commands act on that line.
TEST_F(FilePanelTest, RightPressFocusesTheLineThePopupActsOn) {
  clickDisk(1);  // Beta
  window().SetBriefMode(false);
  files().moveToLine(0);
  TPanelPopup* popup = panelPopup(&files());
  ASSERT_NE(popup, nullptr);
  rightClick(files(), files().cellRect(0, 4).center());
  // The popup opens through the event loop, so the test waits for it to become visible.
  ASSERT_TRUE(QTest::qWaitFor([&] { return popup->menu()->isVisible(); }));
  EXPECT_EQ(files().GetFocusedFileName(), "f03.txt");
  popup->menu()->findChild<QAction*>("MenuCopyFile")->trigger();
  popup->menu()->close();
  // rfind with position 0 tests for a prefix: the copied text must begin with the file name and a
  // tab.
  EXPECT_EQ(recorder().clipboard.rfind("f03.txt\t", 0), 0u) << recorder().clipboard;
}

TEST_F(FilePanelTest, SelectionByKeysAndMouse) {
  // PersistentSelections is a global, set on for the key and click checks and switched on again at
  // the end.
  PersistentSelections = true;
  files().setFocus();
  QTest::keyClick(&files(), Qt::Key_Insert);
  QTest::keyClick(&files(), Qt::Key_Space);
  EXPECT_EQ(files().lines().selectedCount(), 2);
  EXPECT_EQ(files().focusedIndex(), 2);
  QTest::keyClick(&files(), Qt::Key_Down, Qt::ShiftModifier);
  QTest::keyClick(&files(), Qt::Key_Down, Qt::ShiftModifier);
  // Each Shift+Down marks one more line, which brings the count to 4.
  EXPECT_EQ(files().lines().selectedCount(), 4);
  window().UnselectAllIn(false);
  EXPECT_EQ(files().lines().selectedCount(), 0);

  window().SetBriefMode(false);
  // The click helper adds one to the line because row 0 of the detailed display is the header.
  const auto click = [&](int32_t line, Qt::KeyboardModifiers modifiers) {
    QTest::mouseClick(files().viewport(), Qt::LeftButton, modifiers,
                      files().cellRect(0, line + 1).center());
  };
  click(1, Qt::NoModifier);
  click(4, Qt::ShiftModifier);
  EXPECT_EQ(files().lines().selectedCount(), 4);
  click(6, Qt::ControlModifier);
  EXPECT_EQ(files().lines().selectedCount(), 5);

  PersistentSelections = false;
  QTest::keyClick(&files(), Qt::Key_Down);
  EXPECT_EQ(files().lines().selectedCount(), 0) << "moving clears the selection";
  EXPECT_EQ(files().focusedIndex(), 7) << "and keeps the move";
  PersistentSelections = true;
}

TEST_F(FilePanelTest, EnteringFoldersAndArchivesAndGoingUp) {
  files().setFocus();
  // An archive is entered like a folder. Its list begins with ".." and puts the inner folder
  // before the file.
  files().moveToLine(lineNamed("pack.zip"));
  QTest::keyClick(&files(), Qt::Key_Return);
  idle();
  EXPECT_EQ(currentPath(), "\\pack.zip");
  EXPECT_EQ(fileNames(), (std::vector<std::string>{"..", "inner", "a.txt"}));
  files().moveToLine(lineNamed("inner"));
  QTest::keyClick(&files(), Qt::Key_Return);
  idle();
  EXPECT_EQ(currentPath(), "\\pack.zip\\inner");

  QTest::keyClick(&files(), Qt::Key_Backspace);
  idle();
  EXPECT_EQ(currentPath(), "\\pack.zip");
  // Going up with Backspace focuses the folder just left.
  EXPECT_EQ(fileNames()[files().focusedIndex()], "inner") << "the folder just left has the focus";
  files().moveToLine(lineNamed(".."));
  QTest::keyClick(&files(), Qt::Key_Return);
  idle();
  EXPECT_EQ(currentPath(), "\\");
  // Leaving the archive through ".." focuses pack.zip in the root.
  EXPECT_EQ(fileNames()[files().focusedIndex()], "pack.zip");
  QTest::keyClick(&files(), Qt::Key_Backspace);
  idle();
  EXPECT_EQ(currentPath(), "\\") << "the root has no way up";
}

TEST_F(FilePanelTest, OpeningTranslatesTheCataloguePathAndReportsWhatIsMissing) {
  goToPath("\\Docs");
  files().setFocus();
  files().moveToLine(lineNamed("ReadMe.doc"));
  // With opening files switched off, Return does nothing, while Shift+Return opens the file
  // anyway.
  window().options().EnableShellExecute = false;
  QTest::keyClick(&files(), Qt::Key_Return);
  EXPECT_TRUE(recorder().openedFiles.empty()) << "opening files is off";
  QTest::keyClick(&files(), Qt::Key_Return, Qt::ShiftModifier);
  ASSERT_EQ(recorder().openedFiles.size(), 1U) << "Shift opens it all the same";
  // The catalogue's "\Docs\ReadMe.doc" resolves to the lower-case names on disk under the disk
  // folder.
  EXPECT_EQ(recorder().openedFiles[0], catalogue_.diskFolder() + "/docs/readme.doc")
      << "found ignoring case";

  window().options().EnableShellExecute = true;
  goToPath("\\");
  files().moveToLine(lineNamed("old.txt"));
  // The queued answer closes the box the open attempt shows. Cancel gives up without trying again.
  recorder().answers = {BoxResult::kCancel};
  QTest::keyClick(&files(), Qt::Key_Return);
  ASSERT_EQ(recorder().boxes.size(), 1U);
  EXPECT_EQ(recorder().boxes[0].caption, "File Not Found");
  EXPECT_EQ(recorder().boxes[0].buttons, BoxButtons::kRetryCancel);
  const std::string& text = recorder().boxes[0].text;
  // The file as this machine names it, by its Linux path.
  EXPECT_TRUE(text.starts_with(catalogue_.diskFolder() +
                               "/old.txt\r\n\r\nFile cannot be open. Possible causes:\r\n"))
      << text;
  // Only one cause is listed here: the line about a deleted, moved or renamed file is present, and
  // the line about an inaccessible disk is absent.
  EXPECT_NE(text.find(" - file was deleted, moved or renamed\r\n"), std::string::npos);
  EXPECT_EQ(text.find(" - disk is not accessible"), std::string::npos);

  // Retry finds the file once it is there.
  recorder().clear();
  recorder().answers = {BoxResult::kRetry};
  // The file is written back under an upper-case name, and the retry opens it under that name,
  // found regardless of case.
  std::filesystem::path written = catalogue_.diskFolder() + "/OLD.TXT";
  { std::ofstream(written) << "back"; }
  QTest::keyClick(&files(), Qt::Key_Return);
  EXPECT_TRUE(recorder().boxes.empty());
  ASSERT_EQ(recorder().openedFiles.size(), 1U);
  EXPECT_EQ(recorder().openedFiles[0], written.string());
}

// Control+Return opens the description editor. Inside it, Return adds a line break and
// Control+Return accepts.
TEST_F(FilePanelTest, DescriptionsAreEditedWithTheirLineBreaksStored) {
  files().setFocus();
  files().moveToLine(lineNamed("ReadMe.doc"));
  onNextDialog<TFormDescription>([](TFormDescription& dialog) {
    EXPECT_EQ(dialog.MemoDesc->toPlainText().toStdString(), "the words that stay");
    EXPECT_NE(dialog.LabelFile->fullText().toStdString().find("\\ReadMe.doc"), std::string::npos);
    dialog.MemoDesc->selectAll();
    QTest::keyClicks(dialog.MemoDesc, "first line");
    QTest::keyClick(dialog.MemoDesc, Qt::Key_Return);
    QTest::keyClicks(dialog.MemoDesc, "second line");
    saveScreenshot(&dialog, "description-dialog");
    QTest::keyClick(dialog.MemoDesc, Qt::Key_Return, Qt::ControlModifier);
  });
  QTest::keyClick(&files(), Qt::Key_Return, Qt::ControlModifier);
  const TOneFileLine* line = files().lines().at(lineNamed("ReadMe.doc"));
  // A nonzero DescOffset means the line now points at a stored description.
  ASSERT_NE(line->Data.DescOffset, 0);
  std::string stored;
  ASSERT_TRUE(ApiGetFullDesc(db(), line->Data.DescOffset, stored));
  // The break typed in the editor is stored as CR LF.
  EXPECT_EQ(stored, "first line\r\nsecond line");

  // It survives a reload of the list.
  files().LoadFileList("ReadMe.doc");
  onNextDialog<TFormDescription>([](TFormDescription& dialog) {
    // After the reload, the editor shows the stored description again with its break as a single
    // newline.
    EXPECT_EQ(dialog.MemoDesc->toPlainText().toStdString(), "first line\nsecond line");
    dialog.reject();
  });
  window().EditDescription();

  files().moveToLine(lineNamed(".."));
  recorder().clear();
  goToPath("\\Docs");
  files().moveToLine(lineNamed(".."));
  window().EditDescription();
  ASSERT_EQ(recorder().boxes.size(), 1U);
  // A ".." line cannot carry a description, so the command shows this box instead of opening the
  // editor.
  EXPECT_EQ(recorder().boxes[0].text, "Reference to the parent folder cannot have a description.");
}

TEST_F(FilePanelTest, HintShowsOnRestAndHidesOnMove) {
  clickDisk(0);
  goToPath("\\");
  QPoint cursor;
  qint64 now = 1000;
  // The panel's pointer position and tick count are replaced by test values, so a rest is
  // simulated by moving the cursor and advancing the clock, with no real waiting.
  files().hintRest().cursorPosition = [&cursor] { return cursor; };
  files().hintRest().tickCount = [&now] { return now; };
  const auto rest = [&](QPoint at) {
    cursor = at;
    QTest::mouseMove(files().viewport(), at);
    // Each rest advances the clock by 101 ticks before the timer tick checks it.
    now += 101;
    files().TimerUpdate();
  };
  const int32_t old = lineNamed("old.txt");
  const int rows = files().rowCount();
  // In the brief display a line sits in column old / rows, at row old % rows.
  const QPoint over = files().cellRect(old / rows, old % rows).center();
  // Brief display: a file without description shows its name, size and date.
  rest(over);
  ASSERT_TRUE(files().hintVisible());
  EXPECT_EQ(files().hintLines().front().toStdString(), "old.txt");
  EXPECT_EQ(files().hintLines().size(), 3);
  // The hint bubble's body must lie wholly inside the viewport.
  EXPECT_TRUE(files().viewport()->rect().contains(files().hintShape().body));
  saveScreenshot(&window(), "description-hint");

  cursor = over + QPoint(1, 0);
  QTest::mouseMove(files().viewport(), cursor);
  EXPECT_FALSE(files().hintVisible()) << "a move of one pixel hides it";

  window().SetBriefMode(false);
  // In the detailed display a line's row is one below its index, under the header.
  rest(files().cellRect(0, lineNamed("old.txt") + 1).center());
  EXPECT_FALSE(files().hintVisible()) << "detailed display: no description, no bubble";
  rest(files().cellRect(0, lineNamed("ReadMe.doc") + 1).center());
  ASSERT_TRUE(files().hintVisible());
  EXPECT_EQ(files().hintLines().join(" ").toStdString(), "the words that stay");
  QTest::keyClick(&files(), Qt::Key_Down);
  EXPECT_FALSE(files().hintVisible()) << "a key hides it";

  // The description editor opened from the menu, not by a key of the panel, hides it too: the
  // bubble would cover the editor and then show the text as it stood before.
  files().moveToLine(lineNamed("ReadMe.doc"));
  // The pointer is shifted two pixels so it has moved since the key press hid the hint; the hint
  // shows again only after a move.
  rest(files().cellRect(0, lineNamed("ReadMe.doc") + 1).center() + QPoint(2, 0));
  ASSERT_TRUE(files().hintVisible());
  bool shownWithEditor = true;
  onNextDialog<TFormDescription>([&](TFormDescription& dialog) {
    // Read while the editor is still open, which is the moment the bubble must already be gone.
    shownWithEditor = files().hintVisible();
    dialog.reject();
  });
  window().EditDescription();
  EXPECT_FALSE(shownWithEditor);
  files().TimerUpdate();
  // The timer tick with the pointer unmoved does not bring the bubble back.
  EXPECT_FALSE(files().hintVisible()) << "not again until the mouse moves";
}

}  // namespace
}  // namespace vellomar::test
