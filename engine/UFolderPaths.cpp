/*
 * Builds folder path texts from the tree's parent links and finds folders again from paths.
 * dirPathText collects the nodes from the given node up to the root, keeping those that count, and
 * appends their parts root first through AppendDirPathText, which also adds what it appends to a
 * per-thread counter. The record-sized forms cut the text to its tail. FindDirByPath walks down
 * one name at a time, preferring an exact match to one that ignores case. FindDirByCutPath walks
 * the whole tree, carrying path texts down, and compares cut forms.
 */
#include "engine/UFolderPaths.h"

#include <algorithm>

#include "foundation/UBaseUtils.h"
#include "platform/PText.h"

namespace vellomar {

namespace {

// Without includeAll, a node inside an archive counts only when its parent is outside one, so the
// nodes deeper in the archive drop out.
bool countsInPath(const TDirCollection& node, bool includeAll) {
  return includeAll || !node.InsideArchive || (node.Parent && !node.Parent->InsideArchive);
}

}  // namespace

namespace {

// Each thread keeps its own count, which only ever grows.
thread_local uint64_t dirPathTextBuilt = 0;

}  // namespace

void AppendDirPathText(const TDirCollection& node, std::string& text) {
  AppendDirPathText(node.Dir.Name.view(), node.Dir.Data.Ext, text);
}

void AppendDirPathText(std::string_view name, const ExtensionString& ext, std::string& text) {
  const size_t before = text.size();
  // The root's name "\" adds nothing but the separator, so the root gives "\" and b inside a gives
  // "\a\b\".
  if (name != "\\") {
    text += name;
    text += ext.view();
  }
  text += '\\';
  // before is taken at entry, so only this call's bytes are counted.
  dirPathTextBuilt += text.size() - before;
}

uint64_t DirPathTextBuilt() {
  return dirPathTextBuilt;
}

namespace {

// The path text of node: each node from the root that counts, each ending in "\".
std::string dirPathText(const TDirCollection& node, bool includeAll) {
  std::vector<const TDirCollection*> chain;
  for (const TDirCollection* n = &node; n; n = n->Parent) {
    // Nodes are gathered from the leaf up and then appended in reverse, root first.
    if (countsInPath(*n, includeAll)) chain.push_back(n);
  }
  std::string text;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) AppendDirPathText(**it, text);
  return text;
}

std::string_view withoutFinalBackslash(std::string_view text) {
  // A one-byte text, the root's "\", keeps its backslash, so the root's path is "\" and never
  // empty.
  if (text.size() > 1 && text.back() == '\\') text.remove_suffix(1);
  return text;
}

}  // namespace

void BuildDirPath(const TDirCollection& node, ShortString& path, int maximum, bool includeAll) {
  // maximum is capped at kMaxPathLength.
  path = CutPathToTail(dirPathText(node, includeAll), std::min(maximum, kMaxPathLength));
}

ShortString DirPathFromText(std::string_view text) {
  return CutPathToTail(withoutFinalBackslash(text), kMaxPathLength);
}

std::string FullDirPath(const TDirCollection& node) {
  return std::string(withoutFinalBackslash(dirPathText(node, true)));
}

ShortString GetDirPath(const TDirCollection& node) {
  return DirPathFromText(dirPathText(node, true));
}

std::string DirPathText(const TDirCollection& node) {
  return dirPathText(node, true);
}

void GetArchiveDirPath(const TDirCollection& node, ShortString& path) {
  if (node.InsideArchive) BuildDirPath(node, path, kMaxPathLength, false);
}

void SplitName(ShortString& name, ExtensionString& extension) {
  const size_t start = ExtensionStart(name.view());
  extension = ExtensionString(name.view().substr(start));
  // The name keeps the part before the cut; the extension gets the rest, dot included.
  name.setLength(static_cast<int>(start));
}

size_t ExtensionStart(std::string_view name) {
  const size_t dot = name.rfind('.');
  const size_t lastFour =
      name.size() > ExtensionString::kCapacity ? name.size() - ExtensionString::kCapacity : 0;
  // The last dot must lie within the last kCapacity bytes. For "archive.tar.gz" (14 bytes),
  // lastFour is 10 and the dot at 11 gives ".gz". For "a.html" the dot at 1 is below 2, so there
  // is no extension and 6 is returned.
  return dot == std::string_view::npos || dot < lastFour ? name.size() : dot;
}

namespace {

// A name split as the catalogue stores it.
struct StoredName {
  ShortString Name;
  ExtensionString Ext;
};

StoredName splitStoredName(std::string_view fullName) {
  StoredName stored{ShortString(fullName), {}};
  SplitName(stored.Name, stored.Ext);
  return stored;
}

TDirCollection* exactSubDir(TDirCollection& node, const StoredName& name) {
  // A throwaway node carrying only the name and extension, for SortedSearch to compare against.
  TDirCollection probe(nullptr, 0, false);
  probe.Dir.Name = name.Name;
  probe.Dir.Data.Ext = name.Ext;
  int32_t index = 0;
  return node.SortedSearch(&probe, index) ? node.ItemAt(index) : nullptr;
}

// Subfolders are ordered by name ignoring case first, so those equal to a name ignoring case
// stand together.
TDirCollection* subDirIgnoringCase(TDirCollection& node, const StoredName& name) {
  const auto items = node.Items();
  // lower_bound finds the first subfolder not below the name ignoring case. The scan then checks
  // the extension through the run that equals the name ignoring case.
  auto it = std::lower_bound(items.begin(), items.end(), name.Name,
                             [](const TDirCollection* sub, const ShortString& n) {
                               return compareText(sub->Dir.Name.view(), n.view()) < 0;
                             });
  for (; it != items.end() && sameText((*it)->Dir.Name.view(), name.Name.view()); ++it) {
    if (sameText((*it)->Dir.Data.Ext.view(), name.Ext.view())) return *it;
  }
  return nullptr;
}

TDirCollection* findSubDir(TDirCollection& node, std::string_view fullName) {
  const StoredName name = splitStoredName(fullName);
  // The exact match is tried first, so that of two subfolders differing only in case, the one
  // typed wins.
  if (TDirCollection* exact = exactSubDir(node, name)) return exact;
  return subDirIgnoringCase(node, name);
}

}  // namespace

TDirCollection* FindDirByPath(TDirCollection* node, std::string_view path) {
  std::string_view rest = path;
  // One leading backslash is dropped, so "\a\b" and "a\b" lead to the same folder.
  if (rest.starts_with('\\')) rest.remove_prefix(1);
  while (node != nullptr && !rest.empty()) {
    const size_t slash = rest.find('\\');
    const std::string_view head = rest.substr(0, slash);
    // After the last name, rest becomes empty and the loop ends.
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    // An empty name, as from a doubled backslash, stops the walk at the folder reached so far.
    if (head.empty()) break;
    // A name not found makes node null, which ends the loop and is returned.
    node = findSubDir(*node, head);
  }
  return node;
}

TDirCollection* FindDirByCutPath(TDirCollection* root, std::string_view path) {
  if (root == nullptr || !IsCutPath(path)) return nullptr;
  const std::string_view tail = path.substr(kCutPathMarker.size());
  TDirCollection* found = nullptr;
  ForEachFolderPath(*root, [&](TDirCollection& node, std::string_view text) {
    // The carried text ends in "\", which is dropped before the length and tail are compared.
    const std::string_view whole = text.substr(0, text.size() - 1);
    // Only a path longer than a record holds is ever cut; the tail is tested before the cut.
    if (whole.size() > static_cast<size_t>(ShortString::kMaxLength) && whole.ends_with(tail) &&
        DirPathFromText(text).view() == path) {
      found = &node;
    }
    // Returning false once a folder is found stops the walk, so the first folder in tree order
    // wins.
    return found == nullptr;
  });
  return found;
}

}  // namespace vellomar
