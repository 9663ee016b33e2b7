#include "engine/UEngineDescImport.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

#include "engine/UCatalogueFile.h"
#include "engine/UDBaseLayout.h"
#include "engine/UDescBlock.h"
#include "engine/UDescriptions.h"
#include "engine/UFilterModules.h"
#include "engine/UMasks.h"
#include "engine/UStreamBytes.h"
#include "engine/api/UApiGlobals.h"
#include "engine/api/UCallbacks.h"
#include "foundation/UByteReader.h"
#include "foundation/UShortString.h"
#include "platform/PFile.h"

namespace vellomar {

namespace {

// The most text a block can hold with its length still an int32.
constexpr int32_t kMaxDescText = static_cast<int32_t>(kMaxDBaseFileSize - kDescBlockFixedSize);
// The continuation bytes a UTF-8 character may have past its first.
constexpr size_t kLongestCharacterTail = 3;

std::optional<std::string> filterText(const TFilterModule& module, const std::string& fileName,
                                      int32_t limit) {
  int32_t transfer = 0;
  if (openTransferOf(module)(fileName.c_str(), &transfer) != kFilterOpened) return std::nullopt;
  std::string text;
  std::array<uint8_t, kFilterMaxBlock> buffer;
  int32_t result = kFilterMoreMayFollow;
  bool sound = true;
  while (static_cast<int32_t>(text.size()) < limit && result == kFilterMoreMayFollow) {
    const int32_t wanted = std::min(kFilterMaxBlock, limit - static_cast<int32_t>(text.size()));
    int32_t delivered = 0;
    result = getOneBlockOf(module)(transfer, buffer.data(), wanted, &delivered);
    if (delivered < 0 || delivered > wanted) {
      sound = false;
      break;
    }
    if (delivered == 0) break;
    text.append(reinterpret_cast<const char*>(buffer.data()), static_cast<size_t>(delivered));
  }
  closeTransferOf(module)(transfer);
  if (!sound) return std::nullopt;
  return text;
}

// Where a plain-text description is cut at the latest.
size_t plainCut(int32_t limit) {
  return static_cast<size_t>(std::min(limit, kMaxPlainDescLength));
}

// The bytes of a file a plain-text description is made of: up to the cut, and the bytes past
// it that may finish a character standing across it.
size_t plainLength(int32_t limit) {
  return plainCut(limit) + kLongestCharacterTail;
}

// The description of a file whose first bytes are head: all of them when the file is shorter
// than plainLength(limit), else at least that many.
std::optional<std::string> plainDescription(std::string_view head, int32_t limit) {
  // Cut back to the last whole character, so that no description ends in half of one.
  std::string text(utf8Prefix(head.substr(0, plainLength(limit)), plainCut(limit)));
  if (text.empty()) return std::nullopt;
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < 0x20 && c != '\r' && c != '\n') c = ' ';
  }
  return text;
}

// Read straight from the file, in one read of the bytes wanted: a scan reads a description
// file once, from its start, so the stream's buffer would only be a copy more.
std::optional<std::string> plainText(const std::string& fileName, int32_t limit) {
  PlatformFile file;
  if (!file.open(fileName, FileOpenMode::kReadOnly)) return std::nullopt;
  const std::optional<uint64_t> size = file.size();
  if (!size) return std::nullopt;
  const auto wanted = static_cast<size_t>(std::min<uint64_t>(*size, plainLength(limit)));
  std::string head(wanted, '\0');
  // The file shrank since its size was taken.
  if (file.readAt(0, head.data(), wanted) != static_cast<int64_t>(wanted)) return std::nullopt;
  return plainDescription(head, limit);
}

// The mask that decides the description of a file named name, with a positive limit; null
// when none does.
const TMaskItem* maskFor(const TTreeStruct& tree, const ShortString& name) {
  // Strict, so "*.txt" does not take "notes.txt.bak".
  const TMaskItem* item = FindMatchingMask(tree.MaskList, name.view(), false, true);
  return item && item->MaxChars > 0 ? item : nullptr;
}

int32_t limitOf(const TMaskItem& item) {
  return std::min(item.MaxChars, kMaxDescText);
}

bool isFiltered(const TMaskItem& item) {
  return item.Module && item.Module->Handle;
}

}  // namespace

int32_t ImportDescription(TTreeStruct& tree, const TLocalOptions& options, TKFileStream& stream,
                          const std::string& linuxFile, const ShortString& name) {
  if (!options.ScanDesc || CallbackAbort()) return 0;
  const TMaskItem* item = maskFor(tree, name);
  if (!item) return 0;
  const std::optional<std::string> text = isFiltered(*item)
                                              ? filterText(*item->Module, linuxFile, limitOf(*item))
                                              : plainText(linuxFile, limitOf(*item));
  if (!text) return 0;
  return appendDescBlock(stream, *text);
}

std::optional<int32_t> PlainDescriptionBytes(const TTreeStruct& tree, const ShortString& name) {
  const TMaskItem* item = maskFor(tree, name);
  if (!item) return 0;
  if (isFiltered(*item)) return std::nullopt;
  return static_cast<int32_t>(plainLength(limitOf(*item)));
}

int32_t ImportDescriptionText(TTreeStruct& tree, const TLocalOptions& options, TKFileStream& stream,
                              std::string_view head, const ShortString& name) {
  if (!options.ScanDesc || CallbackAbort()) return 0;
  const TMaskItem* item = maskFor(tree, name);
  if (!item || isFiltered(*item)) return 0;
  const std::optional<std::string> text = plainDescription(head, limitOf(*item));
  if (!text) return 0;
  return appendDescBlock(stream, *text);
}

}  // namespace vellomar
