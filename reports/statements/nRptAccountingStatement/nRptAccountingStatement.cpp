// Accounting statement by layout: the value-added statement, the cash flows
// (direct and indirect), retained earnings, comprehensive income or any
// other layout kind, whose kind the report definition's name gives
// (nRptAccountingStatementDVA, ...; the default definition reads
// "pTipoProcesso"). Every layout line that passes its print and regime rules
// prints with the period's amount and, optionally, the previous period's in
// a second column; the layout carries its own total lines, so the module
// prints no totals. Per company or per branch, with recognition text,
// signatures, book and folio, and the graphic layout.
#include <memory>
#include <string>

#include "frame/nrwBaseDllReg.h"
#include "host/books/opcoes.h"
#include "host/core/exception.h"
#include "host/core/nutil.h"
#include "host/core/rtl.h"
#include "host/ledger/nutildemonstcontabil.h"
#include "host/ledger/zhsfuncoes.h"
#include "host/report/nrwutilapp.h"
#include "reports/common/balance_sheets/amounts.h"
#include "reports/common/books/pages.h"
#include "reports/common/catalogue/bookfolio.h"
#include "reports/common/statements/frame.h"
#include "reports/common/statements/income_statement.h"
#include "reports/common/statements/layout_lines.h"

using namespace nrw;
using namespace nrw::demonstracoes;

namespace {

// These values are the section numbers handed to RepPrintSection and NativeCanPrintSection, so
// they must agree with the sections of the report's layout; renumbering one here alone would print
// or measure another section.
enum TSecao {
  secCabecalho = 1, secLinha = 8, secBranco = 9, secEspacoAssinatura = 10, secPeriodo = 11, secPeriodoLivro = 12,
  secTermo = 13, secPeriodoAnterior = 14, secDataTermo = 15, secAntesAssinaturas = 16, secFechamento = 17,
  secAssinaturas = 18
};

// Print order of the layout lines. The type comes right after the classification, so where two
// lines share a CLASSIFCONTADRE, the one of type 1 prints before the one of type 2.
const char* kIndiceLinhas = "CLASSIFCONTADRE;TIPOCLASSIFDRE;CLASSIFCONTA;DESCRCONTADRE;CONTADRE";

// One run of the statement.
class TnDemonstracaoContabil {
public:
  TnDemonstracaoContabil(TnrwReport* report, const std::string& nomeDefinicao, TnClientDataSet* conf)
      : FReport(report), FNomeDefinicao(nomeDefinicao), FConf(conf), FHandlers(report) {}
  // Clean-up hangs on the destructor so that it also happens when Executar returns early or
  // throws.
  ~TnDemonstracaoContabil() { Finalizar(); }

  void Executar();

private:
  void LerParametros();
  void ArranjarColunas();
  bool CarregarLinhas(int empresa, const std::string& estab);
  void ImprimirLinhas();
  void LimparLinha();
  void DoBeforeSection(int secao);
  void DoAfterSection(int secao);
  void VerificarQuebraGrafico(int secao);
  void FinalizarPagina();
  void ImprimirAssinaturas();
  bool AssinaturasDevidas() const { return FImpSocio || FImpContador; }
  TBlocoFechamento Bloco() const;
  void Finalizar() noexcept;
  void Var(const std::string& n, const std::string& v) { FReport->GetParams()->SetValues(n, v); }

  TnrwReport* FReport;
  std::string FNomeDefinicao;
  TnClientDataSet* FConf;
  TnHandlersDemonstracao FHandlers;

  // parameters
  int FDemonst = 1;
  // True while DoAfterSection prints the sections under the page header; DoBeforeSection then
  // skips its foot block test.
  bool FImprimindoCabecalho = false;
  bool FGrafico = false, FInclPerAnt = false, FImprimeRecTodasFolhas = false, FImpSocio = false, FImpContador = false,
       FInclLivroFol = false, FCadaFilial = false, FImpSintetica = false, FPularLinha = false, FIncluirLogo = false,
       FReportFor = false;
  // A band height of 16 means unscaled: Executar puts 16 back when no scaling applies, and
  // VerificarQuebraGrafico divides by it.
  int FTipoAssinaturaContador = 0, FTipoAssinaturaSocio = 0, FCodigoMoeda = 0, FTamanhoBanda = 16, FTipoSaldoCtb = 0,
      FNumeroLivro = 1, FNumeroFolha = 1;
  std::string FModeloReconhec, FCodigoCont, FTitulo, FIndiceNotaExplica, FDataInicialTexto, FDataFinalTexto,
      FCodigoEmpresa, FCodigoEstab;
  TDateTime FDataInicial = 0, FDataFinal = 0, FDataInicialAnt = 0, FDataFinalAnt = 0;

  // state of the run
  std::unique_ptr<TnUtilDemonstContabil> FUtil, FUtilAnt;
  TCursorEmpresas FCursor;
  std::unique_ptr<TnCabecalhoRelatorio> FCabecalho;
  std::unique_ptr<TnControleAssinaturas> FControleAssinatura;
  std::unique_ptr<TnDMPowerParam> FProvedor, FProvedorAnt;
  std::unique_ptr<balanco::TnNotasExplicativas> FNotas;
  // Borrowed pointers to the "cdsDRE" datasets of the two providers, looked up again by
  // CarregarLinhas on each load. They dangle once the providers go, so Finalizar clears them
  // first. FAnteriores stays null without a previous period.
  TnClientDataSet *FLinhas = nullptr, *FAnteriores = nullptr;
  int FEmpresaAtual = 0;
  std::string FCodigoEmpAnt, FNomeEmpAnt;
  // FImprimindoReconhecimento makes DoBeforeSection return at once, so sections printed from
  // inside a foot block do not start another. FAlturas and FTituloAlterado record what the run
  // changed in the report, so that Finalizar undoes just that.
  bool FImprimindoReconhecimento = false, FAlturas = false, FTituloAlterado = false;
  TColor FCorZebra = clZebra;
};

// Two ways of reading stand side by side: most numbers fall back to a default when blank or
// malformed, while the strict reads further down stop the run. The defaults therefore decide
// behaviour: a blank "pAssinSocio" reads as 3, which asks for no partner signature, and a blank
// "pInclPeriodoAnt" reads as 1, which makes both previous-period dates mandatory.
void TnDemonstracaoContabil::LerParametros() {
  TnpqPowerParam* p = FReport->GetParams();
  auto texto = [&](const char* n) { return Trim(p->GetValues(n)); };
  auto inteiro = [&](const char* n, int def) { return StrToIntDef(texto(n), def); };
  FDemonst = TipoDemonstracaoPorNome(FNomeDefinicao, p->GetValues("pTipoProcesso"));
  FImpSocio = inteiro("pAssinSocio", 3) == 1 || inteiro("pAssinSocio", 3) == 2;
  FImpContador = inteiro("pAssinCont", 0) == 1;
  FCodigoCont = texto("pCodigoCont");
  FModeloReconhec = p->GetValues("pImpReconhecimento");
  // Repeating the recognition on the pages needs a recognition model as well as the option; with a
  // blank model the option has no effect.
  FImprimeRecTodasFolhas = !Trim(FModeloReconhec).empty() && inteiro("pImpReconhecimentoTodasFolhas", 0) == 1;
  FInclLivroFol = inteiro("pInclLivroFol", 1) == 1;
  FInclPerAnt = inteiro("pInclPeriodoAnt", 1) == 1;
  FCadaFilial = inteiro("pImpRelCadaFilial", 0) == 1;
  FGrafico = inteiro("pGrafico", 0) == 1;
  FIndiceNotaExplica = texto("pIndiceNotaExplica");
  FTipoSaldoCtb = inteiro("pTipoSaldoCtb", 0);
  FTipoAssinaturaContador = inteiro("pGerarAssinaturaContador", 0);
  FTipoAssinaturaSocio = inteiro("pGerarAssinaturaSocio", 0);
  FCodigoMoeda = inteiro("pCodigoMoeda", 0);
  FTitulo = texto("pTituloRelDem");
  FNumeroFolha = inteiro("pNumeroFolha", 1);
  FNumeroLivro = inteiro("pNumeroLivro", 1);
  FTamanhoBanda = inteiro("pTamanhoBanda", 16);
  FReportFor = p->GetValues("ReportFor") == "1";
  FPularLinha = p->GetValues("pPularLinha") == "1";
  FCodigoEmpresa = texto("pCodigoEmpresa");
  FCodigoEstab = texto("pCodigoEstab");
  FDataInicialTexto = p->GetValues("pDataInicial");
  FDataFinalTexto = p->GetValues("pDataFinal");
  // Read strictly before anything prints: a text that is not a number or a
  // date ends the run with a message naming the parameter.
  FImpSintetica = InteiroEstrito(p, "pImpSintetica") == 1;
  FIncluirLogo = InteiroEstrito(p, "pIncluirLogo") == 1;
  // The value is dropped because the call is here for its check; Executar reads the parameter
  // again for the header, with 1 as default.
  InteiroEstrito(p, "pFrenteVerso");
  FDataInicial = DataEstrita(p, "pDataInicial");
  FDataFinal = DataEstrita(p, "pDataFinal");
  if (!FIndiceNotaExplica.empty()) Nutilinclusao::FilterInterval({"SEQUENCIA"}, FIndiceNotaExplica, {1}, true, 0);
  // A blank or malformed previous period is refused before anything prints
  // (it would read as an uncaptioned column over all history).
  if (FInclPerAnt) {
    FDataInicialAnt = DataEstrita(p, "pDataInicialPerAnt");
    FDataFinalAnt = DataEstrita(p, "pDataFinalPerAnt");
  }
}

// The columns: with the previous period the description is narrower and the
// period's amount stands in the middle column; without it the period's
// amount takes the rightmost column.
void TnDemonstracaoContabil::ArranjarColunas() {
  TnpqLabel* descr = FReport->LabelByName("pDescriContaDem");
  TnpqLabel* atual = FReport->LabelByName("pSaldoContaDEM");
  TnpqLabel* p1 = FReport->LabelByName("pP1");
  TnpqLabel* anterior = FReport->LabelByName("pSaldoContaDEMAnt");
  TnpqLabel* p2 = FReport->LabelByName("pP2");
  // Without the previous period the rightmost column shows the period's
  // amount and its mark (ImprimirLinhas copies them there).
  if (FInclPerAnt) VerificarPeriodoAnterior(FDataInicialAnt, FDataFinalAnt, FDataInicial);
  // The description ends a text column short of the amount column on its
  // right, which holds the largest amount a column stores in bold, its
  // bracket included.
  if (descr) descr->Width = FInclPerAnt ? 420 : 570;
  (void)anterior;
  (void)p2;
  // The header's own period captions give way when there are two periods, since DoAfterSection
  // then prints the section that captions both columns.
  for (const char* n : {"pPeriodo", "pPeriodoLogo"})
    if (TnpqLabel* l = FReport->LabelByName(n)) l->Visible = !FInclPerAnt;
  if (atual) atual->Visible = FInclPerAnt;
  if (p1) p1->Visible = FInclPerAnt;
  if (!FGrafico && descr) descr->Left = 0;
}

// Sets the report up once, then walks the cursor of companies or branches: header, company data,
// lines, closing block. Providers, header and signature control are built once and fed new
// parameters on each row, so what depends on the company must be set before CarregarLinhas runs.
void TnDemonstracaoContabil::Executar() {
  LerParametros();
  AvisarCodigosInexistentes(FReport);
  FUtil = std::make_unique<TnUtilDemonstContabil>();
  FUtilAnt = std::make_unique<TnUtilDemonstContabil>();
  // From here on the handlers can fire while FCabecalho is still null, which is why both test it
  // before using it.
  FHandlers.InstalarAntes([this](int s) { DoBeforeSection(s); });
  FCursor = AbrirCursorEmpresas(FCadaFilial, FConf, FCodigoEmpresa, FCodigoEstab);
  TnClientDataSet* cur = FCursor.Dados.get();
  // Nothing has been changed in the title or the band heights yet, so this early return leaves
  // Finalizar little more than the handlers to remove.
  if (cur->IsEmpty()) return;
  FCorZebra = clZebra;
  FReport->MsgConfigurar({"Mensagem"});
  FHandlers.InstalarDepois([this](int s) { DoAfterSection(s); });
  PreencherUsuarioEMoeda(FReport, FCodigoMoeda);
  Var("pTituloRelDem", AnsiUpperCase(FTitulo));
  FTituloAlterado = true;

  TnpqPowerParam* p = FReport->GetParams();
  auto flag = [&](const char* n, int def) { return StrToIntDef(Trim(p->GetValues(n)), def) == 1; };
  FCabecalho = std::make_unique<TnCabecalhoRelatorio>(
      FReport, FIncluirLogo, FInclLivroFol, flag("pImpressaoIndividual", 1), flag("pFrenteVerso", 1),
      flag("pImpFolhaInicial", 1), VarArrayOf({secPeriodo, secPeriodo, secPeriodoLivro, secPeriodoLivro}), -1,
      FNumeroFolha, FNumeroLivro, "", "", FCadaFilial);
  TDadosAssinatura dados;
  dados.AssinCont = FImpContador;
  dados.CodigoCont = FCodigoCont;
  dados.TipoAssinaturaContador = FTipoAssinaturaContador;
  dados.TipoAssinaturaSocio = FTipoAssinaturaSocio;
  FControleAssinatura = std::make_unique<TnControleAssinaturas>(
      PreencherParamsAssinatura(TDemonstracao::AccountingStatement, FReport, dados));

  ArranjarColunas();
  // Scaling needs a height other than 16 and either FReportFor or the graphic layout. A height of
  // 32 with both off gives false, and FTamanhoBanda then goes back to 16 so that the page-break
  // arithmetic matches the bands really printed.
  const bool aplicar = !((!FReportFor && !FGrafico) || FTamanhoBanda == 16);
  FAlturas = AplicarAlturaBanda(FReport, aplicar, FTamanhoBanda, {secLinha, secBranco}, {secLinha, secBranco}, FGrafico);
  if (!aplicar) FTamanhoBanda = 16;
  AvisarFiltrosAtivos(FReport, FDataFinal, p->GetValues("pFiltroOrigemLcto"));

  // When printing per branch the provider is created without a branch, and the loop sets
  // "pCodigoEstabInclusion" for each row instead.
  const std::string estab = FCadaFilial ? std::string() : p->GetValues("pCodigoEstab");
  FProvedor.reset(CriarProvedorDemonstracao(FReport, FDemonst, FDataInicialTexto, FDataFinalTexto, estab,
                                            p->GetValues("pFiltroOrigemLcto"), p->GetValues("pCodigoIdioma"),
                                            p->GetValues("pCodigoMoeda")));
  if (FInclPerAnt)
    FProvedorAnt.reset(CriarProvedorDemonstracao(FReport, FDemonst, p->GetValues("pDataInicialPerAnt"),
                                                 p->GetValues("pDataFinalPerAnt"), estab, p->GetValues("pFiltroOrigemLcto"),
                                                 p->GetValues("pCodigoIdioma"), p->GetValues("pCodigoMoeda")));
  FNotas = std::make_unique<balanco::TnNotasExplicativas>();

  TField* fEmpresa = FCursor.Campo(FCursor.ixCodigoEmpresa);
  TField* fNome = FCursor.Campo(FCursor.ixNomeEmpresa);
  const TCamposFilial filial = CamposFilial(FCursor);
  Nutilopcaoifrs_u::TnUtilOpcaoIFRS& ifrs = Nutilopcaoifrs_u::ControleOpcaoIFRS();

  const int total = cur->RecordCount();
  int n = 0;
  std::string empresaAnterior;
  bool impressoAntes = false;
  cur->First();
  while (!cur->Eof()) {
    if (FReport->CSLShowProgress(++n, total)) break;
    const std::string empresaTexto = Trim(fEmpresa->AsString());
    const int empresa = fEmpresa->AsInteger();
    FEmpresaAtual = empresa;
    std::string estabLinha;
    if (!EstabDaLinha(filial, FCadaFilial, FInclLivroFol, FNumeroLivro, FNumeroFolha, FCodigoEstab, FCabecalho.get(),
                      estabLinha)) {
      // The cursor has to advance before the continue, as the loop has no step of its own; without
      // it a refused row would repeat forever.
      cur->Next();
      continue;
    }
    if (FCadaFilial) {
      FProvedor->Param("pCodigoEstabInclusion")->SetValue(estabLinha);
      if (FProvedorAnt) FProvedorAnt->Param("pCodigoEstabInclusion")->SetValue(estabLinha);
    }
    // Each company (or branch) starts a page of its own.
    if (impressoAntes && FReport->PageCount() > 0 && !FReport->CSLIsPageEnd()) FinalizarPagina();
    FCabecalho->Executar(empresa);
    FCabecalho->ImprimeReconhecimento(FModeloReconhec, -1, -1, -1, FDataFinalTexto, true, false, -1, "MemoRec",
                                      "DataRec");
    // Branches of one company share its regime, notes and IFRS option, so these load only when the
    // company code changes. Each period has its own regime object, loaded with that period's start
    // date, because the regime rules are tested separately for the two columns.
    if (empresaTexto != empresaAnterior) {
      IniciarEmpresa(FReport, FCursor, empresa, FIncluirLogo);
      FUtil->CarregarRegimeEmpresa(empresa, FDataInicial, Variant());
      if (FInclPerAnt) FUtilAnt->CarregarRegimeEmpresa(empresa, FDataInicialAnt, Variant());
      FNotas->CarregarIndicesNotas(empresa, FIndiceNotaExplica);
      ifrs.SetCodigoEmpresa(empresa);
      empresaAnterior = empresaTexto;
    }
    const bool temLinhas = CarregarLinhas(empresa, estabLinha);
    bool imprimiu = false;
    if (temLinhas) {
      ImprimirLinhas();
      imprimiu = true;
      impressoAntes = true;
    }
    // Saved before the cursor moves: the closing block prints after Next, when the row already
    // belongs to the following company, and the signatures still need this one.
    FCodigoEmpAnt = empresaTexto;
    FNomeEmpAnt = fNome->AsString();
    cur->Next();
    if (!imprimiu) continue;
    // Looks at the row after the one printed, testing Eof first so that no field decides past the
    // end. Per branch, company 5 with branches 1 and 2 closes after each of them; otherwise it
    // closes when the company changes. Branch codes are compared as numbers, so "0001" and "1"
    // count as the same branch.
    const bool fimGrupo = cur->Eof() || fEmpresa->AsInteger() != empresa ||
                          (FCadaFilial && StrToIntDef(Trim(filial.Estab->AsString()), 0) != StrToIntDef(estabLinha, 0));
    if (fimGrupo)
      ImprimirBlocoFechamento(FReport, *FCabecalho, Bloco(), FImprimindoReconhecimento, nullptr,
                              [this] { FinalizarPagina(); }, [this] { ImprimirAssinaturas(); });
    if (FGrafico && FReport->NativeCanPrintSection(secFechamento)) {
      FImprimindoReconhecimento = true;
      FReport->RepPrintSection(secFechamento);
      FImprimindoReconhecimento = false;
    }
  }
}

// Needs FCabecalho in place, and takes the number of recognition lines at the time of the call, so
// it is built afresh for each closing block rather than kept.
TBlocoFechamento TnDemonstracaoContabil::Bloco() const {
  return BlocoFechamento({secBranco, secTermo, secDataTermo, secFechamento, secEspacoAssinatura, secAntesAssinaturas},
                         FCabecalho->QtdLinhasTermo(), FModeloReconhec, FDataFinalTexto, FGrafico,
                         AssinaturasDevidas());
}

// Runs the providers for one company and returns false when the current period has no lines, even
// if the previous period has some; the company then prints neither lines nor closing block. The
// branch argument is unused because Executar has already set it on the providers.
bool TnDemonstracaoContabil::CarregarLinhas(int empresa, const std::string&) {
  Nutilopcaoifrs_u::TnUtilOpcaoIFRS& ifrs = Nutilopcaoifrs_u::ControleOpcaoIFRS();
  // Reads the option of the company last given to SetCodigoEmpresa, so Executar must have made
  // that call first. Companies outside IFRS get "0" whatever balance type was chosen.
  const std::string tipoSaldo = ifrs.GetEhOptanteIFRS() ? IntToStr(FTipoSaldoCtb) : "0";
  for (TnDMPowerParam* dm : {FProvedor.get(), FProvedorAnt.get()}) {
    if (!dm) continue;
    dm->Param("pTipoSaldoCtb")->SetValue(tipoSaldo);
    dm->Param("pCodigoEmpresa")->SetValue(IntToStr(empresa));
    dm->Executar();
  }
  FLinhas = FProvedor->FindComponent("cdsDRE");
  if (FProvedorAnt) {
    FAnteriores = FProvedorAnt->FindComponent("cdsDRE");
    // LocalizarLinhaAnterior is called with a type and an account, the two fields of this index,
    // in this order.
    FAnteriores->SetIndexFieldNames("TIPOCLASSIFDRE;CONTADRE");
  }
  if (FLinhas->IsEmpty()) return false;
  FLinhas->SetIndexFieldNames(kIndiceLinhas);
  return true;
}

// The layout variables keep their values from one line to the next, so amounts and marks must be
// blanked or a line would show those of the line before.
void TnDemonstracaoContabil::LimparLinha() {
  for (const char* n : {"pP1", "pP2", "pSaldoContaDem", "pSaldoContaDemAnt"}) Var(n, "");
}

// Tests each layout line once per period and prints it if either period passes. A line that fails
// for the current period but passes for the previous one therefore still prints, with "0,00" in
// the current column. Rejected lines leave the loop before the blank line and the style change, so
// they leave no gap.
void TnDemonstracaoContabil::ImprimirLinhas() {
  TnpqPowerParam* vars = FReport->GetParams();
  TField* fConta = FLinhas->FieldByName("CONTADRE");
  TField* fClassif = FLinhas->FieldByName("CLASSIFCONTADRE");
  TField* fTipo = FLinhas->FieldByName("TIPOCLASSIFDRE");
  TField* fDescr = FLinhas->FieldByName("DESCRCONTADRE");
  TField* fNatureza = FLinhas->FieldByName("NATUREZACONTADRE");
  TField* fSaldo = FLinhas->FieldByName("SALDOATUAL");
  TField* fRegra = FLinhas->FieldByName("IMPRIMIRCONTADRE");
  TField* fRegime = FLinhas->FieldByName("IMPCONTADREREGIME");
  TField* fMov = FLinhas->FieldByName("MOVIMENTO");
  auto valor = [](TField* f) { return f->IsNull() ? 0.0 : f->AsFloat(); };
  const int total = FLinhas->RecordCount();
  int n = 0;
  for (FLinhas->First(); !FLinhas->Eof(); FLinhas->Next()) {
    if (FReport->CSLShowProgress(++n, total)) break;
    const int tipo = fTipo->AsInteger();
    if (FImpSintetica && tipo == 2) continue;
    const std::string classif = fClassif->AsString();
    const bool primeiroNivel = Zhsfuncoes_u::QtdNiveis(classif) == 1;
    std::string descr = fDescr->AsString();
    // Note references go on lines of type 2 alone, and only when indexes were chosen.
    if (!FIndiceNotaExplica.empty() && tipo == 2) descr = FNotas->DescricaoComNotas(descr, fConta->AsFloat());
    Var("pDescriContaDem", TextoLinhaLayout(classif, descr, FReportFor && FInclLivroFol && primeiroNivel));
    LimparLinha();
    Var("pSaldoContaDemAnt", "0,00");
    const int regra = fRegra->AsInteger();
    bool imprime = false;
    // A match leaves FAnteriores standing on the found row, which the reads below depend on. The
    // FInclPerAnt test must come first, since FAnteriores is null without it. With no match the
    // column keeps "0,00".
    if (FInclPerAnt && LocalizarLinhaAnterior(FAnteriores, tipo, fConta->AsInteger())) {
      const double saldoAnt = valor(FAnteriores->FieldByName("SALDOATUAL"));
      // The print rule comes from the current line, while balance, movement and regime come from
      // the previous period's row.
      if (FUtilAnt->PossoImprimirPeloSaldo(regra, saldoAnt, valor(FAnteriores->FieldByName("MOVIMENTO"))) &&
          FUtilAnt->PossoImprimirPeloRegime(FAnteriores->FieldByName("IMPCONTADREREGIME")->AsInteger())) {
        imprime = true;
        Var("pSaldoContaDemAnt", FormatarValorParentesesContabil(vars, FAnteriores->FieldByName("NATUREZACONTADRE")->AsInteger(),
                                                                 2, saldoAnt));
      }
    }
    Var("pSaldoContaDem", "0,00");
    if (FUtil->PossoImprimirPeloSaldo(regra, valor(fSaldo), valor(fMov)) &&
        FUtil->PossoImprimirPeloRegime(fRegime->AsInteger())) {
      imprime = true;
      Var("pSaldoContaDem", FormatarValorParentesesContabil(vars, fNatureza->AsInteger(), 1, valor(fSaldo)));
    }
    if (!imprime) continue;
    FCabecalho->Executar(FEmpresaAtual);
    if (FPularLinha && tipo == 1) FReport->RepPrintSection(secBranco);
    // Set on each printed line, for true and false alike, because the labels are shared by all
    // lines and bold would otherwise carry over to the next one.
    EstiloNegrito(FReport, {"pDescriContaDem", "pSaldoContaDem", "pSaldoContaDemAnt", "Pp1", "Pp2"},
                  (FInclLivroFol || FGrafico) && primeiroNivel);
    // A title-only line passes the rules like any other, then loses its amounts. This has to come
    // after the formatting, which fills them, and before the copy below, which would otherwise
    // bring an amount back into the right column.
    if (FUtil->SomenteTitulo(regra)) LimparLinha();
    // With one period the middle column is hidden, so its finished amount and mark move to the
    // right one, replacing the "0,00" set earlier: 1.234,56 in "pSaldoContaDem" prints from
    // "pSaldoContaDemAnt".
    if (!FInclPerAnt) {
      Var("pSaldoContaDemAnt", vars->GetValues("pSaldoContaDem"));
      Var("pP2", vars->GetValues("pP1"));
    }
    FReport->RepPrintSection(secLinha);
  }
  // Keeps the last line's amounts out of whatever prints after the loop.
  LimparLinha();
}

void TnDemonstracaoContabil::DoAfterSection(int secao) {
  if (secao != secCabecalho || !FCabecalho) return;
  if (!FGrafico)
    for (const char* n : {"Etiqueta12", "Etiqueta10"})
      if (TnpqLabel* l = FReport->LabelByName(n)) l->Visible = !FInclPerAnt;
  // The sections under the page header belong to the page just begun: the
  // foot block is tested before the first section of the body, not here
  // (a test here would end the page it opens, and the next page again).
  livros::TMarcaDurante cabecalho{FImprimindoCabecalho};
  FCabecalho->ImpressaoCabecalho();
  if (FInclPerAnt) FReport->RepPrintSection(secPeriodoAnterior);
}

// Runs ahead of each section and may end the page before it prints. The page-break test comes
// before the striping because FinalizarPagina resets the stripe colour, and the first line of the
// new page must start from that reset.
void TnDemonstracaoContabil::DoBeforeSection(int secao) {
  if (FImprimindoReconhecimento) return;
  if (FGrafico) {
    if (secao != secFechamento) VerificarQuebraGrafico(secao);
    if (secao == secLinha || secao == secBranco) {
      Nrwutilapp::ZebrarSection(FReport, secao, FCorZebra, true);
    } else if (secao == secEspacoAssinatura || secao == secTermo || secao == secDataTermo || secao == secAntesAssinaturas) {
      // The closing part is not striped: the blank section turns white as soon as one of these
      // sections is about to print.
      FCorZebra = clBranco;
      Nrwutilapp::ZebrarSection(FReport, secBranco, FCorZebra, true);
    }
  }
  if (FImprimeRecTodasFolhas && FCabecalho && secao != secFechamento && secao != secCabecalho && !FImprimindoCabecalho) {
    // Pairs of section number and quantity that describe the whole foot block. With 6 recognition
    // lines and no signatures it asks for room for 6 of section 13, 4 of section 9 and 2 of
    // section 15.
    std::vector<int> pares = {secTermo, FCabecalho->QtdLinhasTermo(), secBranco, 4, secDataTermo, 2};
    if (AssinaturasDevidas()) pares.insert(pares.end(), {secEspacoAssinatura, 1, secAntesAssinaturas, 1});
    // A block taller than a page is printed once, at the end, where it flows on.
    const bool cabeEmFolha = livros::ParesCabemEmFolhaVazia(FReport, pares);
    // The block must still fit once this section is printed.
    pares.insert(pares.end(), {secao, 1});
    // When the pending section would take the room the block needs, the block prints now, the page
    // ends, and the pending section falls on the next page. The guard object clears the flag even
    // if printing throws; left set, it would switch this handler off for the rest of the run.
    if (cabeEmFolha && !FReport->NativeCanPrintSection(pares)) {
      struct TFlag {
        bool& F;
        ~TFlag() { F = false; }
      } flag{FImprimindoReconhecimento};
      FImprimindoReconhecimento = true;
      FCabecalho->ImprimeReconhecimento(FModeloReconhec, secBranco, secTermo, secDataTermo, FDataFinalTexto, true, FGrafico,
                                        secFechamento, "MemoRec", "DataRec");
      if (AssinaturasDevidas()) ImprimirAssinaturas();
      FinalizarPagina();
    }
  }
}

// Ends the page when the room left is too short for what is coming. Tall bands are counted in
// unscaled lines by integer division plus one: height 32 asks for 3 lines and height 24 for 2. The
// signature space reserves three closing sections with it, and everything else two lines and two
// blanks.
void TnDemonstracaoContabil::VerificarQuebraGrafico(int secao) {
  std::vector<int> pares;
  if ((secao == secLinha || secao == secBranco) && FTamanhoBanda > 16) pares = {secLinha, FTamanhoBanda / 16 + 1};
  else if (secao == secEspacoAssinatura) pares = {secEspacoAssinatura, 1, secFechamento, 3};
  else pares = {secLinha, 2, secBranco, 2};
  if (!FReport->NativeCanPrintSection(pares)) FinalizarPagina();
}

// Closes the page with the closing section in the graphic layout, if it still fits, and starts the
// stripes over. A page already ended is left alone, so callers may ask twice without printing a
// second closing section.
void TnDemonstracaoContabil::FinalizarPagina() {
  if (FReport->CSLIsPageEnd()) return;
  if (FGrafico) {
    if (FReport->NativeCanPrintSection(secFechamento)) {
      // The old value is restored rather than false, because DoBeforeSection calls this with the
      // flag already set and relies on it staying set until its own guard ends.
      const bool antes = FImprimindoReconhecimento;
      FImprimindoReconhecimento = true;
      FReport->RepPrintSection(secFechamento);
      FImprimindoReconhecimento = antes;
    }
    FCorZebra = clZebra;
  }
  FReport->SetCSLIsPageEnd(true);
}

void TnDemonstracaoContabil::ImprimirAssinaturas() {
  demonstracoes::ImprimirAssinaturasEmpresa(*FControleAssinatura,
                                            EmpresaAssinatura(FCodigoEmpAnt, FNomeEmpAnt, FCursor.Dados.get()));
}

// Runs from the destructor, possibly while another exception is unwinding, so nothing may escape.
// The handlers go first: they capture this object, and a section printed later would call into it
// after its end. If a step throws, the remaining ones are skipped, but the smart pointers still
// free what they hold.
void TnDemonstracaoContabil::Finalizar() noexcept {
  try {
    FHandlers.Remover();
    // FTitulo still holds the text as read; the upper-case form went only into the variable, which
    // now gets a capitalised form of that text.
    if (FTituloAlterado) Var("pTituloRelDem", Nutil::CapitalizeCaption(AnsiLowerCase(TituloSemEspacamento(FTitulo))));
    if (FAlturas) RestaurarAlturaBanda(FReport, {secLinha, secBranco}, {secLinha, secBranco}, FGrafico);
    FLinhas = FAnteriores = nullptr;
    FCursor.Dados.reset();
    FControleAssinatura.reset();
    FProvedor.reset();
    FProvedorAnt.reset();
    FCabecalho.reset();
    FUtil.reset();
    FUtilAnt.reset();
    FNotas.reset();
  } catch (...) {
    // Clean-up never hides the error that ended the run.
  }
}

}  // namespace

// Entry point of the module. A run lives in a local object, so nothing of one print reaches the
// next; what the module itself keeps is the book-and-folio configuration and the state of the
// parameter screen.
class TnRptAccountingStatement : public TnrwBaseDll {
public:
  using TnrwBaseDll::TnrwBaseDll;

  std::string Versao() override { return "[versao: 1.1.111.0]"; }
  void ImprimirInterno() override {
    // The run borrows the configuration dataset from FConf, which outlives it as a member of the
    // module.
    TnDemonstracaoContabil d(Report, GetDMPower(), FConf.cdsConfLivroFolha.get());
    d.Executar();
  }
  void DepoisConfigurar(TWinControl* Control) override {
    TnrwBaseDll::DepoisConfigurar(Control);
    FConf.DepoisConfigurar(Report->GetParams(), Control);
  }
  void DoParamChange(TObject*, TnpqParamItem* Param) override {
    demonstracoes::DoParamChange(TDemonstracao::AccountingStatement, Report->GetParams(), FOldCodEmpAtiva, FConf.FAction,
                                 Param);
  }
  void DoParamEnter(TObject*, TnpqParamItem*) override {}
  void DoParamExit(TObject*, TnpqParamItem*) override {}

private:
  catalogo::TConfLivroFolha FConf;
  // Kept between calls because DoParamChange is handed it anew at each parameter change, together
  // with FConf.FAction.
  std::string FOldCodEmpAtiva;
};

NRW_MAIN_BLOCK(TnRptAccountingStatement)
