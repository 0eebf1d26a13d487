// Budget against actual (Orçado x Realizado): company by company, the budget
// of one month against the actual amounts of another month, per accounting
// account (and branch), by budget type: budget, actual, difference and
// percentage, with totals below the synthetic accounts and the rate of the
// report currency when the amounts are converted. The figures come from the
// accounting budget provider; the run is that of
// reports/common/budget/budget_report.h.
#include "frame/nrwBaseDllReg.h"
#include "host/core/rtl.h"
#include "host/providers/dmpowerparam.h"
#include "reports/common/budget/budget_report.h"

using namespace nrw;

class TnRptBudgetActualCompare : public orcamento::TRelatorioOrcamento {
public:
  explicit TnRptBudgetActualCompare(TnrwReport* report)
      : TRelatorioOrcamento(report, orcamento::ConfigOrcamento(false, 10, 11, 3)) {}
  std::string Versao() override { return "[versao: 1.1.14.0]"; }
  void DoParamChange(TObject*, TnpqParamItem* item) override { orcamento::DoParamChangeMoeda(P(), item, "pMoeda"); }

protected:
  void LerDatas() override {
    LerMesesComparados();
    orcamento::CarregarCotacao(P(), "pMoeda", FDataOrcado);
  }
  void ConfigurarProvedor(TnDMPowerParam* d) override {
    auto item = [&](const char* n, const std::string& v) { d->Param(n)->SetValue(v); };
    item("pCodigoEstab", Trim(Par("pCodigoEstab")));
    item("pClassifConta", Trim(Par("pClassifConta")));
    item("pTipoOrcamento", Trim(Par("pCodigoTipoOrcamento")));
    item("pDataOrcamento", DateToStr(FDataOrcado));
    item("pDataRealizadoInicial", DateToStr(StartOfTheMonth(FDataRealizado)));
    item("pDataRealizadoFinal", DateToStr(EndOfTheMonth(FDataRealizado)));
    item("pCodigoMoeda", Par("pMoeda"));
    item("pRelacionarEstab", FChaves.Filiais == 0 ? "0" : "1");
    item("pTipoConverter", Par("pConverteMoeda"));
  }
  TDateTime DataFiltro() const override { return FDataRealizado; }
};

NRW_MAIN_BLOCK(TnRptBudgetActualCompare)
