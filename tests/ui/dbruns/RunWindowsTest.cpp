/*
 * Tests the windows that run compression, repair, catalogue export through a template and export
 * of a list, each driven through exec() with recording services in place of real message boxes and
 * file dialogs. The fixture clears the recorder and fixes the display before each test, and clears
 * the dialog hook after it. answerDialogs installs a hook that answers the scope dialog by
 * clicking in it, and it queues the file answers that the template dialog and then the output
 * dialog return, in that order. Each test then checks the recorded boxes and file dialogs, the
 * written file and the window's gauge or labels.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <algorithm>
#include <filesystem>

#include "engine/api/UApi.h"
#include "tests/export/ExportCatalogue.h"
#include "tests/support/EnvironmentVariable.h"
#include "tests/support/TempFolder.h"
#include "tests/ui/dbruns/RunCatalogues.h"
#include "tests/ui/support/BorrowedCatalogue.h"
#include "tests/ui/support/RecordingServices.h"
#include "tests/ui/support/Screenshots.h"
#include "ui/common/UPieGauge.h"
#include "ui/dbruns/FDiskExport.h"
#include "ui/dbruns/FFoundExport.h"
#include "ui/dbruns/FReindex.h"
#include "ui/dbruns/FRepair.h"
#include "ui/dbruns/UDialogExec.h"
#include "ui/print/FDiskPrint.h"

namespace vellomar {
namespace {

using vellomar::test::contentOf;

// Joins a template name to the export folder fixed at build time, e.g. "Tab delimited.vefs"
// becomes VELLOMAR_EXPORT_DIR + "/Tab delimited.vefs".
std::string templatePath(const std::string& name) {
  return std::string(VELLOMAR_EXPORT_DIR) + "/" + name;
}

class RunWindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::recorder().clear();
    testing::fixedDisplay();
  }
  // Clearing the hook stops a lambda that captured this fixture from answering the dialogs of a
  // later test.
  void TearDown() override { setDialogExec({}); }

  // Answers the run's own dialogs: the scope dialog with this scope (clicked in the dialog), the
  // template dialog with this template and the output dialog with this file.
  void answerDialogs(int32_t scope, const std::string& templateName, const std::string& output) {
    // Any dialog other than the scope selection is rejected at once, so an unexpected modal dialog
    // ends instead of blocking the test.
    setDialogExec([=, this](QDialog& dialog) -> int {
      auto* select = qobject_cast<TFormDiskPrintSelect*>(&dialog);
      if (select == nullptr) return QDialog::Rejected;
      // The caption, the titles of the shown windows and the enabled state are taken before any
      // click, so a test checks what was on screen while the question was asked.
      scopeCaption_ = select->windowTitle().toStdString();
      shownWhenAsked_ = test::shownWindowTitles();
      selectedEnabled_ = select->RadioButtonSelectedDisks->isEnabled();
      // Scope 1 picks the whole current disk and 2 the selected disks; any other value (0 and 4 in
      // these tests) picks RadioButtonActDiskDir.
      QRadioButton* button = scope == 1   ? select->RadioButtonActDiskWhole
                             : scope == 2 ? select->RadioButtonSelectedDisks
                                          : select->RadioButtonActDiskDir;
      select->show();
      EXPECT_TRUE(QTest::qWaitForWindowExposed(select));
      // The click goes 6 pixels in from the left edge at mid height, a point inside the button.
      QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
      test::saveScreenshot(select, "export-scope");
      QTest::mouseClick(select->ButtonOK, Qt::LeftButton);
      // After OK the dialog's result is what exec() of the scope dialog reports to the run.
      return select->result();
    });
    // The first answer goes to the template dialog and the second to the output dialog; an empty
    // answer is how a test cancels one, as the loop of the template export test does for the
    // output file.
    test::recorder().fileAnswers = {templateName.empty() ? "" : templatePath(templateName), output};
  }

  // Title of the scope dialog as the hook last saw it.
  std::string scopeCaption_;
  std::vector<std::string> shownWhenAsked_;
  bool selectedEnabled_ = false;
  // A fresh temporary folder for each test's catalogues and outputs.
  vellomar::test::TempFolder folder_{"windows"};
};

// One form runs twice: a catalogue with a deleted disk compresses to 100% on a green gauge with no
// box and both live disks kept, then a file that is not a database ends in a single error box.
TEST_F(RunWindowsTest, CompressWindowRunsOnceAndCloses) {
  const std::string data = folder_.file("data.kvd", testing::catalogueBytes({"One", "Two"}));
  TFormReindex form;
  form.Job.Mode = ReindexMode::kCompress;
  form.Job.SourceName = data;
  form.exec();
  EXPECT_EQ(form.windowTitle().toStdString(), "Compressing database");
  EXPECT_EQ(form.Gauge->Progress(), 100);
  EXPECT_EQ(form.Gauge->color(), QColor(0, 128, 0));
  EXPECT_TRUE(test::recorder().boxes.empty());
  EXPECT_EQ(testing::diskNamesOf(data), (std::vector<std::string>{"One", "Two"}));
  test::saveScreenshot(&form, "compress-progress");

  // Plain text in place of a catalogue, so the second run must fail.
  const std::string text = folder_.file("text.kvd", "no database");
  form.Job.SourceName = text;
  form.exec();
  ASSERT_EQ(test::recorder().boxes.size(), 1u);
  EXPECT_EQ(test::recorder().boxes[0].caption, "Compression was not successful");
  EXPECT_EQ(test::recorder().boxes[0].icon, BoxIcon::kError);
}

// Three runs of one form: a whole catalogue, the same bytes less their last byte, and a target
// that is the source itself.
TEST_F(RunWindowsTest, RepairWindow) {
  const std::string source = folder_.file("old.kvd", testing::catalogueBytes({"One"}));
  TFormRepair form;
  form.SourceName = source;
  form.TargetName = folder_.at("new.kvd");
  form.exec();
  EXPECT_EQ(form.windowTitle().toStdString(), "Repairing Database");
  EXPECT_EQ(form.Gauge->color(), QColor(128, 0, 0));
  // The closing box tells what the repair kept.
  ASSERT_EQ(test::recorder().boxes.size(), 1u);
  EXPECT_EQ(test::recorder().boxes[0].caption, "Database Repair");
  EXPECT_EQ(test::recorder().boxes[0].icon, BoxIcon::kInformation);
  EXPECT_NE(test::recorder().boxes[0].text.find("Recovered: 1 disk, "), std::string::npos);
  // Each recorded box keeps the windows shown when it opened; a count of zero shows the progress
  // window was hidden first.
  EXPECT_EQ(std::ranges::count(test::recorder().boxes[0].windowsShown, "Repairing Database"), 0)
      << "the progress window has gone before the box";
  EXPECT_EQ(testing::diskNamesOf(form.TargetName), std::vector<std::string>{"One"});
  test::saveScreenshot(&form, "repair-progress");

  // The file cut inside its last description block: the box names the disk that lost it.
  std::string cut = contentOf(source);
  // Dropping the final byte leaves the last block short.
  cut.pop_back();
  // Cleared so the next run's box is the only one recorded.
  test::recorder().clear();
  form.SourceName = folder_.file("cut.kvd", cut);
  form.TargetName = folder_.at("from-cut.kvd");
  form.exec();
  ASSERT_EQ(test::recorder().boxes.size(), 1u);
  EXPECT_EQ(test::recorder().boxes[0].icon, BoxIcon::kExclamation);
  EXPECT_NE(test::recorder().boxes[0].text.find("Disks that lost data: \"One\"."),
            std::string::npos)
      << test::recorder().boxes[0].text;

  test::recorder().clear();
  form.SourceName = source;
  // Writing the repair onto its own source must end in an error box.
  form.TargetName = source;
  form.exec();
  ASSERT_EQ(test::recorder().boxes.size(), 1u);
  EXPECT_EQ(test::recorder().boxes[0].caption, "Database Repair");
  EXPECT_EQ(test::recorder().boxes[0].icon, BoxIcon::kError);
}

TEST_F(RunWindowsTest, DatabaseExportThroughATemplate) {
  testing::ExportCatalogue fixture;
  ASSERT_TRUE(ApiGoToDiskByName(fixture.handle(), "Alpha"));
  ASSERT_TRUE(ApiGoToPath(fixture.handle(), "\\docs"));
  // The form reads the fixture's catalogue through this borrowed wrapper; ApiGoToPath above makes
  // \docs the current folder.
  test::BorrowedCatalogue catalogue(fixture.handle());

  // The file of a first export starts in the user's documents, or in the home folder while
  // there is no such folder, never in one that does not exist (a file dialog would open the
  // templates' folder instead). A cancelled export leaves it a first one.
  const std::string home = folder_.at("home");
  std::filesystem::create_directory(home);
  // HOME points into the temporary folder and XDG_CONFIG_HOME to a folder of its own, so nothing
  // in the machine's own settings decides the documents folder.
  const test::EnvironmentVariable homeVariable("HOME", home.c_str());
  const test::EnvironmentVariable userDirs("XDG_CONFIG_HOME", folder_.at("config").c_str());
  // On the first pass only home exists, so the output dialog must open there; the second pass
  // creates Documents and it must open there instead, which holds only because the first cancelled
  // run left the export a first one.
  for (const std::string& documents : {home, home + "/Documents"}) {
    std::filesystem::create_directory(documents);
    test::recorder().clear();
    answerDialogs(1, "HTML Detailed.vefd", "");
    TFormDiskExport cancelled(nullptr);
    cancelled.Catalogue = &catalogue.get();
    cancelled.exec();
    // Two dialogs each time: the template, then the output file that the empty answer cancels.
    ASSERT_EQ(test::recorder().fileDialogs.size(), 2u);
    EXPECT_EQ(test::recorder().fileDialogs[1].folder, documents);
  }

  test::recorder().clear();
  const std::string output = folder_.at("alpha.htm");
  answerDialogs(1, "HTML Detailed.vefd", output);
  TFormDiskExport form(nullptr);
  form.Catalogue = &catalogue.get();
  EXPECT_EQ(form.exec(), QDialog::Accepted);
  EXPECT_TRUE(test::recorder().boxes.empty());
  EXPECT_EQ(scopeCaption_, "Items To Be Exported");
  // No disk is selected in the fixture, so that radio button is disabled.
  EXPECT_FALSE(selectedEnabled_) << "no disk is selected";
  EXPECT_EQ(std::ranges::count(shownWhenAsked_, "Export Database To Text Format"), 0)
      << "no empty progress window behind the question";
  const auto& offered = test::recorder().fileDialogs;
  ASSERT_EQ(offered.size(), 2u);
  EXPECT_EQ(offered[0].title, "Select Export Format");
  EXPECT_EQ(offered[0].filter, "Export Format for Database (*.vefd);;All files (*)");
  // The template dialog opens in the export templates folder, not in the documents.
  EXPECT_TRUE(offered[0].folder.ends_with("/Export"));
  EXPECT_EQ(offered[1].title, "Save Exported Data To File");
  EXPECT_EQ(offered[1].folder, home + "/Documents")
      << "the user's documents, not the templates, on the first export";
  EXPECT_EQ(offered[1].filter, "HTML pages (*.htm *.html);;All files (*)");
  EXPECT_EQ(offered[1].defaultSuffix, "htm");
  EXPECT_TRUE(offered[1].overwritePrompt);
  const std::string html = contentOf(output);
  EXPECT_NE(html.find("<h2>Disk Alpha</h2>"), std::string::npos);
  EXPECT_EQ(html.find("Disk Beta"), std::string::npos) << "the current disk only";
  // Scope 1 exports the whole disk, so files outside the current \docs folder appear too.
  EXPECT_NE(html.find("readme.txt"), std::string::npos) << "the whole disk, not its folder";
  EXPECT_TRUE(html.ends_with("</html>\r\n"));
  EXPECT_TRUE(form.LabelWhatDoing->text().startsWith("Processed 8 files, written "))
      << form.LabelWhatDoing->text().toStdString();
  test::saveScreenshot(&form, "disk-export-progress");
}

TEST_F(RunWindowsTest, ATemplateWithoutItsMarkerExportsNothing) {
  testing::ExportCatalogue fixture;
  const std::string output = folder_.at("out.txt");
  // A file with tags but without the template marker that the export checks for.
  const std::string notATemplate = folder_.file("plain.vefd", "<<on file>>\n<<filename>>\n");
  answerDialogs(4, "", output);
  // Replaces the queued answers so the template dialog returns this file rather than a path joined
  // to the export folder.
  test::recorder().fileAnswers = {notATemplate, output};
  TFormDiskExport form(nullptr);
  test::BorrowedCatalogue catalogue(fixture.handle());
  form.Catalogue = &catalogue.get();
  // The run is rejected with one error box and creates no output file.
  EXPECT_EQ(form.exec(), QDialog::Rejected);
  ASSERT_EQ(test::recorder().boxes.size(), 1u);
  EXPECT_EQ(test::recorder().boxes[0].caption, "Error");
  EXPECT_EQ(test::recorder().boxes[0].text,
            "This file does not contain valid data for Vellomar export.");
  EXPECT_FALSE(std::filesystem::exists(output));
}

// A list of three free-space lines, the middle one selected.
struct FreeSpaceList {
  ExportListLine operator()(int32_t i) const {
    static const std::string names[] = {"Alpha", "Beta", "Gamma"};
    return {{}, names[i], {}, 1000 * (i + 1), 100 * (i + 1), i == 1};
  }
};

// Yes writes only the selected Beta line, No writes all three, and Cancel writes no file; both
// written cases start with the same header line.
TEST_F(RunWindowsTest, ListExportAsksAboutTheSelectedLines) {
  const struct {
    BoxResult answer;
    const char* written;
  } cases[] = {
      {BoxResult::kYes, "Disk\tSize\tFree\tFree %\r\nBeta\t1.95 MB\t200.0 kB\t10%\r\n"},
      {BoxResult::kNo,
       "Disk\tSize\tFree\tFree %\r\nAlpha\t1,000.0 kB\t100.0 kB\t10%\r\n"
       "Beta\t1.95 MB\t200.0 kB\t10%\r\nGamma\t2.93 MB\t300.0 kB\t10%\r\n"},
      {BoxResult::kCancel, nullptr},
  };
  for (const auto& c : cases) {
    test::recorder().clear();
    // The recorder gives this queued answer to the question box about the selected lines.
    test::recorder().answers.push_back(c.answer);
    const std::string output = folder_.at("space.txt");
    // Removed first so a file left by an earlier case cannot pass the Cancel case.
    std::filesystem::remove(output);
    answerDialogs(0, "Tab delimited.vefs", output);
    TFormFoundExport form(nullptr);
    form.Kind = ExportListKind::kFreeSpace;
    form.DBaseFileName = "/data/disks.kvd";
    form.LineCount = 3;
    form.LineAt = FreeSpaceList();
    form.exec();
    ASSERT_EQ(test::recorder().boxes.size(), 1u);
    EXPECT_EQ(test::recorder().boxes[0].caption, "Group of items is selected.");
    EXPECT_EQ(test::recorder().boxes[0].buttons, BoxButtons::kYesNoCancel);
    if (c.written == nullptr) {
      EXPECT_FALSE(std::filesystem::exists(output));
    } else {
      EXPECT_EQ(contentOf(output), c.written);
    }
  }
}

TEST_F(RunWindowsTest, ListExportCancelledStillEndsTheFile) {
  const std::string output = folder_.at("found.txt");
  answerDialogs(0, "Table in HTML.veff", output);
  testing::ExportCatalogue fixture;
  TOneFile entry;
  entry.Name = "a.txt";
  TFormFoundExport form(nullptr);
  form.Kind = ExportListKind::kFoundFiles;
  test::BorrowedCatalogue catalogue(fixture.handle());
  form.Catalogue = &catalogue.get();
  form.DBaseFileName = "/data/disks.kvd";
  form.LineCount = 500;
  // The first 500 calls look for selected lines; then the export asks for lines 0, 1, 2.
  int calls = 0;
  form.LineAt = [&](int32_t) {
    if (++calls == 500 + 3) form.requestCancel();
    return ExportListLine{entry, "Disk", "\\", 0, 0, false};
  };
  form.exec();
  EXPECT_TRUE(test::recorder().boxes.empty()) << "nothing selected: no question";
  const std::string html = contentOf(output);
  // Even a cancelled export closes the HTML page.
  EXPECT_TRUE(html.ends_with("</html>\r\n"));
  // Rows are counted by their "<td>a.txt" cells.
  size_t rows = 0;
  for (size_t at = html.find("<td>a.txt"); at != std::string::npos;
       at = html.find("<td>a.txt", at + 1)) {
    ++rows;
  }
  EXPECT_EQ(rows, 3u) << "the loop stopped after the line that cancelled";
  test::saveScreenshot(&form, "list-export-progress");
}

}  // namespace
}  // namespace vellomar
