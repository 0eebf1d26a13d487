// Parameter-form reactions to a change of the host's active company
// ("gCodigoEmpresaAtiva"): the fields that belong to one company (branch,
// book number, first folio) are emptied when the user switches companies.
// The report object remembers the company it saw last in a field of its own,
// empty when the object is made, so the first reaction on a new form clears
// the fields whenever an active company is set.
#pragma once
#include <string>
#include <vector>

#include "host/report/params.h"

namespace nrw::catalogo {

// Reads the active company (trimmed when `aparar`); when it differs from
// `anterior`, clears the editors of `campos` in their order and stores it in
// `anterior`. Fields without an editor on the form are skipped. True when
// the company had changed.
bool LimparSeEmpresaAtivaMudou(TnpqPowerParam* params, std::string& anterior, const std::vector<std::string>& campos,
                               bool aparar = false);

// The reaction of the histories listing and the company chart listing:
// clears "pNumeroLivro" and "pNumeroFolha" when the active company changed
// since `FOldCodEmpAtiva`. Runs on every change of any field.
void LimparLivroFolhaAoTrocarEmpresa(TnpqPowerParam* params, std::string& FOldCodEmpAtiva);

// The reaction of the legal books and balance sheets: clears "pCodigoEstab",
// "pNumeroLivro" and "pNumeroFolha" (in this order) when the active company
// changed.
bool LimparFilialLivroFolhaAoTrocarEmpresa(TnpqPowerParam* params, std::string& FOldCodEmpAtiva, bool aparar = false);

// The text of a parameter's editor; '' when the form shows no such field.
std::string TextoEditor(TnpqPowerParam* params, const std::string& campo);

}  // namespace nrw::catalogo
