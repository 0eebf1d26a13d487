// The cairo faces of the bundled fonts, for the drawing library (nrwdraw):
// the PDF draws with them what the metrics of host/output/fontface.h
// measured, glyph for glyph and advance for advance.
#pragma once
#include <cairo.h>

#include <string>
#include <vector>

#include "host/report/printlog.h"

namespace nrw {

// The face for the font's family and style (host/output/fontface.h), read
// from its file through FreeType; when the file cannot be read, the family
// looked up by name. Owned by a cache that lives as long as the process: do
// not destroy it.
cairo_font_face_t* PrintFontFace(const TPrintFont& font);
cairo_font_face_t* PrintFontFace(int face);

// Sets the options every text is measured and drawn with (no hinting,
// unhinted metrics).
void SetPrintFontOptions(cairo_font_options_t* options);

// The face scaled to a pixel size (or the font's size in report units), with
// an identity device transform. Cached; do not destroy it.
cairo_scaled_font_t* PrintScaledFont(const TPrintFont& font);
cairo_scaled_font_t* PrintScaledFont(int face, double pixelSize);

// A line of text turned into positioned glyphs of the font, the first one's
// origin at (x, baseline); Clusters map them back to the text, so that the
// PDF keeps the text searchable and extractable.
struct TGlyphRun {
  std::string Text;                          // the printable text laid out
  std::vector<cairo_glyph_t> Glyphs;
  std::vector<cairo_text_cluster_t> Clusters;
  cairo_text_cluster_flags_t ClusterFlags = cairo_text_cluster_flags_t(0);
  double Width = 0;                          // advance of the whole line
  // Every character printable ASCII or a Latin-1 sign or letter (not the
  // no-break space or soft hyphen): the lowest code point the font maps to
  // its glyph, so the glyph alone tells the text.
  bool Plain = false;
};
// Lays out one line (made printable first, see PrintableText).
TGlyphRun LayoutGlyphs(const std::string& text, const TPrintFont& font, double x, double baseline);
// The same into a run given, whose arrays keep their room from text to text.
void LayoutGlyphs(TGlyphRun& run, const std::string& text, const TPrintFont& font, double x, double baseline);

}  // namespace nrw
