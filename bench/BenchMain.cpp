// Measures the engine beside find, grep, cat and cp on a generated tree:
//   vellomar_bench DATADIR [--runs N] [--cold] [--db DIR] [--windows] [--rows TEXT]
// DATADIR holds what vellomar_treegen wrote; the databases go to DATADIR/db, or DIR.
// --windows measures only the program's windows on the whole disk and the found-files window
// (one.kvd is scanned first when DIR lacks it).
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <string>

#include "bench/BenchEngine.h"
#include "bench/BenchPanels.h"
#include "bench/BenchProbe.h"
#include "bench/BenchSearch.h"
#include "bench/BenchTable.h"
#include "bench/TreeGenerator.h"

namespace fs = std::filesystem;

namespace vellomar {
namespace {

// Disk name under which the generated tree is scanned. The rescans of one.kvd pass the same name,
// as do the engine-side and program-side scans in programWindows.
constexpr const char* kTreeDiskName = "Tree";
// Number of disks written to tenthousand.kvd. The tree's leaf folders are reused in turn until
// this count is reached.
constexpr int kManyDisksTarget = 10000;
// Files written to DATADIR/flat for the database window's file-list rows.
constexpr int kFlatFolderFiles = 100000;
// More files in one folder than the collections of other lists may hold.
constexpr int kHugeFolderFiles = 300000;
// Only printed beside the per-file peak in scanPeakNote as the target; nothing here enforces it.
constexpr int kMaxScanBytesPerFile = 150;
// Cap on the found-files search, set as the request's MaxRecs.
constexpr int kFoundFilesHits = 50000;

// Fills the fields a row starts with. The engine and baseline samples are added later by measure
// or measureAgainst, or set directly as in rescan.
BenchRow newRow(const std::string& name, const std::string& baseline, double target,
                bool filesPerSecond = false) {
  BenchRow row;
  row.name = name;
  row.baseline = baseline;
  row.target = target;
  row.filesPerSecond = filesPerSecond;
  return row;
}

// Filled from the command line in main. An empty db means DATADIR/db.
struct BenchOptions {
  fs::path data;
  fs::path db;
  // When set, only the rows whose name holds it are measured, and the catalogues a run before
  // left in DATADIR/db are used as they are.
  std::string rows;
  // main clamps this to at least 1, so every measured row has at least one sample per side.
  int runs = 3;
  // Only when set does dropCaches do anything.
  bool cold = false;
  // Makes run skip every row but those of foundFilesWindow and programWindows.
  bool windowsOnly = false;
};

// Holds the collected rows and notes, plus the state later rows read from earlier ones:
// firstScan_, manyDisks_, open_ and found_.
class Bench {
 public:
  Bench(const BenchOptions& options, int64_t filesOnDisk)
      : options_(options),
        filesOnDisk_(filesOnDisk),
        tree_((options.data / "tree").string()),
        dump_((options.data / "names.txt").string()),
        dbDir_(options.db.empty() ? options.data / "db" : options.db) {
    // Created up front so every db() path can be written by the first row; an existing folder is
    // kept as it is.
    fs::create_directories(dbDir_);
  }

  // The order carries files between rows. firstScan writes one.kvd, which rescan copies to
  // rescanned.kvd, which compress reads. buildCatalogues writes volumes.kvd and tenthousand.kvd
  // and sets manyDisks_, which searches, openDatabase and databaseWindow need.
  void run() {
    if (options_.windowsOnly) {
      // Both window groups read one.kvd. Here it is scanned untimed, and only when missing.
      if (!fs::exists(db("one.kvd"))) scanIntoNewDatabase(db("one.kvd"), tree_, kTreeDiskName);
      foundFilesWindow();
      programWindows();
      return;
    }
    foldersOnlyScan();
    firstScan();
    hugeFolderScan();
    rescan();
    buildCatalogues();
    searches();
    openDatabase();
    compress();
    databaseWindow();
    foundFilesWindow();
    programWindows();
  }

  // measure returns unwanted rows untouched, yet callers still push them. This filter keeps them
  // out of the table.
  std::vector<BenchRow> rows() const {
    std::vector<BenchRow> out;
    std::copy_if(rows_.begin(), rows_.end(), std::back_inserter(out),
                 [this](const BenchRow& row) { return wanted(row.name); });
    return out;
  }
  const std::vector<std::string>& notes() const { return notes_; }

 private:
  // Full path of a catalogue or output file inside the database folder.
  std::string db(const char* name) const { return (dbDir_ / name).string(); }

  // Plain substring match, so "--rows search" selects every search row and "--rows scan" every
  // scan and rescan row.
  bool wanted(const std::string& row) const {
    return options_.rows.empty() || row.find(options_.rows) != std::string::npos;
  }
  // A catalogue that need not be written again for the rows chosen.
  bool reused(const char* file) const { return !options_.rows.empty() && fs::exists(db(file)); }

  // Drops the cached pages of the tree, the name dump and the database folder, so a cold run reads
  // everything from disk.
  void dropCaches() {
    if (options_.cold) dropCachesUnder({tree_, dump_, dbDir_.string()});
  }

  // Engine and baseline take turns, so both meet the same load on the machine.
  BenchRow measure(BenchRow row, const std::function<int64_t()>& work,
                   const std::function<void()>& prepare, const std::string& command) {
    // Collects one sample per run for each side.
    std::vector<Sample> engine, baseline;
    // An unwanted row costs no runs and is returned as it came.
    if (!wanted(row.name)) return row;
    // The row's number once pushed: with two rows already in rows_, this run is "row3".
    setWorkName("row" + std::to_string(rows_.size() + 1));
    // Caches are dropped before each side, not once per run, so with --cold neither side finds the
    // pages the other just read.
    for (int i = 0; i < options_.runs; ++i) {
      dropCaches();
      engine.push_back(measureInChild(work, prepare));
      // An empty command means no baseline runs. The caller then sets baselineSample itself, as
      // rescan does.
      if (!command.empty()) {
        dropCaches();
        baseline.push_back(measureCommand(command));
      }
    }
    setWorkName("bench-work");
    row.engine = firstFailureOrMedian(engine);
    if (!command.empty()) row.baselineSample = firstFailureOrMedian(baseline);
    return row;
  }

  // Both sides measured as runs of the program's own code, taking turns.
  BenchRow measureAgainst(BenchRow row, const std::function<int64_t()>& work,
                          const std::function<int64_t()>& baselineWork,
                          const std::function<void()>& prepare) {
    // Same shape as measure, but the baseline is a second function run in a child rather than a
    // shell command.
    std::vector<Sample> engine, baseline;
    if (!wanted(row.name)) return row;
    // The baseline side runs under this name plus "-base", so the two sides of one row carry
    // different names.
    const std::string name = "row" + std::to_string(rows_.size() + 1);
    for (int i = 0; i < options_.runs; ++i) {
      dropCaches();
      setWorkName(name);
      engine.push_back(measureInChild(work, prepare));
      dropCaches();
      setWorkName(name + "-base");
      // prepare runs before each side, so both start from the same state, e.g. a freshly opened
      // open_ or a fresh copy of a catalogue.
      baseline.push_back(measureInChild(baselineWork, prepare));
    }
    setWorkName("bench-work");
    row.engine = firstFailureOrMedian(engine);
    row.baselineSample = firstFailureOrMedian(baseline);
    return row;
  }

  // The scan reads the folders, every description file and every ZIP archive's directory; the
  // baseline reads as much: find, and cat of those files in the same walk.
  void firstScan() {
    // The one.kvd written here is the input of rescan, searches, foundFilesWindow and
    // programWindows.
    const std::string one = db("one.kvd");
    BenchRow row = newRow("first scan", "find -printf + cat of .txt and .zip", 1.2, true);
    row = measure(
        row, [&] { return scanIntoNewDatabase(one, tree_, kTreeDiskName); }, {},
        "find " + shellQuoted(tree_) +
            " -printf '%s %T@ %p\\n' -type f \\( -iname '*.txt' -o -iname '*.zip' \\)"
            " -exec cat {} + > /dev/null");
    // The shell command returns no count, so the baseline is credited with the manifest's file
    // count, the files find walks.
    row.baselineSample.count = filesOnDisk_;
    // Kept as the baseline of the unchanged rescan row.
    firstScan_ = row.engine;
    rows_.push_back(row);
    // scanPeakNote divides by count, so the note is only added for a successful scan that counted
    // files.
    if (row.engine.ok && row.engine.count > 0) {
      notes_.push_back(scanPeakNote("first scan", row.engine));
    }
  }

  // Writes folders.kvd with descriptions and archives left unread, set against a bare find
  // listing.
  void foldersOnlyScan() {
    BenchRow row = newRow("scan, descriptions and archives off", "find -printf", 1.0, true);
    row = measure(
        row,
        [this] {
          return scanIntoNewDatabase(db("folders.kvd"), tree_, kTreeDiskName,
                                     ScanReading::kFoldersOnly);
        },
        {}, "find " + shellQuoted(tree_) + " -printf '%s %T@ %p\\n' > /dev/null");
    row.baselineSample.count = filesOnDisk_;
    rows_.push_back(row);
  }

  // One folder of empty files f000000.dat ..., written once; the marker is written last, so a
  // folder without it was cut short.
  std::string hugeFolder() const {
    // The folder is kept between invocations; only its creation is costly.
    const fs::path folder = options_.data / "huge";
    const fs::path marker = options_.data / "huge.done";
    // The marker is written after the last file, so its presence means all 300000 files exist.
    if (fs::exists(marker)) return folder.string();
    // A folder left without the marker is partial and is rebuilt from nothing.
    fs::remove_all(folder);
    fs::create_directories(folder);
    for (int i = 0; i < kHugeFolderFiles; ++i) {
      char name[32];
      // Six digits cover every index, from f000000.dat to f299999.dat.
      std::snprintf(name, sizeof name, "f%06d.dat", i);
      // The temporary stream creates an empty file and closes it at the end of the statement.
      std::ofstream(folder / name);
    }
    std::ofstream(marker) << kHugeFolderFiles << "\n";
    return folder.string();
  }

  // Scans DATADIR/huge into huge.kvd, then measures a rescan of it for its peak memory alone.
  void hugeFolderScan() {
    const std::string folder = hugeFolder();
    BenchRow row = newRow("scan of one folder of " + std::to_string(kHugeFolderFiles) + " files",
                          "find -printf", 1.15, true);
    row = measure(
        row, [this, folder] { return scanIntoNewDatabase(db("huge.kvd"), folder, "Huge"); }, {},
        "find " + shellQuoted(folder) + " -printf '%s %T@ %p\\n' > /dev/null");
    // The baseline count is the folder's known file count; find returns none.
    row.baselineSample.count = kHugeFolderFiles;
    rows_.push_back(row);
    // A failed or empty scan leaves no huge.kvd to rescan and a zero count to divide by.
    if (!row.engine.ok || row.engine.count == 0) return;
    notes_.push_back(scanPeakNote("scan of one huge folder", row.engine));
    // A rescan also holds the previous version of the disk beside the scan.
    const std::string copy = db("huge-rescanned.kvd");
    // Measured once, outside the runs, and reported only as a note. The prepare copies huge.kvd
    // afresh, so the rescan starts from the first scan's catalogue.
    const Sample rescan =
        measureInChild([this, folder, copy] { return rescanDisk(copy, folder, "Huge"); },
                       [this, copy] {
                         fs::copy_file(db("huge.kvd"), copy, fs::copy_options::overwrite_existing);
                       });
    if (rescan.ok && rescan.count > 0) {
      notes_.push_back(scanPeakNote("rescan of one huge folder", rescan));
    }
  }

  // Integer division: a peak of 45 000 000 bytes over 300 000 files prints 150. Callers ensure
  // count is not zero.
  static std::string scanPeakNote(const std::string& what, const Sample& sample) {
    return "peak memory of the " + what + ": " + std::to_string(sample.peakBytes / sample.count) +
           " bytes per file (target <= " + std::to_string(kMaxScanBytesPerFile) + ")";
  }

  // Each run rescans a copy of one.kvd made in prepare. Without the copy, later runs would rescan
  // the previous run's result. The last copy is what compress reads.
  void rescan() {
    const std::string one = db("one.kvd");
    const std::string copy = db("rescanned.kvd");
    BenchRow row = newRow("unchanged rescan", "first scan", 1.0, true);
    row = measure(
        row, [&] { return rescanDisk(copy, tree_, kTreeDiskName); },
        [&] { fs::copy_file(one, copy, fs::copy_options::overwrite_existing); }, "");
    // No command: the first scan's sample is the baseline. If the first scan row was not wanted,
    // this is a default Sample.
    row.baselineSample = firstScan_;
    rows_.push_back(row);
  }

  // directory_iterator's order is unspecified; sorting keeps the disk order and names of
  // volumes.kvd the same on every run.
  std::vector<fs::path> sortedSubfolders(const fs::path& dir) const {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(dir)) {
      if (e.is_directory()) out.push_back(e.path());
    }
    std::sort(out.begin(), out.end());
    return out;
  }

  // Folders without subfolders, in path order.
  std::vector<std::string> leafFolders() const {
    // A folder is a leaf when no other folder names it as parent. The root itself is never
    // yielded, so it is never a leaf. For tree/a/b and tree/a/c, a is a parent, so the leaves are
    // b and c; std::set gives them in path order.
    std::set<std::string> all, parents;
    for (const auto& e : fs::recursive_directory_iterator(tree_)) {
      if (!e.is_directory()) continue;
      all.insert(e.path().string());
      parents.insert(e.path().parent_path().string());
    }
    std::vector<std::string> leaves;
    for (const std::string& p : all) {
      if (!parents.count(p)) leaves.push_back(p);
    }
    return leaves;
  }

  // Writes one catalogue of several disks, measured once and reported as a note rather than a row.
  void buildCatalogue(const char* file, const std::vector<std::string>& folders,
                      const std::vector<std::string>& names, const std::string& what) {
    // A reused catalogue is not rewritten. The volume catalogue is still opened, so manyDisks_ can
    // label the search rows.
    if (reused(file)) {
      if (what.find("volume") != std::string::npos) manyDisks_ = openDatabaseByEngine(db(file));
      return;
    }
    // One sample, not runs: the catalogue is input to later rows rather than a row of its own.
    const Sample s =
        measureInChild([&] { return scanDisksIntoNewDatabase(db(file), folders, names); });
    notes_.push_back(s.ok ? what + ": " + std::to_string(s.count) + " disks scanned in " +
                                std::to_string(s.seconds) + " s, " +
                                formatBytes(fs::file_size(db(file)))
                          : what + " failed: " + s.error);
    // Only the volume catalogue sets manyDisks_. A tree of 12 volume folders labels the second
    // search scope "12 disks".
    if (s.ok) manyDisks_ = what.find("volume") != std::string::npos ? s.count : manyDisks_;
  }

  // volumes.kvd holds one disk per top-level folder, named after the folder. tenthousand.kvd holds
  // 10000 disks scanned from leaf folders.
  void buildCatalogues() {
    std::vector<std::string> folders, names;
    for (const fs::path& p : sortedSubfolders(tree_)) {
      folders.push_back(p.string());
      names.push_back(p.filename().string());
    }
    buildCatalogue("volumes.kvd", folders, names, "catalogue of one disk per volume folder");

    const std::vector<std::string> leaves = leafFolders();
    folders.clear();
    names.clear();
    // The leaves are reused in turn: with 4000 leaves, disk 4001 is scanned from the first leaf
    // again. With no leaves, no disk is listed.
    for (int i = 0; i < kManyDisksTarget && !leaves.empty(); ++i) {
      folders.push_back(leaves[static_cast<size_t>(i) % leaves.size()]);
      char name[32];
      // Disk names run from "Disk 00001" to "Disk 10000".
      std::snprintf(name, sizeof name, "Disk %05d", i + 1);
      names.push_back(name);
    }
    buildCatalogue("tenthousand.kvd", folders, names, "catalogue of 10000 small disks");
  }

  // One search, given both as the program's request and as grep's arguments over the name dump.
  struct SearchCase {
    std::string name;
    std::string mask;
    std::string grep;  // the grep options and pattern over the dump
    // Copied into the request's AddWildcards and Phrase. dates limits the request to 2001 and
    // 2002.
    bool wildcards = false, phrase = false, dates = false;
  };

  // Four cases times two catalogues times two rows gives sixteen rows, plus one description row
  // over one.kvd.
  void searches() {
    const std::vector<SearchCase> cases = {
        {"mask *.txt", "*.txt", "-c -i '\\.txt$'"},
        {std::string("word ") + kNameWord, kNameWord, std::string("-c -i '") + kNameWord + "'",
         true},
        {std::string("phrase \"") + kNamePhrase + "\"", kNamePhrase,
         std::string("-c -i '") + kNamePhrase + "'", true, true},
        {"dates 2001-2002", "*", "-c -i -E '^200[12]-'", false, false, true},
    };
    // The second scope's label uses manyDisks_, so buildCatalogues must run first.
    const std::vector<std::pair<std::string, std::string>> catalogues = {
        {"1 disk", db("one.kvd")},
        {std::to_string(manyDisks_) + " disks", db("volumes.kvd")},
    };
    // Beside the count, grep writing the matching lines to a file: the list of hits the
    // engine makes.
    const std::string hits = shellQuoted(db("grep-hits.txt"));
    for (const SearchCase& c : cases) {
      // The grep options without the count flag: "-c -i '\.txt$'" becomes "-i '\.txt$'", which
      // prints the matching lines instead.
      const std::string listing = c.grep.substr(c.grep.find("-c ") + 3);
      for (const auto& [scope, file] : catalogues) {
        const std::string name = "search " + c.name + ", " + scope;
        BenchRow row = newRow(name, "grep " + c.grep, 1.5);
        // The engine side is the same for both rows; only the baseline differs, counting matches
        // versus writing them out.
        rows_.push_back(measure(row, searchWork(c), searchPrepare(file),
                                "grep " + c.grep + " " + shellQuoted(dump_)));
        row = newRow(name + ", lines to a file", "grep " + listing + " > file", 1.5);
        rows_.push_back(measure(
            row, searchWork(c), searchPrepare(file),
            "grep " + listing + " " + shellQuoted(dump_) + " > " + hits + " && wc -l < " + hits));
      }
    }
    // Its grep field stays empty; the baseline command is built below instead.
    SearchCase desc{"description word", kDescriptionWord, ""};
    BenchRow row =
        newRow(std::string("search description word ") + kDescriptionWord, "grep -r -l -w", 2.0);
    row = measure(row, searchWork(desc, true), searchPrepare(db("one.kvd")),
                  // Descriptions from DOS media end in ".TXT".
                  "grep -r -l -w -i " + std::string(kDescriptionWord) +
                      " --include='*.txt' --include='*.TXT' " + shellQuoted(tree_) + " | wc -l");
    rows_.push_back(row);
  }

  // The request is captured by value. The work dereferences open_, which only the prepare from
  // searchPrepare sets, so the two are always given together.
  std::function<int64_t()> searchWork(const SearchCase& c, bool descriptions = false) {
    TSearchDlgData r = searchRequest(c.mask);
    r.AddWildcards = c.wildcards;
    r.Phrase = c.phrase;
    if (descriptions) {
      r.FileNames = false;
      r.Descriptions = true;
    }
    if (c.dates) limitToYears2001And2002(r);
    return [this, r] { return searchDatabase(*open_, r); };
  }
  // Replaces any catalogue open_ held before with a fresh one opened on file.
  std::function<void()> searchPrepare(const std::string& file) {
    return [this, file] { open_ = std::make_unique<BenchDatabase>(file); };
  }
  // Shared by the search rows and the database window rows; each prepare reopens it.
  std::unique_ptr<BenchDatabase> open_;

  // Times opening tenthousand.kvd and reading every disk name, against reading the file once with
  // cat.
  void openDatabase() {
    const std::string file = db("tenthousand.kvd");
    BenchRow row = newRow("open 10000 disks, every name read", "cat", 1.5);
    row = measure(
        row, [file] { return openAndReadDiskNames(file); }, {},
        "cat " + shellQuoted(file) + " > /dev/null");
    rows_.push_back(row);
    // The read calls and bytes recorded for the engine are put beside the file's size.
    if (row.engine.ok && row.engine.count > 0) {
      notes_.push_back("open: " + std::to_string(row.engine.readCalls) + " read calls and " +
                       formatBytes(row.engine.readBytes) + " for " +
                       std::to_string(row.engine.count) + " disks, a file of " +
                       formatBytes(fs::file_size(file)));
    }
  }

  // Reads the rescanned.kvd left by rescan, so rescan must have run first.
  void compress() {
    const std::string source = db("rescanned.kvd");
    const std::string target = db("compressed.kvd");
    const std::string copied = db("copied.kvd");
    // The compress puts its copy on the disk before it reports success; so does the baseline.
    BenchRow row = newRow("compress", "cp + sync -f", 2.0);
    // sync -f flushes the copy's file system, matching the compress, which has its copy on disk
    // before it returns.
    row = measure(
        row, [source, target] { return compressDatabase(source, target); }, {},
        "cp " + shellQuoted(source) + " " + shellQuoted(copied) + " && sync -f " +
            shellQuoted(copied));
    rows_.push_back(row);
  }

  // The database window's file list on one folder of 100 000 files, for each sort criterion,
  // and the window opened on the catalogue of 10000 disks, each beside the engine's own work.
  void databaseWindow() {
    // The .complete marker is written after the last file, so a folder without it is rebuilt.
    const fs::path flat = options_.data / "flat";
    if (!fs::exists(flat / ".complete")) {
      fs::remove_all(flat);
      writeFlatFolder(flat.string(), kFlatFolderFiles);
      std::ofstream(flat / ".complete") << "";
    }
    const std::string file = db("flat.kvd");
    // The scan is untimed; a catalogue kept from an earlier run is reused when rows are chosen.
    if (!reused("flat.kvd")) scanIntoNewDatabase(file, flat.string(), "Flat");
    // flat.kvd holds the single disk "Flat", so its first disk is the folder of 100000 files.
    const auto prepare = [this, file] {
      open_ = std::make_unique<BenchDatabase>(file);
      goToFirstDisk(*open_);
    };
    const char* const criteria[] = {"name", "extension", "date", "size"};
    // The index is the sort criterion passed to the file list, in the order of the names above.
    for (uint8_t c = 0; c < 4; ++c) {
      BenchRow row = newRow(std::string("file list of a folder of 100000, by ") + criteria[c],
                            "engine folder load", 1.5);
      row = measureAgainst(
          row, [this, c] { return loadFolderIntoFileList(*open_, c); },
          [this] { return loadFolderByEngine(*open_); }, prepare);
      rows_.push_back(row);
    }
    const std::string many = db("tenthousand.kvd");
    // The prepare creates the application and shows a throwaway database window first, so window
    // setup cost stays out of the measured open.
    BenchRow row = newRow("database window on 10000 disks", "engine open", 1.5);
    row = measureAgainst(
        row, [many] { return openDatabaseWindow(many); },
        [many] { return openDatabaseByEngine(many); },
        [] {
          makeWidgetApplication();
          warmUpDatabaseWindow();
        });
    rows_.push_back(row);
  }

  // A search of 50000 hits shown in the found-files window, and that window sorted again by
  // another key, each beside the engine's search alone.
  void foundFilesWindow() {
    // Uses one.kvd, written by firstScan or, with --windows, by run.
    const std::string file = db("one.kvd");
    TSearchDlgData request = searchRequest("*");
    // Caps the search at 50000 hits.
    request.MaxRecs = kFoundFilesHits;
    // Each run gets a new window holder, so no run sees the previous run's hits.
    const auto prepare = [this, file] {
      makeWidgetApplication();
      found_ = std::make_unique<FoundFilesBench>(file);
    };
    // The baseline of both rows: the search without the window.
    const auto search = [this, request] { return found_->search(request); };
    BenchRow row =
        newRow("found-files window of 50000 hits: search, fill, sort, paint", "engine search", 2.0);
    rows_.push_back(measureAgainst(
        row, [this, request] { return found_->searchIntoWindow(request); }, search, prepare));
    // Its prepare also fills the window, so the timed work is only the re-sort. Its baseline
    // remains the full search.
    row = newRow("found-files window of 50000 hits sorted by another key", "engine search", 0.5);
    rows_.push_back(measureAgainst(
        row, [this] { return found_->resortBySize(); }, search,
        [this, prepare, request] {
          prepare();
          found_->searchIntoWindow(request);
        }));
  }
  // Set by the prepares of foundFilesWindow, read by their work.
  std::unique_ptr<FoundFilesBench> found_;

  // The program's windows on the whole disk of one.kvd, each beside the engine doing the same
  // work: the database window to its first paint, its tree fully expanded, a scan from the
  // scan progress window, an export through a shipped template; and the first pages printed.
  void programWindows() {
    // Each row shares its prepare between both sides, so both meet the same settings and
    // application.
    const std::string one = db("one.kvd");
    const auto settings = [] { makeProgramSettings(); };
    // A database window opens after the main window, as in the program.
    const auto afterMainWindow = [] {
      makeProgramSettings();
      warmUpDatabaseWindow();
    };
    // The baseline of both window rows: opening one.kvd and walking its folder tree.
    const auto engineLoad = [one] { return loadTreeByEngine(one); };
    rows_.push_back(measureAgainst(
        newRow("database window on one.kvd: first paint of its three panels",
               "engine open + folder tree load", 1.5),
        [one] { return openDatabaseWindowPainted(one, false); }, engineLoad, afterMainWindow));
    rows_.push_back(measureAgainst(
        newRow("database window on one.kvd, tree always expanded", "engine open + folder tree load",
               2.0),
        [one] { return openDatabaseWindowPainted(one, true); }, engineLoad, afterMainWindow));
    // The two sides write different catalogues, program.kvd and engine.kvd, so neither finds the
    // other's file.
    rows_.push_back(measureAgainst(
        newRow("scan from the program (progress window, tree shown)", "engine scan", 1.15, true),
        [this] { return scanFromProgram(db("program.kvd"), tree_, kTreeDiskName); },
        [this] { return scanIntoNewDatabase(db("engine.kvd"), tree_, kTreeDiskName); },
        afterMainWindow));
    // Copied from one.kvd before each run, so every rescan starts from the same catalogue.
    const std::string copy = db("rescanned-by-program.kvd");
    rows_.push_back(measureAgainst(
        newRow("rescan from the program (progress window, tree shown)", "engine rescan", 1.15,
               true),
        [copy] { return rescanFromProgram(copy); },
        [this, copy] { return rescanDisk(copy, tree_, kTreeDiskName); },
        [afterMainWindow, one, copy] {
          afterMainWindow();
          fs::copy_file(one, copy, fs::copy_options::overwrite_existing);
        }));
    // Looked up in the Export folder beside the running executable.
    const char* const plain = "Plain - tab delimited.vefd";
    const std::string output = db("export.txt");
    rows_.push_back(measureAgainst(
        newRow(std::string("export of one.kvd through \"") + plain + "\"", "engine export walk",
               2.0, true),
        [one, plain, output] { return exportThroughTemplate(one, plain, output); },
        [one] { return exportWalkByEngine(one); }, settings));
    // Printed runs times in children, but reported as a note with its page count, time, peak
    // memory and PDF size.
    const std::string pdf = db("print.pdf");
    std::vector<Sample> prints;
    for (int i = 0; i < options_.runs; ++i) {
      prints.push_back(
          measureInChild([one, pdf] { return printPagesToPdf(one, pdf, 100); }, settings));
    }
    // Summarizes the print runs into the one sample the note reports.
    const Sample print = firstFailureOrMedian(prints);
    notes_.push_back(print.ok
                         ? "print of one.kvd, pages 1 to 100 (of " + std::to_string(print.count) +
                               ") to PDF: " + std::to_string(print.seconds) + " s, peak memory " +
                               formatBytes(print.peakBytes) + ", " + formatBytes(fs::file_size(pdf))
                         : "print of one.kvd failed: " + print.error);
  }

  // A copy of the options main parsed.
  BenchOptions options_;
  // The manifest's "files" value; the baseline count of the scan rows.
  int64_t filesOnDisk_;
  // DATADIR/tree, the generated tree every scan reads.
  std::string tree_;
  // DATADIR/names.txt, the dump the grep baselines read.
  std::string dump_;
  fs::path dbDir_;
  Sample firstScan_;
  // Zero until buildCatalogues sets it from volumes.kvd.
  int64_t manyDisks_ = 0;
  std::vector<BenchRow> rows_;
  std::vector<std::string> notes_;
};

// Returns the text after the first ':' of the first line starting with key, with leading blanks
// dropped: "MemTotal:  16318820 kB" gives "16318820 kB". A missing file or key gives "".
std::string firstLineWith(const char* file, const std::string& key) {
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(key, 0) != 0) continue;
    // With no ':', find gives npos, and npos + 1 wraps to 0, so the whole line is searched from
    // its first non-blank.
    const size_t value = line.find_first_not_of(" \t", line.find(':') + 1);
    return value == std::string::npos ? "" : line.substr(value);
  }
  return "";
}

// The first three fields of /proc/loadavg: the 1, 5 and 15 minute load averages.
std::string loadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string one, five, fifteen;
  in >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

// m.at throws std::out_of_range for a missing manifest key; main catches it and exits with 1.
void printMachine(std::ostream& out, const TreeManifest& m, const BenchOptions& o) {
  utsname u{};
  ::uname(&u);
  out << "machine: " << firstLineWith("/proc/cpuinfo", "model name") << ", "
      << ::sysconf(_SC_NPROCESSORS_ONLN) << " CPUs, " << firstLineWith("/proc/meminfo", "MemTotal")
      << " RAM, " << u.sysname << " " << u.release << "\n"
      << "tree: seed " << m.at("seed") << ", " << m.at("files") << " files in " << m.at("folders")
      << " folders, " << m.at("volumes") << " volume folders, " << m.at("texts")
      << " .txt descriptions, " << m.at("zips") << " ZIP archives with " << m.at("zipMembers")
      << " members, " << m.at("nonAsciiNames") << " non-ASCII names, deepest chain "
      << m.at("deepestChain") << " folders\n"
      << "runs: median of " << o.runs << ", " << (o.cold ? "cold" : "warm") << " cache\n";
}

}  // namespace
}  // namespace vellomar

// Exits with 2 on bad usage, and with 1 when no tree is found or any std::exception is thrown.
int main(int argc, char** argv) {
  using namespace vellomar;
  if (argc < 2) {
    std::fprintf(stderr,
                 "usage: %s DATADIR [--runs N] [--cold] [--db DIR] [--windows] [--rows TEXT]\n",
                 argv[0]);
    return 2;
  }
  BenchOptions options;
  options.data = argv[1];
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--cold") {
      options.cold = true;
    } else if (arg == "--windows") {
      options.windowsOnly = true;
    } else if (arg == "--db" && i + 1 < argc) {
      options.db = argv[++i];
    } else if (arg == "--rows" && i + 1 < argc) {
      options.rows = argv[++i];
    } else if (arg == "--runs" && i + 1 < argc) {
      // A non-numeric value makes atoi give 0, which is raised to 1.
      options.runs = std::max(1, std::atoi(argv[++i]));
    } else {
      std::fprintf(stderr, "unknown option %s\n", arg.c_str());
      return 2;
    }
  }
  const TreeManifest manifest = readManifest(options.data);
  // A manifest without "files" is taken as no generated tree.
  if (!manifest.count("files")) {
    std::fprintf(stderr, "no generated tree in %s\n", options.data.c_str());
    return 1;
  }
  try {
    // Read before any work, so the two figures bracket the whole bench.
    const std::string loadBefore = loadAverage();
    // std::stoll throws on a non-numeric "files"; the catch below reports it.
    Bench bench(options, std::stoll(manifest.at("files")));
    bench.run();
    printMachine(std::cout, manifest, options);
    std::cout << "load average before: " << loadBefore << ", after: " << loadAverage() << "\n\n";
    // The table goes to standard output after all rows have run, followed by the notes.
    printTable(std::cout, bench.rows());
    std::cout << "\n";
    for (const std::string& n : bench.notes()) std::cout << "- " << n << "\n";
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
