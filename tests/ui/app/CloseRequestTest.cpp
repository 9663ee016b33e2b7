// A close request (SIGTERM through the program's own signal path, the frame's close, File >
// Exit) that arrives while a run or a modal box is on the stack waits for it: the run stops at
// its next callback, the box closes as Escape closes it, then the windows close in order; a
// question on a window's way to its close keeps the user's work, and the program always ends.
// Run under the sanitizer build, a window freed beneath the work is a report.
#include <signal.h>

#include <QCloseEvent>
#include <QDialog>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <optional>

#include "tests/support/CatalogueView.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/ui/scan/ScanningWindow.h"
#include "ui/app/UQuitSignal.h"
#include "ui/common/UCloseRequest.h"
#include "ui/common/UIdleLoop.h"
#include "ui/dialogs/FDescription.h"

namespace vellomar {
namespace {

using test::recorder;

// The desktop's boxes, shown for real and modal. The first one runs the test's action from
// inside its own loop.
class ModalBoxes : public MessageService {
 public:
  explicit ModalBoxes(std::function<void()> onFirstBox) : onFirstBox_(std::move(onFirstBox)) {}

  BoxResult show(std::string_view caption, std::string_view text, BoxIcon icon,
                 BoxButtons buttons) override {
    recorder().boxes.push_back({std::string(caption), std::string(text), icon, buttons, {}});
    if (onFirstBox_) QTimer::singleShot(0, std::exchange(onFirstBox_, {}));
    return desktop_->show(caption, text, icon, buttons);
  }

 private:
  std::function<void()> onFirstBox_;
  std::unique_ptr<MessageService> desktop_ = makeDesktopMessages();
};

// The user at the desk: closes the box in front once the time has passed, if one still stands.
class BoxUser {
 public:
  BoxUser() {
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      if (QWidget* box = QApplication::activeModalWidget()) {
        answered_ = true;
        box->close();
      }
    });
  }
  void answerAfter(int ms) { timer_.start(ms); }
  bool answered() const { return answered_; }

 private:
  QTimer timer_;
  bool answered_ = false;
};

enum class Request { kSignal, kFrameClose, kExit };

// The main window with its catalogue, the quit signal and the desktop's boxes at hand.
class ClosingWindowTest : public test::ScanningWindowTest {
 protected:
  void TearDown() override {
    test::installRecordingServices();
    ScanningWindowTest::TearDown();
  }

  // The frame as main() makes it: SIGTERM ends the program through the quit signal.
  void watchQuitSignal() {
    QObject::connect(&quit_, &QuitSignal::quitRequested, main_.get(),
                     [frame = main_.get()] { CloseRequest::endProgram(frame); });
  }
  void send(Request request) {
    switch (request) {
      case Request::kSignal:
        ::raise(SIGTERM);
        break;
      case Request::kFrameClose:
        main_->close();
        break;
      case Request::kExit:
        main_->menuAction(Command::Exit)->trigger();
        break;
    }
  }
  static void showModalBoxes(std::function<void()> onFirstBox) {
    Services boxes;
    boxes.messages = std::make_unique<ModalBoxes>(std::move(onFirstBox));
    installServices(std::move(boxes));
  }
  bool frameClosed() {
    return QTest::qWaitFor([&] { return !main_->isVisible(); }, 20000);
  }
  // The disks of the catalogue as a fresh open finds them.
  int32_t savedDisks(const std::string& path) {
    TDBase* handle = nullptr;
    ShortString message;
    EXPECT_TRUE(ApiOpenDBase(ShortString(path), false, handle, message)) << message.str();
    const int32_t count = ApiGetKeyCount(handle);
    ApiCloseDBase(handle, false);
    return count;
  }

  QuitSignal quit_;
};

class CloseRequestTest : public ClosingWindowTest, public ::testing::WithParamInterface<Request> {};

// The database window's scan runs over a folder large enough to meet many callbacks; the
// request comes from inside one of them, while the engine walks the tree that the window's
// close would free.
TEST_P(CloseRequestTest, DuringAScanStopsItAndKeepsWhatWasSaved) {
  openMainWindow();
  watchQuitSignal();
  const std::string path = config_.at("disks.kvd");
  db_->ScanFolderAsDisk("H:\\", "Disc", "");
  ASSERT_EQ(diskNames(), (std::vector<std::string>{"Disc"}));
  for (int folder = 0; folder < 100; ++folder)
    for (int file = 0; file < 200; ++file)
      disk_.file("many/" + std::to_string(folder) + "/" + std::to_string(file) + ".txt", "x");

  bool sentWhileBusy = false;
  bool arrivedWhileBusy = false;
  QObject::connect(&quit_, &QuitSignal::quitRequested,
                   [&] { arrivedWhileBusy = IdleLoop::engineBusy(); });
  QTimer watch;
  watch.setInterval(1);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (!IdleLoop::engineBusy()) return;
    watch.stop();
    sentWhileBusy = true;
    send(GetParam());
  });
  watch.start();
  answerScanFolder(disk_.at("many"), "Many");
  run(Command::ScanFolder);
  ASSERT_TRUE(frameClosed());
  EXPECT_TRUE(sentWhileBusy);
  if (GetParam() == Request::kSignal) {
    EXPECT_TRUE(arrivedWhileBusy);
  }
  EXPECT_TRUE(QTest::qWaitFor([&] { return db_.isNull(); }));
  EXPECT_EQ(savedDisks(path), 1) << "the cut scan saved nothing, the first disk stays";
}

// "No file found." is up over the search run of the command line's /f: when the request comes.
TEST_P(CloseRequestTest, UnderTheBoxOfASearchRunClosesTheBoxThenTheWindows) {
  openMainWindow();
  db_->ScanFolderAsDisk("H:\\", "Disc", "");
  const std::string path = config_.at("disks.kvd");
  main_.reset();
  main_ = std::make_unique<TMainForm>(QStringList{QString::fromStdString(path), "/f:zzzqqq"});
  main_->show();
  watchQuitSignal();
  recorder().clear();
  showModalBoxes([&] { send(GetParam()); });
  main_->idleLoop().runIdlePass();
  ASSERT_TRUE(frameClosed());
  ASSERT_EQ(recorder().boxes.size(), 1u);
  EXPECT_EQ(recorder().boxes[0].text, "No file found.");
  EXPECT_TRUE(main_->mdiArea()->subWindowList().isEmpty() ||
              QTest::qWaitFor([&] { return main_->mdiArea()->subWindowList().isEmpty(); }));
  EXPECT_EQ(savedDisks(path), 1);
}

INSTANTIATE_TEST_SUITE_P(Requests, CloseRequestTest,
                         ::testing::Values(Request::kSignal, Request::kFrameClose, Request::kExit));

// The start-up box about a catalogue that cannot be opened gives way to SIGTERM: the program
// ends instead of waiting for the box.
TEST_F(CloseRequestTest, SignalUnderTheStartupBoxEndsTheProgram) {
  const std::string path = config_.file("not-a-catalogue.kvd", "text");
  main_ = std::make_unique<TMainForm>(QStringList{QString::fromStdString(path)});
  main_->show();
  watchQuitSignal();
  showModalBoxes([&] { send(Request::kSignal); });
  // A box that nothing closes would hold the test: it fails instead.
  BoxUser guard;
  guard.answerAfter(10000);
  main_->idleLoop().runIdlePass();
  EXPECT_FALSE(guard.answered());
  ASSERT_TRUE(frameClosed());
  ASSERT_EQ(recorder().boxes.size(), 1u);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// A window whose close reports a failure, as a database window does when its catalogue cannot
// be written at the close.
class FailingCloseWindow : public QMdiSubWindow {
 protected:
  void closeEvent(QCloseEvent* event) override {
    services().messages->show("Error", "The catalogue cannot be written.", BoxIcon::kError);
    QMdiSubWindow::closeEvent(event);
  }
};

struct BoxAtTheClose {
  Request request;
  bool boxWaitsForTheUser;

  friend void PrintTo(const BoxAtTheClose& c, std::ostream* out) {
    *out << "request " << static_cast<int>(c.request);
  }
};

class BoxAtTheCloseTest : public ClosingWindowTest,
                          public ::testing::WithParamInterface<BoxAtTheClose> {};

// With nothing on the stack, the user's own close shows the box until it is answered; a signal
// to end does not wait for a user who may not be there.
TEST_P(BoxAtTheCloseTest, WaitsForTheUserOnlyAtTheirOwnClose) {
  openMainWindow();
  watchQuitSignal();
  auto* failing = new FailingCloseWindow;
  main_->mdiArea()->addSubWindow(failing);
  failing->show();
  recorder().clear();
  // The user answers after ten retries of a request.
  BoxUser user;
  showModalBoxes([&] { user.answerAfter(10 * CloseRequest::kRetryMs); });
  send(GetParam().request);
  ASSERT_TRUE(frameClosed());
  ASSERT_EQ(recorder().boxes.size(), 1u);
  EXPECT_EQ(user.answered(), GetParam().boxWaitsForTheUser);
}

INSTANTIATE_TEST_SUITE_P(Requests, BoxAtTheCloseTest,
                         ::testing::Values(BoxAtTheClose{Request::kSignal, false},
                                           BoxAtTheClose{Request::kFrameClose, true},
                                           BoxAtTheClose{Request::kExit, true}));

// What the user had done in the description editor when the session ended, and what the
// catalogue holds for the file after the program has ended.
struct DescriptionAtTheEnd {
  const char* name;
  const char* typed;   // typed over the memo's text, empty for nothing
  bool askedFirst;     // Esc pressed: the question is up when the signal comes
  bool catalogueFull;  // the catalogue's file cannot grow
  const char* stored;  // the file's description afterwards
  std::vector<std::string> boxes;

  friend void PrintTo(const DescriptionAtTheEnd& c, std::ostream* out) { *out << c.name; }
};

class EndWithDescriptionTest : public ClosingWindowTest,
                               public ::testing::WithParamInterface<DescriptionAtTheEnd> {
 protected:
  // The description of a file of the disk as a fresh open of the catalogue shows it.
  static std::string storedDescription(const std::string& path, const std::string& file) {
    const testing::CatalogueView view = testing::viewCatalogue(path);
    EXPECT_TRUE(view.Opened) << view.Error;
    EXPECT_EQ(view.Damage, 0);
    for (const testing::DiskView& disk : view.Disks)
      for (const std::string& line : disk.Lines)
        if (line.starts_with("F ") && line.find("/" + file + " ") != std::string::npos) {
          const size_t bar = line.find('|');
          return bar == std::string::npos ? "" : line.substr(bar + 1, line.size() - bar - 2);
        }
    ADD_FAILURE() << file << " is not in the catalogue";
    return {};
  }
};

// A signal is not the user's answer: the typed text is saved as Yes saves it, no question is
// answered Cancel for the user, and the program ends, also where the catalogue cannot take
// the text.
TEST_P(EndWithDescriptionTest, EndsTheProgramKeepingTheTypedText) {
  const DescriptionAtTheEnd& c = GetParam();
  openMainWindow();
  watchQuitSignal();
  const std::string path = config_.at("disks.kvd");
  db_->ScanFolderAsDisk("H:\\", "Disc", "");
  const std::vector<std::string> names = fileNames();
  const auto file = std::find(names.begin(), names.end(), "a.txt");
  ASSERT_NE(file, names.end());
  db_->filePanel()->moveToLine(static_cast<int32_t>(file - names.begin()));
  recorder().clear();

  std::optional<test::FileSizeLimit> full;
  // Only the description's save meets the full disk: from its box on, the settings written at
  // the end may grow their files.
  showModalBoxes([&] {
    if (c.askedFirst) ::raise(SIGTERM);
    full.reset();
  });
  test::onNextDialog<TFormDescription>([&](TFormDescription& editor) {
    editor.MemoDesc->selectAll();
    QTest::keyClicks(editor.MemoDesc, QString::fromUtf8(c.typed));
    if (c.catalogueFull) full.emplace(std::filesystem::file_size(path));
    if (c.askedFirst)
      QTest::keyClick(editor.MemoDesc, Qt::Key_Escape);
    else
      ::raise(SIGTERM);
  });
  main_->runCommand(Command::DirDescr);
  ASSERT_TRUE(frameClosed());
  full.reset();
  std::vector<std::string> shown;
  for (const test::RecordedBox& box : recorder().boxes) shown.push_back(box.text);
  EXPECT_EQ(shown, c.boxes);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_EQ(storedDescription(path, "a.txt"), c.stored);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EndWithDescriptionTest,
    ::testing::Values(
        DescriptionAtTheEnd{"TypedTextInFront", "typed words", false, false, "typed words", {}},
        DescriptionAtTheEnd{"QuestionUp",
                            "typed words",
                            true,
                            false,
                            "typed words",
                            {"Description text was modified. Save?"}},
        DescriptionAtTheEnd{"NothingTyped", "", false, false, "alpha", {}},
        DescriptionAtTheEnd{"CatalogueFull",
                            "typed words",
                            false,
                            true,
                            "alpha",
                            {"Critical error.\nFile writing error."}}),
    [](const ::testing::TestParamInfo<DescriptionAtTheEnd>& info) { return info.param.name; });

}  // namespace
}  // namespace vellomar
