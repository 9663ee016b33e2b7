#pragma once

#include <string>

namespace vellomar::testing {

// A file system that lists no folder: while it lives, the C library's getdents64, as this test
// program links it, fails with error for the folder and every folder below it, as a disk that
// answers EIO or a mount gone stale does. Folders still open; other folders read as before.
class FolderReadFault {
 public:
  explicit FolderReadFault(std::string folder, int error);
  ~FolderReadFault();
  FolderReadFault(const FolderReadFault&) = delete;
  FolderReadFault& operator=(const FolderReadFault&) = delete;
};

}  // namespace vellomar::testing
