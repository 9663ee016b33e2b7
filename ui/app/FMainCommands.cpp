/*
 * Maps each Command to the function that carries it out, through one static table of captureless
 * lambdas that is indexed by the command's enumerator value. Each entry gets the main window and a
 * CommandScope holding the active child and, when that child is one, the database window. Entries
 * that reach through s.db or s.child rely on the command being enabled only when that pointer is
 * set. Two compile-time checks tie the table's length and order to the enum, so a lookup is a
 * plain array index and needs no search.
 */
#include <QMdiArea>
#include <iterator>

#include "ui/app/FAbout.h"
#include "ui/app/FMain.h"
#include "ui/common/UServices.h"
#include "ui/dbase/FDBase.h"
#include "ui/scan/UScanCommands.h"
#include "ui/settings/USettingsGlobals.h"

namespace vellomar {

// Returns a function pointer rather than running the command, so runCommand can check the enabling
// terms first and then call it with the scope. The command must be one of the enumerators from New
// to Parent.
TMainForm::CommandAction TMainForm::actionOf(Command command) {
  using S = const CommandScope&;
  // An entry holds its own command only so the compile-time order check below can compare it with
  // its position.
  struct Entry {
    Command command;
    // A plain function pointer: every lambda captures nothing, which lets it convert to
    // CommandAction and lets the whole table be constexpr.
    CommandAction run;
  };
  // In the order of Command; whether a command may run is the enabling rules' to say.
  static constexpr Entry kActions[] = {
      {Command::New, [](TMainForm& m, S) { m.MenuNewClick(); }},
      {Command::OpenDBase, [](TMainForm& m, S) { m.MenuOpenDBaseClick(); }},
      {Command::CloseDBase, [](TMainForm&, S s) { s.db->close(); }},
      {Command::Reindex, [](TMainForm& m, S) { m.MenuReindexClick(); }},
      {Command::Repair, [](TMainForm& m, S) { m.MenuRepairClick(); }},
      {Command::Export, [](TMainForm& m, S) { m.MenuExportClick(2); }},
      {Command::MakeRuntime, [](TMainForm& m, S) { m.MenuExportClick(1); }},
      {Command::ExportToOtherFormat,
       [](TMainForm&, S s) {
         // Works in both window families: a database window exports its catalogue, and any other
         // child exports its own list. When db is null, child must be set.
         if (s.db != nullptr)
           s.db->ExportDBase();
         else
           s.child->ExportList();
       }},
      {Command::Import, [](TMainForm& m, S) { m.MenuImportClick(); }},
      {Command::PrintDisks, [](TMainForm&, S s) { s.db->PrintPanel(TFormDBase::kPanelDisks); }},
      {Command::PrintTree, [](TMainForm&, S s) { s.db->PrintPanel(TFormDBase::kPanelTree); }},
      {Command::PrintFiles, [](TMainForm&, S s) { s.db->PrintPanel(TFormDBase::kPanelFiles); }},
      {Command::PrintFoundFiles, [](TMainForm&, S s) { s.child->PrintList(); }},
      {Command::PrintEmpty, [](TMainForm&, S s) { s.child->PrintList(); }},
      {Command::Exit, [](TMainForm& m, S) { m.close(); }},
      {Command::Copy, [](TMainForm&, S s) { s.child->CopyToClipboard(); }},
      {Command::DirDescr, [](TMainForm&, S s) { s.db->EditDescription(); }},
      {Command::ScanDisk, [](TMainForm& m, S) { m.ScanDiskClick(); }},
      {Command::RescanDisk, [](TMainForm&, S s) { s.db->RescanDisk(); }},
      {Command::ScanFolder, [](TMainForm& m, S) { m.MenuScanFolderClick(); }},
      {Command::ScanA, [](TMainForm&, S s) { s.db->ScanDisk('A', AttendanceOf(NoQueries)); }},
      {Command::ScanB, [](TMainForm&, S s) { s.db->ScanDisk('B', AttendanceOf(NoQueries)); }},
      {Command::DelRecord, [](TMainForm&, S s) { s.db->DeleteDisk(); }},
      {Command::UndelRecord, [](TMainForm&, S s) { s.db->UndeleteDisk(); }},
      {Command::ChgLabel, [](TMainForm&, S s) { s.db->RenameDisk(); }},
      {Command::MaskSelectDisks, [](TMainForm&, S s) { s.db->SelectByMask(); }},
      {Command::SelectAll, [](TMainForm&, S s) { s.child->SelectAll(); }},
      {Command::DelDiskSelection, [](TMainForm&, S s) { s.child->UnselectAll(); }},
      {Command::SearchName, [](TMainForm&, S s) { s.db->FindFiles(); }},
      {Command::SearchSelected, [](TMainForm&, S s) { s.db->FindSelectedFiles(); }},
      {Command::SearchEmpty, [](TMainForm&, S s) { s.db->FindFreeSpace(); }},
      {Command::DiskInfo, [](TMainForm&, S s) { s.db->ShowDiskInfo(); }},
      {Command::DBaseInfo, [](TMainForm&, S s) { s.db->ShowDBaseInfo(); }},
      {Command::Config, [](TMainForm& m, S) { m.MenuConfigClick(); }},
      {Command::LocalOptions, [](TMainForm& m, S) { m.MenuLocalOptionsClick(); }},
      {Command::Brief, [](TMainForm&, S s) { s.db->SetBriefMode(true); }},
      {Command::Detailed, [](TMainForm&, S s) { s.db->SetBriefMode(false); }},
      {Command::SortName, [](TMainForm&, S s) { s.db->SetSortCriterion(0); }},
      {Command::SortExt, [](TMainForm&, S s) { s.db->SetSortCriterion(1); }},
      {Command::SortTime, [](TMainForm&, S s) { s.db->SetSortCriterion(2); }},
      {Command::SortSize, [](TMainForm&, S s) { s.db->SetSortCriterion(3); }},
      {Command::ShowTree, [](TMainForm&, S s) { s.db->ToggleShowTree(); }},
      {Command::SleevoraPrint,
       [](TMainForm&, S s) {
         // The item stays enabled without a database window, which has no disks to hand over.
         if (s.db != nullptr) s.db->PrintSleevoraLabels();
       }},
      {Command::ShowDBase, [](TMainForm& m, S) { m.ShowDBaseClick(); }},
      {Command::ShowFound, [](TMainForm& m, S) { m.ShowFoundClick(); }},
      {Command::Tile, [](TMainForm& m, S) { m.mdiArea_->tileSubWindows(); }},
      {Command::Cascade, [](TMainForm& m, S) { m.mdiArea_->cascadeSubWindows(); }},
      {Command::NextWin, [](TMainForm& m, S) { m.mdiArea_->activateNextSubWindow(); }},
      {Command::PrevWin, [](TMainForm& m, S) { m.mdiArea_->activatePreviousSubWindow(); }},
      {Command::HelpContent, [](TMainForm&, S) { services().help->showContents(); }},
      {Command::About,
       [](TMainForm& m, S) {
         // The dialog is parented to the frame and runs modally on the stack, so it is gone when
         // the lambda returns.
         TFormAbout about(&m);
         about.exec();
       }},
      {Command::PrintPanel,
       [](TMainForm&, S s) {
         // Unlike Print Disks, Tree and Files, this passes kPanelNone to a database window. Any
         // other child prints its list.
         if (s.db != nullptr)
           s.db->PrintPanel(TFormDBase::kPanelNone);
         else
           s.child->PrintList();
       }},
      {Command::CollapseTree, [](TMainForm&, S s) { s.db->CollapseTree(); }},
      {Command::ExpandTree, [](TMainForm&, S s) { s.db->ExpandTree(); }},
      {Command::Parent, [](TMainForm&, S s) { s.db->GoToParent(); }},
  };
  // Fails the build when a command is added or removed on one side only, for example a new
  // enumerator after Parent with no entry. It holds only while Parent is the last enumerator.
  static_assert(std::size(kActions) == static_cast<size_t>(Command::Parent) + 1);
  // Entry i must hold the command whose value is i. Swapping, for example, the SortExt and
  // SortTime entries stops the build instead of running the wrong sort.
  static_assert([] {
    for (size_t i = 0; i < std::size(kActions); ++i) {
      if (kActions[i].command != static_cast<Command>(i)) return false;
    }
    return true;
  }());
  // A direct index by the enum's underlying value, which is valid because both checks above pass.
  return kActions[static_cast<size_t>(command)].run;
}

}  // namespace vellomar
