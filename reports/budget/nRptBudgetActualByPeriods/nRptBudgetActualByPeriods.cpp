// Budget against actual over several periods (Orçado x Realizado em
// Períodos): for one company, account line by account line, one column group
// per month with the amounts asked for (budget, actual, difference and
// percentage realised) after a description column. The lines and the months
// come from the budget consultation provider (accounting or management
// accounts, "pTipoRelatorio"), the columns are built at run time to fill the
// page by the budget variant of the layout manager
// (reports/common/statements/budget_layout_manager.h).
//
// Months whose amounts cannot print whole side by side on the sheet come in
// bands of months (each band its own table of every line, from a new page).
//
// The page header names the currency of the amounts ("Valores expressos
// em ..."), converted by "pCodigoMoeda" or in reais.
//
// Sections: 1 page header (as high as what it prints), 10 a gap under it,
// 11 a line, 12 the months' captions, 13 the amounts' captions.
#include <memory>

#include "frame/nrwBaseDllReg.h"
#include "host/core/nutil.h"
#include "host/core/object.h"
#include "host/core/rtl.h"
#include "host/data/nutildb.h"
#include "host/providers/dmpowerparam.h"
#include "host/report/cabecalho.h"
#include "host/report/nrwutilapp.h"
#include "host/books/moeda.h"
#include "host/report/paramread.h"
#include "reports/common/statements/frame.h"
#include "reports/common/statements/budget_layout_manager.h"
#include "reports/common/statements/layout_lines.h"

using namespace nrw;

namespace {

constexpr int kAlturaCabecalho = 116;
constexpr int kSecaoPeriodos = 10;
const char* const kContexto = "Relatorio";

}  // namespace

class TnRptBudgetActualByPeriods : public TnrwBaseDll {
public:
  using TnrwBaseDll::TnrwBaseDll;

  std::string Versao() override { return "[versao: 18.11.0.0]"; }
  void DoParamEnter(TObject*, TnpqParamItem*) override {}
  void DoParamExit(TObject*, TnpqParamItem*) override {}
  void ImprimirInterno() override;

private:
  void LerParametros();
  TnDMPowerParam* ExecutarProvedor();
  void QuebraGrupo(const std::string& classif);
  void ImprimirFaixa(TnClientDataSet* periodos, TnClientDataSet* linhas, const demonstracoes::TFaixaMeses& faixa);
  std::string ClasseProvedor() const {
    return FTipoRelatorio == 0 ? "TnCtbDPConsultaOrcamentoGerencial" : "TnCtbDPConsultaOrcamentoContabil";
  }

  int FCodigoEmpresa = 0, FCodigoMoeda = 0, FCodigoIdioma = 0;
  std::string FCodigoEstab;
  TDateTime FDataInicialOrcado = 0, FDataFinalOrcado = 0, FDataInicialRealizado = 0, FDataFinalRealizado = 0;
  int FTipoOrcamento = 0, FImprimirTipoConta = 0, FImprimirContaZerada = 0, FListarValorAcumulado = 0,
      FListarClassifConta = 0, FTipoRelatorio = 0;
  bool FQuebraPaginaGrupoConta = false;
  std::string FGrupoContaContabil, FGrupoCentroCusto;
  demonstracoes::TColunasOrcamento FColunas;
  std::unique_ptr<TnCabecalhoRelatorio> FCabecalho;
  std::string FNomeEmpresa;
  std::string FGrupoClassifAnt;   // classification group of the last printed line
};

void TnRptBudgetActualByPeriods::LerParametros() {
  const TnpqPowerParam* p = Report->GetParams();
  auto inteiro = [&](const char* n) { return StrToIntDef(Trim(p->GetValues(n)), 0); };
  FCodigoEmpresa = inteiro("pCodigoEmpresa");
  FCodigoEstab = p->GetValues("pCodigoEstab");
  // A blank or malformed date is refused naming its parameter (read as 0 it
  // would open the months on 30/12/1899).
  FDataInicialOrcado = DataEstrita(p, "pDataInicialOrcado");
  FDataFinalOrcado = DataEstrita(p, "pDataFinalOrcado");
  FDataInicialRealizado = DataEstrita(p, "pDataInicialRealizado");
  FDataFinalRealizado = DataEstrita(p, "pDataFinalRealizado");
  FQuebraPaginaGrupoConta = inteiro("pQuebraPaginaGrupoConta") == 1;
  FTipoOrcamento = inteiro("pTipoOrcamento");
  FImprimirTipoConta = inteiro("pImprimirTipoConta");
  FImprimirContaZerada = inteiro("pImprimirContaZerada");
  FListarValorAcumulado = inteiro("pListarValorAcumulado");
  FListarClassifConta = inteiro("pListarClassifConta");
  FColunas.Orcado = inteiro("pListarOrcado") == 1;
  FColunas.Realizado = inteiro("pListarRealizado") == 1;
  FColunas.Saldo = inteiro("pListarSaldo") == 1;
  FColunas.Percentual = inteiro("pListarPercentSaldo") == 1;
  VerificarGruposClassif(p, "pGrupoContaContabil");
  VerificarGruposClassif(p, "pGrupoCentroCusto");
  FGrupoContaContabil = p->GetValues("pGrupoContaContabil");
  FGrupoCentroCusto = p->GetValues("pGrupoCentroCusto");
  FCodigoMoeda = inteiro("pCodigoMoeda");
  VerificarMoeda(p, "pCodigoMoeda", FCodigoMoeda);
  Report->GetParams()->SetValues("pValoresExpressos", demonstracoes::TextoValoresExpressos(p, FCodigoMoeda));
  FCodigoIdioma = inteiro("pCodigoIdioma");
  FTipoRelatorio = inteiro("pTipoRelatorio");
}

// The consultation the host keeps for the run, set for the company and run.
TnDMPowerParam* TnRptBudgetActualByPeriods::ExecutarProvedor() {
  TnDMPowerParam* dm = Nutilform::CriarDM(ClasseProvedor(), nullptr, kContexto);
  dm->Param("pCodigoEmpresa")->SetAsInteger(FCodigoEmpresa);
  dm->Param("pCodigoEstab")->SetAsString(FCodigoEstab);
  dm->Param("pDataInicialOrcado")->SetAsDate(FDataInicialOrcado);
  dm->Param("pDataFinalOrcado")->SetAsDate(FDataFinalOrcado);
  dm->Param("pDataInicialRealizado")->SetAsDate(FDataInicialRealizado);
  dm->Param("pDataFinalRealizado")->SetAsDate(FDataFinalRealizado);
  dm->Param("pTipoOrcamento")->SetAsInteger(FTipoOrcamento);
  dm->Param("pImprimirTipoConta")->SetAsInteger(FImprimirTipoConta);
  dm->Param("pListarValorAcumulado")->SetAsInteger(FListarValorAcumulado);
  dm->Param("pImprimirContaZerada")->SetAsInteger(FImprimirContaZerada);
  dm->Param("pListarClassifConta")->SetAsInteger(FListarClassifConta);
  dm->Param("pGrupoContaContabil")->SetAsString(FGrupoContaContabil);
  dm->Param("pCodigoMoeda")->SetAsInteger(FCodigoMoeda);
  if (FTipoRelatorio == 0) {
    dm->Param("pGrupoCentroCusto")->SetAsString(FGrupoCentroCusto);
    dm->Param("pCodigoIdioma")->SetAsInteger(FCodigoIdioma);
  }
  // The run's progress and cancel reach the provider's steps.
  dm->Param("pReferReport")->SetAsInteger(Report->Handle());
  if (!dm->Preparado()) dm->Preparar();
  dm->Executar();
  return dm;
}

void TnRptBudgetActualByPeriods::QuebraGrupo(const std::string& classif) {
  if (!FQuebraPaginaGrupoConta || Report->CSLIsPageEnd()) return;
  if (Trim(Nrwutilapp::PegarGrupoClassif(classif)) == Trim(FGrupoClassifAnt)) return;
  Report->SetCSLIsPageEnd(true);
}

void TnRptBudgetActualByPeriods::ImprimirInterno() {
  // 1.
  Report->AdicionandoObjetos = true;
  Report->MsgConfigurar({"Mensagem"});
  LerParametros();
  FGrupoClassifAnt.clear();
  Report->SetNativeObjCaption("EtiquetaTitulo", "Orçado x Realizado em Períodos");

  // 2. The company.
  std::unique_ptr<TnClientDataSet> empresas(Nutildb::Query(
      "select E.CODIGOEMPRESA, E.NOMEEMPRESA from EMPRESA E where E.CODIGOEMPRESA = :pCodigoEmpresa "
      "order by E.CODIGOEMPRESA",
      Variant(FCodigoEmpresa)));
  if (empresas->IsEmpty()) return;
  TField* fEmpresa = empresas->FieldByName("CODIGOEMPRESA");
  empresas->First();
  FNomeEmpresa = empresas->FieldByName("NOMEEMPRESA")->AsString();

  // 6. The clean-up, however the run ends.
  demonstracoes::TnHandlersDemonstracao handlers(Report);
  struct TLimpeza {
    TnRptBudgetActualByPeriods* R;
    ~TLimpeza() {
      R->FCabecalho.reset();
      try {
        Nutilform::DestruirDM(R->ClasseProvedor(), kContexto);
      } catch (...) {
        // Clean-up never hides the error that ended the run.
      }
    }
  } limpeza{this};

  // 3., 4.
  FCabecalho = std::make_unique<TnCabecalhoRelatorio>(Report, false, false, false, false, false,
                                                      VarArrayOf({kSecaoPeriodos, kSecaoPeriodos}), -1, 0, 0, "", "",
                                                      false);
  handlers.InstalarDepois([this](int s) {
    if (s == 1 && FCabecalho) FCabecalho->ImpressaoCabecalho();
  });
  handlers.InstalarAntes([this](int s) {
    if (s == 1) Report->SetPageHeaderHeight(kAlturaCabecalho);
  });

  // 5.
  for (; !empresas->Eof(); empresas->Next()) {
    TnDMPowerParam* dm = ExecutarProvedor();
    auto* periodos = HandleRegistry::ResolveAs<TnClientDataSet>(int32_t(dm->GetPropertyValue("CdsPeriodos").AsInteger()));
    TnClientDataSet* linhas = dm->ClientDataSet();
    const bool semPeriodos = !periodos || !periodos->Active() || periodos->IsEmpty();
    const bool semLinhas = !linhas || !linhas->Active() || linhas->IsEmpty();
    if (semPeriodos && semLinhas) continue;
    FCabecalho->Executar(fEmpresa->AsInteger());
    // Months whose amounts cannot all print whole side by side come in
    // bands, each on its own pages with every line.
    const std::vector<demonstracoes::TFaixaMeses> faixas =
        demonstracoes::FaixasDeMeses(semPeriodos ? nullptr : periodos, semLinhas ? nullptr : linhas, FColunas);
    for (std::size_t f = 0; f < faixas.size(); ++f) {
      if (f > 0) Report->SetCSLIsPageEnd(true);
      ImprimirFaixa(semPeriodos ? nullptr : periodos, semLinhas ? nullptr : linhas, faixas[f]);
    }
  }
}

// The table of one band of months: its captions, then every line.
void TnRptBudgetActualByPeriods::ImprimirFaixa(TnClientDataSet* periodos, TnClientDataSet* linhas,
                                               const demonstracoes::TFaixaMeses& faixa) {
  demonstracoes::TGerenteOrcamento gerente(Report, FCodigoEmpresa, FNomeEmpresa, FColunas);
  gerente.PrepararPeriodos(periodos, faixa);
  gerente.ImprimirCabecalho();
  if (!linhas) return;
  FGrupoClassifAnt.clear();
  TField* fClassif = linhas->FieldByName("CLASSIFCONTA");
  for (linhas->First(); !linhas->Eof();) {
    gerente.ImprimirItemOrcamento(linhas);
    FGrupoClassifAnt = Trim(Nrwutilapp::PegarGrupoClassif(fClassif->AsString()));
    linhas->Next();
    if (linhas->Eof()) break;
    QuebraGrupo(fClassif->AsString());
    // A page opened by a new classification group shows the captions first.
    if (Report->CSLIsPageEnd()) gerente.ImprimirCabecalho();
  }
}

NRW_MAIN_BLOCK(TnRptBudgetActualByPeriods)
