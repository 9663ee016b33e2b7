/*
 * Frees a folder tree without recursing, builds the root node and makes new trees, with or without
 * an empty root and file list.
 */
#include "engine/UTreeStruct.h"

#include <vector>

#include "engine/UCatalogueFile.h"
#include "engine/UDiskBlock.h"

namespace vellomar {

// In pre-order, the order a tree is read in and its nodes are made.
TDirCollection::~TDirCollection() {
  // Children are pushed in reverse so that back() gives the first one, which makes the walk
  // pre-order. Each node is emptied before its delete, so its own destructor finds no subfolders
  // and the walk never nests.
  std::vector<TDirCollection*> pending(Items().rbegin(), Items().rend());
  RemoveAll();
  while (!pending.empty()) {
    TDirCollection* node = pending.back();
    pending.pop_back();
    pending.insert(pending.end(), node->Items().rbegin(), node->Items().rend());
    node->RemoveAll();
    delete node;
  }
}

int TDirCollection::Compare(const TDirCollection* a, const TDirCollection* b) const {
  return CompareFolderNames(a->Dir.Name.view(), a->Dir.Data.Ext, b->Dir.Name.view(),
                            b->Dir.Data.Ext);
}

std::unique_ptr<TDirCollection> NewRootNode() {
  // No parent and not inside an archive; its name "\" and folder attribute mark it as the root.
  auto root = std::make_unique<TDirCollection>(nullptr, 100, false);
  root->Dir.Name = "\\";
  root->Dir.Data.Attr = kAttrFolder;
  return root;
}

std::unique_ptr<TTreeStruct> TreeStructInit(TCatalogueFile& owner, bool withRoot) {
  auto tree = std::make_unique<TTreeStruct>(owner);
  // The flag is set even when no root is made.
  owner.TreeChanged = true;
  if (withRoot) {
    tree->Root = NewRootNode();
    tree->CurDir = tree->Root.get();
    tree->FileCol = std::make_unique<TFileCollection>(10, 10);
    // Its empty list replaces whatever list the window shows.
    owner.FilesChanged = true;
  }
  return tree;
}

}  // namespace vellomar
