#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/api/UApiTypes.h"
#include "foundation/UStream.h"

namespace vellomar {

class TDBase;

// One variable of a template: its identifier as sections write it, and its present value.
struct TIdValue {
  std::string Id;
  std::string Value;
};

inline constexpr int kExportVariableCount = 35;
inline constexpr int kExportSectionCount = 12;

// Variables by their number in the template language.
enum ExportVariable : int {
  kVarDatabaseName = 1,
  kVarDatabasePath,
  kVarNumberOfDisks,
  kVarDiskName,
  kVarDiskSizeKB,
  kVarDiskFreeKB,
  kVarDiskFreePercent,
  kVarFolders,
  kVarFiles,
  kVarArchives,
  kVarTotalFilesInArchives,
  kVarTotalFoldersInArchives,
  kVarTotalDataSize,
  kVarOriginalPath,
  kVarVolumeLabel,
  kVarPhysSize,
  kVarArchSize,
  kVarScanDate,
  kVarPathToFolder,
  kVarFolderName,
  kVarFolderDataSize,
  kVarFilesInFolder,
  kVarFoldersInFolder,
  kVarPhysFolderDataSize,
  kVarPhysFilesInFolder,
  kVarPhysFoldersInFolder,
  kVarFileName,
  kVarFileSize,
  kVarFileDate,
  kVarFileTime,
  kVarShortDesc,
  kVarDesc,
  kVarCrLf,
  kVarTab,
  kVarSpace,
};

// Sections by their number: when each is written.
enum ExportSection : int {
  kSecDatabaseBegin = 1,
  kSecDiskBegin,
  kSecFolderBegin,
  kSecFirstColumnBegin,
  kSecEachColumnBegin,
  kSecFile,
  kSecDescription,
  kSecEachColumnEnd,
  kSecLastColumnEnd,
  kSecFolderEnd,
  kSecDiskEnd,
  kSecDatabaseEnd,
};

// The names the template language gives them, by number - 1.
extern const std::array<std::string_view, kExportVariableCount> kExportVariableNames;
extern const std::array<std::string_view, kExportSectionCount> kExportSectionNames;

// A piece of a section as parsed at load: literal text, or the variable of that number.
struct ExportPiece {
  std::string Text;
  int Variable = 0;

  friend bool operator==(const ExportPiece&, const ExportPiece&) = default;
};

// How values are written into the template's text, after the character filter, as the header
// keyword "escape" asks ("Escape = html", "Escape = csv ;" with its delimiter, "," by default):
// as they are, as HTML text ("&", "<", ">" and '"' as entities), or as CSV fields (a field that
// holds the delimiter, a quote, CR or LF is quoted, its quotes doubled). A CSV field is the text
// of the value variables written next to each other, so "<<pathtofolder>><<foldername>>" is one.
enum class ExportEscape : uint8_t { kNone, kHtml, kCsv };

// ExcludeChars and ReplaceChars worked out once at load: what each ASCII character becomes, by
// its code, and the characters of both lists for the others.
struct ExportCharFilter {
  bool Active = false;
  std::array<bool, 256> Kept{};        // the ASCII character stays as it is; by byte
  bool PrintableKept = false;          // every one from the blank to the tilde stays
  std::array<std::string, 128> Ascii;  // what each becomes
  std::vector<std::string> Excluded;
  std::vector<std::string> Pairs;  // from, to, from, to, ...
};

// A file of a folder being written: its record, where its name and extension lie side by side
// in the folders' text, its sort key after the group character (that full name itself in the
// order by name, else a text of its own there), and its descriptions as the template writes
// them, read from the catalogue when the file was collected.
struct ExportFolderFile {
  TFileRecord Data;
  uint32_t NameOffset = 0;
  uint32_t KeyOffset = 0;
  uint32_t ShortDescOffset = 0;
  uint32_t DescOffset = 0;
  uint32_t DescLength = 0;
  uint16_t NameLength = 0;
  uint16_t KeyLength = 0;
  uint8_t ShortDescLength = 0;
  char Group = 0;
  bool Ascii = false;  // name and extension; known once, not again for each comparison
};

// Files of folders as they are collected, with their texts.
struct ExportFolderFiles {
  std::vector<ExportFolderFile> Files;
  std::string Text;

  void clear() {
    Files.clear();
    Text.clear();
  }
};

// A count that the thread writing an export adds to while another may read it.
template <typename T>
class TExportCount {
 public:
  T get() const { return value_.load(std::memory_order_relaxed); }
  // Only ever from one thread at a time.
  void add(T n) {
    value_.store(value_.load(std::memory_order_relaxed) + n, std::memory_order_relaxed);
  }
  void reset() { value_.store(0, std::memory_order_relaxed); }

 private:
  std::atomic<T> value_{0};
};

// Dates and times as a file's values write them, each worked out once: the files of a catalogue
// fall on a few thousand days and minutes. A date's text depends on its 16 bits alone, a time's
// on its own 16 bits and whether seconds are shown; both on the display options, so the texts
// are dropped whenever those may have changed.
class TDosTexts {
 public:
  void reset(bool withSeconds);
  std::string_view date(uint32_t dosDateTime);
  std::string_view time(uint32_t dosDateTime);

 private:
  struct Slot {
    uint32_t Offset = 0;
    uint16_t Length = 0;
    bool Known = false;
  };
  template <typename Append>
  std::string_view cached(std::vector<Slot>& slots, uint16_t key, Append append);

  bool withSeconds_ = false;
  std::vector<Slot> dates_;
  std::vector<Slot> times_;
  std::string texts_;
};

// Text that grows at its end without its new bytes being cleared first: a line is sized once,
// then copied into place.
class TExportText {
 public:
  // Room for n more bytes at the end, for the caller to fill.
  char* extend(size_t n) {
    if (capacity_ - size_ < n) grow(size_ + n);
    char* at = room_.get() + size_;
    size_ += n;
    return at;
  }
  void append(std::string_view text);
  std::string_view view() const { return {room_.get(), size_}; }
  size_t size() const { return size_; }
  void clear() { size_ = 0; }

 private:
  void grow(size_t needed);

  std::unique_ptr<char[]> room_;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

// A section as the present folder's files write it: every value but the file's own in place as
// text, and each piece as the text it stands for.
struct ExportBoundSection {
  std::vector<ExportPiece> Pieces;
  std::vector<const std::string*> Texts;
};

// A loaded export template with its variable table and output: the export state of a run.
struct TDBaseExport {
  std::string IdentifierBegin = "<<";
  std::string IdentifierEnd = ">>";
  int32_t MaxDescLines = 0;  // 0: all
  int32_t MaxDescSize = 0;   // 0: all
  int32_t FileColumns = 1;
  std::array<TIdValue, kExportVariableCount> Variables;   // by number - 1
  std::array<std::string, kExportSectionCount> Sections;  // by number - 1, as read
  // Each section split once at load into text and variables, so that a value never becomes
  // template text.
  std::array<std::vector<ExportPiece>, kExportSectionCount> Parsed;
  // The variables some section writes, by number - 1: only these are worked out.
  std::array<bool, kExportVariableCount> Used{};
  // The file and description sections as the present folder's files write them.
  ExportBoundSection FolderFile;
  ExportBoundSection FolderDescription;
  TKFileStream Output;
  // The sections' text not yet written: it goes to the file in large blocks, so that a line
  // costs neither an allocation nor a write of its own.
  TExportText Line;
  // A number, date or time as it is formatted, before the filter.
  std::string Formatted;
  TDosTexts DosTexts;
  // The folder's files, kept until it ends so that they go out in their sort order.
  ExportFolderFiles Folder;
  std::vector<int32_t> FolderOrder;  // positions in a folder's files, in their sort order
  TDBase* DBase = nullptr;
  bool Valid = false;
  std::string DefaultExt = "txt";
  std::string FileFilter;
  std::string ExcludeChars;
  std::string ReplaceChars;
  ExportCharFilter Filter;
  ExportEscape Escape = ExportEscape::kNone;
  char CsvDelimiter = ',';
  TExportCount<uint64_t> BytesWritten;
  TExportCount<int32_t> FilesWritten;
  uint8_t CurrentSection = 0;
  // The display options at load: the files' order, and how sizes and times are written.
  TFormatOptions Format;

  const std::string& value(int variable) const { return Variables[variable - 1].Value; }
  void setValue(int variable, std::string text) { Variables[variable - 1].Value = std::move(text); }
};

// A template's sections stay in memory through a run, each written again at every event it
// belongs to, and take some ten times the template's size: a larger template is refused.
inline constexpr uint32_t kMaxExportTemplateSize = 4 * 1024 * 1024;

// Resets the record (taking the program's display options), reads the template file and parses
// its sections. Raises the file stream's exceptions when the file cannot be read, and
// EKstvNormalException, saying so, for a template past kMaxExportTemplateSize; the caller tests
// Valid afterwards.
void LoadExportFormat(TDBaseExport& e, std::string_view fileName, TDBase* db);
// The same over the template's text.
void LoadExportFormatText(TDBaseExport& e, std::string_view text, TDBase* db);

// The output is written beside fileName under a name of its own and takes fileName's place only
// when it is closed complete: an export that fails leaves the file it was to replace as it was.
void OpenExportOutput(TDBaseExport& e, std::string_view fileName);
// Writes what is gathered out and puts the output in place; frees the lines. A write that fails
// raises, here or from any event that writes, and leaves no output.
void CloseExportOutput(TDBaseExport& e);
// Closes the output of a run that failed, removing what it wrote.
void AbandonExportOutput(TDBaseExport& e);

// The walk's events, each with the record it takes its values from.
void ExportDBaseBegin(TDBaseExport& e, const TDatabaseData& database);
void ExportDBaseEnd(TDBaseExport& e);
void ExportDiskBegin(TDBaseExport& e, const TDiskData& disk);
void ExportDiskEnd(TDBaseExport& e);
void ExportFolderBegin(TDBaseExport& e, const TFolderData& folder);
// Collects the entry; the folder's end writes the collected lines.
void ExportAddFile(TDBaseExport& e, const TOneFile& entry);
void ExportFolderEnd(TDBaseExport& e);
// ExportAddFile into files of one's own, reading only the template's settings and the
// catalogue from e: a walk may collect while another thread writes through e.
void CollectExportFile(const TDBaseExport& e, const TOneFile& entry, ExportFolderFiles& into);
// ExportFolderEnd over files collected so, their offsets into text.
void ExportFolderEnd(TDBaseExport& e, std::span<const ExportFolderFile> files,
                     std::string_view text);
// One line of a found-files list: the disk's name and the folder's name from their records.
void ExportFoundFile(TDBaseExport& e, const TDiskData& disk, const TFolderData& folder,
                     const TOneFile& entry);

// The text as the windows show it (valid UTF-8); then characters of ExcludeChars become blanks,
// and each pair of ReplaceChars maps its first character to its second, a later pair acting on
// the result of the earlier ones.
std::string FilterExportValue(const TDBaseExport& e, std::string_view text);
// Substitutes the section's variables and appends the result to the output.
void WriteExportSection(TDBaseExport& e, int section);
// The section's text with the present values, escaped as the template asks, as
// WriteExportSection would write it.
std::string ExpandExportSection(const TDBaseExport& e, int section);

}  // namespace vellomar
