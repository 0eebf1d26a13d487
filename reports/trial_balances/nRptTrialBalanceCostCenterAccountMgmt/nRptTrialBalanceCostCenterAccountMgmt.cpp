// Management trial balance by cost centre and account (Balancete Gerencial
// por Centro de Custo e Conta): for each company of the main query, each
// cost centre of the management balances with the accounts whose balances
// it carries below it, one line each, in the four-amount layout or the
// percentage layout (a centre against the first centre of its group, an
// account against its centre); in the graphic layout each company's last
// page is filled to its foot. The run is the crossed management trial
// balance's (reports/common/trial_balances/mgmt_crossed.h).
#include "frame/nrwBaseDllReg.h"
#include "reports/common/trial_balances/mgmt_crossed.h"

using namespace nrw;

class TnRptTrialBalanceCostCenterAccountMgmt : public balancetes::TnBalanceteGerCruzado {
public:
  explicit TnRptTrialBalanceCostCenterAccountMgmt(TnrwReport* report) : TnBalanceteGerCruzado(report, true) {}
  std::string Versao() override { return "[versao: 1.1.21.0]"; }
};

NRW_MAIN_BLOCK(TnRptTrialBalanceCostCenterAccountMgmt)
