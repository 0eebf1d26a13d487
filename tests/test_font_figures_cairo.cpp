// The font figures the host measures with FreeType alone are the very doubles
// cairo gives for the same faces with hinting off and unhinted metrics (the
// options the PDF draws with): every glyph's index and advance, every face's
// ascent and line height, and the width of whole texts, compared bit for bit
// against cairo scaled fonts made here from the same font files, for the
// eight faces, the sizes the reports print in and odd ones, and every code
// point the faces map (with a few they do not).
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <cairo-ft.h>

#include <bit>
#include <cstdint>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "host/core/utf8.h"
#include "host/output/fontface.h"
#include "host/output/fontmetrics.h"

using namespace nrw;

namespace {

bool SameBits(double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); }

std::string Bits(double v) {
  std::ostringstream s;
  s.precision(17);
  s << v << " (0x" << std::hex << std::bit_cast<uint64_t>(v) << ")";
  return s.str();
}

TPrintFont FaceFont(int face, double size) {
  TPrintFont f;
  f.Name = (face & 4) ? "DejaVu Sans Mono" : "DejaVu Sans";
  f.Italic = face & 1;
  f.Bold = face & 2;
  f.Size = size;
  return f;
}

// A cairo face of a font file, as cairo draws it: FreeType face, no hinting,
// unhinted metrics, identity device transform.
class TCairoFace {
public:
  explicit TCairoFace(int face) {
    // The FreeType face goes with cairo's face (cairo may keep that one in
    // its caches past this object); the library lives as long as the test.
    static FT_Library lib = [] {
      FT_Library l = nullptr;
      return FT_Init_FreeType(&l) == 0 ? l : nullptr;
    }();
    static const cairo_user_data_key_t key{};
    if (!lib || FT_New_Face(lib, PrintFontFile(face).c_str(), 0, &FFace) != 0) {
      FFace = nullptr;
      return;
    }
    FCairo = cairo_ft_font_face_create_for_ft_face(FFace, 0);
    if (cairo_font_face_set_user_data(FCairo, &key, FFace,
                                      [](void* f) { FT_Done_Face(static_cast<FT_Face>(f)); }) != CAIRO_STATUS_SUCCESS) {
      cairo_font_face_destroy(FCairo);
      FCairo = nullptr;
      FT_Done_Face(FFace);
      FFace = nullptr;
    }
  }
  ~TCairoFace() {
    if (FCairo) cairo_font_face_destroy(FCairo);
  }
  TCairoFace(const TCairoFace&) = delete;
  TCairoFace& operator=(const TCairoFace&) = delete;
  bool Ok() const { return FCairo != nullptr; }
  FT_Face Face() const { return FFace; }

  cairo_scaled_font_t* Scaled(double px) const {
    cairo_matrix_t fontMatrix, ctm;
    cairo_matrix_init_scale(&fontMatrix, px, px);
    cairo_matrix_init_identity(&ctm);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_scaled_font_t* scaled = cairo_scaled_font_create(FCairo, &fontMatrix, &ctm, options);
    cairo_font_options_destroy(options);
    return scaled;
  }

private:
  FT_Face FFace = nullptr;
  cairo_font_face_t* FCairo = nullptr;
};

// The sizes of the module definitions and of the modules' code (6 to 16 pt,
// the charts' titles 1.5 pt above their font), the default (0 counts as
// 8 pt), and odd ones down to below a pixel and past the 500 pt cap.
const double kSizes[] = {6,   7,   7.5, 8,    9,     10,     11,  12,  16,   8.5,  9.5, 10.5, 11.5,
                         13.5, 17.5, 0, 0.1, 0.7, 1, 3.3, 12.345, 20, 36, 72, 500, 1000};

// Every code point the face maps, the Latin ranges and the symbols the
// outputs use whether mapped or not, and some no face maps.
std::vector<uint32_t> CodePoints(FT_Face face) {
  std::set<uint32_t> cps;
  FT_UInt index = 0;
  for (FT_ULong cp = FT_Get_First_Char(face, &index); index != 0; cp = FT_Get_Next_Char(face, cp, &index))
    cps.insert(uint32_t(cp));
  for (uint32_t cp = 0x20; cp < 0x250; ++cp) cps.insert(cp);
  for (uint32_t cp = 0x2000; cp < 0x2700; ++cp) cps.insert(cp);
  for (uint32_t cp : {0x1u, 0x378u, 0xE000u, 0xFFFDu, 0x1D11Eu, 0x1F600u, 0x10FFFDu}) cps.insert(cp);
  // cairo refuses a text holding a noncharacter: those are checked apart.
  std::erase_if(cps, [](uint32_t cp) { return (cp >= 0xFDD0 && cp <= 0xFDEF) || (cp & 0xFFFE) == 0xFFFE; });
  return {cps.begin(), cps.end()};
}

}  // namespace

TEST(FontFiguresAgainstCairo, EveryGlyphAndExtentToTheLastBit) {
  for (int face = 0; face < kPrintFontFaces; ++face) {
    SCOPED_TRACE("face " + PrintFontFile(face));
    TCairoFace cairo(face);
    ASSERT_TRUE(cairo.Ok()) << "font file missing";
    const std::vector<uint32_t> cps = CodePoints(cairo.Face());
    ASSERT_GT(cps.size(), 2000u);
    for (double size : kSizes) {
      SCOPED_TRACE("size " + std::to_string(size));
      const TPrintFont font = FaceFont(face, size);
      ASSERT_EQ(PrintFontFaceIndex(font), face);
      cairo_scaled_font_t* scaled = cairo.Scaled(PrintFontPixelSize(font));
      ASSERT_EQ(cairo_scaled_font_status(scaled), CAIRO_STATUS_SUCCESS);
      cairo_font_extents_t ext;
      cairo_scaled_font_extents(scaled, &ext);
      EXPECT_PRED2(SameBits, FontAscent(font), ext.ascent) << Bits(FontAscent(font)) << " / " << Bits(ext.ascent);
      EXPECT_PRED2(SameBits, FontLineHeight(font), ext.height)
          << Bits(FontLineHeight(font)) << " / " << Bits(ext.height);

      const TPrintGlyphs glyphs(font);
      int wrong = 0;
      for (uint32_t cp : cps) {
        std::string c;
        AppendCodePoint(c, cp);
        cairo_glyph_t* g = nullptr;
        int count = 0;
        ASSERT_EQ(cairo_scaled_font_text_to_glyphs(scaled, 0, 0, c.data(), int(c.size()), &g, &count, nullptr,
                                                   nullptr, nullptr),
                  CAIRO_STATUS_SUCCESS);
        ASSERT_EQ(count, 1);
        cairo_text_extents_t te;
        cairo_scaled_font_glyph_extents(scaled, g, 1, &te);
        const unsigned long cairoIndex = g[0].index;
        cairo_glyph_free(g);
        unsigned long index = 0;
        double advance = -1;
        glyphs.Glyph(cp, index, advance);
        if (index != cairoIndex || !SameBits(advance, te.x_advance)) {
          if (++wrong <= 5)
            ADD_FAILURE() << "U+" << std::hex << cp << std::dec << ": glyph " << index << " / " << cairoIndex
                          << ", advance " << Bits(advance) << " / " << Bits(te.x_advance);
          continue;
        }
        // A character measured alone is its advance (a control character
        // measures as a blank, as it prints).
        if (cp >= 0xA0 || (cp >= 0x20 && cp < 0x7F)) {
          const double alone = MeasureTextWidth(c, font);
          if (!SameBits(alone, te.x_advance) && ++wrong <= 5)
            ADD_FAILURE() << "U+" << std::hex << cp << std::dec << " measured " << Bits(alone) << " / "
                          << Bits(te.x_advance);
        }
      }
      EXPECT_EQ(wrong, 0) << "code points whose figures differ from cairo's, of " << cps.size();
      // The printable ASCII table a plain text is laid out from holds the
      // same figures, so a plain text is drawn as cairo would lay it out.
      const TPrintGlyphs::TEntry* ascii = glyphs.Ascii();
      for (uint32_t cp = 0x20; cp < 0x7F; ++cp) {
        unsigned long index = 0;
        double advance = -1;
        glyphs.Glyph(cp, index, advance);
        EXPECT_EQ(ascii[cp].Index, index) << "U+" << std::hex << cp;
        EXPECT_PRED2(SameBits, ascii[cp].Advance, advance) << "U+" << std::hex << cp;
      }
      // Noncharacters, which cairo does not measure, are the missing glyph
      // (that of a code point no face maps) at its advance.
      unsigned long missing = 1;
      double missingAdvance = 0;
      glyphs.Glyph(0x10FFFD, missing, missingAdvance);
      EXPECT_EQ(missing, 0u);
      for (uint32_t cp : {0xFDD0u, 0xFDEFu, 0xFFFEu, 0xFFFFu, 0x1FFFFu, 0x10FFFFu}) {
        unsigned long index = 1;
        double advance = 0;
        glyphs.Glyph(cp, index, advance);
        EXPECT_EQ(index, 0u) << std::hex << cp;
        EXPECT_PRED2(SameBits, advance, missingAdvance) << std::hex << cp;
      }

      // Whole texts: cairo adds the advances as it lays them out.
      for (const char* t : {"Balanço Patrimonial em 31/12/2024", "1.234.567.890,12 (9.876,54)", "R$ -0,00",
                            "Ativo Circulante — Disponível “Caixa” …", "│─┼┌┐└┘├┤ ■□▲▼", "ÀÉÎÕÜ àéîõü ÇçÑñ ªº°§",
                            "Ŀŀ ĳ Œœ Šš Žž ƒ € ‰ † ‡ • ™", "WWWW    iiii 0123456789"}) {
        cairo_text_extents_t te;
        cairo_scaled_font_text_extents(scaled, t, &te);
        EXPECT_PRED2(SameBits, MeasureTextWidth(t, font), te.x_advance)
            << t << ": " << Bits(MeasureTextWidth(t, font)) << " / " << Bits(te.x_advance);
      }
      cairo_scaled_font_destroy(scaled);
    }
  }
}
