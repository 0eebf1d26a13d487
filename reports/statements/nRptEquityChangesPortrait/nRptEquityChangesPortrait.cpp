// Statement of changes in equity on a portrait page: a history column, one column
// per equity component grouped under its type and a total column, built at
// run time by the layout manager; opening balance, movements and closing
// balance of each company or branch, optionally after the previous period,
// then the observations, the recognition text and the signatures. The run
// is the shared one of reports/common/statements/equity_changes.
#include <string>

#include "frame/nrwBaseDllReg.h"
#include "reports/common/catalogue/bookfolio.h"
#include "reports/common/statements/equity_changes.h"
#include "reports/common/statements/frame.h"

using namespace nrw;

class TnRptEquityChangesPortrait : public TnrwBaseDll {
public:
  using TnrwBaseDll::TnrwBaseDll;

  std::string Versao() override { return "[versao: 1.1.111.0]"; }
  void ImprimirInterno() override {
    demonstracoes::TnMutacoesPatrimonio dmpl(Report, false, FConf.cdsConfLivroFolha.get());
    dmpl.ImprimirInterno();
  }
  void DepoisConfigurar(TWinControl* Control) override {
    TnrwBaseDll::DepoisConfigurar(Control);
    FConf.DepoisConfigurar(Report->GetParams(), Control);
  }
  void DoParamChange(TObject*, TnpqParamItem* Param) override {
    demonstracoes::DoParamChange(demonstracoes::TDemonstracao::EquityChangesPortrait, Report->GetParams(), FOldCodEmpAtiva, FConf.FAction,
                                 Param);
  }
  void DoParamEnter(TObject*, TnpqParamItem*) override {}
  void DoParamExit(TObject*, TnpqParamItem*) override {}

private:
  catalogo::TConfLivroFolha FConf;
  std::string FOldCodEmpAtiva;
};

NRW_MAIN_BLOCK(TnRptEquityChangesPortrait)
