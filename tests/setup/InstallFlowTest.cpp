/*
 * End-to-end tests of the installer flow. Each test writes an archive of stored members into a
 * temporary program folder and runs an InstallAttempt into a target inside a throwaway user home.
 * It then checks the message boxes, the files put in place, the whole registry text, and the
 * desktop entries, menu and MIME files. The helpers build the expected registry text and take
 * snapshots of folder trees, so a failed run can be shown to have changed nothing. The failure
 * cases cover unwritable destinations (some run in a child as an ordinary user), damaged or
 * hostile archives, read-only or full file systems, and runs killed at each rename and then
 * repaired by the next run.
 */
#include "setup/InstallFlow.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>

#include "platform/PRegistry.h"
#include "platform/PWholeFile.h"
#include "tests/setup/ChildRuns.h"
#include "tests/setup/InstallFixtures.h"
#include "tests/setup/TestFileSystems.h"
#include "tests/setup/ZipTestFiles.h"
#include "tests/support/FileSizeLimit.h"

namespace vellomar::setup {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::contentOf;
using test::TempFolder;
using test::UserHome;

// The bytes of both program members. Tests compare whole file contents, so usualEntries appends
// its mark to these bytes to tell two builds of the program apart.
const Bytes kProgram = {0x7F, 'E', 'L', 'F', 2, 1, 1, 0};

// Turns text into archive member content byte for byte, with no terminator added.
Bytes bytesOf(std::string_view text) {
  return Bytes(text.begin(), text.end());
}

// The usual members of the data file, each content followed by mark, so that two versions of
// it differ in every file.
std::vector<test::ZipTestEntry> usualEntries(std::string_view mark = "") {
  // The copy keeps kProgram itself unmarked. Other tests rely on kProgram.size() to compute
  // offsets into an unmarked archive.
  Bytes program = kProgram;
  program.insert(program.end(), mark.begin(), mark.end());
  // The mark goes after the content, so "read me" with mark " 2" becomes "read me 2".
  auto text = [mark](std::string_view content) {
    return bytesOf(std::string(content) + std::string(mark));
  };
  // Both program members share the same content. The order of the members fixes their byte
  // offsets, which the damaged-archive tests compute from the first two members.
  return {
      test::storedEntry("VELLOMAR.EXE", program),
      test::storedEntry("README.TXT", text("read me")),
      test::storedEntry("UNINST.EXE", program),
      test::storedEntry("htmld.efd", text("[Database]")),
      test::storedEntry("td.eff", text("[Files]")),
      test::storedEntry("extra.dat", text("extra")),
  };
}

// A program folder holding Setup's data file.
class ProgramFolder {
 public:
  // more: entries after the usual ones, as an earlier version's data file may have had.
  explicit ProgramFolder(std::vector<test::ZipTestEntry> more = {}) : folder_("program") {
    // The usual members come first, so the offsets of the first members stay the same whatever
    // `more` adds.
    std::vector<test::ZipTestEntry> entries = usualEntries();
    entries.insert(entries.end(), more.begin(), more.end());
    // Written once at construction. Tests that need a different archive overwrite dataFile()
    // afterwards.
    test::writeFile(dataFile(), test::buildZip(entries));
  }
  // The temporary folder's path; the installer is pointed at it as the program folder.
  const std::string& path() const { return folder_.path(); }
  std::string dataFile() const { return folder_.at(kDataFileName); }

 private:
  // Owns the folder, so the data file goes away with the ProgramFolder.
  TempFolder folder_;
};

// The low and high halves are written as two dword values, one pair for each file marked "*".
constexpr char kTimeValues[] = "dword:19ba4000\n";  // 2025-01-01 00:00 UTC, low half
constexpr char kTimeHigh[] = "dword:01db5be0\n";

// The File values of the installed-file lines, times for those marked "*", then the help
// system's two files.
std::string fileValues(std::vector<std::string> lines) {
  // `lines` is taken by value, so adding the two help files does not change the caller's list.
  // With kInstalledFiles they become File5 and File6 and get no times.
  lines.insert(lines.end(), {" Vellomar.GID", " Vellomar.FTS"});
  std::string values;
  // Numbers follow list order. For " Vellomar.exe" at index 0 this gives "File0"="Vellomar.exe".
  // For "*extra.dat" at index 4 it gives "File4" followed by "TimeLo4" and "TimeHi4".
  for (size_t n = 0; n < lines.size(); ++n) {
    const std::string number = std::to_string(n);
    values += "\"File" + number + "\"=\"" + lines[n].substr(1) + "\"\n";
    // Each line must be non-empty. Its first character is only a marker, either ' ' or '*', and
    // substr(1) drops it.
    if (lines[n][0] == '*') {
      values += "\"TimeLo" + number + "\"=" + kTimeValues + "\"TimeHi" + number + "\"=" + kTimeHigh;
    }
  }
  return values;
}

// The installed names in the order the expected registry lists them. Those marked "*" are the ones
// recorded with times.
const std::vector<std::string> kInstalledFiles = {" Vellomar.exe", " Read Me.txt",
                                                  "*Export/HTML Detailed.vefd",
                                                  "*Export/Tab delimited.veff", "*extra.dat"};

// The keys for one template type: the extension key names the type, the type key holds the
// description, and an open command runs xdg-open on "%1". Backslashes and quotes are doubled as
// the exported registry text escapes them.
std::string templateTypeKeys(const std::string& extension, const std::string& type,
                             const std::string& description) {
  const std::string key = "[HKEY_CLASSES_ROOT\\" + type;
  return "[HKEY_CLASSES_ROOT\\" + extension + "]\n@=\"" + type + "\"\n\n" + key + "]\n@=\"" +
         description + "\"\n\n" + key + "\\shell]\n\n" + key + "\\shell\\open]\n@=\"Open\"\n\n" +
         key + "\\shell\\open\\command]\n@=\"xdg-open \\\"%1\\\"\"\n\n";
}

// The registry after installing the program folder's data file into t.
std::string expectedRegistry(const UserHome& home, const std::string& t,
                             const std::vector<std::string>& installed = kInstalledFiles) {
  // The menu files are recorded under the user's data folder, whether or not the menu box was
  // ticked.
  const std::string programs = home.data("applications/");
  // `t` must end in "/". It is joined directly to "Export", "Uninstall.exe" and the program name.
  // The Export subfolder is listed as Folder0, ahead of the target itself as Folder1.
  return "REGEDIT4\n\n"
         "[HKEY_LOCAL_MACHINE\\Software]\n\n"
         "[HKEY_LOCAL_MACHINE\\Software\\Halvik]\n\n"
         "[HKEY_LOCAL_MACHINE\\Software\\Halvik\\Vellomar]\n"
         "\"VersionMajor\"=dword:00000005\n"
         "\"VersionMinor\"=dword:0000000f\n"
         "\"Path\"=\"" +
         t +
         "\"\n"
         "\"Language\"=\"English\"\n\n"
         "[HKEY_LOCAL_MACHINE\\Software\\Halvik\\Vellomar\\Uninstall]\n"
         "\"Folder0\"=\"" +
         t + "Export\"\n\"Folder1\"=\"" + t + "\"\n" + fileValues(installed) + "\"MenuFile0\"=\"" +
         programs + "vellomar-5-vellomar-5.desktop\"\n\"MenuFile1\"=\"" + programs +
         "vellomar-5-vellomar-help.desktop\"\n\"MenuFile2\"=\"" + programs +
         "vellomar-5-uninstall-vellomar.desktop\"\n\"MenuGroup\"=\"" +
         home.config("menus/applications-merged/vellomar-5.menu") +
         "\"\n\n"
         "[HKEY_LOCAL_MACHINE\\Software\\Microsoft]\n\n"
         "[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows]\n\n"
         "[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion]\n\n"
         "[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall]\n\n"
         "[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\"
         "Vellomar 5]\n"
         "\"DisplayName\"=\"Vellomar 5\"\n"
         "\"UninstallString\"=\"" +
         t +
         "Uninstall.exe\"\n\n"
         "[HKEY_CLASSES_ROOT\\.kvd]\n@=\"Vellomar.Database\"\n\n"
         "[HKEY_CLASSES_ROOT\\Vellomar.database]\n@=\"Vellomar database\"\n\n"
         "[HKEY_CLASSES_ROOT\\Vellomar.database\\shell]\n\n"
         "[HKEY_CLASSES_ROOT\\Vellomar.database\\shell\\open]\n@=\"Open\"\n\n"
         "[HKEY_CLASSES_ROOT\\Vellomar.database\\shell\\open\\command]\n@=\"\\\"" +
         t +
         "Vellomar.exe\\\" \\\"%1\\\"\"\n\n"
         "[HKEY_CLASSES_ROOT\\Vellomar.database\\DefaultIcon]\n@=\"" +
         t + "Vellomar.ico\"\n\n" +
         templateTypeKeys(".vefd", "Vellomar.ExportFormat.Database",
                          "Vellomar Export Format for Database") +
         templateTypeKeys(".veff", "Vellomar.ExportFormat.Files",
                          "Vellomar Export Format for Files") +
         templateTypeKeys(".vefs", "Vellomar.ExportFormat.Space",
                          "Vellomar Export Format for Space list") +
         "[HKEY_CLASSES_ROOT\\.k32]\n@=\"Vellomar.Filter\"\n\n"
         "[HKEY_CLASSES_ROOT\\Vellomar.Filter]\n@=\"Vellomar Filter for Descriptions\"\n\n";
}

// Every entry under a folder with its permissions, and a file's content and time, so a failed
// installation can be shown to have changed nothing there.
std::map<std::string, std::string> treeOf(const std::string& folder) {
  // Keyed by full path, so added, removed or renamed entries all show up as a difference.
  std::map<std::string, std::string> tree;
  // Throws if the folder is missing. Every caller passes a folder that exists.
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
    // symlink_status reports a link itself rather than what it points to, so links are not
    // followed.
    const fs::file_status status = fs::symlink_status(entry.path());
    // Permission bits are kept for every entry, so a changed mode on a folder also counts as a
    // change.
    std::string state = std::to_string(static_cast<unsigned>(status.permissions()));
    if (fs::is_regular_file(status)) {
      // The write time is included, so a file rewritten with the same bytes still differs from its
      // snapshot.
      state += " " + std::to_string(fs::last_write_time(entry.path()).time_since_epoch().count()) +
               " " + contentOf(entry.path());
    }
    tree[entry.path().string()] = state;
  }
  return tree;
}

// Boxes are recorded as "title|text". Critical errors carry a fixed first line before the message.
std::string criticalBox(const std::string& message) {
  return "Critical error|Critical error.\n" + message;
}

// Whether the current user may execute the file. The tests use this to tell programs apart from
// plain files.
bool runsAsProgram(const std::string& path) {
  return ::access(path.c_str(), X_OK) == 0;
}

// The sort makes the result independent of directory order. Throws if the applications folder does
// not exist.
std::vector<std::string> desktopEntries(const UserHome& home) {
  std::vector<std::string> names;
  // Only the top level of the folder is listed; other kinds of file there are skipped.
  for (const fs::directory_entry& entry : fs::directory_iterator(home.data("applications"))) {
    if (entry.path().extension() == ".desktop") names.push_back(entry.path().filename());
  }
  std::ranges::sort(names);
  return names;
}

// The files under folder by their names below it, each with its content and whether it may run,
// so that two installations can be told apart.
std::map<std::string, std::string> filesOf(const std::string& folder) {
  // Keyed by path relative to the folder, so two installations in different targets can be
  // compared directly.
  std::map<std::string, std::string> files;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
    // Folders, including empty ones, are left out, so only files take part in the comparison.
    if (!entry.is_regular_file()) continue;
    files[fs::relative(entry.path(), folder)] =
        (runsAsProgram(entry.path()) ? "program " : "file ") + contentOf(entry.path());
  }
  return files;
}

// What a Setup cut off while putting its files in place could leave in the target.
std::vector<std::string> leftoversIn(const std::string& folder) {
  // Matched by name alone, anywhere below the folder.
  std::vector<std::string> left;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
    const std::string name = entry.path().filename();
    // The three name patterns the installer uses while putting files in place. Any of them left
    // behind means a run did not clean up.
    if (name.ends_with(".setup-part") || name.ends_with(".setup-old") ||
        name.starts_with(".vellomar-setup-")) {
      left.push_back(entry.path());
    }
  }
  return left;
}

// The single box of a completed installation.
const std::vector<std::string> kSuccess = {
    "Vellomar Installation|Installation was successfully completed."};

// Runs with the menu box ticked and returns only the boxes. Callers compare them with kSuccess or
// with an expected error box.
std::vector<std::string> installBoxes(const std::string& programDir, std::string_view target) {
  test::InstallAttempt attempt;
  // The boolean result is ignored; the boxes alone tell success from failure here.
  attempt.run(programDir, target, true);
  return attempt.messages.boxes;
}

// A full installation into a target typed without a trailing "/". The checks cover the files,
// their modes, the registry, the file type entry, the MIME package, the menu group and its three
// entries.
TEST(InstallFlow, InstallsEveryFileAndRecordsTheInstallationForTheDesktop) {
  UserHome home;
  ProgramFolder program;
  test::InstallAttempt attempt;
  // The target is recorded with the "/" added, so the expected paths are built from t rather than
  // typed.
  const std::string typed = home.at("Apps/Vellomar");  // no trailing "/"
  const std::string t = typed + "/";
  // The last argument ticks the menu box.
  ASSERT_TRUE(attempt.run(program.path(), typed, true));

  // Exactly one box is shown, the success box.
  EXPECT_EQ(
      attempt.messages.boxes,
      std::vector<std::string>{"Vellomar Installation|Installation was successfully completed."});
  EXPECT_TRUE(attempt.form.progressShown);
  // Help was offered once, at the help file with topic 1000.
  EXPECT_EQ(attempt.form.help, std::vector<std::string>{t + "Vellomar.hlp#1000"});
  for (const char* name : {"Vellomar.exe", "Read Me.txt", "Uninstall.exe",
                           "Export/HTML Detailed.vefd", "Export/Tab delimited.veff", "extra.dat"}) {
    EXPECT_TRUE(fs::is_regular_file(t + name)) << name;
  }
  // The member's content is copied as stored, with no changes to line ends or encoding.
  EXPECT_EQ(contentOf(t + "Read Me.txt"), "read me");
  EXPECT_TRUE(runsAsProgram(t + "Vellomar.exe"));
  EXPECT_TRUE(runsAsProgram(t + "Uninstall.exe"));
  EXPECT_FALSE(runsAsProgram(t + "Read Me.txt"));

  // The whole registry text is compared, so any extra or missing value fails the test.
  EXPECT_EQ(home.registryText(), expectedRegistry(home, t));

  // The file type entry opens a database through the installed program, with %f standing for the
  // file.
  const std::string types = contentOf(home.data("applications/vellomar.desktop"));
  // The program path is quoted in Exec because the target may hold spaces.
  EXPECT_NE(types.find("\nExec=\"" + t + "Vellomar.exe\" %f\n"), std::string::npos) << types;
  EXPECT_NE(types.find("\nMimeType=application/x-vellomar-database;\n"), std::string::npos);
  const std::string mime = contentOf(home.data("mime/packages/vellomar.xml"));
  EXPECT_NE(mime.find("<mime-type type=\"text/x-vellomar-export-files\">\n"
                      "    <comment>Vellomar Export Format for Files</comment>\n"
                      "    <sub-class-of type=\"text/plain\"/>\n"
                      "    <glob pattern=\"*.veff\"/>\n"),
            std::string::npos)
      << mime;
  // The desktop's MIME tool accepted the package.
  EXPECT_NE(contentOf(home.data("mime/globs2")).find("application/x-vellomar-database:*.kvd"),
            std::string::npos);
  // The help file's pattern is recorded with the flag for a case-sensitive glob.
  EXPECT_NE(contentOf(home.data("mime/globs2")).find("text/x-vellomar-help:Vellomar.hlp:cs"),
            std::string::npos);
  // The export formats are declared as subclasses of text/plain.
  EXPECT_NE(contentOf(home.data("mime/subclasses")).find("text/x-vellomar-export-space text/plain"),
            std::string::npos);

  // The menu group lists the three entries by file name, and names the folder file made under
  // desktop-directories.
  const std::string menu = contentOf(home.config("menus/applications-merged/vellomar-5.menu"));
  EXPECT_NE(menu.find("    <Name>Vellomar 5</Name>\n"
                      "    <Directory>vellomar-5.directory</Directory>\n"
                      "    <Include>\n"
                      "      <Filename>vellomar-5-vellomar-5.desktop</Filename>\n"
                      "      <Filename>vellomar-5-vellomar-help.desktop</Filename>\n"
                      "      <Filename>vellomar-5-uninstall-vellomar.desktop</Filename>\n"),
            std::string::npos)
      << menu;
  EXPECT_NE(
      contentOf(home.data("desktop-directories/vellomar-5.directory")).find("\nName=Vellomar 5\n"),
      std::string::npos);
  // The help item runs xdg-open on the help file; both words are quoted.
  EXPECT_NE(contentOf(home.data("applications/vellomar-5-vellomar-help.desktop"))
                .find("\nExec=\"xdg-open\" \"" + t + "Vellomar.hlp\"\n"),
            std::string::npos);
  // TryExec holds the uninstaller's full path, so a launcher can hide the item once the
  // uninstaller is gone.
  EXPECT_NE(contentOf(home.data("applications/vellomar-5-uninstall-vellomar.desktop"))
                .find("\nTryExec=" + t + "Uninstall.exe\n"),
            std::string::npos);
}

// Two installations into different targets. The second replaces the menu entries instead of adding
// to them, and its record fully replaces the first.
TEST(InstallFlow, AReinstallationReplacesTheMenuItemsAndTheRecord) {
  UserHome home;
  ProgramFolder program;
  const std::string first = home.at("first/");
  const std::string second = home.at("second/");
  // Each run gets its own attempt, so boxes and answers do not carry over between them.
  for (const std::string& target : {first, second}) {
    test::InstallAttempt attempt;
    ASSERT_TRUE(attempt.run(program.path(), target, true));
  }
  // Still exactly the three menu entries plus the file type entry, not six.
  EXPECT_EQ(desktopEntries(home),
            (std::vector<std::string>{"vellomar-5-uninstall-vellomar.desktop",
                                      "vellomar-5-vellomar-5.desktop",
                                      "vellomar-5-vellomar-help.desktop", "vellomar.desktop"}));
  const std::string item = contentOf(home.data("applications/vellomar-5-vellomar-5.desktop"));
  // The menu item's Exec has no field code, unlike the file type entry.
  EXPECT_NE(item.find("\nExec=\"" + second + "Vellomar.exe\"\n"), std::string::npos) << item;
  // The first target's path appears nowhere in the item.
  EXPECT_EQ(item.find(first), std::string::npos);
  // The record names only the second target.
  EXPECT_EQ(home.registryText(), expectedRegistry(home, second));
}

// A newer template kept by answering No is not the installation's, so it is not listed; values
// of an earlier installation of more files do not stay.
TEST(InstallFlow, AReinstallationKeepingANewerFileWritesTheRecordAfresh) {
  // A reinstall in which the user keeps a newer template and the earlier data file held two extra
  // members.
  UserHome home;
  const std::string t = home.at("Vellomar/");
  {
    // The earlier version installs old1.dat and old2.dat, which the current data file no longer
    // has.
    ProgramFolder earlier(
        {test::storedEntry("old1.dat", bytesOf("1")), test::storedEntry("old2.dat", bytesOf("2"))});
    test::InstallAttempt attempt;
    ASSERT_TRUE(attempt.run(earlier.path(), t, true));
  }
  // The file the installer will ask about once its content differs and its time is later than the
  // new one.
  const std::string kept = t + "Export/HTML Detailed.vefd";
  // The content must differ from what was installed.
  ASSERT_TRUE(replaceWholeFile(kept, "mine"));
  const timespec times[2] = {{1893456000, 0}, {1893456000, 0}};  // 2030-01-01 00:00 UTC
  // Sets both the access and modification times, so the kept file is newer than the incoming one.
  ASSERT_EQ(::utimensat(AT_FDCWD, kept.c_str(), times, 0), 0);

  ProgramFolder program;
  test::InstallAttempt attempt;
  // The only answer given: keep the existing file.
  attempt.form.answers = {InstallAnswer::kNo};
  ASSERT_TRUE(attempt.run(program.path(), t, true));
  // Only the changed template raises a question; the files left untouched do not.
  ASSERT_EQ(attempt.form.questions.size(), 1u);
  EXPECT_EQ(contentOf(kept), "mine");
  // The expected record omits the kept template and both old files. With four lines, the help
  // files become File4 and File5.
  EXPECT_EQ(home.registryText(), expectedRegistry(home, t,
                                                  {" Vellomar.exe", " Read Me.txt",
                                                   "*Export/Tab delimited.veff", "*extra.dat"}));
}

// Menu box unticked: no menu folder, group or menu entries are made, yet the registry still names
// the menu files and group.
TEST(InstallFlow, WithoutTheMenuBoxNoGroupIsMadeButTheMenuPathsAreStillRecorded) {
  UserHome home;
  ProgramFolder program;
  test::InstallAttempt attempt;
  const std::string t = home.at("Vellomar/");
  ASSERT_TRUE(attempt.run(program.path(), t, false));
  // Not even the config menus folder is created.
  EXPECT_FALSE(fs::exists(home.config("menus")));
  // Only the file type entry, which is written whichever way the box is set.
  EXPECT_EQ(desktopEntries(home), std::vector<std::string>{"vellomar.desktop"});
  // Identical to a ticked installation's record.
  EXPECT_EQ(home.registryText(), expectedRegistry(home, t));
}

// An empty program folder. Retry shows the same box again; Cancel ends the run with a false
// result.
TEST(InstallFlow, AMissingDataFileAsksToRetryAndCancelLeavesEverythingAsItWas) {
  UserHome home;
  TempFolder empty("program");
  test::InstallAttempt attempt;
  // The answers are used in order, one for each box shown.
  attempt.messages.answers = {MessageAnswer::kRetry, MessageAnswer::kCancel};
  EXPECT_FALSE(attempt.run(empty.path(), home.at("Vellomar"), true));
  // The message names the data file by its full path in the program folder.
  const std::string box = "Vellomar Installation: Data file missing.|The file \"" + empty.path() +
                          "/Vlmrar32.dat\" does not exist. Cannot continue in installation. ";
  // One box for the first try and one for the retry.
  EXPECT_EQ(attempt.messages.boxes, (std::vector<std::string>{box, box}));
  // The progress form never appeared.
  EXPECT_FALSE(attempt.form.progressShown);
  EXPECT_FALSE(fs::exists(home.at("Vellomar")));
  // No registry folder was made either.
  EXPECT_FALSE(fs::exists(home.config("vellomar")));
}

// The form reports a cancel after its first label, while the first member is being unpacked.
TEST(InstallFlow, CancelDuringTheFirstEntryEndsWithTheAbortBox) {
  UserHome home;
  ProgramFolder program;
  test::InstallAttempt attempt;
  // One label is shown before the abort takes effect.
  attempt.form.abortAfterLabels = 1;
  // An aborted run still returns true; the abort is reported by the box.
  EXPECT_TRUE(attempt.run(program.path(), home.at("Vellomar"), true));
  EXPECT_EQ(attempt.form.labels, std::vector<std::string>{"Decompressing Vellomar.exe"});
  EXPECT_EQ(attempt.messages.boxes,
            std::vector<std::string>{"Vellomar Installation|Installation aborted."});
  // Help is not offered after an abort.
  EXPECT_TRUE(attempt.form.help.empty());
  // The file being unpacked went with the rest: only the folders made stay.
  std::vector<std::string> left;
  // Lists every entry still present below the target.
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(home.at("Vellomar"))) {
    left.push_back(entry.path().filename());
  }
  // The Export subfolder was made before unpacking began and is the only thing left.
  EXPECT_EQ(left, std::vector<std::string>{"Export"});
  // No desktop files were written.
  EXPECT_FALSE(fs::exists(home.data("applications")));
}

// targetFolderOf resolves typed texts against the current folder. It collapses "." and ".." by
// text alone (the "/abs" path need not exist), always ends the result with "/", and expands "~"
// only when it stands alone or starts "~/".
TEST(InstallFlow, TargetTextsAreMadeAbsoluteFolders) {
  UserHome home;
  fs::create_directories(home.at("work/here"));
  // Makes work/here the current folder while the test runs.
  test::CurrentFolder current(home.at("work/here"));
  struct Case {
    const char* typed;
    std::string target;
  };
  // "~Apps" and a "~" in the middle are kept as plain folder names.
  const Case cases[] = {
      {"Vellomar", home.at("work/here/Vellomar/")},
      {"sub/dir/", home.at("work/here/sub/dir/")},
      {"../up/./Vellomar", home.at("work/up/Vellomar/")},
      {"/abs/../abs/x", "/abs/x/"},
      {"~", home.path() + "/"},
      {"~/", home.path() + "/"},
      {"~/Apps/Vellomar", home.at("Apps/Vellomar/")},
      {"~Apps", home.at("work/here/~Apps/")},
      {"a/~/b", home.at("work/here/a/~/b/")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(targetFolderOf(c.typed), c.target) << c.typed;
  }
  ProgramFolder program;
  test::InstallAttempt attempt;
  // A relative target is installed into its own subfolder below the current folder.
  ASSERT_TRUE(attempt.run(program.path(), "relative/Vellomar", false));
  EXPECT_TRUE(fs::is_regular_file(home.at("work/here/relative/Vellomar/Vellomar.exe")));
  // The program did not land one level too high.
  EXPECT_FALSE(fs::exists(home.at("work/here/relative/Vellomar.exe")));
  // Never into a folder named "~", which a shell's user could not remove safely.
  EXPECT_EQ(installBoxes(program.path(), "~/Apps/Vellomar"), kSuccess);
  EXPECT_TRUE(runsAsProgram(home.at("Apps/Vellomar/Vellomar.exe")));
  EXPECT_FALSE(fs::exists(home.at("work/here/~")));
  // After an installation, the default target is the one last recorded.
  EXPECT_EQ(FindDefaultTargetDir(), home.at("Apps/Vellomar/"));
}

// A target below a plain file, or that file itself, cannot become a folder. The box names it and
// nothing is written.
TEST(InstallFlow, ATargetThatCannotBeMadeIsRefusedBeforeAnythingIsWritten) {
  UserHome home;
  ProgramFolder program;
  const std::string plain = home.at("plain");
  // The plain file stands where a folder would need to be.
  test::writeFile(plain, bytesOf("not a folder"));
  struct Case {
    std::string typed;
    std::string folder;  // named in the box
  };
  // The name in the box is the typed text without a trailing "/".
  const Case cases[] = {{plain + "/sub", plain + "/sub"}, {plain, plain}};
  for (const Case& c : cases) {
    test::InstallAttempt attempt;
    // The run returns true even though it was refused; the box carries the refusal.
    EXPECT_TRUE(attempt.run(program.path(), c.typed, true));
    EXPECT_EQ(attempt.messages.boxes, std::vector<std::string>{"Vellomar Installation|Složku " +
                                                               c.folder + " nelze vytvořit."});
    // No label was shown, so unpacking never began.
    EXPECT_TRUE(attempt.form.labels.empty());
    EXPECT_FALSE(fs::exists(home.config("vellomar")));
    EXPECT_FALSE(fs::exists(home.data("applications")));
  }
}

// The files written beside the installation are found writable before anything is made, so a
// failure there leaves no files without their record. A permission is heeded only by an
// ordinary user, so those cases run as one.
TEST(InstallFlow, ADestinationThatCannotBeWrittenIsNamedBeforeAnythingIsMade) {
  // ordinaryUser marks cases that depend on permissions, which root ignores.
  struct Case {
    const char* what;
    std::function<void(const UserHome&)> arrange;
    std::function<std::string(const UserHome&)> message;
    bool ordinaryUser = false;
  };
  // Creates the parent folders, then either a folder or a one-byte file at path.
  auto make = [](const std::string& path, bool folder) {
    fs::create_directories(fs::path(path).parent_path());
    if (folder) {
      fs::create_directories(path);
    } else {
      test::writeFile(path, bytesOf("x"));
    }
  };
  // The registry file's place in the user's config folder.
  auto registryFile = [](const UserHome& home) { return home.config("vellomar/registry.reg"); };
  // The messages name the full path of the failing file and the system's error text.
  auto cannotWriteRegistry = [&](const char* reason) {
    return [=](const UserHome& home) {
      return "Cannot write the registry file " + registryFile(home) + ": " + reason;
    };
  };
  // The failing file is named relative to the home folder. The cases show the config and data
  // folders as "config" and "data" under the home.
  auto cannotWrite = [](const char* file, const char* reason) {
    return [=](const UserHome& home) {
      return "Cannot write the file " + home.path() + "/" + file + ": " + reason;
    };
  };
  // Each case breaks one destination before the run. The expected box shows whether the registry
  // was read first or written.
  const Case cases[] = {
      {"the registry's folder is a file",
       [&](const UserHome& home) { make(home.config("vellomar"), false); },
       cannotWriteRegistry("Not a directory")},
      {"the registry file is a folder",
       [&](const UserHome& home) { make(registryFile(home), true); },
       [&](const UserHome& home) {
         // A folder in the registry file's place fails when it is read, before any write is tried.
         return "Cannot read the registry file " + registryFile(home) + ": Is a directory";
       }},
      {"XDG_CONFIG_HOME is a file", [&](const UserHome& home) { make(home.at("config"), false); },
       cannotWriteRegistry("Not a directory")},
      {"the menus' folder is a file",
       [&](const UserHome& home) { make(home.config("menus"), false); },
       cannotWrite("config/menus/applications-merged/vellomar-5.menu", "Not a directory")},
      {"the type package is a folder",
       [&](const UserHome& home) { make(home.data("mime/packages/vellomar.xml"), true); },
       cannotWrite("data/mime/packages/vellomar.xml", "Is a directory")},
      {"XDG_DATA_HOME is a file", [&](const UserHome& home) { make(home.at("data"), false); },
       cannotWrite("data/mime/packages/vellomar.xml", "Not a directory")},
      {"the registry file may not be read",
       [&](const UserHome& home) {
         // The file must exist before its permissions can be taken away.
         make(registryFile(home), false);
         // Unreadable only to a user whose permissions are checked, hence true at the end of this
         // case.
         fs::permissions(registryFile(home), fs::perms::none);
       },
       [&](const UserHome& home) {
         return "Cannot read the registry file " + registryFile(home) + ": Permission denied";
       },
       true},
      {"the registry's folder may not be written",
       [&](const UserHome& home) {
         // An existing registry file in a folder that cannot be written, so it can be read but not
         // replaced.
         make(registryFile(home), false);
         // Read and execute only, so entries in it can be neither made nor renamed.
         fs::permissions(home.config("vellomar"), fs::perms(0555));
       },
       cannotWriteRegistry("Permission denied"), true},
  };
  // One program folder serves every case; each case gets its own home.
  ProgramFolder program;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UserHome home;
    // Breaks the destination before anything else looks at the home.
    c.arrange(home);
    const std::string t = home.at("Vellomar/");
    // An empty optional when the file is missing or unreadable. It is compared again after the
    // run, so a missing file must stay missing.
    const std::optional<std::string> registryBefore = readFileContents(registryFile(home));
    // Checked where the test runs as root, in a child that has become an ordinary user.
    auto attempt = [&] {
      test::InstallAttempt attempt;
      attempt.run(program.path(), t, true);
      // The only box is the critical error naming the destination, and the target folder was not
      // created.
      return test::expectInChild(attempt.messages.boxes,
                                 std::vector<std::string>{criticalBox(c.message(home))}) &&
             test::expectInChild(fs::exists(t), false);
    };
    if (c.ordinaryUser) {
      // The home and program folders are handed to the ordinary user first, so the child can reach
      // them. A result of 0 means both checks passed.
      EXPECT_EQ(test::runAsOrdinaryUser(attempt, {home.path(), program.path()}), 0);
    } else {
      EXPECT_TRUE(attempt());
    }
    // Checked by the test process itself, after any child has ended.
    EXPECT_EQ(readFileContents(registryFile(home)), registryBefore);
  }
}

// With no record the default is the usual folder in the home; a recorded Path is used once one is
// written. The usual folder wins again as soon as it holds the program.
TEST(InstallFlow, TheDefaultTargetIsTheUsualFolderOrTheOneRecorded) {
  UserHome home;
  const std::string usual = home.at("Vellomar/");
  // The default ends in "/".
  EXPECT_EQ(FindDefaultTargetDir(), usual);
  {
    // Scoped so that the key is closed before FindDefaultTargetDir reads it.
    Registry registry;
    registry.rootKey = RegistryRoot::kLocalMachine;
    // The second argument allows the key to be created.
    ASSERT_TRUE(registry.openKey("\\Software\\Halvik\\Vellomar", true));
    registry.writeString("Path", "/opt/vellomar");
    registry.closeKey();
  }
  // The recorded path gets its trailing "/".
  EXPECT_EQ(FindDefaultTargetDir(), "/opt/vellomar/");
  fs::create_directories(usual);
  test::writeFile(usual + "Vellomar.exe", kProgram);
  // The usual folder is preferred over the recorded path once it holds the program.
  EXPECT_EQ(FindDefaultTargetDir(), usual);
}

// Nothing is written anywhere, the earlier installation's folder and record included, before the
// whole data file has proved sound.
TEST(InstallFlow, ADamagedDataFileLeavesTheEarlierInstallationAndItsRecordWhole) {
  // After a good installation, every kind of damaged or hostile archive must leave the whole home
  // tree, registry included, exactly as it was.
  UserHome home;
  const std::string t = home.at("Vellomar/");
  {
    ProgramFolder earlier;
    test::InstallAttempt attempt;
    ASSERT_TRUE(attempt.run(earlier.path(), t, true));
  }
  // Taken over the whole home, so the registry, the desktop files and the target are all covered.
  const std::map<std::string, std::string> before = treeOf(home.path());

  // The sound archive, read from a fresh program folder. Each case below takes its own copy and
  // damages it.
  const Bytes sound = test::readFile(ProgramFolder().dataFile());
  // The offset the test uses for VELLOMAR.EXE's content: 30 plus its 12-character name, so 42.
  const size_t programData = 30 + std::strlen("VELLOMAR.EXE");
  // README.TXT's content follows the 8 program bytes, another 30 and its 10-character name: 42 + 8
  // + 30 + 10 = 90.
  const size_t readMeData = programData + kProgram.size() + 30 + std::strlen("README.TXT");
  struct Case {
    const char* what;
    Bytes dataFile;
    std::string message;  // {} for the data file's own path
  };
  // The truncated copy stops 3 bytes into README.TXT's content, at 93 bytes.
  std::vector<Case> cases = {
      {"truncated", Bytes(sound.begin(), sound.begin() + readMeData + 3),
       "Error in archive #8\nREADME.TXT"},
      {"one bit flipped", sound, "Error in archive #8\nVELLOMAR.EXE"},
      {"bad signature", sound, {}},
  };
  // Changes byte 47, kProgram[5], from 1 to 0x11, inside the first member's content.
  cases[1].dataFile[programData + 5] ^= 0x10;
  // A wrong first byte makes the archive unreadable as a whole, so the box names the data file.
  cases[2].dataFile[0] = 'X';
  // Two members for one installed file: a second program over the first, or a second list line.
  for (const auto& [first, second] :
       {std::pair{"VELLOMAR.EXE", "VELLOMAR.EXE"}, std::pair{"README.TXT", "readme.txt"},
        std::pair{"extra.dat", "EXTRA.DAT"}}) {
    // The names differ only in case or repeat exactly, so both members map to one installed file.
    // The second member is refused.
    cases.push_back({second,
                     test::buildZip({test::storedEntry(first, kProgram),
                                     test::storedEntry("VERSION.TXT", bytesOf("1.0")),
                                     test::storedEntry(second, bytesOf("twelve bytes"))}),
                     "Error in archive #10\n" + std::string(second)});
  }
  // Names that would leave the target, use a backslash, start at the root, or name a subfolder
  // that is not one of the installation's.
  for (const char* name : {"../evil.txt", "Export/../../evil.txt", "..\\evil.txt",
                           "/vellomar-setup-test-evil.txt", "sub/evil.txt"}) {
    // The first member is sound, so the error is raised only on reaching the second member.
    cases.push_back({name,
                     test::buildZip({test::storedEntry("README.TXT", bytesOf("new")),
                                     test::storedEntry(name, bytesOf("evil"))}),
                     "Error in archive #2\n" + std::string(name)});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProgramFolder program;
    // Overwrites the sound archive that the constructor wrote.
    test::writeFile(program.dataFile(), c.dataFile);
    test::InstallAttempt attempt;
    EXPECT_TRUE(attempt.run(program.path(), t, true));
    const std::string message =
        c.message.empty() ? "Error in archive #1 " + program.dataFile() : c.message;
    EXPECT_EQ(attempt.messages.boxes, std::vector<std::string>{criticalBox(message)});
    // Nothing at all changed in the home, the earlier installation included.
    EXPECT_EQ(treeOf(home.path()), before);
  }
  // The root-relative member did not land at the root either.
  EXPECT_FALSE(fs::exists("/vellomar-setup-test-evil.txt"));
}

// The dialog stays for another try, and nothing is made, the current folder's tree included.
TEST(InstallFlow, TargetsNamingNoUsableFolderAreRefusedBeforeAnythingIsMade) {
  // An earlier installation exists, and a work folder is made current, so relative targets would
  // land inside the home.
  UserHome home;
  ProgramFolder program;
  {
    test::InstallAttempt attempt;
    ASSERT_TRUE(attempt.run(program.path(), home.at("Vellomar"), true));
  }
  fs::create_directories(home.at("work"));
  test::CurrentFolder current(home.at("work"));
  const std::map<std::string, std::string> before = treeOf(home.path());
  // Empty or blank text asks again for a folder.
  const std::string noFolder =
      "Vellomar Installation|Please enter the folder to install Vellomar to.";
  // A line break or tab anywhere in the text is refused, even at the end of an absolute path.
  const std::string controls =
      "Vellomar Installation|A folder name cannot hold a line break or another control character.";
  const std::pair<std::string, std::string> cases[] = {
      {"", noFolder},
      {"    ", noFolder},
      {"new\nfolder", controls},
      {home.at("Vellomar\n"), controls},
      {"tab\there", controls},
  };
  for (const auto& [typed, box] : cases) {
    SCOPED_TRACE(typed);
    test::InstallAttempt attempt;
    // false means the dialog stays for another try.
    EXPECT_FALSE(attempt.run(program.path(), typed, true));
    EXPECT_EQ(attempt.messages.boxes, std::vector<std::string>{box});
    EXPECT_FALSE(attempt.form.progressShown);
    // Not even the current folder gained an entry.
    EXPECT_EQ(treeOf(home.path()), before);
  }
}

// A target with non-ASCII letters and a dash. The same bytes are used for the folder, the record
// and the default target.
TEST(InstallFlow, ANonAsciiTargetIsInstalledToAndRecordedAsTyped) {
  UserHome home;
  ProgramFolder program;
  const std::string t = home.at("Programy/Čeština – ž/");
  test::InstallAttempt attempt;
  ASSERT_TRUE(attempt.run(program.path(), t, true));
  EXPECT_TRUE(runsAsProgram(t + "Vellomar.exe"));
  EXPECT_EQ(home.registryText(), expectedRegistry(home, t));
  // The default target is read back exactly as it was recorded.
  EXPECT_EQ(FindDefaultTargetDir(), t);
}

// Each target holds an earlier installation, or lies beside one, that must come through whole.
// Read-only folders and a full disk are made by a small file system where the test may mount
// one; otherwise by permissions, which root does not heed, and by a limit on file sizes.
TEST(InstallFlow, AReadOnlyOrFullTargetLeavesTheEarlierInstallationWhole) {
  // Three targets, each holding an earlier installation or lying beside one: a read-only parent, a
  // read-only existing target, and a full file system.
  UserHome home;
  ProgramFolder program;
  // Returns a bool so each caller can assert on it.
  auto installEarlier = [&](const std::string& target) {
    test::InstallAttempt attempt;
    return attempt.run(program.path(), target, true) &&
           attempt.messages.boxes == std::vector<std::string>{
                                         "Vellomar Installation|Installation was successfully "
                                         "completed."};
  };
  ASSERT_TRUE(installEarlier(home.at("Vellomar/")));
  // Snapshots the whole home before one attempt, then checks that the attempt showed only the
  // given box and changed nothing.
  auto attemptChangesNothing = [&](const std::string& dataFolder, const std::string& target,
                                   const std::string& box) {
    const std::map<std::string, std::string> before = treeOf(home.path());
    test::InstallAttempt attempt;
    EXPECT_TRUE(attempt.run(dataFolder, target, true));
    EXPECT_EQ(attempt.messages.boxes, std::vector<std::string>{box});
    EXPECT_EQ(treeOf(home.path()), before);
  };
  {
    SCOPED_TRACE("read-only parent");
    const std::string parent = home.at("locked");
    // The parent becomes a small file system of its own where mounting is possible.
    test::SmallFileSystem small(parent, 1 << 16);
    const test::ReadOnlyFolders locked(small, {parent});
    // Skipped when the folders could not really be made read-only.
    if (locked.held()) {
      attemptChangesNothing(program.path(), parent + "/Vellomar",
                            "Vellomar Installation|Složku " + parent + "/Vellomar nelze vytvořit.");
    }
  }
  {
    SCOPED_TRACE("existing read-only folder");
    const std::string t = home.at("kept/");
    test::SmallFileSystem small(t, 1 << 20);
    ASSERT_TRUE(installEarlier(t));
    // Both the Export subfolder and the target are locked.
    const test::ReadOnlyFolders locked(small, {t + "Export", t});
    if (locked.held()) {
      attemptChangesNothing(
          program.path(), t,
          "Vellomar Installation|Složku " + t.substr(0, t.size() - 1) + " nelze vytvořit.");
    }
  }
  {
    SCOPED_TRACE("full file system");
    const std::string t = home.at("full/");
    // A 256 KiB file system that the 1 MiB member below cannot fit in.
    test::SmallFileSystem small(t, 1 << 18);
    ASSERT_TRUE(installEarlier(t));
    // 1 MiB of one byte value, larger than either limit used here.
    ProgramFolder large({test::storedEntry("BIG.BIN", Bytes(1 << 20, 0x42))});
    std::optional<test::FileSizeLimit> limit;
    // Without a mount, a 512 KiB file size limit makes the write fail with EFBIG instead of
    // ENOSPC.
    if (!small.mounted()) limit.emplace(1 << 19);
    attemptChangesNothing(large.path(), t,
                          criticalBox("File writing error.\nBIG.BIN: " +
                                      std::string(std::strerror(limit ? EFBIG : ENOSPC))));
  }
}

// The registry file is replaced whole or not at all.
TEST(InstallFlow, ARegistryThatCannotBeWrittenStaysAsItWas) {
  // The registry is replaced whole or not at all, and the files being installed are not unpacked
  // without it.
  UserHome home;
  // The config folder gets a 64 KiB file system of its own, so it can be filled without filling
  // anything else.
  test::SmallFileSystem config(home.config(""), 1 << 16);
  if (!config.mounted()) GTEST_SKIP() << "needs a file system of its own to fill";
  ProgramFolder program;
  const std::string t = home.at("Vellomar/");
  {
    test::InstallAttempt attempt;
    ASSERT_TRUE(attempt.run(program.path(), t, true));
  }
  {
    // Writes 4096-byte blocks until a write or a flush fails, which leaves the config file system
    // full.
    std::ofstream filler(home.config("filler"), std::ios::binary);
    const std::string block(4096, 'x');
    while (filler.write(block.data(), block.size()) && filler.flush()) {
    }
  }
  // Taken after filling, so it includes the filler file.
  const std::map<std::string, std::string> before = treeOf(home.config(""));
  test::InstallAttempt attempt;
  // A second target, whose record cannot be written.
  EXPECT_TRUE(attempt.run(program.path(), home.at("second/"), true));
  EXPECT_EQ(attempt.messages.boxes,
            std::vector<std::string>{criticalBox("Cannot write the registry file " +
                                                 home.config("vellomar/registry.reg") +
                                                 ": No space left on device")});
  // No temporary registry file was left in the config folder.
  EXPECT_EQ(treeOf(home.config("")), before);
  // The first installation's record is still whole.
  EXPECT_EQ(home.registryText(), expectedRegistry(home, t));
  EXPECT_FALSE(fs::exists(home.at("second"))) << "nothing is unpacked without its record";
}

// Setup killed at each rename of its run, then run again: first with a data file that proves
// damaged, after which the target holds the earlier installation whole or, where the killed
// run had put every file in place, the new one; then with the new data file, which installs
// whole. Nothing of the killed run stays in the target.
TEST(InstallFlow, SetupKilledAtAnyRenameIsUndoneOrFinishedByTheNextRun) {
  // For each rename n in a newer install over the earlier one, the run is killed there. Runs with
  // the damaged archive then repair the target, and each of them is also killed at every rename m.
  // Finally the newer archive installs whole.
  UserHome home;
  // Where the test may mount one, a file system in memory, whose syncs cost nothing, takes the
  // many runs.
  const test::SmallFileSystem memory(home.path(), 1 << 24);
  // The extra member only in the earlier version makes its installed files differ from the newer
  // ones in name as well as content.
  ProgramFolder earlier({test::storedEntry("old.dat", bytesOf("of the earlier version only"))});
  ProgramFolder newer;
  test::writeFile(newer.dataFile(), test::buildZip(usualEntries(" 2")));
  ProgramFolder damaged;
  Bytes broken = test::buildZip(usualEntries(" 2"));
  // Flips the low bit of the first program byte at offset 42, so the damage is found at the first
  // member.
  broken[30 + std::strlen("VELLOMAR.EXE")] ^= 1;
  test::writeFile(damaged.dataFile(), broken);

  // A separate target shows what an earlier installation, and a newer one installed over it, look
  // like.
  const std::string reference = home.at("reference/");
  ASSERT_EQ(installBoxes(earlier.path(), reference), kSuccess);
  const std::map<std::string, std::string> earlierFiles = filesOf(reference);
  ASSERT_EQ(installBoxes(newer.path(), reference), kSuccess);
  const std::map<std::string, std::string> newerFiles = filesOf(reference);
  // Both outcomes must be distinguishable for the checks below to mean anything.
  ASSERT_NE(earlierFiles, newerFiles);

  const std::string t = home.at("Vellomar/");
  // Returns only whether the child was killed. A run that finishes before rename n has run to its
  // end.
  auto killedAt = [&](const ProgramFolder& program, size_t n) {
    return test::runKilledAtRename(
               [&] { return installBoxes(program.path(), t) == kSuccess ? 0 : 1; }, n)
        .killed;
  };
  bool earlierRestored = false;
  bool newerKept = false;
  // Ends at the first n the newer run never reaches, once it completes with no kill.
  for (size_t n = 0;; ++n) {
    SCOPED_TRACE("killed before rename " + std::to_string(n));
    // Each n starts from a whole earlier installation.
    ASSERT_EQ(installBoxes(earlier.path(), t), kSuccess);
    if (!killedAt(newer, n)) break;
    // The run that puts things right is killed too, at each of its own renames, and the one
    // after it does its work.
    for (size_t m = 0;; ++m) {
      SCOPED_TRACE("the next run killed before rename " + std::to_string(m));
      // A damaged run killed at rename m. If it is not killed, it ran to its end and did the
      // repair itself.
      const bool recoveryKilled = killedAt(damaged, m);
      // This run repairs whatever the killed run left, or finds the target already put right.
      // Either way it fails on the damaged archive.
      EXPECT_EQ(installBoxes(damaged.path(), t),
                std::vector<std::string>{criticalBox("Error in archive #8\nVELLOMAR.EXE")});
      const std::map<std::string, std::string> files = filesOf(t);
      // Always one whole installation, never a mix.
      EXPECT_TRUE(files == earlierFiles || files == newerFiles);
      // Both outcomes must occur across all n.
      earlierRestored |= files == earlierFiles;
      newerKept |= files == newerFiles;
      EXPECT_EQ(leftoversIn(t), std::vector<std::string>{});
      if (!recoveryKilled) break;
      // Rebuilds the same cut-off state for the next m: earlier whole, then newer killed at n.
      ASSERT_EQ(installBoxes(earlier.path(), t), kSuccess);
      // Must be killed again, since the same n was reached before.
      ASSERT_TRUE(killedAt(newer, n));
    }

    // After any recovery, the newer archive installs whole and records itself.
    EXPECT_EQ(installBoxes(newer.path(), t), kSuccess);
    EXPECT_EQ(filesOf(t), newerFiles);
    EXPECT_EQ(leftoversIn(t), std::vector<std::string>{});
    EXPECT_EQ(home.registryText(), expectedRegistry(home, t));
  }
  EXPECT_TRUE(earlierRestored);
  EXPECT_TRUE(newerKept);
}

// Without a journal no run was cut off among its renames: unpacked files never put in place go,
// and so does a kept earlier file, unless its own file is missing (as an earlier build killed
// in its commit could leave it), when it is put back.
TEST(InstallFlow, LeftoversWithoutAJournalAreRemovedOrPutBack) {
  // Leftovers without a journal: the renamed program, whose own file is missing, is put back. An
  // earlier Read Me beside its own file is removed, and every .setup-part is removed, including
  // one for an unknown name.
  UserHome home;
  ProgramFolder program;
  const std::string t = home.at("Vellomar/");
  ASSERT_EQ(installBoxes(program.path(), t), kSuccess);
  const std::map<std::string, std::string> installed = filesOf(t);
  // The installed program is moved aside, so it exists only under its .setup-old name.
  fs::rename(t + "Vellomar.exe", t + "Vellomar.exe.setup-old");
  // Read Me.txt still exists, so this earlier copy is the one to remove.
  test::writeFile(t + "Read Me.txt.setup-old", bytesOf("an earlier read me"));
  test::writeFile(t + "Read Me.txt.setup-part", bytesOf("never put in place"));
  test::writeFile(t + "Export/Tab delimited.veff.setup-part", bytesOf("never put in place"));
  test::writeFile(t + "unknown.setup-part", bytesOf("x"));
  // Only the installation's folders are looked in.
  test::writeFile(home.at("elsewhere.setup-part"), bytesOf("not Setup's"));

  // An archive too damaged to read. The clean-up still happens before the run fails on it.
  ProgramFolder damaged;
  test::writeFile(damaged.dataFile(), bytesOf("not a data file"));
  installBoxes(damaged.path(), t);
  // Back to exactly the installed files, with the program restored from its .setup-old copy.
  EXPECT_EQ(filesOf(t), installed);
  EXPECT_EQ(leftoversIn(t), std::vector<std::string>{});
  // A file with the same suffix outside the installation's folders is left alone.
  EXPECT_TRUE(fs::exists(home.at("elsewhere.setup-part")));
}

}  // namespace
}  // namespace vellomar::setup
