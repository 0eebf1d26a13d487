// Financial ratios of the companies' charts: each ratio with the account lines of its numerator and of
// its denominator, the result kind between them and its observation, the ratios of the chosen origins
// only.
#include <string>

#include "frame/nrwBaseDllReg.h"
#include "reports/common/catalogue/definition_listings.h"

using namespace nrw;

class TnRptCompanyChartRatios : public TnrwBaseDll {
 public:
  using TnrwBaseDll::TnrwBaseDll;

  std::string Versao() override { return "[versao: 1.0.18.0]"; }
  void ImprimirInterno() override { catalogo::ImprimirIndices(this, catalogo::TPlano::Empresa); }
  void DoParamChange(TObject*, TnpqParamItem*) override {}
  void DoParamEnter(TObject*, TnpqParamItem*) override {}
  void DoParamExit(TObject*, TnpqParamItem*) override {}
};

NRW_MAIN_BLOCK(TnRptCompanyChartRatios)
