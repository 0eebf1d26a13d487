// History groups allowed on the accounts of the standard charts: one head per
// account with its groups ("pQuebra" 1) or per history group with its
// accounts ("pQuebra" 2); each standard chart starts a new page numbered
// from 1. No company header: standard charts belong to no company.
#include <string>

#include "frame/nrwBaseDllReg.h"
#include "reports/common/catalogue/groups.h"

using namespace nrw;

namespace {

const catalogo::TListagemGrupos kListagem = {
    {{"Conta", "Grupo Histórico", "Conta : ", "ContaCtb", "DescrConta", "CodigoGrupoHistCtb", "DescrGrupoHistCtb",
      "CODIGOPADRAO;CONTACTB;", "CODIGOPADRAO;DESCRCONTA;CONTACTB;", "CODIGOGRUPOHISTCTB"},
     {"Grupo Histórico", "Conta", "Grupo Hístórico: ", "CodigoGrupoHistCtb", "DescrGrupoHistCtb", "ContaCtb",
      "DescrConta", "CODIGOPADRAO;CODIGOGRUPOHISTCTB;", "CODIGOPADRAO;DESCRGRUPOHISTCTB;CODIGOGRUPOHISTCTB;",
      "CONTACTB"}},
    "CodigoPadrao"};

}  // namespace

class TnRptStandardChartHistoryGroups : public TnrwBaseDll {
public:
  using TnrwBaseDll::TnrwBaseDll;

  std::string Versao() override { return "[versao: 1.0.0.0]"; }
  void ImprimirInterno() override { catalogo::ImprimirGrupos(this, kListagem, FEstado); }
  void DoParamChange(TObject*, TnpqParamItem*) override {}
  void DoParamEnter(TObject*, TnpqParamItem*) override {}
  void DoParamExit(TObject*, TnpqParamItem*) override {}

private:
  catalogo::TEstadoGrupos FEstado;  // group fields, head text, standard chart of the row printed last
};

NRW_MAIN_BLOCK(TnRptStandardChartHistoryGroups)
