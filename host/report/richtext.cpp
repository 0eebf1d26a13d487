// Rich text layout; the rules are in richtext.h.
#include "host/report/richtext.h"

#include <algorithm>
#include <cmath>

#include "host/core/rtl.h"
#include "host/output/fontmetrics.h"
#include "host/output/textlayout.h"

namespace nrw {

namespace {

constexpr double kTwipsPerUnit = 15;     // 1440 twips an inch, 96 units an inch
constexpr double kTabUnits = 48;         // default tab stops: half an inch
constexpr int kTabColumns = 8;
constexpr int kMinLineHeight = 14;       // a row of the text output
constexpr double kCellPadding = 3;
constexpr double kMinRoom = 24;

int CharCount(const std::string& s) { return Utf8Length(s); }

TPrintFont RunFont(const TPrintFont& base, const TRichStyle& st) {
  TPrintFont f = base;
  f.Bold = st.Bold;
  f.Italic = st.Italic;
  f.Underline = st.Underline;
  if (st.FontSize > 0) f.Size = st.FontSize / 2.0;
  return f;
}

bool SameFace(const TPrintFont& a, const TPrintFont& b) {
  return a.Name == b.Name && a.Size == b.Size && a.Bold == b.Bold && a.Italic == b.Italic &&
         a.Underline == b.Underline && a.Color == b.Color;
}

// The room a line may fill: from X (units) and C0 (columns) relative to the
// memo, W units and Cols columns wide.
struct TRoom {
  double X = 0;
  double W = 0;
  int C0 = 0;
  int Cols = 1;
};

// A sub-room [x, x + w) of the memo, in units, with the columns that lie
// wholly inside it (at least one), never past `total` columns.
TRoom MakeRoom(double x, double w, int total) {
  TRoom r;
  r.X = x;
  r.W = std::max(0.0, w);
  int c0 = int(std::ceil(x / kTextColumnUnits - 1e-9));
  int c1 = int(std::floor((x + w) / kTextColumnUnits + 1e-9));
  c1 = std::min(c1, total);
  if (c0 >= c1) c0 = std::max(0, std::min(c0, total - 1)), c1 = c0 + 1;
  r.C0 = c0;
  r.Cols = std::max(1, c1 - c0);
  return r;
}

// A piece of text in one face, measured.
struct TPiece {
  std::string Text;
  TPrintFont Font;
  double W = 0;
  int C = 0;
};

TPiece Measure(std::string text, const TPrintFont& font) {
  TPiece p;
  p.C = CharCount(text);
  p.W = MeasureTextWidth(text, font);
  p.Text = std::move(text);
  p.Font = font;
  return p;
}

// One paragraph broken into lines within a room.
class TParagraphLayout {
public:
  TParagraphLayout(const TRoom& room, const TPrintFont& base, const TRichParagraph& p, int total)
      : FBase(base), FPara(p) {
    double li = p.LeftIndent / kTwipsPerUnit, ri = p.RightIndent / kTwipsPerUnit, fi = p.FirstIndent / kTwipsPerUnit;
    auto roomFor = [&](double start) {
      start = std::max(0.0, start);
      double w = room.W - start - std::max(0.0, ri);
      if (w < kMinRoom) return MakeRoom(room.X, room.W, std::min(total, room.C0 + room.Cols));
      return MakeRoom(room.X + start, w, std::min(total, room.C0 + room.Cols));
    };
    FFirst = roomFor(li + fi);
    FNext = roomFor(li);
    FAlign = p.Alignment;
  }

  std::vector<TPrintLine> Run() {
    StartLine();
    for (const TRichRun& run : FPara.Runs) {
      const TPrintFont font = RunFont(FBase, run.Style);
      FLastFont = font;
      std::size_t i = 0;
      const std::string& t = run.Text;
      while (i < t.size()) {
        const char c = t[i];
        if (c == '\n') {
          FlushWord();
          EndLine(true);
          ++i;
        } else if (c == '\t') {
          FlushWord();
          FSeps.push_back(TSep{true, TPiece{"", font, 0, 0}});
          ++i;
        } else if (c == ' ') {
          FlushWord();
          std::size_t j = t.find_first_not_of(' ', i);
          if (j == std::string::npos) j = t.size();
          FSeps.push_back(TSep{false, Measure(t.substr(i, j - i), font)});
          i = j;
        } else {
          std::size_t j = t.find_first_of(" \t\n", i);
          if (j == std::string::npos) j = t.size();
          FWord.push_back(Measure(PrintableText(t.substr(i, j - i)), font));
          i = j;
        }
      }
    }
    FlushWord();
    EndLine(false);
    return std::move(FLines);
  }

private:
  struct TSep {
    bool Tab = false;
    TPiece Piece;
  };
  struct TPlaced {
    TPiece Piece;
    double X = 0;
    int Col = 0;
  };

  const TRoom& Room() const { return FLines.empty() ? FFirst : FNext; }

  void StartLine() {
    FPlaced.clear();
    FX = 0;
    FCol = 0;
  }

  // Where the separators and then a piece of width w, c characters, end.
  void Advance(const std::vector<TSep>& seps, double& x, int& col) const {
    for (const TSep& s : seps) {
      if (s.Tab) {
        x = (std::floor(x / kTabUnits + 1e-9) + 1) * kTabUnits;
        col = (col / kTabColumns + 1) * kTabColumns;
      } else {
        x += s.Piece.W;
        col += s.Piece.C;
      }
    }
  }

  bool Fits(double x, int col) const {
    return x <= Room().W + 0.01 && col <= Room().Cols;
  }

  void FlushWord() {
    if (FWord.empty()) return;
    double ww = 0;
    int wc = 0;
    for (const TPiece& p : FWord) ww += p.W, wc += p.C;
    double x = FX;
    int col = FCol;
    // Blanks at the start of a paragraph are kept when they fit.
    Advance(FSeps, x, col);
    if (Fits(x + ww, col + wc)) {
      PlaceSeps();
      PlaceWord();
      return;
    }
    if (!FPlaced.empty()) {
      FSeps.clear();
      EndLine(false, true);
      if (Fits(ww, wc)) {
        PlaceWord();
        return;
      }
    } else {
      FSeps.clear();
    }
    // Too wide even alone: cut by characters.
    std::vector<TPiece> word = std::move(FWord);
    FWord.clear();
    for (TPiece& piece : word) {
      const std::string& text = piece.Text;
      std::size_t pos = 0;
      while (pos < text.size()) {
        // The ends of the characters the line still has columns for (at
        // least one), then the longest of those prefixes that fits.
        std::vector<std::size_t> ends;
        const int roomCols = std::max(1, Room().Cols - FCol);
        for (std::size_t i = pos; i < text.size() && int(ends.size()) < roomCols;) {
          const std::size_t len = Utf8ValidCharBytes(text, i);
          i += len ? len : 1;
          ends.push_back(i);
        }
        std::size_t lo = 0, hi = ends.size();
        while (lo < hi) {
          std::size_t mid = (lo + hi + 1) / 2;
          const double w = MeasureTextWidth(text.substr(pos, ends[mid - 1] - pos), piece.Font);
          if (Fits(FX + w, FCol + int(mid))) lo = mid;
          else hi = mid - 1;
        }
        if (lo == 0) {
          if (!FPlaced.empty()) {
            EndLine(false, true);
            continue;
          }
          lo = 1;   // at least one character a line
        }
        FWord.push_back(Measure(text.substr(pos, ends[lo - 1] - pos), piece.Font));
        PlaceWord();
        pos = ends[lo - 1];
        if (pos < text.size()) EndLine(false, true);
      }
    }
  }

  void PlaceSeps() {
    for (const TSep& s : FSeps) {
      if (s.Tab) {
        std::vector<TSep> one{s};
        Advance(one, FX, FCol);
      } else {
        FPlaced.push_back(TPlaced{s.Piece, FX, FCol});
        FX += s.Piece.W;
        FCol += s.Piece.C;
      }
    }
    FSeps.clear();
  }

  void PlaceWord() {
    for (TPiece& p : FWord) {
      FPlaced.push_back(TPlaced{p, FX, FCol});
      FX += p.W;
      FCol += p.C;
    }
    FWord.clear();
  }

  // Closes the line: aligned in its room, its pieces merged into runs.
  // The flags: a forced break ("\line", documents the call), and `wrapped`,
  // the paragraph goes on after this line (only then is a line justified).
  void EndLine(bool, bool wrapped = false) {
    // Blanks waiting at a break are dropped; at the paragraph's end too.
    FSeps.clear();
    const TRoom& room = Room();
    TPrintLine line;
    double ascent = 0, below = 0;
    double dx = 0;
    int dc = 0;
    // Trailing blanks do not count for the alignment.
    double used = 0;
    int usedCols = 0;
    for (const TPlaced& p : FPlaced)
      if (p.Piece.Text.find_first_not_of(' ') != std::string::npos) used = p.X + p.Piece.W, usedCols = p.Col + p.Piece.C;
    // A justified line that the paragraph goes on after spreads what is left
    // of its room over its blanks between words (the PDF only: the text
    // output keeps single blanks).
    if (FAlign == raJustify && wrapped && used < room.W) {
      std::size_t first = FPlaced.size(), last = 0, gaps = 0;
      for (std::size_t k = 0; k < FPlaced.size(); ++k)
        if (FPlaced[k].Piece.Text.find_first_not_of(' ') != std::string::npos) first = std::min(first, k), last = k;
      for (std::size_t k = first + 1; k < last; ++k)
        if (FPlaced[k].Piece.Text.find_first_not_of(' ') == std::string::npos) ++gaps;
      if (gaps > 0) {
        const double per = (room.W - used) / double(gaps);
        double shift = 0;
        for (std::size_t k = first + 1; k <= last; ++k) {
          FPlaced[k].X += shift;
          if (k < last && FPlaced[k].Piece.Text.find_first_not_of(' ') == std::string::npos) shift += per;
        }
      }
    }
    if (FAlign == raRight) dx = room.W - used, dc = room.Cols - usedCols;
    else if (FAlign == raCenter) dx = (room.W - used) / 2, dc = (room.Cols - usedCols) / 2;
    dx = std::max(0.0, dx);
    dc = std::max(0, dc);
    for (const TPlaced& p : FPlaced) {
      if (!line.Runs.empty() && SameFace(line.Runs.back().Font, p.Piece.Font)) {
        TPrintRun& last = line.Runs.back();
        // Contiguous in both measures (a tab leaves a gap: a new run).
        const double lastEnd = last.X + MeasureTextWidth(last.Text, last.Font);
        if (std::abs(lastEnd - (room.X + dx + p.X)) < 1e-6 &&
            last.Col + CharCount(last.Text) == room.C0 + dc + p.Col) {
          last.Text += p.Piece.Text;
          continue;
        }
      }
      line.Runs.push_back(TPrintRun{p.Piece.Text, p.Piece.Font, room.X + dx + p.X, room.C0 + dc + p.Col});
    }
    // Blanks at the end of the line are not drawn.
    while (!line.Runs.empty()) {
      std::string& t = line.Runs.back().Text;
      t.erase(t.find_last_not_of(' ') + 1);
      if (!t.empty()) break;
      line.Runs.pop_back();
    }
    std::vector<TPrintFont> faces;
    for (const TPrintRun& r : line.Runs) faces.push_back(r.Font);
    if (faces.empty()) faces.push_back(FPlaced.empty() ? (FPara.Runs.empty() ? RunFont(FBase, FPara.MarkStyle) : FLastFont)
                                                       : FPlaced.front().Piece.Font);
    for (const TPrintFont& f : faces) {
      const double a = FontAscent(f);
      ascent = std::max(ascent, a);
      below = std::max(below, FontLineHeight(f) - a);
    }
    line.Baseline = ascent;
    line.Height = std::max(kMinLineHeight, int(std::ceil(ascent + below - 1e-9)));
    FLines.push_back(std::move(line));
    StartLine();
  }

  TPrintFont FBase;
  const TRichParagraph& FPara;
  TRoom FFirst, FNext;
  TRichAlign FAlign = raLeft;
  std::vector<TPrintLine> FLines;
  std::vector<TPlaced> FPlaced;
  std::vector<TSep> FSeps;
  std::vector<TPiece> FWord;
  double FX = 0;
  int FCol = 0;
  TPrintFont FLastFont;
};

std::vector<TPrintLine> LayoutParagraphs(const std::vector<TRichParagraph>& paras, const TRoom& room,
                                         const TPrintFont& font, int total);

// A table row: the cells' lines side by side.
std::vector<TPrintLine> LayoutRow(const TRichParagraph& row, const TRoom& room, const TPrintFont& font, int total) {
  const std::size_t n = row.Cells.size();
  std::vector<double> edges(n);
  bool given = true;
  int previous = 0;
  for (std::size_t c = 0; c < n; ++c) {
    if (row.Cells[c].Right <= previous) given = false;
    previous = row.Cells[c].Right;
    edges[c] = row.Cells[c].Right / kTwipsPerUnit;
  }
  if (!given || n == 0) {
    for (std::size_t c = 0; c < n; ++c) edges[c] = room.W * double(c + 1) / double(n);
  } else if (edges.back() > room.W) {
    const double k = room.W / edges.back();
    for (double& e : edges) e *= k;
  }
  std::vector<std::vector<TPrintLine>> cells(n);
  std::size_t most = 0;
  double left = 0;
  for (std::size_t c = 0; c < n; ++c) {
    const double w = edges[c] - left;
    const double pad = w > 4 * kCellPadding + kTextColumnUnits ? kCellPadding : 0;
    const TRoom cell = MakeRoom(room.X + left + pad, w - 2 * pad, std::min(total, room.C0 + room.Cols));
    cells[c] = LayoutParagraphs(row.Cells[c].Paragraphs, cell, font, total);
    most = std::max(most, cells[c].size());
    left = edges[c];
  }
  std::vector<TPrintLine> out(std::max<std::size_t>(most, 1));
  for (std::size_t k = 0; k < out.size(); ++k) {
    TPrintLine& line = out[k];
    line.Height = kMinLineHeight;
    for (std::size_t c = 0; c < n; ++c) {
      if (k >= cells[c].size()) continue;
      const TPrintLine& cl = cells[c][k];
      line.Height = std::max(line.Height, cl.Height);
      line.Baseline = std::max(line.Baseline, cl.Baseline);
      for (const TPrintRun& r : cl.Runs) line.Runs.push_back(r);
    }
    if (line.Baseline <= 0) line.Baseline = FontAscent(font);
    line.Height = std::max(line.Height, int(std::ceil(line.Baseline)));
  }
  return out;
}

std::vector<TPrintLine> LayoutParagraphs(const std::vector<TRichParagraph>& paras, const TRoom& room,
                                         const TPrintFont& font, int total) {
  std::vector<TPrintLine> out;
  for (const TRichParagraph& p : paras) {
    std::vector<TPrintLine> lines =
        p.Row ? LayoutRow(p, room, font, total) : TParagraphLayout(room, font, p, total).Run();
    for (TPrintLine& l : lines) out.push_back(std::move(l));
  }
  return out;
}

}  // namespace

std::vector<TPrintLine> LayoutRichDocument(const TRichDocument& doc, int width, const TPrintFont& font) {
  // A memo of no width has no right edge: lines break only where the text does.
  if (width <= 0) width = 1 << 20;
  const int total = TextColumnsFor(width);
  const TRoom room = MakeRoom(0, std::max(0, width), total);
  std::vector<TPrintLine> lines;
  // Rows one after another make a table; its heading is the rows marked as
  // such at its start, or else its first row.
  int table = 0, row = 0;
  bool heading = false;
  for (const TRichParagraph& p : doc.Paragraphs) {
    if (!p.Row) {
      row = 0;
      for (TPrintLine& l : TParagraphLayout(room, font, p, total).Run()) lines.push_back(std::move(l));
      continue;
    }
    if (row == 0) ++table;
    ++row;
    heading = row == 1 || (heading && p.HeaderRow);
    for (TPrintLine& l : LayoutRow(p, room, font, total)) {
      l.Table = table;
      l.TableRow = row;
      l.Heading = heading;
      lines.push_back(std::move(l));
    }
  }
  int top = 0;
  for (TPrintLine& l : lines) {
    l.Top = top;
    top += l.Height;
  }
  return lines;
}

TRichDocument PlainRichDocument(const std::string& text, const TPrintFont& font, int alignment) {
  TRichDocument doc = ParseRichText(IsRichText(text) ? Nutilrtf::RTFToTXT(text) : text);
  TRichStyle st;
  st.Bold = font.Bold;
  st.Italic = font.Italic;
  st.Underline = font.Underline;
  const TRichAlign align = alignment == taRightJustify ? raRight : alignment == taCenter ? raCenter : raLeft;
  for (TRichParagraph& p : doc.Paragraphs) {
    p.Alignment = align;
    p.MarkStyle = st;
    for (TRichRun& r : p.Runs) r.Style = st;
  }
  return doc;
}

std::string RichLinesText(const std::vector<TPrintLine>& lines) {
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i) out += '\n';
    int col = 0;
    std::string line;
    for (const TPrintRun& r : lines[i].Runs) {
      if (r.Col > col) line.append(std::size_t(r.Col - col), ' '), col = r.Col;
      line += r.Text;
      col += CharCount(r.Text);
    }
    out += line;
  }
  return out;
}

int RichLinesHeight(const std::vector<TPrintLine>& lines) {
  return lines.empty() ? 0 : lines.back().Top + lines.back().Height;
}

}  // namespace nrw
