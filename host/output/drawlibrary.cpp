// Loads the drawing library (nrwdraw) beside the host library the first time
// a PDF is asked for (host/core/sibling_library.h).
#include "host/output/drawlibrary.h"

#include <memory>
#include <string>

#include "host/core/sibling_library.h"
#include "host/output/renderer.h"

namespace nrw {

const TDrawLibrary& DrawLibrary() {
  using TEntrada = const TDrawLibrary* (*)();
  static const TDrawLibrary* biblioteca = reinterpret_cast<TEntrada>(SiblingLibraryEntry(
      "libnrwdraw.so", "nrwBibliotecaDesenho", "a geração de PDF", "Geração de PDF incompleta"))();
  return *biblioteca;
}

std::unique_ptr<TRenderer> MakePdfRenderer() { return std::unique_ptr<TRenderer>(DrawLibrary().CreatePdfRenderer()); }

}  // namespace nrw
