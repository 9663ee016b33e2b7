#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace vellomar::setup {

// The files of one installation, written under temporary names beside their places and put in
// place together once every one of them is whole, so a failure part-way, or while they are put
// in place, leaves the files there as they were. Temporary files not put in place are removed when
// the object goes.
//
// While they are put in place a journal in the installation's folder names them, so that a run
// killed there is undone by FinishInterruptedCommit on the next one.
class StagedFiles {
 public:
  // folder: the installation's folder, ending with "/"; every target lies below it.
  explicit StagedFiles(std::string folder) : folder_(std::move(folder)) {}
  StagedFiles(const StagedFiles&) = delete;
  StagedFiles& operator=(const StagedFiles&) = delete;
  ~StagedFiles();

  // The temporary name to write target's new content under; each target is staged once.
  std::string stage(const std::string& target);
  // Puts the staged files on the disk, then renames every one over its target, in staging
  // order. Raises EKstvFatalException naming the file and the system's reason when one cannot
  // be put in place, after every file was put back as it was.
  void commit();

 private:
  struct Staged {
    std::string temporary;
    std::string target;
    bool earlier = false;  // a file the target replaces, kept aside until the commit is done
  };

  void writeJournal();
  void rollBack();

  std::string folder_;
  std::vector<Staged> files_;
  size_t committed_ = 0;
};

// Leftovers of a commit that was cut off in folder (ending with "/"): with its journal there,
// every file it names is put back as it was before that commit; without one, every file was in
// place, so the temporary and kept names left in any of folders go. Raises
// EKstvFatalException naming a file that cannot be put back.
void FinishInterruptedCommit(const std::string& folder, const std::vector<std::string>& folders);

}  // namespace vellomar::setup
