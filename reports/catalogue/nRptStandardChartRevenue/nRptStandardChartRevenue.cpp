// Revenue definitions of the standard charts: each revenue with the account lines whose balances make
// it up.
#include <string>

#include "frame/nrwBaseDllReg.h"
#include "reports/common/catalogue/definition_listings.h"

using namespace nrw;

class TnRptStandardChartRevenue : public TnrwBaseDll {
 public:
  using TnrwBaseDll::TnrwBaseDll;

  std::string Versao() override { return "[versao: 1.0.0.0]"; }
  void ImprimirInterno() override { catalogo::ImprimirReceitas(this, catalogo::TPlano::Padrao); }
  void DoParamChange(TObject*, TnpqParamItem*) override {}
  void DoParamEnter(TObject*, TnpqParamItem*) override {}
  void DoParamExit(TObject*, TnpqParamItem*) override {}
};

NRW_MAIN_BLOCK(TnRptStandardChartRevenue)
