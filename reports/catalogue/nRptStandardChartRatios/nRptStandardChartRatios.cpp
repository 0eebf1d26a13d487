// Financial ratios of the standard charts: each ratio with the account lines of its numerator and of
// its denominator, the result kind between them and its observation; each chart on its own pages.
#include <string>

#include "frame/nrwBaseDllReg.h"
#include "reports/common/catalogue/definition_listings.h"

using namespace nrw;

class TnRptStandardChartRatios : public TnrwBaseDll {
 public:
  using TnrwBaseDll::TnrwBaseDll;

  std::string Versao() override { return "[versao: 1.1.14.0]"; }
  void ImprimirInterno() override { catalogo::ImprimirIndices(this, catalogo::TPlano::Padrao); }
  void DoParamChange(TObject*, TnpqParamItem*) override {}
  void DoParamEnter(TObject*, TnpqParamItem*) override {}
  void DoParamExit(TObject*, TnpqParamItem*) override {}
};

NRW_MAIN_BLOCK(TnRptStandardChartRatios)
