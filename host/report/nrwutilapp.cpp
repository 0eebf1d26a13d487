#include "host/report/nrwutilapp.h"

#include "host/core/rtl.h"

namespace nrw {
namespace Nrwutilapp {

std::string PegarGrupoClassif(const std::string& classif) {
  std::size_t dot = classif.find('.');
  return dot == std::string::npos ? classif : classif.substr(0, dot);
}

std::string PorEspacosEntreLetras(const std::string& text) {
  std::string out;
  int n = Utf8Length(text);
  for (int i = 1; i <= n; ++i) {
    if (i > 1) out += ' ';
    out += Copy(text, i, 1);
  }
  return out;
}

}  // namespace Nrwutilapp
}  // namespace nrw
