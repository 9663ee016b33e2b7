#pragma once

// The interface between the program and its ZIP extraction library "VUnZip32.dll": C entry
// points that write the start of one member of a ZIP archive to a new file or, optionally, to
// the caller's memory.

#include <cstdint>

namespace vellomar {

extern "C" {

// Results of ExtractFile and ExtractToBuffer; 0 is success, the target was written.
enum ZipExtractResult : int32_t {
  kZipExtracted = 0,
  kZipBadArgument = 1,
  kZipCannotOpenArchive = 2,
  kZipNoSuchMember = 3,
  kZipUnsupported = 4,  // compression method (shrink, reduce, implode...) or encryption
  kZipBadData = 5,
  kZipCannotWrite = 6,  // the target exists already or cannot be written
};

// archive: zero-terminated path of the ZIP file. member: its name inside the archive, folders
// separated by "\" or "/", without a leading separator. target: zero-terminated name of the file
// to create; it must not exist yet. At most maxBytes bytes of the member are written, so a
// longer member gives its start. headerOffset: the member's local header offset as the central
// directory records it; when no header with that name lies there, the member is looked up by
// name. A failed extraction leaves no target file behind.
using ZipExtractFileProc = int32_t (*)(const char* archive, const char* member, const char* target,
                                       int32_t maxBytes, int32_t headerOffset);

int32_t ExtractFile(const char* archive, const char* member, const char* target, int32_t maxBytes,
                    int32_t headerOffset);

// Optional: libraries built before it lack it, and callers then go through ExtractFile.
// As ExtractFile, but into the caller's memory: for a member of which only a few bytes are
// wanted, making, reading back and removing a file costs more than reading the bytes. archive,
// member and headerOffset as for ExtractFile. At most bufferSize bytes of the member are
// written to buffer, so a longer member gives its start; buffer may be null for a bufferSize
// of 0. *written receives the count of bytes written, 0 on failure; what buffer holds then is
// undefined, but nothing is ever written past bufferSize bytes. A negative bufferSize or a null
// written answers kZipBadArgument.
using ZipExtractToBufferProc = int32_t (*)(const char* archive, const char* member, char* buffer,
                                           int32_t bufferSize, int32_t headerOffset,
                                           int32_t* written);

int32_t ExtractToBuffer(const char* archive, const char* member, char* buffer, int32_t bufferSize,
                        int32_t headerOffset, int32_t* written);

}  // extern "C"

}  // namespace vellomar
