// The cairo faces of the bundled fonts, shared by the text metrics and the
// PDF renderer so that a width measured for layout is the width printed.
//
// Faces are loaded from the DejaVu font files themselves (FreeType faces
// through cairo), not looked up by family name, so the result does not depend
// on the font configuration of the machine. Glyph advances are taken
// unhinted (no hinting, metrics not rounded to device pixels): a text has the
// same width on every page size, zoom and output.
//
// Internal to the output layer (it needs the cairo headers).
#pragma once
#include <cairo.h>

#include <string>
#include <vector>

#include "host/report/printlog.h"

namespace nrw {

// Font size in report units (points -> pixels at 96 dpi). A size that is not
// a positive number counts as the default 8 pt; sizes are capped at 500 pt.
double PrintFontPixelSize(const TPrintFont& font);

// The face for the font's family ("... Mono" or a fixed-pitch name gives
// DejaVu Sans Mono, anything else DejaVu Sans) and style. Owned by a cache
// that lives as long as the process: do not destroy it.
cairo_font_face_t* PrintFontFace(const TPrintFont& font);

// Sets the options every text is measured and drawn with (no hinting,
// unhinted metrics).
void SetPrintFontOptions(cairo_font_options_t* options);

// The face scaled to the font's size in report units, with an identity
// device transform. Cached; do not destroy it.
cairo_scaled_font_t* PrintScaledFont(const TPrintFont& font);

// A line of text turned into positioned glyphs of the font, the first one's
// origin at (x, baseline); Clusters map them back to the text, so that the
// PDF keeps the text searchable and extractable.
struct TGlyphRun {
  std::string Text;                          // the printable text laid out
  std::vector<cairo_glyph_t> Glyphs;
  std::vector<cairo_text_cluster_t> Clusters;
  cairo_text_cluster_flags_t ClusterFlags = cairo_text_cluster_flags_t(0);
  double Width = 0;                          // advance of the whole line
};
// Lays out one line (made printable first, see PrintableText).
TGlyphRun LayoutGlyphs(const std::string& text, const TPrintFont& font, double x, double baseline);

}  // namespace nrw
