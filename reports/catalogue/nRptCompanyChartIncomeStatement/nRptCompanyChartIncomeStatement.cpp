// Company chart's income-statement layouts, each company on its own pages under
// its header.
// Each line of a layout with its attributes and, on request, the lines a
// computed line adds or subtracts, or the formula text of a formula line.
#include <memory>
#include <string>

#include "frame/nrwBaseDllReg.h"
#include "host/report/cabecalho.h"
#include "reports/common/catalogue/statement_layout.h"

using namespace nrw;

class TnRptCompanyChartIncomeStatement : public TnrwBaseDll {
public:
  using TnrwBaseDll::TnrwBaseDll;

  std::string Versao() override { return "[versao: 1.0.26.0]"; }
  void ImprimirInterno() override { catalogo::ImprimirPlanoDRE(this, {"pPularlinha", &FCabecalho}); }
  void DoParamChange(TObject*, TnpqParamItem*) override {}
  void DoParamEnter(TObject*, TnpqParamItem*) override {}
  void DoParamExit(TObject*, TnpqParamItem*) override {}

private:
  // The header object of the current run.
  std::unique_ptr<TnCabecalhoRelatorio> FCabecalho;
};

NRW_MAIN_BLOCK(TnRptCompanyChartIncomeStatement)
