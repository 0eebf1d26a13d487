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
#include <cstring>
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

// The bytes of the character at s[i]: as its first byte says (a sequence cut
// short by the end of the text keeps what is left).
std::size_t CharLen(std::string_view s, std::size_t i) {
  const unsigned char c = static_cast<unsigned char>(s[i]);
  const std::size_t len = c >= 0xF0 && c < 0xF8 ? 4 : c >= 0xE0 && c < 0xF0 ? 3 : c >= 0xC0 && c < 0xE0 ? 2 : 1;
  return std::min(len, s.size() - i);
}

int CountChars(std::string_view s) {
  int n = 0;
  for (std::size_t i = 0; i < s.size(); i += CharLen(s, i)) ++n;
  return n;
}

// One piece to draw at a height: a line of text (the characters Skip to
// Skip + Count of Text) or a horizontal rule (Count dashes).
struct TPiece {
  int Y = 0;
  bool Rule = false;
  int Col = 0;
  std::string_view Text;
  int Skip = 0, Count = 0;
};

// Keeps the characters of a piece placed at `Col` that fall within the
// columns [from, to) of its object, as the PDF clips a text to its box: a
// left-aligned text loses its end, a right-aligned one its start, a centred
// one both. Without this a long text ran over the next column's text.
void ClipToColumns(TPiece& p, int from, int to) {
  const int len = p.Count;
  const int skip = std::clamp(from - p.Col, 0, len);
  const int keep = std::clamp(to - p.Col, 0, len);
  if (skip == 0 && keep == len) return;
  if (keep <= skip) {
    p.Count = 0;
    return;
  }
  p.Skip += skip;
  p.Count = keep - skip;
  p.Col += skip;
}

void Put(TChars& line, const TPiece& p) {
  const std::size_t col = std::size_t(std::max(0, p.Col));
  if (line.size() < col + std::size_t(p.Count)) line.resize(col + std::size_t(p.Count), TCell());
  TCell* cell = line.data() + col;
  if (p.Rule) {
    for (int k = 0; k < p.Count; ++k) cell[k] = TCell{{'-', 0, 0, 0}, 1};
    return;
  }
  std::size_t i = 0;
  for (int k = 0; k < p.Skip; ++k) i += CharLen(p.Text, i);
  for (int k = 0; k < p.Count; ++k) {
    const std::size_t len = CharLen(p.Text, i);
    TCell c;
    for (std::size_t b = 0; b < len; ++b) c.B[b] = p.Text[i + b];
    c.N = static_cast<unsigned char>(len);
    *cell++ = c;
    i += len;
  }
}

// The working storage of the sections, kept from one section to the next.
struct TRow {
  int Y;
  TChars Cells;
};
struct TBuffers {
  std::vector<TPiece> Pieces;
  std::vector<TRow> Rows;
  std::string Text;
};

void RenderSection(const TPrintSection& s, std::ostream& out, TBuffers& b) {
  std::vector<TPiece>& pieces = b.Pieces;
  pieces.clear();
  std::vector<std::vector<std::string>> chartLines;  // the texts of the charts' pieces
  for (const TPrintObject& o : s.Objects) {
    if (!o.Visible) continue;
    const int left = std::max(0, o.Left) / kUnitsPerColumn;
    const int right = std::max(0, o.Left + o.Width) / kUnitsPerColumn;
    // The column the box's right edge reaches into: a character that begins
    // inside the box is kept (a date of ten characters in a box of 9.3
    // columns stays whole, as the PDF shows it).
    const int clipRight = (std::max(0, o.Left + o.Width) + kUnitsPerColumn - 1) / kUnitsPerColumn;
    if (o.Kind == "shape" && o.Shape == "hline") {
      pieces.push_back({o.Top, true, left, {}, 0, std::max(1, right - left)});
    } else if ((o.Kind == "label" || o.Kind == "memo") && !o.Text.empty()) {
      // Each line ("\n"-separated, a "\r" before the break dropped) one row lower.
      const std::string_view text = o.Text;
      std::size_t start = 0;
      for (int i = 0;; ++i) {
        const std::size_t nl = text.find('\n', start);
        std::string_view line = text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!line.empty()) {
          TPiece p{o.Top + i * kUnitsPerRow, false, left, line, 0, CountChars(line)};
          if (o.Alignment == taRightJustify) p.Col = right - p.Count;
          else if (o.Alignment == taCenter) p.Col = left + (right - left - p.Count) / 2;
          if (o.Width > 0) ClipToColumns(p, left, std::max(left + 1, clipRight));
          if (p.Count > 0) pieces.push_back(p);
        }
        if (nl == std::string_view::npos) break;
        start = nl + 1;
      }
    } else if (o.Kind == "richmemo") {
      // Each run from its column, each line at its own height.
      for (const TPrintLine& line : o.Lines)
        for (const TPrintRun& r : line.Runs) {
          TPiece p{o.Top + line.Top, false, left + r.Col, r.Text, 0, CountChars(r.Text)};
          if (o.Width > 0) ClipToColumns(p, left, std::max(left + 1, clipRight));
          if (p.Count > 0) pieces.push_back(p);
        }
    } else if (o.Kind == "chart" && o.Chart) {
      const std::vector<std::string>& lines =
          chartLines.emplace_back(LinhasTextoGrafico(*o.Chart, std::max(1, right - left)));
      for (std::size_t i = 0; i < lines.size(); ++i)
        if (!lines[i].empty())
          pieces.push_back({o.Top + int(i) * kUnitsPerRow, false, left, lines[i], 0, CountChars(lines[i])});
    }
  }
  if (pieces.empty()) {
    out << '\n';
    return;
  }
  // Rows from top to bottom; at the same height a rule comes before text.
  std::stable_sort(pieces.begin(), pieces.end(), [](const TPiece& a, const TPiece& c) {
    return a.Y != c.Y ? a.Y < c.Y : a.Rule > c.Rule;
  });
  std::vector<TRow>& rows = b.Rows;
  std::size_t used = 0;
  int lastText = -1, lastRule = -1;  // the latest row of each kind
  for (const TPiece& p : pieces) {
    int& last = p.Rule ? lastRule : lastText;
    if (last < 0 || p.Y - rows[std::size_t(last)].Y > kUnitsPerRow / 2) {
      if (used == rows.size()) rows.push_back({p.Y, {}});
      rows[used].Y = p.Y;
      rows[used].Cells.clear();
      last = int(used++);
    }
    Put(rows[std::size_t(last)].Cells, p);
  }
  std::string& text = b.Text;
  text.clear();
  for (std::size_t r = 0; r < used; ++r) {
    // Each cell's four bytes copied, then as many kept as it holds; the
    // row's trailing blanks dropped.
    const TChars& cells = rows[r].Cells;
    const std::size_t begin = text.size();
    text.resize(begin + cells.size() * 4 + 1);
    char* const start = text.data() + begin;
    char* w = start;
    for (const TCell& c : cells) {
      std::memcpy(w, c.B, 4);
      w += c.N;
    }
    while (w > start && w[-1] == ' ') --w;
    *w++ = '\n';
    text.resize(std::size_t(w - text.data()));
  }
  out << text;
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
    for (const TPrintSection& s : p.Sections) RenderSection(s, out, FBuffers);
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
  TBuffers FBuffers;
};

}  // namespace

std::unique_ptr<TRenderer> MakeTextRenderer() { return std::make_unique<TTextRenderer>(); }

}  // namespace nrw
