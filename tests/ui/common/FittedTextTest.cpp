/*
 * Checks text elided from the front so that its end stays readable. textTailToWidth keeps the end
 * of a path behind an ellipsis: it drops whole leading path parts first, then whole characters of
 * the last name. TFittedLabel keeps its full text and shows a fitted copy of it. Plain words wrap,
 * and in the prefix, path and suffix form only the path is cut.
 */
#include "ui/common/UFittedText.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>

namespace vellomar {
namespace {

const QString kEllipsis = QStringLiteral("\u2026");

TEST(FittedText, ATextTooWideKeepsItsEnd) {
  // Widths are measured with the application font's own metrics, so the expected widths hold for
  // whatever font the test machine has.
  const QFontMetrics m(QApplication::font());
  const QString path = QStringLiteral("\\2001\\summer\\lake");
  const QString emoji = QStringLiteral("folder\\x\U0001F600\U0001F600\U0001F600");
  // Each width is the advance of the expected result, so every case sits on an edge. For example,
  // one pixel less than the width of "…\summer\lake" drops back to "…\lake", because a whole path
  // part is dropped before any character.
  const struct {
    QString text;
    int width;
    QString shown;
  } cases[] = {
      {path, m.horizontalAdvance(path), path},
      {path, m.horizontalAdvance(kEllipsis + "\\summer\\lake"), kEllipsis + "\\summer\\lake"},
      {path, m.horizontalAdvance(kEllipsis + "\\summer\\lake") - 1, kEllipsis + "\\lake"},
      {QStringLiteral("/home/me/photos"), m.horizontalAdvance(kEllipsis + "/photos"),
       kEllipsis + "/photos"},
      // Not even the last name fits: the end of it, whole characters only.
      {path, m.horizontalAdvance(kEllipsis + "ake"), kEllipsis + "ake"},
      {emoji, m.horizontalAdvance(kEllipsis + "\U0001F600") + 1, kEllipsis + "\U0001F600"},
      {path, 0, kEllipsis},
  };
  // On a failure, the message names the input text and the width it had to fit.
  for (const auto& c : cases) {
    EXPECT_EQ(textTailToWidth(c.text, m, c.width), c.shown)
        << c.text.toStdString() << " in " << c.width;
  }
}

TEST(FittedText, ALabelWrapsWhatFitsItsLinesAndCutsWhatDoesNot) {
  QWidget window;
  TFittedLabel label(&window, 2);
  label.resize(200, label.height());
  const QString words = QStringLiteral("Scanning contents of the folder");
  label.setFullText(words);
  // The words fit by wrapping within the 200-pixel width, so they show unchanged.
  EXPECT_EQ(label.text(), words);
  const QString path = "/home/" + QString(80, 'x') + "/photos";
  label.setFullText(path);
  EXPECT_EQ(label.fullText(), path);
  // The path is more than 80 characters long and cannot fit the width, so only its last part stays
  // behind the ellipsis.
  EXPECT_EQ(label.text(), kEllipsis + "/photos");
  // An Ignored horizontal policy lets the layout size the label whatever its size hint, so a long
  // full text cannot widen the window.
  EXPECT_EQ(label.sizePolicy().horizontalPolicy(), QSizePolicy::Ignored);

  // Words around a path stay whole; only the path gives way.
  label.setFullText("Scan archive file ", path, "?");
  EXPECT_EQ(label.fullText(), "Scan archive file " + path + "?");
  EXPECT_EQ(label.text(), "Scan archive file " + kEllipsis + "/photos?");
  label.setFullText("Scan archive file ", "/a.zip", "?");
  // A short path fits whole, so the label shows no ellipsis.
  EXPECT_EQ(label.text(), "Scan archive file /a.zip?");
}

}  // namespace
}  // namespace vellomar
