// The cairo faces of the bundled fonts and the glyph layout the PDF draws,
// in the drawing library. Glyphs and advances come from the metrics of
// host/output/fontmetrics.cpp, which give cairo's own figures for these
// faces and options, so a text is drawn exactly as wide as it was measured.
#include "host/output/cairofont.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <cairo-ft.h>

#include <cstdint>
#include <map>
#include <utility>

#include "host/output/fontface.h"
#include "host/output/fontmetrics.h"
#include "host/output/textlayout.h"

namespace nrw {

namespace {

// cairo sets the size and transform of the FreeType faces it is given, so it
// gets faces of its own, not the metrics' ones.
FT_Library FreeType() {
  static FT_Library lib = [] {
    FT_Library l = nullptr;
    return FT_Init_FreeType(&l) == 0 ? l : nullptr;
  }();
  return lib;
}

const cairo_user_data_key_t kFtFaceKey{};

void DoneFtFace(void* face) { FT_Done_Face(static_cast<FT_Face>(face)); }

cairo_font_face_t* LoadFace(int index) {
  if (FT_Library lib = FreeType()) {
    const std::string path = PrintFontFile(index);
    FT_Face face = nullptr;
    if (FT_New_Face(lib, path.c_str(), 0, &face) == 0 && face) {
      cairo_font_face_t* cf = cairo_ft_font_face_create_for_ft_face(face, 0);
      if (cairo_font_face_status(cf) == CAIRO_STATUS_SUCCESS &&
          cairo_font_face_set_user_data(cf, &kFtFaceKey, face, DoneFtFace) == CAIRO_STATUS_SUCCESS)
        return cf;
      cairo_font_face_destroy(cf);
      FT_Done_Face(face);
    }
  }
  // Font files missing: the same families by name.
  return cairo_toy_font_face_create(PrintFontFamily(index),
                                    (index & 1) ? CAIRO_FONT_SLANT_OBLIQUE : CAIRO_FONT_SLANT_NORMAL,
                                    (index & 2) ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
}

}  // namespace

// The caches live as long as the process (allocated once and never freed, so
// nothing is torn down while cairo may still hold references).
cairo_font_face_t* PrintFontFace(int face) {
  static cairo_font_face_t** faces = new cairo_font_face_t*[kPrintFontFaces]();
  face &= 7;
  if (!faces[face]) faces[face] = LoadFace(face);
  return faces[face];
}

cairo_font_face_t* PrintFontFace(const TPrintFont& font) { return PrintFontFace(PrintFontFaceIndex(font)); }

void SetPrintFontOptions(cairo_font_options_t* options) {
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
}

cairo_scaled_font_t* PrintScaledFont(int face, double px) {
  using TKey = std::pair<int, double>;
  static auto* cache = new std::map<TKey, cairo_scaled_font_t*>;
  const TKey key{face & 7, px};
  auto it = cache->find(key);
  if (it != cache->end()) return it->second;
  cairo_matrix_t fontMatrix, ctm;
  cairo_matrix_init_scale(&fontMatrix, px, px);
  cairo_matrix_init_identity(&ctm);
  cairo_font_options_t* options = cairo_font_options_create();
  SetPrintFontOptions(options);
  cairo_scaled_font_t* scaled = cairo_scaled_font_create(PrintFontFace(key.first), &fontMatrix, &ctm, options);
  cairo_font_options_destroy(options);
  cache->emplace(key, scaled);
  return scaled;
}

cairo_scaled_font_t* PrintScaledFont(const TPrintFont& font) {
  static TRecentes<cairo_scaled_font_t*> recentes;
  if (cairo_scaled_font_t** r = recentes.Find(font)) return *r;
  cairo_scaled_font_t* scaled = PrintScaledFont(PrintFontFaceIndex(font), PrintFontPixelSize(font));
  recentes.Put(font, scaled);
  return scaled;
}

namespace {

// A noncharacter (U+FDD0..U+FDEF, U+xFFFE, U+xFFFF): cairo refuses a text
// holding one.
bool Noncharacter(uint32_t cp) { return (cp >= 0xFDD0 && cp <= 0xFDEF) || (cp & 0xFFFE) == 0xFFFE; }

}  // namespace

TGlyphRun LayoutGlyphs(const std::string& text, const TPrintFont& font, double x, double baseline) {
  TGlyphRun run;
  LayoutGlyphs(run, text, font, x, baseline);
  return run;
}

void LayoutGlyphs(TGlyphRun& run, const std::string& text, const TPrintFont& font, double x, double baseline) {
  run.ClusterFlags = cairo_text_cluster_flags_t(0);
  run.Width = 0;
  run.Plain = false;
  run.Glyphs.clear();
  run.Clusters.clear();
  // Most texts are plain printable ASCII, already what PrintableText would
  // make of them: copied as they are.
  const bool plain = PrintableAsciiRun(text.data(), text.size()) == text.size();
  if (plain) run.Text.assign(text);
  else run.Text = PrintableText(text);
  if (run.Text.empty()) return;
  const TPrintGlyphs glyphs(font);
  if (plain) {
    // One byte, one glyph and one cluster, from the font's ASCII table.
    const TPrintGlyphs::TEntry* ascii = glyphs.Ascii();
    const size_t n = run.Text.size();
    run.Glyphs.resize(n);
    run.Clusters.assign(n, cairo_text_cluster_t{1, 1});
    cairo_glyph_t* out = run.Glyphs.data();
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(run.Text.data());
    double gx = x;
    for (size_t i = 0; i < n; ++i) {
      const TPrintGlyphs::TEntry& g = ascii[bytes[i]];
      out[i] = cairo_glyph_t{g.Index, gx, baseline};
      gx += g.Advance;
    }
    run.Plain = true;
    run.Width = gx - x;
    return;
  }
  // Each character is one glyph and one cluster, placed at the sum of the
  // advances before it: what cairo's own layout gives, from the glyphs
  // looked up once per character. The arrays are sized for one glyph a
  // byte and trimmed at the end (their room is kept for the next text).
  run.Glyphs.resize(run.Text.size());
  run.Clusters.resize(run.Text.size());
  cairo_glyph_t* out = run.Glyphs.data();
  cairo_text_cluster_t* cluster = run.Clusters.data();
  size_t count = 0;
  double gx = x;
  bool noncharacters = false;
  bool latin = true;
  for (size_t i = 0; i < run.Text.size();) {
    // The printable text is valid UTF-8.
    const unsigned char b = static_cast<unsigned char>(run.Text[i]);
    size_t len = 1;
    uint32_t cp = b;
    if (b >= 0xF0) {
      len = 4;
      cp = b & 0x07;
    } else if (b >= 0xE0) {
      len = 3;
      cp = b & 0x0F;
    } else if (b >= 0xC0) {
      len = 2;
      cp = b & 0x1F;
    }
    if (i + len > run.Text.size()) break;
    for (size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(run.Text[i + k]) & 0x3F);
    unsigned long index = 0;
    double advance = 0;
    glyphs.Glyph(cp, index, advance);
    out[count] = cairo_glyph_t{index, gx, baseline};
    cluster[count] = cairo_text_cluster_t{int(len), 1};
    ++count;
    latin = latin && ((cp >= 0x20 && cp <= 0x7E) || (cp >= 0xA1 && cp <= 0xFF && cp != 0xAD));
    noncharacters = noncharacters || (len >= 3 && Noncharacter(cp));
    gx += advance;
    i += len;
  }
  run.Glyphs.resize(count);
  run.Clusters.resize(count);
  run.Plain = latin;
  run.Width = run.Glyphs.empty() ? 0 : gx - x;
  if (noncharacters) {
    // The page keeps their glyph (the missing-glyph box) at the advance it
    // was measured with; the PDF's text gets the replacement character, or
    // cairo would stop the document.
    std::string copy;
    size_t i = 0;
    for (cairo_text_cluster_t& c : run.Clusters) {
      uint32_t cp = 0;
      const size_t len = size_t(c.num_bytes);
      cp = static_cast<unsigned char>(run.Text[i]) & (len == 4 ? 0x07 : 0x0F);
      for (size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(run.Text[i + k]) & 0x3F);
      if (len >= 3 && Noncharacter(cp)) {
        copy += "\xEF\xBF\xBD";
        c.num_bytes = 3;
      } else {
        copy.append(run.Text, i, len);
      }
      i += len;
    }
    run.Text = std::move(copy);
  }
}

}  // namespace nrw
