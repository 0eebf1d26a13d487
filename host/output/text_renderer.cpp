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
//   - invisible objects and empty texts are skipped; trailing blanks trimmed;
//   - after the pages: the messages, "Aviso: <text>" for notices (kind 1) and
//     "Erro: <text>" for errors (kind 0), then "Impressão cancelada pelo
//     usuário." when the run was cancelled.
#include <algorithm>
#include <map>
#include <string_view>
#include <vector>

#include "host/core/exception.h"
#include "host/output/chart_output.h"
#include "host/output/fontmetrics.h"
#include "host/output/renderer.h"

namespace nrw {
namespace {

constexpr int kUnitsPerColumn = kTextColumnUnits;
constexpr int kUnitsPerRow = 14;

// One character of a line: a UTF-8 sequence of 1 to 4 bytes, held in place
// so that a line is one block of cells (columns count characters).
struct TCell {
  char B[4] = {' ', 0, 0, 0};
  unsigned char N = 1;
};
using TChars = std::vector<TCell>;

TChars SplitChars(std::string_view s) {
  TChars out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    std::size_t len = c >= 0xF0 && c < 0xF8 ? 4 : c >= 0xE0 && c < 0xF0 ? 3 : c >= 0xC0 && c < 0xE0 ? 2 : 1;
    len = std::min(len, s.size() - i);
    TCell cell;
    for (std::size_t k = 0; k < len; ++k) cell.B[k] = s[i + k];
    cell.N = static_cast<unsigned char>(len);
    out.push_back(cell);
    i += len;
  }
  return out;
}

// The lines of a text ("\n"-separated, a "\r" before the break dropped).
std::vector<std::string_view> SplitLines(std::string_view s) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  for (;;) {
    std::size_t nl = s.find('\n', start);
    std::string_view line = s.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    out.push_back(line);
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  return out;
}

void Put(TChars& line, int col, const TChars& chars) {
  col = std::max(0, col);
  if (line.size() < std::size_t(col) + chars.size()) line.resize(std::size_t(col) + chars.size(), TCell());
  std::copy(chars.begin(), chars.end(), line.begin() + col);
}

// Keeps the characters of a line placed at `col` that fall within the
// columns [from, to) of its object, as the PDF clips a text to its box: a
// left-aligned text loses its end, a right-aligned one its start, a centred
// one both. Without this a long text ran over the next column's text.
void ClipToColumns(TChars& chars, int& col, int from, int to) {
  const int len = int(chars.size());
  const int skip = std::clamp(from - col, 0, len);
  const int keep = std::clamp(to - col, 0, len);
  if (skip == 0 && keep == len) return;
  if (keep <= skip) {
    chars.clear();
    return;
  }
  chars.erase(chars.begin() + keep, chars.end());
  chars.erase(chars.begin(), chars.begin() + skip);
  col += skip;
}

// One piece to draw: a line of text or a horizontal rule at a height.
struct TPiece {
  int Y = 0;
  bool Rule = false;
  int Col = 0;
  TChars Chars;
};

void RenderSection(const TPrintSection& s, std::ostream& out) {
  std::vector<TPiece> pieces;
  for (const TPrintObject& o : s.Objects) {
    if (!o.Visible) continue;
    const int left = std::max(0, o.Left) / kUnitsPerColumn;
    const int right = std::max(0, o.Left + o.Width) / kUnitsPerColumn;
    // The column the box's right edge reaches into: a character that begins
    // inside the box is kept (a date of ten characters in a box of 9.3
    // columns stays whole, as the PDF shows it).
    const int clipRight = (std::max(0, o.Left + o.Width) + kUnitsPerColumn - 1) / kUnitsPerColumn;
    if (o.Kind == "shape" && o.Shape == "hline") {
      TCell dash;
      dash.B[0] = '-';
      pieces.push_back({o.Top, true, left, TChars(std::size_t(std::max(1, right - left)), dash)});
    } else if ((o.Kind == "label" || o.Kind == "memo") && !o.Text.empty()) {
      const std::vector<std::string_view> lines = SplitLines(o.Text);
      for (std::size_t i = 0; i < lines.size(); ++i) {
        TChars chars = SplitChars(lines[i]);
        if (chars.empty()) continue;
        const int len = int(chars.size());
        int col = left;
        if (o.Alignment == taRightJustify) col = right - len;
        else if (o.Alignment == taCenter) col = left + (right - left - len) / 2;
        if (o.Width > 0) ClipToColumns(chars, col, left, std::max(left + 1, clipRight));
        if (chars.empty()) continue;
        pieces.push_back({o.Top + int(i) * kUnitsPerRow, false, col, std::move(chars)});
      }
    } else if (o.Kind == "richmemo") {
      // Each run from its column, each line at its own height.
      for (const TPrintLine& line : o.Lines)
        for (const TPrintRun& r : line.Runs) {
          TChars chars = SplitChars(r.Text);
          int col = left + r.Col;
          if (o.Width > 0) ClipToColumns(chars, col, left, std::max(left + 1, clipRight));
          if (!chars.empty()) pieces.push_back({o.Top + line.Top, false, col, std::move(chars)});
        }
    } else if (o.Kind == "chart" && o.Chart) {
      const std::vector<std::string> lines = LinhasTextoGrafico(*o.Chart, std::max(1, right - left));
      for (std::size_t i = 0; i < lines.size(); ++i)
        if (!lines[i].empty()) pieces.push_back({o.Top + int(i) * kUnitsPerRow, false, left, SplitChars(lines[i])});
    }
  }
  if (pieces.empty()) {
    out << '\n';
    return;
  }
  // Rows from top to bottom; at the same height a rule comes before text.
  std::stable_sort(pieces.begin(), pieces.end(), [](const TPiece& a, const TPiece& b) {
    return a.Y != b.Y ? a.Y < b.Y : a.Rule > b.Rule;
  });
  struct TRow {
    int Y;
    TChars Cells;
  };
  std::vector<TRow> rows;
  int lastText = -1, lastRule = -1;  // the latest row of each kind
  for (const TPiece& p : pieces) {
    int& last = p.Rule ? lastRule : lastText;
    if (last < 0 || p.Y - rows[std::size_t(last)].Y > kUnitsPerRow / 2) {
      rows.push_back({p.Y, {}});
      last = int(rows.size()) - 1;
    }
    Put(rows[std::size_t(last)].Cells, p.Col, p.Chars);
  }
  std::string text;
  for (const TRow& row : rows) {
    text.clear();
    for (const TCell& c : row.Cells) text.append(c.B, c.N);
    text.erase(text.find_last_not_of(' ') + 1);
    text += '\n';
    out << text;
  }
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
    out << "--- Página " << p.Index << " ---\n";
    for (const TPrintSection& s : p.Sections) RenderSection(s, out);
    ++FPages;
  }
  void End(const TPrintLog& log) override {
    std::ostream& out = Out();
    if (!log.Messages.empty()) {
      if (FPages > 0) out << '\n';
      for (const TPrintMessage& m : log.Messages) out << (m.Kind == 0 ? "Erro: " : "Aviso: ") << m.Text << '\n';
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
};

}  // namespace

std::unique_ptr<TRenderer> MakeTextRenderer() { return std::make_unique<TTextRenderer>(); }

}  // namespace nrw
