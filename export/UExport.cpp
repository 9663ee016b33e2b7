#include "export/UExport.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <optional>
#include <vector>

#include "engine/api/UApi.h"
#include "engine/api/UApiGlobals.h"
#include "export/UFileLine.h"
#include "foundation/UBaseUtils.h"
#include "foundation/UExceptions.h"
#include "platform/PAsciiText.h"
#include "platform/PText.h"

namespace vellomar {

const std::array<std::string_view, kExportVariableCount> kExportVariableNames = {
    "databasename",
    "databasepath",
    "numberofdisks",
    "diskname",
    "disksizekb",
    "diskfreekb",
    "diskfreepercent",
    "folders",
    "files",
    "archives",
    "totalfilesinarchives",
    "totalfoldersinarchives",
    "totaldatasize",
    "originalpath",
    "volumelabel",
    "physsize",
    "archsize",
    "scandate",
    "pathtofolder",
    "foldername",
    "folderdatasize",
    "filesinfolder",
    "foldersinfolder",
    "physfolderdatasize",
    "physfilesinfolder",
    "physfoldersinfolder",
    "filename",
    "filesize",
    "filedate",
    "filetime",
    "shortdesc",
    "desc",
    "crlf",
    "tab",
    "space",
};

const std::array<std::string_view, kExportSectionCount> kExportSectionNames = {
    "on database begin",    "on disk begin", "on folder begin", "on first column begin",
    "on each column begin", "on file",       "on description",  "on each column end",
    "on last column end",   "on folder end", "on disk end",     "on database end",
};

namespace {

constexpr std::string_view kValidMarker = "vellomar export format";

// CR LF, a lone CR and a lone LF each end a line.
std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    lines.push_back(text.substr(start, i - start));
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

std::string crlfLineBreaks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      out += "\r\n";
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::vector<std::string_view> splitChars(std::string_view s) {
  std::vector<std::string_view> chars;
  while (!s.empty()) {
    const size_t n = textCharLength(s);
    chars.push_back(s.substr(0, n));
    s.remove_prefix(n);
  }
  return chars;
}

int32_t numberOr(std::string_view text, int32_t fallback) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  int32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc{} || end != text.data() + text.size()) return fallback;
  return value;
}

// The value after a keyword: blanks skipped, one separator character dropped, then trimmed.
std::string_view keywordValue(std::string_view line, size_t afterKeyword) {
  std::string_view rest = trimStart(line.substr(afterKeyword), kSpaceAndControls);
  if (!rest.empty()) rest.remove_prefix(1);
  return trim(rest, kSpaceAndControls);
}

// The line break, tab and blank variables written in a character list stand for their
// characters, the only way a line of the template can hold a CR, an LF or an edge TAB.
std::string withConstantCharacters(const TDBaseExport& e, std::string_view text) {
  if (e.IdentifierBegin.empty()) return std::string(text);
  const std::string lower = lowerAscii(text);
  const std::string begin = lowerAscii(e.IdentifierBegin);
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    const size_t at = lower.find(begin, i);
    if (at == std::string::npos) break;
    out.append(text.substr(i, at - i));
    i = at;
    bool matched = false;
    for (int v = kVarCrLf; v <= kVarSpace; ++v) {
      const std::string id = lowerAscii(e.IdentifierBegin +
                                        std::string(kExportVariableNames[v - 1]) + e.IdentifierEnd);
      if (lower.compare(i, id.size(), id) == 0) {
        out.append(e.value(v));
        i += id.size();
        matched = true;
        break;
      }
    }
    if (!matched) out += text[i++];
  }
  out.append(text.substr(i));
  return out;
}

// "escape html", "escape csv" or "escape csv ;" (a separator "=" or ":" may follow the
// keyword); any other value leaves the values as they are.
void parseEscape(TDBaseExport& e, std::string_view lower, size_t afterKeyword) {
  std::string_view value = trimStart(lower.substr(afterKeyword), kSpaceAndControls);
  if (!value.empty() && (value.front() == '=' || value.front() == ':')) value.remove_prefix(1);
  value = trim(value, kSpaceAndControls);
  if (value == "html") {
    e.Escape = ExportEscape::kHtml;
  } else if (value.starts_with("csv")) {
    const std::string_view delimiter = trim(value.substr(3), kSpaceAndControls);
    if (delimiter.size() > 1) return;
    e.Escape = ExportEscape::kCsv;
    e.CsvDelimiter = delimiter.empty() ? ',' : delimiter.front();
  }
}

void parseHeaderLine(TDBaseExport& e, std::string_view line) {
  const std::string lower = lowerAscii(line);
  auto find = [&](std::string_view keyword, std::string_view from) -> std::optional<std::string> {
    const size_t at = lower.find(keyword);
    if (at == std::string::npos) return std::nullopt;
    return std::string(keywordValue(from, at + keyword.size()));
  };
  if (auto v = find("identifierbegin", lower)) e.IdentifierBegin = *v;
  if (auto v = find("identifierend", lower)) e.IdentifierEnd = *v;
  if (auto v = find("maxdesclines", lower)) e.MaxDescLines = numberOr(*v, 0);
  if (auto v = find("maxdescsize", lower)) e.MaxDescSize = numberOr(*v, 0);
  if (auto v = find("filecolumns", lower)) e.FileColumns = numberOr(*v, 1);
  if (auto v = find("defaultext", line)) e.DefaultExt = *v;
  if (auto v = find("filefilter", line)) e.FileFilter = *v;
  if (auto v = find("excludechars", line)) e.ExcludeChars += withConstantCharacters(e, *v);
  if (auto v = find("replacechar", line)) {
    // A single character is one to blank out: the pair of it and a blank.
    const std::string pairs = withConstantCharacters(e, *v);
    e.ReplaceChars += pairs;
    if (splitChars(pairs).size() == 1) e.ReplaceChars += ' ';
  }
  if (const size_t at = lower.find("escape"); at != std::string::npos) {
    parseEscape(e, lower, at + 6);
  }
}

// Splits a section at its identifiers, found regardless of case; where two identifiers start at
// the same place (an empty closing text), the longer one is meant.
std::vector<ExportPiece> parseSection(const TDBaseExport& e, std::string_view text) {
  const std::string lower = lowerAscii(text);
  const std::string begin = lowerAscii(e.IdentifierBegin);
  std::vector<ExportPiece> pieces;
  std::string literal;
  size_t i = 0;
  while (i < text.size()) {
    size_t at = i;
    if (!begin.empty()) {
      at = lower.find(begin, i);
      if (at == std::string::npos) at = text.size();
      literal.append(text.substr(i, at - i));
      i = at;
      if (i == text.size()) break;
    }
    int matched = 0;
    size_t matchedLength = 0;
    for (int v = 1; v <= kExportVariableCount; ++v) {
      const std::string& id = e.Variables[v - 1].Id;
      if (id.size() > matchedLength && lower.compare(i, id.size(), id) == 0) {
        matched = v;
        matchedLength = id.size();
      }
    }
    if (matched == 0) {
      literal += text[i];
      ++i;
      continue;
    }
    if (!literal.empty()) pieces.push_back({std::move(literal), 0});
    literal.clear();
    pieces.push_back({std::string(), matched});
    i += matchedLength;
  }
  if (!literal.empty()) pieces.push_back({std::move(literal), 0});
  return pieces;
}

void clearFolderFiles(TDBaseExport& e) {
  e.Folder.clear();
  e.FolderOrder.clear();
}

// By key as the windows compare names: the group character first, which decides at the first
// character of the whole key, then the rest (ASCII keys by their characters' collation ranks,
// which give the same order and mostly differ in the first few); the newest or largest first
// where the order is reversed; of files with the same key, the one that came later goes first.
void sortFolderFiles(TDBaseExport& e, std::span<const ExportFolderFile> files,
                     std::string_view text) {
  const bool reverse = e.Format.Reverse;
  e.FolderOrder.resize(files.size());
  for (size_t i = 0; i < files.size(); ++i) e.FolderOrder[i] = static_cast<int32_t>(i);
  const auto before = [&](int32_t a, int32_t b) {
    const ExportFolderFile& fa = files[a];
    const ExportFolderFile& fb = files[b];
    int order = fa.Group - fb.Group;
    if (order == 0) {
      const std::string_view ka = text.substr(fa.KeyOffset, fa.KeyLength);
      const std::string_view kb = text.substr(fb.KeyOffset, fb.KeyLength);
      const std::optional<int> ascii =
          fa.Ascii && fb.Ascii ? compareKnownAsciiCollation(ka, kb) : std::nullopt;
      order = ascii ? *ascii : compareText(ka, kb);
    }
    if (order != 0) return reverse ? order > 0 : order < 0;
    return a > b;
  };
  // A folder's list is mostly kept in this order already: one pass then decides.
  if (!std::is_sorted(e.FolderOrder.begin(), e.FolderOrder.end(), before)) {
    std::sort(e.FolderOrder.begin(), e.FolderOrder.end(), before);
  }
}

void resetExport(TDBaseExport& e, TDBase* db) {
  e.IdentifierBegin = "<<";
  e.IdentifierEnd = ">>";
  e.MaxDescLines = 0;
  e.MaxDescSize = 0;
  e.FileColumns = 1;
  e.Valid = false;
  e.CurrentSection = 0;
  e.DefaultExt = "txt";
  e.FileFilter.clear();
  e.ExcludeChars.clear();
  e.ReplaceChars.clear();
  e.Filter = ExportCharFilter{};
  e.Escape = ExportEscape::kNone;
  e.CsvDelimiter = ',';
  e.Format = FormatOptions;
  e.DosTexts.reset(e.Format.ShowSeconds);
  e.BytesWritten.reset();
  e.FilesWritten.reset();
  for (TIdValue& v : e.Variables) v = TIdValue{};
  for (std::string& s : e.Sections) s.clear();
  for (auto& p : e.Parsed) p.clear();
  e.Used = {};
  e.setValue(kVarCrLf, "\r\n");
  e.setValue(kVarTab, "\t");
  e.setValue(kVarSpace, " ");
  clearFolderFiles(e);
  e.DBase = db;
}

std::string_view filteredChar(const ExportCharFilter& f, std::string_view c) {
  for (const std::string& x : f.Excluded) {
    if (c == x) {
      c = " ";
      break;
    }
  }
  for (size_t p = 0; p + 1 < f.Pairs.size(); p += 2) {
    if (c == f.Pairs[p]) c = f.Pairs[p + 1];
  }
  return c;
}

void prepareFilter(TDBaseExport& e) {
  ExportCharFilter& f = e.Filter;
  f = ExportCharFilter{};
  f.Active = !e.ExcludeChars.empty() || !e.ReplaceChars.empty();
  for (std::string_view c : splitChars(e.ExcludeChars)) f.Excluded.emplace_back(c);
  for (std::string_view c : splitChars(e.ReplaceChars)) f.Pairs.emplace_back(c);
  f.PrintableKept = true;
  for (size_t code = 0; code < f.Ascii.size(); ++code) {
    const char c = static_cast<char>(code);
    f.Ascii[code] = filteredChar(f, std::string_view(&c, 1));
    f.Kept[code] = f.Ascii[code] == std::string_view(&c, 1);
    if (code >= ' ' && code <= '~' && !f.Kept[code]) f.PrintableKept = false;
  }
}

// Text that is not plain ASCII: made valid UTF-8 first, then filtered character by character.
void appendFilteredText(const ExportCharFilter& f, std::string_view raw, std::string& out) {
  const std::string text = textAsUtf8(raw);
  if (!f.Active) {
    out.append(text);
    return;
  }
  for (std::string_view rest = text; !rest.empty();) {
    const size_t n = textCharLength(rest);
    const auto lead = static_cast<unsigned char>(rest[0]);
    if (lead < 0x80) {
      out.append(f.Ascii[lead]);
    } else {
      out.append(filteredChar(f, rest.substr(0, n)));
    }
    rest.remove_prefix(n);
  }
}

// Eight characters from the blank to the tilde: a byte below 0x20 or from 0x7F up sets its high
// bit in one of the tests.
bool printableWord(const char* at) {
  constexpr uint64_t kOnes = 0x0101010101010101ULL;
  constexpr uint64_t kHigh = 0x8080808080808080ULL;
  uint64_t word = 0;
  std::memcpy(&word, at, 8);
  return (((word - kOnes * 0x20) | (word + kOnes * 0x01) | word) & kHigh) == 0;
}

// Only the characters from the blank to the tilde, tested eight at a time; the last eight
// overlap the ones before where the length is no multiple of eight.
bool isPrintableAscii(std::string_view text) {
  if (text.size() >= 8) {
    for (size_t i = 0; i + 8 <= text.size(); i += 8) {
      if (!printableWord(text.data() + i)) return false;
    }
    return printableWord(text.data() + text.size() - 8);
  }
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c > 0x7E) return false;
  }
  return true;
}

// Most values: valid UTF-8 with nothing in them that the filter changes.
bool passesUnchanged(const ExportCharFilter& f, std::string_view raw) {
  return f.Active ? f.PrintableKept && isPrintableAscii(raw) : isAsciiText(raw);
}

// As FilterExportValue, appended to out. Plain ASCII, nearly every value, is already UTF-8 and
// goes through the filter's table in one pass.
void appendFiltered(const TDBaseExport& e, std::string_view raw, std::string& out) {
  const ExportCharFilter& f = e.Filter;
  if (passesUnchanged(f, raw)) {
    out.append(raw);
    return;
  }
  if (!f.Active) {
    appendFilteredText(f, raw, out);
    return;
  }
  const size_t start = out.size();
  size_t i = 0;
  while (i < raw.size()) {
    size_t kept = i;
    while (kept < raw.size() && f.Kept[static_cast<unsigned char>(raw[kept])]) ++kept;
    out.append(raw.substr(i, kept - i));
    if (kept == raw.size()) return;
    const auto code = static_cast<unsigned char>(raw[kept]);
    if (code >= 0x80) {
      out.resize(start);
      appendFilteredText(f, raw, out);
      return;
    }
    out.append(f.Ascii[code]);
    i = kept + 1;
  }
}

// The constant ones (line break, tab, blank) keep their values.
void clearValues(TDBaseExport& e, int first, int last) {
  for (int v = first; v <= last && v < kVarCrLf; ++v) e.Variables[v - 1].Value.clear();
}

// Into the value's own text, whose room is kept from line to line; nothing for a value that no
// section writes.
void setFiltered(TDBaseExport& e, int variable, std::string_view text) {
  if (!e.Used[variable - 1]) return;
  std::string& value = e.Variables[variable - 1].Value;
  value.clear();
  appendFiltered(e, text, value);
}

// What append writes, through the filter; formatted into the value itself, which the filter
// seldom changes.
template <typename Append>
void setFormatted(TDBaseExport& e, int variable, Append append) {
  if (!e.Used[variable - 1]) return;
  std::string& value = e.Variables[variable - 1].Value;
  value.clear();
  append(value);
  if (passesUnchanged(e.Filter, value)) return;
  e.Formatted = value;
  value.clear();
  appendFiltered(e, e.Formatted, value);
}

void setSize(TDBaseExport& e, int variable, int64_t bytes) {
  setFormatted(e, variable, [bytes](std::string& out) { AppendSize64(out, bytes); });
}

void setCount(TDBaseExport& e, int variable, int32_t n) {
  setFormatted(e, variable, [n](std::string& out) { AppendThousands(out, n); });
}

std::string percentFree(int32_t freeKB, int32_t sizeKB) {
  if (sizeKB <= 0) return "0%";
  return std::to_string(int64_t{freeKB} * 100 / sizeKB) + "%";
}

// The full description, cut to the template's limits.
std::string fullDescription(const TDBaseExport& e, int32_t offset) {
  std::string text;
  try {
    if (!ApiGetFullDesc(e.DBase, offset, text)) return {};
  } catch (const EKstvDBaseStructException&) {
    return {};
  }
  text = crlfLineBreaks(text);
  if (e.MaxDescLines > 0) {
    int32_t breaks = 0;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] != '\r' || ++breaks < e.MaxDescLines) continue;
      if (i > 0 && i + 1 < text.size()) text.resize(i);
      break;
    }
  }
  if (e.MaxDescSize > 0 && text.size() > static_cast<size_t>(e.MaxDescSize)) {
    text.resize(utf8CutLength(text, static_cast<size_t>(e.MaxDescSize)));
  }
  return text;
}

void setFileValues(TDBaseExport& e, const ExportFolderFile& file, std::string_view text) {
  const TFileRecord& data = file.Data;
  clearValues(e, kVarFileName, kVarDesc);
  // Name and extension decoded as one text, as the windows show the full name.
  setFiltered(e, kVarFileName,
              text.substr(file.NameOffset, file.NameLength + data.Ext.view().size()));
  if (text.substr(file.NameOffset, file.NameLength) == "..") {
    setFiltered(e, kVarFileSize, {});
  } else if ((data.Attr & kAttrFolder) != 0) {
    setFiltered(e, kVarFileSize, "(folder)");
  } else {
    setFormatted(e, kVarFileSize,
                 [&](std::string& out) { AppendFileSize(out, data.Size, e.Format.SizeInKB); });
  }
  // Unfiltered, into the values that clearValues emptied.
  const auto dateTime = static_cast<uint32_t>(data.DateTime);
  if (dateTime != 0 && e.Used[kVarFileDate - 1]) {
    e.Variables[kVarFileDate - 1].Value.assign(e.DosTexts.date(dateTime));
  }
  if (dateTime != 0 && e.Used[kVarFileTime - 1]) {
    e.Variables[kVarFileTime - 1].Value.assign(e.DosTexts.time(dateTime));
  }
  if (data.DescOffset != 0) {
    setFiltered(e, kVarShortDesc, text.substr(file.ShortDescOffset, file.ShortDescLength));
    setFiltered(e, kVarDesc, text.substr(file.DescOffset, file.DescLength));
  }
}

// The descriptions the template writes, appended to text; one that cannot be read stays empty.
void collectDescriptions(const TDBaseExport& e, ExportFolderFile& file, std::string& text) {
  if (file.Data.DescOffset == 0 || e.DBase == nullptr) return;
  if (e.Used[kVarShortDesc - 1]) {
    ShortString shortDesc;
    try {
      if (ApiGetShortDesc(e.DBase, file.Data.DescOffset, shortDesc)) {
        file.ShortDescOffset = static_cast<uint32_t>(text.size());
        file.ShortDescLength = static_cast<uint8_t>(shortDesc.length());
        text.append(shortDesc.view());
      }
    } catch (const EKstvDBaseStructException&) {
    }
  }
  if (e.Used[kVarDesc - 1]) {
    const std::string full = fullDescription(e, file.Data.DescOffset);
    file.DescOffset = static_cast<uint32_t>(text.size());
    file.DescLength = static_cast<uint32_t>(full.size());
    text.append(full);
  }
}

// What a line writes of the entry: its record, its name and extension side by side, and its
// descriptions.
ExportFolderFile& collectValues(const TDBaseExport& e, const TOneFile& entry,
                                ExportFolderFiles& into) {
  ExportFolderFile& file = into.Files.emplace_back();
  file.Data = entry.Data;
  file.NameOffset = static_cast<uint32_t>(into.Text.size());
  file.NameLength = static_cast<uint16_t>(entry.Name.length());
  into.Text.append(entry.Name.view()).append(entry.Data.Ext.view());
  collectDescriptions(e, file, into.Text);
  return file;
}

}  // namespace

void LoadExportFormat(TDBaseExport& e, std::string_view fileName, TDBase* db) {
  TKFileStream file;
  file.Init(fileName, TKFileStream::kModeReadOnly);
  if (file.GetSize() > kMaxExportTemplateSize) {
    throw EKstvNormalException(
        "This export template is too large (" + FormatSize64(file.GetSize()).str() +
        "); a template can hold at most " + FormatSize64(kMaxExportTemplateSize).str() + ".");
  }
  std::string text(file.GetSize(), '\0');
  file.ReadExact(text.data(), text.size());
  file.Done();
  LoadExportFormatText(e, text, db);
}

void LoadExportFormatText(TDBaseExport& e, std::string_view text, TDBase* db) {
  resetExport(e, db);
  // Read as the windows read names, so that its text and the values share one encoding.
  const std::string utf8 = textAsUtf8(text.substr(0, text.find('\0')));
  for (std::string_view line : splitLines(utf8)) {
    std::string_view kept = trimEnd(line, kSpaceAndControls);
    const std::string lower = lowerAscii(trim(line, kSpaceAndControls));
    if (lower.starts_with("//")) continue;
    // A comment may end any line, section text included.
    if (const size_t comment = kept.find("//"); comment != std::string_view::npos) {
      kept = kept.substr(0, comment);
    }
    for (int s = 1; s <= kExportSectionCount; ++s) {
      if (lower.size() == e.IdentifierBegin.size() + kExportSectionNames[s - 1].size() +
                              e.IdentifierEnd.size() &&
          lower == e.IdentifierBegin + std::string(kExportSectionNames[s - 1]) + e.IdentifierEnd) {
        e.CurrentSection = static_cast<uint8_t>(s);
        kept = {};
        break;
      }
    }
    if (e.CurrentSection == 0) {
      if (lower.find(kValidMarker) != std::string::npos) e.Valid = true;
      parseHeaderLine(e, kept);
    } else {
      // Lines join without a break; breaks in the output come from the crlf variable.
      e.Sections[e.CurrentSection - 1].append(kept);
    }
  }
  for (int v = 1; v <= kExportVariableCount; ++v) {
    e.Variables[v - 1].Id =
        lowerAscii(e.IdentifierBegin + std::string(kExportVariableNames[v - 1]) + e.IdentifierEnd);
  }
  for (int s = 0; s < kExportSectionCount; ++s) {
    e.Parsed[s] = parseSection(e, e.Sections[s]);
    for (const ExportPiece& piece : e.Parsed[s]) {
      if (piece.Variable != 0) e.Used[piece.Variable - 1] = true;
    }
  }
  prepareFilter(e);
}

namespace {

// What the stream takes in one write, beside its own buffer.
constexpr size_t kOutputBlock = 64 * 1024;
// A block and the line that passes it, mostly.
constexpr size_t kOutputRoom = kOutputBlock + 4 * 1024;

// Emptied even when the write raises, so that nothing goes out twice.
void writeGathered(TDBaseExport& e) {
  try {
    e.Output.Write(e.Line.view().data(), e.Line.size());
  } catch (...) {
    e.Line.clear();
    throw;
  }
  e.Line.clear();
}

}  // namespace

void TExportText::append(std::string_view text) {
  if (!text.empty()) std::memcpy(extend(text.size()), text.data(), text.size());
}

void TExportText::grow(size_t needed) {
  const size_t capacity = std::max({needed, capacity_ * 2, kOutputRoom});
  auto room = std::make_unique_for_overwrite<char[]>(capacity);
  if (size_ > 0) std::memcpy(room.get(), room_.get(), size_);
  room_ = std::move(room);
  capacity_ = capacity;
}

void TDosTexts::reset(bool withSeconds) {
  withSeconds_ = withSeconds;
  dates_.clear();
  times_.clear();
  texts_.clear();
}

template <typename Append>
std::string_view TDosTexts::cached(std::vector<Slot>& slots, uint16_t key, Append append) {
  // A table of every 16-bit value, made when first asked: an export of a few lines never is.
  if (slots.empty()) slots.resize(size_t{1} << 16);
  Slot& slot = slots[key];
  if (!slot.Known) {
    slot.Offset = static_cast<uint32_t>(texts_.size());
    append(texts_);
    slot.Length = static_cast<uint16_t>(texts_.size() - slot.Offset);
    slot.Known = true;
  }
  return std::string_view(texts_).substr(slot.Offset, slot.Length);
}

std::string_view TDosTexts::date(uint32_t dosDateTime) {
  const auto day = static_cast<uint16_t>(dosDateTime >> 16);
  return cached(dates_, day, [day](std::string& out) { AppendDosDate(out, uint32_t{day} << 16); });
}

std::string_view TDosTexts::time(uint32_t dosDateTime) {
  const auto clock = static_cast<uint16_t>(dosDateTime);
  return cached(times_, clock,
                [this, clock](std::string& out) { AppendDosTime(out, clock, withSeconds_); });
}

void OpenExportOutput(TDBaseExport& e, std::string_view fileName) {
  e.Line.clear();
  e.DosTexts.reset(e.Format.ShowSeconds);
  e.Output.Init(fileName, TKFileStream::kModeReplace);
}

void CloseExportOutput(TDBaseExport& e) {
  clearFolderFiles(e);
  try {
    writeGathered(e);
    e.Output.Commit();
  } catch (...) {
    AbandonExportOutput(e);
    throw;
  }
}

void AbandonExportOutput(TDBaseExport& e) {
  clearFolderFiles(e);
  e.Line.clear();
  e.Output.Done();
}

std::string FilterExportValue(const TDBaseExport& e, std::string_view raw) {
  std::string out;
  appendFiltered(e, raw, out);
  return out;
}

namespace {

// The line break, tab and blank are template text, not values.
bool isValuePiece(const ExportPiece& piece) {
  return piece.Variable != 0 && piece.Variable < kVarCrLf;
}

void appendCsvField(std::string& out, std::string_view field, char delimiter) {
  if (field.find_first_of(std::string{delimiter, '"', '\r', '\n'}) == std::string_view::npos) {
    out.append(field);
    return;
  }
  out += '"';
  for (char c : field) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

const std::string& pieceText(const TDBaseExport& e, const ExportPiece& piece) {
  return piece.Variable == 0 ? piece.Text : e.value(piece.Variable);
}

// Sized once, then copied into place, a stretch of about a block at a time, whose length done is
// told: a line is many short pieces, each the text textOf finds, and a section of any length
// needs no more room than a block and its longest piece.
template <typename Pieces, typename TextOf, typename Done>
void appendJoined(const Pieces& pieces, TextOf textOf, TExportText& out, Done done) {
  for (auto piece = pieces.begin(); piece != pieces.end();) {
    size_t length = 0;
    auto stretchEnd = piece;
    do {
      length += textOf(*stretchEnd).size();
      ++stretchEnd;
    } while (stretchEnd != pieces.end() && length < kOutputBlock);
    char* at = out.extend(length);
    for (; piece != stretchEnd; ++piece) {
      const std::string& text = textOf(*piece);
      // Tabs and other single characters without a call.
      if (text.size() == 1) {
        *at = text[0];
      } else {
        std::memcpy(at, text.data(), text.size());
      }
      at += text.size();
    }
    done(length);
  }
}

// Into escaped, whose room is kept from section to section, and on to out at each block, whose
// length done is told.
template <typename Done>
void appendEscaped(const TDBaseExport& e, const std::vector<ExportPiece>& pieces,
                   std::string& escaped, TExportText& out, Done done) {
  const auto handOn = [&] {
    out.append(escaped);
    done(escaped.size());
    escaped.clear();
  };
  escaped.clear();
  for (size_t i = 0; i < pieces.size(); ++i) {
    const ExportPiece& piece = pieces[i];
    if (!isValuePiece(piece)) {
      escaped.append(pieceText(e, piece));
    } else if (e.Escape == ExportEscape::kHtml) {
      AppendXmlEscaped(escaped, e.value(piece.Variable));
    } else {
      std::string field = e.value(piece.Variable);
      while (i + 1 < pieces.size() && isValuePiece(pieces[i + 1])) {
        field += e.value(pieces[++i].Variable);
      }
      appendCsvField(escaped, field, e.CsvDelimiter);
    }
    if (escaped.size() >= kOutputBlock) handOn();
  }
  handOn();
}

template <typename Done>
void appendPieces(const TDBaseExport& e, const std::vector<ExportPiece>& pieces, TExportText& out,
                  std::string& escaped, Done done) {
  if (e.Escape == ExportEscape::kNone) {
    appendJoined(
        pieces, [&e](const ExportPiece& piece) -> auto& { return pieceText(e, piece); }, out, done);
  } else {
    appendEscaped(e, pieces, escaped, out, done);
  }
}

// Counted, and sent to the file at each block, so that no section is held whole.
void stretchAppended(TDBaseExport& e, size_t length) {
  e.BytesWritten.add(length);
  if (e.Line.size() >= kOutputBlock) writeGathered(e);
}

void writePieces(TDBaseExport& e, const std::vector<ExportPiece>& pieces) {
  appendPieces(e, pieces, e.Line, e.Formatted, [&e](size_t length) { stretchAppended(e, length); });
}

bool isFileValue(int variable) {
  return variable >= kVarFileName && variable <= kVarDesc;
}

// The section with every value but the file's own in place: of a folder's lines only those
// change, so the rest goes out as one text.
// The pieces' room is kept from folder to folder: every folder has as many.
void bindToFolder(const TDBaseExport& e, int section, ExportBoundSection& bound) {
  size_t count = 0;
  const auto next = [&bound, &count](int variable) -> ExportPiece& {
    if (count == bound.Pieces.size()) bound.Pieces.emplace_back();
    ExportPiece& piece = bound.Pieces[count++];
    piece.Text.clear();
    piece.Variable = variable;
    return piece;
  };
  ExportPiece* literal = nullptr;
  for (const ExportPiece& piece : e.Parsed[section - 1]) {
    if (isFileValue(piece.Variable)) {
      next(piece.Variable);
      literal = nullptr;
      continue;
    }
    if (literal == nullptr) literal = &next(0);
    literal->Text.append(pieceText(e, piece));
  }
  bound.Pieces.resize(count);
  bound.Texts.clear();
  for (const ExportPiece& piece : bound.Pieces) bound.Texts.push_back(&pieceText(e, piece));
}

// Escaped values are left to the unbound section, a CSV field being the text of neighbouring
// values.
void writeFileSection(TDBaseExport& e, int section, const ExportBoundSection& bound) {
  if (e.Escape != ExportEscape::kNone) {
    writePieces(e, e.Parsed[section - 1]);
    return;
  }
  appendJoined(
      bound.Texts, [](const std::string* text) -> auto& { return *text; }, e.Line,
      [&e](size_t length) { stretchAppended(e, length); });
}

}  // namespace

std::string ExpandExportSection(const TDBaseExport& e, int section) {
  TExportText out;
  std::string escaped;
  appendPieces(e, e.Parsed[section - 1], out, escaped, [](size_t) {});
  return std::string(out.view());
}

void WriteExportSection(TDBaseExport& e, int section) {
  writePieces(e, e.Parsed[section - 1]);
}

void ExportDBaseBegin(TDBaseExport& e, const TDatabaseData& database) {
  clearValues(e, 1, kExportVariableCount);
  setFiltered(e, kVarDatabaseName, database.Name);
  setFiltered(e, kVarDatabasePath, database.Path);
  setFiltered(e, kVarNumberOfDisks, std::to_string(database.DiskCount));
  WriteExportSection(e, kSecDatabaseBegin);
}

void ExportDBaseEnd(TDBaseExport& e) {
  WriteExportSection(e, kSecDatabaseEnd);
}

void ExportDiskBegin(TDBaseExport& e, const TDiskData& d) {
  clearValues(e, kVarDiskName, kVarDesc);
  setFiltered(e, kVarDiskName, d.DiskName);
  // kB counts of large disks pass 2^31 bytes: worked in 64 bits.
  setSize(e, kVarDiskSizeKB, int64_t{d.SizeKB} * 1024);
  setSize(e, kVarDiskFreeKB, int64_t{d.FreeKB} * 1024);
  e.setValue(kVarDiskFreePercent, percentFree(d.FreeKB, d.SizeKB));
  setCount(e, kVarFolders, d.Folders);
  setCount(e, kVarFiles, d.Files);
  setCount(e, kVarArchives, d.Archives);
  setCount(e, kVarTotalFilesInArchives, d.FilesInArchives);
  setCount(e, kVarTotalFoldersInArchives, d.FoldersInArchives);
  setSize(e, kVarTotalDataSize, d.DataSize);
  setFiltered(e, kVarOriginalPath, d.ScannedPath);
  setFiltered(e, kVarVolumeLabel, d.VolumeLabel);
  setSize(e, kVarPhysSize, d.PhysSize);
  setSize(e, kVarArchSize, d.ArchSize);
  // Like a file's date, a disk without a scan date shows none rather than a date before 1980.
  if (const auto scanned = static_cast<uint32_t>(d.ScanDateTime); scanned != 0) {
    setFormatted(e, kVarScanDate, [scanned](std::string& out) {
      AppendDosDate(out, scanned);
      out.push_back(' ');
      AppendDosTime(out, scanned, false);
    });
  }
  WriteExportSection(e, kSecDiskBegin);
}

void ExportDiskEnd(TDBaseExport& e) {
  WriteExportSection(e, kSecDiskEnd);
}

void ExportFolderBegin(TDBaseExport& e, const TFolderData& f) {
  clearValues(e, kVarPathToFolder, kVarDesc);
  setFiltered(e, kVarPathToFolder, f.Path);
  setFiltered(e, kVarFolderName, f.Name);
  setSize(e, kVarFolderDataSize, f.DataSize);
  setCount(e, kVarFilesInFolder, f.Files);
  setCount(e, kVarFoldersInFolder, f.Folders);
  setSize(e, kVarPhysFolderDataSize, f.PhysDataSize);
  setCount(e, kVarPhysFilesInFolder, f.PhysFiles);
  setCount(e, kVarPhysFoldersInFolder, f.PhysFolders);
  WriteExportSection(e, kSecFolderBegin);
}

void ExportAddFile(TDBaseExport& e, const TOneFile& entry) {
  CollectExportFile(e, entry, e.Folder);
}

void CollectExportFile(const TDBaseExport& e, const TOneFile& entry, ExportFolderFiles& into) {
  ExportFolderFile& file = collectValues(e, entry, into);
  std::string& text = into.Text;
  const std::string_view name = entry.Name.view();
  const std::string_view ext = entry.Data.Ext.view();
  const uint8_t kind = FileLineKind(entry);
  const bool reverse = e.Format.Reverse;
  const std::string_view fullName =
      std::string_view(text).substr(file.NameOffset, name.size() + ext.size());
  file.Ascii = isAsciiText(fullName);
  file.Group = FileSortGroup(name, ext, kind, reverse);
  // The key beside its group character is cut as the file list's keys are, to a short string.
  constexpr size_t kKeyRoom = ShortString::kMaxLength - 1;
  if (e.Format.SortCrit == 0) {
    file.KeyOffset = file.NameOffset;
    file.KeyLength = static_cast<uint16_t>(utf8CutLength(fullName, kKeyRoom));
  } else {
    const size_t keyOffset = text.size();
    AppendFileSortKey(text, entry, kind, e.Format.SortCrit, reverse);
    // Without the group character, which the comparison takes apart.
    const std::string_view key = std::string_view(text).substr(keyOffset + 1);
    file.KeyOffset = static_cast<uint32_t>(keyOffset + 1);
    file.KeyLength = static_cast<uint16_t>(utf8CutLength(key, kKeyRoom));
  }
}

void ExportFolderEnd(TDBaseExport& e) {
  ExportFolderEnd(e, e.Folder.Files, e.Folder.Text);
  clearFolderFiles(e);
}

void ExportFolderEnd(TDBaseExport& e, std::span<const ExportFolderFile> files,
                     std::string_view text) {
  sortFolderFiles(e, files, text);
  bindToFolder(e, kSecFile, e.FolderFile);
  bindToFolder(e, kSecDescription, e.FolderDescription);
  const auto n = static_cast<int32_t>(files.size());
  // A template may ask for no columns or for more than there are entries.
  const int32_t columns = n == 0 ? 1 : std::clamp(e.FileColumns, int32_t{1}, n);
  const int32_t rows = (n + columns - 1) / columns;
  // The row in the column counted along, not divided out for each file.
  int32_t row = 0;
  for (int32_t i = 0; i < n; ++i) {
    const ExportFolderFile& entry = files[e.FolderOrder[i]];
    setFileValues(e, entry, text);
    if (i == 0) WriteExportSection(e, kSecFirstColumnBegin);
    if (row == 0) WriteExportSection(e, kSecEachColumnBegin);
    writeFileSection(e, kSecFile, e.FolderFile);
    if (entry.Data.DescOffset != 0) writeFileSection(e, kSecDescription, e.FolderDescription);
    if (++row == rows || i + 1 == n) {
      WriteExportSection(e, kSecEachColumnEnd);
      row = 0;
    }
    if (i + 1 == n) WriteExportSection(e, kSecLastColumnEnd);
    e.FilesWritten.add(1);
  }
  WriteExportSection(e, kSecFolderEnd);
}

void ExportFoundFile(TDBaseExport& e, const TDiskData& disk, const TFolderData& folder,
                     const TOneFile& entry) {
  clearValues(e, kVarPathToFolder, kVarDesc);
  setFiltered(e, kVarDiskName, disk.DiskName);
  setFiltered(e, kVarFolderName, folder.Name);
  // Collected as a folder's file is, outside any walk; a single line needs no order.
  const ExportFolderFile& file = collectValues(e, entry, e.Folder);
  setFileValues(e, file, e.Folder.Text);
  clearFolderFiles(e);
  // As the found-files window shows a found disk name: neither size nor date.
  if ((entry.Data.Attr & kAttrFolder) == 0 && entry.Data.Size == 0 && entry.Data.DateTime == 0) {
    setFiltered(e, kVarFileSize, "(disk)");
  }
  WriteExportSection(e, kSecFile);
  if (entry.Data.DescOffset != 0) WriteExportSection(e, kSecDescription);
  e.FilesWritten.add(1);
}

}  // namespace vellomar
