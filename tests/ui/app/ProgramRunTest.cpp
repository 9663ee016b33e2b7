#include <gtest/gtest.h>
#include <signal.h>

#include <QFileSystemWatcher>
#include <QProcess>
#include <QSignalSpy>
#include <filesystem>

#include "engine/api/UApi.h"
#include "foundation/UIniFile.h"
#include "platform/PDrives.h"
#include "tests/platform/ScratchMount.h"
#include "tests/support/DiskNames.h"
#include "tests/support/TempFolder.h"

namespace vellomar {
namespace {

namespace fs = std::filesystem;

bool holdsTempFolder(const std::string& folder) {
  for (const fs::directory_entry& e : fs::directory_iterator(folder))
    if (e.path().filename().string().starts_with("VellomarTemp-")) return true;
  return false;
}

// The program as the desktop starts it, in a folder of the test, offscreen.
class ProgramRun : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::copy_file(VELLOMAR_PROGRAM, program_);
    fs::create_directories(tmp_);
  }
  // Started; returns once its first idle pass has made the temporary folder.
  void start(const QStringList& arguments) {
    QFileSystemWatcher watcher({QString::fromStdString(tmp_)});
    QSignalSpy changed(&watcher, &QFileSystemWatcher::directoryChanged);
    launch(arguments);
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    ASSERT_TRUE(process_.waitForStarted());
    while (!holdsTempFolder(tmp_)) ASSERT_TRUE(changed.wait(60000)) << "no start-up seen";
  }
  void launch(const QStringList& arguments) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("TMPDIR", QString::fromStdString(tmp_));
    environment.insert("HOME", QString::fromStdString(folder_.path()));
    process_.setProcessEnvironment(environment);
    process_.start(QString::fromStdString(program_), arguments);
  }
  // SIGTERM, as the session's end sends it: the program closes as at any exit.
  void endSession() {
    ::kill(static_cast<pid_t>(process_.processId()), SIGTERM);
    ASSERT_TRUE(process_.waitForFinished(60000));
    EXPECT_EQ(process_.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process_.exitCode(), 0);
    EXPECT_FALSE(holdsTempFolder(tmp_));
  }

  test::TempFolder folder_;
  const std::string program_ = folder_.at("Vellomar");
  const std::string tmp_ = folder_.at("tmp");
  QProcess process_;
};

// The program starts, makes its temporary folder on the first idle pass, and on SIGTERM (the
// session ending) closes as at any exit: settings and recent files written, folder removed.
TEST_F(ProgramRun, StartsAndQuitsOnTheSessionsEnd) {
  start({});
  endSession();
  const IniFile ini = IniFile::load(folder_.at("Vellomar.INI"));
  EXPECT_TRUE(ini.value("Application", "Width").has_value());
  EXPECT_TRUE(ini.value("Application", "MDIChildHeader1").has_value());
  EXPECT_NE(IniFile::load(folder_.at("Settings.ini")).text().find("[RecentFiles]"),
            std::string::npos);
}

// The start-up box about a file that is no catalogue is up, or about to be, when the session
// ends: the box gives way and the program ends.
TEST_F(ProgramRun, QuitsUnderTheStartupBox) {
  start({QString::fromStdString(folder_.file("text.kvd", "not a catalogue"))});
  endSession();
}

// An unattended scan from the command line (/s: with /a) shows no window and asks nothing: a
// letter that is not accessible is told on standard error, a volume without a label is saved
// under the name of the folder it is mounted on, and the program ends by itself with a failure
// status. The volume is a file system the test mounts, where it may (as root).
TEST_F(ProgramRun, UnattendedScanTellsAFailedLetterAndEndsByItself) {
  const std::string catalogue = folder_.at("disks.kvd");
  ASSERT_TRUE(ApiCreateDBase(ShortString(catalogue)));
  TDBase* db = nullptr;
  ShortString error;
  ASSERT_TRUE(ApiOpenDBase(ShortString(catalogue), false, db, error)) << error.str();
  // No module is wanted: the copy of the program has none beside it.
  TLocalOptions options;
  ApiGetLocalOptions(db, options);
  options.DescFileTable.clear();
  options.ExtractFromZips = options.ExtractFromRars = options.ExtractFromAces = false;
  ApiSetLocalOptions(db, options);
  ApiCloseDBase(db, false);
  const ScratchMount volume("ext4", "");
  const DriveTable drives(DriveSources::live());
  char absent = 'Z';
  while (drives.find(absent) != nullptr) --absent;
  std::string letters{absent};
  for (const auto& [letter, mount] : drives.currentMounts()) {
    if (volume.mounted() && mount.mountPoint == volume.folder()) letters += letter;
  }
  launch({QString::fromStdString(catalogue), QString::fromStdString("/s:" + letters), "/a"});
  ASSERT_TRUE(process_.waitForFinished(60000)) << "the run waits";
  EXPECT_EQ(process_.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(process_.exitCode(), 1);
  const std::string told = process_.readAllStandardError().toStdString();
  EXPECT_NE(told.find(std::string("Error: Drive ") + absent + ": is not accessible.\n"),
            std::string::npos)
      << told;
  if (letters.size() == 1) GTEST_SKIP() << "no volume could be mounted for the test";
  EXPECT_EQ(testing::diskNamesOf(catalogue),
            std::vector<std::string>{fs::path(volume.folder()).filename().string()});
}

// Nor does an unattended scan wait at the box of a database that does not open (missing, or no
// catalogue), nor pass off one that cannot be written (a read-only export) as scanned.
TEST_F(ProgramRun, UnattendedScanOfADatabaseThatCannotTakeItFails) {
  const std::string missing = folder_.at("missing.kvd");
  const std::string readOnly = folder_.at("export.kvd");
  ASSERT_TRUE(ApiCreateDBase(ShortString(readOnly)));
  TDBase* db = nullptr;
  ShortString error;
  ASSERT_TRUE(ApiOpenDBase(ShortString(readOnly), false, db, error)) << error.str();
  ApiCloseDBase(db, true);
  const struct {
    std::string database;
    std::string told;
  } cases[] = {
      {missing, "Error on command line: File does not exist: " + missing},
      {folder_.file("text.kvd", "not a catalogue"), "Error: The database cannot be open"},
      {readOnly, "Error: Drive C: cannot be scanned, because the database is read-only.\n"},
  };
  for (const auto& c : cases) {
    launch({QString::fromStdString(c.database), "/s:c", "/a"});
    ASSERT_TRUE(process_.waitForFinished(60000)) << "the run waits: " << c.database;
    EXPECT_EQ(process_.exitCode(), 1) << c.database;
    const std::string told = process_.readAllStandardError().toStdString();
    EXPECT_NE(told.find(c.told), std::string::npos) << told;
  }
  EXPECT_FALSE(fs::exists(missing));
}

}  // namespace
}  // namespace vellomar
