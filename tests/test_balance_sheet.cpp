// The routines the balance sheets share: amount text with its separate
// closing parenthesis, explanatory-note references per company, the filter of
// the asset and liability groups of a company's chart, and the zeroing of the
// synthetic rows before a re-total. Run on a small fixture database.
#include <gtest/gtest.h>

#include "host/core/exception.h"
#include "host/core/rtl.h"
#include "host/data/nutildb.h"
#include "reports/common/balance_sheets/amounts.h"
#include "reports/common/balance_sheets/page_events.h"
#include "tests/test_support.h"

using namespace nrw;
using namespace nrwtest;
using namespace nrw::balanco;

namespace {

// ---- amount text ----

TEST(BalanceSheetAmounts, FormatarValorWritesTheClosingParenthesisApart) {
  struct Caso {
    double Valor;
    const char* Texto;
    // FormatarValor hands this part to the parameter item instead of returning it, so the report
    // can place the closing parenthesis apart from the digits.
    const char* Parenteses;
  };
  // The sign is judged after rounding to two decimals: -0.006 becomes 0,01 and keeps its
  // parenthesis, while -0.004 becomes 0,00 and loses it.
  const Caso casos[] = {
      {-1234.5, "(1.234,50", ")"},
      {1234.5, "1.234,50", ""},
      {0, "0,00", ""},
      {12345678.9, "12.345.678,90", ""},
      {-0.5, "(0,50", ")"},
      {-0.006, "(0,01", ")"},
      // Rounds to zero: a plain zero, never "(0,00)".
      {-0.004, "0,00", ""},
  };
  TnpqPowerParam params;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.Valor);
    // Starting from a leftover value shows that a positive or zero amount really empties the item.
    // Without that, a report would print the parenthesis of an earlier negative amount.
    params.SetValues("pParDir", "stale");   // every call sets or clears the item
    EXPECT_EQ(FormatarValor(c.Valor, params.Param("pParDir")), c.Texto);
    EXPECT_EQ(params.GetValues("pParDir"), c.Parenteses);
  }
  // The parameter item is optional. With a null pointer the text still comes back without its
  // closing parenthesis, so such a caller has to supply it.
  EXPECT_EQ(FormatarValor(-2, nullptr), "(2,00");
}

// ---- fixture database ----

const char* kNotasEGrupos = R"SQL(
insert into RELACNOTAEXPLINDICEPLESPEC (CODIGOEMPRESA, SEQUENCIA, CONTACTB, SEQINDICE) values
  (1, 1, 10, 7),
  (1, 1, 10, 3),
  (1, 2, 11, 4),
  (1, 5, 10, 9),
  (2, 1, 10, 1);
insert into CFGPLANOESPEC (CODIGOEMPRESA, TIPOGRUPO1, TIPOGRUPO2, TIPOGRUPO3, TIPOGRUPO4) values
  (1, 1, 2, 3, null),
  (2, 3, 3, 3, 3),
  (4, 2, null, 3, 1);
insert into STATUSEXERCSOCIALCTB (CODIGOEMPRESA, DATAINICIAL, DATAFINAL, SITUACAO) values
  (1, '2024-01-01', '2024-12-31', 4),
  (1, '2025-01-01', null, 4),
  (2, '2024-01-01', '2024-12-31', 1);
insert into LCTOCTB (CODIGOEMPRESA, CHAVELCTOCTB, DATALCTOCTB, CODIGOORIGLCTOCTB, VALORLCTOCTB) values
  (1, 1, '2024-12-15', 'AA', 10),
  (1, 2, '2024-11-15', 'LM', 10),
  (1, 3, '2025-01-10', 'LM', 10),
  (2, 1, '2024-12-10', 'AA', 10);
)SQL";

// The database is built once for the suite and shared by its tests, so a test that changed rows
// would alter what later tests read. gtest creates a new fixture object per test, which is why the
// directory and the connection are static.
class BalanceSheetShared : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    Dir = new TempDir();
    // release() hands ownership to the static raw pointer, and TearDownTestSuite deletes it. The
    // schema has to exist before the two scripts insert their rows.
    Conn = CreateSchemaDb(*Dir / "fixture.sqlite").release();
    Conn->ExecuteScript(kDuasEmpresas);
    Conn->ExecuteScript(kNotasEGrupos);
  }
  static void TearDownTestSuite() {
    // The connection goes first because its database file lives inside the directory.
    delete Conn;
    delete Dir;
  }
  // The routines under test take no connection argument and find it through nDMConexao. It is
  // cleared after each test so that no pointer remains to a connection that is deleted at the end
  // of the suite.
  void SetUp() override { nDMConexao::SetConnection(Conn); }
  void TearDown() override { nDMConexao::SetConnection(nullptr); }

  static TempDir* Dir;
  static TnConnection* Conn;
};
TempDir* BalanceSheetShared::Dir = nullptr;
TnConnection* BalanceSheetShared::Conn = nullptr;

// ---- note references ----

TEST_F(BalanceSheetShared, NotesAreAppendedInOrderPerCompany) {
  // The interval "1-2" selects on SEQUENCIA, and the references come out by SEQINDICE. Account 10
  // was inserted with 7 before 3 but reads (3)(7).
  TnNotasExplicativas notas;
  notas.CarregarIndicesNotas(1, "1-2");
  // A fatal check, because the table is dereferenced further down.
  ASSERT_NE(notas.Tabela(), nullptr);
  EXPECT_EQ(notas.DescricaoComNotas("Caixa", 10), "Caixa (3)(7)");   // sequence 5 left out
  EXPECT_EQ(notas.DescricaoComNotas("Bancos", 11), "Bancos (4)");
  EXPECT_EQ(notas.DescricaoComNotas("Estoques", 12), "Estoques");
  // The range is cancelled after each description.
  EXPECT_EQ(notas.Tabela()->RecordCount(), 3);

  // The next company runs the same query again.
  notas.CarregarIndicesNotas(2, "1-2");
  // Company 2 has a single reference, for account 10. Account 11 loses the (4) it had for company
  // 1, so nothing survives from the earlier load.
  EXPECT_EQ(notas.DescricaoComNotas("Caixa", 10), "Caixa (1)");
  EXPECT_EQ(notas.DescricaoComNotas("Bancos", 11), "Bancos");
  // A company without references: descriptions unchanged.
  notas.CarregarIndicesNotas(3, "1-2");
  EXPECT_EQ(notas.DescricaoComNotas("Caixa", 10), "Caixa");
}

// Three interval forms are covered: blank, a sequence that no row has, and a list. A description
// must come back usable in each case, with or without a table behind it.
TEST_F(BalanceSheetShared, NotesWithBlankOrUnmatchedIntervalLeaveDescriptions) {
  TnNotasExplicativas branco;
  branco.CarregarIndicesNotas(1, "   ");
  // A blank interval opens no table at all, so DescricaoComNotas has to cope with a null one.
  EXPECT_EQ(branco.Tabela(), nullptr);
  EXPECT_EQ(branco.DescricaoComNotas("Caixa", 10), "Caixa");

  TnNotasExplicativas nenhuma;
  nenhuma.CarregarIndicesNotas(1, "8");
  EXPECT_EQ(nenhuma.DescricaoComNotas("Caixa", 10), "Caixa");

  TnNotasExplicativas separadas;
  // A semicolon lists single sequences, where a hyphen gives a range. Sequence 1 brings 3 and 7
  // and sequence 5 brings 9, while sequence 2 in between is not taken.
  separadas.CarregarIndicesNotas(1, "1;5");
  EXPECT_EQ(separadas.DescricaoComNotas("Caixa", 10), "Caixa (3)(7)(9)");
}

TEST_F(BalanceSheetShared, NoteIntervalIsReadStrictly) {
  // Each text contains a part that is not a number. In "1;x" the first part is valid, yet the
  // whole interval is refused and nothing of it is kept.
  for (const char* texto : {"1;x", "1) or (1=1", "2'--"}) {
    SCOPED_TRACE(texto);
    TnNotasExplicativas notas;
    EXPECT_THROW(notas.CarregarIndicesNotas(1, texto), EConvertError);
    EXPECT_EQ(notas.Tabela(), nullptr);
    // The object stays usable after the exception and behaves as if no notes had been loaded.
    EXPECT_EQ(notas.DescricaoComNotas("Caixa", 10), "Caixa");
  }
}

// ---- asset and liability groups ----

TEST_F(BalanceSheetShared, GroupFilterKeepsAssetAndLiabilityGroups) {
  TnGruposBalanco grupos;
  // The digit in each LIKE pattern is the position of the group column, not the type stored in it.
  // Types 1 and 2 are kept: company 4 has type 2 in TIPOGRUPO1 and type 1 in TIPOGRUPO4, which
  // gives '1%' and '4%'.
  struct Caso {
    int Empresa;
    const char* Filtro;
    // Two constant conditions keep the expression well formed: (0 = 0) replaces an empty caller
    // filter and accepts every row, and (1=2) replaces an empty group list and accepts none.
    const char* Esperado;
  };
  // The same object serves one company after another (the query is re-run).
  const Caso casos[] = {
      {1, "", "(ClassifConta like '1%' or ClassifConta like '2%') and (0 = 0)"},
      {2, "CONTACTB > 0", "(1=2) and (CONTACTB > 0)"},           // only result groups
      {3, "", "(1=2) and (0 = 0)"},                               // no configuration row
      {4, "A = 1", "(ClassifConta like '1%' or ClassifConta like '4%') and (A = 1)"},
      {1, "B = 2", "(ClassifConta like '1%' or ClassifConta like '2%') and (B = 2)"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.Empresa);
    EXPECT_EQ(grupos.FiltroGruposBalanco(c.Filtro, c.Empresa), c.Esperado);
  }
}

TEST_F(BalanceSheetShared, GroupFilterLeavesResultRowsOutOfABalanceTable) {
  TnClientDataSet ds;
  // The filter text spells this field ClassifConta, so the match depends on field names being
  // compared without regard to case.
  ds.FieldDefs().Add("CLASSIFCONTA", ftString, 20);
  ds.FieldDefs().Add("SALDOATUAL", ftFloat);
  ds.CreateDataSet();
  // Every row gets a balance of 1, so the caller's condition on SALDOATUAL passes everywhere and
  // the group patterns alone decide.
  for (const char* c : {"1", "1.1", "2", "2.1", "3", "3.1", "21"})
    ds.AppendRecord({Variant(std::string(c)), Variant(1.0)});
  TnGruposBalanco grupos;
  ds.SetFilter(grupos.FiltroGruposBalanco("SALDOATUAL <> 0", 1));
  ds.SetFiltered(true);
  std::vector<std::string> vistos;
  for (ds.First(); !ds.Eof(); ds.Next()) vistos.push_back(ds.FieldByName("CLASSIFCONTA")->AsString());
  // The patterns are plain prefixes with no separator, so "21" passes through '2%' just as "2.1"
  // does.
  EXPECT_EQ(vistos, (std::vector<std::string>{"1", "1.1", "2", "2.1", "21"}));
}

// ---- synthetic rows ----

TEST(BalanceSheetSynthetic, ZerarContasSinteticasZeroesEverySyntheticRow) {
  // Sorted on the current balance, a zeroed row moves when it is posted:
  // "1" (-14) goes past "1.2" (-5), which a plain walk would then skip.
  for (const char* indice : {"", "SALDOATUAL", "CLASSIFCONTA"}) {
    SCOPED_TRACE(indice);
    TnClientDataSet ds;
    ds.FieldDefs().Add("CLASSIFCONTA", ftString, 20);
    ds.FieldDefs().Add("TIPOCONTA", ftInteger);
    for (const char* f : {"SALDOANTERIOR", "DEBITO", "CREDITO", "MOVIMENTO", "SALDOATUAL"})
      ds.FieldDefs().Add(f, ftFloat);
    ds.CreateDataSet();
    // The index is set before the rows are added, so they are already in sorted order when the
    // zeroing starts. The empty name covers a dataset without an index.
    ds.SetIndexFieldNames(indice);
    ds.AppendRecord({Variant(std::string("1")), Variant(1LL), Variant(10.0), Variant(5.0),
                     Variant(1.0), Variant(4.0), Variant(-14.0)});
    ds.AppendRecord({Variant(std::string("1.1")), Variant(1LL), Variant(20.0), Variant(5.0),
                     Variant(1.0), Variant(4.0), Variant(24.0)});
    ds.AppendRecord({Variant(std::string("1.1.1")), Variant(2LL), Variant(20.0), Variant(5.0),
                     Variant(1.0), Variant(4.0), Variant(24.0)});
    ds.AppendRecord({Variant(std::string("1.2")), Variant(1LL), Variant(-3.0), Variant(0.0),
                     Variant(2.0), Variant(-2.0), Variant(-5.0)});
    ds.AppendRecord({Variant(std::string("1.2.1")), Variant(2LL), Variant(-3.0), Variant(0.0),
                     Variant(2.0), Variant(-2.0), Variant(-5.0)});

    ZerarContasSinteticas(&ds);
    // The routine leaves its own filter switched on. A caller that needs the analytic rows
    // afterwards has to lift it, as is done below.
    EXPECT_TRUE(ds.Filtered());
    EXPECT_EQ(ds.Filter(), "TIPOCONTA = 1");
    // The count respects the filter: "1", "1.1" and "1.2" are the rows with TIPOCONTA 1.
    EXPECT_EQ(ds.RecordCount(), 3);

    ds.SetFiltered(false);
    double somaSintetica = 0, somaAnalitica = 0;
    // Absolute values are added so that opposite signs cannot cancel and hide a field that was not
    // zeroed. The rows are split into two sums by TIPOCONTA.
    for (ds.First(); !ds.Eof(); ds.Next()) {
      double soma = 0;
      for (const char* f : {"SALDOANTERIOR", "DEBITO", "CREDITO", "MOVIMENTO", "SALDOATUAL"})
        soma += std::abs(ds.FieldByName(f)->AsFloat());
      (ds.FieldByName("TIPOCONTA")->AsInteger() == 1 ? somaSintetica : somaAnalitica) += soma;
    }
    EXPECT_EQ(somaSintetica, 0);
    // The two analytic rows contribute 54 and 12, so a total of 66 means they were left untouched.
    // The values are small whole numbers, which a double holds exactly, so comparing for equality
    // is sound.
    EXPECT_EQ(somaAnalitica, 20 + 5 + 1 + 4 + 24 + 3 + 0 + 2 + 2 + 5);
  }
}

// ---- page events ----

// Printable height 200 (no margins): header 40, account line 20, blank 10,
// recognition text 12, its date 12, signatures 30, closing line 5.
std::string DefEventos() {
  return R"({
 "title": "Balanço Patrimonial",
 "page": {"width": 600, "height": 200, "margins": {"left": 0, "top": 0, "right": 0, "bottom": 0}},
 "params": [{"name": "pDataFinal", "default": "31/12/2024", "kind": "date"},
            {"name": "pImpReconhecimento", "default": "", "kind": "text"},
            {"name": "pAssinSocio", "default": "1", "kind": "int"}],
 "variables": {"R1": ""},
 "sections": [
  {"number": 1, "name": "Cabeçalho", "height": 40},
  {"number": 8, "name": "Linha", "height": 20, "objects": [
    {"kind": "label", "name": "Etiqueta2", "caption": "[R1]", "left": 0, "top": 0, "width": 300, "height": 14}]},
  {"number": 9, "name": "Branco", "height": 10},
  {"number": 11, "name": "Grupo", "height": 20, "objects": [
    {"kind": "shape", "name": "LinhaHorizontalD7", "shape": "hline", "left": 0, "top": 0, "width": 600, "height": 1},
    {"kind": "shape", "name": "LinhaHorizontalD8", "shape": "hline", "left": 0, "top": 19, "width": 600, "height": 1}]},
  {"number": 13, "name": "Colunas", "height": 20},
  {"number": 17, "name": "EspacoAssinatura", "height": 10},
  {"number": 18, "name": "Termo", "height": 12, "objects": [
    {"kind": "memo", "name": "MemoRec", "caption": "", "left": 0, "top": 0, "width": 600, "height": 12}]},
  {"number": 19, "name": "DataTermo", "height": 12, "objects": [
    {"kind": "label", "name": "DataRec", "caption": "", "left": 0, "top": 0, "width": 600, "height": 12}]},
  {"number": 20, "name": "Assinaturas", "height": 30, "objects": [
    {"kind": "label", "name": "EtqAssin", "caption": "[AssinNome2]", "left": 0, "top": 0, "width": 600, "height": 12}]},
  {"number": 22, "name": "Fechamento", "height": 5}
 ]
})";
}

// Reduces the print log to section numbers, one list per page, so that a whole layout can be
// compared at once. A page without sections still gives an empty list and keeps the page count
// right.
std::vector<std::vector<int>> Paginas(const TPrintLog& log) {
  std::vector<std::vector<int>> out;
  for (const TPrintPage& p : log.Pages) {
    out.emplace_back();
    for (const TPrintSection& s : p.Sections) out.back().push_back(s.Number);
  }
  return out;
}

// Each call builds a fresh report from the text, so no log or handler carries over between cases.
std::unique_ptr<TnrwReport> NovoRelatorio() {
  return std::make_unique<TnrwReport>(TReportDefinition::LoadFromText(DefEventos(), "/defs/Balanco.json"));
}

// Section 8 is the account line. Headers, blank lines and closing lines are not requested here:
// they come from the report and the installed handlers.
void Linhas(TnrwReport& r, int n) {
  for (int i = 0; i < n; ++i) r.RepPrintSection(8);
}

TEST(BalanceSheetPageEvents, TextLayoutHeaderPrintsBlankLineAndColumnTitles) {
  struct Caso {
    int Modelo;
    // The column titles (section 13) need both this flag and a suitable Modelo. Model 3 prints
    // them only with the flag set, and models 1 and 5 go without them even then.
    bool Anterior;
    std::vector<int> Pagina;
  };
  const Caso casos[] = {
      {1, true, {1, 9, 8, 8}},
      {3, false, {1, 9, 8, 8}},
      {3, true, {1, 9, 13, 8, 8}},
      {6, true, {1, 9, 13, 8, 8}},
      {9, true, {1, 9, 13, 8, 8}},
      {5, true, {1, 9, 8, 8}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.Modelo);
    auto r = NovoRelatorio();
    TnEventosBalanco ev(r.get());
    ev.Modelo = c.Modelo;
    ev.UsaBalancoAnt = c.Anterior;
    ev.Instalar();
    Linhas(*r, 2);
    r->Finish();
    EXPECT_EQ(Paginas(r->Log()), std::vector<std::vector<int>>{c.Pagina});
  }
}

TEST(BalanceSheetPageEvents, GraphicLayoutClosesPagesByBandHeight) {
  // Band 32: room for 3 lines and the closing line (65) is asked before each
  // line, so 5 lines fit under the header (160 -> 60). Band 16: room for 2
  // lines (40), so 7 lines fit (160 -> 20).
  struct Caso {
    int Banda;
    // The room asked for is compared inclusively: with band 16 the seventh line is printed when
    // exactly 40 is left. With band 32 a sixth line would find 60 where 65 is required, so the
    // page closes.
    int PorPagina;
  };
  for (const Caso& c : {Caso{32, 5}, Caso{16, 7}}) {
    SCOPED_TRACE(c.Banda);
    auto r = NovoRelatorio();
    TnEventosBalanco ev(r.get());
    ev.Grafico = true;
    ev.TamanhoBanda = c.Banda;
    ev.Instalar();
    // Two full pages plus two lines: 12 lines for band 32 and 16 for band 16. The short last page
    // shows that Finish does not add the closing section 22.
    Linhas(*r, 2 * c.PorPagina + 2);
    r->Finish();
    std::vector<int> cheia = {1};
    for (int i = 0; i < c.PorPagina; ++i) cheia.push_back(8);
    cheia.push_back(22);
    EXPECT_EQ(Paginas(r->Log()), (std::vector<std::vector<int>>{cheia, cheia, {1, 8, 8}}));
    // Every page's stripes start again from the first colour.
    for (const TPrintPage& p : r->Log().Pages) {
      // Guards the indexes below. Section 0 is the page header, so 1 and 2 are the first two
      // account lines.
      ASSERT_GE(p.Sections.size(), 3u);
      EXPECT_EQ(p.Sections[1].BackColor, clZebra);
      EXPECT_EQ(p.Sections[2].BackColor, clBranco);
    }
  }
}

// In the graphic layout the break prints the closing line first, and in the text layout it only
// ends the page. A repeated request must add neither a second section 22 nor an empty page.
TEST(BalanceSheetPageEvents, QuebrarPaginaClosesTheGraphicPageOnce) {
  for (bool grafico : {false, true}) {
    SCOPED_TRACE(grafico);
    auto r = NovoRelatorio();
    TnEventosBalanco ev(r.get());
    ev.Grafico = grafico;
    ev.Instalar();
    Linhas(*r, 1);
    ev.QuebrarPagina();
    ev.QuebrarPagina();   // already requested: nothing more
    // The break is only pending at this point. The next line printed is what opens the second
    // page, with its header.
    EXPECT_TRUE(r->CSLIsPageEnd());
    Linhas(*r, 1);
    r->Finish();
    std::vector<int> primeira = grafico ? std::vector<int>{1, 8, 22} : std::vector<int>{1, 9, 8};
    std::vector<int> segunda = grafico ? std::vector<int>{1, 8} : std::vector<int>{1, 9, 8};
    EXPECT_EQ(Paginas(r->Log()), (std::vector<std::vector<int>>{primeira, segunda}));
  }
}

TEST(BalanceSheetPageEvents, HandlersAreRemovedWithTheEventObject) {
  auto r = NovoRelatorio();
  {
    // The report outlives the event object, so handlers left on it would be called after the
    // object they belong to is gone.
    TnEventosBalanco ev(r.get());
    ev.Instalar();
    EXPECT_TRUE(bool(r->OnBeforeSection));
    EXPECT_TRUE(bool(r->OnAfterSection));
  }
  EXPECT_FALSE(bool(r->OnBeforeSection));
  EXPECT_FALSE(bool(r->OnAfterSection));
}

// Both methods act on the report's shapes directly, so Instalar is not needed. In the text layout
// hiding does nothing and the lines stay visible.
TEST(BalanceSheetPageEvents, GroupTitleLinesChangeOnlyInTheGraphicLayout) {
  for (bool grafico : {false, true}) {
    auto r = NovoRelatorio();
    TnEventosBalanco ev(r.get());
    ev.Grafico = grafico;
    ev.OcultarLinhasD7D8();
    EXPECT_EQ(r->ShapeByName("LinhaHorizontalD7")->Visible, !grafico);
    EXPECT_EQ(r->ShapeByName("LinhaHorizontalD8")->Visible, !grafico);
    ev.MostrarLinhasD7D8();
    EXPECT_TRUE(r->ShapeByName("LinhaHorizontalD7")->Visible);
  }
}

TEST_F(BalanceSheetShared, RecognitionOnEveryPageClosesEachPage) {
  auto r = NovoRelatorio();
  r->GetParams()->SetValues("pImpReconhecimento", "Reconhecemos a exatidão do presente balanço.");
  TnCabecalhoRelatorio cab(r.get(), false, false, true, false, true, Variant(), -1, 0, 0, "", "", false);
  cab.ImprimeReconhecimento(r->GetParams()->GetValues("pImpReconhecimento"), -1, -1, -1, "31/12/2024",
                            true, false, -1, "MemoRec", "DataRec");
  // The heights worked out below hold only for a recognition text of one line, so the test stops
  // here if the text wraps differently.
  ASSERT_EQ(cab.QtdLinhasTermo(), 1);
  TnEventosBalanco ev(r.get());
  // The event object receives only a pointer. The header object is declared earlier and therefore
  // destroyed later, so the pointer stays valid for as long as the handlers can run.
  ev.Cabecalho = &cab;
  ev.ImprimeRecTodasFolhas = true;
  ev.Instalar();
  // Under the header and blank line 150 is left; the block takes 76 (one
  // text line, four blanks, two date lines) and must fit after the line (20):
  // three lines per page, then the block (64 printed) and a new page.
  Linhas(*r, 7);
  r->Finish();
  std::vector<int> cheia = {1, 9, 8, 8, 8, 9, 9, 18, 9, 19, 9};
  EXPECT_EQ(Paginas(r->Log()), (std::vector<std::vector<int>>{cheia, cheia, {1, 9, 8}}));
  EXPECT_FALSE(ev.ImprimindoReconhecimento);
}

// A problem with the signatures does not stop the report. It is logged as a message that names the
// company, so a run over several companies can tell whose signatures are concerned.
TEST_F(BalanceSheetShared, SignatureProblemBecomesACompanyNotice) {
  auto r = NovoRelatorio();
  r->GetParams()->SetValues("pAssinSocio", "1");
  // The date is not set here: it comes from the default in the report definition, which has to be
  // a valid date or this call would throw.
  auto rec = ParametrosAssinatura(r.get(), false, "", 0, 0);
  TnControleAssinaturas controle(rec);
  TnEventosBalanco ev(r.get());
  ev.ControleAssinatura = &controle;
  ev.CodigoEmpresa = 1;
  ev.NomeEmpresa = "Alfa Indústria Ltda";
  ev.ImprimirAssinaturasEmpresa();
  r->Finish();
  // A fatal check, since the entry is indexed next.
  ASSERT_EQ(r->Log().Messages.size(), 1u);
  EXPECT_EQ(r->Log().Messages[0].Kind, 1);
  // rfind with position 0 tests for a prefix. The company code is padded to four digits, and the
  // wording after the dash is left open.
  EXPECT_EQ(r->Log().Messages[0].Text.rfind("Empresa: 0001 Alfa Indústria Ltda - ", 0), 0u)
      << r->Log().Messages[0].Text;
}

TEST(BalanceSheetPageEvents, ParametrosAssinaturaReadsStrictly) {
  auto r = NovoRelatorio();
  TnpqPowerParam* p = r->GetParams();
  p->SetValues("pAssinSocio", "2");
  p->SetValues("pDataFinal", "31/12/2024");
  // The last two arguments are easy to swap: the first sets TipoAssinaturaContador and the second
  // TipoAssinaturaSocio. Only the returned record is examined, as the fixture definition has no
  // section 21 to print.
  auto rec = ParametrosAssinatura(r.get(), true, "0009", 2, 1);
  EXPECT_EQ(rec.Report, r.get());
  EXPECT_EQ(rec.SecaoEspaco, 17);
  EXPECT_EQ(rec.SecaoAssinaturas, 21);
  EXPECT_EQ(rec.SecaoFechamento, 22);
  EXPECT_EQ(rec.OpcaoSocio, 2);
  EXPECT_TRUE(rec.ImprimirContador);
  EXPECT_EQ(rec.DataAssinatura, EncodeDate(2024, 12, 31));
  EXPECT_TRUE(rec.ImprimirRegistro);
  EXPECT_EQ(rec.CodigoContador, "0009");
  EXPECT_FALSE(rec.UmaPorLinha);
  EXPECT_EQ(rec.TipoAssinaturaContador, 2);
  EXPECT_EQ(rec.TipoAssinaturaSocio, 1);

  // An empty option is an error and is not read as 0. The date is still valid at this point, so
  // the exception can only come from the option.
  p->SetValues("pAssinSocio", "");
  EXPECT_THROW(ParametrosAssinatura(r.get(), true, "", 0, 0), EConvertError);
  // The option is made valid again so that the impossible February date is the only thing left to
  // fail.
  p->SetValues("pAssinSocio", "1");
  p->SetValues("pDataFinal", "31/02/2024");
  EXPECT_THROW(ParametrosAssinatura(r.get(), true, "", 0, 0), EConvertError);
}

TEST_F(BalanceSheetShared, RestatedPeriodNeedsStatusFourAndAnAAEntryInTheMonth) {
  struct Caso {
    int Empresa;
    TDateTime Data;
    // True when a fiscal year with status 4 covers the date. A year whose DATAFINAL is null counts
    // as still running, which is how the January case of company 1 passes.
    bool Exercicio;
    // Needs the year condition as well as an 'AA' entry. Company 2 has such an entry in December,
    // but its year has status 1, so the result is false.
    bool Reelaborado;
  };
  const Caso casos[] = {
      {1, EncodeDate(2024, 12, 31), true, true},
      {1, EncodeDate(2024, 12, 1), true, true},
      {1, EncodeDate(2024, 11, 30), true, false},   // entries of the month are not 'AA'
      {1, EncodeDate(2025, 1, 31), true, false},    // open year, no 'AA' entry
      {2, EncodeDate(2024, 12, 31), false, false},  // status 1
      {3, EncodeDate(2024, 12, 31), false, false},  // no year at all
      {1, EncodeDate(2023, 12, 31), false, false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.Empresa);
    // Company 1 appears in several cases, so the date is needed to tell which one failed.
    SCOPED_TRACE(DateToStr(c.Data));
    EXPECT_EQ(ExercicioReelaborado(c.Empresa, c.Data), c.Exercicio);
    // The whole calendar month is searched, not just the days up to the date: asking for the first
    // of December still finds the entry in the middle of that month.
    EXPECT_EQ(PeriodoReelaborado(c.Empresa, c.Data), c.Reelaborado);
  }
}

}  // namespace
