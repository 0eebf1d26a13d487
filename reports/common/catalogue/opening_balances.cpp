/*
 * Supports balance listings with a choice of heading and line levels, and with amounts handled as
 * whole cents. A row's amount is turned into cents, added to running totals and only then
 * formatted, so totals gather no floating-point error.
 */
#include "reports/common/catalogue/opening_balances.h"

#include "host/core/centavos.h"
#include "host/core/dataset.h"
#include "host/core/exception.h"
#include "host/core/rtl.h"

namespace nrw::catalogo {

TQuebraSaldos EscolherQuebraSaldos(int quebra) {
  switch (quebra) {
    case 1: return {kNivelMoeda, kNivelConta};
    case 2: return {kNivelConta, kNivelMoeda};
    default:
      throw Exception("Quebra inválida: " + IntToStr(quebra) +
                      ". Informe 1 (por Moeda, com as contas nas linhas) ou 2 (por Conta Contábil, com as moedas nas "
                      "linhas).");
  }
}

int64_t CentavosSaldo(const TnClientDataSet& ds, const char* tabela, const char* coluna) {
  // The row's description is passed as a lambda, so its text is not put together here for each
  // amount.
  return ValorEmCentavos(ds.FieldByName(coluna)->AsFloat(), [&] {
    std::string onde = std::string(tabela) + ", empresa " + ds.FieldByName("CodigoEmpresa")->AsString() +
                       ", filial " + ds.FieldByName("CodigoEstab")->AsString() + ", moeda " +
                       ds.FieldByName("CodigoMoeda")->AsString() + ", conta " + ds.FieldByName("ContaCtb")->AsString();
    // FindField gives null for a missing column, where FieldByName would raise; rows without a
    // cost centre rely on this.
    if (const TField* centro = ds.FindField("CodigoCentroCusto")) onde += ", centro de custo " + centro->AsString();
    return onde + ", data " + ds.FieldByName("DataSaldo")->AsString() + ", coluna " + coluna;
  });
}

void SomarSaldo(int64_t& soma, int64_t centavos) {
  SomarCentavos(soma, centavos, [] { return std::string("totais dos saldos implantados"); });
}

std::string FormatarValorSaldo(int64_t centavos) { return FormatFloat("##,###,##0.00", double(centavos) / 100.0); }

std::string FormatarTotalSaldo(int64_t centavos, const std::string& oQue) {
  // The check comes before formatting, so a refused total never becomes text.
  ConferirSoma(centavos, [&] { return oQue; });
  return FormatarValorSaldo(centavos);
}

}  // namespace nrw::catalogo
