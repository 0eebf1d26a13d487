// Budget against actual, management accounts (Orçado x Realizado
// Gerencial): company by company, the budget of one month against the
// actual amounts of another month, per management account (and branch), by
// budget type: budget, actual, difference and percentage, with totals below
// the synthetic accounts. The figures come from the management budget
// provider; the run is that of reports/common/budget/budget_report.h. An error
// becomes a message of the report and the run stops, keeping what it printed.
#include "frame/nrwBaseDllReg.h"
#include "host/core/rtl.h"
#include "host/providers/dmpowerparam.h"
#include "reports/common/budget/budget_report.h"

using namespace nrw;

namespace {

// Switches with their defaults, a cancel not heard, errors as a message, a
// page end after an empty company.
orcamento::TConfigOrcamento Config() {
  orcamento::TConfigOrcamento c = orcamento::ConfigOrcamento(true, 10, 11, 3);
  c.ChavesEstritas = false;
  c.CancelaEmpresa = false;
  c.ErroComoMensagem = true;
  c.QuebraEmpresaVazia = true;
  return c;
}

}  // namespace

class TnRptBudgetActualCompareMgmt : public orcamento::TRelatorioOrcamento {
public:
  explicit TnRptBudgetActualCompareMgmt(TnrwReport* report) : TRelatorioOrcamento(report, Config()) {}
  std::string Versao() override { return "[versao: 1.1.147.10]"; }
  void DoParamChange(TObject*, TnpqParamItem* item) override { orcamento::DoParamChangeMoeda(P(), item, "pMoeda"); }

protected:
  void LerDatas() override { LerMesesComparados(); }
  void ConfigurarProvedor(TnDMPowerParam* d) override {
    auto item = [&](const char* n, const std::string& v) { d->Param(n)->SetValue(v); };
    item("pCodigoEstab", Trim(Par("pCodigoEstab")));
    item("pClassifContaCtb", Trim(Par("pClassifConta")));
    item("pClassifCentroCusto", Trim(Par("pClassifCentro")));
    item("pCodigoTipoOrcam", Trim(Par("pCodigoTipoOrcamento")));
    item("pDataOrcamento", DateToStr(FDataOrcado));
    item("pDataRealizado", DateToStr(FDataRealizado));
    item("pDataFinalOrcamento", DateToStr(FDataOrcado));
    item("pDataFinalRealizado", DateToStr(FDataRealizado));
    item("pCodigoMoeda", Par("pMoeda"));
    item("pCodigoIdioma", Par("pCodigoIdioma"));
    item("pRelacionarEstab", FChaves.Filiais == 0 ? "0" : "1");
    item("pTipoConverter", Par("pConverteMoeda"));
  }
  void PrepararEmpresa(TnDMPowerParam* d, int) override { d->Param("pTipoMesclarPlano")->SetValue("2"); }
  TDateTime DataFiltro() const override { return FDataRealizado; }
};

NRW_MAIN_BLOCK(TnRptBudgetActualCompareMgmt)
