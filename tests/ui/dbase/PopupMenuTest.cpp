/*
 * Checks the context menus of a database window's disk, tree and file panels against a small
 * catalogue built in SetUp. Each test opens a copy of that catalogue in a fresh window, read-only
 * when asked, and finds menu actions by object name through item. item refreshes the panel's popup
 * first, so enabled and checked states follow the window's current options. Triggered actions are
 * judged by their effects: the window options, the recorded help contexts and clipboard, and the
 * PDF files written through a print target that each test sets and TearDown clears.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <filesystem>
#include <memory>

#include "engine/api/UApi.h"
#include "foundation/UIniFile.h"
#include "tests/support/CatalogueBuilder.h"
#include "tests/ui/print/PrintedPdf.h"
#include "tests/ui/support/RecordingServices.h"
#include "tests/ui/support/Screenshots.h"
#include "ui/dbase/FDBase.h"
#include "ui/dbase/FDBasePopups.h"
#include "ui/settings/FSettings.h"

namespace vellomar {
namespace {

// A database window over a catalogue of disk "Alpha" with the folders "docs" and "music".
class DBaseWindowPopups : public ::testing::Test {
 protected:
  void SetUp() override {
    test::recorder().clear();
    setConfigFolder(settingsFolder.path());
    settings = std::make_unique<TFormSettings>(settingsFolder.at(kProgramIniName));
    TDirCollection& root = cat.newDisk("Alpha");
    testing::TestCatalogue::addFolder(root, "docs");
    testing::TestCatalogue::addFolder(root, "music");
    cat.saveDisk();
    cat.trees = TTreeSlots{};
  }
  // The target given to setPrintTarget is not tied to a window, so it is reset after every test to
  // keep one test's PDF target from reaching the next.
  void TearDown() override { setPrintTarget(nullptr); }

  // The window opens a copy: the catalogue stays open in the builder.
  std::unique_ptr<TFormDBase> open(bool readOnly = false) {
    // The builder reopens in the wanted mode before its file is copied, and the window is expected
    // to report that mode from the copy alone.
    cat.reopen(readOnly);
    const std::string copy = settingsFolder.at(readOnly ? "readonly.kvd" : "catalogue.kvd");
    // overwrite_existing lets open run more than once with the same mode in one test.
    std::filesystem::copy_file(cat.path(), copy, std::filesystem::copy_options::overwrite_existing);
    auto form = std::make_unique<TFormDBase>(settings.get());
    EXPECT_TRUE(form->OpenDBase(copy));
    // Disk 0 is made current so the disk menu has a current disk, which is the one Copy puts on
    // the clipboard.
    EXPECT_TRUE(ApiGoToDisk(form->catalogue().handle(), 0));
    return form;
  }

  // Gives null when the widget has no panel popup. refresh runs on every lookup, so states follow
  // options changed since the last call.
  static QAction* item(QWidget* panel, const char* name) {
    TPanelPopup* popup = panelPopup(panel);
    if (popup == nullptr) return nullptr;
    popup->refresh();
    return popup->menu()->findChild<QAction*>(name);
  }

  test::TempFolder settingsFolder;
  std::unique_ptr<TFormSettings> settings;
  testing::TestCatalogue cat;
};

TEST_F(DBaseWindowPopups, DiskItemsFollowTheDatabaseBeingWritable) {
  struct Case {
    bool readOnly;
    bool enabled;
  };
  // Writable opens enable delete and rename and read-only opens disable them; copy and the print
  // text are the same in both.
  for (const Case c : {Case{false, true}, Case{true, false}}) {
    std::unique_ptr<TFormDBase> form = open(c.readOnly);
    EXPECT_EQ(form->readOnly(), c.readOnly);
    QWidget* disks = form->DrawGridDisks();
    ASSERT_NE(item(disks, "MenuDeleteDisk"), nullptr);
    EXPECT_EQ(item(disks, "MenuDeleteDisk")->isEnabled(), c.enabled);
    EXPECT_EQ(item(disks, "MenuRenameDisk")->isEnabled(), c.enabled);
    // The current disk is not deleted.
    EXPECT_FALSE(item(disks, "MenuUndeleteDisk")->isEnabled());
    EXPECT_TRUE(item(disks, "MenuCopyDisk")->isEnabled());
    EXPECT_EQ(item(disks, "MenuPrintDisks")->text(), "&Print disks...\tCtrl+P");
  }
}

TEST_F(DBaseWindowPopups, TreeAndFileItemsAreCheckedByTheWindowOptions) {
  std::unique_ptr<TFormDBase> form = open();
  for (bool shown : {false, true}) {
    // Options are changed directly, with no command; only the refresh inside item makes the menu
    // show them.
    form->options().ShowTree = shown;
    EXPECT_EQ(item(form->OutlineTree(), "MenuShowTree")->isChecked(), shown);
  }
  const char* sorts[] = {"MenuSortName", "MenuSortExt", "MenuSortTime", "MenuSortSize"};
  // Criteria 0 to 3 map in order to the four sort items, and exactly one item is checked for each
  // value.
  for (uint8_t criterion = 0; criterion < 4; ++criterion) {
    form->options().SortCrit = criterion;
    for (uint8_t other = 0; other < 4; ++other) {
      EXPECT_EQ(item(form->DrawGridFiles(), sorts[other])->isChecked(), other == criterion);
    }
  }
  for (uint8_t mode : {0, 1}) {
    form->options().DisplayMode = mode;
    EXPECT_EQ(item(form->DrawGridFiles(), "MenuBrief")->isChecked(), mode == 0);
    EXPECT_EQ(item(form->DrawGridFiles(), "MenuDetailed")->isChecked(), mode == 1);
  }
  // The items run the window's commands.
  item(form->DrawGridFiles(), "MenuSortSize")->trigger();
  // The size item is fourth in sorts, so triggering it sets criterion 3.
  EXPECT_EQ(form->options().SortCrit, 3);
  item(form->DrawGridFiles(), "MenuHelpFiles")->trigger();
  item(form->OutlineTree(), "MenuHelpTree")->trigger();
  // The recorder keeps help requests in order: the files item first, then the tree item.
  EXPECT_EQ(test::recorder().helpContexts, (std::vector<int>{170, 160}));
}

TEST_F(DBaseWindowPopups, CopyPutsTheCurrentDiskOnTheClipboard) {
  std::unique_ptr<TFormDBase> form = open();
  form->show();
  item(form->DrawGridDisks(), "MenuCopyDisk")->trigger();
  EXPECT_EQ(test::recorder().clipboard, "Alpha\r\n");
}

TEST_F(DBaseWindowPopups, PrintTreeFromItsPopup) {
  std::unique_ptr<TFormDBase> form = open();
  form->options().Fonts[kPrintFont] = test::printOptions().Fonts[kPrintFont];
  form->options().FontSizes[kPrintFont] = 10;
  const std::string path = settingsFolder.at("tree.pdf");
  auto target = std::make_unique<test::PdfTarget>(path, TPrintChoice{});
  // A raw pointer is kept before ownership moves into setPrintTarget, so the test can still read
  // afterwards whether a selection was offered.
  test::PdfTarget* chosen = target.get();
  setPrintTarget(std::move(target));
  form->show();
  item(form->OutlineTree(), "MenuPrintTree")->trigger();
  EXPECT_TRUE(chosen->offeredSelection);
  EXPECT_EQ(test::pdfPages(path), 1);
  // After printing, the window is enabled again and no message box was raised.
  EXPECT_TRUE(form->isEnabled());
  EXPECT_TRUE(test::recorder().boxes.empty());
}

TEST_F(DBaseWindowPopups, PrintPanelByTheFocusedPanel) {
  std::unique_ptr<TFormDBase> form = open();
  form->options().Fonts[kPrintFont] = test::printOptions().Fonts[kPrintFont];
  form->options().FontSizes[kPrintFont] = 10;
  form->show();
  QApplication::setActiveWindow(form.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  // Parented to the form, so it is deleted with it; it can take focus without being a panel.
  auto* other = new QLineEdit(form.get());  // a control that is no panel
  other->show();
  struct Case {
    QWidget* focus;
    int kind;
    bool prints;
  };
  // Each case gives the focused widget, the kind passed to PrintPanel and whether a PDF must
  // appear. Kind 0 follows the focus and prints nothing from the line edit; kind 2 prints with the
  // line edit focused; kind 7 prints nothing even with the tree focused.
  const Case cases[] = {{form->OutlineTree(), 0, true},
                        {other, 0, false},
                        {other, 2, true},
                        {form->OutlineTree(), 7, false}};
  int n = 0;
  for (const Case& c : cases) {
    // Each case writes a fresh file name, so a file left by an earlier case cannot pass for this
    // one.
    const std::string path = settingsFolder.at("tree" + std::to_string(++n) + ".pdf");
    setPrintTarget(std::make_unique<test::PdfTarget>(path, TPrintChoice{}));
    c.focus->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return c.focus->hasFocus(); })) << n;
    form->PrintPanel(c.kind);
    EXPECT_EQ(std::filesystem::exists(path), c.prints) << n;
  }
}

}  // namespace
}  // namespace vellomar
