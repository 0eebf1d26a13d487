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

// Prints section `secao` once with its heading mark as `titulo` says, the
// definition's mark back afterwards however the print ends: a report whose
// group opens with a line of the same section as the lines under it marks
// that line; a caption printed in a heading's section that heads nothing
// is logged as a line.
inline void ImprimirComMarca(TnrwReport* report, int secao, bool titulo) {
  TnpqSection* s = report->GetSections(secao);
  if (!s || s->Heading == titulo) {
    report->RepPrintSection(secao);
    return;
  }
  struct TVolta {
    TnpqSection* S;
    bool Marca;
    ~TVolta() { S->Heading = Marca; }
  } volta{s, s->Heading};
  s->Heading = titulo;
  report->RepPrintSection(secao);
}

}  // namespace nrw
