#pragma once

#include "engine/UEngineInternal.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/UTreeStruct.h"
#include "engine/api/UEntryRecords.h"
#include "foundation/UShortString.h"

namespace vellomar {

// The paths of a tree's folders, and the folders found by their paths.

// The path of a folder from the root: "\" for the root, "\a\b" for b inside a; a path of more
// than 255 bytes is cut to its tail (CutPathToTail), so it still shows where the folder is.
ShortString GetDirPath(const TDirCollection& node);
// GetDirPath whatever its length, for finding the same folder in another tree.
std::string FullDirPath(const TDirCollection& node);
// A folder's part of the whole path text from the root, appended to its parent's: its name and
// extension and a "\"; the root gives "\" alone. A walk keeps the text so as not to rebuild it.
void AppendDirPathText(const TDirCollection& node, std::string& text);
void AppendDirPathText(std::string_view name, const ExtensionString& ext, std::string& text);
// The whole path text of node, each folder's part appended from the root down.
std::string DirPathText(const TDirCollection& node);
// Characters that AppendDirPathText has appended in this thread: what paths cost a walk, which
// a test bounds.
uint64_t DirPathTextBuilt();
// ForEachFolder with each folder's whole path text (DirPathText's) carried down the walk:
// visit(folder, text). No folder's path is built again from the root, which would cost a deep
// tree the square of its depth.
template <class Visit>
bool ForEachFolderPath(TDirCollection& start, Visit&& visit) {
  struct Pending {
    TDirCollection* Node;
    size_t ParentLength;  // of the path text
  };
  std::string text = start.Parent ? DirPathText(*start.Parent) : std::string();
  std::vector<Pending> pending{{&start, text.size()}};
  while (!pending.empty()) {
    const Pending next = pending.back();
    pending.pop_back();
    text.resize(next.ParentLength);
    AppendDirPathText(*next.Node, text);
    if (!visit(*next.Node, std::string_view(text))) return false;
    for (int32_t i = next.Node->Count(); i-- > 0;) {
      pending.push_back({next.Node->ItemAt(i), text.size()});
    }
  }
  return true;
}

// GetDirPath of the folder whose whole path text is text.
ShortString DirPathFromText(std::string_view text);
// For a node inside an archive the path of the archive that holds it, with a final "\";
// other nodes leave path unchanged.
void GetArchiveDirPath(const TDirCollection& node, ShortString& path);
// Every node from the root counts with includeAll; without it only the nodes outside archives
// and the archive node itself. Each ends in "\"; cut to its tail to fit maximum bytes.
void BuildDirPath(const TDirCollection& node, ShortString& path, int maximum, bool includeAll);

// Cuts the extension off name: from the last "." among its last four characters, dot included.
void SplitName(ShortString& name, ExtensionString& extension);
// Where SplitName cuts name; its length when it has no extension.
size_t ExtensionStart(std::string_view name);

// The folder at path below node ("\a\b", "a\b"; an empty path or "\" is node itself), with
// names compared ignoring case where no name matches exactly. Null for a null node or a path
// that leads nowhere.
TDirCollection* FindDirByPath(TDirCollection* node, std::string_view path);
// The first folder below root, in tree order, whose path GetDirPath cuts to the cut path
// (CutPathToTail's form): a path too long for its record still leads to its folder.
TDirCollection* FindDirByCutPath(TDirCollection* root, std::string_view path);

}  // namespace vellomar
