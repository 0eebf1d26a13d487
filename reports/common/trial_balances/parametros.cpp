#include "reports/common/trial_balances/parametros.h"

#include "host/core/exception.h"

namespace nrw::balancetes {

TDateTime DataObrigatoria(TnpqPowerParam* params, const std::string& nome) {
  const std::string texto = Trim(params->GetValues(nome));
  TDateTime d = 0;
  if (texto.empty() || !TryStrToDateTime(texto, d))
    throw Exception("O parâmetro \"" + nome + "\" deve ser uma data (dd/mm/aaaa): '" + TextoParaMensagem(texto) + "'.");
  return d;
}

}  // namespace nrw::balancetes
