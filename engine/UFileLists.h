#pragma once

#include "engine/UEngineInternal.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/UFileListBlock.h"
#include "engine/UFileWindow.h"
#include "engine/UTreeStruct.h"
#include "foundation/UByteReader.h"

namespace vellomar {

class TKFileStream;

// The file lists of a tree's folders: read from their blocks, as the current folder's lines, and
// written.

// The modes of LoadFileCol.
inline constexpr int kWithParentLine = 0;
inline constexpr int kFilesOnly = 2;

// Loads the current folder's lines. Mode 0: "..", the subfolders, the files; mode 1: the
// subfolders and the files that have a description; mode 2: the files only.
void LoadFileCol(TTreeStruct& tree, int mode);

// The entries of the file-list block at offset, one at a time from the block read whole, so a
// search needs no line per entry. Offset 0 is a folder without a list: no entries. A damaged
// head gives no entries, a damaged entry ends them; either adds 1 to damageCounter.
class FileListReader {
 public:
  FileListReader(TKFileStream& stream, int32_t& damageCounter, int32_t offset);
  // Reads the block into buffer, whose room a walk reuses from folder to folder.
  FileListReader(TKFileStream& stream, int32_t& damageCounter, int32_t offset,
                 std::vector<uint8_t>& buffer);
  // Reads the block in place from the window, whose next use ends the entries' validity.
  FileListReader(FileWindow& window, TKFileStream& stream, int32_t& damageCounter, int32_t offset);
  FileListReader(const FileListReader&) = delete;
  FileListReader& operator=(const FileListReader&) = delete;

  // The number of entries the head gives; 0 for a damaged head.
  uint32_t count() const { return count_; }
  // The entries that can be read: the count, or those before a damaged entry once next met it.
  uint32_t held() const { return held_; }
  // Sets Name, Data and EntryOffset of line to the next entry; false at the end or at damage.
  bool next(TOneFile& line);
  // The next entry left in the buffer, valid until the buffer is read into again, and the
  // file offset of its record.
  bool next(FileEntryView& entry, int32_t& entryOffset);
  // Reads the entries not read yet, counting damage as next does.
  void skipRest();

 private:
  void read(TKFileStream& stream, int32_t offset);
  // The entry count of the head, or damage; bodyLength gets the bytes after the fixed part.
  uint32_t readHead(std::span<const uint8_t> head, uint64_t left, uint32_t& bodyLength) const;

  int32_t& damageCounter_;
  std::vector<uint8_t> ownBody_;
  std::vector<uint8_t>& body_;
  uint32_t start_ = 0;
  uint32_t count_ = 0;
  uint32_t held_ = 0;
  uint32_t index_ = 0;
  ByteReader reader_;
};

// Whether a line of a file list is kept when only lines with a description are.
bool HasDescription(const TFileRecord& record);

// The file-list block at offset. keepAll false keeps only lines with a description. A damaged
// head gives an empty list, a damaged entry ends the list; either adds 1 to damageCounter.
std::unique_ptr<TFileCollection> ReadFileList(TKFileStream& stream, int32_t& damageCounter,
                                              bool keepAll, int32_t offset);
// The same; held gets the entries the block holds up to any damage, which a copy must write.
std::unique_ptr<TFileCollection> ReadFileList(TKFileStream& stream, int32_t& damageCounter,
                                              bool keepAll, int32_t offset, uint32_t& held);
// Adds the block's length to size; with write set, writes the block at the stream position
// in one write ("Database is full. Make compression." when it would not fit the file).
void WriteFileList(const TFileCollection& collection, TKFileStream& stream, int64_t& size,
                   bool write);

}  // namespace vellomar
