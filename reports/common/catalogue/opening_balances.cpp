#include "reports/common/catalogue/opening_balances.h"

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

std::string FormatarValorSaldo(double valor) { return FormatFloat("##,###,##0.00", valor); }

}  // namespace nrw::catalogo
