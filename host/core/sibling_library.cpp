/*
 * Loads a shared library from the folder of the binary holding this code and returns one entry
 * point's address, throwing with the attempted path on failure.
 */
#include "host/core/sibling_library.h"

#include <dlfcn.h>

#include "host/core/exception.h"

namespace nrw {

void* SiblingLibraryEntry(const std::string& file, const char* entry, const std::string& what,
                          const std::string& incomplete) {
  Dl_info info{};
  std::string pasta;
  if (dladdr(reinterpret_cast<void*>(&SiblingLibraryEntry), &info) && info.dli_fname) {
    pasta = info.dli_fname;
    const std::size_t barra = pasta.rfind('/');
    // Keeps the slash, so "/opt/a/libx.so" gives "/opt/a/"; without one, dlopen receives `file`
    // alone.
    pasta = barra == std::string::npos ? std::string() : pasta.substr(0, barra + 1);
  }
  const std::string caminho = pasta + file;
  void* lib = dlopen(caminho.c_str(), RTLD_NOW | RTLD_GLOBAL);
  if (!lib) {
    // Read once, because dlerror clears its message when called.
    const char* erro = dlerror();
    throw Exception("Não foi possível carregar " + what + " (" + caminho + "): " + (erro ? erro : ""));
  }
  void* f = dlsym(lib, entry);
  if (!f) throw Exception(incomplete + ": " + caminho);
  // The handle stays open, keeping this address valid.
  return f;
}

}  // namespace nrw
