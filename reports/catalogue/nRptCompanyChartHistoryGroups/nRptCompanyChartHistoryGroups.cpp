// History groups allowed on the accounts of each company's chart: one head
// per account with its groups below it ("pQuebra" 1), or one head per history
// group with its accounts below it ("pQuebra" 2); a new company starts a new
// page under its own header, numbered from 1.
#include <memory>
#include <string>

#include "frame/nrwBaseDllReg.h"
#include "host/report/cabecalho.h"
#include "reports/common/catalogue/groups.h"
#include "reports/common/catalogue/walk.h"

using namespace nrw;

namespace {

const catalogo::TListagemGrupos kListagem = {
    {{"Conta Contábil", "Grupo de Histórico", "Conta Contábil: ", "ContaCtb", "DescrConta", "CodigoGrupoHistCtb",
      "DescrGrupoHistCtb", "CODIGOEMPRESA;CONTACTB;", "CODIGOEMPRESA;DESCRCONTA;", "CODIGOGRUPOHISTCTB"},
     {"Grupo de Histórico", "Conta Contábil", "Grupo de Hístórico: ", "CodigoGrupoHistCtb", "DescrGrupoHistCtb",
      "ContaCtb", "DescrConta", "CODIGOEMPRESA;CODIGOGRUPOHISTCTB;", "CODIGOEMPRESA;DESCRGRUPOHISTCTB;", "CONTACTB"}},
    "CodigoEmpresa"};

}  // namespace

class TnRptCompanyChartHistoryGroups : public TnrwBaseDll {
public:
  using TnrwBaseDll::TnrwBaseDll;

  std::string Versao() override { return "[versao: 1.0.18.0]"; }
  void ImprimirInterno() override;
  void DoParamChange(TObject*, TnpqParamItem*) override {}
  void DoParamEnter(TObject*, TnpqParamItem*) override {}
  void DoParamExit(TObject*, TnpqParamItem*) override {}

private:
  catalogo::TEstadoGrupos FEstado;  // group fields, head text, company of the row printed last
  std::unique_ptr<TnCabecalhoRelatorio> FCabecalho;
};

void TnRptCompanyChartHistoryGroups::ImprimirInterno() {
  catalogo::TLiberarAoSair<TnCabecalhoRelatorio> liberar(FCabecalho);
  catalogo::ImprimirGrupos(this, kListagem, FEstado, [this](int empresa) {
    FCabecalho = catalogo::CriarCabecalhoListagem(Report);
    FCabecalho->Executar(empresa);
    return FCabecalho.get();
  });
}

NRW_MAIN_BLOCK(TnRptCompanyChartHistoryGroups)
