// The heading of a group of lines that a report repeats itself on a page
// that opens inside the group (the reports whose groups the engine does not
// keep: see TnrwReport::AbrirGrupo for those it keeps).
//
// TTituloContinuado: the heading of the group printing; a page that opens
// inside the group repeats it marked " (continuação)", so that no page starts
// with lines that never say whose they are.
#pragma once
#include <string>
#include <utility>

#include "host/report/report.h"

namespace nrw {

class TTituloContinuado {
public:
  // From the heading's printing to the group's last line (its total).
  void Abrir(std::string titulo) { FTitulo = std::move(titulo); }
  void Fechar() { FTitulo.clear(); }
  bool Aberto() const { return !FTitulo.empty(); }
  // After the page header: the open heading, marked, through `imprimir`.
  template <class F>
  void Repetir(F&& imprimir) const {
    if (Aberto()) imprimir(Marcado(FTitulo));
  }
  static std::string Marcado(const std::string& titulo) { return TnrwReport::TextoContinuado(titulo); }

private:
  std::string FTitulo;
};

}  // namespace nrw
