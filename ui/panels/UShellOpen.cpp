/*
 * Finds where a catalogued "X:\..." file or folder now lies on Linux, and builds the text of the
 * box shown when it cannot be opened. findCataloguedPath first tries the path that toLinuxPath
 * gives. When that path is missing or of the wrong kind, it walks down from the drive's root one
 * name at a time, matching each name with case ignored. notFoundCauses turns one volume's state
 * into flags, and diskNotFoundCauses either asks the recorded drive or, for a cut path, marks only
 * the cut and the archive. notFoundMessage turns those flags into one line per cause.
 */
#include "ui/panels/UShellOpen.h"

#include <sys/stat.h>

#include <filesystem>

#include "foundation/UBaseUtils.h"
#include "platform/PPaths.h"
#include "platform/PText.h"

namespace vellomar {

namespace {

// stat follows symbolic links, so a link to a folder counts as a folder; a failed stat counts as
// neither kind.
bool isKind(const std::string& path, bool folder) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  return folder ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode);
}

// The entry of dir whose name equals name ignoring case; the exact name wins.
std::optional<std::string> entryIgnoringCase(const std::string& dir, const std::string& name) {
  std::error_code error;
  // A root dir of "/" gives "/name" rather than "//name"; "/mnt/d" and "Photos" give
  // "/mnt/d/Photos".
  const std::string exact = (dir == "/" ? "" : dir) + "/" + name;
  if (std::filesystem::exists(exact, error)) return exact;
  const std::string wanted = lowerText(name);
  // A directory that cannot be opened leaves the iterator at its end, so nothing matches; when
  // several entries differ from name only in case, the listing order decides which one is
  // returned.
  for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
    const std::string candidate = entry.path().filename().string();
    if (lowerText(candidate) == wanted) return entry.path().string();
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> findCataloguedPath(const std::string& systemPath, bool folder,
                                              const DriveTable& table) {
  const std::optional<std::string> exact = toLinuxPath(systemPath, table);
  if (!exact) return std::nullopt;
  // The plain mapping is enough when it exists and is of the kind asked for; no lookup is made.
  if (isKind(*exact, folder)) return exact;
  // Walk down from the drive's root, the part of the path that names no catalogued folder.
  const std::optional<std::string> root = toLinuxPath(systemPath.substr(0, 2) + "\\", table);
  // The walk needs exact to begin with the root's path; otherwise there is no known starting
  // point.
  if (!root || exact->compare(0, root->size(), *root) != 0) return std::nullopt;
  std::string path = *root == "/" ? "" : *root;
  size_t at = root->size();
  // With root "/media/d" and exact "/media/d/photos/a.jpg", "photos" may resolve to
  // "/media/d/Photos" and then "a.jpg" to "/media/d/Photos/A.JPG"; each step looks inside the
  // folder found by the one before.
  while (at < exact->size()) {
    if ((*exact)[at] == '/') {
      ++at;
      continue;
    }
    // find returns npos for the last name, so min clamps the end to the string's size.
    const size_t end = std::min(exact->find('/', at), exact->size());
    const std::optional<std::string> next =
        entryIgnoringCase(path.empty() ? "/" : path, exact->substr(at, end - at));
    if (!next) return std::nullopt;
    path = *next;
    at = end;
  }
  // path stays empty only when the root is "/" and no name followed it; the result found by the
  // walk must still be of the kind asked for.
  if (path.empty() || !isKind(path, folder)) return std::nullopt;
  return path;
}

char recordedDriveLetter(std::string_view diskPath) {
  // The letter is returned as recorded, with no case change.
  return diskPath.empty() || IsCutPath(diskPath) ? '\0' : diskPath.front();
}

NotFoundCauses notFoundCauses(const VolumeInfo& volume, const std::string& recordedLabel,
                              bool inArchive) {
  NotFoundCauses why;
  why.notAccessible = !volume.accessible;
  // Set from the drive's kind alone, whether or not the drive can be read now.
  why.anotherDisk = volume.kind == DriveKind::kRemovable || volume.kind == DriveKind::kOptical;
  why.inArchive = inArchive;
  why.network = volume.kind == DriveKind::kRemote;
  // A blank label read from the drive is never counted as a difference.
  why.labelsDiffer = !volume.label.empty() && !sameText(volume.label, recordedLabel);
  return why;
}

NotFoundCauses diskNotFoundCauses(std::string_view diskPath, const std::string& recordedLabel,
                                  bool inArchive, const DriveTable& table) {
  if (!IsCutPath(diskPath)) {
    // The drive asked about is the one named by the first character of the recorded path.
    return notFoundCauses(volumeInfo(recordedDriveLetter(diskPath), table), recordedLabel,
                          inArchive);
  }
  // With no drive to ask, the access, medium, network and label flags all stay false.
  NotFoundCauses why;
  why.pathCut = true;
  why.inArchive = inArchive;
  return why;
}

std::string notFoundMessage(const std::string& target, bool folder, const NotFoundCauses& why) {
  std::string text =
      target + "\r\n\r\n" + (folder ? "Folder" : "File") + " cannot be open. Possible causes:\r\n";
  const std::string kind = folder ? "folder" : "file";
  if (why.pathCut) {
    text += " - the disk's folder path was too long to keep whole: only its end is known, so the " +
            kind + " was not looked for\r\n";
  }
  if (why.notAccessible) text += " - disk is not accessible\r\n";
  if (why.anotherDisk) text += " - another disk in the drive\r\n";
  if (why.inArchive) text += " - file is in compressed archive\r\n";
  if (why.network) text += " - disk is a network drive, not accessible now\r\n";
  if (why.labelsDiffer) text += " - volume labels differ: probably different disk\r\n";
  // A cut path was not looked for, so the entry is not known to be gone.
  if (!why.pathCut) text += " - " + kind + " was deleted, moved or renamed\r\n";
  return text;
}

}  // namespace vellomar
