/*
 * Makes the program group in the desktop's applications menu. It writes a merged menu file that
 * names the group and includes the items' entries, a directory entry that gives the group its name
 * and icon, and one desktop entry per item. Each path helper returns an empty string when the user
 * folder behind it is not known. groupFiles lists the same paths, so InstallFlow can check them
 * before anything is installed. CreateProgmanGroup makes the folders, then writes the menu, the
 * directory entry and the items in that order. It stops at the first failure, so the files written
 * before it stay.
 */
#include "setup/ProgmanGroup.h"

#include "foundation/UBaseUtils.h"
#include "foundation/UExceptions.h"
#include "platform/PUserFolders.h"
#include "platform/PWholeFile.h"
#include "setup/DesktopEntry.h"

namespace vellomar::setup {

namespace {

// Names both the .menu and the .directory file; the menu's Directory element finds the directory
// entry through it.
constexpr std::string_view kGroupId = "vellomar-5";
constexpr char kHelpOpener[] = "xdg-open";

std::string directoriesFolder() {
  const std::string data = userDataFolder();
  return data.empty() ? std::string() : data + "desktop-directories";
}

// Empty where the folder is not known.
std::string fileIn(const std::string& folder, std::string_view name) {
  return folder.empty() ? std::string() : folder + "/" + std::string(name);
}

std::string directoryFile() {
  return fileIn(directoriesFolder(), std::string(kGroupId) + ".directory");
}

std::string itemFile(const ProgmanItem& item) {
  return fileIn(programsFolder(), item.entryName);
}

std::string mergedMenusFolder() {
  const std::string config = userConfigFolder();
  return config.empty() ? std::string() : config + "menus/applications-merged";
}

// Only the group name passes through xmlEscaped; the id and entry names go in as they are.
std::string menuText() {
  std::string text =
      "<!DOCTYPE Menu PUBLIC \"-//freedesktop//DTD Menu 1.0//EN\"\n"
      " \"http://www.freedesktop.org/standards/menu-spec/menu-1.0.dtd\">\n"
      "<Menu>\n"
      "  <Name>Applications</Name>\n"
      "  <Menu>\n"
      "    <Name>" +
      xmlEscaped(kGroupName) +
      "</Name>\n"
      "    <Directory>" +
      std::string(kGroupId) +
      ".directory</Directory>\n"
      "    <Include>\n";
  // Each item is included by its entry's file name, the id it has as a file directly in the
  // applications folder.
  for (const ProgmanItem& item : kProgmanItems) {
    text += "      <Filename>" + std::string(item.entryName) + "</Filename>\n";
  }
  text +=
      "    </Include>\n"
      "  </Menu>\n"
      "</Menu>\n";
  return text;
}

std::string itemText(const ProgmanItem& item, const std::string& target) {
  const std::string file = target + std::string(item.file);
  DesktopEntry entry("Application");
  entry.set("Name", item.name);
  // A document runs the opener with the file, for example "xdg-open <target>Vellomar.hlp". TryExec
  // tests the opener, because the document itself is not executable.
  if (item.document) {
    entry.setExec(kHelpOpener, file, "");
    entry.set("TryExec", kHelpOpener);
  } else {
    entry.setExec(file, "", "");
    // Hidden while the file it starts is missing.
    entry.set("TryExec", file);
  }
  entry.set("Icon", kIconName);
  entry.set("Terminal", "false");
  return entry.text();
}

// Writes or replaces the whole file; on failure it raises the step's own message.
void write(const std::string& path, std::string_view text, std::string_view failure) {
  if (!replaceWholeFile(path, text)) throw EKstvNormalException(std::string(failure));
}

}  // namespace

const std::array<ProgmanItem, 3> kProgmanItems = {{
    {"Vellomar 5", "Vellomar.exe", "vellomar-5-vellomar-5.desktop",
     "Cannot create icon for program.", false},
    {"Vellomar Help", "Vellomar.hlp", "vellomar-5-vellomar-help.desktop",
     "Cannot create icon for Help.", true},
    {"Uninstall Vellomar", "Uninstall.exe", "vellomar-5-uninstall-vellomar.desktop",
     "Cannot create icon for program.", false},
}};

std::string programsFolder() {
  const std::string data = userDataFolder();
  return data.empty() ? std::string() : data + "applications";
}

std::string groupMenuFile() {
  return fileIn(mergedMenusFolder(), std::string(kGroupId) + ".menu");
}

std::vector<std::string> groupFiles() {
  // Lists the files in the order CreateProgmanGroup writes them.
  std::vector<std::string> files = {groupMenuFile(), directoryFile()};
  for (const ProgmanItem& item : kProgmanItems) files.push_back(itemFile(item));
  return files;
}

void CreateProgmanGroup(const std::string& target) {
  const std::string programs = programsFolder();
  const std::string directories = directoriesFolder();
  const std::string menus = mergedMenusFolder();
  // The directories folder is not tested here; only the programs and menus folders must be known.
  if (programs.empty() || menus.empty()) {
    throw EKstvNormalException("Cannot talk with Program Manager.");
  }
  if (!makeFolderChain(programs) || !makeFolderChain(directories) || !makeFolderChain(menus)) {
    throw EKstvNormalException("Cannot create icons in Program Manager.");
  }
  const std::string groupName(kGroupName);
  write(groupMenuFile(), menuText(), "Cannot find/create group " + groupName);

  DesktopEntry directory("Directory");
  directory.set("Name", kGroupName);
  directory.set("Icon", kIconName);
  write(directoryFile(), directory.text(), "Cannot display group " + groupName);

  // An item of an earlier installation has the same file name, so it is replaced, not doubled.
  for (const ProgmanItem& item : kProgmanItems) {
    write(itemFile(item), itemText(item, target), item.failure);
  }
}

}  // namespace vellomar::setup
