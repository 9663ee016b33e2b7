/*
 * Holds the text rules for naming scanned disks and checking scan folders. `characters` splits
 * text by `textCharLength`, so counts and cuts fall on character bounds, never inside one. The
 * functions here expand the name template, build names from a folder or a mount point, normalise
 * and compare scan folders, and word the refusal of a bad folder.
 */
#include "ui/scan/UScanNames.h"

#include <vector>

#include "foundation/UBaseUtils.h"
#include "platform/PText.h"

namespace vellomar {
namespace {

// Each view is one whole character, taken from the front of the text for the byte length
// `textCharLength` reports.
std::vector<std::string_view> characters(std::string_view text) {
  std::vector<std::string_view> chars;
  while (!text.empty()) {
    const size_t length = textCharLength(text);
    chars.push_back(text.substr(0, length));
    text.remove_prefix(length);
  }
  return chars;
}

std::string joined(const std::vector<std::string_view>& chars, size_t from, size_t to) {
  std::string text;
  for (size_t i = from; i < to; ++i) text += chars[i];
  return text;
}

// The upper-case marker is preferred; the lower-case one is used only when no upper-case one
// exists. The replaced length is `upper`'s, which equals `lower`'s for both calls here.
void replaceFirst(std::string& text, std::string_view upper, std::string_view lower,
                  std::string_view by) {
  size_t at = text.find(upper);
  if (at == std::string::npos) at = text.find(lower);
  if (at != std::string::npos) text.replace(at, upper.size(), by);
}

bool isDriveLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

size_t CharacterCount(std::string_view text) {
  return characters(text).size();
}

std::string GeneratedDiskName(std::string_view nameTemplate, int32_t counter,
                              std::string_view proposedName) {
  std::string name(nameTemplate);
  if (name.empty()) return name;
  // Widened to 64 bits so the counter's maximum does not overflow; counter 4 with "Disk #N" gives
  // "Disk 5".
  replaceFirst(name, "#N", "#n", std::to_string(static_cast<int64_t>(counter) + 1));
  // `#N` is replaced first, so a "#N" inside the proposed name stays literal.
  replaceFirst(name, "#D", "#d", proposedName);
  return name;
}

std::optional<std::string> NameFromFolder(std::string_view folder, std::string_view driveLabel) {
  if (folder.empty() || !isDriveLetter(folder.front())) return std::nullopt;
  // Drops the drive letter and the next character. `min` keeps a one-character folder in range.
  // For example, "C:\Photos\Trips" with label "DATA" becomes "DATA: /Photos/Trips".
  const std::string_view rest = folder.substr(std::min<size_t>(2, folder.size()));
  // A drive without a label gives the path alone, not a name that begins with ": ".
  const std::string label = LabelAsName(driveLabel);
  std::string name = label.empty() ? std::string(rest) : label + ": " + std::string(rest);
  const std::vector<std::string_view> chars = characters(name);
  if (chars.size() > 35) {
    // A 40-character name becomes its first 16, "..." and its last 19: 38 characters.
    name = joined(chars, 0, 16) + "..." + joined(chars, chars.size() - 19, chars.size());
  }
  for (char& c : name) {
    if (c == '\\') c = '/';
  }
  return name;
}

std::string MountFolderName(std::string_view mountPoint, char drive) {
  while (mountPoint.size() > 1 && mountPoint.back() == '/') mountPoint.remove_suffix(1);
  const size_t slash = mountPoint.rfind('/');
  const std::string_view name =
      slash == std::string_view::npos ? mountPoint : mountPoint.substr(slash + 1);
  return name.empty() ? std::string{drive, ':'} : std::string(name);
}

std::string ScanFolderText(std::string_view folder) {
  // "C:\Data\" loses its backslash, while the root "C:\" (size 3) keeps its backslash.
  if (folder.size() > 3 && folder.back() == '\\') folder.remove_suffix(1);
  return std::string(folder);
}

bool IsSameScanFolder(std::string_view folder, std::string_view recorded) {
  if (!IsCutPath(recorded)) return sameText(folder, recorded);
  const std::string_view tail = recorded.substr(kCutPathMarker.size());
  // A cut path matches when the folder ends with the recorded tail, ignoring case.
  return folder.size() >= tail.size() && sameText(folder.substr(folder.size() - tail.size()), tail);
}

std::string ScanFolderRefusal(const std::string& folder, const std::string& shown) {
  // Demands the "X:\" form before the file system is asked anything.
  if (folder.size() < 3 || folder[1] != ':' || folder[2] != '\\' || !isDriveLetter(folder[0])) {
    return "Invalid folder. Enter full path, including the disk letter.";
  }
  const PathKind kind = SystemPathKind(folder);
  if (kind == PathKind::kFolder) return {};
  if (kind == PathKind::kMissing) return "Folder does not exist: " + shown;
  return shown + " is " + std::string(PathKindName(kind)) + ", not a folder.";
}

}  // namespace vellomar
