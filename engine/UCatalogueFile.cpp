/*
 * Reads the catalogue's data area through the file stream and writes the key table back in place.
 */
#include "engine/UCatalogueFile.h"

#include <utility>

#include "engine/UDBaseLayout.h"
#include "engine/UDamageCodes.h"
#include "engine/UKeyField.h"
#include "engine/UStreamBytes.h"
#include "foundation/UByteReader.h"
#include "foundation/UExceptions.h"

namespace vellomar {

void StreamDataArea::readAt(uint64_t offset, std::span<uint8_t> out) {
  // Seek takes 32 bits, so a larger offset is reported as damage instead of wrapping.
  if (offset > UINT32_MAX) throw EKstvDBaseStructException(kDamageSeekPastEnd);
  stream_->Seek(static_cast<uint32_t>(offset));
  stream_->ReadExact(out.data(), out.size());
}

void WriteKeyTable(TCatalogueFile& file) {
  TKeyField stored = withoutSelection(file.keyTable().keys());
  ByteWriter w;
  writeKeyField(w, stored, false);
  file.Stream.Seek(static_cast<uint32_t>(kKeyFieldOffset));
  writeStreamBytes(file.Stream, w.bytes());
  file.Stream.Flush();
  // These lines run only after the flush, so a write that throws leaves the stored copy and the
  // modified flag unchanged.
  file.StoredKeys = std::move(stored);
  file.keyTable().setKeysModified(false);
}

}  // namespace vellomar
