// Standard chart's income-statement layouts.
// Each line of a layout with its attributes and, on request, the lines a
// computed line adds or subtracts, or the formula text of a formula line.
#include "frame/nrwBaseDllReg.h"
#include "reports/common/catalogue/statement_layout.h"

using namespace nrw;

class TnRptStandardChartIncomeStatement : public catalogo::TnRptPlanoDRE<false> {
public:
  using TnRptPlanoDRE::TnRptPlanoDRE;
};

NRW_MAIN_BLOCK(TnRptStandardChartIncomeStatement)
