// Budget for a month, management accounts (Orçado x Realizado Gerencial do
// Período): company by company, the budget against the actual amounts of
// one calendar month per management account (and branch), by budget type,
// with the rate of the report currency and group totals below the accounts
// they close. The figures come from the management budget provider; the run
// is that of reports/common/budget/budget_report.h.
#include "frame/nrwBaseDllReg.h"
#include "host/core/rtl.h"
#include "host/providers/dmpowerparam.h"
#include "reports/common/budget/budget_report.h"

using namespace nrw;

class TnRptBudgetActualPeriodMgmt : public orcamento::TRelatorioOrcamento {
public:
  explicit TnRptBudgetActualPeriodMgmt(TnrwReport* report)
      : TRelatorioOrcamento(report, orcamento::ConfigOrcamento(true, 11, 9, 1)) {}
  std::string Versao() override { return "[versao: 1.1.14.0]"; }
  void DoParamChange(TObject*, TnpqParamItem* item) override {
    orcamento::DoParamChangeMoeda(P(), item, "pCodigoMoeda");
  }

protected:
  void LerDatas() override {
    FData = StrToDateDef(Trim(Par("pDataInicial")), 0);
    P()->SetValues("pDataFinal", DateToStr(EndOfTheMonth(FData)));
    P()->SetValues("R7", FormatDateTime("mm/yyyy", FData));
    orcamento::CarregarCotacao(P(), "pCodigoMoeda", FData);
  }
  void ConfigurarProvedor(TnDMPowerParam* d) override {
    auto item = [&](const char* n, const std::string& v) { d->Param(n)->SetValue(v); };
    const std::string data = Par("pDataInicial");
    item("pCodigoEstab", Trim(Par("pCodigoEstab")));
    item("pContaCtb", "");
    item("pCodigoCentroCusto", "");
    item("pClassifContaCtb", Par("pClassifConta"));
    item("pClassifCentroCusto", Par("pClassifCentroCusto"));
    item("pCodigoTipoOrcam", Par("pCodigoTipoOrcamento"));
    for (const char* n : {"pDataOrcamento", "pDataFinalOrcamento", "pDataRealizado", "pDataFinalRealizado"})
      item(n, data);
    item("pTipoConverter", Par("pConverteMoeda"));
    item("pCodigoMoeda", Par("pCodigoMoeda"));
    item("pCodigoIdioma", Par("pCodigoIdioma"));
    item("pRelacionarEstab", FChaves.Filiais == 0 ? "0" : "1");
    item("pTipoMesclarPlano", "2");
    item("pConsiderarFiltroLctoCtb", "1");
    item("pListarContasMovimentoZero", "1");
  }
  TDateTime DataFiltro() const override { return EndOfTheMonth(FData); }

private:
  TDateTime FData = 0;
};

NRW_MAIN_BLOCK(TnRptBudgetActualPeriodMgmt)
