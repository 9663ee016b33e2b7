/*
 * Tests the disk print window on a catalogue of two disks, Alpha with two files and Beta with one,
 * with Alpha as the current disk. Each test sets a PDF print target, and the fixture's destructor
 * clears it. form.exec() blocks inside its own event loop, so whenModal answers the scope dialog
 * from a timer that fires within that loop. The tests cover a printed page, a cancel in either
 * dialog and a target that cannot be opened.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "engine/api/UApi.h"
#include "tests/support/CatalogueBuilder.h"
#include "tests/ui/print/PrintedPdf.h"
#include "tests/ui/support/BorrowedCatalogue.h"
#include "tests/ui/support/RecordingServices.h"
#include "tests/ui/support/Screenshots.h"
#include "ui/print/FDiskPrint.h"

namespace vellomar {
namespace {

// Runs act on the first modal dialog of type T once it is up (checked each time events run).
template <typename T>
void whenModal(const std::function<void(T*)>& act) {
  // The timer has no parent and deletes itself through deleteLater once it finds the dialog; it
  // checks every 5 ms.
  auto* timer = new QTimer;
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [timer, act] {
    // Checked on each tick because the dialog exists only inside the blocking exec() of the form.
    if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) {
      // Stopped before act runs, so the events that act processes cannot start it again.
      timer->stop();
      timer->deleteLater();
      act(dialog);
    }
  });
  timer->start();
}

class DiskPrintWindow : public ::testing::Test {
 protected:
  DiskPrintWindow() {
    cat.setFiles(cat.newDisk("Alpha"), {{"a.txt", 10, 0}, {"b.txt", 20, 0}});
    cat.saveDisk();
    cat.setFiles(cat.newDisk("Beta"), {{"c.txt", 30, 0}});
    cat.saveDisk();
    cat.trees = TTreeSlots{};
    EXPECT_TRUE(ApiGoToDiskByName(&cat.handle, "Alpha"));
    test::recorder().clear();
  }
  // Resetting the target keeps a PDF target from reaching the next test.
  ~DiskPrintWindow() override { setPrintTarget(nullptr); }

  test::TempFolder folder;
  testing::TestCatalogue cat;
  // Declared after cat, so it borrows a handle that is already built.
  test::BorrowedCatalogue catalogue{&cat.handle};
};

TEST_F(DiskPrintWindow, ScopeDialogThenPrintToTheChosenTarget) {
  const std::string path = folder.at("disk.pdf");
  setPrintTarget(std::make_unique<test::PdfTarget>(path, TPrintChoice{}));
  TFormDiskPrint form(catalogue.get(), "catalogue", nullptr);
  form.options() = test::printOptions();
  bool offeredSelected = true;
  QString caption;
  whenModal<TFormDiskPrintSelect>([&](TFormDiskPrintSelect* select) {
    caption = select->windowTitle();
    offeredSelected = select->RadioButtonSelectedDisks->isEnabled();
    EXPECT_TRUE(select->RadioButtonActDiskDir->isChecked());
    // The form must stay hidden while the scope is asked.
    EXPECT_FALSE(form.isVisible()) << "no empty progress window behind the question";
    test::saveScreenshot(select, "print-selection");
    QTest::mouseClick(select->RadioButtonActDiskWhole, Qt::LeftButton);
    QTest::mouseClick(select->ButtonOK, Qt::LeftButton);
  });
  EXPECT_EQ(form.exec(), QDialog::Accepted);
  EXPECT_EQ(caption, "Print Selection");
  EXPECT_FALSE(offeredSelected);  // no disk is selected
  EXPECT_EQ(test::pdfPages(path), 1);
  EXPECT_TRUE(test::recorder().boxes.empty());
}

TEST_F(DiskPrintWindow, CancelInEitherDialogPrintsNothing) {
  const std::string path = folder.at("none.pdf");
  // After this call the scope dialog must offer selected disks, as the check after each run
  // expects.
  ApiSelectKey(&cat.handle, true, 1);
  // Cancels the scope dialog first, then accepts it so the printer dialog gets cancelled.
  for (bool cancelScope : {true, false}) {
    setPrintTarget(std::make_unique<test::PdfTarget>(path, TPrintChoice{}, false));
    TFormDiskPrint form(catalogue.get(), "catalogue", nullptr);
    bool offeredSelected = false;
    whenModal<TFormDiskPrintSelect>([&](TFormDiskPrintSelect* select) {
      offeredSelected = select->RadioButtonSelectedDisks->isEnabled();
      QTest::mouseClick(cancelScope ? select->ButtonCancel : select->ButtonOK, Qt::LeftButton);
    });
    EXPECT_EQ(form.exec(), QDialog::Rejected);
    EXPECT_TRUE(offeredSelected);
    // Neither cancel leaves a PDF behind.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path)));
  }
}

TEST_F(DiskPrintWindow, APrinterThatCannotBeOpenedEndsTheRunAsNotPrinted) {
  // The folder missing does not exist, so the PDF file cannot be opened.
  setPrintTarget(std::make_unique<test::PdfTarget>(folder.at("missing/disk.pdf"), TPrintChoice{}));
  TFormDiskPrint form(catalogue.get(), "catalogue", nullptr);
  form.options() = test::printOptions();
  whenModal<TFormDiskPrintSelect>(
      [](TFormDiskPrintSelect* select) { QTest::mouseClick(select->ButtonOK, Qt::LeftButton); });
  // Accepting the scope still ends the run rejected, with one error box.
  EXPECT_EQ(form.exec(), QDialog::Rejected);
  ASSERT_EQ(test::recorder().boxes.size(), 1U);
  EXPECT_EQ(test::recorder().boxes[0].caption, "Error");
}

}  // namespace
}  // namespace vellomar
