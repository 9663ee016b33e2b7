#include "engine/UDBase.h"

#include <algorithm>
#include <span>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/UDBaseLayout.h"
#include "engine/UDiskBlock.h"
#include "engine/UKeyField.h"
#include "engine/UStreamBytes.h"
#include "foundation/UByteReader.h"
#include "foundation/UExceptions.h"
#include "platform/PFile.h"

namespace vellomar {

namespace {

constexpr size_t kWritabilityProbeSize = 4;
// The least a disk block of either form takes: its head and the older form's details.
constexpr size_t kMinDiskBlockSize = kBlockHeadSize + kOldDiskInfoSize;
// A disk block's head and its details' first field, the flags.
constexpr size_t kDiskLiveHeadSize = kBlockHeadSize + 4;

// The second line of "cannot be open": what the user can do something about.
std::string unreadableReason(std::string_view path) {
  switch (openRefusal(std::string(path), FileOpenMode::kReadOnly)) {
    case OpenRefusal::kHeld:
      return "Another program holds it.";
    case OpenRefusal::kNoPermission:
      return "You have no permission to open it.";
    case OpenRefusal::kFolder:
      return "It is a folder.";
    case OpenRefusal::kMissing:
      return "It does not exist.";
    case OpenRefusal::kNone:
    case OpenRefusal::kNotRegularFile:
      // Opened, but too short for a header, or a device.
      return "It is not a catalogue.";
    case OpenRefusal::kOther:
      break;
  }
  return "It cannot be read.";
}

[[noreturn]] void refuse(HeaderStatus status, std::string_view path, bool repairing) {
  switch (status) {
    case HeaderStatus::kNotDatabase:
      throw EKstvNormalException("This file is not a Vellomar database.");
    case HeaderStatus::kNewerVersion:
      throw EKstvNormalException("This database requires newer version of the program.");
    case HeaderStatus::kCorrupted:
      // A repair takes the copy that is still sound; only one with none refuses.
      throw EKstvNormalException(
          repairing ? "The database has corrupted header."
                    : "The database has corrupted header.\r\nCall Repair from the File menu to "
                      "save what can be read into a new database.");
    default:
      throw EKstvNormalException("The database cannot be open\r\n" + unreadableReason(path));
  }
}

bool refused(HeaderStatus status) {
  return status != HeaderStatus::kSound && status != HeaderStatus::kReadOnlyExport &&
         status != HeaderStatus::kNotWritable;
}

// A repair opens a file whose header copies differ, when one of them is sound.
bool refusedFor(const THeaderReadResult& header, bool repairing) {
  return refused(header.Status) &&
         !(repairing && header.Status == HeaderStatus::kCorrupted && header.Recoverable);
}

HeaderStatus readHeaderStatus(std::string_view path, Scrambler& scrambler) {
  try {
    TKFileStream stream;
    stream.Init(path, TKFileStream::kModeReadOnly);
    stream.SetCheckBounds(true);
    return readDBaseHeader(readStreamBytes(stream, kHeaderSize), scrambler).Status;
  } catch (const EKstvException&) {
    return HeaderStatus::kUnreadable;
  }
}

// Rewrites the first bytes as they are; leaves the file's modification time alone.
bool isWritable(std::string_view path) {
  try {
    TKFileStream stream;
    stream.Init(path, TKFileStream::kModeReadWrite);
    const std::vector<uint8_t> probe = readStreamBytes(stream, kWritabilityProbeSize);
    stream.Seek(0);
    stream.Write(probe.data(), probe.size());
    stream.SetModified(false);
    stream.Done();
    return true;
  } catch (const EKstvException&) {
    return false;
  }
}

// Keys left out at the open are damage; the live count and the current index stay inside what
// is left.
void countDroppedKeys(TDBase& handle, TKeyField& keys, size_t before) {
  if (keys.Keys.size() == before) return;
  ++handle.DamageCounter;
  keys.LiveCount = std::min(keys.LiveCount, keys.count());
  keys.CurrentIndex = std::clamp(keys.CurrentIndex, 0, std::max(keys.count() - 1, 0));
}

// A key is a disk block's offset: one that cannot start a block inside the file, or more keys
// than the file has room for blocks, is damage, left out before any name is read.
void dropKeysTheFileCannotHold(TDBase& handle, TKeyField& keys) {
  const uint32_t size = handle.Stream.GetSize();
  const uint32_t lastStart = size >= kMinDiskBlockSize ? size - kMinDiskBlockSize : 0;
  const auto before = keys.Keys.size();
  std::erase_if(keys.Keys, [&](const TKeyEntry& key) {
    return key.Offset < static_cast<int32_t>(kDataAreaOffset) ||
           static_cast<uint32_t>(key.Offset) > lastStart;
  });
  const size_t room = size > kDataAreaOffset ? (size - kDataAreaOffset) / kMinDiskBlockSize : 0;
  if (keys.Keys.size() > room) keys.Keys.resize(room);
  countDroppedKeys(handle, keys, before);
}

// The keys' block offsets in ascending order, to look a block up among them.
std::vector<int32_t> sortedOffsets(const TKeyField& keys) {
  std::vector<int32_t> offsets;
  offsets.reserve(keys.Keys.size());
  for (const TKeyEntry& key : keys.Keys) offsets.push_back(key.Offset);
  std::sort(offsets.begin(), offsets.end());
  return offsets;
}

// Two keys naming one block are what a key table torn as it was written leaves: the disk that
// should stand in the place of one of them has no key. The first of them stays.
void dropRepeatedKeys(TDBase& handle, TKeyField& keys, std::vector<int32_t>& offsets) {
  if (std::adjacent_find(offsets.begin(), offsets.end()) == offsets.end()) return;
  const auto before = keys.Keys.size();
  std::unordered_set<int32_t> seen;
  std::vector<TKeyEntry> kept;
  for (const TKeyEntry& key : keys.Keys) {
    if (seen.insert(key.Offset).second) kept.push_back(key);
  }
  keys.Keys = std::move(kept);
  offsets.erase(std::unique(offsets.begin(), offsets.end()), offsets.end());
  countDroppedKeys(handle, keys, before);
}

// The key table is written short, and every save adds a key, so the place past its count holds
// zeros; a write torn between an old head and the new entries leaves there the key it pushed
// out. That key naming a live disk block no other key names is a disk without a key.
bool liveDiskPastTheCount(TDBase& handle, const TKeyField& keys,
                          const std::vector<int32_t>& offsets) {
  if (keys.count() >= kKeyCapacity) return false;
  TKFileStream& stream = handle.Stream;
  const uint64_t size = stream.GetSize();
  const uint64_t place = kKeyFieldOffset + kKeyFieldHeadSize + kKeyEntrySize * keys.Keys.size();
  if (place + kKeyEntrySize > size) return false;
  stream.Seek(static_cast<uint32_t>(place));
  const std::vector<uint8_t> entry = readStreamBytes(stream, kKeyEntrySize);
  ByteReader r(entry);
  const uint16_t flags = r.u16();
  const int32_t offset = r.i32();
  if ((flags & kKeyDeleted) != 0 || offset < static_cast<int32_t>(kDataAreaOffset) ||
      static_cast<uint64_t>(offset) + kDiskLiveHeadSize > size ||
      std::binary_search(offsets.begin(), offsets.end(), offset)) {
    return false;
  }
  stream.Seek(static_cast<uint32_t>(offset));
  const std::vector<uint8_t> head = readStreamBytes(stream, kDiskLiveHeadSize);
  ByteReader headReader(head);
  BlockForm form = BlockForm::kCurrent;
  const bool diskBlock = isDiskBlockHead(readBlockHead(headReader), size - offset, form);
  return diskBlock && (headReader.i32() & kDiskDeleted) == 0;
}

void readKeyTable(TDBase& handle) {
  const std::vector<uint8_t> headBytes = readStreamBytes(handle.Stream, kKeyFieldHeadSize);
  ByteReader head(headBytes);
  TKeyField keys = readKeyFieldHead(head);
  const std::vector<uint8_t> entries =
      readStreamBytes(handle.Stream, kKeyEntrySize * keys.Keys.size());
  ByteReader entryReader(entries);
  readKeyEntries(entryReader, keys);
  dropKeysTheFileCannotHold(handle, keys);
  std::vector<int32_t> offsets = sortedOffsets(keys);
  dropRepeatedKeys(handle, keys, offsets);
  if (liveDiskPastTheCount(handle, keys, offsets)) ++handle.DamageCounter;
  handle.keyTable().assign(std::move(keys));
  handle.keyTable().ResortKeys();
}

std::vector<uint8_t> optionBytes(const TLocalOptions& options) {
  ByteWriter w;
  w.reserve(kLocalOptionsSize);
  writeLocalOptions(w, options);
  return w.take();
}

// Writes, at offset, the stretch of now that differs from stored, the bytes the file holds
// there: a changed option rewrites the sector it lies in, not the header beside it.
void writeChangedBytes(TKFileStream& stream, size_t offset, std::span<const uint8_t> now,
                       std::span<const uint8_t> stored) {
  size_t first = 0;
  size_t end = now.size();
  if (stored.size() == now.size()) {
    while (first < end && now[first] == stored[first]) ++first;
    while (end > first && now[end - 1] == stored[end - 1]) --end;
  }
  if (first == end) return;
  stream.Seek(static_cast<uint32_t>(offset + first));
  writeStreamBytes(stream, now.subspan(first, end - first));
}

// The parts of the front that differ from what the file holds.
struct FrontChanges {
  bool Header = false;
  bool Options = false;
  bool Table = false;
  // The disk shown last alone: one field, which a torn write cannot split.
  bool CurrentIndexOnly = false;

  bool any() const { return Header || Options || Table || CurrentIndexOnly; }
};

FrontChanges frontChanges(const TDBase& handle, const std::vector<uint8_t>& options,
                          const TKeyField& keys, bool wholeKeyTable, bool newFile) {
  TKeyField storedBesideCurrent = handle.StoredKeys;
  storedBesideCurrent.CurrentIndex = keys.CurrentIndex;
  FrontChanges changes;
  changes.Header = newFile || handle.HeaderRecord != handle.StoredHeaderRecord;
  changes.Options = newFile || options != handle.StoredOptions;
  changes.Table = wholeKeyTable || keys != storedBesideCurrent;
  changes.CurrentIndexOnly = !changes.Table && keys.CurrentIndex != handle.StoredKeys.CurrentIndex;
  return changes;
}

void writeKeys(TKFileStream& stream, const TKeyField& keys, const FrontChanges& changes,
               bool wholeKeyTable) {
  ByteWriter w;
  if (changes.Table) {
    writeKeyField(w, keys, wholeKeyTable);
    stream.Seek(static_cast<uint32_t>(kKeyFieldOffset));
  } else if (changes.CurrentIndexOnly) {
    w.i32(keys.CurrentIndex);
    stream.Seek(static_cast<uint32_t>(kKeyFieldOffset + kKeyFieldCurrentIndexOffset));
  } else {
    return;
  }
  writeStreamBytes(stream, w.bytes());
}

// Puts on the disk what the session wrote, then writes the parts of the front that differ from
// what the file holds (all of it for a new file) and puts them on the disk after: a torn write
// can only hit a part that changed, over blocks already there. A close after browsing writes
// nothing, so the header and its two copies stay as they are.
void writeFront(TDBase& handle, bool wholeKeyTable, bool newFile) {
  TKFileStream& stream = handle.Stream;
  if (stream.Modified()) stream.Flush();
  if (handle.ReadOnlyExport) setReadOnlyExport(handle.HeaderRecord, true);
  const std::vector<uint8_t> options = optionBytes(handle.LocalOptions);
  TKeyField keys = withoutSelection(handle.keyTable().keys());
  const FrontChanges changes = frontChanges(handle, options, keys, wholeKeyTable, newFile);
  if (!changes.any()) return;
  // Header and options are no change of the database.
  const bool modified = stream.Modified();
  if (changes.Header) {
    stream.Seek(0);
    writeStreamBytes(stream, buildDBaseHeader(handle.HeaderRecord, handle.scrambler()));
  }
  if (changes.Options) {
    writeChangedBytes(stream, kLocalOptionsOffset, options,
                      newFile ? std::span<const uint8_t>() : handle.StoredOptions);
  }
  writeKeys(stream, keys, changes, wholeKeyTable);
  // A written key table counts where the keys changed; the disk shown last does not.
  stream.SetModified(modified ||
                     (changes.Table && (wholeKeyTable || handle.keyTable().keysModified())));
  stream.Flush();
  handle.StoredHeaderRecord = handle.HeaderRecord;
  handle.StoredOptions = options;
  handle.StoredKeys = std::move(keys);
}

// Closes the handle, writing first unless it is read-only.
void closeFile(TDBase& handle, bool wholeKeyTable, bool newFile) {
  handle.FileName.clear();
  if (!handle.Open) return;
  handle.Open = false;
  try {
    // A closed database counts as saved: a copy reports success, and is swapped in, only
    // once its key table and options are on the disk.
    if (!handle.ReadOnly) writeFront(handle, wholeKeyTable, newFile);
  } catch (...) {
    handle.Stream.Done();
    throw;
  }
  handle.Stream.Done();
}

}  // namespace

TDBase::TDBase(Scrambler& scrambler) : scrambler_(&scrambler) {
  SetDefaultLocalOptions(LocalOptions);
}

TDBase::~TDBase() {
  try {
    CloseDBaseFile(*this, false);
  } catch (...) {
    // A failed write has closed the stream already; a destructor must not raise.
  }
}

HeaderStatus CheckDBaseHeader(std::string_view path, Scrambler& scrambler) {
  const HeaderStatus status = readHeaderStatus(path, scrambler);
  if (status != HeaderStatus::kSound) return status;
  return isWritable(path) ? HeaderStatus::kSound : HeaderStatus::kNotWritable;
}

bool CreateDBaseFile(TDBase& handle, std::string_view path) {
  CloseDBaseFile(handle, false);
  handle.FileName = path;
  try {
    handle.Stream.Init(path, TKFileStream::kModeCreate);
  } catch (...) {
    handle.FileName.clear();
    throw;
  }
  handle.Open = true;
  handle.ReadOnly = false;
  handle.keyTable().assign(TKeyField{});
  handle.keyTable().setKeysModified(true);
  closeFile(handle, true, true);
  return true;
}

void OpenDBaseFile(TDBase& handle, std::string_view path, bool rebuildKeys) {
  CloseDBaseFile(handle, false);
  handle.DescCache.clear();
  handle.RebuildKeys = rebuildKeys;
  const HeaderStatus status = CheckDBaseHeader(path, handle.scrambler());
  if (refused(status) && !(rebuildKeys && status == HeaderStatus::kCorrupted)) {
    refuse(status, path, rebuildKeys);
  }
  handle.keyTable().setKeysModified(false);
  handle.FileName = path;
  // A file opened to rebuild its keys is a damaged one being repaired: only ever read.
  handle.ReadOnly = rebuildKeys || status != HeaderStatus::kSound;
  try {
    handle.Stream.Init(
        path, handle.ReadOnly ? TKFileStream::kModeReadOnly : TKFileStream::kModeReadWrite);
    handle.Stream.SetCheckBounds(true);
    const THeaderReadResult header =
        readDBaseHeader(readStreamBytes(handle.Stream, kHeaderSize), handle.scrambler());
    // The file may have changed since it was checked.
    if (refusedFor(header, rebuildKeys)) refuse(header.Status, path, rebuildKeys);
    handle.HeaderRecord = header.Record;
    handle.StoredHeaderRecord = header.Record;
    handle.StoredOptions = readStreamBytes(handle.Stream, kLocalOptionsSize);
    ByteReader options(handle.StoredOptions);
    handle.LocalOptions = readLocalOptions(options);
    handle.keyTable().assign(TKeyField{});
    if (rebuildKeys) {
      handle.keyTable().RebuildKeyTable();
    } else {
      readKeyTable(handle);
    }
  } catch (...) {
    handle.Stream.Done();
    handle.FileName.clear();
    handle.keyTable().assign(TKeyField{});
    throw;
  }
  handle.keyTable().setKeysModified(false);
  handle.StoredKeys = handle.keyTable().keys();
  handle.Open = true;
  handle.keyTable().setDisksChanged(true);
  handle.TreeChanged = true;
  handle.FilesChanged = true;
}

void ReopenDBaseFile(TDBase& handle) {
  if (!handle.Open || handle.Stream.Mode() != TKFileStream::kModeClosed) return;
  const std::string path = handle.FileName;
  const TLocalOptions options = handle.LocalOptions;
  const int32_t current = handle.keyTable().keys().CurrentIndex;
  handle.Open = false;
  try {
    OpenDBaseFile(handle, path, handle.RebuildKeys);
  } catch (const EKstvException&) {
    return;
  }
  handle.LocalOptions = options;
  TKeyField& keys = handle.keyTable().keys();
  keys.CurrentIndex = std::clamp(current, 0, std::max(keys.count() - 1, 0));
}

bool CloseDBaseFile(TDBase& handle, bool wholeKeyTable) {
  closeFile(handle, wholeKeyTable, false);
  return true;
}

void GetDBaseStats(TDBase& handle, TDBaseStats& stats) {
  const KeyTable& keys = handle.keyTable();
  stats.FileSize = static_cast<int32_t>(handle.Stream.GetSize());
  stats.KeyCount = keys.keys().count();
  stats.LiveKeys = keys.keys().LiveCount;
  stats.ReadOnly = handle.ReadOnly ? 1 : 0;
  stats.Selected = keys.CountSelectedKeys();
  stats.Unselected = stats.LiveKeys - stats.Selected;
}

}  // namespace vellomar
