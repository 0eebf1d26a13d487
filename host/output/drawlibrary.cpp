// Loads the drawing library (nrwdraw) beside the host library the first time
// a PDF is asked for, as the PostgreSQL access is loaded (see
// host/data/connection.cpp).
#include "host/output/drawlibrary.h"

#include <dlfcn.h>

#include <memory>
#include <string>

#include "host/core/exception.h"
#include "host/output/renderer.h"

namespace nrw {

const TDrawLibrary& DrawLibrary() {
  using TEntrada = const TDrawLibrary* (*)();
  static const TDrawLibrary* biblioteca = [] {
    Dl_info info{};
    std::string pasta;
    if (dladdr(reinterpret_cast<void*>(&DrawLibrary), &info) && info.dli_fname) {
      pasta = info.dli_fname;
      const std::size_t barra = pasta.rfind('/');
      pasta = barra == std::string::npos ? std::string() : pasta.substr(0, barra + 1);
    }
    const std::string caminho = pasta + "libnrwdraw.so";
    void* lib = dlopen(caminho.c_str(), RTLD_NOW | RTLD_GLOBAL);
    if (!lib) {
      const char* erro = dlerror();
      throw Exception("Não foi possível carregar a geração de PDF (" + caminho + "): " + (erro ? erro : ""));
    }
    void* f = dlsym(lib, "nrwBibliotecaDesenho");
    if (!f) throw Exception("Geração de PDF incompleta: " + caminho);
    return reinterpret_cast<TEntrada>(f)();
  }();
  return *biblioteca;
}

std::unique_ptr<TRenderer> MakePdfRenderer() { return std::unique_ptr<TRenderer>(DrawLibrary().CreatePdfRenderer()); }

}  // namespace nrw
