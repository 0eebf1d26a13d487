// Revenue definitions of the companies' charts: each revenue with the account lines whose balances
// make it up, the revenues of the chosen origins only.
#include <string>

#include "frame/nrwBaseDllReg.h"
#include "reports/common/catalogue/definition_listings.h"

using namespace nrw;

class TnRptCompanyChartRevenue : public TnrwBaseDll {
 public:
  using TnrwBaseDll::TnrwBaseDll;

  std::string Versao() override { return "[versao: 1.0.18.0]"; }
  void ImprimirInterno() override { catalogo::ImprimirReceitas(this, catalogo::TPlano::Empresa); }
  void DoParamChange(TObject*, TnpqParamItem*) override {}
  void DoParamEnter(TObject*, TnpqParamItem*) override {}
  void DoParamExit(TObject*, TnpqParamItem*) override {}
};

NRW_MAIN_BLOCK(TnRptCompanyChartRevenue)
