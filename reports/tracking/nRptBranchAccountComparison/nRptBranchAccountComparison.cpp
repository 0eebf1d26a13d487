// Branch account comparison (Comparativo de Contas por Estabelecimento): for
// each company of the main query and each account of its balance, a chart
// with one series per branch holding the account's balance, debits, credits
// or movement of the period ("pListar"), titled "code   classification
// description". Every company ends its pages and numbers its own from 1.
//
// The balance provider runs twice per company: once with the report's own
// branch text, which gives the accounts to print, and once with a row per
// branch where the branch has balance or movement in the account (a branch
// without its row has nothing there). What is kept of that run is what
// prints: each account's branch rows, and each branch's accounts with a
// value, for the zero test of a synthetic account. A company's many
// branches without movement cost the list of their names, not a provider
// run or a chart of accounts each.
#include <memory>
#include <string>
#include <unordered_map>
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

  bool SubordinadaComValor(int filial, const std::string& raiz) const;

  // A branch's amount in an account: the branch by its place in the
  // company's list.
  struct TValorFilial {
    int Filial = 0;
    double Valor = 0;
  };

  int FCountLista = -1;
  TnpqChart* FChart = nullptr;
  TnClientDataSet* curRelFiliais = nullptr;
  std::vector<std::string> FListaCodigoFiliais, FListaNomeFiliais;
  // Per account (reduced code) its branches' rows, in the list's order.
  std::unordered_map<long long, std::vector<TValorFilial>> FValoresConta;
  // Per branch (place in the list) the classifications of its accounts with
  // an amount.
  std::vector<std::vector<std::string>> FContasComValor;
  TDateTime FDataInicial = 0, FDataFinal = 0;
  std::unique_ptr<TnCabecalhoRelatorio> FCabecalho;
  std::unique_ptr<TnDMPowerParam> FProvedorFiliais, FProvedorContas;

  std::string FColuna;
  std::string FCondicaoConta;
  bool FIncluiClassif = true;
  int FImpSaldoZero = 0;
  int ixCodigoEmpresa = -1;
  TField* fTipoConta = nullptr;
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

// Whether an account under `raiz` has an amount in the branch.
bool TnRptBranchAccountComparison::SubordinadaComValor(int filial, const std::string& raiz) const {
  for (const std::string& c : FContasComValor[std::size_t(filial)])
    if (c.size() > raiz.size() && Nctbsfuncoes_u::ClassifSubordinada(c, raiz)) return true;
  return false;
}

void TnRptBranchAccountComparison::ImprimirConta(TField* fConta, TField* fClassif, TField* fDescr) {
  FChart->ReiniciarSeries();
  auto achou = FValoresConta.find(fConta->AsLargeInt());
  static const std::vector<TValorFilial> nenhum;
  const std::vector<TValorFilial>& valores = achou != FValoresConta.end() ? achou->second : nenhum;
  const int tipo = fTipoConta->AsInteger();
  const std::string raiz = Trim(fClassif->AsString());
  int barras = 0;
  auto barra = [&](int b, double valor) {
    TnpqSeries* serie = b == 0 ? FChart->GetSeries(0) : graficos::NovaSerieComoPrimeira(FChart);
    serie->Clear();
    const std::string& codigo = FListaCodigoFiliais[std::size_t(b)];
    serie->SetTitle(codigo + " " + FListaNomeFiliais[std::size_t(b)]);
    serie->Add(valor, codigo);
    ++barras;
  };
  if (FImpSaldoZero != 0) {
    // Every branch, nothing where it has no row.
    std::size_t i = 0;
    for (int b = 0; b < FCountLista; ++b) {
      const bool tem = i < valores.size() && valores[i].Filial == b;
      barra(b, tem ? valores[i++].Valor : 0.0);
    }
  } else {
    // A branch without its row has no amount in the account nor under it.
    for (const TValorFilial& v : valores)
      if (Nrwutilapp::AvaliarContaSaldoZero(2, raiz, VarArrayOf({v.Valor}), VarArrayOf({FColuna}), nullptr, "") ||
          (tipo != 2 && SubordinadaComValor(v.Filial, raiz)))
        barra(v.Filial, v.Valor);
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
  // 3-5. One provider run for the branches' rows: each account's company
  // row comes first, then its branches' rows by code; a branch out of the
  // list (entries of a branch no longer registered) is left out.
  FValoresConta.clear();
  FContasComValor.clear();
  FListaCodigoFiliais.clear();
  FListaNomeFiliais.clear();
  std::unordered_map<int, int> lugar;
  TField* fCodigoEstab = curRelFiliais->FieldByName("CodigoEstab");
  TField* fNomeEstab = curRelFiliais->FieldByName("NomeEstab");
  for (; !curRelFiliais->Eof(); curRelFiliais->Next()) {
    lugar.emplace(fCodigoEstab->AsInteger(), int(FListaCodigoFiliais.size()));
    FListaCodigoFiliais.push_back(fCodigoEstab->AsString());
    FListaNomeFiliais.push_back(fNomeEstab->AsString());
  }
  FCountLista = int(FListaCodigoFiliais.size());
  FContasComValor.resize(FListaCodigoFiliais.size());
  FProvedorFiliais->Executar();
  if (FProvedorFiliais->Interrompido) throw graficos::EInterrompido();
  {
    TnClientDataSet* linhas = FProvedorFiliais->ClientDataSet();
    TField* lConta = linhas->FieldByName("CONTACTB");
    TField* lClassif = linhas->FieldByName("CLASSIFCONTA");
    TField* lEstab = linhas->FieldByName("CODIGOESTAB");
    TField* lValor = linhas->FieldByName(FColuna);
    long long anterior = 0;
    bool primeira = true;
    for (linhas->First(); !linhas->Eof(); linhas->Next()) {
      const long long conta = lConta->AsLargeInt();
      const bool linhaDaEmpresa = primeira || conta != anterior;
      primeira = false;
      anterior = conta;
      if (linhaDaEmpresa) continue;
      auto l = lugar.find(lEstab->AsInteger());
      if (l == lugar.end()) continue;
      const double valor = lValor->AsFloat();
      FValoresConta[conta].push_back({l->second, valor});
      const std::string classif = Trim(lClassif->AsString());
      if (Nrwutilapp::AvaliarContaSaldoZero(2, classif, VarArrayOf({valor}), VarArrayOf({FColuna}), nullptr, ""))
        FContasComValor[std::size_t(l->second)].push_back(classif);
    }
  }
  // 6-7. The accounts to print.
  FProvedorContas->Executar();
  if (FProvedorContas->Interrompido) throw graficos::EInterrompido();
  TnClientDataSet* contas = FProvedorContas->ClientDataSet();
  TField* fConta = contas->FieldByName("ContaCtb");
  TField* fClassif = contas->FieldByName("ClassifConta");
  TField* fDescr = contas->FieldByName("DescrConta");
  fTipoConta = contas->FieldByName("TipoConta");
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
  FValoresConta.clear();
  FContasComValor.clear();
  Nutildb::DestruirSQL(curRelFiliais);
  FListaCodigoFiliais.clear();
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
  FProvedorFiliais->Param("pRelacionarEstab")->SetValue("1");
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
