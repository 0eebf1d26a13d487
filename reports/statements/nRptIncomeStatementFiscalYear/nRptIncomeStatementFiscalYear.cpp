// Income statement of the fiscal year: the statement a company files for
// whole months, per company or per branch. Analytic lines carry their amount
// in the first column, each group closes with a "*** Total" line carrying
// the group's balance in the second; lines are chosen by their print rule
// and by the company's tax regime. The run itself is the shared income
// statement of reports/common/statements.
#include <string>

#include "frame/nrwBaseDllReg.h"
#include "reports/common/catalogue/bookfolio.h"
#include "reports/common/statements/frame.h"
#include "reports/common/statements/income_statement.h"

using namespace nrw;

class TnRptIncomeStatementFiscalYear : public TnrwBaseDll {
public:
  using TnrwBaseDll::TnrwBaseDll;

  std::string Versao() override { return "[versao: 1.1.111.0]"; }
  void ImprimirInterno() override {
    demonstracoes::TnDemonstracaoResultado dre(Report, false, FConf.cdsConfLivroFolha.get());
    dre.Executar();
  }
  void DepoisConfigurar(TWinControl* Control) override {
    TnrwBaseDll::DepoisConfigurar(Control);
    FConf.DepoisConfigurar(Report->GetParams(), Control);
  }
  void DoParamChange(TObject*, TnpqParamItem* Param) override {
    demonstracoes::DoParamChange(demonstracoes::TDemonstracao::IncomeStatementFiscalYear, Report->GetParams(), FOldCodEmpAtiva,
                                 FConf.FAction, Param);
  }
  void DoParamEnter(TObject*, TnpqParamItem*) override {}
  void DoParamExit(TObject*, TnpqParamItem*) override {}

private:
  catalogo::TConfLivroFolha FConf;
  std::string FOldCodEmpAtiva;
};

NRW_MAIN_BLOCK(TnRptIncomeStatementFiscalYear)
