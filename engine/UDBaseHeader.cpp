/*
 * Writes and checks the database file's fixed header: the magic, the writer and needed versions, a
 * zero field, then the header record stored twice with padding between. Building scrambles copy A,
 * copy B and the padding with one scrambler in that order. Reading checks the length, magic and
 * needed version, then unscrambles both copies and compares them to choose the result.
 */
#include "engine/UDBaseHeader.h"

#include <algorithm>

#include "foundation/UByteReader.h"

namespace vellomar {

namespace {

// The header must hold offset plus one record's bytes, as both copy offsets do in a full header.
std::span<uint8_t> recordAt(std::vector<uint8_t>& header, size_t offset) {
  return std::span<uint8_t>(header).subspan(offset, kHeaderRecordSize);
}

// A record as a writer leaves it: the seed, three zero bytes, two reserved fields carried as
// found, the read-only flag 0 or 1 and zeros to the end.
bool isSoundRecord(const THeaderRecord& record) {
  // Byte 0 is the seed and the eight bytes after the padding are reserved fields, so neither is
  // checked; only bytes 1 to 3, the flag and everything from byte 16 on are.
  ByteReader r(record.data(), record.size());
  r.skip(1);
  const std::span<const uint8_t> padding = r.bytes(3);
  r.seek(kHeaderReadOnlyFlagOffset);
  const int32_t readOnly = r.i32();
  const std::span<const uint8_t> rest = r.bytes(r.remaining());
  const auto zero = [](uint8_t b) { return b == 0; };
  return std::all_of(padding.begin(), padding.end(), zero) && (readOnly == 0 || readOnly == 1) &&
         std::all_of(rest.begin(), rest.end(), zero);
}

}  // namespace

bool isReadOnlyExport(const THeaderRecord& record) {
  ByteReader r(record.data(), record.size());
  r.seek(kHeaderReadOnlyFlagOffset);
  return r.i32() != 0;
}

void setReadOnlyExport(THeaderRecord& record, bool readOnly) {
  ByteWriter w;
  w.i32(readOnly ? 1 : 0);
  // Only the four flag bytes at offset 12 change; the seed and carried bytes stay as they were.
  std::copy(w.bytes().begin(), w.bytes().end(), record.begin() + kHeaderReadOnlyFlagOffset);
}

std::vector<uint8_t> buildDBaseHeader(const THeaderRecord& record, Scrambler& scrambler) {
  ByteWriter w;
  w.reserve(kHeaderSize);
  w.bytes(kDBaseMagic.data(), kDBaseMagic.size());
  w.i32(kDBaseVersion);
  w.i32(kDBaseVersion);
  w.i32(0);
  w.bytes(record);
  w.zeros(kHeaderPaddingSize);
  w.bytes(record);
  std::vector<uint8_t> header = w.take();
  // Copy A is scrambled before copy B, the order readDBaseHeader unscrambles them in.
  ScrambleBytes(recordAt(header, kHeaderCopyAOffset), scrambler);
  ScrambleBytes(recordAt(header, kHeaderCopyBOffset), scrambler);
  ScrambleBytes(std::span<uint8_t>(header).subspan(kHeaderPaddingOffset, kHeaderPaddingSize),
                scrambler);
  return header;
}

THeaderReadResult readDBaseHeader(std::span<const uint8_t> bytes, Scrambler& scrambler) {
  THeaderReadResult result;
  // Too short to hold both copies: the default kUnreadable status is returned.
  if (bytes.size() < kHeaderSize) return result;
  ByteReader r(bytes);
  const std::span<const uint8_t> magic = r.bytes(kDBaseMagic.size());
  if (!std::equal(magic.begin(), magic.end(), kDBaseMagic.begin(), kDBaseMagic.end())) {
    result.Status = HeaderStatus::kNotDatabase;
    return result;
  }
  r.seek(kHeaderNeededVersionOffset);
  if (r.u32() >= kFirstUnreadableVersion) {
    result.Status = HeaderStatus::kNewerVersion;
    return result;
  }
  THeaderRecord copyA;
  THeaderRecord copyB;
  std::copy_n(bytes.begin() + kHeaderCopyAOffset, kHeaderRecordSize, copyA.begin());
  std::copy_n(bytes.begin() + kHeaderCopyBOffset, kHeaderRecordSize, copyB.begin());
  UnscrambleBytes(copyA, scrambler);
  UnscrambleBytes(copyB, scrambler);
  // Byte 0 is skipped because each copy holds its own seed there.
  if (!std::equal(copyA.begin() + 1, copyA.end(), copyB.begin() + 1)) {
    result.Status = HeaderStatus::kCorrupted;
    const bool soundA = isSoundRecord(copyA);
    result.Recoverable = soundA || isSoundRecord(copyB);
    // Copy A wins when both are sound; when neither is, copy B is returned with Recoverable false.
    result.Record = soundA ? copyA : copyB;
    return result;
  }
  result.Record = copyA;
  result.Status = isReadOnlyExport(copyA) ? HeaderStatus::kReadOnlyExport : HeaderStatus::kSound;
  return result;
}

}  // namespace vellomar
