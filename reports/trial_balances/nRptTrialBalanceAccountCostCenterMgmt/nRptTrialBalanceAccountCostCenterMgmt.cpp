// Management trial balance by account and cost centre (Balancete Gerencial
// por Conta e Centro de Custo): for each company of the main query, each
// account of the management balances with the cost centres that carry its
// balance below it, in the four-amount layout (previous balance, debits,
// credits, current balance and the period's movement) or the percentage
// layout (an account against the first line of its group, a centre against
// its account); long descriptions wrap over several lines. The run is the
// crossed management trial balance's (reports/common/trial_balances/mgmt_crossed.h).
#include "frame/nrwBaseDllReg.h"
#include "reports/common/trial_balances/mgmt_crossed.h"

using namespace nrw;

class TnRptTrialBalanceAccountCostCenterMgmt : public balancetes::TnBalanceteGerCruzado {
public:
  explicit TnRptTrialBalanceAccountCostCenterMgmt(TnrwReport* report) : TnBalanceteGerCruzado(report, false) {}
  std::string Versao() override { return "[versao: 1.1.23.0]"; }
};

NRW_MAIN_BLOCK(TnRptTrialBalanceAccountCostCenterMgmt)
