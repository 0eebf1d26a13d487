/*
 * Turns the text of a date parameter and of a group parameter into values the reports can use, and
 * otherwise ends the run with an exception quoting the parameter's name and text.
 */
#include "reports/common/trial_balances/parametros.h"

#include "host/core/exception.h"
#include "host/report/nrwutilapp.h"

namespace nrw::balancetes {

TDateTime DataObrigatoria(TnpqPowerParam* params, const std::string& nome) {
  const std::string texto = Trim(params->GetValues(nome));
  TDateTime d = 0;
  // The empty text is refused here too, so a blank parameter never passes as date 0.
  if (texto.empty() || !TryStrToDateTime(texto, d))
    throw Exception("O parâmetro \"" + nome + "\" deve ser uma data (dd/mm/aaaa): '" + TextoParaMensagem(texto) + "'.");
  return d;
}

std::string CondicaoGruposParametro(TnpqPowerParam* params, int tipo, const std::string& nome) {
  const std::string texto = Trim(params->GetValues(nome));
  try {
    return Nrwutilapp::IncluiExcluiGruposClassif(tipo, texto);
  } catch (const EConvertError&) {
    throw Exception("O parâmetro \"" + nome + "\" deve listar classificações separadas por ponto e vírgula (ex.: 3;4.2): '" +
                    TextoParaMensagem(texto) + "'.");
  }
}

}  // namespace nrw::balancetes
