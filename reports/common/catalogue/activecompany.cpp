/*
 * Empties a parameter form's editors when the host's active company differs from the one the
 * caller remembers. Both reactions hand their own field list to one shared comparison. Nothing is
 * kept here between calls: the caller's string is the memory and is rewritten on a change.
 */
#include "reports/common/catalogue/activecompany.h"

#include "host/core/rtl.h"
#include "host/data/nutildb.h"
#include "host/report/form.h"

namespace nrw::catalogo {

std::string TextoEditor(TnpqPowerParam* params, const std::string& campo) {
  TnFraControle* ed = params ? params->EdFindFieldControl(campo) : nullptr;
  return ed ? ed->GetAsString() : std::string();
}

bool LimparSeEmpresaAtivaMudou(TnpqPowerParam* params, std::string& anterior, const std::vector<std::string>& campos,
                               bool aparar) {
  std::string atual = nDMDBXDataModel::GetValue("gCodigoEmpresaAtiva");
  if (aparar) atual = Trim(atual);
  if (atual == anterior) return false;
  for (const std::string& campo : campos)
    if (TnFraControle* ed = params ? params->EdFindFieldControl(campo) : nullptr) ed->Clear();
  // Stored even when no editor was found to clear, so one switch of company is reported once.
  anterior = atual;
  return true;
}

void LimparLivroFolhaAoTrocarEmpresa(TnpqPowerParam* params, std::string& FOldCodEmpAtiva) {
  LimparSeEmpresaAtivaMudou(params, FOldCodEmpAtiva, {"pNumeroLivro", "pNumeroFolha"});
}

bool LimparFilialLivroFolhaAoTrocarEmpresa(TnpqPowerParam* params, std::string& FOldCodEmpAtiva, bool aparar) {
  return LimparSeEmpresaAtivaMudou(params, FOldCodEmpAtiva, {"pCodigoEstab", "pNumeroLivro", "pNumeroFolha"}, aparar);
}

}  // namespace nrw::catalogo
