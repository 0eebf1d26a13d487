// General ledger (Livro Razão): for each company, or each company and branch
// when one book per branch is asked, every account of the period as a block:
// its heading (with the title account above it when asked), the balance
// brought forward, one line per entry with the running balance, and the day,
// month and account totals the user chose. A company that consolidates its
// cash accounts prints one debit and one credit line per day and branch for
// them. Pages carry the company header with book and folio; a page that
// begins inside an account repeats its heading; the last page is closed with
// a diagonal of asterisks, front-and-back books end on an even page, and the
// recognition term and the signatures close every company's book (or the
// foot of every page). Every balance, entry and cash line printed is also a
// row of the export table that replaces the report's main query.
//
// The rows come from the ledger provider, or, with "pClientRefer", from a
// dataset the caller prepared (passed by its handle), of which each company
// prints the rows of its own CODIGOEMPRESA.
//
// This unit: the run (parameters, companies, books, the provider's rows);
// nRptLedgerPaginas.cpp: the page events; nRptLedgerLinhas.cpp: the line
// layout, the export rows and the walk of a company's rows.
#include "reports/books/nRptLedger/nRptLedger.h"

#include <cmath>

#include "host/data/connection.h"
#include "host/output/fontmetrics.h"
#include "host/report/larguras.h"
#include "reports/common/trial_balances/debit_credit_setup.h"

// =====================================================================
// The run
// =====================================================================

void TnRptLedger::LerParametros() {
  TnpqPowerParam* p = Report->GetParams();
  // The ledger's numbers read leniently: a text that is not a number gives
  // the default (the journal refuses one).
  FTipoSaldoCtb = InteiroOuPadrao(p, "pTipoSaldoCtb", 0);
  FImpNumDocumento = InteiroOuPadrao(p, "pImpNumDocumento", 1);
  FInclLivroFol = InteiroOuPadrao(p, "pInclLivroFol", 1) == 1;
  FContaTitulo = InteiroOuPadrao(p, "pContaTitulo", 1);
  FChaveLcto = InteiroOuPadrao(p, "pChaveLcto", 1);
  FContraPartida = InteiroOuPadrao(p, "pContraPartida", 1);
  FImpRelCadaFilial = InteiroOuPadrao(p, "pImpRelCadaFilial", 1) == 1;
  FContasSemMov = InteiroOuPadrao(p, "pContasSemMov", 1);
  FTotalDebCred = InteiroOuPadrao(p, "pTotalDebCred", 0);
  FListarSaldo = InteiroOuPadrao(p, "pListarSaldo", 1);
  FNumeroLivro = InteiroOuPadrao(p, "pNumeroLivro", 1);
  FNumeroFolha = InteiroOuPadrao(p, "pNumeroFolha", 2);
  FFiltroContasParc = Trim(Par("pContaCtb"));
  FImprimirGrafico = InteiroOuPadrao(p, "pImprimirGrafico", 0);
  FImprimeRecTodasFolhas = !SemTexto(Par("pImpReconhecimento")) && InteiroOuPadrao(p, "pImpReconhecimentoTodasFolhas", 0) == 1;
  const int assinSocio = InteiroOuPadrao(p, "pAssinSocio", 3);
  FImpSocio = assinSocio == 1 || assinSocio == 2;
  FImpContador = InteiroOuPadrao(p, "pAssinCont", 0) == 1;
  FCodigoCont = Trim(Par("pCodigoCont"));
  if (FImprimirGrafico == 1) FCorZebra = clBranco;
}

void TnRptLedger::MontarListaEmpresas() {
  const std::string empresas = Trim(Par("pCodigoEmpresa"));
  const std::string estabs = Trim(Par("pCodigoEstab"));
  // The book-and-folio settings the user left on the form, when they were
  // made for these same company and branch texts.
  curEmpresas = FImpRelCadaFilial
                    ? catalogo::ClonarLinhasLivroFolha(FConfLivroFolha.cdsConfLivroFolha.get(), empresas, estabs)
                    : nullptr;
  // Only the companies that have a branch.
  if (!curEmpresas)
    curEmpresas = Nutildb::ExecutarSQL(livros::SqlEmpresasLivro(empresas, estabs, FImpRelCadaFilial, true, "CODIGOESTAB"),
                                       Variant(), true, false, -1, "", nullptr, true);
  Zhsfuncoes_u::AvisarEmpresasSemFilial(empresas, Report);
  ixCodigoEmpresa = curEmpresas->FieldByName("CODIGOEMPRESA")->Index();
  ixNomeEmpresa = curEmpresas->FieldByName("NOMEEMPRESA")->Index();
  ixCodigoEstab = curEmpresas->FieldByName(FImpRelCadaFilial ? "CODIGOESTAB" : "CODIGOFILIAL")->Index();
  if (FImpRelCadaFilial) {
    ixLivro = curEmpresas->FieldByName("LIVRO")->Index();
    ixFolha = curEmpresas->FieldByName("FOLHA")->Index();
    ixIndice = curEmpresas->FieldByName("INDICE")->Index();
  }
}

// The period of the current company row, clipped to the branch's first
// history date and its closing date.
void TnRptLedger::AjustarPeriodoAtividade() {
  const livros::TAtividadeFilial a =
      livros::AtividadeFilial(curEmpresas->Fields(ixCodigoEmpresa)->AsInteger(), StrToInt(PegarCodigoEstabFiltro()));
  const Variant& h = a.Inicio;
  const Variant& e = a.Encerramento;
  const TDateTime ini = FDataInicialParam, fim = FDataFinalParam;
  if (h.IsNull() || ini > h.AsDateTime() || fim <= h.AsDateTime())
    FDataInicial = ini;
  else
    FDataInicial = h.AsDateTime();
  if (e.IsNull() || fim <= e.AsDateTime())
    FDataFinal = fim;
  else
    FDataFinal = e.AsDateTime();
}

// The company's account filter, cash-account histories and chart rows: the
// statements are built at the first company and re-run for the next.
void TnRptLedger::AbrirConsultasEmpresa(int empresa) {
  const Variant cod(static_cast<long long>(empresa));
  if (!FFiltroContasParc.empty()) {
    if (!curPlanoEspecContasFiltro) {
      curPlanoEspecContasFiltro = Nutildb::ExecutarSQL(FSQLContasFiltro, cod, true, true, -1, "", nullptr, true);
      ixClassifConta = curPlanoEspecContasFiltro->FieldByName("ClassifConta")->Index();
      ixContaCtb = curPlanoEspecContasFiltro->FieldByName("ContaCtb")->Index();
      ixTipoConta = curPlanoEspecContasFiltro->FieldByName("TipoConta")->Index();
    } else {
      Nutildb::RefreshSQL(curPlanoEspecContasFiltro, cod, true);
      curPlanoEspecContasFiltro->First();
    }
    PrepararContasFiltro();
  }

  FCaixas.IniciarEmpresa(empresa, Trim(Par("pCodigoEmpresa")));

  if (FContaTitulo == 1) {
    if (!curPlano) {
      curPlano = Nutildb::ExecutarSQL(FSQLPlano, cod, true, true, -1, "", nullptr, true);
      ixPlanoClassifConta = curPlano->FieldByName("ClassifConta")->Index();
      ixPlanoDescrConta = curPlano->FieldByName("DescrConta")->Index();
    } else {
      Nutildb::RefreshSQL(curPlano, cod, true);
    }
    curPlano->SetIndexFieldNames("ClassifConta;TipoConta");
  }
}

// Front and back: a company whose book is printed on both sides of the
// sheet ends on an even page. Every book begins on a page of its own, so the
// pages counted are those of this book, whatever the books before it held.
void TnRptLedger::FrenteVerso(int empresa) {
  const int estab = FImpRelCadaFilial ? curEmpresas->Fields(ixCodigoEstab)->AsInteger() : 1;
  if (livros::VersoEmBrancoDevido(empresa, estab, 12, FTotPagina - FPaginasAntesLivro))
    ImprimirPaginaEmBranco(empresa, true);
}

// Closes a company's book: the closing block (recognition and signatures,
// kept together on one page) follows the book's last lines and the diagonal
// crosses what the page leaves; a book without lines gets the page without
// movement, which leaves room for the block. The blank back page of a
// front-and-back book comes last, so it never holds closing text.
void TnRptLedger::FecharLivroEmpresa(int empresa, bool contasImpressas) {
  if (!contasImpressas) ImprimirPaginaEmBranco(empresa, false);
  ImprimirFechamento(empresa);
  if (contasImpressas) {
    FImprimindoReconhecimento = true;
    livros::PreencherRestoFolha(Report, 17, 18, "R9", {});
    FImprimindoReconhecimento = false;
  }
  FrenteVerso(empresa);
}

// The recognition term and the signatures: when both do not fit under what
// the page holds, the block begins the next page.
void TnRptLedger::ImprimirFechamento(int empresa) {
  const int q = FCabecalho->QtdLinhasTermo();
  std::vector<int> bloco;
  if (!SemTexto(Par("pImpReconhecimento"))) bloco = {9, 4, 20, q, 21, 1};
  if ((FImpSocio || FImpContador) && FControleAssinatura) {
    const std::vector<int> a = livros::BlocoAssinaturas(*FControleAssinatura, empresa);
    bloco.insert(bloco.end(), a.begin(), a.end());
  }
  if (!bloco.empty() && !Report->NativeCanPrintSection(bloco)) EncerrarFolhaComRodape();
  ImprimirReconhecimento();
}

namespace {

// The greater of two SQL expressions, in either engine.
std::string Maior(const std::string& a, const std::string& b) {
  return "case when " + a + " >= " + b + " then " + a + " else " + b + " end";
}

}  // namespace

// The text columns a figure takes as the line prints it (its sign apart),
// in both outputs and in the type of the line's amounts, the figure at most
// what an amount column holds.
int TnRptLedger::ColunasDoValor(double valor) {
  const TnpqLabel* linha = Report->LabelByName("Etiqueta12");
  const std::string texto = FormatFloat("#,##0.00", std::min(std::fabs(valor), kValorMaximo));
  return LarguraEmColunas(texto, linha ? linha->Font : TnpqFont()) / kTextColumnUnits;
}

// The largest figure a company's ledger can print, from the stored sums.
// Per account and branch: the balance brought forward (the sums before the
// period), then the period's months, or days, in order, each one's closing
// balance bounding those within it by that balance plus its debits, or less
// its credits, and every entry within it by its debits or credits. The
// branches of an account add up (a book of one branch, or of all), and the
// opening balances add their size; the account totals, when asked, are the
// account's debits or credits of the period's months, or days. Amounts in
// another currency are scaled by the currency's largest factor over reais.
//
// The months, a few rows an account, are read first; the days, only when the
// months leave room for a figure wider than the columns of the layout (a
// month's debits and credits bound its balances more loosely than a day's).
double TnRptLedger::LimiteValoresEmpresa(int empresa) {
  // A company's books of each branch share it (the same period): read once.
  const TDateTime inicio = DateOf(FDataInicial), fim = DateOf(FDataFinal);
  if (FLimiteLido && FLimiteEmpresa == empresa && FLimiteInicio == inicio && FLimiteFim == fim) return FLimite;
  FLimite = LerLimiteValores(empresa, inicio, fim);
  FLimiteLido = true;
  FLimiteEmpresa = empresa;
  FLimiteInicio = inicio;
  FLimiteFim = fim;
  return FLimite;
}

double TnRptLedger::LerLimiteValores(int empresa, TDateTime inicio, TDateTime fim) {
  const bool mensal = nDMConexao::Connection()->TableExists("SALDOCTBMENSAL");
  const bool totais = FTotalDebCred >= 1 && FTotalDebCred <= 3;
  // abertura: the sums before the period (C, F, D, K); periodo: the
  // period's sums in order (C, F, 1, X, D, K), X of the type `nulo` casts to.
  auto limite = [&](const std::string& abertura, const std::string& periodo, const std::string& nulo) {
    const std::string valor =
        "case when N = 0 then abs(S) else " + Maior(Maior("abs(S + K)", "abs(S - D)"), Maior("D", "K")) + " end";
    const std::string sql =
        "with O as (" + abertura + "), "
        "M as (select C, F, 0 as N, cast(null as " + nulo + ") as X, coalesce(sum(D), 0) - coalesce(sum(K), 0) as D, "
        "0 as K from O group by C, F union all " + periodo + "), "
        "A as (select C, F, N, D, K, sum(D - K) over (partition by C, F order by N, X rows unbounded preceding) as S "
        "from M), "
        "B as (select C, F, max(" + valor + ") as V, sum(case when N = 1 then D else 0 end) as TD, "
        "sum(case when N = 1 then K else 0 end) as TK from A group by C, F), "
        "I as (select CONTACTB as C, sum(abs(" + Nutildb::ValorSql("VALORSALDO") + ")) as V from SALDOIMPLANTADO where CODIGOEMPRESA = "
        ":pCodigoEmpresa and DATASALDO <= :pDataFinal and CODIGOMOEDA in (0, " +
        std::to_string(Nutilmoeda_u::kMoedaNacional) + ", :pCodigoMoeda) group by CONTACTB), "
        "T as (select C, sum(V) as V, sum(TD) as TD, sum(TK) as TK from (select C, V, TD, TK from B "
        "union all select C, V, 0, 0 from I) U group by C) "
        "select max(V), max(TD), max(TK) from T";
    // The markers in the order they first appear.
    const ParsedSQL marcas = ParseMarkers(sql, false);
    VariantArray valores;
    for (const std::string& n : marcas.Names) {
      const std::string u = UpperCase(n);
      if (u == "PCODIGOEMPRESA")
        valores.push_back(Variant(static_cast<long long>(empresa)));
      else if (u == "PMESINICIAL")
        valores.push_back(Variant(static_cast<long long>(YearOf(inicio) * 100 + MonthOf(inicio))));
      else if (u == "PMESFINAL")
        valores.push_back(Variant(static_cast<long long>(YearOf(fim) * 100 + MonthOf(fim))));
      else if (u == "PINICIOMES")
        valores.push_back(Variant::Date(StartOfTheMonth(inicio)));
      else if (u == "PDATAINICIAL")
        valores.push_back(Variant::Date(inicio));
      else if (u == "PDATAFINAL")
        valores.push_back(Variant::Date(fim));
      else
        valores.push_back(Variant(static_cast<long long>(InteiroOuPadrao(Report->GetParams(), "pCodigoMoeda", 0))));
    }
    auto ds = Nutildb::Query(sql, Variant(std::move(valores)));
    double v = 0;
    if (!ds->Eof())
      for (int i = 0; i < (totais ? 3 : 1); ++i)
        if (!ds->Fields(i)->IsNull()) v = std::max(v, ds->Fields(i)->AsFloat());
    return v * FatorMoeda();
  };
  const std::string mesesAntes = "select CONTACTB as C, CODIGOESTAB as F, VALORDEB as D, VALORCRED as K from "
                                 "SALDOCTBMENSAL where CODIGOEMPRESA = :pCodigoEmpresa and MESSALDO < :pMesInicial";
  const std::string diasDoPeriodo =
      "select CONTACTB, CODIGOESTAB, 1, DATASALDO, coalesce(VALORDEB, 0), coalesce(VALORCRED, 0) from SALDOCTB "
      "where CODIGOEMPRESA = :pCodigoEmpresa and TIPOLANCAMENTO = 'LN' and DATASALDO >= :pDataInicial and "
      "DATASALDO <= :pDataFinal";
  if (mensal) {
    const double meses = limite(mesesAntes,
                                "select CONTACTB, CODIGOESTAB, 1, MESSALDO, coalesce(VALORDEB, 0), "
                                "coalesce(VALORCRED, 0) from SALDOCTBMENSAL where CODIGOEMPRESA = :pCodigoEmpresa "
                                "and MESSALDO >= :pMesInicial and MESSALDO <= :pMesFinal",
                                "integer");
    if (ColunasDoValor(meses) <= kCaracteresValorLinha) return meses;
    return limite(mesesAntes +
                      " union all select CONTACTB, CODIGOESTAB, VALORDEB, VALORCRED from SALDOCTB where "
                      "CODIGOEMPRESA = :pCodigoEmpresa and TIPOLANCAMENTO = 'LN' and DATASALDO >= :pInicioMes and "
                      "DATASALDO < :pDataInicial",
                  diasDoPeriodo, "date");
  }
  // A database without monthly sums brings the balance forward by the days.
  return limite("select CONTACTB as C, CODIGOESTAB as F, VALORDEB as D, VALORCRED as K from SALDOCTB where "
                "CODIGOEMPRESA = :pCodigoEmpresa and TIPOLANCAMENTO = 'LN' and DATASALDO < :pDataInicial",
                diasDoPeriodo, "date");
}

// The factor that takes an amount in reais to the run's currency at its
// least rate (1 in reais, or when every rate is at least one real).
double TnRptLedger::FatorMoeda() {
  if (FFatorMoeda > 0) return FFatorMoeda;
  FFatorMoeda = 1;
  const int moeda = InteiroOuPadrao(Report->GetParams(), "pCodigoMoeda", 0);
  if (!Nutilmoeda_u::PrecisaConverter(moeda)) return FFatorMoeda;
  auto ds = Nutildb::Query("select min(VALORCOTACAO) from COTACAO where CODIGOMOEDA = :pCodigoMoeda and "
                           "VALORCOTACAO > 0",
                           Variant(static_cast<long long>(moeda)));
  if (!ds->Eof() && !ds->Fields(0)->IsNull() && ds->Fields(0)->AsFloat() > 0 && ds->Fields(0)->AsFloat() < 1)
    FFatorMoeda = 1 / ds->Fields(0)->AsFloat();
  return FFatorMoeda;
}

// The caller's rows print as they come: the characters of their largest
// entry or balance before, of the longest balance text but its nature, and,
// when totals are asked, of the largest account's sum of debits or of
// credits.
int TnRptLedger::CaracteresChamador() {
  if (!curRazao) return 0;
  TField* deb = curRazao->FindField("VALORLCTODEB");
  TField* cred = curRazao->FindField("VALORLCTOCRED");
  TField* ant = curRazao->FindField("VALORSALDOANT");
  TField* conta = curRazao->FindField("CONTACTB");
  TField* saldos[] = {curRazao->FindField("VALORSALDODEB"), curRazao->FindField("VALORSALDOCRED")};
  const bool totais = FTotalDebCred >= 1 && FTotalDebCred <= 3;
  double limite = 0, somaDeb = 0, somaCred = 0;
  std::size_t texto = 0;
  std::string contaAnt;
  for (curRazao->First(); !curRazao->Eof(); curRazao->Next()) {
    const double d = deb ? std::fabs(deb->AsFloat()) : 0, c = cred ? std::fabs(cred->AsFloat()) : 0;
    limite = std::max({limite, d, c, ant ? std::fabs(ant->AsFloat()) : 0.0});
    for (TField* s : saldos)
      if (s) texto = std::max(texto, std::size_t(Utf8Length(s->AsString())));
    if (totais) {
      const std::string cc = conta ? conta->AsString() : std::string();
      if (cc != contaAnt) somaDeb = somaCred = 0, contaAnt = cc;
      somaDeb += d;
      somaCred += c;
      limite = std::max({limite, somaDeb, somaCred});
    }
  }
  curRazao->First();
  return std::max(ColunasDoValor(limite), int(texto) - 1);
}

void TnRptLedger::Liberar() {
  FLinhas.Fechar();
  FChamador.Restaurar();
  DesligarVariaveisLinha();
  FCabecalho.reset();
  FControleAssinatura.reset();
  FQueryFields.reset();
  FRazaoEmBlocos = nullptr;
  FProvedor.reset();
  curRazao = nullptr;
  Nutildb::DestruirSQL(curEmpresas);
  FCaixas.Liberar();
  Nutildb::DestruirSQL(curPlano);
  Nutildb::DestruirSQL(curPlanoEspecContasFiltro);
  if (Report) {
    Report->OnBeforeSection = nullptr;
    Report->OnAfterSection = nullptr;
  }
}

void TnRptLedger::ImprimirInterno() {
  // 1. Parameters.
  FDataInicialParam = DataEstrita(Report->GetParams(), "pDataInicial");
  FDataFinalParam = DataEstrita(Report->GetParams(), "pDataFinal");
  VerificarOrdemDoPeriodo(Report->GetParams(), "pDataInicial", "pDataFinal", FDataInicialParam, FDataFinalParam,
                          "A Data Inicial deve ser menor que a Data Final!");
  VerificarDiaAnterior(Report->GetParams(), "pDataInicial", FDataInicialParam);
  LerParametros();
  TnpqPowerParam* p = Report->GetParams();
  const int32_t refChamador = static_cast<int32_t>(StrToIntDef(Trim(Par("pClientRefer")), 0));
  struct TFinal {
    TnRptLedger* r;
    ~TFinal() { r->Liberar(); }
  } final{this};
  LigarVariaveisLinha();
  if (refChamador != 0) FChamador.Abrir(p);

  // 2-4. Title, currency, optional columns, user line.
  const int codigoMoeda = InteiroOuPadrao(p, "pCodigoMoeda", 0);
  Par("pValoresExpressos", Nutilmoeda_u::TextoValoresExpressosParametro(Report->GetParams(), codigoMoeda));
  Par("pTipoSaldoCtb", std::string("Razão – ") + (FTipoSaldoCtb == 0 ? "Societário" : "Fiscal"));
  for (const char* n : {"Contrapartida", "ValorContrapartida"})
    if (TnpqLabel* l = Report->LabelByName(n)) l->Visible = FContraPartida == 1;
  for (const char* n : {"Chave", "ValorChave"})
    if (TnpqLabel* l = Report->LabelByName(n)) l->Visible = FChaveLcto == 1;
  AjustarColunasValores(0);
  balancetes::ConfigurarUsuario(Report);

  // 5-7. Header object, section events, notices.
  FCabecalho = std::make_unique<TnCabecalhoRelatorio>(
      Report, false, FInclLivroFol, InteiroOuPadrao(p, "pImpressaoIndividual", 1) == 1, InteiroOuPadrao(p, "pFrenteVerso", 1) == 1,
      InteiroOuPadrao(p, "pImpFolhaInicial", 1) == 1, VarArrayOf({14, 14, 14}), 15, FNumeroFolha, FNumeroLivro, "", "",
      FImpRelCadaFilial);
  Report->OnBeforeSection = [this](TObject*, int s) { DoBeforeSection(s); };
  Report->OnAfterSection = [this](TObject*, int s) { DoAfterSection(s); };
  Report->MsgConfigurar({"Mensagem"});
  if (Nctbsfuncoes_u::FiltroLctoCtbAtivo(FDataFinalParam) || !SemTexto(Par("pFiltroOrigemLcto")))
    Report->MsgMensagem(1, Zhconsts::nCtbSRelatorioFiltrosAtivos);

  // 8. Companies.
  MontarListaEmpresas();
  TField* fEmpresa = curEmpresas->Fields(ixCodigoEmpresa);

  // The caller's rows carry their company, so that each company prints its
  // own; without that column they can stand for one company only.
  FChamador.VerificarEmpresas(curEmpresas, "CODIGOEMPRESA", "linhas do razão");
  // A caller's table without a row is no ledger: nothing prints (no book
  // of a company without movement stands for rows the caller never gave).
  if (FChamador.Vazia()) return;

  // 9. Provider (created once, re-run per company).
  curEmpresas->First();
  if (FChamador.Ativo()) {
    FDataFinal = FDataFinalParam;  // the signature date of a caller's rows
  } else {
    if (!curEmpresas->Eof()) AjustarPeriodoAtividade();
    FProvedor.reset(Nutilform::CriarDMNovo("TnCtbDPConsultaContaCtb"));
    FRazaoEmBlocos = dynamic_cast<TnCtbDPConsultaContaCtb*>(FProvedor.get());
    auto par = [&](const char* n, const std::string& v) { FProvedor->Param(n)->SetValue(v); };
    par("pContaCtb", FFiltroContasParc);
    par("pReferReport", Report->HandleText());
    par("pOrdem", Par("pOrdem"));
    for (const char* n : {"pCodigoHist", "pValorMin", "pValorMax", "pNumDocumento", "pComplementoHist", "pCodigoUsuario",
                          "pCodigoOrigLctoCtb", "pCodigoLoteCtb"})
      par(n, "");
    for (const char* n : {"pContasSemMov", "pOcultarClienteFornecedor", "pFiltroOrigemLcto", "pCodigoMoeda",
                          "pListarDebCred"})
      par(n, Trim(Par(n)));
    par("pCodigoIdioma", Trim(Par("pCodigoIdioma")));
    par("pEstaImprimindoRelatorio", "1");
    // The rows come in blocks: the book holds one block of the period's
    // rows at a time, whatever the size of the ledger.
    par("pLinhasBloco", "4096");
  }

  // 10. The account filter and chart statements, built once.
  if (!FFiltroContasParc.empty()) {
    FSQLContasFiltro = "select ContaCtb ,TipoConta ,ClassifConta from PlanoEspec  where CodigoEmpresa = :pCodigoEmpresa" +
                       Nutilinclusao::FilterInterval({"ContaCtb"}, FFiltroContasParc, {1}, true, 1) +
                       " order by ContaCtb ,ClassifConta ,TipoConta ";
  }
  const std::string idioma = Trim(Par("pCodigoIdioma"));
  FSQLPlano = " select P.ContaCtb ,P.TipoConta ,P.ClassifConta " +
              (idioma.empty()
                   ? std::string(",P.DescrConta ")
                   : ",coalesce( (select I.DESCRCONTA from PlanoEspecIDIOMA I  where I.CODIGOEMPRESA = "
                     "P.CODIGOEMPRESA  and I.CONTACTB = P.CONTACTB  and I.CODIGOIDIOMA = " +
                         Nutil::ValorParaSQL(Variant(idioma), ftInteger) + " ), P.DESCRCONTA) DESCRCONTA ") +
              " from PlanoEspec P where P.CodigoEmpresa = :pCodigoEmpresa order by P.ClassifConta, P.TipoConta, "
              "P.ContaCtb";

  // 11. Signatures.
  Nassinaturaconfiguracao_u::TRecParams rec;
  FControleAssinatura = std::make_unique<TnControleAssinaturas>(ConfigurarParamsAssinatura(rec));

  // 12. The company loop.
  std::string ultEmpresa, ultEstab;
  for (curEmpresas->First(); !curEmpresas->Eof(); curEmpresas->Next()) {
    const int empresa = fEmpresa->AsInteger();
    const int estab = curEmpresas->Fields(ixCodigoEstab)->AsInteger();
    E = TEstado{};
    AContaCtbAnt.clear();

    AjustarPeriodoAtividade();
    if (FDataInicial > FDataFinal) continue;
    if (FImpRelCadaFilial) {
      const int indice = curEmpresas->Fields(ixIndice)->AsInteger();
      if (indice == 0 || indice == -1) continue;
    }
    Par("pDataInicial", DateToStr(FDataInicial));
    Par("pDataFinal", DateToStr(FDataFinal));
    Par("pControleCustoEmpresa", IntToStr(empresa));

    // Book opening: a new company (or branch) begins its book on a page of its own.
    if (FImpRelCadaFilial) {
      if (IntToStr(empresa) != ultEmpresa || IntToStr(estab) != ultEstab) {
        FContinuacao = false;
        FinalizarPagina();
        FPaginasAntesLivro = FTotPagina;
        if (FInclLivroFol) {
          const int livro = curEmpresas->Fields(ixLivro)->AsInteger();
          const int folha = curEmpresas->Fields(ixFolha)->AsInteger();
          FCabecalho->NumeroLivro = livro != 0 ? livro : FNumeroLivro;
          FCabecalho->NumeroFolha = folha != 0 ? folha : FNumeroFolha;
        }
        FCabecalho->SetCodigoEstab(IntToStr(estab));
      }
    } else if (IntToStr(empresa) != ultEmpresa) {
      FContinuacao = false;
      FinalizarPagina();
      FPaginasAntesLivro = FTotPagina;
      FCabecalho->SetCodigoEstab(Trim(Par("pCodigoEstab")));
    }
    const bool novaEmpresa = IntToStr(empresa) != ultEmpresa;
    ultEmpresa = IntToStr(empresa);
    ultEstab = IntToStr(estab);
    FCabecalho->Executar(empresa);
    FCabecalho->ImprimeReconhecimento(RepParam("pImpReconhecimento"), -1, -1, -1, RepParam("pDataFinal"), true, false,
                                      -1, "MemoRec", "DataRec");

    // The rows of the company.
    if (FChamador.Ativo()) {
      curRazao = FChamador.LinhasDaEmpresa(empresa);
    } else {
      FProvedor->Param("pCodigoEmpresa")->SetValue(IntToStr(empresa));
      FProvedor->Param("pDataInicial")->SetValue(DateToStr(FDataInicial));
      FProvedor->Param("pDataFinal")->SetValue(DateToStr(FDataFinal));
      FProvedor->Param("pCodigoEstab")->SetValue(FImpRelCadaFilial ? IntToStr(estab) : Trim(Par("pCodigoEstab")));
      Nutilopcaoifrs_u::ControleOpcaoIFRS().SetCodigoEmpresa(empresa);
      const bool ifrs = Nutilopcaoifrs_u::ControleOpcaoIFRS().GetEhOptanteIFRS();
      FProvedor->Param("pTipoSaldoCtb")->SetValue(IntToStr(ifrs ? FTipoSaldoCtb : 0));
      FProvedor->Executar();
      curRazao = FProvedor->ClientDataSet();
      // Cancelled while the rows were read: they are incomplete, and the
      // company is not a company without movement.
      if (FProvedor->Interrompido) continue;
    }
    // The walk reads the provider's blocks, or the caller's rows whole.
    FLinhas.AbrirTabela(curRazao, FRazaoEmBlocos ? livros::TLinhasLivro::TProximoBloco(
                                                       [this] { return FRazaoEmBlocos->ProximoBloco(); })
                                                 : livros::TLinhasLivro::TProximoBloco());
    if (FLinhas.Vazia()) {
      FecharLivroEmpresa(empresa, false);
      continue;
    }
    if (!FExportacaoDefinida) DefinirTabelaExportacao();

    // The amount columns as wide as the company's widest figure.
    AjustarColunasValores(FChamador.Ativo() ? CaracteresChamador() : ColunasDoValor(LimiteValoresEmpresa(empresa)));

    // Column positions, optional columns.
    FTextoConta = {};
    FTextoData = {};
    FLinhas.Ligar(fConta, "CONTACTB");
    FLinhas.Ligar(fClassif, "CLASSIFCONTA");
    FLinhas.Ligar(fDescr, "DESCRCONTA");
    FLinhas.Ligar(fData, "DATALCTOCTB");
    FLinhas.Ligar(fHistorico, "HISTORICO");
    FLinhas.Ligar(fContrapartida, "CONTRAPARTIDA");
    FLinhas.Ligar(fApelido, "APELIDOESTAB");
    FLinhas.Ligar(fOrigLcto, "CODIGOORIGLCTOCTB");
    FLinhas.Ligar(fOrigem, "ORIGEMLCTO");
    FLinhas.Ligar(fChave, "CHAVELCTOCTB");
    FLinhas.Ligar(fDocumento, "NUMERODCTO");
    FLinhas.Ligar(fSaldoAnt, "VALORSALDOANT");
    FLinhas.Ligar(fDeb, "VALORLCTODEB");
    FLinhas.Ligar(fCred, "VALORLCTOCRED");
    FLinhas.Ligar(fSaldoDeb, "VALORSALDODEB");
    FLinhas.Ligar(fSaldoCred, "VALORSALDOCRED");
    FLinhas.Ligar(fEstab, "CODIGOESTAB");

    const std::string c = "CODIGOEMPRESA = " + Nutil::ValorParaSQL(Variant(static_cast<long long>(empresa)), ftInteger);
    const bool mostrarFilial = nDMSQLDataSet::PegarQtdRegistro("ESTAB", "CODIGOESTAB", c) != 1;
    for (const char* n : {"LblFilial", "EtqFilial"})
      if (TnpqLabel* l = Report->LabelByName(n)) l->Visible = mostrarFilial;
    const Variant numDcto = nDMSQLDataSet::PegarValorCampo("CFGEMPRESACTB", "NUMERODCTO", c);
    FMostrarDocumento = FImpNumDocumento == 1 && (numDcto.IsNull() || Trim(numDcto.AsString()) == "1");
    for (const char* n : {"Documento", "ValorDocumento"})
      if (TnpqLabel* l = Report->LabelByName(n)) l->Visible = FMostrarDocumento;
    AjustarColunasHistorico(mostrarFilial, FContraPartida == 1, FChaveLcto == 1, FMostrarDocumento);

    if (novaEmpresa) Zhsfuncoes_u::VerificarDiferencasLcto(empresa, Report);
    const Variant naturezas = Nctbsfuncoes_u::CriarNaturezaGrupos(empresa);
    for (std::size_t g = 0; g < FNaturezas.size(); ++g)
      FNaturezas[g] = g < naturezas.ArrayCount() ? naturezas[g].AsInteger() : 1;
    AbrirConsultasEmpresa(empresa);

    // The account blocks; a cancel ends only this company's blocks.
    ImprimirContas(empresa);
    FContinuacao = false;
    // A walk cancelled before its first line leaves the book as it is (it is
    // not a period without movement); otherwise the book is closed.
    if (E.Cancelado && !E.LinhaImpressa) continue;
    FecharLivroEmpresa(empresa, E.LinhaImpressa);
  }
}

NRW_MAIN_BLOCK(TnRptLedger)
