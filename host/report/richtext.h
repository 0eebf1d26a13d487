// Layout of a rich text in a rich memo's box: paragraphs of styled runs
// (host/core/rtf.h) broken into lines with the fonts of
// host/output/fontmetrics.h.
//
// Rules:
//   - a run's face is the memo's family with the run's bold and italic, its
//     size the run's (\fs, in half-points) or the memo's when not given, its
//     underline the run's; the colour is the memo's;
//   - lines break at blanks (dropped at the break) and tabs, greedily; a line
//     fits when it is no wider than its room in the font's measure AND holds
//     no more characters than the text output's columns give that room
//     (kTextColumnUnits a character), so the PDF and the text output show
//     the same whole lines; a word wider than the room is cut by characters;
//   - "\line" breaks the line; a tab moves to the next stop (every 48 units
//     in the PDF, every 8 columns in the text output);
//   - indents: left and right (twips, 15 to a report unit) narrow the room,
//     the first-line indent moves the first line (a hanging indent when
//     negative); indents that would leave less than 24 units are ignored;
//   - alignment: left, centred, right, justified (every line but a
//     paragraph's last and those ended by "\line" spread to the room's width
//     in the PDF by widening the blanks between words; the text output keeps
//     them left aligned);
//   - a table row places its cells side by side at their right edges
//     ("\cellx", scaled down to the memo's width when wider, evenly spread
//     when not given), each cell's text wrapped in its column (3 units of
//     padding each side); the row's lines are the cells' lines side by side;
//     rows one after another make a table, whose heading is its first row
//     and the rows marked as headings that follow it (the lines say which
//     table, row and heading they belong to, so that a table continued on a
//     new page shows its heading again);
//   - a line is as tall as its tallest run's face and at least 14 units (a
//     row of the text output); an empty paragraph is one line of its mark's
//     size.
#pragma once
#include <string>
#include <vector>

#include "host/core/rtf.h"
#include "host/report/printlog.h"

namespace nrw {

// The document's lines in a box `width` units wide (no limit when 0 or
// less). `font` is the memo's.
std::vector<TPrintLine> LayoutRichDocument(const TRichDocument& doc, int width, const TPrintFont& font);

// A plain text (lines separated by "\n") as a document in the memo's own
// font and style, every paragraph with the memo's alignment (taLeftJustify,
// taRightJustify, taCenter).
TRichDocument PlainRichDocument(const std::string& text, const TPrintFont& font, int alignment);

// The lines' plain text, one line each, every run written from its column
// (blanks before it), lines joined by "\n".
std::string RichLinesText(const std::vector<TPrintLine>& lines);

// Total height of the lines (the bottom of the last one).
int RichLinesHeight(const std::vector<TPrintLine>& lines);

}  // namespace nrw
