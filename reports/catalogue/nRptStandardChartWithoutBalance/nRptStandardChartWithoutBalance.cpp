// Standard chart of accounts without balances: one line per account of the
// chosen standard chart, narrowed by a classification prefix and to
// synthetic accounts on request, with the balance-sheet column, a blank line
// before synthetic accounts and a page break when the first classification
// level changes. No company header: the page header shows the chart.
#include <string>

#include "frame/nrwBaseDllReg.h"
#include "reports/common/catalogue/chartlisting.h"

using namespace nrw;

class TnRptStandardChartWithoutBalance : public TnrwBaseDll {
public:
  using TnrwBaseDll::TnrwBaseDll;

  std::string Versao() override { return "[versao: 1.0.26.0]"; }
  void ImprimirInterno() override;
  void DoParamChange(TObject*, TnpqParamItem*) override {}
  void DoParamEnter(TObject*, TnpqParamItem*) override {}
  void DoParamExit(TObject*, TnpqParamItem*) override {}

private:
  std::string FGrupoAnterior;
};

void TnRptStandardChartWithoutBalance::ImprimirInterno() {
  TnpqPowerParam* params = Report->GetParams();

  // 1-3. Whole query, then the classification prefix and synthetic accounts only.
  catalogo::FiltrarPlanoDeContas(DataSet, params, "ClassifConta");
  // 4-5. Progress total, flags and the column heading.
  const int total = DataSet->RecordCount();
  const catalogo::TOpcoesPlano op = catalogo::LerOpcoesPlano(params);
  // 6. Classification order, then the walk.
  DataSet->SetIndexFieldNames("CLASSIFCONTA;TIPOCONTA;DESCRCONTA");
  DataSet->First();
  catalogo::ImprimirContasPlano(Report, DataSet, op, total, FGrupoAnterior);
}

NRW_MAIN_BLOCK(TnRptStandardChartWithoutBalance)
