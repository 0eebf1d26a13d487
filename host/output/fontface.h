// The faces of the bundled fonts as the metrics see them, shared by the text
// measures and the PDF drawing so that a width measured for layout is the
// width printed.
//
// Faces are read from the DejaVu font files themselves with FreeType, not
// looked up by family name, so the result does not depend on the font
// configuration of the machine. Advances are taken unhinted (the faces'
// linear advances, not rounded to device pixels): a text has the same width
// on every page size, zoom and output. The figures are the very doubles
// cairo's FreeType faces give with hinting off and unhinted metrics (the
// drawing library draws with those), computed the same way: a glyph's
// linear advance read at the em size (16.16), divided by the em and
// multiplied by the pixel size; the ascent and line height are the face's
// design figures over the em, times the size.
//
// Internal to the output layer.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "host/report/printlog.h"

namespace nrw {

// Font size in report units (points -> pixels at 96 dpi). A size that is not
// a positive number counts as the default 8 pt; sizes are capped at 500 pt.
double PrintFontPixelSize(const TPrintFont& font);

// The face of the font: 0..7, DejaVu Sans (0..3) or DejaVu Sans Mono (4..7,
// for "... Mono" or a fixed-pitch name); +1 oblique, +2 bold.
int PrintFontFaceIndex(const TPrintFont& font);
constexpr int kPrintFontFaces = 8;
// The font file of a face (under NRW_FONT_DIR, else the system's DejaVu folder).
std::string PrintFontFile(int face);
// The family, oblique and bold of a face, for looking it up by name when its
// file cannot be read.
const char* PrintFontFamily(int face);

// The glyphs of one font, looked up once per character.
class TPrintGlyphs {
public:
  explicit TPrintGlyphs(const TPrintFont& font);
  // The glyph index of a code point (0, the missing-glyph box, when the face
  // has none) and its advance in report units.
  void Glyph(uint32_t cp, unsigned long& index, double& advance) const;

  // The glyphs of the printable ASCII characters (0x20..0x7E), indexed by
  // the character: most of a text, laid out from a table without a call a
  // character. The same figures Glyph gives.
  struct TEntry {
    unsigned long Index = 0;
    double Advance = 0;
  };
  const TEntry* Ascii() const;

private:
  void* FTable;
};

// The last few fonts asked for and what was found for each: texts alternate
// between the few fonts of a page's columns, and telling a font's face from
// its name costs more than the text's measure.
template <class T> class TRecentes {
public:
  T* Find(const TPrintFont& f) {
    for (TEntrada& e : FEntradas)
      if (e.Usada && e.Fonte.Size == f.Size && e.Fonte.Bold == f.Bold && e.Fonte.Italic == f.Italic &&
          e.Fonte.Name == f.Name)
        return &e.Valor;
    return nullptr;
  }
  void Put(const TPrintFont& f, T valor) {
    TEntrada& e = FEntradas[FProxima];
    FProxima = (FProxima + 1) % FEntradas.size();
    e = TEntrada{true, f, valor};
  }

private:
  struct TEntrada {
    bool Usada = false;
    TPrintFont Fonte;
    T Valor{};
  };
  std::array<TEntrada, 6> FEntradas;
  std::size_t FProxima = 0;
};

}  // namespace nrw
