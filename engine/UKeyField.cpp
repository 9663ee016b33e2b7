/*
 * Reads and writes the key table. readKeyFieldHead clamps the head and sizes Keys, readKeyEntries
 * fills those entries, and writeKeyField writes the head and entries back, zero-padded to the full
 * capacity when whole.
 */
#include "engine/UKeyField.h"

#include <algorithm>

namespace vellomar {

TKeyField readKeyFieldHead(ByteReader& r) {
  TKeyField keys;
  r.i32();  // capacity: always 10000, whatever is stored
  const int32_t current = r.i32();
  const int32_t count = std::clamp(r.i32(), 0, kKeyCapacity);
  keys.LiveCount = std::clamp(r.i32(), 0, count);
  // The index is clamped once count is known. With count 5, a stored index of 9 becomes 4; with
  // count 0, it becomes 0.
  keys.CurrentIndex = std::clamp(current, 0, std::max(count - 1, 0));
  keys.DeletionNumber = r.i32();
  // A sixth field, read and dropped; writeKeyField writes 0 there.
  r.i32();
  // Keys is sized only when the whole head was read.
  if (r.ok()) keys.Keys.resize(count);
  return keys;
}

void readKeyEntries(ByteReader& r, TKeyField& keys) {
  // The check comes before any read, so a short buffer leaves every entry zero.
  if (!r.has(kKeyEntrySize * keys.Keys.size())) {
    r.fail();
    return;
  }
  for (TKeyEntry& key : keys.Keys) {
    key.Flags = r.u16();
    key.Offset = r.i32();
  }
}

TKeyField withoutSelection(TKeyField keys) {
  for (TKeyEntry& key : keys.Keys) key.Flags &= static_cast<uint16_t>(~kKeySelected);
  return keys;
}

void writeKeyField(ByteWriter& w, const TKeyField& keys, bool whole) {
  // Capping at capacity keeps the padding count for the whole form from going negative.
  const size_t count = std::min<size_t>(keys.Keys.size(), kKeyCapacity);
  // With 3 keys, this is the 24-byte head and 18 bytes of entries; whole, it is always 60024.
  w.reserve(w.size() + (whole ? kKeyFieldSize : kKeyFieldHeadSize + kKeyEntrySize * count));
  w.i32(kKeyCapacity);
  w.i32(keys.CurrentIndex);
  w.i32(static_cast<int32_t>(count));
  w.i32(keys.LiveCount);
  w.i32(keys.DeletionNumber);
  w.i32(0);
  for (size_t i = 0; i < count; ++i) {
    w.u16(keys.Keys[i].Flags);
    w.i32(keys.Keys[i].Offset);
  }
  if (whole) w.zeros(kKeyEntrySize * (kKeyCapacity - count));
}

}  // namespace vellomar
