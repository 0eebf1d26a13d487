// Cost-centre tracking by account (Acompanhamento de Centros de Custo por
// Conta): for each company of the main query and each of its cost centres,
// the accounts under cost-centre control with one amount per month of the
// period (debit, credit, movement or balance), four months to a line, an
// optional total column, and in totals mode the total lines of every centre
// (synthetic ones included) before its accounts. The figures come from the
// management balance provider, one run per company over the centres printed,
// centres first, walked centre by centre (and one for the centres' own rows
// in totals mode). Pages are numbered per company. An item's lines (an
// account's, or a centre's own) stay on one page, its first line a heading
// (sections 13 and 14, section 9's objects); a page that goes on inside a
// centre names it again, " (continuação)". Every figure printed is also a row
// of the export table that replaces the main query when the run ends well.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "host/books/moeda.h"
#include "frame/nrwBaseDllReg.h"
#include "host/core/centavos.h"
#include "host/core/exception.h"
#include "host/core/nutil.h"
#include "host/core/rtl.h"
#include "host/data/nutildb.h"
#include "host/ledger/nctbsfuncoes.h"
#include "host/ledger/zhconsts.h"
#include "host/ledger/zhsfuncoes.h"
#include "host/providers/dmpowerparam.h"
#include "host/report/cabecalho.h"
#include "reports/common/tracking/account_tracking.h"
#include "reports/common/trial_balances/lines.h"

using namespace nrw;
namespace ac = nrw::acompanhamento;

namespace {

std::string Col(const char* prefixo, int k) { return prefixo + IntToStr(k); }

// "pListar" of this report: 1 debit, 2 credit, 3 movement, 4 balance.
const char* CampoProvedor(int listar) {
  static const char* const k[] = {"DEBITO", "CREDITO", "MOVIMENTO", "SALDOATUAL"};
  return k[listar - 1];
}
const char* CampoExportacao(int listar) {
  static const char* const k[] = {"DEBITO", "CREDITO", "MOVIMENTO", "SALDO"};
  return k[listar - 1];
}
const char* TipoMovim(int listar) {
  static const char* const k[] = {"Débito", "Crédito", "Movimento", "Saldo"};
  return k[listar - 1];
}

// One provider row of an item (an account or a cost centre) as the month
// walk reads it.
struct TLinhaMes {
  TDateTime Mes = 0;  // first day of the row's month
  double Valor = 0;
  double Conta = 0;
  std::string Classif, Descr;
};

}  // namespace

class TnRptCostCenterTrackingByAccount : public TnrwBaseDll {
public:
  using TnrwBaseDll::TnrwBaseDll;
  ~TnRptCostCenterTrackingByAccount() override { Liberar(); }

  std::string Versao() override { return "[versao: 1.1.14.0]"; }
  void ImprimirInterno() override;
  void DoParamChange(TObject*, TnpqParamItem*) override {}
  void DoParamEnter(TObject*, TnpqParamItem*) override {}
  void DoParamExit(TObject*, TnpqParamItem*) override {}

private:
  void LerParametros();
  void ConfigurarProvedor();
  std::string ContasDaEmpresa(int empresa);
  void CarregarCentrosCusto(int empresa);
  void ImprimirEmpresa();
  void PaginaInicialVazia(bool comCabecalho);
  void IniciarImpressaoEmpresa();
  void ImprimirCabecalhoColunas();
  std::string CentrosDaEmpresa() const;
  bool CentroTemLinhas(double centro);
  void ImprimirContasCentro();
  void ImprimirLinhasCentro();
  void ImprimirMeses(const std::vector<TLinhaMes>& linhas, const std::string& legenda, double centro, int titulo,
                     bool espaco);
  int LinhasDoItem() const;
  void ImprimirColunaTotal(int coluna, int linha, bool imprimirAgora, const std::string& item);
  void FormatarValor(int coluna, double valor);
  void LimparLinha();
  void IncluirExportacao(double centro, const TLinhaMes& l);
  std::string LegendaConta(double conta, const std::string& classif, const std::string& descr) const;
  void Liberar();

  void Par(const std::string& n, const std::string& v) { Report->GetParams()->SetValues(n, v); }
  std::string Par(const std::string& n) const { return Report->GetParams()->GetValues(n); }
  // The line's variables, looked up once a run: every printed line sets them.
  void LerVariaveisLinha();

  // ---- parameters ----
  TDateTime FDataInicial = 0, FDataFinal = 0;
  int FImpFolhaInicial = 0, FListar = 1, FIntervalo = 0;
  bool FImprimirContaSaldoZero = false, FImprimirTotalPeriodo = false, FImprimirTotalCentroCusto = false,
       FImprimiuTotalSaldo = false, FImprimeCodRed = false, FImprimeClassif = false, FImpressaoIndividual = false;
  std::vector<TDateTime> FIntervaloDatas;  // months, and 0 for the total column
  std::vector<TDateTime> FMesesPeriodo;    // first day of each month of FCdsPeriodoMeses
  // "R3" .. "R7" (the caption and the month columns) and "pParent4" ..
  // "pParent7" (the closing bracket of a negative amount), by column.
  TnpqParamItem* FR[8] = {};
  TnpqParamItem* FParent[8] = {};
  // The item's total column, in cents: its months summed, or for balances
  // ("pListar" 4) its last month's balance, which already holds the months
  // before it.
  int64_t FTotalPeriodo = 0;
  double FOldCentroCusto = 0, FOldCentroCustoControle = 0;
  int FEmpresa = 0;
  // The company's start (page end, numbers from 1, the empty initial page)
  // waits for the first thing the company prints.
  bool FPrimeiraEmpresa = true, FEmpresaIniciada = false;

  // ---- objects of the run ----
  std::unique_ptr<TnClientDataSet> cdsDados;
  std::unique_ptr<TnDMPowerParam> FDMSaldoGer;
  std::unique_ptr<TnClientDataSet> curCentroCusto;
  std::unique_ptr<TnClientDataSet> curCentroCustoTotal;
  std::unique_ptr<TnClientDataSet> FCdsPeriodoMeses;
  std::unique_ptr<TnCabecalhoRelatorio> FCabecalho;
  TnClientDataSet* curPlanoEspec = nullptr;  // the provider's result (owned by the provider)
};

void TnRptCostCenterTrackingByAccount::LerParametros() {
  TnpqPowerParam* p = Report->GetParams();
  auto inteiro = [&](const char* n, int padrao) { return StrToIntDef(Trim(p->GetValues(n)), padrao); };
  auto data = [&](const char* n) {
    TDateTime d = 0;
    return TryStrToDateTime(Trim(p->GetValues(n)), d) ? DateOf(d) : TDateTime(0);
  };
  FImprimeCodRed = inteiro("pIncluiCodReduz", 0) == 1;
  FImprimeClassif = inteiro("pIncluirClassif", 0) == 1;
  FImprimirContaSaldoZero = inteiro("pImprimirSaldoZero", 0) == 1;
  FImprimirTotalPeriodo = inteiro("pTotalizarPeriodos", 0) == 1;
  FImprimirTotalCentroCusto = inteiro("pTotalizaCentroCusto", 0) == 1;
  FDataInicial = data("pDataInicial");
  FDataFinal = data("pDataFinal");
  FImpFolhaInicial = inteiro("pImpFolhaInicial", 0);
  FImpressaoIndividual = p->GetValues("pImpressaoIndividual") == "1";
  FListar = inteiro("pListar", 1);
  VerificarOpcao(Report->GetParams(), "pListar", FListar, 1, 4, "1 (Débito), 2 (Crédito), 3 (Movimento) e 4 (Saldo)");
  VerificarMoeda(p, "pCodigoMoeda", inteiro("pCodigoMoeda", 0));
}

void TnRptCostCenterTrackingByAccount::LerVariaveisLinha() {
  TnpqPowerParam* p = Report->GetParams();
  for (int k = 3; k <= 7; ++k) FR[k] = p->Param(Col("R", k));
  for (int k = 4; k <= 7; ++k) FParent[k] = p->Param(Col("pParent", k));
}

void TnRptCostCenterTrackingByAccount::Liberar() {
  FCabecalho.reset();
  curCentroCusto.reset();
  curCentroCustoTotal.reset();
  curPlanoEspec = nullptr;
  FDMSaldoGer.reset();
  FCdsPeriodoMeses.reset();
  cdsDados.reset();
}

void TnRptCostCenterTrackingByAccount::PaginaInicialVazia(bool comCabecalho) {
  Report->SetPageNo(0);
  Report->BeginPage(false);
  Report->FinishPage();
  Report->SetPageNo(0);
  if (comCabecalho) Report->BeginPage(true);
}

// Called before each thing a company prints: the first time, every company
// after the first begins a page numbered 1 and, printed individually, each
// company is preceded by its empty page, whichever of its centres prints
// first (its total lines included). A company that prints nothing gets no
// page at all.
void TnRptCostCenterTrackingByAccount::IniciarImpressaoEmpresa() {
  if (FEmpresaIniciada) return;
  FEmpresaIniciada = true;
  if (!FPrimeiraEmpresa) {
    if (!Report->CSLIsPageEnd()) Report->SetCSLIsPageEnd(true);
    Report->SetPageNo(0);
  }
  if (FImpressaoIndividual && FImpFolhaInicial == 1) PaginaInicialVazia(!FPrimeiraEmpresa);
}

void TnRptCostCenterTrackingByAccount::ImprimirInterno() {
  if (!DataSet) return;
  DataSet->First();
  if (DataSet->Eof()) return;
  LerParametros();
  FIntervalo = Zhsfuncoes_u::MonthsBetween(FDataInicial, FDataFinal);
  if (FIntervalo <= 0 || FDataInicial == 0 || FDataFinal == 0) return;
  FIntervaloDatas.clear();
  for (int i = 0; i < FIntervalo; ++i) FIntervaloDatas.push_back(IncMonth(StartOfTheMonth(FDataInicial), i));
  if (FImprimirTotalPeriodo) FIntervaloDatas.push_back(0);

  // Whatever way the run ends, its handler goes and its tables are freed;
  // only a run that ended well hands its export table over.
  struct TFinal {
    TnRptCostCenterTrackingByAccount* R;
    ~TFinal() {
      R->Report->OnAfterSection = nullptr;
      R->Liberar();
    }
  } final{this};
  FCdsPeriodoMeses = Zhsfuncoes_u::GerarDataPeriodo(FDataInicial, FDataFinal, 3);
  FMesesPeriodo.clear();
  for (FCdsPeriodoMeses->First(); !FCdsPeriodoMeses->Eof(); FCdsPeriodoMeses->Next())
    FMesesPeriodo.push_back(StartOfTheMonth(FCdsPeriodoMeses->Fields(0)->AsDateTime()));
  LerVariaveisLinha();
  Par("pTipoMovim", TipoMovim(FListar));
  FCabecalho = std::make_unique<TnCabecalhoRelatorio>(Report, false, false, true, false, true, Variant(), -1, 0, 0,
                                                      Trim(Par("pCodigoEstab")), "", false);
  Report->OnAfterSection = [this](TObject*, int s) {
    if (s == 1) ImprimirCabecalhoColunas();
  };
  if (Nctbsfuncoes_u::FiltroLctoCtbAtivo(FDataFinal)) Report->MsgMensagem(1, Zhconsts::nCtbSRelatorioFiltrosAtivos);

  curCentroCusto = std::make_unique<TnClientDataSet>();
  curCentroCusto->FieldDefs().Add("CODIGOCENTROCUSTO", ftFloat);
  curCentroCusto->FieldDefs().Add("CLASSIFCENTROCUSTO", ftString, 30);
  curCentroCusto->FieldDefs().Add("DESCRCENTROCUSTO", ftString, 50);
  curCentroCusto->CreateDataSet();
  cdsDados = std::make_unique<TnClientDataSet>();
  cdsDados->FieldDefs().Add("CODIGOEMPRESA", ftInteger);
  cdsDados->FieldDefs().Add("CENTROCUSTO", ftInteger);
  cdsDados->FieldDefs().Add("CONTACTB", ftInteger);
  cdsDados->FieldDefs().Add("CLASSIFCONTA", ftString, 30);
  cdsDados->FieldDefs().Add("DESCRCONTA", ftString, 50);
  cdsDados->FieldDefs().Add(CampoExportacao(FListar), ftFloat);
  cdsDados->CreateDataSet();
  FDMSaldoGer.reset(Nutilform::CriarDMNovo("TnCtbDPGerarSaldoGerIndividual"));
  ConfigurarProvedor();

  FPrimeiraEmpresa = true;
  while (!DataSet->Eof()) {
    ImprimirEmpresa();
    // The first company is the first that printed something.
    if (FEmpresaIniciada) FPrimeiraEmpresa = false;
    DataSet->Next();
    Report->SetCSLIsPageEnd(true);
    Report->SetPageNo(0);
  }
  balancetes::TransferirDados(DataSet, cdsDados);
}

void TnRptCostCenterTrackingByAccount::ConfigurarProvedor() {
  auto item = [&](const char* n, const std::string& v) { FDMSaldoGer->Param(n)->SetValue(v); };
  item("pCodigoEmpresa", " ");
  item("pCodigoEstab", Par("pCodigoEstab"));
  item("pCodigoCentroCusto", Par("pCodigoCentroCusto"));
  item("pClassifCentroCusto", " ");
  item("pContaCtb", " ");
  item("pClassifContaCtb", " ");
  item("pDataInicial", DateToStr(FDataInicial));
  item("pDataFinal", DateToStr(FDataFinal));
  item("pCodigoMoeda", Par("pCodigoMoeda"));
  item("pCodigoIdioma", Par("pCodigoIdioma"));
  item("pRelacionarEstab", "0");
  item("pTipoAgruparData", "2");
  item("pConsiderarFiltroLctoCtb", "1");
  item("pListarContasMovimentoZero", "1");
  item("pReferReport", Report->HandleText());
}

std::string TnRptCostCenterTrackingByAccount::ContasDaEmpresa(int empresa) {
  std::unique_ptr<TnClientDataSet> q = Nutildb::Query(
      "select CONTACTB from PLESPECCENCUS where CODIGOEMPRESA = :pCodigoEmpresa order by CONTACTB",
      VarArrayOf({Variant(static_cast<long long>(empresa))}));
  std::string lista;
  for (q->First(); !q->Eof(); q->Next()) lista += IntToStr(q->Fields(0)->AsInteger()) + ";";
  return lista;
}

void TnRptCostCenterTrackingByAccount::CarregarCentrosCusto(int empresa) {
  curCentroCusto->EmptyDataSet();
  curCentroCusto->SetIndexFieldNames("CODIGOCENTROCUSTO");
  std::string sql =
      "select CODIGOCENTROCUSTO, TIPOCENTROCUSTO, CLASSIFCENTROCUSTO, DESCRCENTROCUSTO from CENTROCUSTO "
      "where CODIGOEMPRESA = :pCodigoEmpresa";
  const std::string selecao = Trim(Par("pCodigoCentroCusto"));
  if (!selecao.empty()) sql += Nutilinclusao::FilterInterval({"CODIGOCENTROCUSTO"}, selecao, {1}, true, 2);
  const Variant codigo(static_cast<long long>(empresa));
  std::unique_ptr<TnClientDataSet> centros = Nutildb::Query(sql, VarArrayOf({codigo}));
  auto incluir = [&](double cod, const std::string& classif, const std::string& descr) {
    if (curCentroCusto->FindKey({Variant(cod)})) return;
    curCentroCusto->Append();
    curCentroCusto->Fields(0)->SetAsFloat(cod);
    curCentroCusto->Fields(1)->SetAsString(classif);
    curCentroCusto->Fields(2)->SetAsString(descr);
    curCentroCusto->Post();
  };
  for (centros->First(); !centros->Eof(); centros->Next()) {
    const double cod = centros->Fields(0)->AsFloat();
    const std::string classif = centros->Fields(2)->AsString();
    if (centros->Fields(1)->AsInteger() != 1) {
      incluir(cod, classif, centros->Fields(3)->AsString());
      continue;
    }
    // A synthetic centre stands for the analytic centres under it.
    std::unique_ptr<TnClientDataSet> filhos = Nutildb::Query(
        "select CODIGOCENTROCUSTO, CLASSIFCENTROCUSTO, DESCRCENTROCUSTO from CENTROCUSTO where CODIGOEMPRESA = "
        ":pCodigoEmpresa and CLASSIFCENTROCUSTO like(:pClassifCentroCusto) and TIPOCENTROCUSTO = 2",
        VarArrayOf({codigo, Variant(classif + "%")}));
    for (filhos->First(); !filhos->Eof(); filhos->Next())
      incluir(filhos->Fields(0)->AsFloat(), filhos->Fields(1)->AsString(), filhos->Fields(2)->AsString());
  }
  curCentroCusto->First();
}

void TnRptCostCenterTrackingByAccount::ImprimirEmpresa() {
  FEmpresa = DataSet->FieldByName("CODIGOEMPRESA")->AsInteger();
  FEmpresaIniciada = false;
  Report->FecharGrupos();
  Zhsfuncoes_u::VerificarDiferencasLcto(FEmpresa, Report);
  FCabecalho->Executar(FEmpresa);
  FDMSaldoGer->Param("pCodigoEmpresa")->SetValue(IntToStr(FEmpresa));
  FDMSaldoGer->Param("pContaCtb")->SetValue(ContasDaEmpresa(FEmpresa));
  FDMSaldoGer->Param("pListarSinteticasSemAnaliticas")->SetValue("0");
  if (FImprimirTotalCentroCusto) {
    FDMSaldoGer->Param("pCodigoCentroCusto")->SetValue(Par("pCodigoCentroCusto"));
    FDMSaldoGer->Param("pTipoMesclarPlano")->SetValue("1");
    FDMSaldoGer->Param("pListaCentroTitulo")->SetValue("1");
    FDMSaldoGer->Param("pListarCentroSint")->SetValue("1");
    FDMSaldoGer->Executar();
    if (FDMSaldoGer->Interrompido) return;
    for (std::unique_ptr<TnClientDataSet>* c : {&curCentroCusto, &curCentroCustoTotal}) {
      c->reset(Nutildb::CloneCDS(FDMSaldoGer->ClientDataSet()));
      (*c)->SetFilter(" CONTACTB = null ");
      (*c)->SetFiltered(true);
      (*c)->SetIndexFieldNames("CLASSIFCONTA;DATASALDO");
    }
  }
  if (!FImprimirTotalCentroCusto) CarregarCentrosCusto(FEmpresa);

  // One run over every centre of the walk, centres first: each centre's
  // account rows (synthetic accounts summed within the centre) are the rows
  // a run for that centre alone gives.
  TnClientDataSet* cc = curCentroCusto.get();
  if (cc->IsEmpty()) return;
  FDMSaldoGer->Param("pTipoMesclarPlano")->SetValue("1");
  FDMSaldoGer->Param("pCodigoCentroCusto")->SetValue(CentrosDaEmpresa());
  FDMSaldoGer->Param("pListaCentroTitulo")->SetValue("0");
  FDMSaldoGer->Param("pListarCentroSint")->SetValue("0");
  FDMSaldoGer->Executar();
  if (FDMSaldoGer->Interrompido) return;
  curPlanoEspec = FDMSaldoGer->ClientDataSet();
  curPlanoEspec->SetIndexFieldNames("CODIGOCENTROCUSTO;ClassifConta;TipoConta;DescrConta;DataSaldo");

  TField* fCodigo = cc->FieldByName("CODIGOCENTROCUSTO");
  TField* fTipo = FImprimirTotalCentroCusto ? cc->FieldByName("TIPOCONTA") : nullptr;
  const int total = cc->RecordCount();
  int contador = 0;
  FOldCentroCusto = 0;
  FOldCentroCustoControle = 0;
  for (cc->First(); !cc->Eof();) {
    // A centre is open from its heading to its last line.
    Report->FecharGrupos();
    const double codigo = fCodigo->AsFloat();
    if (FImprimirTotalCentroCusto) {
      if (codigo != FOldCentroCusto) {
        ImprimirLinhasCentro();
        FOldCentroCusto = codigo;
      }
      if (fTipo->AsInteger() == 1) {
        FOldCentroCustoControle = codigo;
        cc->Next();
        continue;
      }
      if (codigo == FOldCentroCustoControle) {
        cc->Next();
        continue;
      }
    }
    if (CentroTemLinhas(codigo)) ImprimirContasCentro();
    curPlanoEspec->CancelRange();
    if (FImprimirTotalCentroCusto) FOldCentroCustoControle = codigo;
    cc->Next();
    ++contador;
    if (Report->CSLShowProgress(contador, total)) break;
  }
  Report->FecharGrupos();
}

// The codes of the centres of the walk, as a list the provider reads.
std::string TnRptCostCenterTrackingByAccount::CentrosDaEmpresa() const {
  TnClientDataSet* cc = curCentroCusto.get();
  TField* f = cc->FieldByName("CODIGOCENTROCUSTO");
  std::string lista, anterior;
  for (cc->First(); !cc->Eof(); cc->Next()) {
    const std::string codigo = FloatToStr(f->AsFloat());
    if (codigo != anterior) lista += codigo + ";";
    anterior = codigo;
  }
  cc->First();
  return lista;
}

// Limits the provider's rows to one centre (its own row and its accounts');
// whether it has any.
bool TnRptCostCenterTrackingByAccount::CentroTemLinhas(double centro) {
  const Variant codigo(static_cast<long long>(centro));
  curPlanoEspec->SetRange({codigo}, {codigo});
  curPlanoEspec->First();
  return !curPlanoEspec->Eof();
}

// ---- printing -------------------------------------------------------------------

void TnRptCostCenterTrackingByAccount::ImprimirCabecalhoColunas() {
  RepPrintSection(10);
  auto limpar = [&] {
    for (int k = 1; k <= 7; ++k) Par(Col("C", k), "");
  };
  limpar();
  Par("C1", "Conta Contábil");
  int coluna = 4;
  for (std::size_t i = 0; i < FIntervaloDatas.size(); ++i) {
    const TDateTime d = FIntervaloDatas[i];
    Par(Col("C", coluna), d == 0 ? "Total Saldo" : FormatDateTime("mm/yyyy", d));
    ++coluna;
    if (coluna > 7 || i + 1 == FIntervaloDatas.size()) {
      RepPrintSection(12);
      coluna = 4;
      limpar();
    }
  }
  RepPrintSection(11);
}

void TnRptCostCenterTrackingByAccount::FormatarValor(int coluna, double valor) {
  static const std::string kMascara = "##,###,##0.00";
  if (valor < 0) {
    FR[coluna]->SetValue("(" + FormatFloat(kMascara, -valor));
    FParent[coluna]->SetValue(")");
  } else {
    FR[coluna]->SetValue(FormatFloat(kMascara, valor));
  }
}

void TnRptCostCenterTrackingByAccount::LimparLinha() {
  static const std::string kVazio;
  for (int k = 4; k <= 7; ++k) {
    FR[k]->SetValue(kVazio);
    FParent[k]->SetValue(kVazio);
  }
}

std::string TnRptCostCenterTrackingByAccount::LegendaConta(double conta, const std::string& classif,
                                                            const std::string& descr) const {
  std::string s;
  if (FImprimeCodRed) {
    const std::string c = FloatToStr(conta);
    s += std::string(std::size_t(std::max(0, 10 - Utf8Length(c))), ' ') + c + "  ";
  }
  s += FImprimeClassif ? classif + "  " : std::string(std::size_t(Utf8Length(classif)), ' ') + "  ";
  return s + "   " + descr;
}

// The total column of an item: beyond what an amount column holds it is
// refused naming the company and the item, since no column prints it whole.
void TnRptCostCenterTrackingByAccount::ImprimirColunaTotal(int coluna, int linha, bool imprimirAgora,
                                                           const std::string& item) {
  if (!FImprimirTotalPeriodo) return;
  FImprimiuTotalSaldo = true;
  ConferirSoma(FTotalPeriodo, [&] { return "Total Saldo da " + item; });
  FormatarValor(coluna, double(FTotalPeriodo) / 100.0);
  if (linha == 2) FR[3]->SetValue("");
  if (imprimirAgora) RepPrintSection(9);
  FTotalPeriodo = 0;
}

void TnRptCostCenterTrackingByAccount::IncluirExportacao(double centro, const TLinhaMes& l) {
  cdsDados->Append();
  cdsDados->Fields(0)->SetAsInteger(FEmpresa);
  cdsDados->Fields(1)->SetAsInteger(static_cast<int>(centro));
  cdsDados->Fields(2)->SetAsInteger(static_cast<int>(l.Conta));
  cdsDados->Fields(3)->SetAsString(l.Classif);
  cdsDados->Fields(4)->SetAsString(l.Descr);
  cdsDados->Fields(5)->SetAsFloat(l.Valor);
  cdsDados->Post();
}

// The lines an item takes: four columns a line, the months and the total.
int TnRptCostCenterTrackingByAccount::LinhasDoItem() const {
  const int colunas = int(FMesesPeriodo.size()) + (FImprimirTotalPeriodo ? 1 : 0);
  return std::max(1, (colunas + 3) / 4);
}

// The month columns of one item (an account, or a cost centre's own rows):
// each month of the period takes the row of its month, or 0 when it has
// none; a row of no remaining month is passed over. Four months to a line,
// the caption on the first, which is the item's heading (section `titulo`);
// then the total column, which follows the last month as its caption does
// ("Total Saldo" after the last month's caption): on the line of the last
// month when that line has room, else alone under the first month column of
// a line of its own. The item's lines (after a spacer, with `espaco`) start a
// new page together when they do not fit in the room left.
void TnRptCostCenterTrackingByAccount::ImprimirMeses(const std::vector<TLinhaMes>& linhas, const std::string& legenda,
                                                     double centro, int titulo, bool espaco) {
  LimparLinha();
  FR[3]->SetValue(legenda);
  // The item's lines are a group the engine keeps whole.
  Report->AbrirGrupo(2, {});
  if (espaco) RepPrintSection(10);
  int coluna = 4, numero = 1;
  std::size_t r = 0;
  // The item as a refused amount names it.
  std::string item = "empresa " + IntToStr(FEmpresa) + ", centro de custo " + FloatToStr(centro);
  if (!linhas.empty() && linhas[0].Conta != 0) item += ", conta " + FloatToStr(linhas[0].Conta);
  for (const TDateTime mes : FMesesPeriodo) {
    while (r < linhas.size() && linhas[r].Mes < mes) ++r;
    double valor = 0;
    int64_t centavos = 0;
    if (r < linhas.size() && linhas[r].Mes == mes) {
      valor = linhas[r].Valor;
      const auto onde = [&] { return item + ", mês " + FormatDateTime("mm/yyyy", mes); };
      centavos = ValorEmCentavos(valor, onde);
      if (FListar != 4) SomarCentavos(FTotalPeriodo, centavos, onde);
      IncluirExportacao(centro, linhas[r]);
      ++r;
    }
    if (FListar == 4) FTotalPeriodo = centavos;
    FormatarValor(coluna, valor);
    if (++coluna > 7) {
      FR[3]->SetValue(numero == 1 ? legenda : std::string());
      RepPrintSection(numero == 1 ? titulo : 9);
      LimparLinha();
      coluna = 4;
      ++numero;
    }
  }
  if (coluna > 4) {
    // The last month's line is still pending: the total joins it.
    FR[3]->SetValue(numero == 1 ? legenda : std::string());
    ImprimirColunaTotal(coluna, numero, false, item);
    RepPrintSection(numero == 1 ? titulo : 9);
  } else {
    ImprimirColunaTotal(4, numero, true, item);
  }
  Report->FecharGrupo(2);
  LimparLinha();
}

void TnRptCostCenterTrackingByAccount::ImprimirContasCentro() {
  IniciarImpressaoEmpresa();
  TnClientDataSet* p = curPlanoEspec;
  if (!FImprimirTotalCentroCusto) {
    const std::string titulo = "Centro de Custo: " +
                               FormatFloat("0000000000", curCentroCusto->FieldByName("CODIGOCENTROCUSTO")->AsFloat()) +
                               " - " + curCentroCusto->FieldByName("CLASSIFCENTROCUSTO")->AsString() + "   " +
                               curCentroCusto->FieldByName("DESCRCENTROCUSTO")->AsString();
    Par("R1", titulo);
    // The centre is a group the engine keeps: on one page when it fits one,
    // its heading with room for its first account's lines, repeated on a
    // page that opens inside it.
    Report->AbrirGrupo(1, {8, "R1", titulo, {8, 1, 10, 1, 9, LinhasDoItem()}});
    RepPrintSection(8);
  }
  const std::string campo = CampoProvedor(FListar);
  // The centre's account rows (within the range CentroTemLinhas set); without
  // "pImprimirSaldoZero" only the months whose shown figure is not zero.
  std::string filtro = "ContaCtb <> null";
  if (!FImprimirContaSaldoZero) filtro += " and " + campo + "  <>  " + Nutil::ValorParaSQL(Variant(0.0), ftFloat);
  p->SetFiltered(false);
  p->SetFilter(filtro);
  p->SetFiltered(true);
  FTotalPeriodo = 0;
  TField *fConta = p->FieldByName("CONTACTB"), *fClassif = p->FieldByName("CLASSIFCONTA"),
         *fDescr = p->FieldByName("DESCRCONTA"), *fTipo = p->FieldByName("TIPOCONTA"),
         *fData = p->FieldByName("DATASALDO"), *fValor = p->FieldByName(campo);
  const double centro = curCentroCusto->FieldByName("CODIGOCENTROCUSTO")->AsFloat();
  p->First();
  while (!p->Eof()) {
    const double conta = fConta->AsFloat();
    const std::string classif = fClassif->AsString(), descr = fDescr->AsString();
    const bool sintetica = fTipo->AsInteger() == 1;
    std::vector<TLinhaMes> linhas;
    for (; !p->Eof() && fConta->AsFloat() == conta; p->Next())
      linhas.push_back({StartOfTheMonth(fData->AsDateTime()), fValor->AsFloat(), conta, classif, descr});
    ImprimirMeses(linhas, LegendaConta(conta, classif, descr), centro, 13, sintetica);
  }
  // The centre's lines end here, under its closing rule; the end of a page
  // closes them as well, and no page opens with that rule alone.
  Report->FecharGrupos();
  if (Report->NativeCanPrintSection(11)) RepPrintSection(11);
  // The provider's table keeps no filter of ours into the next run.
  p->SetFiltered(false);
  p->SetFilter("");
}

void TnRptCostCenterTrackingByAccount::ImprimirLinhasCentro() {
  TnClientDataSet* t = curCentroCustoTotal.get();
  const std::string campo = CampoProvedor(FListar);
  FTotalPeriodo = 0;
  const std::string classif = curCentroCusto->FieldByName("CLASSIFCONTA")->AsString();
  t->SetRange({Variant(classif)}, {Variant(classif)});
  TField *fCodigo = t->FieldByName("CODIGOCENTROCUSTO"), *fTipo = t->FieldByName("TIPOCONTA"),
         *fClassif = t->FieldByName("CLASSIFCONTA"), *fDescr = t->FieldByName("DESCRCONTA"),
         *fData = t->FieldByName("DATASALDO"), *fValor = t->FieldByName(campo);
  t->First();
  if (!t->Eof()) IniciarImpressaoEmpresa();
  while (!t->Eof()) {
    const double codigo = fCodigo->AsFloat();
    const bool sintetico = fTipo->AsInteger() == 1;
    const std::string legenda = "Centro de Custo: " + FormatFloat("0000000000", codigo) + " - " + fClassif->AsString() +
                                "   " + fDescr->AsString();
    std::vector<TLinhaMes> linhas;
    for (; !t->Eof() && fCodigo->AsFloat() == codigo; t->Next())
      linhas.push_back({StartOfTheMonth(fData->AsDateTime()), fValor->AsFloat(), 0, fClassif->AsString(),
                        fDescr->AsString()});
    // The centre's total line heads the centre's accounts that follow it.
    Report->AbrirGrupo(1, {8, "R1", legenda});
    ImprimirMeses(linhas, legenda, codigo, 14, sintetico);
  }
  t->CancelRange();
}

NRW_MAIN_BLOCK(TnRptCostCenterTrackingByAccount)
