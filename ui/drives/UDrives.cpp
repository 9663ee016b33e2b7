/*
 * Answers the user interface's drive questions from the platform's drive table: labels, shares,
 * kinds, the scan dialog's list, volume checks, renaming, and path conversion between drive-letter
 * and Linux forms. Every function reads the table passed to it. Labels and volume state come from
 * volumeInfo and networkShare, and paths come from toLinuxPath and toSystemPath. Renaming first
 * tries UDisks2 over the system D-Bus.
 */
#include "ui/drives/UDrives.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>
#include <QVariantMap>

#include "foundation/UBaseUtils.h"
#include "foundation/UShortString.h"
#include "platform/PFind.h"
#include "platform/PPaths.h"
#include "platform/PText.h"
#include "platform/PVolumes.h"

namespace vellomar {
namespace {

// UDisks2 names a block device's object after its kernel name, other bytes as "_xx".
QString udisksBlockPath(const std::string& kernelName) {
  std::string path = "/org/freedesktop/UDisks2/block_devices/";
  static const char kHex[] = "0123456789abcdef";
  for (const unsigned char c : kernelName) {
    // ASCII letters and digits pass as they are. Every other byte becomes '_' followed by two
    // lower-case hex digits, so "dm-0" gives "dm_2d0".
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
      path += static_cast<char>(c);
    } else {
      path += '_';
      path += kHex[c >> 4];
      path += kHex[c & 15];
    }
  }
  return QString::fromStdString(path);
}

// A letter missing from the table, or one neither bound to a device nor mounted, yields an empty
// BlockDevice.
BlockDevice deviceOf(char letter, const DriveTable& table) {
  const Drive* drive = table.find(letter);
  if (drive == nullptr) return {};
  if (drive->boundToDevice()) return drive->device;
  const std::optional<MountEntry> mount = table.currentMount(letter);
  return mount ? table.devices().deviceOfMount(*mount) : BlockDevice{};
}

bool setLabelThroughUDisks(const std::string& kernelName, const std::string& label) {
  QDBusConnection bus = QDBusConnection::systemBus();
  // An empty kernel name (no device found) or a missing system bus gives false, which lets the
  // caller fall back.
  if (kernelName.empty() || !bus.isConnected()) return false;
  QDBusMessage call =
      QDBusMessage::createMethodCall("org.freedesktop.UDisks2", udisksBlockPath(kernelName),
                                     "org.freedesktop.UDisks2.Filesystem", "SetLabel");
  call << QString::fromStdString(label) << QVariantMap();
  // Only an ordinary reply counts as success; an error reply gives false.
  return bus.call(call).type() == QDBusMessage::ReplyMessage;
}

bool isListedKind(DriveKind kind) {
  // This relies on DriveKind's order: every kind from removable through RAM disk counts as listed.
  return kind >= DriveKind::kRemovable && kind <= DriveKind::kRamDisk;
}

}  // namespace

std::string ReadVolumeLabel(char letter, const DriveTable& table) {
  const VolumeInfo info = volumeInfo(letter, table);
  // Labels are cut to 255 bytes.
  return info.accessible ? info.label.substr(0, 255) : std::string();
}

std::string ReadNetConnection(char letter, const DriveTable& table) {
  const std::string share = networkShare(letter, table);
  return share.empty() ? ReadVolumeLabel(letter, table) : share;
}

DriveKind QueryDriveType(int index, const DriveTable& table) {
  // Indexes outside A..Z answer kNoRootDir without reading the table.
  if (index < 0 || index > 25) return DriveKind::kNoRootDir;
  return table.kindOf(static_cast<char>('A' + index));
}

std::vector<std::string> BuildDriveList(bool readDriveNames, const DriveTable& table) {
  std::vector<std::string> items;
  for (const Drive& drive : table.drives()) {
    if (!isListedKind(drive.kind)) continue;
    std::string item{drive.letter, ':'};
    if (readDriveNames && drive.kind != DriveKind::kRemovable) {
      const std::string name = drive.kind == DriveKind::kRemote
                                   ? ReadNetConnection(drive.letter, table)
                                   : ReadVolumeLabel(drive.letter, table);
      item += " [" + name + "]";
      // Letters are this program's own: the folder tells which drive of the machine it is.
      const std::string root{drive.letter, ':', '\\'};
      // The folder is added only when ShownPath converted the root, that is, when the drive maps
      // to a Linux path.
      if (const std::string folder = ShownPath(root, table); folder != root) item += "  " + folder;
    }
    items.push_back(item);
  }
  return items;
}

std::string GetDiskLabel(char letter, const DriveTable& table) {
  const DriveKind kind = table.kindOf(letter);
  // A network drive is answered first, with its share or else its label.
  if (kind == DriveKind::kRemote) return ReadNetConnection(letter, table);
  return isListedKind(kind) ? ReadVolumeLabel(letter, table) : std::string();
}

QueriedVolume QueryVolumeInfo(char letter, size_t maxLabel, const DriveTable& table) {
  const VolumeInfo info = volumeInfo(letter, table);
  QueriedVolume volume;
  volume.type = info.kind;
  const std::optional<std::string> root = toLinuxPath(std::string{letter, ':', '\\'}, table);
  // A root that cannot be mapped or read makes the volume inaccessible, and nothing else is filled
  // in.
  volume.accessible = info.accessible && root && folderReadError(*root) == 0;
  if (!volume.accessible) return volume;
  volume.label = info.kind == DriveKind::kRemote ? info.networkSource : info.label;
  if (volume.label.size() > maxLabel) volume.label.resize(maxLabel);
  // Only these exact names are recognised; any other name, FAT32 included, leaves kOther.
  if (info.fileSystem == "FAT") {
    volume.fileSystem = FileSystemKind::kFat;
  } else if (info.fileSystem == "HPFS") {
    volume.fileSystem = FileSystemKind::kHpfs;
  } else if (info.fileSystem == "NTFS") {
    volume.fileSystem = FileSystemKind::kNtfs;
  }
  return volume;
}

bool ChangeVolumeLabel(char letter, const std::string& label, const DriveTable& table) {
  // An unmounted letter is never renamed.
  if (!table.currentMount(letter)) return false;
  const BlockDevice device = deviceOf(letter, table);
  const std::string kernelName = device.valid() ? table.devices().kernelName(device) : "";
  // The direct change runs only when the UDisks2 call fails.
  return setLabelThroughUDisks(kernelName, label) || changeVolumeLabel(letter, label, table);
}

std::string CdDriveLetters(const DriveTable& table) {
  std::string letters;
  for (const Drive& drive : table.drives()) {
    if (drive.kind == DriveKind::kOptical && letters.size() < 2) letters += drive.letter;
  }
  // The result is padded to exactly two characters: a single CD-ROM H gives "H ", and none gives
  // two blanks.
  letters.resize(2, ' ');
  return letters;
}

std::string ShownPath(const std::string& path, const DriveTable& table) {
  if (IsCutPath(path)) {
    // Each name as Linux holds it, between Linux separators.
    std::string shown(kCutPathMarker);
    for (const char c : std::string_view(path).substr(kCutPathMarker.size()))
      shown += c == '\\' ? '/' : c == '/' ? '\\' : c;
    return shown;
  }
  // Only a text with a drive colon is converted, and only when toLinuxPath knows the drive.
  if (path.size() >= 2 && path[1] == ':') {
    if (std::optional<std::string> shown = toLinuxPath(path, table)) return *shown;
  }
  return path;
}

std::string TypedPath(const std::string& typed, const DriveTable& table) {
  // Only absolute Linux paths are converted; if no drive holds the path, the text stays as typed.
  if (!typed.empty() && typed.front() == '/') {
    if (std::optional<std::string> system = toSystemPath(typed, table)) return *system;
  }
  return typed;
}

std::string LabelAsName(std::string_view label) {
  // An empty text, or one with any lower-case letter, returns unchanged.
  if (label.empty() || hasLowerCase(label)) return std::string(label);
  size_t first = 0;
  // n grows until utf8CutLength answers nonzero, and that length is kept as the first character,
  // so a multi-byte first letter stays whole.
  for (size_t n = 1; first == 0 && n <= label.size(); ++n) first = utf8CutLength(label, n);
  return std::string(label.substr(0, first)) + lowerText(label.substr(first));
}

std::string DeviceNodeOf(char letter, const DriveTable& table) {
  const Drive* drive = table.find(letter);
  if (drive == nullptr || !drive->boundToDevice()) return {};
  const std::string name = table.devices().kernelName(drive->device);
  // An empty kernel name gives an empty result rather than a bare "/dev/".
  return name.empty() ? std::string() : "/dev/" + name;
}

}  // namespace vellomar
