#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <string_view>

#include "ui/common/UServices.h"

class QWidget;

namespace vellomar {

// A close of the frame (SIGTERM, its close box, File > Exit) that arrives while work is on the
// stack below it (a run, a modal box, a nested event loop, a command or an idle pass) would
// free windows and the database under that work. Such a request is kept instead: the runs are
// told to stop (pending() answers their abort queries), modal boxes and popups are closed as
// Escape closes them (a question whether to start something starts nothing), and the frame is
// closed again once the stack has unwound. A request always ends the program: the questions on
// a window's way to its close take the answer that keeps the user's work (ask()), since the
// end of the program is no one's decision to throw work away.
class CloseRequest : public QObject {
  Q_OBJECT
 public:
  static constexpr int kRetryMs = 20;

  // For the frame's close event: true when the close must wait (it is then kept and retried);
  // false when it may go on now.
  static bool defer(QWidget* frame);
  // A signal to end the program: a request is made even when nothing waits on the stack, so
  // that a box that comes up while the windows close (a catalogue that cannot be written) is
  // closed too instead of holding the end for a user who may not be there.
  static void endProgram(QWidget* frame);
  // A close is waiting: every run stops at its next callback.
  static bool pending();
  // Whether nothing is on the stack that a close must wait for.
  static bool stackUnwound();

  // A question on a window's way to its close. While a request is pending, and when one comes
  // while the box is up (and closes it), the answer is keepWork, never the box's Cancel.
  static BoxResult ask(std::string_view caption, std::string_view text, BoxButtons buttons,
                       BoxResult keepWork);

  // Lets waiting events run from inside work: a close they bring waits for the caller.
  static void processEvents();

  // Marks work that a close must wait for.
  class Work {
   public:
    Work();
    ~Work();
    Work(const Work&) = delete;
    Work& operator=(const Work&) = delete;
  };

 private:
  CloseRequest(QWidget* frame, bool ending);
  void retry();
  void closeFrame();
  void end();

  QPointer<QWidget> frame_;
  QTimer timer_;
  // Made by a signal to end: nothing the windows' close brings up waits for a user.
  bool ending_;
  bool closingFrame_ = false;
};

}  // namespace vellomar
