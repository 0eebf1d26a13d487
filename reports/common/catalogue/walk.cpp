/*
 * Small steps for a report's walk over its rows: creating the header object, switching company,
 * counting progress and building period captions. The caller owns the header and drives the loop.
 */
#include "reports/common/catalogue/walk.h"

#include "host/core/rtl.h"

namespace nrw::catalogo {

std::unique_ptr<TnCabecalhoRelatorio> CriarCabecalhoListagem(TnrwReport* report) {
  return std::make_unique<TnCabecalhoRelatorio>(report, false, false, false, false, true, Variant(), -1, 0, 0, "", "",
                                                false);
}

void IniciarEmpresa(TnrwReport* report, TnCabecalhoRelatorio* cabecalho, int codigoEmpresa) {
  if (cabecalho) cabecalho->Executar(codigoEmpresa);
  if (!report->CSLIsPageEnd()) report->SetCSLIsPageEnd(true);
  report->SetPageNo(0);
}

bool TProgresso::Avancar() {
  ++FContador;
  const bool cancelou = FReport->CSLShowProgress(FContador, FTotal);
  // Progress is reported either way; the cancel only reaches the caller when FHonrar is set.
  return cancelou && FHonrar;
}

std::string LegendaPeriodo(const std::string& inicial, const std::string& final) {
  if (Trim(inicial).empty() || Trim(final).empty()) return "";
  return "Período: " + inicial + " a " + final;
}

std::string LegendaPeriodoMensal(const std::string& inicial, const std::string& final) {
  if (Trim(inicial).empty() || Trim(final).empty()) return "";
  // With day/month/year dates, 15/02/2024 and 10/03/2024 give "Período: 01/02/2024 a 31/03/2024".
  return "Período: " + DateToStr(StartOfTheMonth(StrToDate(inicial))) + " a " +
         DateToStr(EndOfTheMonth(StrToDate(final)));
}

}  // namespace nrw::catalogo
