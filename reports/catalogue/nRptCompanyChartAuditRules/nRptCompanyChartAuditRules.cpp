// Audit rules of the companies' charts: each rule with its origin and confront lines, the rules of the
// chosen origins only, each company on its own pages; optionally the accounts with balance control
// after each company's rules.
#include <string>

#include "frame/nrwBaseDllReg.h"
#include "reports/common/catalogue/definition_listings.h"

using namespace nrw;

class TnRptCompanyChartAuditRules : public TnrwBaseDll {
 public:
  using TnrwBaseDll::TnrwBaseDll;

  std::string Versao() override { return "[versao: 1.1.14.0]"; }
  void ImprimirInterno() override { catalogo::ImprimirRegrasAuditoria(this, catalogo::TPlano::Empresa); }
  void DoParamChange(TObject*, TnpqParamItem*) override {}
  void DoParamEnter(TObject*, TnpqParamItem*) override {}
  void DoParamExit(TObject*, TnpqParamItem*) override {}
};

NRW_MAIN_BLOCK(TnRptCompanyChartAuditRules)
