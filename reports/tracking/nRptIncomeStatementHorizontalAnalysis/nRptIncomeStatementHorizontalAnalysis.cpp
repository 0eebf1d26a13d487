// Income statement analysis: for each company (or company and branch) the
// lines of the company's statement model with their amount in each of the
// three period columns and the percentage of each column (horizontal:
// against the first column; vertical: against the line "pContaDRE"), in the
// statement's order. Amounts contrary to the line's nature print in
// parentheses. The lines come from the statement provider, one run per
// period column, each over that column's months only.
#include <memory>
#include <string>

#include "frame/nrwBaseDllReg.h"
#include "host/core/nutil.h"
#include "host/core/rtl.h"
#include "host/data/nutildb.h"
#include "host/ledger/nutildemonstcontabil.h"
#include "host/ledger/zhsfuncoes.h"
#include "host/providers/dmpowerparam.h"
#include "host/report/baseanalisedll.h"
#include "host/report/cabecalho.h"
#include "host/report/larguras.h"
#include "host/report/nrwutilapp.h"
#include "host/report/progresso.h"
#include "reports/common/catalogue/bookfolio.h"
#include "reports/common/statements/frame.h"
#include "reports/common/tracking/analysis_setup.h"

using namespace nrw;

// Gathers each company's statement into one row per account, with the period columns side by side,
// then prints it in statement order. ImprimirInterno looks up the cursor fields, opens the company
// rows, calls Preparar and then ImprimirLinhaEmpresa for each row, which loads, totals, sizes,
// prints and closes. Loading and printing share CursorDeDados under different indexes, so each
// step sets the index it needs. The section handlers run around the printing: DoBeforeSection
// tests the room left and may close the page through CompletarPagina, with FCompletando stopping
// that from recurring. Liberar undoes the run's changes on each way out.
class TnRptIncomeStatementHorizontalAnalysis : public TnrwBaseAnaliseDll {
public:
  using TnrwBaseAnaliseDll::TnrwBaseAnaliseDll;
  // A run has normally released its objects already; the second call finds null pointers and a
  // cleared title flag, so those steps do nothing again.
  ~TnRptIncomeStatementHorizontalAnalysis() override { Liberar(); }

  std::string Versao() override { return "[versao: 1.1.22.0]"; }
  void ImprimirInterno() override;
  void DoParamChange(TObject*, TnpqParamItem* Param) override {
    analise::DoParamChange(analise::TFormAnalise::Resultado, this, FOldCodEmpAtiva, FConf.FAction, Param);
  }
  void DoParamExit(TObject*, TnpqParamItem* Param) override { analise::DoParamExit(this, Param); }
  void DepoisConfigurar(TWinControl* Control) override {
    TnrwBaseAnaliseDll::DepoisConfigurar(Control);
    FConf.DepoisConfigurar(Report->GetParams(), Control);
    analise::ConfigurarFormResultado(this);
  }
  void CriarCursorDeDados(TnClientDataSet* cursor) override;

private:
  void Preparar();
  void ImprimirLinhaEmpresa(int linha);
  bool LinhaImprimivel();
  void AjustarColunasValor();
  void ImprimirCursor();
  void FecharLinhaEmpresa();
  void Liberar() noexcept;

  // Column k is spread over numbered variables: for k = 2 the amount goes to "C2" and its bracket
  // to "p2", while ImprimirPercentual uses "D2" and "q2". The nature n decides whether the figure
  // counts as contrary, so the sign of v alone does not settle the parentheses.
  void ImprimirValor(int n, int k, double v) {
    analise::EscreverValor(Report->GetParams(), "C" + IntToStr(k), "p" + IntToStr(k), v,
                           demonstracoes::ContrarioNatureza(v, n));
  }
  void ImprimirPercentual(int n, int k, double v) {
    analise::EscreverValor(Report->GetParams(), "D" + IntToStr(k), "q" + IntToStr(k), v,
                           demonstracoes::ContrarioNatureza(v, n));
    // This comes after the normal write because it replaces what was just put in the same two
    // variables when column k has no base to divide by.
    if (PercentualSemBase(k)) analise::EscreverSemValor(Report->GetParams(), "D" + IntToStr(k), "q" + IntToStr(k));
  }
  void AplicarEstiloLinha(int estilo);
  void LimparVariaveisLinha();
  void VerificarEspacoPagina(int secao);
  void CompletarPagina();
  void PreencherComBrancos();
  void DoBeforeSection(int secao);
  void DoAfterSection(int secao);
  void Par(const std::string& n, const std::string& v) { Report->GetParams()->SetValues(n, v); }

  catalogo::TConfLivroFolha FConf;
  std::string FOldCodEmpAtiva;

  // parameters
  std::string FImpReconhecimento, FCodigoEmpresa, FCodigoEstab;
  bool FInclLivroFol = false, FCadaFilial = false, FImpSintetica = false, FPularLinha = false, FIncluirLogo = false;
  // A band of 16 is the neutral height: Preparar applies no height change for it, and
  // VerificarEspacoPagina then uses its general room test.
  int FTamanhoBanda = 16, FNumeroLivro = 1, FNumeroFolha = 1;

  // objects of the run
  demonstracoes::TnHandlersDemonstracao FHandlers{&Report};
  demonstracoes::TCursorEmpresas FEmpresas;
  std::unique_ptr<TnFraProgresso> FProgresso;
  std::unique_ptr<TnUtilDemonstContabil> FUtil;
  std::unique_ptr<TnCabecalhoRelatorio> FCabecalho;
  std::unique_ptr<TColunasValor> FColunasValor;  // the amount columns, from the definition's geometry
  std::unique_ptr<TnDMPowerParam> FProvedor;
  // Must not be used once FProvedor is reset, which is why Liberar clears it and the field
  // pointers beside it.
  TnClientDataSet* cdsDRE = nullptr;  // the provider's result (owned by it)
  TColor FCorZebra = clZebra;
  bool FTituloAlterado = false;
  bool FCompletando = false;  // filling the page: no room test closes it again

  // provider fields
  TField *dConta = nullptr, *dMov = nullptr, *dClassifDre = nullptr, *dClassif = nullptr, *dDescr = nullptr,
         *dTipoClassif = nullptr, *dNatureza = nullptr, *dSaldo = nullptr, *dImprimir = nullptr, *dRegime = nullptr;
  // cursor fields
  TField *cConta = nullptr, *cRegime = nullptr, *cMov = nullptr, *cDescr = nullptr, *cTipoClassif = nullptr,
         *cClassifDre = nullptr, *cClassif = nullptr, *cImprimir = nullptr, *cNatureza = nullptr;

  // state
  std::string FContaDREAnterior;
  std::string FEmpresaAnterior;
  // Restarted by ImprimirCursor for each company row and set at its first printed line;
  // FecharLinhaEmpresa reads it to give no acknowledgement to a company without lines.
  bool FImprimiu = false;
};

// Describes the account part of a cursor row; the column amounts and percentages are reached
// through the base's column methods. The names must match the lookups in ImprimirInterno and the
// index lists in ImprimirLinhaEmpresa and ImprimirCursor.
void TnRptIncomeStatementHorizontalAnalysis::CriarCursorDeDados(TnClientDataSet* cursor) {
  TFieldDefs& d = cursor->FieldDefs();
  d.Add("ContaDRE", ftFloat);
  d.Add("ImpDRERegime", ftSmallint);
  d.Add("Movimento", ftSmallint);
  d.Add("DESCRCONTADRE", ftString, 50);
  d.Add("TipoClassifDRE", ftSmallint);
  d.Add("ClassifContaDRE", ftString, 30);
  d.Add("ClassifConta", ftString, 30);
  d.Add("ImprimirContaDRE", ftSmallint);
  d.Add("NaturezaContaDRE", ftSmallint);
}

// ---- line and page routines -------------------------------------------------

void TnRptIncomeStatementHorizontalAnalysis::AplicarEstiloLinha(int estilo) {
  // The style replaces the label's whole style, so passing 0 takes off the bold left by a
  // first-level line. A label the definition does not have is passed over.
  auto estilizar = [&](const std::string& nome) {
    if (TnpqLabel* l = Report->LabelByName(nome)) l->Font.Style = estilo;
  };
  estilizar("pDescriContaDRE");
  for (int k = 1; k <= kColunas; ++k)
    for (const char* v : {"C", "D", "p", "q"}) estilizar(v + IntToStr(k));
}

// The variables keep their text from one printed line to the next. Without this a title line,
// which writes no amounts, would show the figures of the line before it.
void TnRptIncomeStatementHorizontalAnalysis::LimparVariaveisLinha() {
  for (int k = 1; k <= kColunas; ++k)
    for (const char* v : {"C", "D", "p", "q"}) Par(v + IntToStr(k), "");
}

// Fills the page, prints the closing section if it still fits and marks the page as ended, so that
// what prints next starts another. The flag goes up before the blank lines because each of them
// passes through DoBeforeSection and its room test, which would otherwise call this method again.
void TnRptIncomeStatementHorizontalAnalysis::CompletarPagina() {
  if (Report->CSLIsPageEnd() || FCompletando) return;
  FCompletando = true;
  PreencherComBrancos();
  if (Report->NativeCanPrintSection(17)) RepPrintSection(17);
  FCorZebra = clZebra;
  Report->SetCSLIsPageEnd(true);
  FCompletando = false;
}

// Blank lines while two lines and two blank lines still fit on this page.
void TnRptIncomeStatementHorizontalAnalysis::PreencherComBrancos() {
  // The page count is taken first so the loop can tell when printing a blank line has itself moved
  // to another page; it stops there instead of filling that one too.
  const int pagina = Report->PageCount();
  while (Report->NativeCanPrintSection(std::vector<int>{8, 2, 9, 2})) {
    RepPrintSection(9);
    if (Report->PageCount() != pagina || Report->CSLIsPageEnd()) break;
  }
}

// The list holds pairs of section and count, and the page is closed when they do not all fit. With
// a band of 40, a line needs room for 40 / 16 + 1 = 3 of section 8. Section 10 needs room for
// itself and three of section 17, and other cases for two lines and two blank lines.
void TnRptIncomeStatementHorizontalAnalysis::VerificarEspacoPagina(int secao) {
  std::vector<int> pares;
  if ((secao == 8 || secao == 9) && FTamanhoBanda > 16)
    pares = {8, FTamanhoBanda / 16 + 1};
  else if (secao == 10)
    pares = {10, 1, 17, 3};
  else
    pares = {8, 2, 9, 2};
  if (!Report->NativeCanPrintSection(pares)) CompletarPagina();
}

void TnRptIncomeStatementHorizontalAnalysis::DoBeforeSection(int secao) {
  // The period headings are written before each section, so a header section that opens a page
  // finds them filled in.
  for (int k = 1; k <= kColunas; ++k) Par("E" + IntToStr(k), PegarDescricaoColuna(k));
  // The page header and its header sections open a page: no room test there.
  if (secao != 17 && secao != 1 && secao != 11 && secao != 12) VerificarEspacoPagina(secao);
  if (secao == 8 || secao == 9) {
    Nrwutilapp::ZebrarSection(Report, secao, FCorZebra, true);
  } else if (secao == 10 || secao == 13 || secao == 15 || secao == 16) {
    // These sections are not striped themselves: the colour goes back to white and it is section
    // 9, the blank line, that receives it.
    FCorZebra = clBranco;
    Nrwutilapp::ZebrarSection(Report, 9, FCorZebra, true);
  }
}

void TnRptIncomeStatementHorizontalAnalysis::DoAfterSection(int secao) {
  if (secao == 1 && FCabecalho) FCabecalho->ImpressaoCabecalho();
}

// ---- run ----------------------------------------------------------------------

void TnRptIncomeStatementHorizontalAnalysis::Preparar() {
  TnpqPowerParam* p = Report->GetParams();
  FCorZebra = clZebra;
  Report->MsgConfigurar({"Mensagem"});
  FHandlers.InstalarDepois([this](int s) { DoAfterSection(s); });
  // Raised before the title is changed, so that Liberar puts the title back even if a later step
  // of the preparation throws.
  FTituloAlterado = true;
  Par("pTituloRelDRE", AnsiUpperCase(RepParam("pTituloRelDRE")));
  demonstracoes::PreencherUsuarioEMoeda(Report, StrToIntDef(Trim(RepParam("pCodigoMoeda")), 0));
  // Strict flags of the header: a text that is not a number names its parameter.
  FIncluirLogo = InteiroEstrito(p, "pIncluirLogo") == 1;
  const bool livro = InteiroEstrito(p, "pInclLivroFol") == 1;
  const bool frenteVerso = InteiroEstrito(p, "pFrenteVerso") == 1;
  FImpSintetica = InteiroEstrito(p, "pImpSintetica") == 1;
  FNumeroLivro = StrToIntDef(Trim(RepParam("pNumeroLivro")), 1);
  FNumeroFolha = StrToIntDef(Trim(RepParam("pNumeroFolha")), 1);
  FCabecalho = std::make_unique<TnCabecalhoRelatorio>(
      Report, FIncluirLogo, livro, StrToIntDef(Trim(RepParam("pImpressaoIndividual")), 1) == 1, frenteVerso,
      StrToIntDef(Trim(RepParam("pImpFolhaInicial")), 1) == 1, VarArrayOf({11, 11, 12}), -1, FNumeroFolha,
      FNumeroLivro, "", "", FCadaFilial);
  FTamanhoBanda = StrToIntDef(Trim(RepParam("pTamanhoBanda")), 16);
  demonstracoes::AplicarAlturaBanda(Report, RepParam("ReportFor") == "1" && FTamanhoBanda != 16, FTamanhoBanda,
                                    {8, 9}, {8, 9}, true);
  // Outside "ReportFor" 1 the band height was not applied above, so the room test must not count
  // with the larger figure either.
  if (!(RepParam("ReportFor") == "1")) FTamanhoBanda = 16;
  demonstracoes::AvisarFiltrosAtivos(Report, DataFinal, RepParam("pFiltroOrigemLcto"));
  FPularLinha = RepParam("pPularLinha") == "1";
  FProvedor.reset(Nutilform::CriarDMNovo("TnCtbDPGerarSaldoDRECtb"));
  auto item = [&](const char* n, const std::string& v) { FProvedor->Param(n)->SetValue(v); };
  // Company and branch start blank here; ImprimirLinhaEmpresa fills them in for each row before it
  // runs the provider.
  item("pCodigoEmpresa", "");
  item("pCodigoEstabInclusion", "");
  item("pReferReport", Report->HandleText());
  item("pTipoProcesso", "1");
  item("pCodigoIdioma", RepParam("pCodigoIdioma"));
  item("pCodigoMoeda", RepParam("pCodigoMoeda"));
  item("pIgnorarSaldoAnt", "1");
  item("pFiltroOrigemLcto", Trim(RepParam("pFiltroOrigemLcto")));
  cdsDRE = FProvedor->FindComponent("cdsDRE");
  FProgresso->ConfigurarProgressoTotal(0, FEmpresas.Dados->RecordCount());
}

// Tells whether a provider row goes into the cursor: the balance and regime tests must pass and
// the account must differ from the row before. The account is remembered before the tests, so a
// refused row also counts as the previous one. The comparison sees adjacent rows only and relies
// on equal accounts coming together.
bool TnRptIncomeStatementHorizontalAnalysis::LinhaImprimivel() {
  const std::string conta = dConta->AsString();
  const bool repetida = conta == FContaDREAnterior;
  FContaDREAnterior = conta;
  return FUtil->PossoImprimirPeloSaldo(dImprimir->AsInteger(), dSaldo->AsFloat(), dMov->AsFloat()) &&
         FUtil->PossoImprimirPeloRegime(dRegime->IsNull() ? 0 : dRegime->AsInteger()) && !repetida;
}

// Handles one row of the company cursor from loading to the closing of its page. The order
// matters: all columns must be loaded before the totals, the widths need the finished amounts, and
// the printing needs both.
void TnRptIncomeStatementHorizontalAnalysis::ImprimirLinhaEmpresa(int linha) {
  TnClientDataSet* c = CursorDeDados;
  const int empresa = FEmpresas.Campo(FEmpresas.ixCodigoEmpresa)->AsInteger();
  const std::string codigo = IntToStr(empresa);
  FProgresso->SetProgressoTotal(linha + 1,
                                "Empresa: " + codigo + " - " + FEmpresas.Campo(FEmpresas.ixNomeEmpresa)->AsString());
  std::string estab;
  bool novaEmpresa = false;
  if (!analise::IniciarLinhaEmpresa(Report, FEmpresas,
                                    {FCadaFilial, FInclLivroFol, FIncluirLogo, FNumeroLivro, FNumeroFolha, FCodigoEstab},
                                    FCabecalho.get(), FEmpresaAnterior, estab, novaEmpresa))
    return;
  FProvedor->Param("pCodigoEstabInclusion")->SetValue(estab);
  // Further branches of the same company keep the regime already loaded.
  if (novaEmpresa) FUtil->CarregarRegimeEmpresa(empresa, DataInicial, Variant());
  FProvedor->Param("pCodigoEmpresa")->SetValue(codigo);
  // FindKey below searches by this index. It is set again for each row because ImprimirCursor
  // leaves the cursor in statement order.
  c->SetIndexFieldNames("ContaDRE");
  c->EmptyDataSet();
  TDateTime d = DataInicial;
  int k = 0;
  // Each pass loads one column. With a start of 1 January, three months per column and an end of
  // 30 September, the runs cover January to March, April to June and July to September; d then
  // stands at 1 October and the loop ends. The step must be at least one month for d to advance.
  while (DataFinal > d) {
    ++k;
    FProvedor->Param("pDataInicial")->SetAsString(DateToStr(d));
    FProvedor->Param("pDataFinal")->SetAsString(DateToStr(EndOfTheMonth(IncMonth(d, MesesPorColuna - 1))));
    FProvedor->Executar();
    d = IncMonth(d, MesesPorColuna);
    // A line is never dropped for equalling the last line of the run before.
    FContaDREAnterior.clear();
    if (!dConta) {
      dConta = cdsDRE->FieldByName("ContaDRE");
      dMov = cdsDRE->FieldByName("Movimento");
      dClassifDre = cdsDRE->FieldByName("CLassifContaDRE");
      dClassif = cdsDRE->FieldByName("CLassifConta");
      dDescr = cdsDRE->FieldByName("DescrContaDRE");
      dTipoClassif = cdsDRE->FieldByName("TipoClassifDRE");
      dNatureza = cdsDRE->FieldByName("NaturezaContaDRE");
      dSaldo = cdsDRE->FieldByName("SaldoAtual");
      dImprimir = cdsDRE->FieldByName("ImprimirContaDRE");
      dRegime = cdsDRE->FieldByName("IMPCONTADREREGIME");
    }
    const int total = cdsDRE->RecordCount();
    // The column number has already moved on, so a period without rows leaves its own column empty
    // and the later ones stay in place.
    if (total == 0) continue;
    FProgresso->ConfigurarProgressoParcial(0, total);
    int n = 0;
    for (cdsDRE->First(); !cdsDRE->Eof(); cdsDRE->Next()) {
      ++n;
      FProgresso->SetProgressoParcial(n, " Processando registro " + IntToStr(n) + " de " + IntToStr(total));
      if (!LinhaImprimivel()) continue;
      // An account met in an earlier column gets its new amount on the same row. Its description,
      // nature and classification stay those of the first column that brought it.
      if (c->FindKey({Variant(dConta->AsFloat())})) {
        c->Edit();
      } else {
        c->Append();
        cConta->SetAsFloat(dConta->AsFloat());
        cNatureza->SetAsInteger(dNatureza->AsInteger());
        cRegime->SetAsInteger(dRegime->IsNull() ? 0 : dRegime->AsInteger());
        cMov->SetAsInteger(dMov->AsInteger());
        cClassifDre->SetAsString(dClassifDre->AsString());
        cClassif->SetAsString(dClassif->AsString());
        cImprimir->SetAsInteger(dImprimir->AsInteger());
        cDescr->SetAsString(dDescr->AsString());
        cTipoClassif->SetAsInteger(dTipoClassif->AsInteger());
      }
      SomarValorColuna(k, dSaldo->AsFloat());
      c->Post();
    }
  }
  // Runs after the last column, since a percentage may depend on any of them. A blank or
  // non-numeric "pContaDRE" is passed as 0.
  TotalizarAnalise(StrToIntDef(Trim(RepParam("pContaDRE")), 0), "ContaDRE");
  FEmpresaAnterior = codigo;
  AjustarColunasValor();
  ImprimirCursor();
  FecharLinhaEmpresa();
}

// The period's amount columns hold the widest amount the company prints,
// negative and in bold as a first-level line prints it: as defined for
// ordinary amounts, widened toward the left when a figure needs more (the
// percentages and the period headings move with them, the description
// gives the room). Each company starts from the definition's columns.
void TnRptIncomeStatementHorizontalAnalysis::AjustarColunasValor() {
  // Built once per run, on the first company, and reused afterwards; Liberar applies an empty list
  // before discarding it.
  if (!FColunasValor) {
    std::vector<std::vector<std::string>> colunas;
    std::vector<std::string> deslocados;
    for (int k = 1; k <= kColunas; ++k) {
      colunas.push_back({"TitValor" + IntToStr(k), "C" + IntToStr(k)});
      for (const char* n : {"TitE", "TitPerc", "p", "D", "q"}) deslocados.push_back(n + IntToStr(k));
    }
    FColunasValor = std::make_unique<TColunasValor>(Report, colunas, deslocados,
                                                    std::vector<std::string>{"EtqDescr", "pDescriContaDRE"});
  }
  const TnpqLabel* valor = Report->LabelByName("C1");
  if (!valor) return;
  TnClientDataSet* c = CursorDeDados;
  TDigitosMaximos digitos;
  // The scan for the widest amount moves through the whole cursor, so the position is saved and
  // put back.
  c->SetSavePoint();
  for (c->First(); !c->Eof(); c->Next())
    for (int k = 1; k <= kColunas; ++k) digitos.Incluir(PegarValorColuna(k));
  c->RestoreSavePoint();
  // The closing bracket has a label of its own.
  std::string texto = TextoMaisLargo("##,###,##0.00;(##,###,##0.00)", digitos.Digitos());
  // Drops the final ")" from the sample text, as that character prints in the label "p" plus the
  // column number and must not widen the amount column.
  texto.pop_back();
  TnpqFont negrito = valor->Font;
  negrito.Style |= fsBold;
  const int largura = LarguraEmColunas(texto, negrito);
  std::vector<int> extras;
  // The helper counts columns from 0 while the variables count from 1, so index 0 is the column of
  // "C1". The difference is negative where the column is already wider than the text.
  for (int k = 0; k < kColunas; ++k) extras.push_back(largura - FColunasValor->Largura(std::size_t(k)));
  FColunasValor->Aplicar(extras);
}

// Prints the loaded rows in statement order. The header object is run inside the loop, after the
// skip test, so a company whose rows are all skipped does not reach it.
void TnRptIncomeStatementHorizontalAnalysis::ImprimirCursor() {
  TnClientDataSet* c = CursorDeDados;
  FImprimiu = false;
  c->SetIndexFieldNames("ClassifContaDRE;TipoClassifDRE;CLassifConta;DescrContaDRE;ContaDRE");
  const int total = c->RecordCount();
  FProgresso->ConfigurarProgressoParcial(0, total);
  int n = 0;
  const int empresa = FEmpresas.Campo(FEmpresas.ixCodigoEmpresa)->AsInteger();
  for (c->First(); !c->Eof(); c->Next()) {
    ++n;
    FProgresso->SetProgressoParcial(n, "Imprimindo registro " + IntToStr(n) + " de " + IntToStr(total));
    const int tipo = cTipoClassif->AsInteger();
    // With "pImpSintetica" on, rows of type 2 are left out of the print only; they were in the
    // cursor when the totals and column widths were worked out.
    if (FImpSintetica && tipo == 2) continue;
    const std::string classif = cClassifDre->AsString();
    const bool primeiroNivel = Zhsfuncoes_u::QtdNiveis(classif) == 1;
    std::string descr = cDescr->AsString();
    if (FInclLivroFol && primeiroNivel) descr = Nrwutilapp::PorEspacosEntreLetras(descr);
    // The classification is not printed but its length indents the description: "1.01" gives 4 + 5
    // = 9 spaces, so deeper levels stand further right.
    Par("pDescriContaDRE", std::string(Utf8Length(classif), ' ') + "     " + descr);
    LimparVariaveisLinha();
    const int natureza = cNatureza->AsInteger();
    // A title line prints without amounts.
    for (int k = 1; k <= kColunas && !FUtil->SomenteTitulo(cImprimir->AsInteger()); ++k) {
      ImprimirValor(natureza, k, PegarValorColuna(k));
      ImprimirPercentual(natureza, k, PegarPercentualColuna(k));
    }
    FImprimiu = true;
    FCabecalho->Executar(empresa);
    if (FPularLinha && tipo == 1) RepPrintSection(9);
    // Set for each line, in both cases, because the labels keep the style of the line before.
    AplicarEstiloLinha(primeiroNivel ? fsBold : 0);
    RepPrintSection(8);
  }
}

// Looks one row ahead to learn whether the company or branch changes, then returns to the current
// row, since the caller's loop does its own Next. The acknowledgement waits for the last row of a
// company and branch. At the end of the cursor the comparison is skipped, as there is no next row
// to read.
void TnRptIncomeStatementHorizontalAnalysis::FecharLinhaEmpresa() {
  TnClientDataSet* e = FEmpresas.Dados.get();
  const std::string empresa = FEmpresas.Campo(FEmpresas.ixCodigoEmpresa)->AsString();
  const std::string estab = FEmpresas.Campo(FEmpresas.ixCodigoEstab)->AsString();
  e->SetSavePoint();
  e->Next();
  const bool ultima = e->Eof();
  const bool outra = ultima || FEmpresas.Campo(FEmpresas.ixCodigoEmpresa)->AsString() != empresa ||
                     FEmpresas.Campo(FEmpresas.ixCodigoEstab)->AsString() != estab;
  e->RestoreSavePoint();
  if (FImprimiu && outra)
    FCabecalho->ImprimeReconhecimento(FImpReconhecimento, 9, 13, 15, DateToStr(DataFinal), true, true, 17, "MemoRec",
                                      "DataRec");
  // Every row closes its page: blank lines while two more fit, then the closing line.
  if (Report->PageCount() > 0 && !Report->CSLIsPageEnd()) {
    // Keeps the room test from closing the page while the blank lines print. It can be lowered
    // before section 17, which DoBeforeSection exempts from that test.
    FCompletando = true;
    PreencherComBrancos();
    FCompletando = false;
    RepPrintSection(17);
    FCorZebra = clZebra;
    Report->SetCSLIsPageEnd(true);
  }
}

// Puts back the title, column widths, handlers and band height, and frees the run's objects. It
// swallows exceptions because it also runs from the destructor and while ImprimirInterno is
// passing on another error, which must reach the caller unchanged.
void TnRptIncomeStatementHorizontalAnalysis::Liberar() noexcept {
  try {
    if (FTituloAlterado) {
      // The title is rebuilt, not restored from a copy: letter spacing is removed, the text
      // lowered and then capitalised again.
      Par("pTituloRelDRE",
          Nutil::CapitalizeCaption(AnsiLowerCase(Nrwutilapp::TiraEspacosEntreLetras(RepParam("pTituloRelDRE")))));
      FTituloAlterado = false;
    }
    FEmpresas.Dados.reset();
    // The definition's columns back, for a print again from the form.
    if (FColunasValor) FColunasValor->Aplicar({});
    FColunasValor.reset();
    FProgresso.reset();
    // Pointers into the provider are cleared before the provider is freed. A null dConta is also
    // what makes the next run look the fields up again.
    cdsDRE = nullptr;
    // The provider's fields go with it: a second run reads its own.
    dConta = dMov = dClassifDre = dClassif = dDescr = dTipoClassif = dNatureza = dSaldo = dImprimir = dRegime = nullptr;
    FProvedor.reset();
    FCabecalho.reset();
    FUtil.reset();
    FHandlers.Remover();
    demonstracoes::RestaurarAlturaBanda(Report, {8, 9}, {8, 9}, true);
  } catch (...) {
  }
}

void TnRptIncomeStatementHorizontalAnalysis::ImprimirInterno() {
  // The base part goes first; the cursor and its fields are taken only after it returns.
  TnrwBaseAnaliseDll::ImprimirInterno();
  TnClientDataSet* c = CursorDeDados;
  c->SetIndexFieldNames("ContaDRE");
  cConta = c->FieldByName("ContaDRE");
  cRegime = c->FieldByName("ImpDRERegime");
  cMov = c->FieldByName("Movimento");
  cDescr = c->FieldByName("DESCRCONTADRE");
  cTipoClassif = c->FieldByName("TipoClassifDRE");
  cClassifDre = c->FieldByName("ClassifContaDRE");
  cClassif = c->FieldByName("ClassifConta");
  cImprimir = c->FieldByName("ImprimirContaDRE");
  cNatureza = c->FieldByName("NaturezaContaDRE");
  try {
    FProgresso = std::make_unique<TnFraProgresso>();
    FProgresso->MostrarMultiplo(Report);
    FUtil = std::make_unique<TnUtilDemonstContabil>();
    analise::DefinirTipoAnalise(this);
    FImpReconhecimento = RepParam("pImpReconhecimento");
    FInclLivroFol = StrToIntDef(Trim(RepParam("pInclLivroFol")), 1) == 1;
    // Must be known before the company cursor is opened and before Preparar builds the header, as
    // both take it.
    FCadaFilial = StrToIntDef(Trim(RepParam("pImpRelCadaFilial")), 0) == 1;
    analise::DefinirPeriodo(this);
    Par("pTipoMovim", "Demonstração " + GetLabelPeriodo() + " " + GetLabelTipoAnalise());
    FHandlers.InstalarAntes([this](int s) { DoBeforeSection(s); });
    FCodigoEmpresa = Trim(RepParam("pCodigoEmpresa"));
    FCodigoEstab = Trim(RepParam("pCodigoEstab"));
    FEmpresas = demonstracoes::AbrirCursorEmpresas(FCadaFilial, FConf.cdsConfLivroFolha.get(), FCodigoEmpresa,
                                                   FCodigoEstab);
    // With no company to print, the run ends before Preparar, which already needs the row count of
    // this cursor.
    if (!FEmpresas.Dados || FEmpresas.Dados->IsEmpty()) {
      Liberar();
      return;
    }
    Preparar();
    int linha = 0;
    for (FEmpresas.Dados->First(); !FEmpresas.Dados->Eof(); FEmpresas.Dados->Next()) ImprimirLinhaEmpresa(linha++);
  } catch (...) {
    // Cleans up first and then passes the same exception on, so a failed run leaves no handler of
    // this object installed.
    Liberar();
    throw;
  }
  Liberar();
}

NRW_MAIN_BLOCK(TnRptIncomeStatementHorizontalAnalysis)
