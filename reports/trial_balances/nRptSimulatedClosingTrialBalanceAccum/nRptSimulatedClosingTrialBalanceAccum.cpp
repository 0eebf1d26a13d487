// Simulated closing trial balance, accumulated: the whole result of the
// result groups (opening and period movement) in the debit and credit of the
// profit or loss account, the result-group accounts with their own
// balances. The main query keeps its companies.
// The run is shared with the other simulated-closing module
// (reports/common/trial_balances/simulated_closing.h).
#include "frame/nrwBaseDllReg.h"
#include "host/report/basedll.h"
#include "reports/common/books/routines.h"
#include "reports/common/trial_balances/simulated_closing.h"

using namespace nrw;

class TnRptSimulatedClosingTrialBalanceAccum : public TnrwBaseDll {
public:
  using TnrwBaseDll::TnrwBaseDll;
  std::string Versao() override { return "[versao: 1.1.32.0]"; }
  void ImprimirInterno() override { balancetes::TnBalanceteSimulado(Report, DataSet, true).Executar(); }
  void DoParamChange(TObject*, TnpqParamItem*) override { livros::DoParamChange(Report->GetParams(), FOldCodEmpAtiva); }

private:
  std::string FOldCodEmpAtiva;
};

NRW_MAIN_BLOCK(TnRptSimulatedClosingTrialBalanceAccum)
