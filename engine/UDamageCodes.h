#pragma once

// The whole layout of the catalogue file, of which this is a piece: engine/FORMAT.md.

#include "engine/UEngineInternal.h"
#include "foundation/UStream.h"

namespace vellomar {

// The places where damage in a database file is detected; each is the three-digit code of the
// structure error raised there. A seek or read past the file's end, 1 and 2, is found by the
// stream (kDamageSeekPastEnd, kDamageReadPastEnd in foundation/UStream.h).
inline constexpr int kDamageFileList = 3;
inline constexpr int kDamageFolderRecord = 4;
inline constexpr int kDamageDiskBlock = 5;
inline constexpr int kDamageKeyInsert = 6;
inline constexpr int kDamageKeyDelete = 7;
inline constexpr int kDamageKeyReposition = 8;
inline constexpr int kDamageDiskDetails = 9;
inline constexpr int kDamageDescCopy = 10;
inline constexpr int kDamageDescShort = 11;
inline constexpr int kDamageDescFull = 12;

}  // namespace vellomar
