/*
 * Prints the found-files and free-space lists on paper. Each public print function gives printList
 * three callbacks: one lays out the columns, one picks the lines a selection print wants, and one
 * draws a single cell. printList calls layout once, after the printer is ready. It then hands the
 * column titles to TListPrintFrame, which repeats them on each page, and draws one row per printed
 * line in every copy. Paper widths come from the screen columns, scaled by how wide a sample text
 * is on paper compared with on screen.
 */
#include "ui/search/UFoundPrint.h"

#include <QPrinter>
#include <algorithm>
#include <cmath>

#include "foundation/UBaseUtils.h"
#include "platform/PText.h"
#include "ui/common/UColumnSamples.h"
#include "ui/print/UListPrint.h"

namespace vellomar {

namespace {

// Printed at the left of a folder cell when the folder is too wide and only its tail is shown.
constexpr const char* kCutMark = "\xC2\xAB ";

// One column on paper: where it starts and ends, its title and alignment.
struct PaperColumn {
  const char* Title;
  bool Right;
  int32_t Left = 0;
  int32_t End = 0;  // not printed when End <= Left
};

// A cell of a line: the column, its edges and the row's top.
struct Cell {
  int column;
  int32_t left;
  int32_t right;
  int32_t y;
};

// Lays the columns from the left margin: each ends three gaps before the next and never
// beyond the right margin; the last always ends there.
std::vector<PaperColumn> layColumns(const TPrinter& p, const std::vector<const char*>& titles,
                                    const std::vector<bool>& right,
                                    const std::vector<int32_t>& widths) {
  std::vector<PaperColumn> columns;
  int32_t x = p.page().Left;
  const int32_t margin = p.page().Right;
  for (size_t i = 0; i < titles.size(); ++i) {
    PaperColumn c{titles[i], right[i]};
    c.Left = x;
    const bool last = i + 1 == titles.size();
    // A column gives up three gaps to the next one. For example, with Left 100, width 300 and GapX
    // 10, the first column spans 100 to 370 and the next starts at 400.
    c.End = last ? margin : std::min(margin, x + widths[i] - 3 * p.page().GapX);
    columns.push_back(c);
    x += widths[i];
  }
  return columns;
}

void textIn(TPrinter& p, const Cell& cell, std::string_view text, bool right) {
  // The clip keeps a long text inside its cell. Right-aligned text starts at the cell's right edge
  // minus the text's width.
  const QRect clip(cell.left, cell.y, cell.right - cell.left, p.LineHeight());
  p.PrnTextOut(clip, right ? cell.right - p.PrnTextWidth(text) : cell.left, cell.y, text);
}

// The pages of a result list: frame and bold column titles on each, then a row per line to
// print, in every copy; drawCell draws one cell of a line.
TPrintResult printList(QPrinter& printer, const TPrintChoice& choice, const TGlobalOptions& options,
                       const std::string& caption, TPrintStatus& status,
                       const std::function<std::vector<PaperColumn>(TPrinter&)>& layout,
                       int32_t lineCount, const std::function<bool(int32_t)>& wanted,
                       const std::function<void(TPrinter&, const Cell&, int32_t)>& drawCell) {
  TPrinter p(printer);
  // Nothing is laid out or printed when the printer has no printable area.
  if (!p.PrnInit(options)) return TPrintResult::kNoPrintableArea;
  const std::vector<PaperColumn> columns = layout(p);
  TListPrintFrame* frame = nullptr;
  // The titles reach the frame through frame, which points at pages only after pages has been
  // made.
  const auto titles = [&] {
    p.PrnSetFontStyle(TPrinter::kStyleBold);
    for (const PaperColumn& c : columns) {
      if (c.End > c.Left) textIn(p, {0, c.Left, c.End, frame->y()}, c.Title, c.Right);
    }
    p.PrnResetFont();
    // Moves the rows below the titles by one line plus a vertical gap.
    frame->y() += p.LineHeight() + p.page().GapY;
  };
  TListPrintFrame pages(p, choice, status,
                        options.PrintHeader.empty() ? caption : options.PrintHeader, std::string(),
                        titles);
  frame = &pages;
  // At least one copy is printed, even when Copies is zero or negative. An abort stops both the
  // copies and the lines.
  for (int32_t copy = 0; copy < std::max(1, choice.Copies) && !pages.aborted(); ++copy) {
    if (!pages.beginCopy()) return TPrintResult::kPrinterFailed;
    for (int32_t i = 0; i < lineCount && !pages.aborted(); ++i) {
      // A selection print keeps only the lines that wanted accepts. Every other range prints all
      // lines.
      if (choice.Range == TPrintRange::kSelection && !wanted(i)) continue;
      // The page changes before a line that would not fit, so no empty page ends the list.
      if (pages.full()) pages.newPage();
      for (size_t c = 0; c < columns.size(); ++c) {
        // Columns pushed to or past the right margin have no room and are left out.
        if (columns[c].End <= columns[c].Left) continue;
        drawCell(p, {static_cast<int>(c), columns[c].Left, columns[c].End, pages.y()}, i);
      }
      pages.y() += p.LineHeight();
    }
    pages.endCopy();
  }
  // Returns kCancelled after an abort, otherwise kPrinted.
  return pages.aborted() ? TPrintResult::kCancelled : TPrintResult::kPrinted;
}

// The paper width of each screen column: scaled by the sample's widths, plus three gaps.
std::vector<int32_t> paperWidths(const TPrinter& p, const TScreenColumns& screen,
                                 const char* sample) {
  // The max guards against a zero screen sample width. For example, a sample 500 wide on paper and
  // 100 on screen gives a factor of 5, so a screen column of 80 becomes 400 plus three gaps.
  const double factor =
      static_cast<double>(p.PrnTextWidth(sample)) / std::max(1, screen.SampleWidth);
  std::vector<int32_t> widths;
  for (const int32_t w : screen.Widths) {
    // The three gaps added here are the ones layColumns takes back, so the text area keeps its
    // scaled width.
    widths.push_back(static_cast<int32_t>(std::lround(w * factor)) + 3 * p.page().GapX);
  }
  return widths;
}

}  // namespace

std::string printedFolderTail(std::string_view folder, int32_t width,
                              const std::function<int32_t(std::string_view)>& measure) {
  // A folder that fits is printed whole.
  if (measure(folder) <= width) return std::string(folder);
  // Starts of characters from the left; a tail starts at one of them.
  std::vector<size_t> starts;
  // The steps follow textCharLength, so a tail never starts inside a multi-byte character.
  for (size_t i = 0; i < folder.size(); i += textCharLength(folder.substr(i))) starts.push_back(i);
  size_t first = starts.size();
  // Walks from the last character toward the front and stops at the first tail that no longer
  // fits. first ends on the longest tail that fits, or on starts.size() when even the last
  // character is too wide.
  for (size_t k = starts.size(); k-- > 0;) {
    if (measure(folder.substr(starts[k])) > width) break;
    first = k;
  }
  // Drops two more characters from the tail's front. In PrintFoundFiles the tail is right-aligned
  // in a cell whose left holds the cut mark. For example, with "abcdef" and room for three
  // characters, "def" fits and "f" is returned. The result is empty when nothing remains.
  first = std::min(first + 2, starts.size());
  return first < starts.size() ? std::string(folder.substr(starts[first])) : std::string();
}

TPrintResult PrintFoundFiles(QPrinter& printer, const TPrintChoice& choice,
                             const TGlobalOptions& options, const std::vector<TOneFLine>& lines,
                             int32_t focused, const std::string& caption,
                             const TScreenColumns& screen, TPrintStatus& status) {
  int32_t timeWidth = 0;
  const auto layout = [&](TPrinter& p) {
    // timeWidth is measured here, when printList lays out the columns, and the date cells read it
    // later. It is the width of the widest time.
    timeWidth =
        TimeColumnWidth(p.PrnTextWidth(FormatDosTime(kWidestDateTime, options.ShowSeconds).str()));
    return layColumns(p, {"Disk", "Folder", "File", "Size", "Date and time", "Description"},
                      {false, false, false, true, true, false},
                      paperWidths(p, screen, kFoundFilesSample));
  };
  const auto wanted = [&](int32_t i) {
    return lines[static_cast<size_t>(i)].selected() || i == focused;
  };
  const auto cell = [&](TPrinter& p, const Cell& c, int32_t i) {
    const TOneFLine& line = lines[static_cast<size_t>(i)];
    const auto dateTime = static_cast<uint32_t>(line.Data.DateTime);
    switch (c.column) {
      case 0:
        textIn(p, c, line.diskName(), false);
        break;
      case 1: {
        const auto measure = [&p](std::string_view text) { return p.PrnTextWidth(text); };
        if (measure(line.folder()) <= c.right - c.left) {
          textIn(p, c, line.folder(), false);
          break;
        }
        // A cut folder prints the mark at the cell's left and the right-aligned tail at its right.
        textIn(p, c, kCutMark, false);
        textIn(p, c, printedFolderTail(line.folder(), c.right - c.left, measure), true);
        break;
      }
      case 2:
        textIn(p, c, line.nameExt(), false);
        break;
      case 3:
        textIn(p, c, foundSizeText(line, options.SizeInKB), true);
        break;
      case 4:
        // A line without a date and time leaves the cell empty.
        if (dateTime == 0) break;
        textIn(p, c, FormatDosTime(dateTime, options.ShowSeconds).str(), true);
        // The time is right-aligned at the cell's edge. The date is right-aligned timeWidth before
        // that edge, so the dates line up in front of the times.
        textIn(p, {c.column, c.left, c.right - timeWidth, c.y}, FormatDosDate(dateTime).str(),
               true);
        break;
      default:
        textIn(p, c, line.shortDesc(), false);
        break;
    }
  };
  return printList(printer, choice, options, caption, status, layout,
                   static_cast<int32_t>(lines.size()), wanted, cell);
}

TPrintResult PrintFreeSpace(QPrinter& printer, const TPrintChoice& choice,
                            const TGlobalOptions& options, const std::vector<TOneELine>& lines,
                            int32_t focused, const std::string& caption,
                            const TScreenColumns& screen, TPrintStatus& status) {
  const auto layout = [&](TPrinter& p) {
    std::vector<int32_t> widths = paperWidths(p, screen, kFreeSpaceSample);
    // The free-space list prints only its first four screen columns.
    widths.resize(4);
    return layColumns(p, {"Disk", "Size", "Free", "Free %"}, {false, true, true, false}, widths);
  };
  const auto wanted = [&](int32_t i) {
    return lines[static_cast<size_t>(i)].selected() || i == focused;
  };
  const auto cell = [&](TPrinter& p, const Cell& c, int32_t i) {
    const TOneELine& line = lines[static_cast<size_t>(i)];
    switch (c.column) {
      case 0:
        textIn(p, c, line.DiskName, false);
        break;
      case 1:
      case 2:
        textIn(p, c,
               FormatSize64(int64_t{c.column == 1 ? line.DiskSizeKB : line.FreeKB} * 1024).str(),
               true);
        break;
      default:
        textIn(p, c, percentageText(line), false);
        break;
    }
  };
  return printList(printer, choice, options, caption, status, layout,
                   static_cast<int32_t>(lines.size()), wanted, cell);
}

}  // namespace vellomar
