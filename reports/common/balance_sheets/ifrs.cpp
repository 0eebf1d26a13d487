/*
 * Works out the IFRS dates by whole calendar years from the adoption date and builds the notice
 * for a company without one.
 */
#include "reports/common/balance_sheets/ifrs.h"

#include "host/core/rtl.h"
#include "host/ledger/zhsfuncoes.h"

namespace nrw::balanco {

namespace {
TDateTime InicioDoAno(TDateTime d) { return EncodeDate(YearOf(d), 1, 1); }
}  // namespace

// The day is taken off before the year is read, so an adoption on 1 January falls back to the
// previous year.
TDateTime DataSaldoIFRS(TDateTime dataAdocao) { return InicioDoAno(DateOf(dataAdocao) - 1); }

bool DatasPropostasIFRS(TDateTime dataAdocao, TDateTime& dataFinal, TDateTime& dataBalancoAnt) {
  if (dataAdocao == 0) return false;
  const int ano = YearOf(dataAdocao);
  dataFinal = EncodeDate(ano, 12, 31);
  dataBalancoAnt = EncodeDate(ano, 1, 1) - 1;
  return true;
}

std::string MensagemSemAdocaoIFRS(int codigoEmpresa, const std::string& nomeEmpresa) {
  return "Empresa: " + FormatFloat("0000", codigoEmpresa) + " " + nomeEmpresa + " - " +
         " Não possui a configuração da Adoção! " + " Para configurar acesse o menu " + "\"" +
         Zhsfuncoes_u::GetMenuAction("actTnCtbDMOpcaoIFRS") + "\"";
}

}  // namespace nrw::balanco
