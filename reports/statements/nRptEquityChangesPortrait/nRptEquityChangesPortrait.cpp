// Statement of changes in equity on a portrait page: a history column, one column
// per equity component grouped under its type and a total column, built at
// run time by the layout manager; opening balance, movements and closing
// balance of each company or branch, optionally after the previous period,
// then the observations, the recognition text and the signatures. The run
// is the shared one of reports/common/statements/equity_changes.
#include <string>

#include "frame/nrwBaseDllReg.h"
#include "reports/common/statements/equity_changes.h"

using namespace nrw;

class TnRptEquityChangesPortrait : public demonstracoes::TnModuloMutacoes<false, demonstracoes::TDemonstracao::EquityChangesPortrait> {
public:
  using TnModuloMutacoes::TnModuloMutacoes;
  std::string Versao() override { return "[versao: 1.1.111.0]"; }
};

NRW_MAIN_BLOCK(TnRptEquityChangesPortrait)
