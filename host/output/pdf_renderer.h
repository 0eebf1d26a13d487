// PDF pages from a print log, drawn with cairo in the bundled DejaVu fonts.
//
// Every page of the log is one PDF page of the report's page size (report
// units are pixels at 96 dpi, PDF points are 1/72 in). Each printed section
// is placed at (left margin, top margin + its Top); a section with a
// background colour (the stripes of the graphic layout) is filled across the
// printable width. Objects are drawn in their order:
//   - labels and memos: the caption in the object's font (DejaVu Sans, or
//     DejaVu Sans Mono for a fixed-pitch name), size, bold, italic, underline
//     and colour; the first baseline lies one font ascent below the box's
//     top; aligned left, right or centred within the width and clipped to it.
//     Memos and word-wrapping labels break into lines of that width
//     (WrapTextToWidth) drawn one font line apart.
//   - shapes: "hline" across the width at the box's vertical middle, "vline"
//     down the height at the box's horizontal middle, "rect" (filled with the
//     object's background colour when it has one), "diagonal" (top-left to
//     bottom-right) and "antidiagonal" (bottom-left to top-right), with the
//     pen width in report units (at least 1) and the font colour as pen colour.
//   - images: PNG, JPEG and uncompressed BMP (1, 4, 8, 24 and 32 bits), the
//     kind read from the bytes themselves; scaled to fit the box keeping
//     their proportions, centred in it. Bytes no decoder reads are skipped
//     and reported in Notices().
//   - charts: drawn from the print log's copy of the chart (chart_output.h):
//     title, value axis and gridlines, category labels, the series as lines,
//     areas, points or bars, and the legend.
// Invisible objects are not drawn.
//
// A log without pages gives a PDF of one page reading "Nenhum dado para
// imprimir", so the user always gets a file that opens.
//
// Render (and AddPage, End) raise Exception when the PDF cannot be written to
// the stream; they write to the stream as they go, so callers writing a file
// should write a temporary one and rename it when the document is ended.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "host/output/renderer.h"

namespace nrw {

class TPdfRenderer : public TRenderer {
public:
  TPdfRenderer();
  ~TPdfRenderer() override;
  void Render(const TPrintLog& log, std::ostream& out) override;
  // Page by page: Begin starts the document on the stream (title from the
  // log), AddPage draws and writes one page, End writes the rest (the
  // empty-log page when no page came) and flushes. A document left
  // unfinished (no End) writes nothing more to the stream.
  void Begin(const TPrintLog& head, std::ostream& out) override;
  void AddPage(const TPrintPage& page) override;
  void End(const TPrintLog& tail) override;
  // What the last document could not draw, one message each ("Imagem
  // \"ImgLogotipo\" não impressa: ..."), in page order.
  const std::vector<std::string>& Notices() const override { return FNotices; }

private:
  struct TDocument;
  std::unique_ptr<TDocument> FDocument;
  std::vector<std::string> FNotices;
};

// The text a log without pages prints on its single page.
inline constexpr const char* kPdfEmptyLogText = "Nenhum dado para imprimir";

// A PDF renderer. CreateRenderer("pdf") gives one without linking the
// drawing library: it loads it (host/output/drawlibrary.h).
std::unique_ptr<TRenderer> CreatePdfRenderer();

}  // namespace nrw
