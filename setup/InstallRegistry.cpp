/*
 * Writes the installation's record in the registry, every key under the local-machine root.
 * WriteInstallRegistry fills the program key (version, path, language), refills the uninstall key
 * with the folders and installed files, and writes the system's uninstall entry. WriteMenuEntries
 * adds the menu files to the same uninstall key. fileTimeTicks turns a file time into the 64-bit
 * tick count that the record splits into two 32-bit values.
 */
#include "setup/InstallRegistry.h"

#include <algorithm>

#include "platform/PKernelFile.h"
#include "platform/PRegistry.h"
#include "setup/ProgmanGroup.h"

namespace vellomar::setup {

namespace {

constexpr char kProgramKey[] = "\\Software\\Halvik\\Vellomar";
constexpr char kUninstallKey[] = "\\Software\\Halvik\\Vellomar\\Uninstall";
constexpr char kSystemUninstallKey[] =
    "\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Vellomar 5";
constexpr uint32_t kVersionMajor = 5;
constexpr uint32_t kVersionMinor = 15;
constexpr int64_t kSecondsFrom1601To1970 = 11644473600;
constexpr int64_t kTicksPerSecond = 10000000;

void openForWriting(Registry& registry, const char* key) {
  registry.rootKey = RegistryRoot::kLocalMachine;
  registry.openKey(key, true);
}

}  // namespace

uint64_t fileTimeTicks(FileTime time) {
  // Shifts the seconds since 1970 to seconds since 1601 and clamps times before 1601 to 0, so the
  // unsigned cast cannot wrap. For example, 0 seconds and 500 ns give 11644473600 × 10^7 + 5
  // ticks.
  const int64_t seconds = std::max<int64_t>(time.seconds + kSecondsFrom1601To1970, 0);
  return static_cast<uint64_t>(seconds) * kTicksPerSecond +
         static_cast<uint64_t>(time.nanoseconds / 100);
}

void WriteInstallRegistry(Registry& registry, const std::string& target,
                          const UninstallFolders& folders,
                          std::vector<std::string> installedFiles) {
  openForWriting(registry, kProgramKey);
  registry.writeInteger("VersionMajor", kVersionMajor);
  registry.writeInteger("VersionMinor", kVersionMinor);
  registry.writeString("Path", target);
  registry.writeString("Language", "English");

  registry.openKey(kUninstallKey, true);
  // Clears the uninstall key, so an earlier record with more folders or files leaves no
  // higher-numbered values behind.
  registry.deleteAllValues();
  for (size_t n = 0; n < folders.folders().size(); ++n) {
    registry.writeString("Folder" + std::to_string(n), folders.folders()[n]);
  }
  // The leading " " is the mark that substr(1) strips, so no time is recorded for these two files.
  installedFiles.push_back(" Vellomar.GID");
  installedFiles.push_back(" Vellomar.FTS");
  for (size_t n = 0; n < installedFiles.size(); ++n) {
    const std::string& line = installedFiles[n];
    if (line.empty()) continue;
    const std::string name = line.substr(1);
    const std::string number = std::to_string(n);
    registry.writeString("File" + number, name);
    if (line.front() != '*') continue;
    // When no time can be read, only the File value is written.
    if (const std::optional<FileTime> time = kernelLastWriteTime((target + name).c_str())) {
      const uint64_t ticks = fileTimeTicks(*time);
      registry.writeInteger("TimeLo" + number, static_cast<uint32_t>(ticks));
      registry.writeInteger("TimeHi" + number, static_cast<uint32_t>(ticks >> 32));
    }
  }

  registry.openKey(kSystemUninstallKey, true);
  registry.writeString("DisplayName", kGroupName);
  // The file is installed as "Uninstall.exe", and names are told apart by case here.
  registry.writeString("UninstallString", target + "Uninstall.exe");
  registry.closeKey();
}

void WriteMenuEntries(Registry& registry) {
  const std::string programs = programsFolder();
  openForWriting(registry, kUninstallKey);
  // MenuFile0 to MenuFile2 follow kProgmanItems' order.
  for (size_t n = 0; n < kProgmanItems.size(); ++n) {
    registry.writeString("MenuFile" + std::to_string(n),
                         programs + "/" + std::string(kProgmanItems[n].entryName));
  }
  registry.writeString("MenuGroup", groupMenuFile());
  registry.closeKey();
}

}  // namespace vellomar::setup
