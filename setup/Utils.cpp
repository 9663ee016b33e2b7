/*
 * Path helpers for the installer: splitting a path into folder, name and extension, testing for
 * and creating folders through the platform's kernel file calls, finding the installer's own
 * folder, building failure texts, and dating a file from a packed DOS date. ForceFolders leans on
 * ExistsFolder and FolderNotCreatedText, so a folder that cannot be made raises the same text the
 * caller could build itself.
 */
#include "setup/Utils.h"

#include <cstring>

#include "foundation/UExceptions.h"
#include "platform/PKernelFile.h"

namespace vellomar::setup {

SplitPathParts SplitPath(std::string_view path) {
  SplitPathParts parts;
  const size_t dot = path.rfind('.');
  // A dot counts only when at most three characters follow it: "b.txt" (size 5, dot at 1, 5 - 1 =
  // 4) has an extension, "data.json" (9 - 4 = 5) does not.
  const bool hasExtension = dot != std::string_view::npos && path.size() - dot <= 4;
  const size_t slash = path.rfind(kPathSeparator);
  std::string_view rest = path;
  // A dot inside a folder name is not an extension: in "a.b/c" the dot (1) lies before the slash
  // (3), so the name is "c" and the extension stays empty.
  if (hasExtension && (slash == std::string_view::npos || dot > slash)) {
    parts.extension = rest.substr(dot);
    rest = rest.substr(0, dot);
  }
  if (slash == std::string_view::npos) {
    parts.name = rest;
  } else {
    parts.folder = rest.substr(0, slash + 1);
    parts.name = rest.substr(slash + 1);
  }
  return parts;
}

bool FileExistsShort(const std::string& name) {
  return kernelFileExists(name.c_str());
}

bool ExistsFolder(std::string_view path) {
  // Only one trailing separator is dropped, so "/" becomes empty and counts as existing without a
  // disk call.
  if (!path.empty() && path.back() == kPathSeparator) path.remove_suffix(1);
  if (path.empty()) return true;
  return kernelFileExists(std::string(path).c_str());
}

std::string GetProgramDir() {
  const std::string program = kernelProgramPath();
  return std::string(program.substr(0, program.rfind(kPathSeparator) + 1));
}

void ForceFolders(std::string_view path) {
  std::string chain(path);
  if (chain.empty() || chain.back() != kPathSeparator) chain += kPathSeparator;
  // Each prefix ending before a separator is checked, shallowest first: "/a/b" is padded to
  // "/a/b/" and gives "", "/a" and "/a/b", the empty root being passed by ExistsFolder.
  for (size_t end = chain.find(kPathSeparator); end != std::string::npos;
       end = chain.find(kPathSeparator, end + 1)) {
    const std::string folder = chain.substr(0, end);
    if (ExistsFolder(folder)) continue;
    if (!kernelCreateFolder(folder.c_str())) {
      throw EKstvNormalException(FolderNotCreatedText(folder));
    }
  }
}

std::string FolderNotCreatedText(std::string_view folder) {
  return "Složku " + std::string(folder) + " nelze vytvořit.";
}

std::string FileNotWrittenText(std::string_view path, int error) {
  // An empty path has no errno behind it, so the reason names the missing home folder rather than
  // using strerror.
  const std::string reason = path.empty() ? "no home folder" : std::strerror(error);
  return "Cannot write the file " + std::string(path) + ": " + reason;
}

void SetFileDosDate(const std::string& name, uint32_t dosDateTime) {
  int64_t seconds = 0;
  // The mask keeps the date word and zeroes the time word, so the file is dated at midnight; a
  // conversion failure returns without touching the file.
  if (!kernelDosDateTimeToUnix(dosDateTime & 0xFFFF0000u, seconds)) return;
  kernelSetFileTime(name.c_str(), seconds);
}

}  // namespace vellomar::setup
