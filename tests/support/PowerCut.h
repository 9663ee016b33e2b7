#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/TracedChild.h"

namespace vellomar::testing {

// A write or sync that reached a file through the engine's stream, or the emptying of a file
// the stream created (kResize), with the bytes of a write.
struct RecordedWrite {
  FileWrite Call;  // its path as the stream opened it
  uint64_t Offset = 0;
  std::vector<uint8_t> Bytes;
};

// While it lives, every stream opens its files through a stand-in that passes each call on to
// the real file and records the emptying at a create, every write and every sync, in order. A
// file written to take another's place is recorded under the name it replaces.
class WriteRecorder {
 public:
  WriteRecorder();
  // The streams open the real file again.
  ~WriteRecorder();
  WriteRecorder(const WriteRecorder&) = delete;
  WriteRecorder& operator=(const WriteRecorder&) = delete;

  const std::vector<RecordedWrite>& writes() const { return *writes_; }

 private:
  std::shared_ptr<std::vector<RecordedWrite>> writes_;
};

// A disk writes whole sectors: a write cut by a power cut is cut at one of their boundaries.
inline constexpr size_t kSectorSize = 512;

// What a power cut could have left in a file.
struct PowerCut {
  std::string Content;
  std::string Where;  // which writes it cut, for the failure's message
};

// Calls onCut with every content a power cut could leave path with, from before (its content
// when the writes began): what was synced is on the disk; the writes after the last sync are
// cut at any sector boundary, the sectors after the cut old and those before it new, or the
// other way round (the disk may put them there in any order). The content before the writes
// comes first.
void forEachPowerCut(const std::string& before, const std::vector<RecordedWrite>& writes,
                     const std::string& path, const std::function<void(const PowerCut&)>& onCut);

}  // namespace vellomar::testing
