// Standard chart's statement layouts of every kind.
// Each line of a layout with its attributes and, on request, the lines a
// computed line adds or subtracts, or the formula text of a formula line.
#include <string>

#include "frame/nrwBaseDllReg.h"
#include "reports/common/catalogue/statement_layout.h"

using namespace nrw;

class TnRptStandardChartStatement : public TnrwBaseDll {
public:
  using TnrwBaseDll::TnrwBaseDll;

  std::string Versao() override { return "[versao: 1.0.26.0]"; }
  void ImprimirInterno() override { catalogo::ImprimirPlanoDRE(this, {"pPularlinha", nullptr}); }
  void DoParamChange(TObject*, TnpqParamItem*) override {}
  void DoParamEnter(TObject*, TnpqParamItem*) override {}
  void DoParamExit(TObject*, TnpqParamItem*) override {}
};

NRW_MAIN_BLOCK(TnRptStandardChartStatement)
