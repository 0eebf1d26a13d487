// Income statement of a period beside the accumulated span: every line and
// total shows the period's amount (a quarter, say) in the first column and
// the amount accumulated from the start of the span in the second, from two
// provider runs merged line by line. The run itself is the shared income
// statement of reports/common/statements.
#include <string>

#include "frame/nrwBaseDllReg.h"
#include "reports/common/catalogue/bookfolio.h"
#include "reports/common/statements/frame.h"
#include "reports/common/statements/income_statement.h"

using namespace nrw;

class TnRptIncomeStatementQuarterly : public TnrwBaseDll {
public:
  using TnrwBaseDll::TnrwBaseDll;

  std::string Versao() override { return "[versao: 1.1.111.0]"; }
  void ImprimirInterno() override {
    demonstracoes::TnDemonstracaoResultado dre(Report, true, FConf.cdsConfLivroFolha.get());
    dre.Executar();
  }
  void DepoisConfigurar(TWinControl* Control) override {
    TnrwBaseDll::DepoisConfigurar(Control);
    FConf.DepoisConfigurar(Report->GetParams(), Control);
  }
  void DoParamChange(TObject*, TnpqParamItem* Param) override {
    demonstracoes::DoParamChange(demonstracoes::TDemonstracao::IncomeStatementQuarterly, Report->GetParams(), FOldCodEmpAtiva,
                                 FConf.FAction, Param);
  }

private:
  catalogo::TConfLivroFolha FConf;
  std::string FOldCodEmpAtiva;
};

NRW_MAIN_BLOCK(TnRptIncomeStatementQuarterly)
