// Measures Setup beside unzip over registries of many keys, where its time once grew with the
// square of the keys:
//   vellomar_setupbench DIR [--runs N] [--keys N,N,...] [--package FOLDER]
// DIR takes the user's folders of the runs; Setup's data file is generated unless --package
// names a folder that holds one (an installation folder the build made, say).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/BenchProbe.h"
#include "bench/BenchTable.h"
#include "bench/ZipWriter.h"
#include "foundation/UExceptions.h"
#include "platform/PRegistry.h"
#include "setup/InstallFlow.h"

namespace fs = std::filesystem;

namespace vellomar {
namespace {

// Each generated member is 65536 bytes.
constexpr uint32_t kMemberSize = 1 << 16;
constexpr uint32_t kMemberDate = 0x5A210000;  // 2025-01-01
// Names of the members written into the generated data file, each of kMemberSize bytes with stamp
// kMemberDate.
constexpr const char* kMembers[] = {
    "VERSION.TXT", "README.TXT",  "VELLOMAR.EXE", "VELLOMAR.HLP", "HTML.K32",    "RTF.K32",
    "UNI.K32",     "MP3TAG.K32",  "VUNZIP32.DLL", "VELLOMAR.ICO", "VLMR16.PNG",  "VLMR32.PNG",
    "VLMR48.PNG",  "VLMR256.PNG", "UNACEV2.DLL",  "UNRAR.DLL",    "VLMRUTL.DLL", "htmld.efd",
    "htmlb.efd",   "ltd.efd",     "psdwq.efd",    "ptd.efd",      "sdwq.eff",    "td.eff",
    "tih.eff",     "sdwq.efs",    "td.efs",       "tih.efs"};

// The dialog's side, answering every question Yes and failing the run on any box but success.
class QuietDialog : public setup::InstallForm, public setup::MessageService {
 public:
  // Any message box raised through the global handler becomes a runtime_error, which
  // measureInChild reports as the run's error.
  QuietDialog() {
    SetMessageBoxHandler([](std::string_view, std::string_view text, MessageBoxIcon) {
      throw std::runtime_error(std::string(text));
    });
  }
  // Removes the handler again, so message boxes after the dialog is gone are not turned into
  // exceptions.
  ~QuietDialog() override { SetMessageBoxHandler(nullptr); }

  void setProgressLabel(const std::string&) override {}
  void setGauge(int) override {}
  bool abortRequested() override { return false; }
  // Every question is answered Yes, so prompts such as overwriting cannot stall a run.
  setup::InstallAnswer ask(const std::string&, const std::string&) override {
    return setup::InstallAnswer::kYes;
  }
  void showProgressControls() override {}
  void openHelp(const std::string&, int) override {}
  // Only the completion message passes; any other text throws, and that text becomes the run's
  // error.
  setup::MessageAnswer show(std::string_view, std::string_view text, setup::MessageButtons,
                            setup::MessageIcon) override {
    if (text != "Installation was successfully completed.") {
      throw std::runtime_error(std::string(text));
    }
    return setup::MessageAnswer::kOk;
  }
};

// Keys of another program, each with two values, as a registry shared with many may hold.
std::string registryOf(int keys) {
  // Writes REGEDIT4 text. For keys 2, it yields Key000000 and Key000001, each holding Name and
  // Count, and the six-digit zero padding keeps names in numeric order up to 999999 keys.
  std::string text = "REGEDIT4\n\n";
  for (int i = 0; i < keys; ++i) {
    char key[96];
    std::snprintf(key, sizeof key, "[HKEY_CURRENT_USER\\Software\\Other\\Key%06d]\n", i);
    text += key;
    text += "\"Name\"=\"value of the key\"\n\"Count\"=dword:0000002a\n\n";
  }
  return text;
}

class SetupBench {
 public:
  // The environment variables are set in this process, so forked children inherit them, and
  // spawned commands receive them through environ.
  SetupBench(fs::path dir, std::string dataFile, int runs)
      : dir_(std::move(dir)), dataFile_(std::move(dataFile)), runs_(runs) {
    fs::create_directories(dir_);
    // The user's folders of every run, so the registry and the desktop's files go there.
    ::setenv("HOME", (dir_ / "home").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (dir_ / "home/config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (dir_ / "home/data").c_str(), 1);
  }

  // Adds two rows per key count: a full install against unzip plus a copy of the registry, and one
  // registry write against a plain copy. The seed file is written once, and prepare runs in each
  // child before timing. It wipes home and copies the seed to config/vellomar/registry.reg, so
  // every run starts from the same registry.
  void measureKeys(int keys) {
    const std::string seed = (dir_ / ("registry-" + std::to_string(keys) + ".reg")).string();
    std::ofstream(seed, std::ios::binary) << registryOf(keys);
    const std::string name = std::to_string(keys) + " keys";
    const auto prepare = [this, seed] {
      fs::remove_all(dir_ / "home");
      fs::create_directories(dir_ / "home/config/vellomar");
      fs::copy_file(seed, dir_ / "home/config/vellomar/registry.reg");
    };
    const std::string target = (dir_ / "home/Vellomar").string();
    BenchRow setup = newRow("Setup, registry of " + name, "unzip and cp of the registry");
    setup.engine = medianRun(
        [this, target, keys] {
          QuietDialog dialog;
          setup::InstallFlow flow(dialog, dialog);
          flow.ButtonInstallClick(dataFolder(), target, true);
          return int64_t{keys};
        },
        prepare);
    // The baseline unpacks the same data file into the same target with overwriting, then copies
    // the seed there. Every path is quoted for /bin/sh.
    setup.baselineSample =
        medianCommand("unzip -q -o " + shellQuoted(dataFile_) + " -d " + shellQuoted(target) +
                      " && cp " + shellQuoted(seed) + " " + shellQuoted(target + "/copy.reg"));
    rows_.push_back(setup);

    BenchRow registry = newRow("registry of " + name + " read, one value written", "cp");
    registry.engine = medianRun(
        [keys] {
          // Opens the registry, writes one string value under the program's key and closes the
          // key, so the time covers reading the whole seed and saving it back.
          Registry file;
          file.openKey("\\Software\\Vellomar", true);
          file.writeString("Path", "/opt/vellomar/");
          file.closeKey();
          return int64_t{keys};
        },
        prepare);
    // The baseline only copies the seed registry file.
    registry.baselineSample =
        medianCommand("cp " + shellQuoted(seed) + " " + shellQuoted((dir_ / "copy.reg").string()));
    rows_.push_back(registry);
  }

  const std::vector<BenchRow>& rows() const { return rows_; }

 private:
  static BenchRow newRow(const std::string& name, const std::string& baseline) {
    BenchRow row;
    row.name = name;
    row.baseline = baseline;
    return row;
  }

  // Setup is given the folder, not the file, because it looks up its data file there by its own
  // name.
  std::string dataFolder() const { return fs::path(dataFile_).parent_path().string(); }

  // Runs the work runs_ times, each in a fresh child with prepare; a failure's error, not a
  // median, is returned when no run succeeded.
  Sample medianRun(const std::function<int64_t()>& work, const std::function<void()>& prepare) {
    std::vector<Sample> samples;
    for (int i = 0; i < runs_; ++i) samples.push_back(measureInChild(work, prepare));
    return firstFailureOrMedian(samples);
  }

  // Repeats the command runs_ times and folds the samples in the same way as medianRun.
  Sample medianCommand(const std::string& command) {
    std::vector<Sample> samples;
    for (int i = 0; i < runs_; ++i) samples.push_back(measureCommand(command));
    return firstFailureOrMedian(samples);
  }

  fs::path dir_;
  std::string dataFile_;
  int runs_;
  // Rows collect in the order measureKeys runs them, and main prints them in that order.
  std::vector<BenchRow> rows_;
};

// Setup reads its data file under its own name, beside it.
std::string generatedDataFile(const fs::path& dir) {
  // Builds the archive bytes with buildStoredZip in memory and writes them to dir/data under
  // setup::kDataFileName, creating the folder first.
  std::vector<ZipMemberSpec> members;
  for (const char* name : kMembers) members.push_back({name, kMemberSize, kMemberDate});
  const std::vector<uint8_t> bytes = buildStoredZip(members);
  const fs::path file = dir / "data" / setup::kDataFileName;
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  return file.string();
}

// Splits on commas, so "5000,20000" gives 5000 and 20000, and a trailing comma adds nothing. An
// empty or non-numeric piece makes stoi throw; main catches it and returns 1.
std::vector<int> keyCounts(const std::string& list) {
  std::vector<int> counts;
  for (size_t start = 0; start < list.size();) {
    const size_t end = std::min(list.find(',', start), list.size());
    counts.push_back(std::stoi(list.substr(start, end - start)));
    start = end + 1;
  }
  return counts;
}

}  // namespace
}  // namespace vellomar

int main(int argc, char** argv) {
  using namespace vellomar;
  // Exit code 2 marks a usage error, and 1 marks a failed bench.
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s DIR [--runs N] [--keys N,N,...] [--package FOLDER]\n", argv[0]);
    return 2;
  }
  const fs::path dir = argv[1];
  int runs = 3;
  std::string keys = "5000,20000,40000";
  std::string data;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--runs" && i + 1 < argc) {
      // Values below 1, and text atoi reads as 0, become a single run.
      runs = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--keys" && i + 1 < argc) {
      keys = argv[++i];
    } else if (arg == "--package" && i + 1 < argc) {
      // Made absolute so the data path stays valid whatever folder a command runs in.
      data = (fs::absolute(argv[++i]) / setup::kDataFileName).string();
    } else {
      // Also reached when an option comes last without its value.
      std::fprintf(stderr, "unknown option %s\n", arg.c_str());
      return 2;
    }
  }
  try {
    // A generated data file is used only when --package was not given.
    if (data.empty()) data = generatedDataFile(dir);
    SetupBench bench(dir, data, runs);
    for (const int count : keyCounts(keys)) bench.measureKeys(count);
    // The table is printed only after every key count has been measured; a throw anywhere skips
    // it.
    std::cout << "data file: " << data << " (" << formatBytes(fs::file_size(data))
              << "), median of " << runs << " runs\n\n";
    printTable(std::cout, bench.rows());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "setup bench failed: %s\n", e.what());
    return 1;
  }
  return 0;
}
