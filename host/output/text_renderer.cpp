// The print log as plain text on a fixed character grid, for terminals and
// diffs.
//
// Layout:
//   - every page begins with the line "--- Página <index> ---" (the physical
//     page; the printed page number is whatever the header labels show);
//   - every section instance becomes one or more lines, from top to bottom:
//     texts whose tops lie within half a line (7 report units) of a row's top
//     share that row; each further line of a memo (or wrapped label) lies one
//     line (14 units) lower; only rows holding something are written, so a
//     section without visible text gives one empty line (blank separator
//     sections stay visible as blank lines);
//   - columns: one character per 6 report units, so column = left / 6 (a
//     DejaVu Sans Mono character at 8 pt is about 6.4 units wide, and
//     proportional text is narrower still on average). Left-aligned text starts
//     at left / 6, right-aligned text ends at (left + width) / 6, centred text is
//     centred in that span; each line of a memo (or wrapped label) goes one row
//     further down;
//   - horizontal lines (shapes "hline") become a run of "-" over their width
//     on rows of their own (a rule just above a row of titles stays above it);
//     other shapes, images and section back colours are not drawn;
//   - a rich memo writes each run of a line from the memo's column plus the
//     run's own (text column), on the row of the line's top;
//   - a chart becomes the table of host/output/chart_output.h at its left
//     column, as wide as its box, one row a line;
//   - a text (each line of a memo) is clipped to its object's columns, from
//     left / 6 to the column its right edge (left + width) / 6 reaches into
//     (at least one column), as the PDF clips it to its box: the end of a
//     left-aligned text, the start of a right-aligned one and both ends of a
//     centred one are cut, so a long text never runs into the next object;
//     an object of no width is not clipped;
//   - control characters (C0, DEL, C1) are left out of every text and message;
//   - invisible objects and empty texts are skipped; trailing blanks trimmed;
//   - after the pages: the messages, "Aviso: <text>" for notices (kind 1) and
//     "Erro: <text>" for errors (kind 0), then "Impressão cancelada pelo
//     usuário." when the run was cancelled.
#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/exception.h"
#include "host/core/utf8.h"
#include "host/output/chart_output.h"
#include "host/output/fontmetrics.h"
#include "host/output/renderer.h"

namespace nrw {
namespace {

constexpr int kUnitsPerColumn = kTextColumnUnits;
constexpr int kUnitsPerRow = 14;

// A character of a line that is not one plain byte: a UTF-8 sequence of up
// to 4 bytes, kept beside the line at its column.
struct TCell {
  char B[4] = {' ', 0, 0, 0};
  unsigned char N = 1;
};

// Characters of a text, control characters left out; `ascii` tells whether
// each byte is one plain printable character.
std::size_t CountChars(std::string_view s, bool& ascii) {
  ascii = true;
  for (unsigned char c : s)
    if (c >= 0x7F || c < 0x20) {
      ascii = false;
      break;
    }
  if (ascii) return s.size();
  std::size_t n = 0;
  for (std::size_t i = 0, len = 0; i < s.size(); i += len) {
    len = LeadCharBytes(s, i);
    n += !IsControlChar(s, i, len);
  }
  return n;
}

// The lines of a text ("\n"-separated, a "\r" before the break dropped).
template <class F> void ForEachLine(std::string_view s, F f) {
  std::size_t start = 0;
  for (std::size_t i = 0;; ++i) {
    std::size_t nl = s.find('\n', start);
    std::string_view line = s.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    f(i, line);
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
}

// One piece to draw: `Count` characters of a text from its character
// `Skip` on, or a horizontal rule of `Count` dashes, at a height and column.
struct TPiece {
  int Y = 0;
  bool Rule = false;
  int Col = 0;
  std::string_view Text;
  int Skip = 0;
  int Count = 0;
  bool Ascii = false;  // every character of Text is one byte
};

// Places a line of `len` characters at `col` and keeps the characters that
// fall within the columns [from, to) of its object, as the PDF clips a text
// to its box: a left-aligned text loses its end, a right-aligned one its
// start, a centred one both. Without this a long text ran over the next
// column's text. False when nothing is left.
bool ClipToColumns(TPiece& p, int len, int from, int to) {
  const int skip = std::clamp(from - p.Col, 0, len);
  const int keep = std::clamp(to - p.Col, 0, len);
  if (keep <= skip) return false;
  p.Skip = skip;
  p.Count = keep - skip;
  p.Col += skip;
  return true;
}

// A line as one byte a column; a column holding a character of several
// bytes holds 0 and its character is the latest one placed
// there in Wide.
struct TRow {
  int Y = 0;
  std::string Bytes;
  std::vector<std::pair<int, TCell>> Wide;
};

// What a section needs while it is written, kept from one section to the
// next so that its buffers are allocated once.
struct TScratch {
  std::vector<TPiece> Pieces;
  std::vector<TRow> Rows;
  std::size_t RowsUsed = 0;
  std::vector<std::vector<std::string>> ChartLines;
  std::string Text;
};

void Put(TRow& row, const TPiece& p) {
  const std::size_t col = std::size_t(std::max(0, p.Col));
  std::string& line = row.Bytes;
  if (line.size() < col + std::size_t(p.Count)) line.resize(col + std::size_t(p.Count), ' ');
  char* cell = line.data() + col;
  if (p.Rule) {
    std::memset(cell, '-', std::size_t(p.Count));
    return;
  }
  std::string_view s = p.Text;
  if (p.Ascii) {
    std::memcpy(cell, s.data() + p.Skip, std::size_t(p.Count));
    return;
  }
  // Control characters take no column: they are stepped over.
  std::size_t i = 0;
  auto next = [&]() {
    std::size_t len = i < s.size() ? LeadCharBytes(s, i) : 0;
    while (i < s.size() && IsControlChar(s, i, len)) {
      i += len;
      len = i < s.size() ? LeadCharBytes(s, i) : 0;
    }
    return len;
  };
  for (int k = 0; k < p.Skip; ++k) {
    const std::size_t len = next();
    i += len;
  }
  for (int k = 0; k < p.Count; ++k) {
    const std::size_t len = next();
    if (len == 1) {
      cell[k] = s[i];
    } else {
      TCell c;
      for (std::size_t b = 0; b < len; ++b) c.B[b] = s[i + b];
      c.N = static_cast<unsigned char>(len);
      cell[k] = 0;
      row.Wide.emplace_back(int(col) + k, c);
    }
    i += len;
  }
}

// Appends a row's characters without its trailing blanks, and a line break.
void WriteRow(const TRow& row, std::string& out) {
  const std::size_t begin = out.size();
  if (row.Wide.empty()) {
    out += row.Bytes;
  } else {
    for (std::size_t col = 0; col < row.Bytes.size(); ++col) {
      if (row.Bytes[col] != 0) {
        out += row.Bytes[col];
        continue;
      }
      for (auto it = row.Wide.rbegin(); it != row.Wide.rend(); ++it)
        if (it->first == int(col)) {
          out.append(it->second.B, it->second.N);
          break;
        }
    }
  }
  std::size_t end = out.size();
  while (end > begin && out[end - 1] == ' ') --end;
  out.resize(end);
  out += '\n';
}

// What the text output does with an object, told from its kind by length
// and bytes: a page holds thousands of objects, and comparing each kind with
// every name in turn cost more than placing the text.
enum class TKind { Other, Label, Memo, RichMemo, Shape, Chart };

TKind KindOf(std::string_view k) {
  switch (k.size()) {
    case 4: return k == std::string_view("memo", 4) ? TKind::Memo : TKind::Other;
    case 5:
      if (k == std::string_view("label", 5)) return TKind::Label;
      if (k == std::string_view("shape", 5)) return TKind::Shape;
      if (k == std::string_view("chart", 5)) return TKind::Chart;
      return TKind::Other;
    case 8: return k == std::string_view("richmemo", 8) ? TKind::RichMemo : TKind::Other;
    default: return TKind::Other;
  }
}

bool PieceBefore(const TPiece& a, const TPiece& b) { return a.Y != b.Y ? a.Y < b.Y : a.Rule > b.Rule; }

// Sets up a piece of one line of text at its column for the object's
// alignment and clips it to the object's columns; false when nothing is left.
bool PlaceLine(TPiece& p, std::string_view line, int y, int left, int right, int clipTo, const TPrintObject& o) {
  const int len = int(CountChars(line, p.Ascii));
  p.Y = y;
  p.Text = line;
  p.Count = len;
  p.Col = left;
  if (o.Alignment == taRightJustify) p.Col = right - len;
  else if (o.Alignment == taCenter) p.Col = left + (right - left - len) / 2;
  return o.Width <= 0 || ClipToColumns(p, len, left, clipTo);
}

void RenderSection(const TPrintSection& s, TScratch& w, std::string& out) {
  std::vector<TPiece>& pieces = w.Pieces;
  pieces.clear();
  w.ChartLines.clear();
  for (const TPrintObject& o : s.Objects) {
    if (!o.Visible) continue;
    const int left = std::max(0, o.Left) / kUnitsPerColumn;
    const int right = std::max(0, o.Left + o.Width) / kUnitsPerColumn;
    // The column the box's right edge reaches into: a character that begins
    // inside the box is kept (a date of ten characters in a box of 9.3
    // columns stays whole, as the PDF shows it).
    const int clipRight = (std::max(0, o.Left + o.Width) + kUnitsPerColumn - 1) / kUnitsPerColumn;
    const int clipTo = std::max(left + 1, clipRight);
    const TKind kind = KindOf(o.Kind);
    if (kind == TKind::Shape && std::string_view(o.Shape) == "hline") {
      TPiece p;
      p.Y = o.Top;
      p.Rule = true;
      p.Col = left;
      p.Count = std::max(1, right - left);
      pieces.push_back(p);
    } else if ((kind == TKind::Label || kind == TKind::Memo) && !o.Text.empty()) {
      const std::string_view text = o.Text;
      if (text.find('\n') == std::string_view::npos) {
        // One line, the usual case: no line splitting.
        std::string_view line = text;
        if (line.back() == '\r') line.remove_suffix(1);
        TPiece p;
        if (!line.empty() && PlaceLine(p, line, o.Top, left, right, clipTo, o)) pieces.push_back(p);
        continue;
      }
      ForEachLine(text, [&](std::size_t i, std::string_view line) {
        if (line.empty()) return;
        TPiece p;
        if (PlaceLine(p, line, o.Top + int(i) * kUnitsPerRow, left, right, clipTo, o)) pieces.push_back(p);
      });
    } else if (kind == TKind::RichMemo) {
      // Each run from its column, each line at its own height.
      for (const TPrintLine& line : o.Lines)
        for (const TPrintRun& r : line.Runs) {
          if (r.Text.empty()) continue;
          TPiece p;
          const int len = int(CountChars(r.Text, p.Ascii));
          p.Y = o.Top + line.Top;
          p.Text = r.Text;
          p.Count = len;
          p.Col = left + r.Col;
          if (o.Width > 0 && !ClipToColumns(p, len, left, clipTo)) continue;
          pieces.push_back(p);
        }
    } else if (kind == TKind::Chart && o.Chart) {
      w.ChartLines.push_back(LinhasTextoGrafico(*o.Chart, std::max(1, right - left)));
      const std::vector<std::string>& lines = w.ChartLines.back();
      for (std::size_t i = 0; i < lines.size(); ++i)
        if (!lines[i].empty()) {
          TPiece p;
          p.Y = o.Top + int(i) * kUnitsPerRow;
          p.Col = left;
          p.Text = lines[i];
          p.Count = int(CountChars(lines[i], p.Ascii));
          pieces.push_back(p);
        }
    }
  }
  if (pieces.empty()) {
    out += '\n';
    return;
  }
  // Rows from top to bottom; at the same height a rule comes before text.
  // Most sections come in order already: sorted only when they do not (a
  // stable sort takes a buffer from the heap every time).
  if (!std::is_sorted(pieces.begin(), pieces.end(), PieceBefore))
    std::stable_sort(pieces.begin(), pieces.end(), PieceBefore);
  w.RowsUsed = 0;
  int lastText = -1, lastRule = -1;  // the latest row of each kind
  for (const TPiece& p : pieces) {
    int& last = p.Rule ? lastRule : lastText;
    if (last < 0 || p.Y - w.Rows[std::size_t(last)].Y > kUnitsPerRow / 2) {
      if (w.RowsUsed == w.Rows.size()) w.Rows.emplace_back();
      TRow& row = w.Rows[w.RowsUsed];
      row.Y = p.Y;
      row.Bytes.clear();
      row.Wide.clear();
      last = int(w.RowsUsed++);
    }
    Put(w.Rows[std::size_t(last)], p);
  }
  for (std::size_t r = 0; r < w.RowsUsed; ++r) WriteRow(w.Rows[r], out);
}

// Writes each page as it comes; only whether any page was written is kept.
class TTextRenderer : public TRenderer {
public:
  void Begin(const TPrintLog&, std::ostream& out) override {
    FOut = &out;
    FPages = 0;
  }
  void AddPage(const TPrintPage& p) override {
    std::ostream& out = Out();
    std::string& text = FScratch.Text;
    text.clear();
    text += "--- Página ";
    text += std::to_string(p.Index);
    text += " ---\n";
    for (const TPrintSection& s : p.Sections) RenderSection(s, FScratch, text);
    out.write(text.data(), std::streamsize(text.size()));
    ++FPages;
  }
  void End(const TPrintLog& log) override {
    std::ostream& out = Out();
    if (!log.Messages.empty()) {
      if (FPages > 0) out << '\n';
      for (const TPrintMessage& m : log.Messages)
        out << (m.Kind == 0 ? "Erro: " : "Aviso: ") << WithoutControls(m.Text) << '\n';
    }
    if (log.Cancelled) out << "Impressão cancelada pelo usuário.\n";
    FOut = nullptr;
  }

private:
  std::ostream& Out() const {
    if (!FOut) throw Exception("Saída de texto usada sem ter sido iniciada.");
    return *FOut;
  }
  std::ostream* FOut = nullptr;
  long long FPages = 0;
  TScratch FScratch;
};

}  // namespace

std::unique_ptr<TRenderer> MakeTextRenderer() { return std::make_unique<TTextRenderer>(); }

}  // namespace nrw
