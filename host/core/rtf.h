// Rich text (RTF) as the notes and declarations are stored: a reader that
// turns a document into paragraphs of styled runs, and its plain text.
//
// What the reader understands:
//   - groups "{...}" (character and paragraph state is restored when a group
//     closes), control words with an optional signed parameter (one blank
//     after them is part of the word), control symbols;
//   - text: "\'hh" is a byte of code page 1252, "\uN" a UTF-16 unit (negative
//     N counts from 65536; surrogate pairs are joined) followed by the number
//     of fallback characters of the latest "\ucN" (default 1), which are
//     skipped; "\\", "\{", "\}" are the characters themselves; "\~" a blank,
//     "\_" a hyphen, "\-" (optional hyphen) nothing; the named punctuation
//     (\emdash, \endash, \bullet, \lquote, \rquote, \ldblquote, \rdblquote);
//     raw line breaks in the file are not text. All text comes out as UTF-8.
//   - skipped: any "{\*\dest ...}" group, the font, colour, style, list,
//     revision and information tables, pictures and objects, headers,
//     footers and footnotes, field instructions ("\fldrslt" is kept), and
//     the bytes of "\binN";
//   - "\par" ends a paragraph (also "\sect", "\page"), "\line" is a line
//     break inside it, "\tab" a tab; "\pard" restores the default paragraph
//     (left aligned, no indents, not in a table);
//   - character style: "\b", "\i", "\ul" (also \uld, \uldb, \ulw, ...) with
//     "\b0", "\i0", "\ul0", "\ulnone" switching off, "\plain" resetting all
//     and the size; "\fsN" the size in half-points;
//   - paragraph: "\ql", "\qc", "\qr", "\qj", "\liN", "\riN", "\fiN" (twips);
//   - tables: "\trowd" starts a row's definition, "\cellxN" gives a cell's
//     right edge (twips from the row's left), paragraphs marked "\intbl"
//     belong to the current cell, "\cell" ends the cell, "\row" ends the row,
//     "\trhdr" marks the row being defined as a heading row.
//     A row is one paragraph of kind row holding its cells side by side.
// Anything else is ignored. A text that does not begin with "{\rtf" (after
// blanks) is plain text: each of its lines is a paragraph of one run.
#pragma once
#include <string>
#include <vector>

namespace nrw {

struct TRichStyle {
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  int FontSize = 0;                   // half-points; 0 = the memo's own size
  bool Hidden = false;                // "\v": text not printed
  bool operator==(const TRichStyle&) const = default;
};

// Text in one style. "\t" is a tab, "\n" a line break within the paragraph.
struct TRichRun {
  std::string Text;
  TRichStyle Style;
};

enum TRichAlign { raLeft = 0, raCenter = 1, raRight = 2, raJustify = 3 };

struct TRichCell;

struct TRichParagraph {
  bool Row = false;                   // a table row: Cells side by side, no Runs
  bool HeaderRow = false;             // a row marked as the table's heading ("\trhdr")
  TRichAlign Alignment = raLeft;
  int LeftIndent = 0, RightIndent = 0, FirstIndent = 0;   // twips (1/1440 inch)
  TRichStyle MarkStyle;               // the style at the paragraph's end (its height when empty)
  std::vector<TRichRun> Runs;
  std::vector<TRichCell> Cells;
  // The paragraph's text without styles.
  std::string PlainText() const;
};

struct TRichCell {
  int Right = 0;                      // right edge in twips from the row's left; 0 = not given
  std::vector<TRichParagraph> Paragraphs;
};

struct TRichDocument {
  std::vector<TRichParagraph> Paragraphs;
};

// True when the text is an RTF document (begins with "{\rtf" after blanks).
bool IsRichText(const std::string& text);

// Reads a rich text (or plain text, see above). Never raises: a malformed
// document gives what could be read of it (unbalanced groups are closed at
// the end).
TRichDocument ParseRichText(const std::string& text);

// Plain text of a document: paragraphs separated by "\n", a table row on one
// line with its cells separated by a tab (a cell's paragraphs by a blank).
std::string RichDocumentText(const TRichDocument& doc);

}  // namespace nrw

namespace Nutilrtf {
// Plain text of a rich text, as ParseRichText then RichDocumentText give it;
// a plain text comes back with its lines as they are ("\r\n" becomes "\n").
std::string RTFToTXT(const std::string& rtf);
}  // namespace Nutilrtf
