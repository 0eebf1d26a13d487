// Steps of the catalogue listings' walk over the report's main query that
// several listings share: the header object of a listing, the move to a new
// company (its header, a page end, page numbers from 1 again), progress
// reporting that honours or ignores a cancel, and the period caption.
#pragma once
#include <memory>
#include <string>

#include "host/report/cabecalho.h"
#include "host/report/report.h"

namespace nrw::catalogo {

// The header object of a master-data listing: no logo, no book and folio,
// no individual printing (the listing restarts its page numbers itself), no
// front and back, first folio, no section list, folio 0, book 0, no branch,
// no labels, not per branch.
std::unique_ptr<TnCabecalhoRelatorio> CriarCabecalhoListagem(TnrwReport* report);

// Frees the object a field holds when the run leaves its block, whichever
// way it leaves (the header object of a run, for instance).
template <class T>
class TLiberarAoSair {
public:
  explicit TLiberarAoSair(std::unique_ptr<T>& obj) : FObj(obj) {}
  ~TLiberarAoSair() { FObj.reset(); }
  TLiberarAoSair(const TLiberarAoSair&) = delete;
  TLiberarAoSair& operator=(const TLiberarAoSair&) = delete;

private:
  std::unique_ptr<T>& FObj;
};

// The walk reached the rows of another company (or, in a listing without
// header object, of another outer group such as a standard chart): the header
// object, when there is one, loads the company, the page ends (unless an end
// is already pending) and the next page is numbered 1.
void IniciarEmpresa(TnrwReport* report, TnCabecalhoRelatorio* cabecalho, int codigoEmpresa);

// Progress of a walk: one step per row. Listings that honour a cancel leave
// their loop when Avancar answers True; the others report and go on.
class TProgresso {
public:
  TProgresso(TnrwReport* report, int total, bool honrarCancelamento)
      : FReport(report), FTotal(total), FHonrar(honrarCancelamento) {}
  // Counts one row and reports it; True when the walk must stop here.
  bool Avancar();
  int Contador() const { return FContador; }
  int Total() const { return FTotal; }

private:
  TnrwReport* FReport;
  int FTotal;
  bool FHonrar;
  int FContador = 0;
};

// "Período: <inicial> a <final>" with the texts as typed, or "" unless both
// are filled in.
std::string LegendaPeriodo(const std::string& inicial, const std::string& final);
// The same over whole months: from the first day of the initial date's month
// to the last day of the final date's month. A text that is not a date
// raises the conversion error.
std::string LegendaPeriodoMensal(const std::string& inicial, const std::string& final);

}  // namespace nrw::catalogo
