// Simulated closing trial balance per period (Balancete com Encerramento
// Simulado): the period's trial balance as if the result groups had been
// closed into the profit or loss account; the result-group accounts show
// their movement closed and a zero balance. The printed lines replace the
// main query at the end of the run.
// The run is shared with the other simulated-closing module
// (reports/common/trial_balances/simulated_closing.h).
#include "frame/nrwBaseDllReg.h"
#include "host/report/basedll.h"
#include "reports/common/books/routines.h"
#include "reports/common/trial_balances/simulated_closing.h"

using namespace nrw;

class TnRptSimulatedClosingTrialBalancePeriod : public TnrwBaseDll {
public:
  using TnrwBaseDll::TnrwBaseDll;
  std::string Versao() override { return "[versao: 1.1.111.0]"; }
  void ImprimirInterno() override { balancetes::TnBalanceteSimulado(Report, DataSet, false).Executar(); }
  void DoParamChange(TObject*, TnpqParamItem*) override { livros::DoParamChange(Report->GetParams(), FOldCodEmpAtiva); }

private:
  std::string FOldCodEmpAtiva;
};

NRW_MAIN_BLOCK(TnRptSimulatedClosingTrialBalancePeriod)
