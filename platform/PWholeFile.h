#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vellomar {

// Small files read and written whole: settings, records, desktop entries.

// None when the file cannot be read, with errno telling why (ENOENT for a missing file), so a
// missing file is told from one that cannot be read.
std::optional<std::string> readFileContents(const std::string& path);

// Puts contents in place of the file in one step: a temporary file beside it is written, put on
// the disk and renamed over it, so a crash leaves the old file or the new one, never a part. The
// missing folders of its path are made first; a replaced file keeps its permissions. False on
// any failure, with errno telling why and the old file untouched.
bool replaceWholeFile(const std::string& path, std::string_view contents);

// Whether a file of size bytes could be put in place of path now, as replaceWholeFile would put
// it: path is no folder, and the nearest folder of its path that exists takes a new file of that
// size (written and removed again). No folder is made. False with errno telling why.
bool canReplaceWholeFile(const std::string& path, size_t size);

// Puts what was written to the file or folder at path on the disk. False with errno on failure.
bool syncToDisk(const std::string& path);

// Makes every missing folder of path; true when it ends up a folder.
bool makeFolderChain(const std::string& path);

}  // namespace vellomar
