// Branch account comparison (Comparativo de Contas por Estabelecimento): for
// each company of the main query and each account of its balance, a chart
// with one series per branch holding the account's balance, debits, credits
// or movement of the period ("pListar"), titled "code   classification
// description". Every company ends its pages and numbers its own from 1.
//
// The balance provider runs once per branch of the company (each result kept
// as a copy under the branch code) and once more for the company with the
// report's own branch text, which gives the accounts to print.
#include <memory>
#include <string>
#include <vector>

#include "frame/nrwBaseDllReg.h"
#include "host/core/exception.h"
#include "host/core/nutil.h"
#include "host/core/rtl.h"
#include "host/data/nutildb.h"
#include "host/ledger/nctbsfuncoes.h"
#include "host/ledger/zhconsts.h"
#include "host/ledger/zhsfuncoes.h"
#include "host/providers/dmpowerparam.h"
#include "host/report/basedll.h"
#include "host/report/cabecalho.h"
#include "host/report/nrwutilapp.h"
#include "reports/common/tracking/charts.h"
#include "reports/common/trial_balances/debit_credit_setup.h"
#include "host/report/paramread.h"

namespace nrw {

class TnRptBranchAccountComparison : public TnrwBaseDll {
public:
  using TnrwBaseDll::TnrwBaseDll;
  ~TnRptBranchAccountComparison() override { Liberar(); }

  std::string Versao() override { return "[versao: 1.1.21.0]"; }
  void ImprimirInterno() override;
  void DoParamChange(TObject*, TnpqParamItem*) override {}
  void DoParamEnter(TObject*, TnpqParamItem*) override {}
  void DoParamExit(TObject*, TnpqParamItem*) override {}

private:
  std::unique_ptr<TnDMPowerParam> CriarDMSaldos();
  void ImprimirEmpresa(int indiceEmpresa);
  void ImprimirConta(TField* fConta, TField* fClassif, TField* fDescr);
  void Liberar();

  std::string Par(const std::string& n) const { return Report->GetParams()->GetValues(n); }
  void Par(const std::string& n, const std::string& v) { Report->GetParams()->SetValues(n, v); }

  int FCountLista = -1;
  TnpqChart* FChart = nullptr;
  TnClientDataSet* curRelFiliais = nullptr;
  std::vector<std::string> FListaNomeFiliais;
  std::unique_ptr<Nutildb::TListaCDS> FListDataSets;
  std::unique_ptr<Nutildb::TListaCDS> FAuxListDataSets;
  TDateTime FDataInicial = 0, FDataFinal = 0;
  std::unique_ptr<TnCabecalhoRelatorio> FCabecalho;
  std::unique_ptr<TnDMPowerParam> FProvedorFiliais, FProvedorContas;

  std::string FColuna;
  std::string FCondicaoConta;
  bool FIncluiClassif = true;
  int FImpSaldoZero = 0;
  int ixCodigoEmpresa = -1;
};

namespace {

const char* const kColunasValor[] = {"SALDOATUAL", "DEBITO", "CREDITO", "MOVIMENTO"};
const char* const kTitulosValor[] = {"Saldo", "Débito", "Crédito", "Movimento"};

}  // namespace

std::unique_ptr<TnDMPowerParam> TnRptBranchAccountComparison::CriarDMSaldos() {
  std::unique_ptr<TnDMPowerParam> dm(Nutilform::CriarDMNovo("TnCtbDPGerarSaldoCtbIndividual"));
  dm->Inicializar();
  auto item = [&](const char* n, const std::string& v) { dm->Param(n)->SetValue(v); };
  for (const char* n : {"pCodigoEstab", "pDataInicial", "pDataFinal"}) item(n, Par(n));
  item("pClassifConta", "");
  item("pValidarPeriodoIFRS", "0");
  item("pListarContasMovimentoZero", "1");
  item("pReferReport", Report->HandleText());
  return dm;
}

void TnRptBranchAccountComparison::ImprimirConta(TField* fConta, TField* fClassif, TField* fDescr) {
  FChart->ReiniciarSeries();
  const Variant conta(static_cast<long long>(fConta->AsInteger()));
  int barras = 0;
  for (int b = 0; b < FCountLista; ++b) {
    TnClientDataSet* ADSFiliais = FListDataSets->Item(b);
    TnClientDataSet* ADSAuxFiliais = FAuxListDataSets->Item(b);
    if (!ADSFiliais->FindKey({conta})) continue;
    const double valor = ADSFiliais->FieldByName(FColuna)->AsFloat();
    if (FImpSaldoZero == 0 &&
        !Nrwutilapp::AvaliarContaSaldoZero(ADSFiliais->FieldByName("TipoConta")->AsInteger(),
                                            ADSFiliais->FieldByName("ClassifConta")->AsString(), VarArrayOf({valor}),
                                            VarArrayOf({FColuna}), ADSAuxFiliais, ""))
      continue;
    TnpqSeries* serie = b == 0 ? FChart->GetSeries(0) : graficos::NovaSerieComoPrimeira(FChart);
    serie->Clear();
    const std::string codigo = FListDataSets->Chave(b);
    serie->SetTitle(codigo + " " + FListaNomeFiliais[std::size_t(b)]);
    serie->Add(valor, codigo);
    ++barras;
  }
  // An account with nothing to show in any branch gets no chart.
  if (barras == 0) return;
  FChart->SetTitleText(Trim(fConta->AsString()) + "   " + (FIncluiClassif ? fClassif->AsString() : std::string()) +
                       "   " + fDescr->AsString());
  RepPrintSection(8);
}

void TnRptBranchAccountComparison::ImprimirEmpresa(int indiceEmpresa) {
  const int empresa = DataSet->Fields(ixCodigoEmpresa)->AsInteger();
  // 1. Entry differences, header, providers.
  Zhsfuncoes_u::VerificarDiferencasLcto(empresa, Report);
  FCabecalho->Executar(empresa);
  FProvedorFiliais->Param("pCodigoEmpresa")->SetValue(IntToStr(empresa));
  FProvedorContas->Param("pCodigoEmpresa")->SetValue(IntToStr(empresa));
  // 2. The company's branches.
  const Variant codigo = VarArrayOf({Variant(static_cast<long long>(empresa))});
  if (!curRelFiliais) {
    const std::string estab = Trim(Par("pCodigoEstab"));
    const std::string sql = "select CodigoEstab, NomeEstab from ESTAB where CodigoEmpresa = :pCodigoEmpresa " +
                            (estab.empty() ? std::string()
                                           : Nutilinclusao::FilterInterval({"CodigoEstab"}, estab, {1}, true, 6) +
                                                 "\r\n") +
                            "order by 1";
    curRelFiliais = Nutildb::ExecutarSQL(sql, codigo, true, true, 10, "", nullptr, true);
  } else {
    Nutildb::RefreshSQL(curRelFiliais, codigo, true);
  }
  curRelFiliais->First();
  // 3-5. One provider run per branch, kept twice: one copy to find the
  // account in, one for the zero-balance test.
  Nutildb::ListCDSDestruir(FListDataSets.get());
  Nutildb::ListCDSDestruir(FAuxListDataSets.get());
  FListaNomeFiliais.clear();
  FCountLista = 0;
  for (; !curRelFiliais->Eof(); curRelFiliais->Next()) {
    const std::string estab = curRelFiliais->FieldByName("CodigoEstab")->AsString();
    FProvedorFiliais->Param("pCodigoEstab")->SetValue(estab);
    FProvedorFiliais->Executar();
    if (FProvedorFiliais->Interrompido) throw graficos::EInterrompido();
    TnClientDataSet* resultado = FProvedorFiliais->ClientDataSet();
    Nutildb::ListCDSPegar(FListDataSets, resultado, estab, false);
    Nutildb::ListCDSPegar(FAuxListDataSets, resultado, estab, false);
    FListDataSets->Buscar(estab)->SetIndexFieldNames("CONTACTB");
    FListaNomeFiliais.push_back(curRelFiliais->FieldByName("NomeEstab")->AsString());
  }
  FCountLista = FListDataSets ? FListDataSets->Count() : -1;
  // 6-7. The accounts to print.
  FProvedorContas->Executar();
  if (FProvedorContas->Interrompido) throw graficos::EInterrompido();
  TnClientDataSet* contas = FProvedorContas->ClientDataSet();
  TField* fConta = contas->FieldByName("ContaCtb");
  TField* fClassif = contas->FieldByName("ClassifConta");
  TField* fDescr = contas->FieldByName("DescrConta");
  contas->FieldByName(FColuna);
  graficos::AplicarFiltro(contas, FCondicaoConta);
  // 8. An account block each.
  for (; !contas->Eof(); contas->Next()) ImprimirConta(fConta, fClassif, fDescr);
  // 9-10. Progress; a page end and page numbers from 1 after every company.
  Report->CSLShowProgress(indiceEmpresa, DataSet->RecordCount());
  Report->SetCSLIsPageEnd(true);
  Report->SetPageNo(0);
}

void TnRptBranchAccountComparison::Liberar() {
  if (FListDataSets) Nutildb::ListCDSDestruir(FListDataSets.get());
  if (FAuxListDataSets) Nutildb::ListCDSDestruir(FAuxListDataSets.get());
  FListDataSets.reset();
  FAuxListDataSets.reset();
  Nutildb::DestruirSQL(curRelFiliais);
  FListaNomeFiliais.clear();
  // The chart belongs to the run's report, which a print from a form frees
  // after the run: it is let go with the run.
  if (FChart) FChart->ReiniciarSeries();
  FChart = nullptr;
  if (Report) Report->OnAfterSection = nullptr;
  FCabecalho.reset();
  FProvedorFiliais.reset();
  FProvedorContas.reset();
}

void TnRptBranchAccountComparison::ImprimirInterno() {
  // 1. An empty company list prints nothing.
  if (!DataSet) return;
  DataSet->First();
  if (DataSet->Eof()) return;
  ixCodigoEmpresa = DataSet->FieldByName("CODIGOEMPRESA")->Index();
  TnpqPowerParam* p = Report->GetParams();
  // 2-5. Period, chart, classification in the titles, the amount.
  FDataInicial = DataEstrita(p, "pDataInicial");
  FDataFinal = DataEstrita(p, "pDataFinal");
  const int listar = graficos::OpcaoListar(p);
  FColuna = kColunasValor[listar - 1];
  FChart = graficos::GraficoObrigatorio(Report, "Gráfico1");
  FIncluiClassif = StrToIntDef(Trim(Par("pIncluiClassif")), 1) == 1;
  FImpSaldoZero = StrToIntDef(Trim(Par("pImpSaldoZero")), 0);
  Par("C1", kTitulosValor[listar - 1]);
  struct TFinal {
    TnRptBranchAccountComparison* Self;
    ~TFinal() { Self->Liberar(); }
  } final{this};
  // 6-7. The user line and the header, printed by the page header's event.
  balancetes::ConfigurarUsuario(Report);
  FCabecalho = std::make_unique<TnCabecalhoRelatorio>(Report, false, false, true, false, true, Variant(), -1, 0, 0,
                                                      Trim(Par("pCodigoEstab")), "", false);
  Report->MsgConfigurar({"Mensagem"});
  Report->OnAfterSection = [this](TObject*, int s) {
    if (s == 1 && FCabecalho) FCabecalho->ImpressaoCabecalho();
  };
  // 8. Account intervals.
  const std::string contas = Trim(Par("pContaCtb"));
  FCondicaoConta = contas.empty() ? std::string() : Nutilinclusao::FilterInterval({"ContaCtb"}, contas, {1}, false);
  // 9-10. The providers; filters in force.
  FProvedorFiliais = CriarDMSaldos();
  FProvedorContas = CriarDMSaldos();
  if (Nctbsfuncoes_u::FiltroLctoCtbAtivo(FDataFinal)) Report->MsgMensagem(1, Zhconsts::nCtbSRelatorioFiltrosAtivos);
  try {
    int feitas = 0;
    for (DataSet->First(); !DataSet->Eof(); DataSet->Next()) ImprimirEmpresa(++feitas);
  } catch (const graficos::EInterrompido&) {
    // A provider was stopped: what was printed stays; nothing more.
  }
}

}  // namespace nrw

using namespace nrw;
NRW_MAIN_BLOCK(TnRptBranchAccountComparison)
