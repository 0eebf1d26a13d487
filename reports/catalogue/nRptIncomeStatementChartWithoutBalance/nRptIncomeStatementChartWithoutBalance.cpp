// Income-statement chart without balances: the lines of the income-statement layouts with
// their numbering and, on request, the lines a computed line adds or subtracts.
#include <string>

#include "frame/nrwBaseDllReg.h"
#include "reports/common/catalogue/statement_layout.h"

using namespace nrw;

class TnRptIncomeStatementChartWithoutBalance : public TnrwBaseDll {
public:
  using TnrwBaseDll::TnrwBaseDll;

  std::string Versao() override { return "[versao: 1.0.0.0]"; }
  void ImprimirInterno() override { catalogo::ImprimirPlanoDRESemSaldo(this, false); }
  void DoParamChange(TObject*, TnpqParamItem*) override {}
  void DoParamEnter(TObject*, TnpqParamItem*) override {}
  void DoParamExit(TObject*, TnpqParamItem*) override {}
};

NRW_MAIN_BLOCK(TnRptIncomeStatementChartWithoutBalance)
