// Chart of accounts with balance (Plano de Contas com Saldos): each
// company's chart in classification order with the current balance of
// every account, without the debit and credit columns (the run is
// reports/common/trial_balances/chart_balances.h).
#include "frame/nrwBaseDllReg.h"
#include "reports/common/trial_balances/chart_balances.h"

using namespace nrw;

class TnRptChartBalance : public balancetes::TPlanoComSaldos {
public:
  explicit TnRptChartBalance(TnrwReport* report) : TPlanoComSaldos(report, false) {}
  std::string Versao() override { return "[versao: 1.1.21.0]"; }
};

NRW_MAIN_BLOCK(TnRptChartBalance)
