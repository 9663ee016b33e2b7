/*
 * Helpers behind the bench's rows. Some build inputs, like the flat folder of sparse, dated files.
 * Some do the engine-only halves: loading a folder, opening a catalogue, walking its tree, walking
 * an export. Others do the same work through the program's windows: opening and painting the
 * database window, scanning and rescanning from it, exporting through a template and printing to
 * PDF. Every function returns a count, such as files, folders, disks or pages, for the row to
 * record. The window functions need the application from makeWidgetApplication, which
 * makeProgramSettings also creates, and run on Qt's offscreen platform.
 */
#include "bench/BenchPanels.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "bench/BenchEngine.h"
#include "bench/SplitMix.h"
#include "engine/api/UApi.h"
#include "engine/api/UApiSearch.h"
#include "export/UExport.h"
#include "export/UExportWalk.h"
#include "foundation/UIniFile.h"
#include "ui/dbase/FDBase.h"
#include "ui/dbase/FTreePanel.h"
#include "ui/panels/UFileLines.h"
#include "ui/print/UCatalogPrint.h"
#include "ui/scan/FScanFolder.h"
#include "ui/settings/FSettings.h"
#include "ui/settings/USettingsGlobals.h"

namespace vellomar {

// A fixed seed gives the same names, sizes and dates on every invocation.
void writeFlatFolder(const std::string& dir, int n) {
  std::filesystem::create_directories(dir);
  static const char* const kExtensions[] = {".txt", ".jpg", ".doc", ".mp3",
                                            ".zip", ".c",   "",     ".iso"};
  SplitMix random(7);
  for (int i = 0; i < n; ++i) {
    char name[64];
    // A letter, seven random digits, "_", the index and an extension, e.g. "b0012345_17.jpg". The
    // index keeps each name distinct.
    std::snprintf(name, sizeof name, "%s/%c%07llu_%d%s", dir.c_str(),
                  static_cast<char>('a' + random.next() % 26),
                  static_cast<unsigned long long>(random.next() % 10000000), i,
                  kExtensions[random.next() % std::size(kExtensions)]);
    // O_TRUNC empties a file left by an earlier, partial write.
    const int fd = ::open(name, O_CREAT | O_WRONLY | O_TRUNC, 0644);
    if (fd < 0) throw std::runtime_error(std::string("cannot write ") + name);
    // Sparse sizes up to 4 GiB, so a tenth or so lies above the signed 32-bit range.
    const off_t size = static_cast<off_t>(random.next() % 4'000'000'000ULL);
    // ftruncate makes a sparse file, so large sizes use no data blocks.
    const bool sized = ::ftruncate(fd, size) == 0;
    // Dates from 1985 to 2060.
    const timespec when{static_cast<time_t>(473'000'000 + random.next() % 2'400'000'000ULL), 0};
    const timespec times[2] = {when, when};
    const bool dated = ::futimens(fd, times) == 0;
    ::close(fd);
    // Both steps are checked only after the descriptor is closed, so a failure does not leak it.
    if (!sized || !dated) throw std::runtime_error(std::string("cannot size or date ") + name);
  }
}

// Throws when the catalogue has no disk 0.
void goToFirstDisk(BenchDatabase& database) {
  if (!ApiGoToDisk(database.get(), 0)) throw std::runtime_error("no disk to list");
}

// Counts the records ApiFileColAt delivers from the current folder's file collection.
int64_t loadFolderByEngine(BenchDatabase& database) {
  ApiUpdateFileCol(database.get());
  TFileCollection* files = ApiGetFileCol(database.get());
  const int32_t n = ApiFileColCount(files);
  TOneFile line;
  int64_t read = 0;
  for (int32_t i = 0; i < n; ++i) read += ApiFileColAt(files, i, line) ? 1 : 0;
  return read;
}

// criterion is the sort index databaseWindow passes, 0 to 3. The result is the number of lines
// built.
int64_t loadFolderIntoFileList(BenchDatabase& database, uint8_t criterion) {
  ApiUpdateFileCol(database.get());
  TFileLineList lines;
  TDirCollection* forced = nullptr;
  lines.load(ApiGetFileCol(database.get()), criterion, false, ShortString(), forced);
  return lines.count();
}

// The application is created once per process; later calls only set the variable and the handler
// again.
void makeWidgetApplication() {
  static int argc = 1;
  static char name[] = "vellomar_bench";
  static char* argv[] = {name, nullptr};
  // Set before the QApplication is built, which chooses its platform then.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // The offscreen platform says so at every window shown; the table would drown in it.
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
    if (!text.contains(QLatin1String("propagateSizeHints")))
      std::fprintf(stderr, "%s\n", qPrintable(text));
  });
  // argc and argv are static because QApplication keeps referring to them after construction.
  static QApplication* app = new QApplication(argc, argv);
  (void)app;
}

// Shows, paints and destroys one database window at scope end.
void warmUpDatabaseWindow() {
  TFormDBase window(FormSettings);
  window.resize(800, 600);
  window.show();
  window.grab();
}

// Answers the catalogue's disk count.
int64_t openDatabaseByEngine(const std::string& path) {
  BenchDatabase database(path);
  const int64_t disks = ApiGetKeyCount(database.get());
  database.close();
  return disks;
}

// Unlike openWindow, this opens the catalogue before showing the window.
int64_t openDatabaseWindow(const std::string& path) {
  auto* window = new TFormDBase(FormSettings);
  if (!window->OpenDBase(path)) throw std::runtime_error("the window cannot open " + path);
  window->resize(800, 600);
  window->show();
  window->IdleUpdate();
  const int64_t disks = ApiGetKeyCount(window->catalogue().handle());
  window->close();
  delete window;
  return disks;
}

namespace {

// Counts this node when ApiDirColCheck accepts it, plus every folder below it, depth first.
int64_t walkFolders(TDirCollection* node) {
  TOneDir record;
  int64_t folders = ApiDirColCheck(node, record) ? 1 : 0;
  const int32_t n = ApiDirColCount(node);
  for (int32_t i = 0; i < n; ++i) folders += walkFolders(ApiDirColAt(node, i));
  return folders;
}

// The window on the database, shown at the size of a usual screen's child window.
TFormDBase* openWindow(const std::string& path, bool expanded) {
  // ExpandTree is set before OpenDBase, so the tree is loaded expanded.
  auto* window = new TFormDBase(FormSettings);
  window->options().ExpandTree = expanded;
  window->resize(1000, 700);
  window->show();
  if (!window->OpenDBase(path)) throw std::runtime_error("the window cannot open " + path);
  window->IdleUpdate();
  return window;
}

// Paints the window and its three panels once, as the screen would.
void paint(TFormDBase& window) {
  // Pending layout and paint events are handled first, so the grab paints the settled window.
  QCoreApplication::processEvents();
  (void)window.grab();
}

// Callbacks for the engine's export walk that report and do nothing.
void noProgress(bool&) {}
void noEvent() {}

// Answers the rescan's folder dialog with OK, as it opens showing the disk's own folder.
void acceptScanFolderDialog() {
  // An interval of 0 fires on each pass of the event loop until the modal dialog is visible. The
  // timer then stops, is deleted later, and clicks OK.
  auto* timer = new QTimer;
  timer->setInterval(0);
  QObject::connect(timer, &QTimer::timeout, [timer] {
    auto* dialog = qobject_cast<TFormScanFolder*>(QApplication::activeModalWidget());
    if (dialog == nullptr || !dialog->isVisible()) return;
    timer->stop();
    timer->deleteLater();
    dialog->ButtonOK->click();
  });
  timer->start();
}

// The window shows the disk the scan left current, as after a scanning command; answers its
// files.
int64_t shownAfterScan(TFormDBase& window) {
  // Counts the files plus the archive members of the disk the window shows.
  window.IdleUpdate();
  paint(window);
  TDiskInfo info;
  if (!ApiGetDiskInfo(window.catalogue().handle(), info)) throw std::runtime_error("no disk shown");
  return int64_t{info.Files} + info.ArchiveFiles;
}

// Never asks to abort and shows nothing, so printing runs without interaction.
class QuietPrintStatus : public TCatalogPrintStatus {
 public:
  void showWhat(const std::string&) override {}
  bool abortRequested() override { return false; }
  void showProgress(int32_t, int32_t, int32_t) override {}
};

}  // namespace

// A single settings form per process, created after the application. Its configuration folder is a
// new folder under /tmp, made by mkdtemp from the XXXXXX pattern.
void makeProgramSettings() {
  makeWidgetApplication();
  static TFormSettings* settings = [] {
    char folder[] = "/tmp/vellomar-bench-settings-XXXXXX";
    if (::mkdtemp(folder) == nullptr) throw std::runtime_error("no settings folder");
    setConfigFolder(std::string(folder) + "/");
    return new TFormSettings(std::string(folder) + "/Vellomar.INI");
  }();
  (void)settings;
}

// Goes to the current key's disk and counts its folders.
int64_t loadTreeByEngine(const std::string& path) {
  BenchDatabase database(path);
  ShortString name;
  uint16_t flags = 0;
  int32_t index = 0;
  ApiGetCurrentKey(database.get(), name, flags, index);
  if (!ApiGoToDisk(database.get(), index)) throw std::runtime_error("no disk in " + path);
  return walkFolders(ApiGetRootDirCol(database.get()));
}

// Answers the number of items the tree panel holds after the first paint.
int64_t openDatabaseWindowPainted(const std::string& path, bool expanded) {
  TFormDBase* window = openWindow(path, expanded);
  paint(*window);
  return window->treePanel()->itemCount();
}

// Creates an empty catalogue, shows it in a window and scans the folder into it as a new disk.
int64_t scanFromProgram(const std::string& database, const std::string& folder,
                        const std::string& diskName) {
  createDatabase(database);
  TFormDBase* window = openWindow(database, false);
  window->ScanFolderAsDisk(systemPath(folder).str(), diskName, "");
  return shownAfterScan(*window);
}

// The dialog-answering timer is armed before RescanDisk, which opens the modal folder dialog.
int64_t rescanFromProgram(const std::string& database) {
  TFormDBase* window = openWindow(database, false);
  acceptScanFolderDialog();
  window->RescanDisk();
  return shownAfterScan(*window);
}

// The template is read from the Export folder beside the executable. Display settings are applied
// first when a settings form exists.
int64_t exportThroughTemplate(const std::string& database, const std::string& templateName,
                              const std::string& output) {
  BenchDatabase db(database);
  if (!ApiGoToDisk(db.get(), 0)) throw std::runtime_error("no disk in " + database);
  if (FormSettings != nullptr) FormSettings->ApplyDisplayGlobals();
  const std::filesystem::path program = std::filesystem::canonical("/proc/self/exe");
  TDBaseExport e;
  LoadExportFormat(e, (program.parent_path() / "Export" / templateName).string(), db.get());
  if (!e.Valid) throw std::runtime_error("no template " + templateName);
  OpenExportOutput(e, output);
  TExportWalk walk(e, nullptr);
  ApiWalkDisks(db.get(), kPrintScopeWholeDisk, 2, walk);
  CloseExportOutput(e);
  return e.FilesWritten.get();
}

// Walks the whole first disk with no-op callbacks and answers the files the walk counted.
int64_t exportWalkByEngine(const std::string& database) {
  BenchDatabase db(database);
  if (!ApiGoToDisk(db.get(), 0)) throw std::runtime_error("no disk in " + database);
  ApiSetExportCallbacks(db.get(), noProgress, noEvent, noEvent, noEvent, noEvent, noEvent, noEvent,
                        noEvent);
  ApiIterateDisks(db.get(), kPrintScopeWholeDisk, 2);
  ApiResetExportCallbacks(db.get());
  int32_t percent = 0, disks = 0, folders = 0, files = 0;
  ApiGetSearchCounts(db.get(), percent, disks, folders, files);
  return files;
}

// Prints pages 1 to pages of the first disk to a PDF. The answer is the print's page estimate,
// which the note shows as the total.
int64_t printPagesToPdf(const std::string& database, const std::string& pdf, int32_t pages) {
  BenchDatabase db(database);
  if (!ApiGoToDisk(db.get(), 0)) throw std::runtime_error("no disk in " + database);
  TGlobalOptions options;
  if (FormSettings != nullptr) FormSettings->GetOptions(options);
  QPrinter printer;
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(pdf));
  TPrintChoice choice;
  choice.Range = TPrintRange::kPages;
  choice.FromPage = 1;
  choice.ToPage = pages;
  QuietPrintStatus status;
  TCatalogPrint run(db.catalogue(), "one", options, status);
  if (run.run(printer, choice, kPrintScopeWholeDisk) != TPrintResult::kPrinted) {
    throw std::runtime_error("the print of " + database + " failed");
  }
  return run.estimate();
}

}  // namespace vellomar
