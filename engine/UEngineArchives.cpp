/*
 * Turns archive files met in a disk scan into catalogue folders. The file's name and extension
 * pick a reader, the user may be asked whether to scan, and the members become lines under a new
 * folder node named like the file, with their archive paths as subfolders. Each node's lines are
 * gathered in memory and appended to the catalogue stream at the end, with their offsets stored in
 * the nodes. Where a module for the archive's kind is loaded, members a mask imports are
 * extracted, to memory or to a private temporary file, as descriptions. LoadArchiveModules sets
 * those modules up before a scan; FreeArchiveModules releases them.
 */
#include "engine/UEngineArchives.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>

#include "abi/VUnZip32Abi.h"
#include "engine/UArchiveArc.h"
#include "engine/UArchiveArj.h"
#include "engine/UArchiveLha.h"
#include "engine/UArchiveRar.h"
#include "engine/UArchiveZip.h"
#include "engine/UBackupSets.h"
#include "engine/UCatalogueFile.h"
#include "engine/UDescCarryOver.h"
#include "engine/UEngineDescImport.h"
#include "engine/UFileLists.h"
#include "engine/UFolderPaths.h"
#include "engine/UMasks.h"
#include "engine/USelfExtractors.h"
#include "engine/UTreeStruct.h"
#include "engine/UUnAce.h"
#include "engine/UUnRar.h"
#include "engine/api/UApiGlobals.h"
#include "engine/api/UCallbacks.h"
#include "foundation/UBaseUtils.h"
#include "foundation/UExceptions.h"
#include "platform/PLibrary.h"
#include "platform/PTempFolder.h"
#include "platform/PText.h"

namespace vellomar {
namespace {

// These are the values of the scan state's answer byte, which AskScanArchive sets and turns into
// scan or skip.
constexpr uint8_t kAnswerSkip = 0;
constexpr uint8_t kAnswerScan = 1;
// Bytes in a megabyte, for a module's size limit, which is given in megabytes.
constexpr uint32_t kBytesPerMB = 1048576;
constexpr int32_t kFilterOutputFactor = 10;
// These are the symbols looked up in an external extraction library: the first is required, the
// second optional.
constexpr const char* kExtractEntryPoint = "ExtractFile";
constexpr const char* kBufferEntryPoint = "ExtractToBuffer";
// Prefix of each module's private temporary folder, made in LoadArchiveModules.
constexpr const char* kTempFilePrefix = "Vlmr";
// The extraction folder is private to the module and holds one member at a time.
constexpr const char* kTempFileName = "Vlmr0001.tmp";

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// Lower case only: ArchiveReadersFor lowers the name before testing it.
bool isLetter(char c) {
  return c >= 'a' && c <= 'z';
}

bool allDigits(std::string_view text) {
  // An empty text is not all digits, so an extension that is only a dot never passes.
  return !text.empty() && std::all_of(text.begin(), text.end(), isDigit);
}

// ".a01", ".r12": a volume of a multi-volume archive.
bool isVolumeExt(std::string_view ext, char letter) {
  // The letter picks the archiver: ArchiveReadersFor passes 'a' for ARJ volumes and 'r' for RAR
  // volumes.
  return ext.size() == 4 && ext[0] == '.' && ext[1] == letter && allDigits(ext.substr(2));
}

bool isNumberExt(std::string_view ext) {
  // Any three digits after the dot, such as ".001", as the backup readers take them.
  return ext.size() == 4 && ext[0] == '.' && allDigits(ext.substr(1));
}

// Norton Backup names its catalogues like "qb12345x".
bool isNortonName(std::string_view name) {
  // Eight characters: two letters, five digits, then a letter, all lower case because the caller
  // lowers the name.
  return name.size() == 8 && isLetter(name[0]) && isLetter(name[1]) &&
         allDigits(name.substr(2, 5)) && isLetter(name[7]);
}

// Lists the archive with one reader; kind tells what its members are.
bool runReader(ArchiveReader reader, TArchiveEntryList& list, const std::string& path,
               const TLocalOptions& options, ArchiveKind& kind) {
  // Each case sets kind before listing; formats with no extractor here get kNoExtraction, so their
  // members never get descriptions.
  switch (reader) {
    case ArchiveReader::kSelfExtractor: {
      uint8_t found = kSfxNone;
      const bool listed = ReadSfxArchive(list, path, options.ScanOtherExeArchives, found);
      // The self-extractor reader reports what it found as a byte that is used directly as an
      // ArchiveKind value.
      kind = static_cast<ArchiveKind>(found);
      return listed;
    }
    case ArchiveReader::kArj:
      kind = ArchiveKind::kArj;
      return ReadArjArchive(list, path, 0);
    case ArchiveReader::kRar:
      kind = ArchiveKind::kRar;
      return ReadRarArchive(list, path, 0);
    case ArchiveReader::kAce:
      kind = ArchiveKind::kAce;
      return ReadAceArchive(list, path);
    case ArchiveReader::kLha:
      kind = ArchiveKind::kLha;
      return ReadLhaArchive(list, path, 0);
    case ArchiveReader::kNortonBackup:
      kind = ArchiveKind::kNoExtraction;
      return ReadNortonBackup(list, path);
    case ArchiveReader::kDosBackup:
      kind = ArchiveKind::kNoExtraction;
      return ReadDosBackup(list, path);
    case ArchiveReader::kZip:
      kind = ArchiveKind::kZip;
      return ReadZipCentral(list, path, 0);
    case ArchiveReader::kArc:
      kind = ArchiveKind::kNoExtraction;
      return ReadArcArchive(list, path);
    case ArchiveReader::kPcBackup:
      kind = ArchiveKind::kNoExtraction;
      return ReadPcBackup(list, path);
  }
  // Reached only for a value outside the enumeration.
  return false;
}

const TArchiveModule* moduleFor(const TTreeStruct& tree, ArchiveKind kind) {
  // Module kinds and archive kinds are different enumerations, matched by their byte values; the
  // first match wins, and null means no descriptions for the members.
  for (const TArchiveModule* module : tree.ArchiveModules.Items()) {
    if (static_cast<uint8_t>(module->Kind) == static_cast<uint8_t>(kind)) return module;
  }
  return nullptr;
}

// A limit of 0 (the setting's default, shown as no limit) lets every member through.
bool aboveSizeLimit(const TArchiveModule& module, uint32_t entrySize) {
  // Only whole megabytes count, rounded down: with a limit of 2, a member of 3,000,000 bytes (2
  // MB) passes and one of 3,145,728 bytes (3 MB) is skipped.
  return module.SizeLimitMB > 0 && int64_t{module.SizeLimitMB} < int64_t{entrySize / kBytesPerMB};
}

int32_t extractWith(const TArchiveModule& module, const ArchivePaths& archive,
                    const std::string& member, const std::string& target, int32_t maxBytes,
                    int32_t headerOffset) {
  // An external library is called through the function loadModule found; a built-in module that is
  // not the RAR one goes to the ACE extractor. Zero means extracted, as ExtractDescription checks.
  if (!module.BuiltIn) {
    const auto extract = reinterpret_cast<ZipExtractFileProc>(module.ExtractFile);
    if (extract == nullptr) return kZipBadArgument;
    return extract(archive.Linux.c_str(), member.c_str(), target.c_str(), maxBytes, headerOffset);
  }
  if (module.Kind == ArchiveModuleKind::kRar) {
    return RarExtractFile(archive.Linux, member, target, maxBytes, headerOffset);
  }
  return AceExtractFile(archive.Linux, member, target, maxBytes, headerOffset);
}

// The description of a member taken as plain text, of which the import needs the first wanted
// bytes: read into memory, without a file to make, read back and remove for each member.
int32_t importFromMemory(TTreeStruct& tree, const TLocalOptions& options, TKFileStream& stream,
                         const ArchivePaths& archive, const std::string& member, int32_t wanted,
                         int32_t headerOffset, const TArchiveModule& module,
                         const ShortString& name) {
  // ExtractDescription takes this path only when this pointer is set.
  const auto extract = reinterpret_cast<ZipExtractToBufferProc>(module.ExtractToBuffer);
  std::string head(static_cast<size_t>(wanted), '\0');
  int32_t written = 0;
  if (extract(archive.Linux.c_str(), member.c_str(), head.data(), wanted, headerOffset, &written) !=
      kZipExtracted) {
    return 0;
  }
  // A failed call gives no description (0); otherwise the library's count is kept within 0..wanted
  // before the buffer shrinks, so 300 bytes written of 4096 leave a 300-byte text.
  head.resize(static_cast<size_t>(std::clamp(written, 0, wanted)));
  return ImportDescriptionText(tree, options, stream, head, name);
}

// The lines of each folder node of one archive, written once each at the end: folders that
// differ only in case are one node, and the entries of such a node do not stand together.
class ArchiveFileLists {
 public:
  // The first request for a node gives it a new list at the end; later requests return the same
  // list even after other nodes, so lines of a node met apart gather in one place.
  TFileCollection& linesOf(TDirCollection* node) {
    const auto [it, added] = index_.try_emplace(node, lists_.size());
    if (added) lists_.emplace_back(node, std::make_unique<TFileCollection>(100, 200));
    return *lists_[it->second].second;
  }

  void write(TKFileStream& stream) {
    // Lists are written in the order their nodes were first met; an empty list writes nothing and
    // leaves the node's offset as it was.
    for (auto& [node, lines] : lists_) {
      if (lines->Count() == 0) continue;
      // Each list is appended at the end of the stream, after whatever the members' description
      // imports wrote, and its start becomes the node's list offset.
      stream.SeekToEnd();
      node->Dir.Data.FileListOffset = static_cast<int32_t>(stream.GetPosition());
      int64_t size = 0;
      WriteFileList(*lines, stream, size, true);
    }
  }

 private:
  std::unordered_map<TDirCollection*, size_t> index_;
  std::vector<std::pair<TDirCollection*, std::unique_ptr<TFileCollection>>> lists_;
};

// The caller takes ownership of the returned line; the member's size is cast to 32 bits.
TOneFile* lineOf(const TArchiveEntry& entry) {
  auto line = std::make_unique<TOneFile>();
  line->Name = ShortString(entry.Name);
  SplitName(line->Name, line->Data.Ext);
  line->Data.Attr = entry.Attr;
  line->Data.DateTime = entry.DateTime;
  line->Data.Size = static_cast<int32_t>(entry.Size);
  return line.release();
}

// The one file name of a module's extraction folder, removed on every way out, so the next
// member finds the name free; a library may leave its target behind when it fails.
class ExtractedFile {
 public:
  explicit ExtractedFile(std::string path) : path_(std::move(path)) {}
  // The file is removed quietly, whether or not it exists.
  ~ExtractedFile() {
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }
  ExtractedFile(const ExtractedFile&) = delete;
  ExtractedFile& operator=(const ExtractedFile&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

SharedLibrary* libraryOf(const TArchiveModule& module) {
  return static_cast<SharedLibrary*>(module.Handle);
}

void loadModule(TArchiveModule& module) {
  const std::string name = module.Name.str();
  CallbackMessage(ShortString("Loading library " + name));
  // An empty answer means no such file in the program folder; the library is then neither loaded
  // nor broken, and the cannot-be-opened error follows.
  const std::string file = findFileIgnoringCase(programFolder(), name);
  SharedLibrary library = file.empty() ? SharedLibrary() : SharedLibrary::load(file);
  // A file cut short is there, but offers none of its functions.
  if (!library.loaded() && !library.broken()) {
    throw EKstvNormalException("The library " + name + " cannot be open.");
  }
  // A library without ExtractFile is refused with the missing-functions message.
  void* extract = library.symbol(kExtractEntryPoint);
  if (extract == nullptr) {
    throw EKstvNormalException("Library " + name + " does not contain all needed functions.");
  }
  // Older builds of the library lack it; their members are extracted to files.
  void* toBuffer = library.symbol(kBufferEntryPoint);
  // The handle field holds the loaded library itself, which FreeArchiveModules deletes.
  module.Handle = new SharedLibrary(std::move(library));
  module.ExtractFile = extract;
  module.ExtractToBuffer = toBuffer;
}

}  // namespace

std::vector<ArchiveReader> ArchiveReadersFor(std::string_view baseName, std::string_view extension,
                                             const TLocalOptions& options) {
  // The tests exclude each other, so the list holds at most one reader; for example "QB12345X.002"
  // gives Norton Backup and "control.001" gives DOS Backup.
  const std::string name = lowerText(baseName);
  const std::string ext = lowerText(extension);
  std::vector<ArchiveReader> readers;
  // .exe files are taken when either self-extractor option is on; the reader itself then gets
  // ScanOtherExeArchives.
  if (ext == ".exe" && (options.ScanZipExeArchives || options.ScanOtherExeArchives)) {
    readers.push_back(ArchiveReader::kSelfExtractor);
  }
  if (ext == ".arj" || isVolumeExt(ext, 'a')) readers.push_back(ArchiveReader::kArj);
  if (ext == ".rar" || isVolumeExt(ext, 'r')) readers.push_back(ArchiveReader::kRar);
  if (ext == ".ace") readers.push_back(ArchiveReader::kAce);
  if (ext == ".lzh" || ext == ".lha" || ext == ".ice") readers.push_back(ArchiveReader::kLha);
  if (isNortonName(name) && isNumberExt(ext)) readers.push_back(ArchiveReader::kNortonBackup);
  if (name == "control" && isNumberExt(ext)) readers.push_back(ArchiveReader::kDosBackup);
  if (ext == ".zip") readers.push_back(ArchiveReader::kZip);
  if (ext == ".arc") readers.push_back(ArchiveReader::kArc);
  if (name == "pcbackup" && ext == ".dir") readers.push_back(ArchiveReader::kPcBackup);
  return readers;
}

bool AskScanArchive(TTreeStruct& tree, const ShortString& path) {
  auto& state = tree.ScanState;
  // The kind byte holds the scan's archive setting, the asked byte whether this archive was asked
  // about, and the answer byte the last answer.
  switch (state[kScanKindByte]) {
    case kScanArchivesNoPrompt:
      state[kAnswerByte] = kAnswerScan;
      break;
    case kScanArchivesPrompt:
      // Once this archive has been asked about, its stored answer holds for its further readers
      // without a second prompt.
      if (state[kAskedByte] != 0) break;
      switch (CallbackChoice(path)) {
        case kChoiceScan:
          state[kAnswerByte] = kAnswerScan;
          break;
        case kChoiceSkip:
          state[kAnswerByte] = kAnswerSkip;
          break;
        // Scan all and skip all also rewrite the kind byte, so later archives are scanned or
        // skipped without a prompt.
        case kChoiceScanAll:
          state[kAnswerByte] = kAnswerScan;
          state[kScanKindByte] = kScanArchivesNoPrompt;
          break;
        case kChoiceSkipAll:
          state[kAnswerByte] = kAnswerSkip;
          state[kScanKindByte] = kScanArchivesNo;
          break;
        // Any other choice keeps the answer byte as the last archive left it.
        default:
          break;
      }
      state[kAskedByte] = 1;
      break;
    // kScanArchivesNo and any unknown kind skip.
    default:
      state[kAnswerByte] = kAnswerSkip;
      break;
  }
  return state[kAnswerByte] == kAnswerScan;
}

bool ScanArchive(TTreeStruct& tree, TDirCollection* previousFolder, const TLocalOptions& options,
                 TDirCollection& folder, TScanLines& lines, size_t index,
                 const ArchivePaths& archive) {
  // On abort, with the setting off, or with an extension no reader takes, the file stays a plain
  // line (false).
  if (CallbackAbort()) return false;
  if (options.ScanArchives == kScanArchivesNo) return false;
  const TFileEntry line = lines.at(index);
  const std::vector<ArchiveReader> readers =
      ArchiveReadersFor(line.Name.view(), line.Record.Ext.view(), options);
  if (readers.empty()) return false;
  const ShortString shownPath = CutPathToTail(archive.System, ShortString::kMaxLength);
  const int64_t fileSize = fileSizeOf(line.Record.Size);
  // Clearing the asked byte gives each archive one prompt at most, shared by all its readers.
  tree.ScanState[kAskedByte] = 0;
  for (const ArchiveReader reader : readers) {
    if (!AskScanArchive(tree, shownPath)) continue;
    TArchiveEntryList entries;
    ArchiveKind kind = ArchiveKind::kNoExtraction;
    // If a listing fails, the next reader is tried; with none left the result is false.
    if (!runReader(reader, entries, archive.Linux, options, kind)) continue;
    // Counted as soon as a listing succeeds.
    ++tree.DiskInfo.Archives;
    TDirCollection* node = AddArchiveToTree(tree, options, folder, tree.Owner->Stream, archive,
                                            kind, entries, lines, index);
    if (node == nullptr) return false;
    // The scan counted the archive's own size; its members count instead.
    tree.DiskInfo.DataSize -= fileSize;
    CarryArchiveDescs(tree, previousFolder, *node, tree.Owner->Stream);
    return true;
  }
  return false;
}

TDirCollection* AddArchiveToTree(TTreeStruct& tree, const TLocalOptions& options,
                                 TDirCollection& folder, TKFileStream& stream,
                                 const ArchivePaths& archive, ArchiveKind kind,
                                 const TArchiveEntryList& entries, TScanLines& lines,
                                 size_t index) {
  // A null module still lets the archive be added, but no member gets a description.
  const TArchiveModule* module = moduleFor(tree, kind);
  if (entries.Count() == 0) return nullptr;
  const TFileEntry line = lines.at(index);
  // The archive becomes a folder node with the file's name, extension, date and size, marked as
  // both a folder and an archive folder.
  auto made = std::make_unique<TDirCollection>(&folder, 0, true);
  made->Dir.Name = line.Name;
  made->Dir.Data.Ext = line.Record.Ext;
  made->Dir.Data.DateTime = line.Record.DateTime;
  made->Dir.Data.Size = line.Record.Size;
  made->Dir.Data.Attr = kAttrFolder | kAttrArchiveFolder;
  // A folder of exactly this name is there already: the archive stays a file.
  if (!folder.Add(made.get())) return nullptr;
  TDirCollection* archiveNode = made.release();
  // Once the tree owns the node, the file's own line is removed from the scan's lines so the
  // archive is not listed twice.
  lines.remove(index);

  TDiskInfo& info = tree.DiskInfo;
  ArchiveFileLists fileLists;
  // Consecutive entries with one path reuse the node found for it; "\" is the archive's top, the
  // new node itself. currentPath views the entries' own text.
  std::string_view currentPath = "\\";
  TDirCollection* current = archiveNode;
  TFileCollection* currentLines = &fileLists.linesOf(current);
  for (const TArchiveEntry* entry : entries.Items()) {
    if (entry->Path != currentPath) {
      currentPath = entry->Path;
      current = ForceArchivePath(tree, *archiveNode, currentPath);
      currentLines = &fileLists.linesOf(current);
    }
    // Members add to the disk's archive counts and to its data size.
    ++info.ArchiveFiles;
    info.ArchSize += entry->Size;
    info.DataSize += entry->Size;
    TOneFile* added = lineOf(*entry);
    // Lines are appended in the listing's order, and the list owns them.
    currentLines->InsertAt(currentLines->Count(), added);
    if (module != nullptr) {
      // The description offset stays 0 when nothing was imported.
      added->Data.DescOffset =
          ExtractDescription(tree, options, stream, archive, entry->Size, entry->HeaderOffset,
                             *module, entry->Name, entry->Path);
    }
    // Only the member's own folder node counts it here.
    ++current->Dir.Data.FileCount;
    current->Dir.Data.FilesSize += entry->Size;
  }
  // All lists are written once, after every description has been imported into the stream.
  fileLists.write(stream);
  return archiveNode;
}

TDirCollection* ForceArchivePath(TTreeStruct& tree, TDirCollection& archiveNode,
                                 std::string_view entryPath) {
  // For example, "\docs\old\" is walked as docs, then old. Text after the last backslash is not a
  // folder, empty parts from doubled backslashes are passed over, and a path with no further
  // backslash stays at the archive node.
  if (entryPath.starts_with('\\')) entryPath.remove_prefix(1);
  TDirCollection* node = &archiveNode;
  for (size_t slash; (slash = entryPath.find('\\')) != std::string_view::npos;) {
    const std::string_view part = entryPath.substr(0, slash);
    entryPath.remove_prefix(slash + 1);
    if (!part.empty()) node = FindOrAddArchiveDir(tree, part, *node);
  }
  return node;
}

TDirCollection* FindOrAddArchiveDir(TTreeStruct& tree, std::string_view name,
                                    TDirCollection& node) {
  // An existing subfolder of this name is reused, so members of one folder met apart share its
  // node.
  if (TDirCollection* found = FindDirByPath(&node, name)) return found;
  auto made = std::make_unique<TDirCollection>(&node, 0, true);
  made->Dir.Name = ShortString(name);
  SplitName(made->Dir.Name, made->Dir.Data.Ext);
  made->Dir.Data.Attr = kAttrFolder;
  // If Add refuses the node, its members go to the parent; only a node that was added counts in
  // ArchiveFolders.
  if (!node.Add(made.get())) return &node;
  ++tree.DiskInfo.ArchiveFolders;
  return made.release();
}

int32_t ExtractDescription(TTreeStruct& tree, const TLocalOptions& options, TKFileStream& stream,
                           const ArchivePaths& archive, uint32_t entrySize, int32_t headerOffset,
                           const TArchiveModule& module, const std::string& name,
                           const std::string& entryPath) {
  // Returns the description's offset in the stream, or 0 for none: descriptions off, abort, a
  // member too large, no extraction folder, or no mask importing it.
  if (!options.ScanDesc || CallbackAbort()) return 0;
  if (aboveSizeLimit(module, entrySize) || !module.Extraction) return 0;
  const ShortString importName(name);
  // A plain-text description takes its limit and the bytes past it that may finish a character
  // cut there, so that it is cut as a file on the disk is; 0 when no mask imports the member,
  // none when its mask's filter module does.
  const std::optional<int32_t> plainBytes = PlainDescriptionBytes(tree, importName);
  // A filter mask gives no value, which passes this test; only a plain limit of 0 stops here.
  if (plainBytes == 0) return 0;
  // The member's name inside the archive is its path without the leading backslash, then its name:
  // "\docs\" and "file_id.diz" give "docs\file_id.diz".
  const std::string member =
      std::string(entryPath.starts_with('\\') ? entryPath.substr(1) : entryPath) + name;
  CallbackMessage(ShortString("Extracting " + name + " from " +
                              CutPathToTail(archive.System, ShortString::kMaxLength).str()));
  // Memory is used only for plain text with an external library that has the buffer function; a
  // built-in module, a library without it, or a filter mask extracts to a file.
  if (plainBytes && !module.BuiltIn && module.ExtractToBuffer != nullptr) {
    return importFromMemory(tree, options, stream, archive, member, *plainBytes, headerOffset,
                            module, importName);
  }
  // The filter module of the member's mask reads up to ten times its limit.
  const int32_t maxBytes =
      plainBytes ? *plainBytes
                 : static_cast<int32_t>(std::clamp<int64_t>(
                       int64_t{FindMatchingMask(tree.MaskList, name, false, true)->MaxChars} *
                           kFilterOutputFactor,
                       0, INT32_MAX));
  // The fixed name lies in the module's private folder, and target removes it on every way out,
  // including a failed extraction or an import that throws.
  const ExtractedFile target(module.Extraction->path() + kTempFileName);
  // Any nonzero result from the extractor means no description.
  if (extractWith(module, archive, member, target.path(), maxBytes, headerOffset) != 0) return 0;
  return ImportDescription(tree, options, stream, target.path(), importName);
}

void LoadArchiveModules(TTreeStruct& tree, const TLocalOptions& options) {
  // The libraries and folders of a previous load are released and the list is emptied before new
  // modules are made.
  FreeArchiveModules(tree);
  tree.ArchiveModules.FreeAll();
  const auto add = [&](ArchiveModuleKind kind) {
    tree.ArchiveModules.InsertAt(tree.ArchiveModules.Count(),
                                 new TArchiveModule(kind, options.SizeLimitMB));
  };
  // Modules are listed ZIP, RAR, ACE, as the options allow, each with the options' size limit.
  if (options.ExtractFromZips) add(ArchiveModuleKind::kZipLibrary);
  if (options.ExtractFromRars) add(ArchiveModuleKind::kRar);
  if (options.ExtractFromAces) add(ArchiveModuleKind::kAce);
  for (TArchiveModule* module : tree.ArchiveModules.Items()) {
    // Only modules not built in load a library; every module gets its own temporary folder for
    // extraction.
    if (!module->BuiltIn) loadModule(*module);
    module->Extraction = PrivateTempFolder::create(kTempFilePrefix);
  }
}

void FreeArchiveModules(TTreeStruct& tree) {
  for (TArchiveModule* module : tree.ArchiveModules.Items()) {
    // Each module's temporary folder is released first; a module without a library stops there.
    module->Extraction.reset();
    if (module->Handle == nullptr) continue;
    CallbackMessage(ShortString("Releasing library " + module->Name.str()));
    // This deletes the SharedLibrary that loadModule made and clears the function pointers taken
    // from it.
    delete libraryOf(*module);
    module->Handle = nullptr;
    module->ExtractFile = nullptr;
    module->ExtractToBuffer = nullptr;
  }
}

}  // namespace vellomar
