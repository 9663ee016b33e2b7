#pragma once

#include "engine/UEngineInternal.h"

#include <cstdint>

#include "engine/UKeyField.h"
#include "engine/UTreeStruct.h"

namespace vellomar {

// A disk's tree written as its disk block: the writer's layout, a new disk saved with the key
// table, details rewritten in place.

// Mode 0 appends the whole block at the stream position; mode 1 rewrites, in the block the
// stream stands at, the first 372 bytes of the details (everything up to the disk name).
// A folder of more than 65535 subfolders is refused with EKstvNormalException before anything is
// written. Flushes; true.
bool WriteDiskBlock(TTreeStruct& tree, int mode);

// Rewrites the current tree's details in place in the block at offset. False when read-only
// or without a current tree; a place that holds no disk block raises damage 005.
bool RewriteDiskInfo(TCatalogueFile& handle, TTreeSlots& trees, int32_t offset);
// The same with details of the caller's.
void RewriteDiskDetails(TCatalogueFile& handle, int32_t offset, const TDiskInfo& info);
// A deleted disk's details: the deleted flag, and the name followed by " [n]" with the next
// deletion number of the table, unless it already ends in "]".
void MarkDiskDeleted(TDiskInfo& info, TKeyField& keys);
// Appends the current tree as a new disk and writes the key table. uniqueName gives a name
// that a live disk has already the suffix " ~1", " ~2" ... " ~999" (the name shortened to make
// room); past 999 the name stays shared. replacedIndex names a key whose disk the new one
// replaces: it is marked deleted in the same write of the key table, and its block afterwards.
// False when read-only or without a current tree. A full key table raises "Database is full.
// Make compression."
bool SaveTreeStruct(TCatalogueFile& handle, TTreeSlots& trees, bool uniqueName,
                    int32_t replacedIndex = -1);

}  // namespace vellomar
