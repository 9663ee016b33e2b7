// Printing and the clipboard of the database window: the catalogue print, the folder tree, the
// file list, the disk names and the file lines, over the print layer.
#include <QPrinter>

#include "engine/api/UApi.h"
#include "ui/dbase/FDBase.h"
#include "ui/dbase/FFilePanel.h"
#include "ui/print/FAbortPrint.h"
#include "ui/print/FDiskPrint.h"
#include "ui/print/UClipboardText.h"
#include "ui/print/UListPrint.h"

namespace vellomar {
namespace {

// The file panel's lines in list order, and the index of the focused one.
std::vector<const TOneFileLine*> fileLines(TFilePanel& panel, int32_t& focused) {
  // The vector holds pointers into the panel's own list rather than copies, so each caller uses
  // them at once, inside a single print or clipboard call.
  std::vector<const TOneFileLine*> lines;
  lines.reserve(static_cast<size_t>(panel.lines().count()));
  for (int32_t i = 0; i < panel.lines().count(); ++i) lines.push_back(panel.lines().at(i));
  // The focused index comes from the grid cell through indexOfCell, so it matches list order in
  // both the detailed and the brief layout.
  focused = panel.focusedIndex();
  return lines;
}

void printDisks(TFormDBase& form) {
  form.RunAndComeBack([&form] {
    // The disk print dialog is built over the catalogue, the short name and the program settings,
    // and it runs modally.
    TFormDiskPrint print(form.catalogue(), form.shortName(), form.programSettings(), &form);
    print.exec();
  });
}

void printFiles(TFormDBase& form) {
  CatalogueGateway& catalogue = form.catalogue();
  form.Guarded([&] {
    RunListPrint(
        form.window(), true,
        [&](QPrinter& printer, const TPrintChoice& choice, TPrintStatus& status) {
          // The lines are gathered inside the callback, so they reflect the panel as it is when
          // RunListPrint runs the print, not when the menu was chosen.
          int32_t focused = 0;
          const std::vector<const TOneFileLine*> lines = fileLines(*form.filePanel(), focused);
          return PrintFileLines(printer, choice, form.options(), catalogue, lines, focused,
                                catalogue.currentDiskName(), catalogue.currentPath(), status);
        });
  });
}

void printTree(TFormDBase& form) {
  CatalogueGateway& catalogue = form.catalogue();
  form.Guarded([&] {
    RunListPrint(form.window(), true,
                 [&](QPrinter& printer, const TPrintChoice& choice, TPrintStatus& status) {
                   // A print range of "selection" collects only the subtree under the current
                   // folder; any other range passes null and collects the whole tree from the
                   // root.
                   const bool subtree = choice.Range == TPrintRange::kSelection;
                   std::vector<TOneTreeLine> lines = CollectTreeLines(
                       catalogue.rootFolder(), subtree ? catalogue.currentFolder() : nullptr);
                   // The codes are computed over the complete collected list before any line is
                   // printed.
                   ComputeTreeCodes(lines);
                   return PrintTreeLines(printer, choice, form.options(), lines, form.shortName(),
                                         catalogue.currentDiskName(), status);
                 });
  });
}

}  // namespace

void TFormDBase::PrintPanel(int panel) {
  // Nothing is printed while the window is closing.
  if (closing()) return;
  // kPanelNone stands for the active panel, so PrintPanel(kPanelNone) with the tree focused prints
  // the tree.
  if (panel == kPanelNone) panel = ActivePanel();
  switch (panel) {
    case kPanelDisks:
      printDisks(*this);
      break;
    case kPanelTree:
      printTree(*this);
      break;
    case kPanelFiles:
      printFiles(*this);
      break;
    default:
      break;
  }
}

void TFormDBase::CopyToClipboard() {
  // Only the disk and file panels copy text; any other active panel copies nothing.
  switch (ActivePanel()) {
    case kPanelDisks:
      Guarded([this] { CopyTextToClipboard(DiskNamesText(catalogue_)); });
      break;
    case kPanelFiles:
      Guarded([this] {
        int32_t focused = 0;
        const std::vector<const TOneFileLine*> lines = fileLines(*filePanel(), focused);
        // The copied lines use the same seconds and kilobyte options as the panel's display.
        CopyTextToClipboard(
            FileLinesText(catalogue_, lines, focused, options_.ShowSeconds, options_.SizeInKB));
      });
      break;
    default:
      break;
  }
}

}  // namespace vellomar
