/*
 * Carries the frame of a book printed company by company: the form's values, the cursor of
 * companies or branches, the page header with its column titles, the recognition term, the
 * signatures and the cancelled rest of a folio. LerParametros must run first, as AbrirCursor and
 * Preparar work from the values it stores. The methods about the company read the cursor's current
 * row, so they need AbrirCursor, and those that print the header or the term need the FCabecalho
 * that Preparar creates. The functions at the end give sign factors, values of definition lines
 * and the months of a period.
 */
#include "reports/common/budget/book_frame.h"

#include <array>

#include "host/books/assinaturas.h"
#include "host/core/nutil.h"
#include "host/core/rtl.h"
#include "host/providers/dmpowerparam.h"
#include "host/data/nutildb.h"
#include "host/ledger/nctbsfuncoes.h"
#include "host/ledger/zhsfuncoes.h"
#include "host/report/nrwutilapp.h"
#include "host/report/paramread.h"
#include "reports/common/books/pages.h"

namespace nrw::livro {

TnLivro::TnLivro(TnrwReport* report, TSecoesLivro secoes, bool estrito)
    : FReport(report), FSecoes(std::move(secoes)), FEstrito(estrito), FHandlers(report) {}

TnLivro::~TnLivro() {
  try {
    // The handlers go first: the one Preparar installs holds `this` and uses FCabecalho, so no
    // page event may reach it once the members are released.
    FHandlers.Remover();
    // FAlturas is the result of AplicarAlturaBanda; heights are put back only when that call
    // reported true.
    if (FAlturas) demonstracoes::RestaurarAlturaBanda(FReport, FSecoes.Banda, {}, false);
    FCabecalho.reset();
    FCursor.Dados.reset();
  } catch (...) {
    // Clean-up never hides the error that ended the run.
  }
}

void TnLivro::LerParametros() {
  TnpqPowerParam* p = FReport->GetParams();
  auto texto = [&](const char* n) { return Trim(p->GetValues(n)); };
  // A switch: strictly converted (the expense book), else with its default.
  auto chave = [&](const char* n, int def) {
    // Only 1 turns a switch on. In the strict form `def` is not used; otherwise a blank or
    // unreadable value takes it, which leaves pImpressaoIndividual and pFrenteVerso on and the
    // other switches off.
    return (FEstrito ? InteiroEstrito(p, n) : StrToIntDef(texto(n), def)) == 1;
  };
  DataInicial = StrToDateDef(texto("pDataInicial"), 0);
  // A blank end is refused naming it (read as 0 the period would end on
  // 30/12/1899); a blank start leaves the period open.
  DataFinal = DataEstrita(p, "pDataFinal");
  DataFinalTexto = texto("pDataFinal");
  CodigoEmpresa = texto("pCodigoEmpresa");
  CodigoEstab = texto("pCodigoEstab");
  NumeroLivro = StrToIntDef(texto("pNumeroLivro"), 1);
  NumeroFolha = StrToIntDef(texto("pNumeroFolha"), 1);
  CodigoMoeda = StrToIntDef(texto("pCodigoMoeda"), 0);
  // Only the strict form trims this value; otherwise it is handed on exactly as the form holds it.
  ModReconhec = FEstrito ? texto("pImpReconhecimento") : p->GetValues("pImpReconhecimento");
  CodigoCont = texto("pCodigoCont");
  ImpRelCadaFilial = chave("pImpRelCadaFilial", 0);
  InclLivroFol = chave("pInclLivroFol", 0);
  IncluirLogo = chave("pIncluirLogo", 0);
  ImpressaoIndividual = chave("pImpressaoIndividual", 1);
  FrenteVerso = chave("pFrenteVerso", 1);
  ImpFolhaInicial = FEstrito ? InteiroEstrito(p, "pImpFolhaInicial") == 1 : StrToIntDef(texto("pImpFolhaInicial"), 0) == 1;
  AssinCont = chave("pAssinCont", 0);
  if (FEstrito) {
    AssinSocio = InteiroEstrito(p, "pAssinSocio") == 1;
  } else {
    // A blank or unreadable value counts as 3, which leaves AssinSocio false; 1 and 2 both set it.
    const int socio = StrToIntDef(texto("pAssinSocio"), 3);
    AssinSocio = socio == 1 || socio == 2;
  }
  OpcaoSocio = StrToIntDef(texto("pAssinSocio"), 1);
}

// Needs ImpRelCadaFilial and the two interval texts already read. FCampos is taken from the cursor
// just opened, so the two are renewed together. False means there is no row to print; otherwise
// the cursor stands on the first one.
bool TnLivro::AbrirCursor(TnClientDataSet* conf) {
  FCursor = demonstracoes::AbrirCursorEmpresas(ImpRelCadaFilial, conf, CodigoEmpresa, CodigoEstab, "CODIGOESTABEMP");
  FCampos = demonstracoes::CamposFilial(FCursor);
  FCursor.Dados->First();
  return !FCursor.Dados->IsEmpty();
}

void TnLivro::Preparar(std::function<void()> colunas) {
  TnpqPowerParam* p = FReport->GetParams();
  demonstracoes::PreencherUsuarioEMoeda(FReport, CodigoMoeda);
  // Book and folio print once a page: under the header when the book's numbering is on.
  if (!FSecoes.EtiquetaFolhaCabecalho.empty())
    if (TnpqLabel* l = FReport->LabelByName(FSecoes.EtiquetaFolhaCabecalho)) l->Visible = !InclLivroFol;
  std::vector<Variant> secoes;
  for (int s : FSecoes.Cabecalho) secoes.push_back(Variant(s));
  FCabecalho = std::make_unique<TnCabecalhoRelatorio>(FReport, IncluirLogo, InclLivroFol, ImpressaoIndividual, FrenteVerso,
                                                      ImpFolhaInicial, VarArrayOf(secoes), -1, NumeroFolha, NumeroLivro,
                                                      "", FSecoes.Etiquetas, ImpRelCadaFilial);
  // A routine given by the caller replaces this default entirely; the sections of FSecoes.Colunas
  // are then not printed from here.
  if (!colunas) colunas = [this] {
      for (int s : FSecoes.Colunas) FReport->RepPrintSection(s);
    };
  // `colunas` is captured by copy because the handler outlives this call.
  FHandlers.InstalarDepois([this, colunas](int secao) {
    // Section 1 is the page header, so the header block and the column titles follow it on every
    // page. Other sections must leave here, or each of them would print the header again.
    if (secao != 1 || !FCabecalho) return;
    FCabecalho->ImpressaoCabecalho();
    colunas();
  });
  // A book that sizes its bands itself names none.
  if (FSecoes.Banda.empty()) return;
  const bool aplicar = p->GetValues("ReportFor") == "1";
  // Reading the text with two defaults tells an unreadable height from a small one. Blank gives 0
  // and then 16, so both tests below hold and the warning is shown here; "12" gives 12 both times
  // and this warning is skipped.
  const std::string banda = Trim(p->GetValues("pTamanhoBanda"));
  // A blank or unreadable height keeps 16 but still warns, as a height below 16.
  if (aplicar && StrToIntDef(banda, 0) < 16 && StrToIntDef(banda, 16) >= 16) FReport->MsgMensagem(1, demonstracoes::kMsgBanda);
  FAlturas = demonstracoes::AplicarAlturaBanda(FReport, aplicar, StrToIntDef(banda, 16), FSecoes.Banda, {}, false);
}

bool TnLivro::LinhaImprime(std::string& estab) {
  return demonstracoes::EstabDaLinha(FCampos, ImpRelCadaFilial, InclLivroFol, NumeroLivro, NumeroFolha, CodigoEstab,
                                     FCabecalho.get(), estab);
}

int TnLivro::Empresa() const { return FCursor.Campo(FCursor.ixCodigoEmpresa)->AsInteger(); }

std::string TnLivro::NomeEmpresa() const { return FCursor.Campo(FCursor.ixNomeEmpresa)->AsString(); }

// Stays true for a new company until LembrarEmpresa stores its code, so a caller that leaves that
// call out sees a change again on the company's next row.
bool TnLivro::EmpresaMudou() const { return IntToStr(Empresa()) != FOldCodEmpresa; }

void TnLivro::IniciarEmpresa() { demonstracoes::IniciarEmpresa(FReport, FCursor, Empresa(), IncluirLogo); }

void TnLivro::LembrarEmpresa() { FOldCodEmpresa = IntToStr(Empresa()); }

void TnLivro::ExecutarCabecalho() { FCabecalho->Executar(Empresa()); }

// By branch, the query also confirms the code: one with no ESTAB row in the current company gives
// an empty list. Otherwise the list holds the company's branches within the interval of
// CodigoEstab, or all of them when it is blank, in code order.
std::vector<int> TnLivro::FiliaisRelacionadas(const std::string& estab) const {
  std::unique_ptr<TnClientDataSet> q;
  if (ImpRelCadaFilial) {
    // An `estab` that is not a number is searched for as -1 instead of raising an error.
    q = Nutildb::Query(" select CodigoEstab from ESTAB where CodigoEmpresa = :pCodigoEmpresa and CodigoEstab = "
                       ":pCodigoEstab order by CodigoEstab ",
                       VarArrayOf({Variant(Empresa()), Variant(StrToIntDef(estab, -1))}));
  } else {
    std::string sql = "select CodigoEstab from ESTAB where CodigoEmpresa = :pCodigoEmpresa ";
    if (!CodigoEstab.empty()) sql += Nutilinclusao::FilterInterval({"CodigoEstab"}, CodigoEstab, {1}, true, 1) + " ";
    q = Nutildb::Query(sql + "order by CodigoEstab", VarArrayOf({Variant(Empresa())}));
  }
  std::vector<int> filiais;
  for (q->First(); !q->Eof(); q->Next()) filiais.push_back(q->Fields(0)->AsInteger());
  return filiais;
}

void TnLivro::ImprimirReconhecimento() {
  FCabecalho->ImprimeReconhecimento(ModReconhec, FSecoes.RecBranco, FSecoes.RecTexto, FSecoes.RecData, DataFinalTexto,
                                    true, false, 0, "MemoRec", "DataRec");
}

void TnLivro::ImprimirAssinaturas(bool imprimirCargo, bool umaPorLinha) {
  if (!AssinCont && !AssinSocio) return;
  const std::string msg =
      Nrwutilapp::ImprimeAssinaturas(FReport, FSecoes.AssEspaco, FSecoes.AssLinhas, OpcaoSocio, Empresa(), AssinCont,
                                     DataFinalTexto, true, CodigoCont, imprimirCargo, umaPorLinha);
  // A text returned by ImprimeAssinaturas is shown as a warning that names the company, and the
  // run goes on.
  if (!Trim(msg).empty()) FReport->MsgMensagem(1, AvisoAssinaturaEmpresa(Empresa(), NomeEmpresa(), msg));
}

void TnLivro::CancelarRestoFolha() {
  // The column titles count as header here, so a page holding nothing else is not taken for one
  // with lines and filled with the diagonal. A book with its own column routine must still list in
  // FSecoes.Colunas the sections it prints.
  std::vector<int> cabecalho = FSecoes.Cabecalho;
  cabecalho.insert(cabecalho.end(), FSecoes.Colunas.begin(), FSecoes.Colunas.end());
  livros::InvalidarFinalFolha(FReport, FSecoes.CancA, FSecoes.CancB, FSecoes.CancVar, cabecalho);
}

// Stores only the accounts whose own nature differs from that of their classification group,
// always with -1. The map is emptied first, so it describes one company at a time.
void TNaturezaContas::Carregar(int empresa) {
  FInvertidas.clear();
  // The group number indexes these ten entries without a check, so it must lie between 0 and 9.
  const std::array<int, 10> grupos = Nctbsfuncoes_u::NaturezasGrupos(empresa);
  for (const Nctbsfuncoes_u::TNaturezaPropria& p : Nctbsfuncoes_u::NaturezasProprias(empresa))
    if (p.Natureza != grupos[std::size_t(Nctbsfuncoes_u::GrupoClassificacao(p.Classif))]) FInvertidas[p.Conta] = -1;
}

// An account not in the map, even an unknown one, gets 1 and keeps its sign.
int TNaturezaContas::Fator(int64_t conta) const {
  auto it = FInvertidas.find(conta);
  return it == FInvertidas.end() ? 1 : it->second;
}

// `tipoSaldo` must be 1 to 6: 1 to 5 name the field one place lower in the table, and 6 is the
// mean of the previous and current balances.
double ValorLinhaDefinicao(TnClientDataSet* saldos, int tipoSaldo, int fator) {
  static const char* const kCampos[] = {"SALDOANTERIOR", "MOVIMENTO", "DEBITO", "CREDITO", "SALDOATUAL"};
  // Types 3 and 4 are the debit and credit totals, returned without `fator`: an inverted account
  // does not turn them negative.
  if (tipoSaldo == 3 || tipoSaldo == 4) return saldos->FieldByName(kCampos[tipoSaldo - 1])->AsFloat();
  // The mean is rounded to cents before the sign is applied: balances of 100.00 and 200.00 give
  // 150.00, or -150.00 with a factor of -1.
  const double v = tipoSaldo == 6 ? Nutil::RoundValor((saldos->FieldByName("SALDOANTERIOR")->AsFloat() +
                                                      saldos->FieldByName("SALDOATUAL")->AsFloat()) / 2.0, 2)
                                  : saldos->FieldByName(kCampos[tipoSaldo - 1])->AsFloat();
  return v * fator;
}

std::vector<TDateTime> MesesDoPeriodo(TDateTime inicio, TDateTime fim) {
  std::vector<TDateTime> meses;
  const int n = Zhsfuncoes_u::MonthsBetween(inicio, fim);
  // Each month is counted from this first day, not from the one before, so every entry is the
  // first of its month. A start on 15 November with a count of 3 gives 1 November, 1 December and
  // 1 January; a count of 0 or less gives an empty list.
  const TDateTime primeiro = StartOfTheMonth(inicio);
  for (int i = 0; i < n; ++i) meses.push_back(IncMonth(primeiro, i));
  return meses;
}

}  // namespace nrw::livro
