// Audit rules of the standard charts: each rule with its origin and confront lines, each chart on its
// own pages; optionally the accounts with balance control after each chart's rules.
#include <string>

#include "frame/nrwBaseDllReg.h"
#include "reports/common/catalogue/definition_listings.h"

using namespace nrw;

class TnRptStandardChartAuditRules : public TnrwBaseDll {
 public:
  using TnrwBaseDll::TnrwBaseDll;

  std::string Versao() override { return "[versao: 1.0.0.0]"; }
  void ImprimirInterno() override { catalogo::ImprimirRegrasAuditoria(this, catalogo::TPlano::Padrao); }
  void DoParamChange(TObject*, TnpqParamItem*) override {}
  void DoParamEnter(TObject*, TnpqParamItem*) override {}
  void DoParamExit(TObject*, TnpqParamItem*) override {}
};

NRW_MAIN_BLOCK(TnRptStandardChartAuditRules)
