/*
 * Builds the report header with fixed options, varying only the branch text, and turns an
 * account's classification into its group's sign.
 */
#include "reports/common/cash_checks/reconciliation.h"

#include "host/core/variant.h"
#include "host/ledger/nctbsfuncoes.h"

namespace nrw::concil {

std::unique_ptr<TnCabecalhoRelatorio> CriarCabecalho(TnrwReport* report, const std::string& codigoEstab) {
  return std::make_unique<TnCabecalhoRelatorio>(report, false, false, true, false, true, Variant(), -1, 0, 0,
                                                codigoEstab, "", false);
}

int NaturezaGrupo(const std::array<int, 10>& naturezas, const std::string& classif) {
  // A stored value other than -1, 0 included, counts as debit (1).
  return naturezas[std::size_t(Nctbsfuncoes_u::GrupoClassificacao(classif))] == -1 ? -1 : 1;
}

}  // namespace nrw::concil
