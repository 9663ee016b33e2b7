/*
 * Runs the scanning commands of one database window. `ScanDisk`, `ScanFolderAsDisk` and
 * `RescanDisk` first refuse a closed or read-only catalogue, then go through `withScanRunning`,
 * which keeps the window's scan-running flag set for the whole run, into `ScanDiskCore`.
 * `ScanDiskCore` checks the volume and folder and settles the disk's name, either through
 * `askName`'s dialogs or `unattendedName`'s rules. It keeps any disk of that name as a former
 * version, lets the window run the scan, saves, and moves the view to the new disk. A name taken
 * from the template moves the name counter on, and the counter is written back to the database's
 * settings at once.
 */
#include "ui/scan/UScanCommands.h"

#include <cstdio>

#include "foundation/UBaseUtils.h"
#include "foundation/UExceptions.h"
#include "platform/PAsciiText.h"
#include "platform/PText.h"
#include "ui/scan/UScanNames.h"

namespace vellomar {
namespace {

// The longest name `askName` lets through as a FAT volume label, counted in characters by
// `CharacterCount`, so a multi-byte character counts once.
constexpr size_t kMaxFatLabel = 12;

// The window's scan-running state, cleared on every way out.
class ScanRunning {
 public:
  // The flag is set in the constructor and cleared in the destructor, so an exception leaving
  // `ScanDiskCore` still clears it; copying is deleted so no second object can clear it while the
  // first still holds it.
  explicit ScanRunning(ScanWindow& window) : window_(window) { window_.setScanRunning(true); }
  ~ScanRunning() { window_.setScanRunning(false); }
  ScanRunning(const ScanRunning&) = delete;
  ScanRunning& operator=(const ScanRunning&) = delete;

 private:
  ScanWindow& window_;
};

}  // namespace

// A catalogue that is not open counts as read-only, so every command below refuses to run without
// an open database.
bool ScanCommands::readOnly() {
  return !catalogue_.isOpen() || catalogue_.readOnly();
}

bool ScanCommands::withScanRunning(char drive, const std::string& folder, bool rescan,
                                   ScanAttendance attendance, const std::string& diskName) {
  // The guard lives until `ScanDiskCore` returns or throws.
  ScanRunning running(window_);
  return ScanDiskCore(drive, folder, rescan, attendance, diskName);
}

bool ScanCommands::ScanDisk(char drive, ScanAttendance attendance) {
  if (readOnly()) {
    // The user's command does nothing here; an unattended run must not pass that off as a scan.
    if (attendance != ScanAttendance::kNobody) return true;
    // With no database open, the unattended run fails without a message.
    if (catalogue_.isOpen()) {
      window_.showError(std::string("Drive ") + drive +
                        ": cannot be scanned, because the database is read-only.");
    }
    return false;
  }
  // An empty folder scans the drive's root, and an empty name lets `ScanDiskCore` choose one.
  return withScanRunning(drive, "", false, attendance, "");
}

bool ScanCommands::ScanFolderAsDisk(const std::string& folder, const std::string& diskName) {
  if (readOnly() || folder.empty()) return false;
  // The folder's first character is taken as its drive letter; a folder scan is always attended.
  return withScanRunning(folder.front(), folder, false, ScanAttendance::kUser, diskName);
}

void ScanCommands::RescanDisk() {
  if (readOnly()) return;
  const CatalogueDiskDetails disk = catalogue_.currentDiskDetails();
  const ShortString& name = disk.Name;
  const ShortString& label = disk.Label;
  const ShortString& path = disk.Path;
  // A deleted disk or an entry without a name is not rescanned.
  if ((disk.Flags & kKeyDeleted) != 0 || name.empty()) return;
  std::string basePath = path.str();
  // A recorded path of just a drive, such as "C:", becomes its root "C:\" for the dialog.
  if (basePath.size() == 2) basePath += '\\';
  std::string scanPath;
  std::string labelNow;
  if (!window_.askRescanFolder(basePath, name.str(), scanPath, labelNow)) return;
  // Labels are compared ignoring case; only a real difference asks, and any answer but Yes drops
  // the rescan.
  if (!sameText(labelNow, label.view())) {
    // `snprintf` cuts the message at the buffer's 1024 bytes if the labels are long.
    char text[1024];
    std::snprintf(text, sizeof text,
                  "The original volume label (%s) and actual volume label (%s) are different. "
                  "This may indicate, that you are not scanning the same disk, that is recorded "
                  "in the database. Are you still sure you want to rescan the disk?",
                  label.str().c_str(), labelNow.c_str());
    if (window_.askWarning("Warning", text) != ScanAnswer::kYes) return;
  }
  if (scanPath.empty()) return;
  // With `rescan` set and the recorded name passed, `ScanDiskCore` neither asks for a name nor
  // asks before replacing the old disk.
  withScanRunning(scanPath.front(), scanPath, true, ScanAttendance::kUser, name.str());
}

// Loops until a name is settled. The dialog is skipped only for an unattended run whose label
// already gives a name. When the drive kind allows it and the name differs from the label
// (ignoring case), the user is asked whether to relabel. For example, "Holiday photos 2" (16
// characters) on a FAT drive answered Yes gives the length error; `mustAsk` then forces the dialog
// again with that text in its field. An empty name at any point means cancel.
std::string ScanCommands::askName(char drive, const std::string& label, DriveKind type, bool fat,
                                  bool unattended, std::string& volumeLabel) {
  const std::string proposed = LabelAsName(label);
  const std::string generated =
      GeneratedDiskName(options_.DiskNamePattern.view(), options_.DiskNameCounter, proposed);
  const std::string caption{drive, ':'};
  const bool offerQuestion = type == DriveKind::kUnknown || type == DriveKind::kRemovable ||
                             (type == DriveKind::kFixed && !options_.DisableVolNameChange);
  std::string name(trim(proposed, kSpaces));
  bool usedGenerated = false;
  // After the label-length box the dialog always shows, so an unattended scan cannot loop.
  bool mustAsk = false;
  for (;;) {
    // The dialog edits `name` in place, so what the user typed before is shown again.
    if (mustAsk || !unattended || name.empty()) {
      if (!window_.askDiskName(caption, generated, name, usedGenerated)) return {};
    }
    name = trim(name, kSpaces);
    if (name.empty()) return {};
    if (!offerQuestion || sameText(name, label)) break;
    const ScanAnswer answer = window_.askWarning(
        "Different names",
        "Entered name is different from the current Volume Label. Change the Volume Label?");
    if (answer == ScanAnswer::kCancel) return {};
    if (answer == ScanAnswer::kNo) break;
    // The length check comes only after a Yes, so answering No keeps a long name as the disk's
    // name without touching the label.
    if (fat && CharacterCount(name) > kMaxFatLabel) {
      window_.showError(std::string("The Volume Label can have max. 12 characters on disk ") +
                        drive + ":");
      mustAsk = true;
      continue;
    }
    // `volumeLabel` changes only when the relabel succeeded, so the scan records the label the
    // disk really has.
    if (ChangeVolumeLabel(drive, name, drives_)) {
      volumeLabel = name;
    } else {
      window_.showError(std::string("Volume Label ") + drive + ":" + " cannot be changed.");
    }
    break;
  }
  // Cancelling returns before this point, so the counter moves only when the generated name was
  // really taken.
  if (usedGenerated) advanceNameCounter();
  return name;
}

// With a label, its name is used; otherwise the template is tried. An empty template makes
// `GeneratedDiskName` return empty, so the mount folder's name is returned and the counter stays
// as it is.
std::string ScanCommands::unattendedName(char drive, const std::string& label) {
  std::string name(trim(LabelAsName(label), kSpaces));
  if (!name.empty()) return name;
  const std::optional<MountEntry> mount = drives_.currentMount(drive);
  const std::string folder = MountFolderName(mount ? mount->mountPoint : "", drive);
  name = trim(GeneratedDiskName(options_.DiskNamePattern.view(), options_.DiskNameCounter, folder),
              kSpaces);
  if (name.empty()) return folder;
  advanceNameCounter();
  return name;
}

void ScanCommands::advanceNameCounter() {
  // Stored at once: a name generated twice must not repeat because the settings were not
  // confirmed in between.
  ++options_.DiskNameCounter;
  catalogue_.setLocalOptions(options_);
}

// `diskName` is taken by value so an empty one can be filled in here.
bool ScanCommands::ScanDiskCore(char drive, const std::string& folder, bool rescan,
                                ScanAttendance attendance, std::string diskName) {
  if (readOnly()) return false;
  // The current place and focused name are captured before anything changes, so a failed save can
  // put the view back.
  const CataloguePlace place = catalogue_.currentPlace();
  const std::string focused = window_.focusedName();
  const bool unattended = attendance != ScanAttendance::kUser;

  const QueriedVolume volume = QueryVolumeInfo(drive, ShortString::kMaxLength, drives_);
  if (!volume.accessible) {
    window_.showError(std::string("Drive ") + drive + ":" + " is not accessible.");
    return false;
  }
  // A folder scan checks the folder itself, before anything is asked.
  if (const std::string refusal = folder.empty() ? "" : ApiScanAccessRefusal(folder);
      !refusal.empty()) {
    window_.showError(refusal);
    return false;
  }
  // Starts as the volume's label; `askName` replaces it only after a successful relabel.
  std::string volumeLabel = volume.label;
  if (diskName.empty()) {
    // `kNobody` names without any dialog. `kNoQueries` goes through `askName` with `unattended`
    // set, so the dialog shows only when the label gives no name.
    diskName = attendance == ScanAttendance::kNobody
                   ? unattendedName(drive, volume.label)
                   : askName(drive, volume.label, volume.type,
                             volume.fileSystem == FileSystemKind::kFat, unattended, volumeLabel);
    if (diskName.empty()) return false;
  }

  int32_t oldBlock = 0;
  // The overwrite question is asked only for the attended user, outside a rescan, and with
  // `OverwriteWarning` on; `kNoQueries` and `kNobody` replace silently. `oldBlock` stays 0 when no
  // disk has that name.
  if (const std::optional<int32_t> oldIndex = catalogue_.findDisk(diskName)) {
    if (!unattended && !rescan && options_.OverwriteWarning &&
        window_.askWarning("Warning", "Overwrite existing disk " + diskName + "?") !=
            ScanAnswer::kYes) {
      return false;
    }
    oldBlock = catalogue_.keepAsFormerVersion(*oldIndex);
  }

  catalogue_.clearForScan();
  const ScanRequest request{.catalogue = &catalogue_,
                            .drive = drive,
                            .diskName = diskName,
                            .volumeLabel = volumeLabel,
                            .scanPath = folder,
                            .batch = attendance == ScanAttendance::kNobody};
  std::string refusal;
  const bool scanned = window_.runScan(request, refusal);
  // A refusal is reported whether or not the scan returned true.
  if (!refusal.empty()) window_.showError(refusal);
  if (scanned) {
    // The new disk and the old one's deletion are saved together, so a failed save leaves the
    // old disk as it was and a break leaves one of the two live.
    bool saved = false;
    // Only `EKstvNormalException` has its own message shown; other `EKstvException` failures get
    // the window's write error. Other exception types propagate, and `ScanRunning` still clears
    // the flag.
    try {
      saved = catalogue_.saveScannedDisk(oldBlock);
      if (!saved) window_.showWriteError();
    } catch (const EKstvNormalException& full) {
      window_.showError(full.what());
    } catch (const EKstvException&) {
      window_.showWriteError();
    }
    // After a failed save the scan trees are freed and the view returns to the captured place.
    if (!saved) {
      catalogue_.freeScanTrees();
      window_.jumpTo(place.Disk, place.Folder, focused);
      return false;
    }
  }
  // Also reached when the scan returned false; either way the view moves to the disk of that name.
  catalogue_.freeScanTrees();
  catalogue_.goToDiskByName(ShortString(diskName));
  return scanned;
}

}  // namespace vellomar
