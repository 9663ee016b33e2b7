/*
 * Runs the database export in the two steps its progress window calls. askFirst asks for the
 * scope, then the template and output file, and returns false to stop. runJob opens the output,
 * has the catalogue walk the scope through the shared export state while the callback shows
 * progress, lets events run and reads Cancel, then closes the file.
 */
#include "ui/dbruns/FDiskExport.h"

#include <QLabel>

#include "export/UExport.h"
#include "export/UExportWalk.h"
#include "ui/dbruns/UDialogExec.h"
#include "ui/print/FDiskPrint.h"

namespace vellomar {

TFormDiskExport::TFormDiskExport(TFormSettings* settings, QWidget* parent)
    : TFormExportRun(settings, parent) {
  setObjectName(QStringLiteral("FormDiskExport"));
  setWindowTitle(QStringLiteral("Export Database To Text Format"));
}

bool TFormDiskExport::askFirst() {
  applyDisplayGlobals();
  // Not shown yet, the window cannot own the dialog: its own owner does.
  TFormDiskPrintSelect select(parentWidget());
  select.setWindowTitle(QStringLiteral("Items To Be Exported"));
  select.LabelWhat->setText(QStringLiteral("Export:"));
  // The selected-disks choice is offered only when the catalogue has disks selected.
  select.enableSelectedDisks(Catalogue->selectedKeyCount() > 0);
  if (execDialog(select) != QDialog::Accepted) return false;
  scope_ = select.scope();
  output_ = chooseTemplateAndOutput(
      "Export Format for Database (*.vefd)|*.vefd|All files (*.*)|*.*", Catalogue);
  return !output_.empty();
}

int TFormDiskExport::runJob() {
  // If the walk throws, close is never reached and the destructor abandons the output.
  ExportOutputFile file(exportState(), output_);
  // The walk's progress: how much is written so far.
  TExportWalk walk(exportState(), [this](bool& abort) {
    showProgress();
    letEventsRun();
    abort = cancelRequested();
  });
  Catalogue->exportWalk(scope_, walk);
  file.close();
  return QDialog::Accepted;
}

}  // namespace vellomar
