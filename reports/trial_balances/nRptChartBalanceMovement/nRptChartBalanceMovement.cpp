// Chart of accounts with balance and movement (Plano de Contas com Saldos e
// Movimento): each company's chart in classification order with the
// period's debits and credits and the current balance of every account (the
// run is reports/common/trial_balances/chart_balances.h).
#include "frame/nrwBaseDllReg.h"
#include "reports/common/trial_balances/chart_balances.h"

using namespace nrw;

class TnRptChartBalanceMovement : public balancetes::TPlanoComSaldos {
public:
  explicit TnRptChartBalanceMovement(TnrwReport* report) : TPlanoComSaldos(report, true) {}
  std::string Versao() override { return "[versao: 1.1.21.0]"; }
};

NRW_MAIN_BLOCK(TnRptChartBalanceMovement)
