#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vellomar {

class TFormMoreOptions;
class TFormSearchFileDlg;
class TFormSettings;

// The user interface's process-wide variables, all in this one place. Each is global because
// windows that know nothing of each other read it: the settings dialog changes a switch and
// every window opened later, of whatever family, follows it.

// The CD/DVD switches, set the moment their check boxes are clicked, before the dialog closes.
// Kept only to be saved and shown again: the desktop decides what an inserted disc does.
extern bool DisableAutorun;  // 1 at start
// Read by the main window's scans of a drive, started from menus and inserted discs alike.
extern bool EjectAfterScan;  // 1 at start
// Read by the main window when a disc arrives, whichever window is in front.
extern bool ScanAfterInsert;
// Set by the settings and by the drive dialog's own check box; read by the main window's scans.
extern bool NoQueries;
// Widths of the database window's three columns (disks, tree, files): the last window to
// change them sets them for the next one opened, whichever it is.
extern int32_t HeaderWidth0;
extern int32_t HeaderWidth1;
extern int32_t HeaderWidth2;
// "Persistent selections": "Select all" on a fully selected list unselects it. Read by the
// panels of every open database window at each click, so a change applies at once.
extern bool PersistentSelections;
// The drive dialog reads the volume names of the drives it lists; the dialog is made anew by
// whichever window asks for a drive.
extern bool ReadDriveNames;

// One hot key of "UserCmd.ini", bound to a function of a library.
struct TUserCommand {
  uint16_t wKey = 0;  // virtual-key code: 'A'..'Z', '0'..'9', 0x70..0x7B for F1..F12
  uint8_t bShift = 0;
  uint8_t bControl = 0;
  uint8_t bAlt = 0;
  std::string sDll;
  std::string sParams;
  uint8_t bTest = 0;
};

// Read at start-up from "UserCmd.ini" beside the program; every database window's keys run them.
extern std::vector<std::unique_ptr<TUserCommand>> UserCommandList;
// The folder for temporary files; after the start-up, the program's private one in it, which
// the user commands of every window are given and which is removed at exit.
extern std::string TempFolder;

// The dialogs made once at start: the program settings, and the two search dialogs, which keep
// the last request from window to window. Null before they are made and after they are gone.
// Only the start-up (ui/app, and the bench, which starts the windows as the program does) reads
// FormSettings: it hands it to each database window it makes, which hands it on to the result,
// print and export windows it opens.
extern TFormSettings* FormSettings;
extern TFormSearchFileDlg* FormSearchFileDlg;
extern TFormMoreOptions* FormMoreOptions;

// The rest of the interface's process-wide state is sealed in the one unit that uses it: the
// desktop services that tests replace (UServices), the run's idle loops, close requests and
// window placements (UIdleLoop, UCloseRequest, UWindowPlacement), the progress context of the
// engine's context-free callbacks (UProgressContext), the one instance of each modal dialog
// (UDialogs, UScanDialogs, UDialogExec), the export's last folders (FExportRun), the printer
// (UPrinter), the private temporary folder (USideFiles) and the quit signal's sockets
// (UQuitSignal).

}  // namespace vellomar
