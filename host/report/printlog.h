// What a print run produced: pages, the section instances printed on them
// with the resolved text, position, visibility and style of every object, and
// the messages shown after printing. Renderers (JSON, text, PDF) read it; the
// tests assert on its JSON form.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace nrw {

// Report units are pixels at 96 dpi (A4 portrait = 794 x 1123).
struct TPrintFont {
  std::string Name = "DejaVu Sans";   // "DejaVu Sans" or "DejaVu Sans Mono"
  double Size = 8;                    // points
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  uint32_t Color = 0x000000;          // 0xRRGGBB
};

enum TAlignment { taLeftJustify = 0, taRightJustify = 1, taCenter = 2 };

// A series of a chart as it was when its section printed.
struct TChartSeries {
  std::string Title;                  // legend text
  uint32_t Color = 0;                 // 0xRRGGBB
  std::vector<double> Values;
  std::vector<std::string> Labels;    // category label of each point ("" = none)
  bool Active = true;                 // inactive series are neither drawn nor listed
  std::string Kind = "line";          // "line", "bar", "area", "points"
  int LineWidth = 2;
  bool Markers = true;                // a marker on each point of a line or area
  bool Marks = false;                 // each point's value written beside it
};

// A chart as it was when its section printed: the title lines above the
// plot, where the legend goes ("right", "bottom" or "none"), whether the
// value axis draws gridlines, and the series in drawing order.
struct TChartData {
  std::vector<std::string> Title;
  std::string Legend = "right";
  bool Grid = true;
  std::vector<TChartSeries> Series;
};

// A line of a rich memo as laid out: its runs in their faces, placed from
// the memo's left edge both by the font's measure (X, report units: the PDF)
// and in character columns (Col: the text output, one column per
// kTextColumnUnits). Top is relative to the memo's top; every run of the line
// stands on the baseline Baseline units below Top. A line of a table row
// names its table (Table, from 1 in the memo; 0 outside tables) and its row
// (TableRow, from 1); Heading marks the lines of the table's heading row,
// which a table continued on a new page shows again first.
struct TPrintRun {
  std::string Text;
  TPrintFont Font;
  double X = 0;
  int Col = 0;
};
struct TPrintLine {
  int Top = 0;
  int Height = 0;
  double Baseline = 0;
  std::vector<TPrintRun> Runs;
  int Table = 0;
  int TableRow = 0;
  bool Heading = false;
};

struct TPrintObject {
  std::string Kind;                   // "label", "memo", "richmemo", "shape", "image", "chart"
  std::string Name;
  std::string Text;                   // resolved caption; memo lines joined by "\n"
                                      // (a rich memo: its lines' plain text, runs at their columns)
  int Left = 0, Top = 0, Width = 0, Height = 0;   // Top relative to the section
  int Alignment = taLeftJustify;
  bool Visible = true;
  bool WordWrap = false;
  TPrintFont Font;
  uint32_t BackColor = 0xFFFFFFFF;    // 0xFFFFFFFF = transparent
  // shapes
  std::string Shape;                  // "hline", "vline", "rect", "diagonal", "antidiagonal"
  int PenWidth = 1;
  // images: raw bytes and their kind ("png", "jpeg", "bmp", "" = none)
  std::string ImageKind;
  std::string ImageBytes;
  // charts: a copy taken when the section printed (later changes to the
  // chart do not reach it), shared by the copies of this object
  std::shared_ptr<const TChartData> Chart;
  // rich memos: the laid-out lines (Height is at least their total height)
  std::vector<TPrintLine> Lines;
};

struct TPrintSection {
  int Number = 0;
  std::string Name;
  int Top = 0;                        // from the top of the printable area
  int Height = 0;
  uint32_t BackColor = 0xFFFFFFFF;    // stripe colour of the graphic layout, or transparent
  bool Heading = false;               // a heading: the lines it opens follow it
  std::vector<TPrintObject> Objects;
};

struct TPageSetup {
  int Width = 794;
  int Height = 1123;
  int MarginLeft = 38, MarginTop = 38, MarginRight = 38, MarginBottom = 38;
  bool Landscape = false;
};

inline bool operator==(const TPageSetup& a, const TPageSetup& b) {
  return a.Width == b.Width && a.Height == b.Height && a.MarginLeft == b.MarginLeft && a.MarginTop == b.MarginTop &&
         a.MarginRight == b.MarginRight && a.MarginBottom == b.MarginBottom && a.Landscape == b.Landscape;
}

struct TPrintPage {
  int Index = 0;                      // physical page, from 1
  int PageNo = 0;                     // printed page number (restarts with SetPageNo)
  std::vector<TPrintSection> Sections;
  // The page's own paper, when it differs from the log's: a page another
  // report printed inside this run (TnrwBaseDll::RepInterno).
  std::optional<TPageSetup> Papel;
};

struct TPrintMessage {
  int Kind = 1;                       // 1 notice, 0 error
  std::string Text;
};

struct TPrintLog {
  std::string Module;
  std::string Version;
  std::string Title;
  TPageSetup Page;
  std::vector<TPrintPage> Pages;
  std::vector<TPrintMessage> Messages;
  bool Cancelled = false;             // progress answered a cancel at least once
};

// The paper a page is printed on: its own, else the log's.
inline const TPageSetup& PapelDaPagina(const TPrintLog& log, const TPrintPage& page) {
  return page.Papel ? *page.Papel : log.Page;
}

// Takes a run's output as it is produced, so that a long book need not be
// held whole: Begin with the log's heading (module, version, title, page
// setup; no pages), then every page once it can no longer change, in order,
// then End with the finished log (its messages and cancel flag; the pages
// already handed over are no longer in it). A run that fails calls no End.
class TPrintSink {
public:
  virtual ~TPrintSink() = default;
  virtual void Begin(const TPrintLog& head) = 0;
  virtual void Page(TPrintPage&& page) = 0;
  virtual void End(const TPrintLog& tail) = 0;
};

}  // namespace nrw
