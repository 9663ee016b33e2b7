#include "ui/common/UCloseRequest.h"

#include <QApplication>
#include <QThread>
#include <QWidget>

#include "ui/common/UIdleLoop.h"
#include "ui/common/UProgressContext.h"

namespace vellomar {

namespace {

int workDepth = 0;
QPointer<CloseRequest> waiting;

}  // namespace

CloseRequest::CloseRequest(QWidget* frame, bool ending)
    : QObject(frame), frame_(frame), ending_(ending) {
  timer_.setInterval(kRetryMs);
  connect(&timer_, &QTimer::timeout, this, &CloseRequest::retry);
  timer_.start();
}

bool CloseRequest::defer(QWidget* frame) {
  if (stackUnwound()) return false;
  // The boxes are closed from the retry, not inside the event that asked for the close.
  if (waiting == nullptr) waiting = new CloseRequest(frame, false);
  return true;
}

void CloseRequest::endProgram(QWidget* frame) {
  if (waiting == nullptr)
    waiting = new CloseRequest(frame, true);
  else
    waiting->ending_ = true;
  waiting->retry();
}

bool CloseRequest::pending() {
  return waiting != nullptr;
}

bool CloseRequest::stackUnwound() {
  // Level 1 is the application's own loop; tests drive windows from outside any loop (0).
  return workDepth == 0 && QThread::currentThread()->loopLevel() <= 1 && !IdleLoop::engineBusy() &&
         !ProgressContext::active() && QApplication::activeModalWidget() == nullptr &&
         QApplication::activePopupWidget() == nullptr;
}

BoxResult CloseRequest::ask(std::string_view caption, std::string_view text, BoxButtons buttons,
                            BoxResult keepWork) {
  if (pending()) return keepWork;
  const BoxResult answer = services().messages->show(caption, text, BoxIcon::kQuestion, buttons);
  return pending() ? keepWork : answer;
}

void CloseRequest::end() {
  timer_.stop();
  if (waiting == this) waiting = nullptr;
  deleteLater();
}

void CloseRequest::retry() {
  if (!closingFrame_ && stackUnwound()) {
    // Closed from the event loop, not inside this timer's event: a timer does not fire again
    // inside its own event, and the boxes that the frame's close brings up are met by it.
    timer_.stop();
    QMetaObject::invokeMethod(this, &CloseRequest::closeFrame, Qt::QueuedConnection);
    return;
  }
  // Only the window in front takes input: a box over a dialog goes first. Each is closed from
  // the event loop, so a box that its close brings up is met by a later retry, and a window
  // that stays (a run until its job has stopped) is closed again then.
  QWidget* front = QApplication::activePopupWidget();
  if (front == nullptr) front = QApplication::activeModalWidget();
  if (front == nullptr) return;
  QMetaObject::invokeMethod(
      front, [front] { front->close(); }, Qt::QueuedConnection);
}

void CloseRequest::closeFrame() {
  timer_.start();
  if (!stackUnwound()) return;
  // A frame closed meanwhile (by a close of its own while the request waited) is not closed
  // twice.
  const bool open = frame_ && frame_->isVisible();
  if (!ending_) {
    // The user's own close: what its windows ask or report on the way waits for the user.
    end();
    if (open) frame_->close();
    return;
  }
  closingFrame_ = true;
  const bool closed = !open || frame_->close();
  closingFrame_ = false;
  // A frame that a child kept open is closed again at the next retry.
  if (closed) end();
}

void CloseRequest::processEvents() {
  const Work work;
  QCoreApplication::processEvents();
}

CloseRequest::Work::Work() {
  ++workDepth;
}

CloseRequest::Work::~Work() {
  --workDepth;
}

}  // namespace vellomar
