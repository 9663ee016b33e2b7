/*
 * Reads file-list blocks into lines and writes them back. FileListReader gets a block's head
 * through readHead, which checks it against the bytes left in the file and gives the body length.
 * The body is then either copied into a vector (its own or a caller's buffer) or viewed in place
 * through a FileWindow, and next decodes the entries one at a time, adding any damage to the
 * shared counter. readFileListInto turns the reader's entries into lines of a TFileCollection.
 * LoadFileCol puts the optional ".." line and the subfolder lines before the file lines, while
 * ReadFileList builds a standalone list. WriteFileList always measures the block and writes it
 * only when asked.
 */
#include "engine/UFileLists.h"

#include <algorithm>

#include "engine/UCatalogueFile.h"
#include "engine/UDBaseLayout.h"
#include "engine/UDamageCodes.h"
#include "engine/UStreamBytes.h"
#include "foundation/UExceptions.h"
#include "foundation/UStream.h"

namespace vellomar {

namespace {

// A subfolder's line points at the subfolder node and carries its entry offset, record and name,
// so the folder view handles it like a file line.
TOneFile subDirLine(TDirCollection& sub) {
  return TOneFile{&sub, sub.Dir.EntryOffset, fileRecordOf(sub.Dir.Data), sub.Dir.Name};
}

TOneFile parentLine(TDirCollection& parent) {
  // The ".." line points at the parent with entry offset 0 and an empty record. Only the folder
  // attribute is set, so that it shows as a folder.
  TOneFile line{&parent, 0, {}, ".."};
  line.Data.Attr = kAttrFolder;
  return line;
}

TOneFile* newSubDirLine(TDirCollection& sub) {
  return new TOneFile(subDirLine(sub));
}

TOneFile* newParentLine(TDirCollection& parent) {
  return new TOneFile(parentLine(parent));
}

// Takes the line; frees it when the collection raises.
void addLine(TFileCollection& lines, TOneFile* line) {
  // If Add throws, the unique_ptr deletes the line. release runs only after Add has returned, when
  // the collection holds the line.
  std::unique_ptr<TOneFile> owned(line);
  lines.Add(owned.get());
  owned.release();
}

// Appends the file list's lines to into; the entries the block holds up to any damage.
uint32_t readFileListInto(TKFileStream& stream, int32_t& damageCounter, bool keepAll,
                          int32_t offset, TFileCollection& into) {
  FileListReader reader(stream, damageCounter, offset);
  // Room for all entries is reserved once, capped at kMaxLines: 40 lines already there and a head
  // count of 70 ask for 110. The sum is taken in 64 bits, so a huge head count cannot overflow it.
  into.SetCapacity(static_cast<int32_t>(
      std::min<int64_t>(int64_t{into.Count()} + reader.count(), TFileCollection::kMaxLines)));
  TOneFile line;
  while (reader.next(line)) {
    // The one reused line is copied for each entry that is kept.
    if (keepAll || HasDescription(line.Data)) addLine(into, new TOneFile(line));
  }
  // held comes from the reader, not from the lines added, so entries left out for having no
  // description still count.
  return reader.held();
}

}  // namespace

FileListReader::FileListReader(TKFileStream& stream, int32_t& damageCounter, int32_t offset)
    : damageCounter_(damageCounter), body_(ownBody_) {
  read(stream, offset);
}

FileListReader::FileListReader(TKFileStream& stream, int32_t& damageCounter, int32_t offset,
                               std::vector<uint8_t>& buffer)
    : damageCounter_(damageCounter), body_(buffer) {
  read(stream, offset);
}

FileListReader::FileListReader(FileWindow& window, TKFileStream& stream, int32_t& damageCounter,
                               int32_t offset)
    : damageCounter_(damageCounter), body_(ownBody_), start_(static_cast<uint32_t>(offset)) {
  // With offset 0, count_ stays 0 and the reader stays default, so next returns false at once.
  if (offset == 0) return;
  try {
    // The head cut where the file ends, as readBlockStart reads it.
    const uint64_t left = blockBytesLeftAt(stream, start_);
    uint32_t bodyLength = 0;
    // The head is taken no longer than the bytes left, so a block near the file's end is checked
    // against what remains rather than read past it.
    const uint32_t count =
        readHead(window.at(start_, std::min<uint64_t>(kFileListFixedSize, left)), left, bodyLength);
    const std::span<const uint8_t> block = window.at(start_, kFileListFixedSize + bodyLength);
    // A window shorter than the length the head claims means the block runs past the data, and
    // this counts as damage like a bad head.
    if (block.size() != kFileListFixedSize + bodyLength) {
      throw EKstvDBaseStructException(kDamageFileList);
    }
    reader_ = ByteReader(block.subspan(kFileListFixedSize));
    count_ = count;
    held_ = count;
  } catch (const EKstvDBaseStructException&) {
    ++damageCounter_;
  }
}

uint32_t FileListReader::readHead(std::span<const uint8_t> head, uint64_t left,
                                  uint32_t& bodyLength) const {
  ByteReader headReader(head);
  const uint32_t count = readFileListHead(headReader, left);
  ByteReader lengthReader(head);
  // The head's first four bytes hold the whole block's length, read by a reader of its own. A
  // stored length of kFileListFixedSize + 300 gives a body of 300 bytes.
  bodyLength = lengthReader.u32() - kFileListFixedSize;
  return count;
}

void FileListReader::read(TKFileStream& stream, int32_t offset) {
  start_ = static_cast<uint32_t>(offset);
  // Clearing first means a buffer reused from an earlier folder never shows its old bytes, and a
  // damaged head leaves an empty body.
  body_.clear();
  if (offset != 0) {
    try {
      uint64_t left = 0;
      const std::vector<uint8_t> head = readBlockStart(stream, start_, kFileListFixedSize, left);
      uint32_t bodyLength = 0;
      const uint32_t count = readHead(head, left, bodyLength);
      body_.resize(bodyLength);
      // The body is read from the stream position that readBlockStart left, right after the head.
      // An empty body skips the read.
      if (!body_.empty()) stream.ReadExact(body_.data(), body_.size());
      // These are set only after the body has been read whole, so a failing read leaves both at 0.
      count_ = count;
      held_ = count;
    } catch (const EKstvDBaseStructException&) {
      ++damageCounter_;
    }
  }
  // Set in every case, including offset 0 and damage, so next always reads from what body_ holds.
  reader_ = ByteReader(body_.data(), body_.size());
}

bool FileListReader::next(FileEntryView& entry, int32_t& entryOffset) {
  if (index_ >= count_) return false;
  // The entry's file offset is worked out before reading. For a block at 5000 with the reader at
  // 120, it is 5000 + kFileListFixedSize + 120.
  const uint32_t at = start_ + kFileListFixedSize + static_cast<uint32_t>(reader_.position());
  try {
    entry = readListEntryView(reader_, count_ - index_ - 1);
  } catch (const EKstvDBaseStructException&) {
    ++damageCounter_;
    // held_ drops to the entries read before the damaged one. index_ jumps to count_, so every
    // later call returns false without reading.
    held_ = index_;
    index_ = count_;
    return false;
  }
  entryOffset = static_cast<int32_t>(at);
  ++index_;
  // Bytes left over after the last entry count as damage, but the entries already given stay
  // valid.
  if (index_ == count_ && !reader_.atEnd()) ++damageCounter_;
  return true;
}

bool FileListReader::next(TOneFile& line) {
  FileEntryView entry;
  int32_t entryOffset = 0;
  if (!next(entry, entryOffset)) return false;
  ByteReader record(entry.Record);
  line.EntryOffset = entryOffset;
  line.Data = readFileRecord(record);
  line.Name = entry.Name;
  return true;
}

void FileListReader::skipRest() {
  FileEntryView entry;
  int32_t entryOffset = 0;
  // Reading each remaining entry lets damage further on in the block be counted.
  while (next(entry, entryOffset)) {
  }
}

bool HasDescription(const TFileRecord& record) {
  // A line has a description when it has a description offset or the user-description attribute.
  return record.DescOffset != 0 || (record.Attr & kAttrUserDesc) != 0;
}

void LoadFileCol(TTreeStruct& tree, int mode) {
  TCatalogueFile& owner = *tree.Owner;
  tree.FileCol.reset();
  owner.FilesChanged = true;
  TDirCollection* dir = tree.CurDir;
  auto lines = std::make_unique<TFileCollection>(100, 100);
  // Mode 2 skips the folder lines. Mode 0 adds ".." only where the folder has a parent, so the
  // root gets none.
  if (dir && mode != kFilesOnly) {
    if (mode == kWithParentLine && dir->Parent) addLine(*lines, newParentLine(*dir->Parent));
    lines->SetCapacity(lines->Count() + dir->Count());
    for (TDirCollection* sub : dir->Items()) addLine(*lines, newSubDirLine(*sub));
  }
  if (dir && dir->Dir.Data.FileListOffset != 0) {
    // Only mode 1 filters: keepAll is true for modes 0 and 2.
    readFileListInto(owner.Stream, owner.DamageCounter, mode != 1, dir->Dir.Data.FileListOffset,
                     *lines);
  }
  // The tree gets the collection only when it is complete. If adding a line throws, the unique_ptr
  // frees the partial list and FileCol stays reset.
  tree.FileCol = std::move(lines);
}

std::unique_ptr<TFileCollection> ReadFileList(TKFileStream& stream, int32_t& damageCounter,
                                              bool keepAll, int32_t offset) {
  uint32_t held = 0;
  return ReadFileList(stream, damageCounter, keepAll, offset, held);
}

std::unique_ptr<TFileCollection> ReadFileList(TKFileStream& stream, int32_t& damageCounter,
                                              bool keepAll, int32_t offset, uint32_t& held) {
  auto files = std::make_unique<TFileCollection>(100, 100);
  held = readFileListInto(stream, damageCounter, keepAll, offset, *files);
  return files;
}

void WriteFileList(const TFileCollection& collection, TKFileStream& stream, int64_t& size,
                   bool write) {
  uint64_t nameBytes = 0;
  for (const TOneFile* line : collection.Items()) nameBytes += line->Name.length();
  const uint64_t length = fileListBlockLength(static_cast<uint64_t>(collection.Count()), nameBytes);
  // size grows even when write is false, so a caller can measure a whole set of blocks before
  // writing any.
  size += static_cast<int64_t>(length);
  if (!write) return;
  // The check comes before any byte is built or written, so a block that does not fit writes
  // nothing.
  ensureAppendFits(stream.GetPosition(), length);
  ByteWriter w;
  w.reserve(static_cast<size_t>(length));
  // The block is built whole in memory and goes to the stream in one write.
  writeFileListHead(w, static_cast<int32_t>(length), collection.Count());
  for (const TOneFile* line : collection.Items()) writeFileEntry(w, line->Data, line->Name.view());
  writeStreamBytes(stream, w.bytes());
}

}  // namespace vellomar
