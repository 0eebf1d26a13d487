// Monthly tracking chart (Gráfico de Acompanhamento Mensal): for each company
// of the main query, a line chart of its accounts' monthly debits, credits,
// movement or balance ("pListar"): one series per account, one point per
// month of the period labelled "mm/yyyy". A page holds at most
// "pQtdSeriesPag" series; further accounts continue the chart on the next
// pages. The signatures close each company.
//
// The balance provider runs once per company and month; the amounts are
// gathered per account (in the order the accounts first appear), then the
// series are built on the definition's chart "Gráfico1", whose first series
// is the model of the others.
#include <algorithm>
#include <map>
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
#include "reports/common/books/routines.h"
#include "reports/common/tracking/charts.h"
#include "reports/common/trial_balances/debit_credit_setup.h"
#include "host/report/paramread.h"

namespace nrw {

// One account's amounts, month by month (index 1 = the first month).
class TValoresCompet {
public:
  TValoresCompet(int quantidade, std::string descricao)
      : Lista(std::size_t(std::max(quantidade, 0)), 0.0), FDescrConta(std::move(descricao)) {}
  // A later amount of the same month replaces the earlier one.
  void Adicionar(double valor, int indice) { Lista.at(std::size_t(indice - 1)) = valor; }
  int Count() const { return int(Lista.size()); }
  double PegarItem(int indice) const { return Lista.at(std::size_t(indice)); }
  std::vector<double> Lista;
  std::string FDescrConta;
  std::string Classif;  // the account's classification: the series' order
};

class TnGphMonthlyTracking : public TnrwBaseDll {
public:
  using TnrwBaseDll::TnrwBaseDll;
  ~TnGphMonthlyTracking() override { Liberar(); }

  std::string Versao() override { return "[versao: 1.1.112.0]"; }
  void ImprimirInterno() override;
  void DoParamChange(TObject* Sender, TnpqParamItem* Param) override;
  void DoParamEnter(TObject*, TnpqParamItem*) override {}
  void DoParamExit(TObject*, TnpqParamItem*) override {}

private:
  void Configurar();
  void ImprimirEmpresa(int indiceEmpresa);
  void MontarArrayCompet();
  void MontarSeries();
  void AjustarGrafico();
  void Liberar();

  std::string Par(const std::string& n) const { return Report->GetParams()->GetValues(n); }
  void Par(const std::string& n, const std::string& v) { Report->GetParams()->SetValues(n, v); }

  TnpqChart* FChart = nullptr;
  // The company's accounts, by trimmed code (in classification order once
  // every month is read).
  std::vector<std::pair<std::string, std::unique_ptr<TValoresCompet>>> FListaContasCompet;
  std::map<std::string, std::size_t> FIndiceContas;
  std::string FOldCodEmpAtiva;
  int FDadoNaLegenda = 1;
  int FQtdSeriesPag = 10;
  int FIntervalo = 0;
  std::vector<TDateTime> FArrayCompet;   // first day of each month, index 0 = month 1
  TDateTime FDataInicial = 0, FDataFinal = 0;
  std::unique_ptr<TnCabecalhoRelatorio> FCabecalho;
  std::unique_ptr<TnDMPowerParam> FProvedor;
  std::unique_ptr<TnClientDataSet> FCopiaSaldoZero;

  int FListar = 1;
  bool FImpSintetica = false, FImpSaldoZero = false, FAssinCont = false;
  int FAssinSocio = 3;
  std::string FCondicaoConta, FCondicaoInc, FCondicaoExc, FFiltroOrigem, FCodigoCont;
  int ixCodigoEmpresa = -1, ixNomeEmpresa = -1;
};

namespace {

const char* const kColunasValor[] = {"DEBITO", "CREDITO", "MOVIMENTO", "SALDOATUAL"};
const char* const kTitulosValor[] = {"Débito", "Crédito", "Movimento", "Saldo"};

}  // namespace

void TnGphMonthlyTracking::DoParamChange(TObject*, TnpqParamItem* item) {
  TnpqPowerParam* p = Report->GetParams();
  livros::DoParamChange(p, FOldCodEmpAtiva);
  if (item && SameText(item->Name(), "pInclLivroFol")) {
    const bool ativo = Trim(p->GetValues("pInclLivroFol")) == "1";
    for (const char* n : {"pNumeroLivro", "pNumeroFolha", "pFrenteVerso"}) p->EdEnabledField(n, ativo);
    for (const char* n : {"pNumeroLivro", "pNumeroFolha", "pFrenteVerso"}) p->EdRequiredField(n, ativo);
  }
}

void TnGphMonthlyTracking::AjustarGrafico() {
  FChart = graficos::GraficoObrigatorio(Report, "Gráfico1");
  if (TnpqSection* s = Report->GetSections(9)) s->Height += 100;
  FChart->Section = 9;
  FChart->Top = 6;
  FChart->Height = 676;
}

void TnGphMonthlyTracking::MontarArrayCompet() {
  FArrayCompet.clear();
  int ano, mes, dia;
  DecodeDate(FDataInicial, ano, mes, dia);
  TDateTime d = EncodeDate(ano, mes, 1);
  for (int k = 1; k <= FIntervalo; ++k) {
    FArrayCompet.push_back(d);
    d = IncMonth(d, 1);
  }
}

void TnGphMonthlyTracking::Configurar() {
  TnpqPowerParam* p = Report->GetParams();
  auto inteiro = [&](const char* n, int padrao) { return StrToIntDef(Trim(p->GetValues(n)), padrao); };
  // 2. The period, in whole months.
  FDataInicial = DataEstrita(p, "pDataInicial");
  FDataFinal = DataEstrita(p, "pDataFinal");
  FIntervalo = Zhsfuncoes_u::MonthsBetween(FDataInicial, FDataFinal);
  if (FIntervalo <= 0)
    throw Exception("A data final (" + DateToStr(FDataFinal) + ") é anterior à data inicial (" +
                    DateToStr(FDataInicial) + ").");
  // 3. Series per page (below 1 counts as the default 10), legend, amount.
  FQtdSeriesPag = inteiro("pQtdSeriesPag", 10);
  if (FQtdSeriesPag < 1) FQtdSeriesPag = 10;
  FDadoNaLegenda = inteiro("pLegenda", 1);
  FListar = graficos::OpcaoListar(p);
  // 4. Flags and conditions.
  FImpSintetica = inteiro("pImpSintetica", 0) == 1;
  FImpSaldoZero = inteiro("pImpSaldoZero", 0) == 1;
  FCondicaoInc = GruposClassifEstrito(Report->GetParams(), 1, "pClassifContaInc");
  FCondicaoExc = GruposClassifEstrito(Report->GetParams(), 2, "pClassifContaExc");
  FFiltroOrigem = Trim(Par("pCodigoOrigLctoCtb"));
  // 5. Header values.
  const int numeroLivro = inteiro("pNumeroLivro", 1), numeroFolha = inteiro("pNumeroFolha", 1);
  FAssinSocio = inteiro("pAssinSocio", 3);
  const bool livroFolha = inteiro("pInclLivroFol", 0) == 1, frenteVerso = inteiro("pFrenteVerso", 0) == 1;
  const bool folhaInicial = inteiro("pImpFolhaInicial", 1) == 1;
  FAssinCont = inteiro("pAssinCont", 0) == 1;
  FCodigoCont = Trim(Par("pCodigoCont"));
  const std::string codigoEstab = Trim(Par("pCodigoEstab"));
  // 6. The user line.
  balancetes::ConfigurarUsuario(Report);
  // 7. Header object.
  FCabecalho = std::make_unique<TnCabecalhoRelatorio>(Report, false, livroFolha, true, frenteVerso, folhaInicial,
                                                      VarArrayOf({8, 8}), -1, numeroFolha, numeroLivro,
                                                      codigoEstab, "", false);
  // 8. The chart band, messages, the header event.
  AjustarGrafico();
  Report->MsgConfigurar({"Mensagem"});
  Report->OnAfterSection = [this](TObject*, int s) {
    if (s == 1 && FCabecalho) FCabecalho->ImpressaoCabecalho();
  };
  // 9. The amount's caption.
  Par("C1", kTitulosValor[FListar - 1]);
  // 10. Account intervals.
  const std::string contas = Trim(Par("pContaCtb"));
  FCondicaoConta = contas.empty() ? std::string() : Nutilinclusao::FilterInterval({"ContaCtb"}, contas, {1}, false);
  // 11. The months.
  MontarArrayCompet();
  // 12. The provider, run per company and month.
  FProvedor.reset(Nutilform::CriarDMNovo("TnCtbDPGerarSaldoCtbIndividual"));
  auto item = [&](const char* n, const std::string& v) { FProvedor->Param(n)->SetValue(v); };
  for (const char* n : {"pCodigoEstab", "pDataInicial", "pDataFinal", "pCodigoIdioma"}) item(n, Par(n));
  item("pClassifConta", "");
  item("pListarContasMovimentoZero", "1");
  item("pValidarPeriodoIFRS", "0");
  item("pConsiderarEntraBalanco", "0");
  item("pFiltroOrigemLcto", FFiltroOrigem);
  item("pReferReport", Report->HandleText());
  // 13. Filters in force.
  if (!FFiltroOrigem.empty() || Nctbsfuncoes_u::FiltroLctoCtbAtivo(FDataFinal))
    Report->MsgMensagem(1, Zhconsts::nCtbSRelatorioFiltrosAtivos);
}

void TnGphMonthlyTracking::ImprimirEmpresa(int indiceEmpresa) {
  const int empresa = DataSet->Fields(ixCodigoEmpresa)->AsInteger();
  FListaContasCompet.clear();
  FIndiceContas.clear();
  FProvedor->Param("pCodigoEmpresa")->SetValue(IntToStr(empresa));
  const std::string coluna = kColunasValor[FListar - 1];
  const std::string condicao = graficos::JuntarCondicoes({FCondicaoConta, FCondicaoInc, FCondicaoExc});
  for (int k = 1; k <= FIntervalo; ++k) {
    const TDateTime inicio = FArrayCompet[std::size_t(k - 1)];
    FProvedor->Param("pDataInicial")->SetValue(DateToStr(inicio));
    FProvedor->Param("pDataFinal")->SetValue(DateToStr(EndOfTheMonth(inicio)));
    FProvedor->Executar();
    if (FProvedor->Interrompido) throw graficos::EInterrompido();
    TnClientDataSet* saldos = FProvedor->ClientDataSet();
    graficos::AplicarFiltro(saldos, condicao);
    if (FImpSintetica) Nrwutilapp::ImprimirSinteticas(saldos);
    if (!FProvedor->GetPropertyValue("ExisteMovimento").AsBoolean()) continue;
    if (!FImpSaldoZero) FCopiaSaldoZero = graficos::CopiaParaSaldoZero(saldos);
    TField* fValor = saldos->FieldByName(coluna);
    TField* fConta = saldos->FieldByName("ContaCtb");
    TField* fTipo = saldos->FieldByName("TipoConta");
    TField* fDescr = saldos->FieldByName("DescrConta");
    TField* fClassif = saldos->FieldByName("ClassifConta");
    for (saldos->First(); !saldos->Eof(); saldos->Next()) {
      const double valor = fValor->AsFloat();
      if (!FImpSaldoZero &&
          !Nrwutilapp::AvaliarContaSaldoZero(fTipo->AsInteger(), fClassif->AsString(), VarArrayOf({valor}),
                                              VarArrayOf({coluna}), FCopiaSaldoZero.get(), ""))
        continue;
      const std::string chave = Trim(fConta->AsString());
      auto it = FIndiceContas.find(chave);
      if (it == FIndiceContas.end()) {
        it = FIndiceContas.emplace(chave, FListaContasCompet.size()).first;
        FListaContasCompet.emplace_back(chave, std::make_unique<TValoresCompet>(FIntervalo, fDescr->AsString()));
        FListaContasCompet.back().second->Classif = Trim(fClassif->AsString());
      }
      FListaContasCompet[it->second].second->Adicionar(valor, k);
    }
  }
  // The series follow the accounts' classification, whichever month an
  // account first moved in.
  std::stable_sort(FListaContasCompet.begin(), FListaContasCompet.end(), [](const auto& a, const auto& b) {
    if (a.second->Classif != b.second->Classif) return a.second->Classif < b.second->Classif;
    return StrToFloatDef(a.first, 0) < StrToFloatDef(b.first, 0);
  });
  if (!FListaContasCompet.empty()) MontarSeries();
  RepPrintSection(9);
  Report->CSLShowProgress(indiceEmpresa, DataSet->RecordCount());
  // Signatures, on a page of their own when they no longer fit.
  if (FAssinCont || FAssinSocio != 3) {
    if (!Report->NativeCanPrintSection(std::vector<int>{10, 1, 11, 1}) && !Report->CSLIsPageEnd()) {
      RepPrintSection(16);
      Report->SetCSLIsPageEnd(true);
    }
    const std::string problema =
        Nrwutilapp::ImprimeAssinaturas(Report, 10, 11, FAssinSocio, empresa, FAssinCont, DateToStr(FDataFinal),
                                       false, FCodigoCont, true, false);
    if (!problema.empty())
      Report->MsgMensagem(1, "Empresa: " + FormatFloat("0000", empresa) + " " +
                                 DataSet->Fields(ixNomeEmpresa)->AsString() + " - " + problema);
  }
}

void TnGphMonthlyTracking::MontarSeries() {
  int n = 0;
  for (std::size_t i = 0; i < FListaContasCompet.size(); ++i) {
    const std::string& chave = FListaContasCompet[i].first;
    std::unique_ptr<TValoresCompet>& valores = FListaContasCompet[i].second;
    if (++n > FQtdSeriesPag) {
      // A full page: print it, then keep only the (switched-off) first series.
      n = 1;
      RepPrintSection(9);
      Report->SetCSLIsPageEnd(true);
      while (FChart->SeriesCount() > 1) FChart->FreeSeries(FChart->GetSeries(FChart->SeriesCount() - 1));
      FChart->GetSeries(0)->Active = false;
    }
    TnpqSeries* serie = i == 0 ? FChart->GetSeries(0) : graficos::NovaSerieComoPrimeira(FChart);
    serie->Clear();
    if (FDadoNaLegenda == 1) serie->SetTitle(chave);
    else if (FDadoNaLegenda == 2) serie->SetTitle(valores->FDescrConta);
    else serie->SetTitle(chave + " " + valores->FDescrConta);
    for (int j = 0; j < valores->Count(); ++j)
      serie->Add(valores->PegarItem(j), FormatDateTime("mm/yyyy", FArrayCompet[std::size_t(j)]));
    valores.reset();
  }
}

void TnGphMonthlyTracking::Liberar() {
  // The chart belongs to the run's report, which a print from a form frees
  // after the run: it is let go with the run.
  if (FChart) FChart->ReiniciarSeries();
  FChart = nullptr;
  if (Report) Report->OnAfterSection = nullptr;
  FProvedor.reset();
  FCabecalho.reset();
  FCopiaSaldoZero.reset();
  FListaContasCompet.clear();
  FIndiceContas.clear();
}

void TnGphMonthlyTracking::ImprimirInterno() {
  // 1. An empty company list prints nothing.
  if (!DataSet) return;
  DataSet->First();
  if (DataSet->Eof()) return;
  ixCodigoEmpresa = DataSet->FieldByName("CODIGOEMPRESA")->Index();
  ixNomeEmpresa = DataSet->FieldByName("NOMEEMPRESA")->Index();
  struct TFinal {
    TnGphMonthlyTracking* Self;
    ~TFinal() { Self->Liberar(); }
  } final{this};
  Configurar();
  int anterior = 0, feitas = 0;
  try {
    while (!DataSet->Eof()) {
      const int empresa = DataSet->Fields(ixCodigoEmpresa)->AsInteger();
      if (feitas == 0 || empresa != anterior) {
        Zhsfuncoes_u::VerificarDiferencasLcto(empresa, Report);
        FCabecalho->Executar(empresa);
      }
      ImprimirEmpresa(++feitas);
      anterior = empresa;
      DataSet->Next();
      if (DataSet->Eof()) break;
      // The next company starts a page, numbered from 1, and a clean chart
      // (also when a page end is already pending: the previous company's
      // series never show on the next one's chart).
      if (!Report->CSLIsPageEnd()) {
        Report->SetCSLIsPageEnd(true);
        Report->SetPageNo(0);
      }
      if (FChart) FChart->ReiniciarSeries();
      FListaContasCompet.clear();
      FIndiceContas.clear();
    }
  } catch (const graficos::EInterrompido&) {
    // The provider was stopped: what was printed stays; nothing more.
  }
}

}  // namespace nrw

using namespace nrw;
NRW_MAIN_BLOCK(TnGphMonthlyTracking)
