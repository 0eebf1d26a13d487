// Standard charts and their accounts: one head per standard chart with its
// accounts ("pQuebra" 1), or one head per account with the standard charts
// that hold it ("pQuebra" 2). A new group is only a new head: the listing
// never ends a page by itself.
#include <string>

#include "frame/nrwBaseDllReg.h"
#include "reports/common/catalogue/groups.h"

using namespace nrw;

namespace {

const catalogo::TListagemGrupos kListagem = {
    {{"Plano Padrão", "Conta", "Plano Padrão: ", "CodigoPadrao", "DescrPlano", "ContaCtb", "DescrConta",
      "CODIGOPADRAO;", "DESCRPLANO;", "CONTACTB"},
     {"Conta", "Plano Padrão", "Conta: ", "ContaCtb", "DescrConta", "CodigoPadrao", "DescrPlano", "CONTACTB;",
      "DESCRCONTA;", "CODIGOPADRAO"}},
    nullptr};

}  // namespace

class TnRptStandardChartDefinition : public TnrwBaseDll {
public:
  using TnrwBaseDll::TnrwBaseDll;

  std::string Versao() override { return "[versao: 1.0.0.0]"; }
  void ImprimirInterno() override { catalogo::ImprimirGrupos(this, kListagem, FEstado); }
  void DoParamChange(TObject*, TnpqParamItem*) override {}
  void DoParamEnter(TObject*, TnpqParamItem*) override {}
  void DoParamExit(TObject*, TnpqParamItem*) override {}

private:
  catalogo::TEstadoGrupos FEstado;  // group fields and head text
};

NRW_MAIN_BLOCK(TnRptStandardChartDefinition)
