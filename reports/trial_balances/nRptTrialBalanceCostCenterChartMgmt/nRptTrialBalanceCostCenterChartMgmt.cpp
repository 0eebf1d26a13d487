// Management trial balance by cost centre and chart (Balancete Gerencial por
// Centro de Custo): for each company of the main query and each cost centre,
// a heading (optionally with the centre's totals) and the centre's accounts
// in classification order with previous balance, debits and credits (or
// movement) and current balance; synthetic accounts carry the sums of the
// analytic accounts below them. The balances come from the management
// balance provider, run once per company over the accounts under cost-centre
// control; the module merges them with the company's chart (restricted to
// the synthetic accounts listed for cost centres, when any), its centres and
// the natures of the centre groups. Every printed line is also a row of the
// printed-lines table that replaces the main query at the end of the run.
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "frame/nrwBaseDllReg.h"
#include "host/books/assinaturas.h"
#include "host/core/exception.h"
#include "host/core/rtl.h"
#include "host/data/nutildb.h"
#include "host/ledger/nctbsfuncoes.h"
#include "host/ledger/zhsfuncoes.h"
#include "host/output/fontmetrics.h"
#include "host/report/larguras.h"
#include "host/providers/dmpowerparam.h"
#include "host/report/basedll.h"
#include "host/report/cabecalho.h"
#include "host/report/nrwutilapp.h"
#include "reports/common/books/routines.h"
#include "reports/common/trial_balances/mgmt.h"
#include "reports/common/trial_balances/lines.h"
#include "host/books/moeda.h"
#include "host/report/paramread.h"

using namespace nrw;

namespace {

const char* const kMascara = "##,###,##0.00";

const char* const kMsgRedefinir =
    " A Classificação do Centro de Custos não corresponde  a Configuração da Máscara cadastrada, favor redefinir "
    "nova  classificação em: Cadastros \\ Centro de Custos \\ Centro de Custos.  Classificação de Centro de Custos que "
    "não correspondem: ";

// A centre code held as text ("" or not a number: 0).
int64_t CodigoCentro(const std::string& texto) {
  double v = 0;
  return TryStrToFloat(Trim(texto), v) ? int64_t(v) : 0;
}

// An account of the company's restricted chart.
struct TContaPlano {
  int64_t Conta = 0;
  std::string Classif, Descr;
  int Tipo = 2;
  Variant Natureza;
};

}  // namespace

class TnRptTrialBalanceCostCenterChartMgmt : public TnrwBaseDll {
public:
  using TnrwBaseDll::TnrwBaseDll;
  ~TnRptTrialBalanceCostCenterChartMgmt() override { Liberar(); }

  std::string Versao() override { return "[versao: 1.1.33.1]"; }
  void ImprimirInterno() override;
  void DoParamChange(TObject*, TnpqParamItem*) override { livros::DoParamChange(Report->GetParams(), FOldCodEmpAtiva); }

private:
  // ---- run ----
  void LerParametros();
  void Configurar();
  void ImprimirEmpresa();
  void FecharEmpresa(int empresa, const std::string& nome);
  void Liberar();

  // ---- data of a company ----
  std::string PegarContasCentroCusto(int empresa);
  void CarregarPlano(int empresa);
  void MontarDadosEmpresa(int empresa);
  void AjustarColunasValores();
  void PercorrerCentros();

  // ---- totals, natures, amounts ----
  void Totalizar();
  void CalcularTotalCentro();
  int PegarNaturezaGrupoConta(const std::string& classif) const;
  int PegarNaturezaGrupoCentro(const std::string& classifCentro);
  std::string ValorComParenteses(double v, int coluna);
  void LimparVisualParenteses();
  TnpqParamItem* Parenteses(int coluna);

  // ---- printing ----
  void ImprimirCentroCusto();
  void ImprimirCabecalhoCentro();
  void AvancarContaCentro();
  bool UltrapassaNivel() const;
  bool OmitirSaldoZero() const;
  bool OmitirSintetica() const;
  // Ends the page once (the engine closes it: in the graphic layout with the
  // sheet's closing rule, section 18, under its last line).
  void EncerrarPagina() {
    if (Report->CSLIsPageEnd()) return;
    Report->FecharGrupos();
    if (FGrafico) FPagina.CorZebra = clZebra;
    Report->SetCSLIsPageEnd(true);
  }
  // The style of the line section (8), applied only when it changes: only
  // this module sets it, and its lines mostly keep the same one.
  void EstiloLinha(int estilo) {
    if (estilo == FEstiloLinha) return;
    livros::AplicarEstiloSection(Report, 8, estilo);
    FEstiloLinha = estilo;
  }
  void CompletarPaginaGrafica();
  void VerificarEspacoSection(int secao);
  void DoAfterSection(int secao);
  void ImprimirTituloCentro(const std::string& titulo);
  void AlargarTituloCentro(TnpqLabel* descricao, int largura, const std::array<std::pair<int, int>, 4>& caixas);
  void CriarCdsDados();
  void IncluirLinhaCdsDados();
  void IncluirTotalCdsDados();

  void Par(const std::string& n, const std::string& v) { Report->GetParams()->SetValues(n, v); }
  std::string Par(const std::string& n) const { return Report->GetParams()->GetValues(n); }
  bool Quatro() const { return FListar == 1; }

  // ---- parameters ----
  int FListar = 1, FImpNivel = 0, FQuebraCentro = 0, FQuebraPlano = 0, FAssinSocio = 3, FOrdem = 0;
  int FNumeroLivro = 1, FNumeroFolha = 1;
  bool FImpSaldoZero = false, FImpSomenteAnalitica = false, FIncluiCodReduz = false, FIncluiClassif = false,
       FPularLinha = true, FAssinCont = false, FInclLivroFol = false, FFrenteVerso = false,
       FImpressaoIndividual = false, FImpFolhaInicial = true, FGrafico = false;
  TDateTime FDataInicial = 0, FDataFinal = 0;
  std::string FCondInclusao, FCondExclusao, FCodigoCont, FFiltroOrigem, FOldCodEmpAtiva;

  // ---- objects of the run ----
  balancetes::TPaginaBalancete FPagina{&Report, balancetes::ConfigPaginaB({1, 16, 17, 18, 19}, {8, 9, 10}, {12, 13, 14, 15})};
  std::unique_ptr<TnCabecalhoRelatorio> FCabecalho;
  std::unique_ptr<TnDMPowerParam> FProvedor;
  std::unique_ptr<TnClientDataSet> curDados;        // merged rows of the company
  std::unique_ptr<TnClientDataSet> curCentroCusto;  // work set of one centre
  std::unique_ptr<TnClientDataSet> curSaldoZero;    // zero-balance reference of the centre printed
  std::unique_ptr<TnClientDataSet> cdsDados;        // printed lines
  std::set<std::string> FListaCentroCustoRedefinir;

  // ---- the company ----
  int FEmpresa = 0;
  std::unordered_map<int64_t, TContaPlano> FPlanoConta;      // restricted chart by account
  std::unordered_map<std::string, TContaPlano> FPlanoClassif;  // restricted chart by classification
  std::array<int, 10> FNaturezasGrupo{};  // natures of the company's groups 1..9 (NaturezasGrupos)
  std::unordered_map<int64_t, std::string> FClassifCentro;   // centre -> classification
  int FEmpresaNaturezas = -1;
  std::vector<Variant> FNaturezasCentro;  // NATURGRUPO1..9 of the company
  int FContador = 0, FTotal = 0;
  std::string FUltimoCentro, FUltimoGrupoCentro;
  bool FImprimiuEmpresa = false;

  // ---- the centre being printed ----
  std::string FOldCentro, FOldClassifCentro, FOldDescrCentro;
  std::vector<double> FTotalizadorCC;
  std::string FGrupoImpresso;  // account group of the last line printed for the centre
  balancetes::TCamposSaldoGer C;  // fields of the work set
  TField* cNatureza = nullptr;
  int FEstiloLinha = -1;  // the style last applied to section 8; -1 the definition's own
  TnpqParamItem* FParenteses[4] = {};  // "pParent2".."pParent5"
  uint64_t FGeracaoParenteses = 0;  // the generation of the parameters they were looked up in
  std::unique_ptr<TColunasValor> FColunasValor;  // the amount columns, from the definition's geometry

  // ---- the printed lines' fields ----
  TField *dEmpresa = nullptr, *dCentro = nullptr, *dConta = nullptr, *dClassif = nullptr, *dDescr = nullptr,
         *dSaldoAnt = nullptr, *dDeb = nullptr, *dCred = nullptr, *dMov = nullptr, *dSaldoAtual = nullptr;
};

// ---------------------------------------------------------------- run

void TnRptTrialBalanceCostCenterChartMgmt::LerParametros() {
  TnpqPowerParam* p = Report->GetParams();
  auto inteiro = [&](const char* n, int padrao) { return StrToIntDef(Trim(p->GetValues(n)), padrao); };
  auto flag = [&](const char* n, int padrao = 0) { return inteiro(n, padrao) == 1; };
  FListar = inteiro("pListar", 1);
  FDataInicial = StrToDateDef(Trim(Par("pDataInicial")), 0);
  FDataFinal = StrToDateDef(Trim(Par("pDataFinal")), 0);
  FImpNivel = inteiro("pImpNivel", 0);
  // A malformed group text stops the run with a message naming the parameter.
  FCondInclusao = GruposClassifEstrito(p, 1, "pClassifConta");
  FCondExclusao = GruposClassifEstrito(p, 2, "pClassifContaExc");
  FImpSaldoZero = flag("pImpSaldoZero");
  FImpSomenteAnalitica = flag("pImpSomenteAnalitica");
  FIncluiCodReduz = flag("pIncluiCodReduz");
  FIncluiClassif = flag("pIncluiClassif");
  FQuebraCentro = inteiro("pQuebraCentro", 0);
  FQuebraPlano = inteiro("pQuebraPlano", 0);
  FPularLinha = flag("pPularLinha", 1);
  FAssinCont = flag("pAssinCont");
  FCodigoCont = Trim(Par("pCodigoCont"));
  FAssinSocio = inteiro("pAssinSocio", 3);
  FOrdem = inteiro("pOrdem", 0);
  FInclLivroFol = flag("pInclLivroFol");
  FFrenteVerso = flag("pFrenteVerso");
  FImpressaoIndividual = flag("pImpressaoIndividual");
  FNumeroLivro = inteiro("pNumeroLivro", 1);
  FNumeroFolha = inteiro("pNumeroFolha", 1);
  FImpFolhaInicial = flag("pImpFolhaInicial", 1);
  FGrafico = flag("pImprimirModoGrafico");
  FFiltroOrigem = Trim(Par("pFiltroOrigemLcto"));
  VerificarMoeda(p, "pCodigoMoeda", inteiro("pCodigoMoeda", 0));
}

void TnRptTrialBalanceCostCenterChartMgmt::Configurar() {
  FPagina.Grafico = FGrafico;
  FPagina.CorZebra = clZebra;
  FPagina.TesteProprio = [this](int s) { VerificarEspacoSection(s); };
  // In the graphic layout every page keeps a line's room at its foot, where
  // the sheet's closing rule (section 18) prints under its last line.
  if (FGrafico) Report->ReservarPe({8, 1}, 18);
  Report->OnAfterSection = [this](TObject*, int s) { DoAfterSection(s); };
  Report->OnBeforeSection = [this](TObject*, int s) { FPagina.DoBeforeSection(s); };

  FCabecalho = std::make_unique<TnCabecalhoRelatorio>(Report, false, FInclLivroFol, FImpressaoIndividual, FFrenteVerso,
                                                      FImpFolhaInicial, VarArrayOf({16, 16}), 17, FNumeroFolha,
                                                      FNumeroLivro, Trim(Par("pCodigoEstab")), "", false);
  if (Quatro()) {
    Par("T1", "Saldo Anterior");
    Par("T2", "Débito");
    Par("T3", "Crédito");
    Par("T4", "Saldo Atual");
  } else {
    Par("T1", "");
    Par("T2", "Saldo Anterior");
    Par("T3", "Movimento");
    Par("T4", "Saldo Atual");
  }
  CriarCdsDados();

  FProvedor.reset(Nutilform::CriarDMNovo("TnCtbDPGerarSaldoGerIndividual"));
  FProvedor->Param("pCodigoEmpresa")->SetValue("");
  balancetes::ParametrosProvedorGer(FProvedor.get(), Report->GetParams(), "", "2", FDataInicial, FDataFinal);
  auto item = [&](const char* n, const std::string& v) { FProvedor->Param(n)->SetValue(v); };
  item("pListarContasMovimentoZero", "1");
  item("pListarCentroSint", "1");
  item("pTipoSaldoCtb", Par("pTipoSaldoCtb"));
  item("pListarSinteticasSemAnaliticas", "0");

  balancetes::AvisarFiltrosAtivos(Report, FFiltroOrigem, FDataFinal);
}

void TnRptTrialBalanceCostCenterChartMgmt::ImprimirEmpresa() {
  FEmpresa = DataSet->FieldByName("CODIGOEMPRESA")->AsInteger();
  const std::string nome = DataSet->FieldByName("NOMEEMPRESA")->AsString();
  FUltimoCentro.clear();
  FUltimoGrupoCentro.clear();
  FImprimiuEmpresa = false;
  Zhsfuncoes_u::VerificarDiferencasLcto(FEmpresa, Report);
  MontarDadosEmpresa(FEmpresa);
  AjustarColunasValores();
  PercorrerCentros();
  // The closing block follows what the company printed.
  if (FImprimiuEmpresa) FecharEmpresa(FEmpresa, nome);
}

void TnRptTrialBalanceCostCenterChartMgmt::FecharEmpresa(int empresa, const std::string& nome) {
  if (FGrafico && !Report->NativeCanPrintSection(std::vector<int>{9, 2, 12, 2, 13, 2})) EncerrarPagina();
  FCabecalho->ImprimeReconhecimento(Par("pImpReconhecimento"), 9, 12, 13, Par("pDataFinal"), true, FGrafico, 18,
                                    "MemoRec", "DataRec");
  if (FAssinCont || FAssinSocio == 1 || FAssinSocio == 2) {
    if (FGrafico && !Report->NativeCanPrintSection(std::vector<int>{14, 2, 15, 2})) EncerrarPagina();
    const std::string msg = Nrwutilapp::ImprimeAssinaturas(Report, 14, 15, FAssinSocio, empresa, FAssinCont,
                                                           Par("pDataFinal"), true, FCodigoCont, false, false);
    if (!msg.empty()) Report->MsgMensagem(1, AvisoAssinaturaEmpresa(empresa, nome, msg));
  }
}

void TnRptTrialBalanceCostCenterChartMgmt::Liberar() {
  // The definition's columns back, for a print again from the form.
  if (FColunasValor) FColunasValor->Aplicar({});
  FColunasValor.reset();
  FProvedor.reset();
  FCabecalho.reset();
  curDados.reset();
  curCentroCusto.reset();
  curSaldoZero.reset();
}

void TnRptTrialBalanceCostCenterChartMgmt::ImprimirInterno() {
  if (!DataSet) return;
  DataSet->First();
  LerParametros();
  balancetes::TFinalBalancete final(Report, {}, FGrafico, [this] { Liberar(); }, &cdsDados);
  Configurar();
  while (!DataSet->Eof()) {
    ImprimirEmpresa();
    const bool imprimiu = FImprimiuEmpresa;
    DataSet->Next();
    // Every company that printed ends its page; in the graphic layout the
    // page is filled to its foot first.
    if (imprimiu) {
      if (FGrafico) CompletarPaginaGrafica();
      Report->SetCSLIsPageEnd(true);
    }
  }
  if (!FListaCentroCustoRedefinir.empty()) {
    std::string lista;
    for (const std::string& s : FListaCentroCustoRedefinir) lista += (lista.empty() ? "" : ",") + s;
    Report->MsgMensagem(0, kMsgRedefinir + lista);
  }
  final.Encerrar();
}

// ---------------------------------------------------------------- data of a company

std::string TnRptTrialBalanceCostCenterChartMgmt::PegarContasCentroCusto(int empresa) {
  auto q = Nutildb::Query("select CONTACTB from PLESPECCENCUS where CODIGOEMPRESA = :pCodigoEmpresa order by CONTACTB",
                          VarArrayOf({Variant(static_cast<long long>(empresa))}));
  std::string lista;
  for (q->First(); !q->Eof(); q->Next()) lista += q->Fields(0)->AsString() + ";";
  return lista;
}

// The company's chart; when synthetic accounts are listed for cost centres,
// only the accounts under them (classification prefixes, bound as values).
void TnRptTrialBalanceCostCenterChartMgmt::CarregarPlano(int empresa) {
  const Variant emp(static_cast<long long>(empresa));
  auto sint = Nutildb::Query(
      "select P.CLASSIFCONTA from PLANOESPEC P join PLESPECCENCUS C on C.CODIGOEMPRESA = P.CODIGOEMPRESA and "
      "C.CONTACTB = P.CONTACTB where P.CODIGOEMPRESA = :pCodigoEmpresa and P.TIPOCONTA = 1 order by P.CLASSIFCONTA",
      VarArrayOf({emp}));
  std::string sql =
      "select CONTACTB, CLASSIFCONTA, DESCRCONTA, TIPOCONTA, NATURSALDO from PLANOESPEC where CODIGOEMPRESA = "
      ":pCodigoEmpresa";
  VariantArray valores{emp};
  std::string cond;
  for (sint->First(); !sint->Eof(); sint->Next()) {
    const std::string marcador = ":pClassif" + std::to_string(valores.size());
    cond += (cond.empty() ? "" : " or ") + std::string("CLASSIFCONTA like ") + marcador;
    valores.push_back(Variant(Trim(sint->Fields(0)->AsString()) + "%"));
  }
  if (!cond.empty()) sql += " and (" + cond + ")";
  auto plano = Nutildb::Query(sql, Variant(std::move(valores)));
  FPlanoConta.clear();
  FPlanoClassif.clear();
  FNaturezasGrupo = Nctbsfuncoes_u::NaturezasGrupos(empresa);
  for (plano->First(); !plano->Eof(); plano->Next()) {
    TContaPlano c;
    c.Conta = plano->Fields(0)->AsLargeInt();
    c.Classif = Trim(plano->Fields(1)->AsString());
    c.Descr = plano->Fields(2)->AsString();
    c.Tipo = plano->Fields(3)->AsInteger();
    c.Natureza = plano->Fields(4)->Value();
    FPlanoClassif[c.Classif] = c;
    FPlanoConta[c.Conta] = std::move(c);
  }
}

void TnRptTrialBalanceCostCenterChartMgmt::MontarDadosEmpresa(int empresa) {
  // 1. The provider over the accounts under cost-centre control.
  FProvedor->Param("pCodigoEmpresa")->SetValue(IntToStr(empresa));
  FProvedor->Param("pContaCtb")->SetValue(PegarContasCentroCusto(empresa));
  FProvedor->Executar();
  TnClientDataSet* res = FProvedor->ClientDataSet();
  FTotal = res ? res->RecordCount() : 0;
  FContador = 0;

  // 2. The company's centres.
  FClassifCentro.clear();
  auto cc = Nutildb::Query("select CODIGOCENTROCUSTO, CLASSIFCENTROCUSTO from CENTROCUSTO where CODIGOEMPRESA = :pCodigoEmpresa",
                           VarArrayOf({Variant(static_cast<long long>(empresa))}));
  for (cc->First(); !cc->Eof(); cc->Next()) FClassifCentro[cc->Fields(0)->AsLargeInt()] = cc->Fields(1)->AsString();

  // 3-6. Work set, chart and merged set.
  if (!curCentroCusto) {
    curCentroCusto = std::make_unique<TnClientDataSet>();
    curCentroCusto->FieldDefs().Assign(res->FieldDefs());
    curCentroCusto->FieldDefs().Add("NATURSALDO", ftInteger);
    curCentroCusto->CreateDataSet();
    curCentroCusto->SetnLogChanges(false);
    curCentroCusto->SetIndexFieldNames("CLASSIFCONTA");
    C.Pegar(curCentroCusto.get());
    cNatureza = curCentroCusto->FieldByName("NATURSALDO");
  } else {
    curCentroCusto->SetFiltered(false);
    curCentroCusto->SetFilter("");
    curCentroCusto->EmptyDataSet();
  }
  CarregarPlano(empresa);
  if (!curDados) {
    curDados = std::make_unique<TnClientDataSet>();
    curDados->FieldDefs().Assign(res->FieldDefs());
    curDados->FieldDefs().Add("CLASSIFCENTROCUSTO", ftString, 30);
    // The centre's classification as a key of classification order ("2" before "10").
    curDados->FieldDefs().Add("ORDEMCENTRO", ftString, 200);
    curDados->CreateDataSet();
    curDados->SetnLogChanges(false);
  } else {
    curDados->SetIndexFieldNames("");
    curDados->EmptyDataSet();
  }

  // 7-9. The rows with a cost centre, each with its centre's classification
  // (empty for a centre the company lacks).
  const int nCampos = res->FieldCount();
  const int ixCentro = res->FieldByName("CODIGOCENTROCUSTO")->Index();
  bool algum = false;
  for (res->First(); !res->Eof(); res->Next()) {
    const Variant& centro = res->CurrentValue(ixCentro);
    if (centro.IsNull()) continue;
    if (!algum) {
      FCabecalho->Executar(empresa);
      algum = true;
    }
    auto it = FClassifCentro.find(centro.AsInt64());
    std::vector<Variant> linha;
    linha.reserve(std::size_t(nCampos) + 2);
    for (int f = 0; f < nCampos; ++f) linha.push_back(res->CurrentValue(f));
    const std::string classif = it == FClassifCentro.end() ? std::string() : it->second;
    linha.push_back(Variant(classif));
    linha.push_back(Variant(Nctbsfuncoes_u::ChaveOrdemClassif(classif)));
    curDados->AppendRecord(linha);
  }
}

// The amount columns as wide as the company's widest figure, within the
// definition's boxes (sized for the widest amount the ledger stores) and no
// narrower than a figure of hundreds of millions needs; the description takes the rest
// of the line, up to a text column short of the first amount shown (the
// second column with three amounts). An account's description is indented by
// its level, so a description boxed for the widest figures broke its words on
// every company. A centre's total sums its analytic amounts, a balance or a
// movement turned when its account group's nature differs from the centre's
// (CalcularTotalCentro): however its rows are chosen, the total lies between
// minus the sum of the negative amounts as it counts them and the sum of the
// positive ones, so the larger of the two bounds the column.
void TnRptTrialBalanceCostCenterChartMgmt::AjustarColunasValores() {
  // Each column its figure and its title; a figure's closing bracket moves
  // with the columns to its right.
  std::vector<std::vector<std::string>> colunas;
  std::vector<std::string> parenteses;
  for (int i = 2; i <= 5; ++i) {
    const std::string valor = "EtqR" + std::to_string(i), parentese = "EtqParent" + std::to_string(i);
    if (!Report->LabelByName(valor) || !Report->LabelByName(parentese)) return;
    colunas.push_back({valor, "TitT" + std::to_string(i - 1)});
    parenteses.push_back(parentese);
  }
  // The definition's geometry, read before the first company changes it.
  if (!FColunasValor)
    FColunasValor = std::make_unique<TColunasValor>(Report, colunas, parenteses, std::vector<std::string>{});

  balancetes::TCamposSaldoGer D;
  D.Pegar(curDados.get());
  TField* campos[5] = {D.SaldoAnt, D.Deb, D.Cred, D.Mov, D.SaldoAtual};
  // Per centre and column, the positive and the negative amounts' sums apart
  // by the nature of their account group: debit (1), credit (-1), other.
  using TSomas = std::array<std::array<double, 6>, 5>;
  std::unordered_map<std::string, TSomas> somas;
  double maior = 0;
  for (curDados->First(); !curDados->Eof(); curDados->Next()) {
    if (FPlanoConta.find(D.Conta->AsLargeInt()) == FPlanoConta.end()) continue;
    const bool sintetica = D.Tipo->AsInteger() == 1;
    std::size_t natureza = 0;
    if (!sintetica) {
      const int n = PegarNaturezaGrupoConta(D.Classif->AsString());
      natureza = n == 1 ? 0 : n == -1 ? 2 : 4;
    }
    TSomas& soma = somas[D.Centro->AsString()];
    for (std::size_t i = 0; i < 5; ++i) {
      const double v = campos[i]->AsFloat();
      maior = std::max(maior, std::fabs(v));
      if (!sintetica) soma[i][natureza + (v < 0 ? 1 : 0)] += std::fabs(v);
    }
  }
  for (const auto& [centro, soma] : somas)
    for (std::size_t i = 0; i < 5; ++i) {
      const std::array<double, 6>& s = soma[i];
      if (campos[i] == D.Deb || campos[i] == D.Cred) {
        maior = std::max({maior, s[0] + s[2] + s[4], s[1] + s[3] + s[5]});
        continue;
      }
      // A centre of debit nature turns the credit and the other groups'
      // balances and movements, one of credit nature the debit and the
      // other ones'.
      for (const bool debito : {true, false}) {
        const double positivos = (debito ? s[0] : s[1]) + (debito ? s[3] : s[2]) + s[5];
        const double negativos = (debito ? s[1] : s[0]) + (debito ? s[2] : s[3]) + s[4];
        maior = std::max({maior, positivos, negativos});
      }
    }

  constexpr int kLarguraMinima = 94;  // "(999.999.999,99" and its blank room
  const int largura = balancetes::LarguraColunasValorGer(maior, FGrafico ? "( " : "(", Report->LabelByName("EtqR2")->Font,
                                                         kLarguraMinima, FColunasValor->Largura(0));
  // The definition's gaps (a bracket one unit after its figure, two units
  // before the next figure): at the narrowest width the columns sit where
  // the layout had them before it held the widest amounts, and a
  // description keeps the room it had.
  FColunasValor->Dimensionar(std::vector<int>(colunas.size(), largura));
  const int fim = Report->LabelByName(Quatro() ? "EtqR2" : "EtqR3")->Left - 6;
  for (const char* nome : {"EtqDescricao", "TitConta"})
    if (TnpqLabel* l = Report->LabelByName(nome)) l->Width = fim - l->Left;
}

void TnRptTrialBalanceCostCenterChartMgmt::PercorrerCentros() {
  TnClientDataSet* d = curDados.get();
  switch (FOrdem) {
    case 0: d->SetIndexFieldNames("CODIGOCENTROCUSTO;ORDEMCENTRO;DESCRCONTA;CLASSIFCONTA;ID"); break;
    case 1: d->SetIndexFieldNames("ORDEMCENTRO;DESCRCONTA;CODIGOCENTROCUSTO;CLASSIFCONTA;ID"); break;
    case 2: d->SetIndexFieldNames("DESCRCONTA;ORDEMCENTRO;CODIGOCENTROCUSTO;CLASSIFCONTA;ID"); break;
    default: d->SetIndexFieldNames(""); break;
  }
  balancetes::TCamposSaldoGer D;
  D.Pegar(d);
  TField* dClassifCentro = d->FieldByName("CLASSIFCENTROCUSTO");

  d->First();
  if (d->Eof()) return;
  FOldCentro = D.Centro->AsString();
  while (!d->Eof()) {
    // Gather the row when its account is in the restricted chart.
    auto conta = FPlanoConta.find(D.Conta->AsLargeInt());
    if (conta != FPlanoConta.end()) {
      TnClientDataSet* w = curCentroCusto.get();
      w->Append();
      C.Centro->SetValue(D.Centro->Value());
      C.Conta->SetValue(D.Conta->Value());
      C.Classif->SetAsString(conta->second.Classif);
      C.Descr->SetAsString(conta->second.Descr);
      C.Mov->SetValue(D.Mov->Value());
      C.SaldoAnt->SetValue(D.SaldoAnt->Value());
      C.SaldoAtual->SetValue(D.SaldoAtual->Value());
      C.Deb->SetValue(D.Deb->Value());
      C.Cred->SetValue(D.Cred->Value());
      C.Tipo->SetValue(D.Tipo->Value());
      cNatureza->SetValue(conta->second.Natureza);
      w->Post();
    }
    FOldCentro = D.Centro->AsString();
    FOldClassifCentro = dClassifCentro->AsString();
    FOldDescrCentro = D.Descr->AsString();
    d->Next();
    ++FContador;
    // A cancel ends the company: the rows gathered for this centre are not printed.
    if (Report->CSLShowProgress(FContador, FTotal)) return;
    if (d->Eof() || D.Centro->AsString() != FOldCentro) {
      Totalizar();
      if (!curCentroCusto->IsEmpty()) ImprimirCentroCusto();
      curCentroCusto->SetFiltered(false);
      curCentroCusto->SetFilter("");
      curCentroCusto->EmptyDataSet();
    }
  }
}

// ---------------------------------------------------------------- totals, natures, amounts

// The synthetic rows of the centre: every analytic row's amounts added to
// each synthetic account up its classification that the restricted chart
// holds (found by key, appended when missing). Synthetic rows are built
// from the analytic ones alone, so a synthetic row already in the work set
// is counted once, as the sum of its analytic accounts.
void TnRptTrialBalanceCostCenterChartMgmt::Totalizar() {
  TnClientDataSet* w = curCentroCusto.get();
  struct TValores {
    std::string Classif;
    double Ant, Deb, Cred, Mov, Atual;
  };
  std::vector<TValores> analiticas;
  for (w->First(); !w->Eof(); w->Next()) {
    if (C.Tipo->AsInteger() == 1) {
      w->Edit();
      for (TField* f : {C.SaldoAnt, C.Deb, C.Cred, C.Mov, C.SaldoAtual}) f->SetAsFloat(0);
      w->Post();
      continue;
    }
    analiticas.push_back({C.Classif->AsString(), C.SaldoAnt->AsFloat(), C.Deb->AsFloat(), C.Cred->AsFloat(),
                          C.Mov->AsFloat(), C.SaldoAtual->AsFloat()});
  }
  // Each classification up the analytic rows, what it is the first time it
  // is met (a row of the work set, synthetic or not, or a synthetic account
  // of the chart to append, or neither), and its sums added in the rows'
  // order: a row of the set adds to its zeroed amounts, an appended one
  // starts from the first analytic row's.
  enum TDestino { kNenhum, kLinha, kNova };
  struct TSoma {
    TDestino Destino = kNenhum;
    bool Tem = false;
    double Ant = 0, Deb = 0, Cred = 0, Mov = 0, Atual = 0;
    const TContaPlano* Conta = nullptr;
  };
  std::unordered_map<std::string, TSoma> somas;
  std::vector<std::string> ordem;  // classifications to write, in the order first met
  for (const TValores& a : analiticas) {
    for (std::string k = Zhsfuncoes_u::RetirarUltimoNivelClassificacao(a.Classif); !k.empty();
         k = Zhsfuncoes_u::RetirarUltimoNivelClassificacao(k)) {
      auto [it, nova] = somas.try_emplace(k);
      TSoma& t = it->second;
      if (nova) {
        if (w->FindKey({Variant(k)})) {
          t.Destino = C.Tipo->AsInteger() == 1 ? kLinha : kNenhum;
        } else {
          auto c = FPlanoClassif.find(k);
          if (c != FPlanoClassif.end() && c->second.Tipo == 1) {
            t.Destino = kNova;
            t.Conta = &c->second;
          }
        }
        if (t.Destino != kNenhum) ordem.push_back(k);
      }
      if (t.Destino == kNenhum) continue;
      if (t.Destino == kNova && !t.Tem) {
        t.Ant = a.Ant, t.Deb = a.Deb, t.Cred = a.Cred, t.Mov = a.Mov, t.Atual = a.Atual;
      } else {
        t.Ant += a.Ant, t.Deb += a.Deb, t.Cred += a.Cred, t.Mov += a.Mov, t.Atual += a.Atual;
      }
      t.Tem = true;
    }
  }
  const Variant centro(FOldCentro.empty() ? Variant() : Variant(static_cast<long long>(CodigoCentro(FOldCentro))));
  for (const std::string& k : ordem) {
    const TSoma& t = somas.at(k);
    if (t.Destino == kLinha) {
      w->FindKey({Variant(k)});
      w->Edit();
    } else {
      w->Append();
      C.Centro->SetValue(centro);
      C.Conta->SetAsInteger(t.Conta->Conta);
      C.Classif->SetAsString(t.Conta->Classif);
      C.Descr->SetAsString(t.Conta->Descr);
      C.Tipo->SetAsInteger(1);
    }
    C.SaldoAnt->SetAsFloat(t.Ant);
    C.Deb->SetAsFloat(t.Deb);
    C.Cred->SetAsFloat(t.Cred);
    C.Mov->SetAsFloat(t.Mov);
    C.SaldoAtual->SetAsFloat(t.Atual);
    w->Post();
  }
}

// The totals of the centre's heading: its analytic rows (within the group
// filter), previous and current balances and the movement (each expressed in
// its account group's nature) turned when that nature differs from the
// centre group's, so that the current balance is the previous one plus the
// movement; debits and credits are plain sums.
void TnRptTrialBalanceCostCenterChartMgmt::CalcularTotalCentro() {
  FTotalizadorCC.assign(Quatro() ? 4 : 3, 0.0);
  const int naturCentro = PegarNaturezaGrupoCentro(FOldClassifCentro);
  TnClientDataSet* w = curCentroCusto.get();
  w->SetSavePoint();
  for (w->First(); !w->Eof(); w->Next()) {
    if (C.Tipo->AsInteger() == 1) continue;
    const double sinal = PegarNaturezaGrupoConta(C.Classif->AsString()) == naturCentro ? 1 : -1;
    if (Quatro()) {
      FTotalizadorCC[0] += C.SaldoAnt->AsFloat() * sinal;
      FTotalizadorCC[1] += C.Deb->AsFloat();
      FTotalizadorCC[2] += C.Cred->AsFloat();
      FTotalizadorCC[3] += C.SaldoAtual->AsFloat() * sinal;
    } else {
      FTotalizadorCC[0] += C.SaldoAnt->AsFloat() * sinal;
      FTotalizadorCC[1] += C.Mov->AsFloat() * sinal;
      FTotalizadorCC[2] += C.SaldoAtual->AsFloat() * sinal;
    }
  }
  w->RestoreSavePoint();
}

// The nature of an account's first-level group: its row in the restricted
// chart; when that chart lacks the group (it lists synthetic accounts below
// it) or the row has no nature, the company's group nature, the one the
// balance provider expressed the account's balances in, so that a centre's
// total agrees with the debits and credits beside it.
int TnRptTrialBalanceCostCenterChartMgmt::PegarNaturezaGrupoConta(const std::string& classif) const {
  auto it = FPlanoClassif.find(Nrwutilapp::PegarGrupoClassif(classif));
  if (it == FPlanoClassif.end() || it->second.Natureza.IsNull() || it->second.Natureza.AsInteger() == 0)
    return FNaturezasGrupo[std::size_t(Nctbsfuncoes_u::GrupoClassificacao(classif))];
  return it->second.Natureza.AsInteger();
}

// The nature of a centre group (CFGCENTROCUSTO.NATURGRUPOn, n the group):
// a group other than 1 to 9 is listed for the message after the last
// company; whatever has no nature counts as debit.
int TnRptTrialBalanceCostCenterChartMgmt::PegarNaturezaGrupoCentro(const std::string& classifCentro) {
  if (FEmpresaNaturezas != FEmpresa) {
    FEmpresaNaturezas = FEmpresa;
    FNaturezasCentro.assign(9, Variant());
    auto q = Nutildb::Query(
        "select NATURGRUPO1, NATURGRUPO2, NATURGRUPO3, NATURGRUPO4, NATURGRUPO5, NATURGRUPO6, NATURGRUPO7, NATURGRUPO8, "
        "NATURGRUPO9 from CFGCENTROCUSTO where CODIGOEMPRESA = :pCodigoEmpresa",
        VarArrayOf({Variant(static_cast<long long>(FEmpresa))}));
    q->First();
    if (!q->Eof())
      for (int i = 0; i < 9; ++i) FNaturezasCentro[std::size_t(i)] = q->Fields(i)->Value();
  }
  const std::string grupo = Nrwutilapp::PegarGrupoClassif(classifCentro);
  if (grupo.size() != 1 || grupo[0] < '1' || grupo[0] > '9') {
    FListaCentroCustoRedefinir.insert(grupo);
    return 1;
  }
  const Variant& v = FNaturezasCentro[std::size_t(grupo[0] - '1')];
  const int n = v.IsNull() ? 0 : v.AsInteger();
  return n == -1 ? -1 : 1;
}

// The closing-bracket variable of an amount column ("pParent2".."pParent5"),
// looked up once for the run.
TnpqParamItem* TnRptTrialBalanceCostCenterChartMgmt::Parenteses(int coluna) {
  TnpqPowerParam* params = Report->GetParams();
  if (FParenteses[0] == nullptr || FGeracaoParenteses != params->Geracao()) {
    for (int i = 2; i <= 5; ++i) FParenteses[std::size_t(i - 2)] = params->Param("pParent" + std::to_string(i));
    FGeracaoParenteses = params->Geracao();
  }
  return FParenteses[std::size_t(coluna - 2)];
}

std::string TnRptTrialBalanceCostCenterChartMgmt::ValorComParenteses(double v, int coluna) {
  if (v < 0) {
    Parenteses(coluna)->SetValue(")");
    return (FGrafico ? "( " : "(") + FormatFloat(kMascara, std::fabs(v));
  }
  Parenteses(coluna)->SetValue("");
  return FormatFloat(kMascara, v);
}

void TnRptTrialBalanceCostCenterChartMgmt::LimparVisualParenteses() {
  for (int i = 2; i <= 5; ++i) Parenteses(i)->SetValue("");
}

// ---------------------------------------------------------------- printing

bool TnRptTrialBalanceCostCenterChartMgmt::UltrapassaNivel() const {
  return FImpNivel > 0 && Nctbsfuncoes_u::CountLevels(C.Classif->AsString()) > FImpNivel;
}

bool TnRptTrialBalanceCostCenterChartMgmt::OmitirSaldoZero() const {
  if (FImpSaldoZero) return false;
  return !Nrwutilapp::AvaliarContaSaldoZero(
      C.Tipo->AsInteger(), C.Classif->AsString(),
      VarArrayOf({Variant(C.SaldoAnt->AsFloat()), Variant(C.Deb->AsFloat()), Variant(C.Cred->AsFloat())}),
      VarArrayOf({Variant("SALDOANTERIOR"), Variant("DEBITO"), Variant("CREDITO")}), curSaldoZero.get(), "");
}

bool TnRptTrialBalanceCostCenterChartMgmt::OmitirSintetica() const {
  return FImpSomenteAnalitica && C.Tipo->AsInteger() == 1;
}

void TnRptTrialBalanceCostCenterChartMgmt::AvancarContaCentro() { curCentroCusto->Next(); }

void TnRptTrialBalanceCostCenterChartMgmt::ImprimirCentroCusto() {
  TnClientDataSet* w = curCentroCusto.get();
  // 1. The account groups chosen.
  std::string cond = FCondInclusao;
  if (!FCondExclusao.empty()) cond = cond.empty() ? FCondExclusao : cond + " and " + FCondExclusao;
  if (!cond.empty()) {
    w->SetFilter(cond);
    w->SetFiltered(true);
  }
  // 2. The zero-balance reference: the centre's rows within the same groups.
  if (!FImpSaldoZero) {
    curSaldoZero = w->Clone();
    if (!cond.empty()) {
      curSaldoZero->SetFilter(cond);
      curSaldoZero->SetFiltered(true);
    }
  }
  auto encerrar = [this] { EncerrarPagina(); };
  bool primeiro = true;
  FGrupoImpresso.clear();
  for (w->First(); !w->Eof();) {
    if (UltrapassaNivel() || OmitirSaldoZero() || OmitirSintetica()) {
      AvancarContaCentro();
      if (w->Eof()) break;
      continue;
    }
    if (primeiro) {
      if (FQuebraCentro == 1) {
        if (!FUltimoCentro.empty() && FUltimoCentro != FOldCentro) encerrar();
        FUltimoCentro = FOldCentro;
      } else if (FQuebraCentro == 2) {
        const std::string grupo = Nrwutilapp::PegarGrupoClassif(FOldClassifCentro);
        if (!FUltimoGrupoCentro.empty() && FUltimoGrupoCentro != grupo) encerrar();
        FUltimoGrupoCentro = grupo;
      }
      ImprimirCabecalhoCentro();
    }
    bool quebrou = false;
    // A page per account group: the group is compared with the last line
    // printed, so a change on a row left out is still seen.
    const std::string grupo = Nrwutilapp::PegarGrupoClassif(C.Classif->AsString());
    if (!primeiro && FQuebraPlano == 1 && grupo != FGrupoImpresso) {
      quebrou = true;
      Report->FecharGrupo(1);
      encerrar();
      ImprimirCabecalhoCentro();
    }
    std::string prefixo;
    if (FIncluiCodReduz) {
      const std::string codigo = C.Conta->AsString();
      prefixo = std::string(codigo.size() < 10 ? 10 - codigo.size() : 0, ' ') + codigo + "  ";
    }
    const std::string classif = C.Classif->AsString();
    prefixo += FIncluiClassif ? classif + "  " : std::string(Utf8Length(classif), ' ') + "  ";
    Par("R1", prefixo + "   " + C.Descr->AsString());
    LimparVisualParenteses();
    if (Quatro()) {
      Par("R2", ValorComParenteses(C.SaldoAnt->AsFloat(), 2));
      Par("R3", ValorComParenteses(C.Deb->AsFloat(), 3));
      Par("R4", ValorComParenteses(C.Cred->AsFloat(), 4));
      Par("R5", ValorComParenteses(C.SaldoAtual->AsFloat(), 5));
    } else {
      Par("R2", "");
      Par("R3", ValorComParenteses(C.SaldoAnt->AsFloat(), 3));
      Par("R4", ValorComParenteses(C.Mov->AsFloat(), 4));
      Par("R5", ValorComParenteses(C.SaldoAtual->AsFloat(), 5));
    }
    const bool sintetica = C.Tipo->AsInteger() == 1;
    if (FPularLinha && !primeiro && !quebrou && sintetica) RepPrintSection(9);
    if (FGrafico && sintetica) EstiloLinha(fsBold);
    primeiro = false;
    FGrupoImpresso = grupo;
    FImprimiuEmpresa = true;
    IncluirLinhaCdsDados();
    RepPrintSection(8);
    EstiloLinha(0);
    AvancarContaCentro();
    if (w->Eof()) break;
  }
  Report->FecharGrupo(1);
  // 5. The centre's close with a page per account group.
  if (!primeiro && FQuebraPlano == 1) {
    if (!FGrafico) {
      // The centre's closing rule under its last line, where it fits, then
      // the page end: asked first, the rule would open a page of its own.
      if (Report->NativeCanPrintSection(11)) RepPrintSection(11);
      Report->SetCSLIsPageEnd(true);
    } else {
      EncerrarPagina();
    }
  }
}

void TnRptTrialBalanceCostCenterChartMgmt::ImprimirCabecalhoCentro() {
  const std::string cabecalho = "Centro de Custo: " + FormatFloat("0000000000", double(CodigoCentro(FOldCentro))) +
                                " - " + FOldClassifCentro + "   " + FOldDescrCentro;
  const bool totalizar = Par("pTotalizarCentroCusto") == "1";
  // A centre is a group the engine keeps on one page when it fits one and
  // names again on a page that opens inside it; its heading begins a page
  // when it does not fit here with the first account line under it.
  TnrwReport::TTituloDeGrupo centro(10, "R6", cabecalho, {totalizar ? 8 : 10, 1, 9, 1, 8, FGrafico ? 2 : 1});
  centro.Imprimir = [this](const std::string& t) { ImprimirTituloCentro(t); };
  if (!totalizar) {
    Report->AbrirGrupo(1, std::move(centro));
    ImprimirTituloCentro(cabecalho);
  } else {
    CalcularTotalCentro();
    TnpqLabel* descricao = Report->LabelByName("EtqDescricao");
    const int largura = descricao ? descricao->Width : 0;
    std::array<std::pair<int, int>, 4> caixas{};
    for (int i = 2; i <= 5; ++i)
      if (const TnpqLabel* v = Report->LabelByName("EtqR" + std::to_string(i)))
        caixas[std::size_t(i - 2)] = {v->Left, v->Width};
    const auto preparar = [&] {
      Par("R1", cabecalho);
      LimparVisualParenteses();
      if (Quatro()) {
        for (int i = 0; i < 4; ++i)
          Par("R" + std::to_string(i + 2), ValorComParenteses(FTotalizadorCC[std::size_t(i)], i + 2));
      } else {
        Par("R2", "");
        for (int i = 0; i < 3; ++i)
          Par("R" + std::to_string(i + 3), ValorComParenteses(FTotalizadorCC[std::size_t(i)], i + 3));
      }
      EstiloLinha(FGrafico ? fsBold : 0);
      AlargarTituloCentro(descricao, largura, caixas);
    };
    preparar();
    Report->AbrirGrupo(1, std::move(centro));
    IncluirTotalCdsDados();
    RepPrintSection(8);
    // The account lines' boxes back.
    if (descricao) descricao->Width = largura;
    for (int i = 2; i <= 5; ++i)
      if (TnpqLabel* v = Report->LabelByName("EtqR" + std::to_string(i)))
        std::tie(v->Left, v->Width) = caixas[std::size_t(i - 2)];
    EstiloLinha(0);
  }
  RepPrintSection(9);
}

// The centre's heading with its totals, in the account line: its box takes
// the room up to the first figure the line prints, so that a centre's name
// wraps only when it would reach that figure (the descriptions' width,
// `largura`, is the least it keeps); that figure's box then starts where the
// heading's ends. `caixas` holds the boxes (left, width) of "EtqR2".."EtqR5"
// as the account lines have them.
void TnRptTrialBalanceCostCenterChartMgmt::AlargarTituloCentro(TnpqLabel* descricao, int largura,
                                                               const std::array<std::pair<int, int>, 4>& caixas) {
  if (!descricao) return;
  descricao->Width = largura;
  bool primeiro = true;
  for (int i = 2; i <= 5; ++i) {
    TnpqLabel* valor = Report->LabelByName("EtqR" + std::to_string(i));
    if (!valor) continue;
    valor->Left = caixas[std::size_t(i - 2)].first;
    valor->Width = caixas[std::size_t(i - 2)].second;
    const std::string texto = Par("R" + std::to_string(i));
    if (!primeiro || texto.empty()) continue;
    primeiro = false;
    descricao->Width = std::max(largura, balancetes::LarguraAteValorGer(descricao->Left, valor, texto, 6));
    const int direita = valor->Left + valor->Width;
    valor->Left = std::max(valor->Left, descricao->Left + descricao->Width);
    valor->Width = direita - valor->Left;
  }
}

// The centre's heading line (section 10, its text in "R6").
void TnRptTrialBalanceCostCenterChartMgmt::ImprimirTituloCentro(const std::string& titulo) {
  Par("R6", titulo);
  livros::AplicarEstiloSection(Report, 10, FGrafico ? fsBold : 0);
  RepPrintSection(10);
  livros::AplicarEstiloSection(Report, 10, 0);
}

// After the page header: a page that goes on inside a centre names it.
void TnRptTrialBalanceCostCenterChartMgmt::DoAfterSection(int secao) {
  if (secao != 1 || !FCabecalho) return;
  FCabecalho->ImpressaoCabecalho();
}

void TnRptTrialBalanceCostCenterChartMgmt::CompletarPaginaGrafica() {
  if (!FGrafico) return;
  RepPrintSection(19);
  // A page holds a bounded number of filler lines; the bound only guards a
  // definition whose filler takes no room. The closing rule (18) the engine
  // prints under them.
  for (int i = 0; i < 500 && Report->NativeCanPrintSection(19); ++i) RepPrintSection(19);
  Report->SetCSLIsPageEnd(true);
}

void TnRptTrialBalanceCostCenterChartMgmt::VerificarEspacoSection(int secao) {
  if (!FGrafico) return;
  // Under any line the room of one more kept at the foot (ReservarPe); the
  // signatures begin a page where they and the closing rules do not fit.
  if (secao == 14 && !Report->NativeCanPrintSection(std::vector<int>{14, 1, 18, 3})) EncerrarPagina();
}

// ---------------------------------------------------------------- printed lines

void TnRptTrialBalanceCostCenterChartMgmt::CriarCdsDados() {
  cdsDados = std::make_unique<TnClientDataSet>();
  TFieldDefs& f = cdsDados->FieldDefs();
  f.Add("CODIGOEMPRESA", ftInteger);
  f.Add("CENTROCUSTO", ftInteger);
  f.Add("CONTACTB", ftInteger);
  f.Add("CLASSIFCONTA", ftString, 30);
  f.Add("DESCRCONTA", ftString, 50);
  f.Add("SALDOANTERIOR", ftFloat);
  if (StrToIntDef(Trim(Par("pListar")), 1) == 1) {
    f.Add("DEBITO", ftFloat);
    f.Add("CREDITO", ftFloat);
  } else {
    f.Add("MOVIMENTO", ftFloat);
  }
  f.Add("SALDOATUAL", ftFloat);
  cdsDados->CreateDataSet();
  cdsDados->SetnLogChanges(false);
  dEmpresa = cdsDados->FieldByName("CODIGOEMPRESA");
  dCentro = cdsDados->FieldByName("CENTROCUSTO");
  dConta = cdsDados->FieldByName("CONTACTB");
  dClassif = cdsDados->FieldByName("CLASSIFCONTA");
  dDescr = cdsDados->FieldByName("DESCRCONTA");
  dSaldoAnt = cdsDados->FieldByName("SALDOANTERIOR");
  dDeb = cdsDados->FindField("DEBITO");
  dCred = cdsDados->FindField("CREDITO");
  dMov = cdsDados->FindField("MOVIMENTO");
  dSaldoAtual = cdsDados->FieldByName("SALDOATUAL");
}

void TnRptTrialBalanceCostCenterChartMgmt::IncluirLinhaCdsDados() {
  TnClientDataSet* c = cdsDados.get();
  c->Append();
  dEmpresa->SetAsInteger(FEmpresa);
  dCentro->SetValue(C.Centro->IsNull() ? Variant(0LL) : Variant(C.Centro->AsLargeInt()));
  dConta->SetValue(Variant(C.Conta->AsLargeInt()));
  dClassif->SetAsString(C.Classif->AsString());
  dDescr->SetAsString(C.Descr->AsString());
  dSaldoAnt->SetAsFloat(C.SaldoAnt->AsFloat());
  if (dDeb) dDeb->SetAsFloat(C.Deb->AsFloat());
  if (dCred) dCred->SetAsFloat(C.Cred->AsFloat());
  if (dMov) dMov->SetAsFloat(C.Mov->AsFloat());
  dSaldoAtual->SetAsFloat(C.SaldoAtual->AsFloat());
  c->Post();
}

void TnRptTrialBalanceCostCenterChartMgmt::IncluirTotalCdsDados() {
  TnClientDataSet* c = cdsDados.get();
  c->Append();
  c->FieldByName("CODIGOEMPRESA")->SetAsInteger(FEmpresa);
  c->FieldByName("CENTROCUSTO")->SetValue(Variant(static_cast<long long>(CodigoCentro(FOldCentro))));
  c->FieldByName("CONTACTB")->SetAsInteger(0);
  c->FieldByName("CLASSIFCONTA")->SetAsString("TOTAL");
  c->FieldByName("DESCRCONTA")->SetAsString("");
  c->FieldByName("SALDOANTERIOR")->SetAsFloat(FTotalizadorCC[0]);
  if (Quatro()) {
    if (TField* f = c->FindField("DEBITO")) f->SetAsFloat(FTotalizadorCC[1]);
    if (TField* f = c->FindField("CREDITO")) f->SetAsFloat(FTotalizadorCC[2]);
    c->FieldByName("SALDOATUAL")->SetAsFloat(FTotalizadorCC[3]);
  } else {
    if (TField* f = c->FindField("MOVIMENTO")) f->SetAsFloat(FTotalizadorCC[1]);
    c->FieldByName("SALDOATUAL")->SetAsFloat(FTotalizadorCC[2]);
  }
  c->Post();
}

NRW_MAIN_BLOCK(TnRptTrialBalanceCostCenterChartMgmt)
