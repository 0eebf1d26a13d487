// The entry point of the drawing library (nrwdraw): DrawLibrary finds it by
// this unmangled name when it loads the library.
#include <cairo.h>

#include <cstdint>
#include <string>

#include "host/core/utf8.h"
#include "host/output/cairofont.h"
#include "host/output/drawlibrary.h"
#include "host/output/pdf_renderer.h"

namespace nrw {
namespace {

TRenderer* NovoRendererPdf() { return CreatePdfRenderer().release(); }

// A face's measures through cairo when its file cannot be read (the family
// looked up by name, as it is drawn then).
void GlifoCairo(int face, double px, uint32_t cp, unsigned long* index, double* advance) {
  *index = 0;
  *advance = 0;
  std::string text;
  AppendCodePoint(text, cp);
  cairo_scaled_font_t* scaled = PrintScaledFont(face, px);
  cairo_glyph_t* glyphs = nullptr;
  int count = 0;
  if (cairo_scaled_font_text_to_glyphs(scaled, 0, 0, text.data(), int(text.size()), &glyphs, &count, nullptr,
                                       nullptr, nullptr) == CAIRO_STATUS_SUCCESS &&
      count == 1) {
    cairo_text_extents_t ext;
    cairo_scaled_font_glyph_extents(scaled, glyphs, 1, &ext);
    *index = glyphs[0].index;
    *advance = ext.x_advance;
  }
  cairo_glyph_free(glyphs);
}

void ExtensoesCairo(int face, double px, double* ascent, double* height) {
  cairo_font_extents_t ext;
  cairo_scaled_font_extents(PrintScaledFont(face, px), &ext);
  *ascent = ext.ascent;
  *height = ext.height;
}

const TDrawLibrary kBiblioteca{&NovoRendererPdf, &GlifoCairo, &ExtensoesCairo};

}  // namespace
}  // namespace nrw

extern "C" __attribute__((visibility("default"))) const nrw::TDrawLibrary* nrwBibliotecaDesenho() {
  return &nrw::kBiblioteca;
}
