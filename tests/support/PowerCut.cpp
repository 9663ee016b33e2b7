/*
 * Records file writes and replays them as power-cut outcomes. WriteRecorder installs a file maker
 * whose RecordingFile passes each call to a PlatformFile and appends creates, writes and flushes
 * to one shared list. forEachPowerCut walks that list for one path and splits the writes between
 * flushes into sector pieces. At each flush, and once at the end, it applies the pending pieces as
 * prefixes and suffixes over the content synced so far.
 */
#include "tests/support/PowerCut.h"

#include <algorithm>
#include <utility>

#include "platform/PFile.h"

namespace vellomar::testing {

namespace {

using Writes = std::vector<RecordedWrite>;

class RecordingFile final : public FileOperations {
 public:
  explicit RecordingFile(std::shared_ptr<Writes> writes) : writes_(std::move(writes)) {}

  // Only a create is recorded, as kResize, because only it empties the file; a failed open records
  // nothing and leaves path_ unchanged.
  bool open(const std::string& name, FileOpenMode mode) override {
    if (!real_.open(name, mode)) return false;
    path_ = name;
    if (mode == FileOpenMode::kCreate)
      writes_->push_back({{FileWrite::Kind::kResize, path_}, 0, {}});
    return true;
  }
  bool isOpen() const override { return real_.isOpen(); }
  void close() override { real_.close(); }
  bool commit() override { return real_.commit(); }
  std::optional<uint64_t> size() const override { return real_.size(); }
  int64_t readAt(uint64_t offset, void* buffer, size_t n) const override {
    return real_.readAt(offset, buffer, n);
  }
  bool writeAt(uint64_t offset, const void* data, size_t n) override {
    if (!real_.writeAt(offset, data, n)) return false;
    const auto* bytes = static_cast<const uint8_t*>(data);
    writes_->push_back({{FileWrite::Kind::kWrite, path_}, offset, {bytes, bytes + n}});
    return true;
  }
  bool flush() override {
    if (!real_.flush()) return false;
    writes_->push_back({{FileWrite::Kind::kFlush, path_}, 0, {}});
    return true;
  }
  void startWriteback() override { real_.startWriteback(); }
  std::optional<FileTime> modificationTime() const override { return real_.modificationTime(); }
  bool setModificationTime(FileTime time) override { return real_.setModificationTime(time); }

 private:
  std::shared_ptr<Writes> writes_;
  PlatformFile real_;
  std::string path_;
};

// A write's part within one sector, or the emptying of the file.
struct Piece {
  bool Emptied = false;
  uint64_t Offset = 0;
  const uint8_t* Bytes = nullptr;
  size_t Size = 0;
};

void applyPiece(std::string& content, const Piece& piece) {
  if (piece.Emptied) {
    content.clear();
    return;
  }
  // A piece beyond the current end first extends the content with zero bytes, so a gap reads as
  // zeros.
  if (content.size() < piece.Offset + piece.Size) content.resize(piece.Offset + piece.Size, '\0');
  std::copy_n(piece.Bytes, piece.Size, content.begin() + static_cast<ptrdiff_t>(piece.Offset));
}

void addPieces(const RecordedWrite& write, std::vector<Piece>& pieces) {
  if (write.Call.What == FileWrite::Kind::kResize) {
    pieces.push_back(Piece{.Emptied = true});
    return;
  }
  size_t done = 0;
  while (done < write.Bytes.size()) {
    const uint64_t offset = write.Offset + done;
    // Example: a 1000-byte write at offset 300 gives pieces of 212 bytes at 300, 512 at 512 and
    // 276 at 1024, none crossing a sector boundary.
    const size_t room = kSectorSize - static_cast<size_t>(offset % kSectorSize);
    const size_t size = std::min(room, write.Bytes.size() - done);
    pieces.push_back(Piece{false, offset, write.Bytes.data() + done, size});
    done += size;
  }
}

}  // namespace

WriteRecorder::WriteRecorder() : writes_(std::make_shared<Writes>()) {
  // The lambda holds its own shared_ptr to the list, so files it made can still record after the
  // recorder is gone.
  setFileMaker([writes = writes_] { return std::make_unique<RecordingFile>(writes); });
}

WriteRecorder::~WriteRecorder() {
  setFileMaker({});
}

void forEachPowerCut(const std::string& before, const std::vector<RecordedWrite>& writes,
                     const std::string& path, const std::function<void(const PowerCut&)>& onCut) {
  onCut({before, "before the first write"});
  std::string synced = before;
  std::vector<Piece> pending;
  size_t syncs = 0;
  // Yields prefix cuts 1..n and suffix cuts 1..n-1, five contents for three pieces, and none when
  // nothing is pending.
  const auto cutPending = [&] {
    const std::string epoch = "after sync " + std::to_string(syncs) + ", of " +
                              std::to_string(pending.size()) + " sectors ";
    for (size_t cut = 1; cut <= pending.size(); ++cut) {
      std::string content = synced;
      for (size_t i = 0; i < cut; ++i) applyPiece(content, pending[i]);
      onCut({std::move(content), epoch + "the first " + std::to_string(cut) + " written"});
    }
    for (size_t cut = 1; cut < pending.size(); ++cut) {
      std::string content = synced;
      for (size_t i = cut; i < pending.size(); ++i) applyPiece(content, pending[i]);
      onCut({std::move(content), epoch + "all but the first " + std::to_string(cut) + " written"});
    }
  };
  for (const RecordedWrite& write : writes) {
    // Writes and flushes of other files are skipped, so only this path's flushes close an epoch.
    if (write.Call.Path != path) continue;
    if (write.Call.What != FileWrite::Kind::kFlush) {
      addPieces(write, pending);
      continue;
    }
    cutPending();
    for (const Piece& piece : pending) applyPiece(synced, piece);
    pending.clear();
    ++syncs;
  }
  // Writes after the last flush are cut as well, though no sync followed them.
  cutPending();
}

}  // namespace vellomar::testing
