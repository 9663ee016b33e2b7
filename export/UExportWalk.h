#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/api/UCallbacks.h"
#include "export/UExport.h"

namespace vellomar {

// The database export's side of a disk walk. The walk's thread collects each folder's files
// with their descriptions (only it reads the catalogue); another thread sorts, formats and
// writes them, a batch of whole folders at a time, so that an export takes about as long as
// the walk or the writing, whichever is longer, rather than both.
// From the first event until the walk's end has been written, the export state belongs to the
// writing thread: meanwhile only its counts may be read (the progress does). A failure to
// write is raised from the walk's next progress or its end, which waits until all is written
// and then reports the progress once more.
class TExportWalk : public TWalkSink {
 public:
  // progress: the walk's progress (none: the walk is never stopped).
  TExportWalk(TDBaseExport& e, std::function<void(bool& abort)> progress);
  // Writes what the walk handed over, also after the walk stopped early; raises nothing.
  ~TExportWalk() override;
  TExportWalk(const TExportWalk&) = delete;
  TExportWalk& operator=(const TExportWalk&) = delete;

  void progress(bool& abort) override;
  void databaseBegin(const TDatabaseData& database) override;
  void databaseEnd() override;
  void diskBegin(const TDiskData& disk) override;
  void diskEnd() override;
  void folderBegin(const TFolderData& folder) override;
  void folderEnd() override;
  void file(const TOneFile& line) override;

 private:
  // The walk's events in their order, with their records.
  struct Batch {
    enum class Kind : uint8_t {
      kDatabaseBegin,
      kDatabaseEnd,
      kDiskBegin,
      kDiskEnd,
      kFolderBegin,
      kFolderEnd
    };
    struct Event {
      Kind What;
      // Into the records of its kind; for a folder's end, where its files end in Files.
      uint32_t Index;
    };
    std::vector<Event> Events;
    std::vector<TDatabaseData> Databases;
    std::vector<TDiskData> Disks;
    std::vector<TFolderData> Folders;
    ExportFolderFiles Files;

    void clear();
  };

  void record(Batch::Kind what, uint32_t index);
  // An event whose record is kept among the batch's records of its kind.
  template <typename Record>
  void recordWith(Batch::Kind what, std::vector<Record>& records, const Record& kept);
  // Hands the filled batch to the writing thread, raising its failure.
  void handOver();
  // Waits until the writing thread has written all it was handed.
  void waitWritten();
  void raiseFailure();
  void writeLoop();
  void write(const Batch& batch);

  TDBaseExport& e_;
  std::function<void(bool& abort)> progress_;
  std::unique_ptr<Batch> filling_;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::unique_ptr<Batch>> handed_;  // waiting to be written, oldest first
  std::vector<std::unique_ptr<Batch>> spare_;  // written, their room kept for the next ones
  bool writing_ = false;
  bool stopping_ = false;
  std::exception_ptr failure_;
  std::thread writer_;
};

}  // namespace vellomar
