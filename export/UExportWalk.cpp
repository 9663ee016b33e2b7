#include "export/UExportWalk.h"

#include <span>

namespace vellomar {

namespace {

// Files in a batch before it is handed over at a folder's end: enough that handing it over costs
// little beside writing it, few enough that both threads are busy from the start.
constexpr size_t kBatchFiles = 4096;
// Batches handed over and not yet written, at most: the walk goes on while the writing lags
// for a moment (a slow write, a folder of many files), and waits before memory runs away.
constexpr size_t kBatchesAhead = 8;

}  // namespace

void TExportWalk::Batch::clear() {
  Events.clear();
  Databases.clear();
  Disks.clear();
  Folders.clear();
  Files.clear();
}

TExportWalk::TExportWalk(TDBaseExport& e, std::function<void(bool& abort)> progress)
    : e_(e),
      progress_(std::move(progress)),
      filling_(std::make_unique<Batch>()),
      writer_([this] { writeLoop(); }) {}

TExportWalk::~TExportWalk() {
  try {
    handOver();
    waitWritten();
  } catch (...) {
    // Raised to the walk already, or left for the output's close to report.
  }
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  writer_.join();
}

template <typename Record>
void TExportWalk::recordWith(Batch::Kind what, std::vector<Record>& records, const Record& kept) {
  record(what, static_cast<uint32_t>(records.size()));
  records.push_back(kept);
}

void TExportWalk::progress(bool& abort) {
  raiseFailure();
  if (progress_) progress_(abort);
}

void TExportWalk::databaseBegin(const TDatabaseData& database) {
  recordWith(Batch::Kind::kDatabaseBegin, filling_->Databases, database);
}

// The walk's progress once more when everything is written: the last the walk reported came
// before the last lines.
void TExportWalk::databaseEnd() {
  record(Batch::Kind::kDatabaseEnd, 0);
  handOver();
  waitWritten();
  bool abort = false;
  if (progress_) progress_(abort);
}

void TExportWalk::diskBegin(const TDiskData& disk) {
  recordWith(Batch::Kind::kDiskBegin, filling_->Disks, disk);
}

void TExportWalk::diskEnd() {
  record(Batch::Kind::kDiskEnd, 0);
}

void TExportWalk::folderBegin(const TFolderData& folder) {
  recordWith(Batch::Kind::kFolderBegin, filling_->Folders, folder);
}

// A batch ends only where a folder does, so that a folder's files are never split.
void TExportWalk::folderEnd() {
  const size_t files = filling_->Files.Files.size();
  record(Batch::Kind::kFolderEnd, static_cast<uint32_t>(files));
  if (files >= kBatchFiles) handOver();
}

void TExportWalk::file(const TOneFile& line) {
  CollectExportFile(e_, line, filling_->Files);
}

void TExportWalk::record(Batch::Kind what, uint32_t index) {
  filling_->Events.push_back({what, index});
}

void TExportWalk::handOver() {
  if (filling_->Events.empty()) return;
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return handed_.size() < kBatchesAhead; });
  if (failure_) std::rethrow_exception(failure_);
  handed_.push_back(std::move(filling_));
  if (spare_.empty()) {
    filling_ = std::make_unique<Batch>();
  } else {
    filling_ = std::move(spare_.back());
    spare_.pop_back();
  }
  lock.unlock();
  changed_.notify_all();
}

void TExportWalk::waitWritten() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return handed_.empty() && !writing_; });
  if (failure_) std::rethrow_exception(failure_);
}

void TExportWalk::raiseFailure() {
  const std::lock_guard lock(mutex_);
  if (failure_) std::rethrow_exception(failure_);
}

// After a failure, batches are taken and dropped, so that the walk never waits on them.
void TExportWalk::writeLoop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return !handed_.empty() || stopping_; });
    if (handed_.empty()) return;
    std::unique_ptr<Batch> batch = std::move(handed_.front());
    handed_.pop_front();
    writing_ = true;
    const bool failed = failure_ != nullptr;
    lock.unlock();
    changed_.notify_all();
    std::exception_ptr failure;
    if (!failed) {
      try {
        write(*batch);
      } catch (...) {
        failure = std::current_exception();
      }
    }
    batch->clear();
    lock.lock();
    writing_ = false;
    if (failure) failure_ = failure;
    spare_.push_back(std::move(batch));
    changed_.notify_all();
  }
}

void TExportWalk::write(const Batch& batch) {
  const std::span<const ExportFolderFile> files = batch.Files.Files;
  uint32_t firstFile = 0;
  for (const Batch::Event& event : batch.Events) {
    switch (event.What) {
      case Batch::Kind::kDatabaseBegin:
        ExportDBaseBegin(e_, batch.Databases[event.Index]);
        break;
      case Batch::Kind::kDatabaseEnd:
        ExportDBaseEnd(e_);
        break;
      case Batch::Kind::kDiskBegin:
        ExportDiskBegin(e_, batch.Disks[event.Index]);
        break;
      case Batch::Kind::kDiskEnd:
        ExportDiskEnd(e_);
        break;
      case Batch::Kind::kFolderBegin:
        ExportFolderBegin(e_, batch.Folders[event.Index]);
        break;
      case Batch::Kind::kFolderEnd:
        ExportFolderEnd(e_, files.subspan(firstFile, event.Index - firstFile), batch.Files.Text);
        firstFile = event.Index;
        break;
    }
  }
}

}  // namespace vellomar
