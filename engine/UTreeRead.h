#pragma once

#include "engine/UEngineInternal.h"

#include <cstdint>
#include <memory>

#include "engine/UDiskFolderIndex.h"
#include "engine/UTreeStruct.h"
#include "foundation/UShortString.h"

namespace vellomar {

class TKFileStream;

// A disk's tree built from its disk block: the details, the folders with their totals and the
// root's file list.

// The modes of the disk block's readers and writers: the whole block, or the details alone.
inline constexpr int kWholeBlock = 0;
inline constexpr int kDetailsOnly = 1;

// Reads the disk block at the stream's position; sets the tree changed flag. Mode 1: details
// only; otherwise the tree too and the root's file list. A wrong block head raises damage 005;
// damage among the folder records is counted and the tree keeps what was read.
std::unique_ptr<TTreeStruct> ReadDiskBlock(TCatalogueFile& owner, int mode);
// Replaces the current tree by the disk block at offset, as far as it reads
// (DiskFolderIndex::readAsFarAsHeld); damage is counted. A block whose details do not read gives
// an empty tree under the name its block still holds (ReadableDiskName). Mode 1 reads the
// details alone.
DiskRead LoadTreeStruct(TCatalogueFile& handle, TTreeSlots& trees, int32_t offset, int mode);
// Replaces the second tree by the disk block at offset, details and folders; damage raises. It
// loads no file list (FileCol stays none): a rescan reads the lists of the folders it compares,
// and the whole root list as lines would cost a huge folder far more than the scan itself.
TTreeStruct* LoadOldTreeStruct(TCatalogueFile& handle, TTreeSlots& trees, int32_t offset);
// Name, volume label and scanned path of the disk block at offset, each cut to its maximum.
// An empty scanned path gives the drive letter and ":". A wrong head raises damage 009.
void ReadDiskDetails(TCatalogueFile& handle, int32_t offset, ShortString& name, int nameMaximum,
                     ShortString& label, int labelMaximum, ShortString& path, int pathMaximum);

// The details of the disk block at offset; a place that holds none raises damage `code`.
TDiskInfo ReadDiskInfoAt(TKFileStream& stream, int32_t offset, int code);

}  // namespace vellomar
