#include "ui/common/UFittedText.h"

#include <QFontMetrics>
#include <QResizeEvent>
#include <functional>

namespace vellomar {
namespace {

const QString kEllipsis = QStringLiteral("\u2026");

bool isSeparator(QChar c) {
  return c == '\\' || c == '/';
}

// The longest tail of text that fits, behind the ellipsis: first the tails that begin at a
// separator, else the end of the last name, never half a character.
QString tailThatFits(const QString& text, const std::function<bool(const QString&)>& fits) {
  // A tail is narrower than a longer one, so they are tried from the shortest on, until one
  // does not fit: a deep path costs a few short measures, not one of each of its tails.
  qsizetype fitting = -1;
  for (qsizetype i = text.size() - 2; i >= 1; --i) {
    if (!isSeparator(text[i])) continue;
    if (!fits(kEllipsis + text.mid(i))) break;
    fitting = i;
  }
  if (fitting >= 0) return kEllipsis + text.mid(fitting);
  qsizetype start = text.size();
  while (start > 0) {
    qsizetype next = start - 1;
    if (next > 0 && text[next].isLowSurrogate() && text[next - 1].isHighSurrogate()) --next;
    if (!fits(kEllipsis + text.mid(next))) break;
    start = next;
  }
  return kEllipsis + text.mid(start);
}

}  // namespace

QString textTailToWidth(const QString& text, const QFontMetrics& metrics, int width) {
  const auto fits = [&](const QString& shown) { return metrics.horizontalAdvance(shown) <= width; };
  return fits(text) ? text : tailThatFits(text, fits);
}

TFittedLabel::TFittedLabel(QWidget* parent, int lines) : QLabel(parent), lines_(lines) {
  setTextFormat(Qt::PlainText);
  setWordWrap(lines > 1);
  // The window decides the width; the label only fills it.
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  setFixedHeight(lines * fontMetrics().lineSpacing());
}

void TFittedLabel::setFullText(const QString& text) {
  setFullText(QString(), text, QString());
}

void TFittedLabel::setFullText(const QString& before, const QString& path, const QString& after) {
  before_ = before;
  path_ = path;
  after_ = after;
  fit();
}

void TFittedLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  fit();
}

bool TFittedLabel::fitsLines(const QString& text, const QFontMetrics& metrics) const {
  const int width = contentsRect().width();
  const int height = lines_ * metrics.lineSpacing();
  const QRect wrapped = metrics.boundingRect(QRect(0, 0, width, height),
                                             lines_ > 1 ? int(Qt::TextWordWrap) : 0, text);
  return wrapped.width() <= width && wrapped.height() <= height;
}

void TFittedLabel::fit() {
  const QFontMetrics metrics = fontMetrics();
  const QString whole = fullText();
  if (fitsLines(whole, metrics)) {
    setText(whole);
  } else if (before_.isEmpty() && after_.isEmpty()) {
    setText(textTailToWidth(whole, metrics, contentsRect().width()));
  } else {
    setText(before_ +
            tailThatFits(
                path_,
                [&](const QString& path) { return fitsLines(before_ + path + after_, metrics); }) +
            after_);
  }
}

}  // namespace vellomar
