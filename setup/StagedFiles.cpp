#include "setup/StagedFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string_view>

#include "foundation/UExceptions.h"
#include "foundation/UStream.h"
#include "platform/PKernelFile.h"
#include "platform/PWholeFile.h"

namespace vellomar::setup {

namespace {

// Beside the target, so the renames stay within one file system.
constexpr std::string_view kTemporarySuffix = ".setup-part";
constexpr std::string_view kEarlierSuffix = ".setup-old";
constexpr char kJournalName[] = ".vellomar-setup-journal";
// A journal line: one of these, then the target's name below the installation's folder.
constexpr std::string_view kReplacesLine = "replaces ";
constexpr std::string_view kNewLine = "new ";
// The journal's last line: one without it was cut off before any file was put in place.
constexpr std::string_view kEndLine = "end\n";
constexpr int32_t kReadErrorCode = -3;
constexpr int32_t kWriteErrorCode = -4;

namespace fs = std::filesystem;

[[noreturn]] void raiseFileError(int32_t code, const std::string& path, int error) {
  throw EKstvFatalException(fileErrorText(code) + "\n" + path + ": " + std::strerror(error));
}

bool isFileOrLink(const std::string& path) {
  std::error_code ignored;
  const fs::file_type type = fs::symlink_status(path, ignored).type();
  return type == fs::file_type::regular || type == fs::file_type::symlink;
}

std::string withSuffix(const std::string& path, std::string_view suffix) {
  return path + std::string(suffix);
}

// Puts one file of a commit back as it was before: its new content goes (the temporary file
// when it was not put in place, else the file put there), and the file kept aside returns.
// Doing it again changes nothing, so a run killed here is undone by the next one as well.
void putBack(const std::string& target, bool earlier) {
  const std::string temporary = withSuffix(target, kTemporarySuffix);
  const bool placed = !kernelFileExists(temporary.c_str());
  if (!placed) kernelDeleteFile(temporary.c_str());
  if (earlier) {
    const std::string kept = withSuffix(target, kEarlierSuffix);
    if (kernelFileExists(kept.c_str()) && !kernelRenameFile(kept.c_str(), target.c_str())) {
      raiseFileError(kWriteErrorCode, target, errno);
    }
  } else if (placed) {
    kernelDeleteFile(target.c_str());
  }
}

// A journal names files below its folder only: nothing it says reaches outside.
bool isNameBelowFolder(std::string_view name) {
  if (name.empty() || name.front() == '/') return false;
  if (std::ranges::any_of(name, [](char c) { return static_cast<unsigned char>(c) < 0x20; })) {
    return false;
  }
  for (const fs::path& part : fs::path(name)) {
    if (part == ".." || part == ".") return false;
  }
  return true;
}

void syncFolder(const std::string& folder) {
  if (!syncToDisk(folder)) raiseFileError(kWriteErrorCode, folder, errno);
}

void undoJournal(const std::string& folder, std::string_view journal) {
  if (!journal.ends_with(kEndLine)) return;
  size_t start = 0;
  while (start < journal.size()) {
    const size_t end = std::min(journal.find('\n', start), journal.size());
    const std::string_view line = journal.substr(start, end - start);
    start = end + 1;
    const bool earlier = line.starts_with(kReplacesLine);
    if (!earlier && !line.starts_with(kNewLine)) continue;
    const std::string_view name = line.substr(earlier ? kReplacesLine.size() : kNewLine.size());
    if (isNameBelowFolder(name)) putBack(folder + std::string(name), earlier);
  }
}

// Without a journal no commit was cut off among its renames: a temporary file was never put in
// place, and a kept one was replaced, unless its own file is missing.
void removeLeftovers(const std::string& folder) {
  std::error_code error;
  std::vector<std::string> names;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (isFileOrLink(it->path())) names.push_back(it->path());
  }
  for (const std::string& path : names) {
    if (path.ends_with(kTemporarySuffix)) {
      kernelDeleteFile(path.c_str());
    } else if (path.ends_with(kEarlierSuffix)) {
      const std::string target = path.substr(0, path.size() - kEarlierSuffix.size());
      if (kernelFileExists(target.c_str())) {
        kernelDeleteFile(path.c_str());
      } else if (!kernelRenameFile(path.c_str(), target.c_str())) {
        raiseFileError(kWriteErrorCode, target, errno);
      }
    }
  }
}

}  // namespace

StagedFiles::~StagedFiles() {
  for (size_t i = committed_; i < files_.size(); ++i) kernelDeleteFile(files_[i].temporary.c_str());
}

std::string StagedFiles::stage(const std::string& target) {
  return files_.emplace_back(Staged{withSuffix(target, kTemporarySuffix), target}).temporary;
}

void StagedFiles::writeJournal() {
  std::string text;
  for (const Staged& file : files_) {
    text.append(file.earlier ? kReplacesLine : kNewLine)
        .append(file.target.substr(folder_.size()))
        .append("\n");
  }
  text.append(kEndLine);
  const std::string journal = folder_ + kJournalName;
  const KernelHandle handle = kernelCreate(journal.c_str());
  bool written = handle != kKernelBadHandle &&
                 kernelWrite(handle, text.data(), static_cast<uint32_t>(text.size())) ==
                     static_cast<int32_t>(text.size());
  int error = errno;
  if (handle != kKernelBadHandle) written = kernelClose(handle) == 0 && written;
  if (written && !syncToDisk(journal)) {
    written = false;
    error = errno;
  }
  if (!written) {
    kernelDeleteFile(journal.c_str());
    raiseFileError(kWriteErrorCode, journal, error);
  }
  syncFolder(folder_);
}

void StagedFiles::commit() {
  if (files_.empty()) return;
  // Every new file is whole on the disk, and the journal names them all, before the first one
  // takes an earlier file's place.
  for (Staged& file : files_) {
    file.earlier = isFileOrLink(file.target);
    if (!syncToDisk(file.temporary)) raiseFileError(kWriteErrorCode, file.target, errno);
  }
  writeJournal();
  // The earlier files step aside first and come back when any new one cannot be put in place,
  // so a failure here too leaves the installation as it was. A folder in the way stays where
  // it is, and the rename into its place fails.
  for (; committed_ < files_.size(); ++committed_) {
    const Staged& file = files_[committed_];
    const std::string kept = withSuffix(file.target, kEarlierSuffix);
    if ((file.earlier && !kernelRenameFile(file.target.c_str(), kept.c_str())) ||
        !kernelRenameFile(file.temporary.c_str(), file.target.c_str())) {
      const int error = errno;
      rollBack();
      raiseFileError(kWriteErrorCode, file.target, error);
    }
  }
  std::vector<std::string> folders;
  for (const Staged& file : files_) folders.push_back(fs::path(file.target).parent_path());
  std::ranges::sort(folders);
  // Not std::ranges::unique: the fuzz build's clang rejects its result with this library.
  folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
  // The renames are on the disk before the journal that would undo them goes.
  for (const std::string& folder : folders) syncFolder(folder);
  const std::string journal = folder_ + kJournalName;
  if (!kernelDeleteFile(journal.c_str())) {
    const int error = errno;
    rollBack();
    raiseFileError(kWriteErrorCode, journal, error);
  }
  syncFolder(folder_);
  for (const Staged& file : files_) {
    if (file.earlier) kernelDeleteFile(withSuffix(file.target, kEarlierSuffix).c_str());
  }
}

void StagedFiles::rollBack() {
  for (size_t i = files_.size(); i-- > 0;) putBack(files_[i].target, files_[i].earlier);
  committed_ = files_.size();
  kernelDeleteFile((folder_ + kJournalName).c_str());
}

void FinishInterruptedCommit(const std::string& folder, const std::vector<std::string>& folders) {
  const std::string journal = folder + kJournalName;
  if (const std::optional<std::string> text = readFileContents(journal)) {
    undoJournal(folder, *text);
    if (!kernelDeleteFile(journal.c_str())) raiseFileError(kWriteErrorCode, journal, errno);
    syncFolder(folder);
  } else if (errno != ENOENT) {
    raiseFileError(kReadErrorCode, journal, errno);
  }
  for (const std::string& each : folders) removeLeftovers(each);
}

}  // namespace vellomar::setup
