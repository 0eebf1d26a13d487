#include "reports/common/trial_balances/mgmt_crossed.h"

#include <algorithm>
#include <cmath>

#include "host/books/assinaturas.h"
#include "host/books/utilmoeda.h"
#include "host/core/exception.h"
#include "host/core/rtl.h"
#include "host/data/nutildb.h"
#include "host/ledger/nctbsfuncoes.h"
#include "host/ledger/zhconsts.h"
#include "host/report/grupo.h"
#include "host/ledger/zhsfuncoes.h"
#include "host/report/nrwutilapp.h"
#include "host/books/moeda.h"
#include "host/report/paramread.h"
#include "reports/common/books/routines.h"
#include "reports/common/trial_balances/debit_credit_setup.h"

namespace nrw::balancetes {

namespace {

// By centre, an account's line is indented under its centre's.
const std::string kRecuoConta = "    ";

// The section of the heading a page repeats when it opens inside a group.
int SecaoContinuacao(bool centrosPrimeiro) { return centrosPrimeiro ? 18 : 19; }

TConfigPagina ConfigCruzado(bool centrosPrimeiro) {
  // By account: the blank line and the detail line striped, the fit test
  // before every section but the page foot. By centre: kind B. The page
  // header, the header sections and the heading repeated under them print
  // as a new page opens: no test.
  const int continuacao = SecaoContinuacao(centrosPrimeiro);
  if (centrosPrimeiro) return ConfigPaginaB({1, 14, 15, 16, 17, continuacao}, {8, 9}, {10, 11, 12, 13});
  return ConfigPaginaB({1, 14, 15, 16, 17, continuacao}, {9, 8, 18}, {});
}

}  // namespace

TnBalanceteGerCruzado::TnBalanceteGerCruzado(TnrwReport* report, bool centrosPrimeiro)
    : TnrwBaseDll(report), FCentrosPrimeiro(centrosPrimeiro), FPagina(&Report, ConfigCruzado(centrosPrimeiro)) {}

TnBalanceteGerCruzado::~TnBalanceteGerCruzado() { Liberar(); }

void TnBalanceteGerCruzado::DoParamChange(TObject*, TnpqParamItem*) {
  livros::DoParamChange(Report->GetParams(), FOldCodEmpAtiva);
}

void TnBalanceteGerCruzado::Liberar() {
  // The definition's columns back, for a print again from the form.
  if (FColunasValor) FColunasValor->Aplicar({});
  FColunasValor.reset();
  FProvedor.reset();
  FResultado = nullptr;
  FCabecalho.reset();
  FCopia.reset();
}

// ---------------------------------------------------------------- set-up

void TnBalanceteGerCruzado::LerParametros() {
  TnpqPowerParam* p = Report->GetParams();
  auto inteiro = [&](const char* n, int padrao) { return StrToIntDef(Trim(p->GetValues(n)), padrao); };
  auto flag = [&](const char* n, int padrao = 0) { return inteiro(n, padrao) == 1; };
  FForma = inteiro("pListar", 1);
  FImpNivel = inteiro("pImpNivel", 0);
  FAssinSocio = inteiro("pAssinSocio", 3);
  FPularLinha = flag("pPularLinha");
  FAssinCont = flag("pAssinCont");
  FCodigoCont = Trim(Par("pCodigoCont"));
  FQuebraGrupo = flag("pQuebraGrupo");
  FInclLivroFol = flag("pInclLivroFol");
  FImpressaoIndividual = flag("pImpressaoIndividual", FCentrosPrimeiro ? 1 : 0);
  FFrenteVerso = flag("pFrenteVerso");
  FImpFolhaInicial = flag("pImpFolhaInicial", 1);
  FNumeroLivro = inteiro("pNumeroLivro", 1);
  FNumeroFolha = inteiro("pNumeroFolha", 1);
  FTamanhoBanda = inteiro("pTamanhoBanda", 16);
  FReportFor = flag("ReportFor", 1);
  FFiltroOrigem = Trim(Par("pFiltroOrigemLcto"));
  FSaldoZero = Trim(Par("pImpSaldoZero")) == "0";
  if (FCentrosPrimeiro) {
    FGrafico = flag("pImprimirModoGrafico");
    FImpCodigoCCusto = flag("pImpCodigoCCusto");
    FImpContaCcontab = false;
  } else {
    FGrafico = flag("pGrafico");
    const std::string campos = Par("pImpCampo");
    FImpCodigoCCusto = campos.find('1') != std::string::npos;
    FImpContaCcontab = campos.find('2') != std::string::npos;
  }
  // Group filters: a malformed text stops the run with a message naming the parameter.
  FCondInclusao = GruposClassifEstrito(p, 1, FCentrosPrimeiro ? "pClassifCentroInc" : "pClassifConta");
  FCondExclusao = GruposClassifEstrito(p, 2, FCentrosPrimeiro ? "pClassifCentroExc" : "pClassifContaExc");
  // The dates are checked before anything prints, whatever the origin filter.
  FDataInicial = DataEstrita(p, "pDataInicial");
  FDataFinal = DataEstrita(p, "pDataFinal");
  if (FCentrosPrimeiro || Quatro()) {
    FBandaDados = 8;
    FBandaCabecalho = 15;
  } else {
    FBandaDados = 18;
    FBandaCabecalho = 17;
  }
  FLayout.QuatroValores = Quatro();
  FLayout.ComConta = !FCentrosPrimeiro && FImpContaCcontab;
  FLayout.ComMovimento = !FCentrosPrimeiro;
  FLayout.BrancoSemParenteses = FCentrosPrimeiro;
}

// The widest amount the company prints in the columns of the layout (the
// rows within the group filters; a row the level or zero-balance options
// leave out counts too, which at worst widens the columns a little).
double TnBalanceteGerCruzado::MaiorValor() {
  std::vector<TField*> campos;
  if (!Quatro())
    campos = {F.Mov, F.SaldoAtual};
  else if (FCentrosPrimeiro)
    campos = {F.SaldoAnt, F.Deb, F.Cred, F.SaldoAtual};
  else
    campos = {F.SaldoAnt, F.Deb, F.Cred, F.Mov, F.SaldoAtual};
  double maior = 0;
  for (FResultado->First(); !FResultado->Eof(); FResultado->Next())
    for (TField* f : campos)
      if (!f->IsNull()) maior = std::max(maior, std::fabs(f->AsFloat()));
  return maior;
}

// The code columns shown or hidden, the amount columns as wide as the
// company's widest figure `maior` needs (the definition's boxes hold the
// widest amount the ledger stores; an ordinary company keeps the narrower
// columns, and its descriptions the room), anchored at the line's right
// edge, and the description placed after the codes, up to a text column
// short of the first amount column. By account both layouts carry the
// columns (their labels in the percentage layout end in "p" and "18").
void TnBalanceteGerCruzado::AjustarColunas(double maior) {
  const std::string sufixoValor = FCentrosPrimeiro ? "c" : (Quatro() ? "" : "p");
  std::vector<int> numeros{2, 3, 4, 5};
  if (!FCentrosPrimeiro && Quatro()) numeros.insert(numeros.begin(), 7);
  // Each column its figure and its title; a figure's closing bracket moves
  // with the columns to its right.
  std::vector<std::vector<std::string>> colunas;
  std::vector<std::string> parenteses;
  bool completas = true;
  for (int n : numeros) {
    const std::string valor = "Dados" + std::to_string(n) + sufixoValor;
    const std::string parentese = "Par" + std::to_string(n) + sufixoValor;
    completas = completas && Report->LabelByName(valor) && Report->LabelByName(parentese);
    colunas.push_back({valor, "Tit" + std::to_string(n) + sufixoValor});
    parenteses.push_back(parentese);
  }
  if (completas) {
    // The definition's geometry, read before the first company changes it.
    if (!FColunasValor)
      FColunasValor = std::make_unique<TColunasValor>(Report, colunas, parenteses, std::vector<std::string>{});
    constexpr int kLarguraMinima = 100;  // "(99.999.999,99" and its blank room
    const TnpqLabel* primeira = Report->LabelByName(colunas[0][0]);
    const int largura = LarguraColunasValorGer(maior, "(", primeira->Font, kLarguraMinima,
                                               std::max(kLarguraMinima, FColunasValor->Largura(0)));
    FColunasValor->Dimensionar(std::vector<int>(colunas.size(), largura));
  }
  if (FCentrosPrimeiro) {
    if (TnpqLabel* l = Report->LabelByName("Dados0")) l->Visible = FImpCodigoCCusto;
    const TnpqLabel* valor = Report->LabelByName("Dados2c");
    if (TnpqLabel* l = Report->LabelByName("Dados1")) {
      l->Left = FImpCodigoCCusto ? (FGrafico ? 94 : 90) : (FGrafico ? 39 : 30);
      l->Width = (valor ? valor->Left - 6 : 378) - l->Left;
    }
    if (TnpqLabel* l = Report->LabelByName("TituloContinuacao")) l->Width = (valor ? valor->Left - 6 : 378) - l->Left;
    return;
  }
  const std::string sufixo = Quatro() ? "" : "18";
  TnpqLabel* centro = Report->LabelByName("CentroCusto" + sufixo);
  TnpqLabel* conta = Report->LabelByName("ContaContab" + sufixo);
  TnpqLabel* descr = Report->LabelByName("Descricao" + sufixo);
  if (centro) centro->Visible = FImpCodigoCCusto;
  if (conta) conta->Visible = FImpContaCcontab;
  const TnpqLabel* valor = Report->LabelByName(Quatro() ? "Dados7" : "Dados2p");
  int x = 37, w = (valor ? valor->Left - 6 : 447) - x;
  if (FImpCodigoCCusto && centro) {
    x += centro->Width + 7;
    w -= centro->Width + 7;
  }
  if (FImpContaCcontab && conta) {
    if (!FImpCodigoCCusto) conta->Left = x;
    x += conta->Width + 7;
    w -= conta->Width + 7;
  }
  if (descr) {
    descr->Left = x;
    descr->Width = w;
  }
  FEtqDescricao = descr;
  if (TnpqLabel* l = Report->LabelByName("TituloContinuacao")) l->Width = (valor ? valor->Left - 6 : 447) - l->Left;
}

void TnBalanceteGerCruzado::Configurar() {
  Report->MsgConfigurar({"Mensagem"});
  if (TnpqSection* s = Report->GetSections(FBandaDados)) s->Height = 16;
  // Band height: "ReportFor" 1 (by account also the graphic layout).
  FPagina.TamanhoBanda = 16;
  if (FReportFor || (!FCentrosPrimeiro && FGrafico)) {
    if (FTamanhoBanda < 16) Report->MsgMensagem(1, kAvisoBanda);
    if (FCentrosPrimeiro) {
      if (TnpqSection* s = Report->GetSections(8)) s->Height = FTamanhoBanda;
      Nrwutilapp::AjustarSectionsHeigth(Report, {8, 9}, FTamanhoBanda, FGrafico);
    } else {
      Nrwutilapp::AjustarSectionsHeigth(Report, {FBandaDados}, FTamanhoBanda, FGrafico);
    }
    FPagina.TamanhoBanda = FTamanhoBanda;
  }
  FPagina.Grafico = FGrafico;
  FPagina.CorZebra = FCentrosPrimeiro ? clZebra : 0;
  FPagina.TesteProprio = [this](int s) { TesteQuebra(s); };
  Report->OnAfterSection = [this](TObject*, int s) { DoAfterSection(s); };
  Report->OnBeforeSection = [this](TObject*, int s) { FPagina.DoBeforeSection(s); };
  FCabecalho = std::make_unique<TnCabecalhoRelatorio>(Report, false, FInclLivroFol, FImpressaoIndividual, FFrenteVerso,
                                                      FImpFolhaInicial, VarArrayOf({14, 14}), FBandaCabecalho,
                                                      FNumeroFolha, FNumeroLivro, Trim(Par("pCodigoEstab")), "", false);
  if (Quatro()) {
    Par("T1", "Saldo Anterior");
    Par("T2", "Débito");
    Par("T3", "Crédito");
    Par("T4", "Saldo Atual");
    if (!FCentrosPrimeiro) Par("T7", "Movimento");
  } else {
    Par("T1", "Movimento");
    Par("T2", "%");
    Par("T3", "Saldo Atual");
    Par("T4", "%");
  }
  // The currency's name.
  Par("pNomeMoeda", " ");
  const int moeda = StrToIntDef(Trim(Par("pCodigoMoeda")), 0);
  // A currency the database does not know ends the run naming the parameter.
  VerificarMoeda(Report->GetParams(), "pCodigoMoeda", moeda);
  if (moeda != 0) {
    if (FCentrosPrimeiro) {
      Par("pNomeMoeda", "em " + Nutilmoeda_u::ControleMoeda().DadosMoeda(moeda).GetNomeMoeda());
    } else {
      const Variant nome = nDMSQLDataSet::PegarValorCampo("MOEDA", "NOMEMOEDA", "CODIGOMOEDA = :pCodigoMoeda",
                                                          VarArrayOf({Variant(static_cast<long long>(moeda))}));
      if (!nome.IsNull()) Par("pNomeMoeda", "em " + nome.AsString());
    }
  }
  AvisarFiltrosAtivos(Report, FFiltroOrigem, FDataFinal);
  FProvedor.reset(Nutilform::CriarDMNovo("TnCtbDPGerarSaldoGerIndividual"));
  cdsDados = CriarTabelaDadosGer(FLayout);
  ConfigurarProvedor();
}

void TnBalanceteGerCruzado::ConfigurarProvedor() {
  ParametrosProvedorGer(FProvedor.get(), Report->GetParams(), FCentrosPrimeiro ? std::string() : Par("pContaCtb"),
                        FCentrosPrimeiro ? "1" : "2", FDataInicial, FDataFinal);
  auto item = [&](const char* n, const std::string& v) { FProvedor->Param(n)->SetValue(v); };
  // Empty is the provider's default: every row, moved or not.
  item("pListarContasMovimentoZero", FCentrosPrimeiro ? "1" : "");
  if (!FCentrosPrimeiro) item("pListaContaSemRateio", Par("pListaContaSemRateio"));
  item("pReferReport", Report->HandleText());
  if (!FCentrosPrimeiro) item("pListarCentroSint", "1");
  item("pListarSinteticasSemAnaliticas", FCentrosPrimeiro ? "0" : "1");
}

// ---------------------------------------------------------------- run

void TnBalanceteGerCruzado::ImprimirInterno() {
  if (!DataSet) return;
  DataSet->First();
  // By centre, a main query without companies is left as it is.
  if (FCentrosPrimeiro && DataSet->Eof()) return;
  LerParametros();
  // The state of a previous print on this object (a form prints again on
  // the same one) does not reach this run.
  FPrimeiraEmpresa = true;
  FImprimiu = false;
  FGrupoAtual.clear();
  FGrupoPagina.clear();
  FCentroAnterior.clear();
  FBaseGrupoMov = FBaseGrupoAtual = FBaseMov = FBaseAtual = 0;
  TFinalBalancete final(Report, FCentrosPrimeiro ? std::vector<int>{8, 9} : std::vector<int>{FBandaDados}, FGrafico,
                        [this] { Liberar(); }, &cdsDados);
  Configurar();
  for (; !DataSet->Eof();) {
    ImprimirEmpresa();
    DataSet->Next();
    if (FCentrosPrimeiro && FGrafico) FecharPaginaEmpresa();
  }
  if (!FCentrosPrimeiro && FGrafico && FImprimiu && !Report->CSLIsPageEnd()) RepPrintSection(16);
  final.Encerrar();
}

void TnBalanceteGerCruzado::ImprimirEmpresa() {
  FEmpresa = DataSet->FieldByName("CODIGOEMPRESA")->AsInteger();
  const std::string nome = DataSet->FieldByName("NOMEEMPRESA")->AsString();
  Zhsfuncoes_u::VerificarDiferencasLcto(FEmpresa, Report);
  FProvedor->Param("pCodigoEmpresa")->SetValue(IntToStr(FEmpresa));
  FProvedor->Executar();
  const std::string prefixo = "Empresa: " + FormatFloat("0000", FEmpresa) + " " + nome;
  if (Trim(FProvedor->Param("pUsouValorCotacaoInvalida")->GetValue()) == "1")
    Report->MsgMensagem(1, prefixo + Zhconsts::nCtbSDPGerSaldoIndCotDesatualizada);
  if (Trim(FProvedor->Param("pImplSaldoMoedaInvalida")->GetValue()) == "1")
    Report->MsgMensagem(1, prefixo + Zhconsts::nCtbSDPGerSaldoIndSemImpSaldo);
  FResultado = FProvedor->ClientDataSet();
  TnClientDataSet* r = FResultado;
  F.Pegar(r);
  fLinhaBranco = r->FieldByName("LINHAEMBRANCO");
  // The group filters, set afresh on this company's balances.
  r->SetFiltered(false);
  r->SetFilter("");
  AcrescentarFiltroGrupo(r, FCondInclusao);
  AcrescentarFiltroGrupo(r, FCondExclusao);
  FContador = 0;
  FTotal = r->RecordCount();
  AjustarColunas(MaiorValor());
  FCopia.reset();
  if (!FCentrosPrimeiro) {
    FCopia = r->Clone();
    FCopia->SetFilter(r->Filter());
    FCopia->SetFiltered(r->Filtered());
  }
  r->SetIndexFieldNames(FCentrosPrimeiro ? "ID;DATASALDO;CLASSIFCONTA;TIPOCONTA;CODIGOESTAB;CONTACTB"
                                         : "ID;DATASALDO;CLASSIFCONTA;DESCRCONTA;TIPOCONTA;CODIGOESTAB");
  r->First();
  const bool temLinhas = !r->IsEmpty();
  if (!FPrimeiraEmpresa && temLinhas) {
    if (!Report->CSLIsPageEnd()) {
      if (FCentrosPrimeiro)
        Report->SetCSLIsPageEnd(true);
      else
        FPagina.FinalizarPagina();
    }
  }
  if (temLinhas) FPrimeiraEmpresa = false;
  FBaseGrupoMov = FBaseGrupoAtual = FBaseMov = FBaseAtual = 0;
  FGrupoAtual.clear();
  FCentroAnterior.clear();
  if (!temLinhas) return;
  FCabecalho->Executar(FEmpresa);
  while (!r->Eof()) {
    ++FContador;
    // A cancel ends this company's lines; its closing block still prints.
    if (Report->CSLShowProgress(FContador, FTotal)) break;
    // A line left out that opens a group closes the group before it: the
    // lines below it are not the earlier group's.
    if ((FImpNivel > 0 && Nctbsfuncoes_u::CountLevels(F.Classif->AsString()) > FImpNivel) ||
        // Without zero balances, a line whose amounts are all zero is left
        // out (a synthetic one too: its lines below show what it holds).
        (FSaldoZero && LinhaZerada())) {
      if (LinhaTopo()) Report->FecharGrupo(1);
      AvancarRegistro();
      continue;
    }
    ImprimirLinha();
    AvancarRegistro();
  }
  // The closing block is no part of the last group.
  Report->FecharGrupo(1);
  FecharEmpresa(FEmpresa, nome);
}

// One row of the balances: its texts, blank line, bold, printed-lines row
// and the printed line (wrapped by account).
void TnBalanceteGerCruzado::ImprimirLinha() {
  const std::string classif = F.Classif->AsString();
  const std::string centro = F.Centro->IsNull() ? std::string() : F.Centro->AsString();
  const bool temConta = !F.Conta->IsNull();
  const bool temCentro = !F.Centro->IsNull();
  // The line of the first level of the crossing (an account by account, a
  // centre by centre) bases the percentages of the lines below it, and
  // heads them on every page they go on to.
  const bool linhaTopo = LinhaTopo();
  if (linhaTopo) Report->FecharGrupo(1);
  const int tipo = F.Tipo->AsInteger();
  const int linhaBranco = fLinhaBranco->IsNull() ? 0 : fLinhaBranco->AsInteger();
  const std::string grupo = classif.substr(0, classif.empty() ? 0 : 1);
  if (grupo != FGrupoAtual) {
    FGrupoAtual = grupo;
    FBaseGrupoMov = F.Mov->AsFloat();
    FBaseGrupoAtual = F.SaldoAtual->AsFloat();
  }
  const char* mascaraPct = FCentrosPrimeiro ? "#,##0.0000" : "###,##0.0000";
  if (!FCentrosPrimeiro)
    for (int i = 1; i <= 12; ++i) Par("R" + std::to_string(i), "");
  if (!FCentrosPrimeiro) Par("R6", temConta ? F.Conta->AsString() : std::string());
  Par("R0", centro);
  Par("R1", classif + "   " + F.Descr->AsString());
  // A centre's printed line is captioned apart from an account's ("1 ATIVO"
  // and "Centro: 1 ADMINISTRATIVO" never read alike); its printed-lines row
  // keeps the classification alone.
  const bool linhaCentro = FCentrosPrimeiro ? (temCentro && !temConta) : temCentro;
  auto legendar = [&] {
    if (linhaCentro) Par("R1", "Centro: " + Par("R1"));
  };
  if (Quatro()) {
    Par("R2", Valor(F.SaldoAnt->AsFloat(), 2));
    Par("R3", Valor(F.Deb->AsFloat(), 3));
    Par("R4", Valor(F.Cred->AsFloat(), 4));
    Par("R5", Valor(F.SaldoAtual->AsFloat(), 5));
    if (!FCentrosPrimeiro) Par("R7", Valor(F.Mov->AsFloat(), 7));
  } else {
    Par("R2", Valor(F.Mov->AsFloat(), 2));
    Par("R4", Valor(F.SaldoAtual->AsFloat(), 4));
    if (linhaTopo) {
      Par("R3", PercentualGer(F.Mov->AsFloat(), FBaseGrupoMov, mascaraPct));
      Par("R5", PercentualGer(F.SaldoAtual->AsFloat(), FBaseGrupoAtual, mascaraPct));
      FBaseMov = F.Mov->AsFloat();
      FBaseAtual = F.SaldoAtual->AsFloat();
    } else {
      Par("R3", PercentualGer(F.Mov->AsFloat(), FBaseMov, mascaraPct));
      Par("R5", PercentualGer(F.SaldoAtual->AsFloat(), FBaseAtual, mascaraPct));
    }
  }
  if (FCentrosPrimeiro) {
    if (FPularLinha && linhaTopo) RepPrintSection(9);
    if (FGrafico) livros::AplicarEstiloSection(Report, 8, linhaTopo ? fsBold : 0);
    GravarLinhaDadosGer(cdsDados.get(), Report->GetParams(), FEmpresa, FLayout);
    legendar();
    // The centre's line set apart from its accounts' lines: in bold, and
    // the accounts indented under it.
    if (linhaTopo) {
      if (!FGrafico) livros::AplicarEstiloSection(Report, 8, fsBold);
    } else {
      Par("R1", kRecuoConta + Par("R1"));
    }
    ImprimirTitulo(8, linhaTopo && TemLinhasAbaixo());
    if (linhaTopo && !FGrafico) livros::AplicarEstiloSection(Report, 8, 0);
    for (int i = 2; i <= 5; ++i) {
      Par("p" + std::to_string(i), "");
      Par("R" + std::to_string(i), "");
    }
    return;
  }
  const bool depoisCentros = !FCentroAnterior.empty() && linhaBranco == 2 && centro.empty();
  if (FPularLinha && (tipo == 1 || depoisCentros || (linhaBranco == 1 && tipo == 2 && ExisteCentroComValor())))
    RepPrintSection(9);
  GravarLinhaDadosGer(cdsDados.get(), Report->GetParams(), FEmpresa, FLayout);
  legendar();
  FImprimiu = true;
  if (FGrafico)
    livros::AplicarEstiloSection(Report, FBandaDados,
                                 tipo == 1 || depoisCentros || (linhaBranco == 1 && tipo == 2) ? fsBold : 0);
  FTituloPendente = linhaTopo && TemLinhasAbaixo();
  ImprimeBandaDados();
  FTituloPendente = false;
  FCentroAnterior = centro;
}

bool TnBalanceteGerCruzado::LinhaTopo() const {
  const bool temConta = !F.Conta->IsNull();
  const bool temCentro = !F.Centro->IsNull();
  return FCentrosPrimeiro ? (temCentro && !temConta) : (temConta && !temCentro);
}

// The heading of the group the current line opens, as its line names it:
// the code shown in its column, then its caption.
std::string TnBalanceteGerCruzado::TituloGrupo() const {
  std::string codigo;
  if (FCentrosPrimeiro && FImpCodigoCCusto) codigo = F.Centro->AsString();
  if (!FCentrosPrimeiro && FImpContaCcontab) codigo = F.Conta->AsString();
  const std::string legenda = (FCentrosPrimeiro ? "Centro: " : "") + F.Classif->AsString() + "   " + F.Descr->AsString();
  return codigo.empty() ? legenda : codigo + "   " + legenda;
}

// A first-level line with lines of its own below it (the next row printed
// is no first-level one) opens a group: the engine keeps it on one page when
// it fits and repeats its heading on a page it goes on to. One with nothing
// below it opens none.
bool TnBalanceteGerCruzado::TemLinhasAbaixo() {
  TnClientDataSet* r = FResultado;
  const TnClientDataSet::TBookmark aqui = r->GetBookmark();
  r->Next();
  while (!r->Eof() && !LinhaTopo() &&
         ((FImpNivel > 0 && Nctbsfuncoes_u::CountLevels(F.Classif->AsString()) > FImpNivel) ||
          (FSaldoZero && LinhaZerada())))
    r->Next();
  const bool abaixo = !r->Eof() && !LinhaTopo();
  r->GotoBookmark(aqui);
  return abaixo;
}

// A detail line; the first line of a group opens the group and is logged as
// its heading. In the graphic layout its fit test (which may close the page
// with the page's closing line) runs before the group opens: what closes the
// page before is no part of the group.
void TnBalanceteGerCruzado::ImprimirTitulo(int secao, bool titulo) {
  if (titulo) {
    if (FGrafico) {
      TnpqSection* s = Report->GetSections(secao);
      const bool marca = s->Heading;
      s->Heading = true;
      TesteQuebra(secao);
      s->Heading = marca;
    }
    Report->AbrirGrupo(1, {SecaoContinuacao(FCentrosPrimeiro), "pTituloContinuacao", TituloGrupo()});
  }
  ImprimirComMarca(Report, secao, titulo);
}

bool TnBalanceteGerCruzado::LinhaZerada() const {
  for (TField* f : {F.SaldoAnt, F.Deb, F.Cred, F.Mov, F.SaldoAtual})
    if (!f->IsNull() && std::fabs(f->AsFloat()) >= 0.005) return false;
  return true;
}

// Moves to the next row; with a page per group, a change of first-level
// group between two first-level rows (printed or not) ends the page: the
// rows under a first-level one (an account's centres, a centre's accounts)
// are classified in the other chart and go with it.
void TnBalanceteGerCruzado::AvancarRegistro() {
  if (FQuebraGrupo && LinhaTopo()) FGrupoPagina = Nrwutilapp::PegarGrupoClassif(F.Classif->AsString());
  FResultado->Next();
  if (FQuebraGrupo && !FResultado->Eof() && LinhaTopo() &&
      Nrwutilapp::PegarGrupoClassif(F.Classif->AsString()) != FGrupoPagina) {
    if (FCentrosPrimeiro)
      Report->SetCSLIsPageEnd(true);
    else
      FPagina.FinalizarPagina();
  }
}

// Whether the current account has a centre row with an amount: every row of
// the copy is read (the group filter aside), and the copy keeps its own
// filter for the zero-balance tests of later rows.
bool TnBalanceteGerCruzado::ExisteCentroComValor() {
  if (!FCopia) return false;
  const bool filtrada = FCopia->Filtered();
  FCopia->SetFiltered(false);
  const int64_t conta = F.Conta->AsLargeInt();
  const int ixConta = FCopia->FieldByName("CONTACTB")->Index();
  const int ixCentro = FCopia->FieldByName("CODIGOCENTROCUSTO")->Index();
  std::vector<int> valores{FCopia->FieldByName("SALDOANTERIOR")->Index(), FCopia->FieldByName("DEBITO")->Index(),
                           FCopia->FieldByName("CREDITO")->Index()};
  FCopia->SetSavePoint();
  bool achou = false;
  for (FCopia->First(); !FCopia->Eof() && !achou; FCopia->Next()) {
    const Variant& c = FCopia->CurrentValue(ixConta);
    if (c.IsNull() || c.AsInt64() != conta || FCopia->CurrentValue(ixCentro).IsNull()) continue;
    for (int v : valores) {
      const Variant& x = FCopia->CurrentValue(v);
      if (!x.IsNull() && x.AsFloat() != 0) achou = true;
    }
  }
  FCopia->RestoreSavePoint();
  FCopia->SetFiltered(filtrada);
  return achou;
}

// The detail line: a description longer than its column (four-amount layout)
// goes over several lines; the codes print with the first, the amounts with
// the last, and every piece keeps the row's stripe colour.
void TnBalanceteGerCruzado::ImprimeBandaDados() {
  // The line's variables R0..R12 and P0..P7, looked up once for the run.
  TnpqPowerParam* params = Report->GetParams();
  if (FVariaveisBanda.empty() || FGeracaoVariaveis != params->Geracao()) {
    FVariaveisBanda.clear();
    for (int i = 0; i <= 12; ++i) FVariaveisBanda.push_back(params->Param("R" + std::to_string(i)));
    for (int i = 0; i <= 7; ++i) FVariaveisBanda.push_back(params->Param("P" + std::to_string(i)));
    FGeracaoVariaveis = params->Geracao();
  }
  TnpqParamItem* const* r = FVariaveisBanda.data();
  TnpqParamItem* const* p = r + 13;
  // A variable is read as its text, or "" when blank.
  auto texto = [](const TnpqParamItem* v) { return v->IsBlank() ? std::string() : v->Value(); };
  std::vector<std::string> linhas;
  {
    const std::string r1 = texto(r[1]);
    std::string l;
    std::size_t total = 0;
    for (std::size_t i = 0; i <= r1.size(); ++i) {
      if (i == r1.size() || r1[i] == '\n') {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        linhas.push_back(l);
        total += std::size_t(Utf8Length(l)) + 2;
        l.clear();
      } else {
        l += r1[i];
      }
    }
    // A description wider than its column goes over as many lines as it
    // needs, in either layout (a line the engine grew would carry its
    // amounts on its first line, a wrapped one on its last).
    if (FEtqDescricao && total > 0) Report->WrapText(linhas, FEtqDescricao, true, true);
  }
  if (linhas.empty()) linhas.push_back("");
  const std::size_t n = linhas.size();
  // One line: every variable prints as read (a blank one emptied), the
  // description as split.
  if (n == 1) {
    for (std::size_t k = 0; k < FVariaveisBanda.size(); ++k)
      if (FVariaveisBanda[k]->IsBlank()) FVariaveisBanda[k]->SetValue("");
    r[1]->SetValue(linhas[0]);
    ImprimirTitulo(FBandaDados, FTituloPendente);
    return;
  }
  // Several lines: the codes print with the first, the amounts with the
  // last, all on one page: they start a new page when they do not fit
  // together in the room left (the graphic layout keeps its two lines for
  // the page foot), and no fit test runs between them.
  if (FGrafico ? !Report->NativeCanPrintSection(std::vector<int>{FBandaDados, int(n) + 2})
               : Report->HeadingNeedsNewPage({FBandaDados, int(n)}))
    FPagina.FinalizarPagina();
  std::vector<std::string> salvosR, salvosP;
  for (int i = 0; i <= 12; ++i) {
    salvosR.push_back(texto(r[i]));
    r[i]->SetValue("");
  }
  for (int i = 0; i <= 7; ++i) {
    salvosP.push_back(texto(p[i]));
    p[i]->SetValue("");
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (i == n - 1) {
      for (int k = 0; k <= 12; ++k) r[k]->SetValue(salvosR[std::size_t(k)]);
      for (int k = 0; k <= 7; ++k) p[k]->SetValue(salvosP[std::size_t(k)]);
    }
    r[0]->SetValue(i == 0 ? salvosR[0] : std::string());
    r[6]->SetValue(i == 0 ? salvosR[6] : std::string());
    r[1]->SetValue(linhas[i]);
    FLinhaPartida = i > 0;
    ImprimirTitulo(FBandaDados, FTituloPendente && i == 0);
    FLinhaPartida = false;
    if (i + 1 < n) FPagina.CorZebra = FPagina.CorZebra == clZebra ? clBranco : clZebra;
  }
}

void TnBalanceteGerCruzado::FecharEmpresa(int empresa, const std::string& nome) {
  // Room for the recognition term only when there is one (the term keeps
  // itself on a page): a full page is not closed for a block that never prints.
  if (FCentrosPrimeiro && FGrafico && !Trim(Par("pImpReconhecimento")).empty() &&
      !Report->NativeCanPrintSection(std::vector<int>{9, 2, 10, 2, 11, 2}))
    FPagina.FinalizarPagina();
  FCabecalho->ImprimeReconhecimento(Par("pImpReconhecimento"), 9, 10, 11, Par("pDataFinal"), true, FGrafico, 16,
                                    "MemoRec", "DataRec");
  if (FAssinSocio == 1 || FAssinSocio == 2 || FAssinCont) {
    if (FGrafico && !Report->NativeCanPrintSection(FCentrosPrimeiro ? std::vector<int>{12, 2, 13, 2}
                                                                     : std::vector<int>{12, 1, 13, 1}))
      FPagina.FinalizarPagina();
    const std::string msg = Nrwutilapp::ImprimeAssinaturas(Report, 12, 13, FAssinSocio, empresa, FAssinCont,
                                                           Par("pDataFinal"), true, FCodigoCont, false, false);
    if (!msg.empty()) Report->MsgMensagem(1, AvisoAssinaturaEmpresa(empresa, nome, msg));
  }
}

// By centre, in the graphic layout: the rest of the company's last page
// filled with the filler line, then the page foot.
void TnBalanceteGerCruzado::FecharPaginaEmpresa() {
  RepPrintSection(17);
  // The bound only guards a definition whose filler takes no room.
  for (int i = 0; i < 500 && Report->NativeCanPrintSection(std::vector<int>{17, 2}); ++i) RepPrintSection(17);
  RepPrintSection(16);
  Report->SetCSLIsPageEnd(true);
}

void TnBalanceteGerCruzado::DoAfterSection(int secao) {
  if (secao == 1 && FCabecalho) {
    FCabecalho->ImpressaoCabecalho();
  }
  if (!FCentrosPrimeiro && FGrafico && secao >= 10 && secao <= 13) FPagina.CorZebra = clZebra;
}

// The fit test before a section (graphic layout): by account, three lines
// of the section; by centre, the band's lines, the signature block with its
// page foot, or two detail lines.
void TnBalanceteGerCruzado::TesteQuebra(int secao) {
  // The lines of a wrapped row after its first were tested with it.
  if (!FGrafico || FLinhaPartida) return;
  auto cabe = [&](std::vector<int> pares) { return Report->NativeCanPrintSection(pares); };
  // A group's heading needs, besides itself, the room its first line will
  // ask for: no page ends on it.
  const TnpqSection* s = Report->GetSections(secao);
  const int titulo = s && s->Heading ? 1 : 0;
  if (!FCentrosPrimeiro) {
    if (!cabe({secao, 3 + titulo})) FPagina.FinalizarPagina();
    return;
  }
  if (secao == 8 || secao == 9) {
    if (FTamanhoBanda != 16) {
      const int n = FTamanhoBanda / 16 + 1;
      if (!cabe({8, n + titulo})) FPagina.FinalizarPagina();
      if (!cabe({9, n})) FPagina.FinalizarPagina();
    } else if (!cabe({8, 2 + titulo})) {
      FPagina.FinalizarPagina();
    }
  } else if (secao == 12) {
    if (!cabe({12, 1, 16, 3})) FPagina.FinalizarPagina();
  } else if (!cabe({8, 2})) {
    FPagina.FinalizarPagina();
  }
}

// An amount text: by account "(" + the amount with ")" in "P" + n (emptied
// otherwise); by centre the mask "#,##0.00" with ")" or one blank in "p" + n.
std::string TnBalanceteGerCruzado::Valor(double v, int coluna) {
  if (!FCentrosPrimeiro) return FormatarValorParenteses(Report->GetParams(), v, coluna);
  const std::string var = "p" + std::to_string(coluna);
  if (v < 0) {
    Par(var, ")");
    return "(" + FormatFloat("#,##0.00", std::fabs(v));
  }
  Par(var, " ");
  return FormatFloat("#,##0.00", std::isnan(v) ? 0.0 : v);
}

}  // namespace nrw::balancetes
