#include "ui/common/UKeyDispatcher.h"

#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QTabWidget>
#include <QWidget>

namespace vellomar {
namespace {

// Ctrl+Tab, or Ctrl+Shift+Tab (Backtab, or Tab with Shift); 0 for any other key.
int pageStep(const QKeyEvent& key) {
  if ((key.modifiers() & Qt::ControlModifier) == 0) return 0;
  if (key.key() == Qt::Key_Backtab) return -1;
  if (key.key() != Qt::Key_Tab) return 0;
  return (key.modifiers() & Qt::ShiftModifier) != 0 ? -1 : 1;
}

// The pages of the dialog around the widget the key reached, else its first ones; the next
// enabled page comes to front, round from the last to the first.
void turnPages(QWidget& dialog, QWidget* reached, int step) {
  QTabWidget* pages = nullptr;
  for (QWidget* w = reached; pages == nullptr && w != nullptr && w != &dialog;
       w = w->parentWidget())
    pages = qobject_cast<QTabWidget*>(w);
  if (pages == nullptr) pages = dialog.findChild<QTabWidget*>();
  if (pages == nullptr) return;
  const int count = pages->count();
  for (int i = 1; i < count; ++i) {
    const int page = (pages->currentIndex() + step * i + count) % count;
    if (!pages->isTabEnabled(page)) continue;
    pages->setCurrentIndex(page);
    return;
  }
}

}  // namespace

void KeyMap::add(QKeyCombination key, std::function<void()> run, std::function<bool()> enabled) {
  bindings_.push_back({key, std::move(run), std::move(enabled)});
}

bool KeyMap::dispatch(QKeyCombination key) const {
  for (const Binding& b : bindings_) {
    if (b.key != key || (b.enabled && !b.enabled())) continue;
    b.run();
    return true;
  }
  return false;
}

bool KeyMap::binds(QKeyCombination key) const {
  for (const Binding& b : bindings_)
    if (b.key == key) return true;
  return false;
}

QString keyText(QKeyCombination key) {
  return QKeySequence(key).toString(QKeySequence::NativeText);
}

KeyDispatcher::KeyDispatcher(QWidget* window, KeyMap* windowKeys,
                             std::function<void()> beforeWindowKeys)
    : QObject(window),
      window_(window),
      windowKeys_(windowKeys),
      beforeWindowKeys_(std::move(beforeWindowKeys)) {
  QApplication::instance()->installEventFilter(this);
}

KeyDispatcher::~KeyDispatcher() {
  QApplication::instance()->removeEventFilter(this);
}

bool KeyDispatcher::dispatch(QWidget* focus, QKeyCombination key) {
  for (QWidget* w = focus; w != nullptr; w = w->parentWidget()) {
    if (w == window_) break;
    const auto* map = w->findChild<KeyMap*>(QString(), Qt::FindDirectChildrenOnly);
    if (map && map->dispatch(key)) return true;
  }
  if (!windowKeys_) return false;
  if (beforeWindowKeys_) beforeWindowKeys_();
  return windowKeys_ && windowKeys_->dispatch(key);
}

bool KeyDispatcher::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress || !window_) return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  if (widget == nullptr || QApplication::activePopupWidget()) return false;
  const auto* keyEvent = static_cast<QKeyEvent*>(event);
  if (QWidget* modal = QApplication::activeModalWidget()) {
    // Ctrl+Tab turns a dialog's pages, and never reaches the workspace behind it, which would
    // switch its windows. Taken at the first widget of the dialog that the key reaches.
    const int step = pageStep(*keyEvent);
    if (step == 0 || widget->window() != modal) return false;
    turnPages(*modal, widget, step);
    return true;
  }
  if (widget->window() != window_) return false;
  // The event reaches every widget from the focus up to the window; answer it once, at the
  // focus widget (or at the window when nothing has the focus).
  QWidget* focus = QApplication::focusWidget();
  if (focus != nullptr ? widget != focus : widget != window_) return false;
  const QKeyCombination key(keyEvent->modifiers() & ~Qt::KeypadModifier,
                            static_cast<Qt::Key>(keyEvent->key()));
  return dispatch(widget, key);
}

}  // namespace vellomar
