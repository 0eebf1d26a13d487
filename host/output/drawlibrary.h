// The drawing library (nrwdraw): the PDF renderer and the charts' drawing,
// with cairo and the libraries it pulls in (pixman, fontconfig, png, X11,
// ...). It is loaded the first time a PDF is asked for, so a text or JSON
// print never maps them; it sits beside the host library.
#pragma once
#include <cstdint>

namespace nrw {

class TRenderer;

struct TDrawLibrary {
  // A new PDF renderer (host/output/pdf_renderer.h), owned by the caller.
  TRenderer* (*CreatePdfRenderer)();
  // The measures of a face whose file cannot be read, as the library draws
  // it (the family looked up by name): glyph index and advance of a code
  // point, ascent and line height, in report units at the pixel size.
  void (*Glyph)(int face, double pixelSize, uint32_t cp, unsigned long* index, double* advance);
  void (*Extents)(int face, double pixelSize, double* ascent, double* height);
};

// The library, loaded on first use; raises Exception when it cannot be.
const TDrawLibrary& DrawLibrary();

}  // namespace nrw
