/*
 * Narrows a caller's table to one company at a time through its filter and puts the caller's own
 * filter back afterwards. Opening saves the filter state, each company's filter is built on that
 * saved state, and restoring ends the use of the table.
 */
#include "reports/common/books/caller_rows.h"

#include <set>

#include "host/core/exception.h"
#include "host/core/nutil.h"
#include "host/core/object.h"
#include "host/core/rtl.h"
#include "host/report/paramread.h"

namespace nrw::livros {

void TLinhasChamador::Abrir(const TnpqPowerParam* params) {
  FLinhas = TabelaDoParametro(params, "pClientRefer");
  if (!FLinhas) return;
  FReferencia = FLinhas->Handle();
  FEmpresa = FLinhas->FindField("CODIGOEMPRESA");
  FFiltro = FLinhas->Filter();
  FFiltrado = FLinhas->Filtered();
  FGuardado = true;
}

void TLinhasChamador::VerificarEmpresas(TnClientDataSet* empresas, const std::string& campo,
                                        const std::string& nomeLinhas) {
  if (!FLinhas || FEmpresa) return;
  std::set<int> distintas;
  TField* f = empresas->FieldByName(campo);
  for (empresas->First(); !empresas->Eof(); empresas->Next()) distintas.insert(f->AsInteger());
  // Leaves the list on its first row for the caller's own walk.
  empresas->First();
  if (distintas.size() > 1)
    throw Exception("As " + nomeLinhas +
                    " informadas em \"pClientRefer\" não têm a coluna CODIGOEMPRESA: informe uma só empresa em "
                    "\"pCodigoEmpresa\".");
}

TnClientDataSet* TLinhasChamador::LinhasDaEmpresa(int empresa, const std::string& condicao) {
  if (FEmpresa || !condicao.empty()) {
    std::string cond =
        FEmpresa ? "CODIGOEMPRESA = " + Nutil::ValorParaFiltro(Variant(static_cast<long long>(empresa)), ftInteger) : "";
    // Without the parentheses, an "or" inside `condicao` would let in rows of other companies.
    if (!condicao.empty()) cond = cond.empty() ? "(" + condicao + ")" : cond + " and (" + condicao + ")";
    FLinhas->SetFiltered(false);
    // Starts from the saved filter, not the current one, so one company's condition is not carried
    // into the next.
    FLinhas->SetFilter(FFiltrado && !Trim(FFiltro).empty() ? "(" + FFiltro + ") and " + cond : cond);
    FLinhas->SetFiltered(true);
  }
  return FLinhas;
}

void TLinhasChamador::Restaurar() {
  if (!FLinhas || !FGuardado) return;
  // The table may have been freed meanwhile, so the pointer is used only if the handle still
  // resolves to it.
  if (HandleRegistry::ResolveAs<TnClientDataSet>(FReferencia) == FLinhas) {
    FLinhas->SetFiltered(false);
    FLinhas->SetFilter(FFiltro);
    FLinhas->SetFiltered(FFiltrado);
  }
  // Makes a second call, such as the destructor's, do nothing.
  FGuardado = false;
  FLinhas = nullptr;
  FEmpresa = nullptr;
}

}  // namespace nrw::livros
