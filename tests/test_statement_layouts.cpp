// The statement-layout listings (company and standard charts) and the
// income-statement charts without balances, printed through the host on a
// small fixture database and on the demo database, asserted on the print log.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

#include "host/app/runner.h"
#include "host/core/exception.h"
#include "tests/test_support.h"

using namespace nrw;
using namespace nrwtest;

namespace {

// Layout 10 (income statement, mask 9.99.999): 3 > 3.01 > 3.01.001 > 3.01.001.1,
// then 4 computed from lines 2 (add), 3 (subtract), 4 (unknown operation) and 77
// (no such line), 4.01 a formula, 4.02 a formula without text, 4.03 computed
// without entering lines, 5 a detail line on the first level.
// Layout 20 (income statement, mask 99.9): 01 > 01.01, 01.02 computed from 01.01.
// Layout 30 (funds statement, mask 9.99): 1 computed from 1.01.
// Layout 40 has lines but no CFGDRE row (no mask).
// Company 1 is configured with layout 10, company 2 with layout 20.
const char* kFixture = R"SQL(
insert into CFGPLANOESPEC (CODIGOEMPRESA, CODIGODRE) values (1, 10), (2, 20);
insert into CFGDRE (CODIGODRE, DESCRDRE, MASCCLASSIFDRE, TIPODRE) values
  (10, 'DRE Alfa', '9.99.999', 2),
  (20, 'DRE Beta', '99.9', 2),
  (30, 'DOAR', '9.99', 3);
insert into DRE (CODIGODRE, CONTADRE, CLASSIFCONTADRE, DESCRCONTADRE, TIPOCLASSIFDRE, TIPOCONTADRE, FORMULACONTADRE,
                 NATUREZACONTADRE, TIPOSALDOCONTACTB, CALCULARCONTADRE, IMPRIMIRCONTADRE) values
  (10, 1, '3', 'RECEITAS', 1, '1', null, -1, 2, 1, 1),
  (10, 2, '3.01', 'Receita Bruta', 2, '1', null, -1, 2, 1, 1),
  (10, 3, '3.01.001', 'Vendas', 2, '1', null, 1, 5, 0, 0),
  (10, 4, '3.01.001.1', 'Vendas a Prazo', 2, '1', null, -1, 3, 1, 2),
  (10, 5, '4', 'RESULTADO', 1, '2', null, -1, 2, 1, 1),
  (10, 6, '4.01', 'Margem (%)', 2, '3', '([5] / [2]) * 100', null, null, 1, 1),
  (10, 7, '4.02', 'Fórmula vazia', 2, '3', '  ', -1, 2, 1, 1),
  (10, 8, '4.03', 'Cálculo sem linhas', 2, '2', null, -1, 2, 1, 1),
  (10, 9, '5', 'Outros', 2, '1', null, 1, 2, 1, 1),
  (20, 1, '01', 'RECEITA', 1, '1', null, -1, 2, 1, 1),
  (20, 2, '01.01', 'Vendas', 2, '1', null, -1, 2, 1, 1),
  (20, 3, '01.02', 'Receita Líquida', 2, '2', null, -1, 2, 1, 1),
  (30, 1, '1', 'ORIGENS', 1, '2', null, -1, 2, 1, 1),
  (30, 2, '1.01', 'Lucro Líquido', 2, '1', null, -1, 2, 1, 1),
  (40, 1, '1', 'SEM MÁSCARA', 1, '1', null, 1, 2, 1, 1),
  (40, 2, '1.1', 'Linha sem máscara', 2, '1', null, 1, 2, 1, 1);
insert into DREDETALHE (CODIGODRE, CONTADRE, CONTADRECALC, OPERACAO) values
  (10, 5, 77, 1), (10, 5, 3, 2), (10, 5, 2, 1), (10, 5, 4, 9),
  (20, 3, 2, 1),
  (30, 1, 2, 1);
)SQL";

// A missing object fails the test through ADD_FAILURE, which does not stop it, so a check that
// expects false cannot pass just because the name was misspelt. When a name occurs twice in a
// section, the first object decides.
bool Visible(const TPrintSection& s, const std::string& name) {
  for (const TPrintObject& o : s.Objects)
    if (o.Name == name) return o.Visible;
  ADD_FAILURE() << "no object " << name;
  return false;
}

// One printed section of the listing: a layout line (8), a blank line (9) or a
// formula line (10), as a short text: "8 3.01.01 ||Receita Bruta",
// "10 Somar|2|Receita Bruta", "9".
struct Line {
  // The page's index in the log, kept apart from the printed number in PageNo: the company listing
  // starts PageNo at 1 again for each company, so two pages can share a PageNo.
  int Page;
  int PageNo;
  int Section;
  std::string Text;
};

// Flattens the log in print order. Sections other than 8, 9 and 10, such as the page header
// (section 1), are skipped, so expected lists hold the listing's lines alone and stay the same
// wherever a page happens to end.
std::vector<Line> Lines(const TPrintLog& log) {
  std::vector<Line> out;
  for (const TPrintPage& p : log.Pages)
    for (const TPrintSection& s : p.Sections) {
      std::string t;
      // The middle part is the title mark: "8 3|S|RECEITAS" for a title line, while a detail line
      // leaves it empty and gives two bars in a row, as in "8 3.01.01||Receita Bruta".
      if (s.Number == 8)
        t = "8 " + Text(s, "EtqClassif") + "|" + Text(s, "EtqTipo") + "|" + Text(s, "Step_1.DescrContaDRE");
      else if (s.Number == 9)
        t = "9";
      else if (s.Number == 10)
        t = "10 " + Text(s, "EtqOperacao") + "|" + Text(s, "EtqContaCalc") + "|" + Text(s, "EtqDescrConta");
      else
        continue;
      out.push_back({p.Index, p.PageNo, s.Number, t});
    }
  return out;
}

// Drops the page and section numbers, so a whole listing compares with a plain list of strings in
// one EXPECT_EQ.
std::vector<std::string> Texts(const std::vector<Line>& lines) {
  std::vector<std::string> out;
  for (const Line& l : lines) out.push_back(l.Text);
  return out;
}

// Printed classifications (section 8) grouped by physical page.
std::vector<std::vector<std::string>> ByPage(const TPrintLog& log) {
  // A page without classification lines still adds an empty list. The result therefore has one
  // entry per page of the log, and an unexpected extra page makes a comparison fail.
  std::vector<std::vector<std::string>> pages;
  for (const TPrintPage& p : log.Pages) {
    pages.emplace_back();
    for (const TPrintSection& s : p.Sections)
      if (s.Number == 8) pages.back().push_back(Text(s, "EtqClassif"));
  }
  return pages;
}

// Joins the pages of ByPage in order, for tests where the numbering matters and the page breaks do
// not.
std::vector<std::string> Classifs(const TPrintLog& log) {
  std::vector<std::string> out;
  for (const auto& page : ByPage(log)) out.insert(out.end(), page.begin(), page.end());
  return out;
}

// Each comparison adds 1 or 0 to the count; a section number that was never printed gives 0.
int CountSections(const TPrintLog& log, int number) {
  int n = 0;
  for (const TPrintPage& p : log.Pages)
    for (const TPrintSection& s : p.Sections) n += s.Number == number;
  return n;
}

// The pointer leads into the log passed in, so the caller must keep the TPrintResult in a variable
// while using it. Null means that no such section was printed.
const TPrintSection* FirstSection(const TPrintLog& log, int number) {
  for (const TPrintPage& p : log.Pages)
    for (const TPrintSection& s : p.Sections)
      if (s.Number == number) return &s;
  return nullptr;
}

// The fixture database is built once for the suite and shared by its tests, which only print from
// it. A test that needs other data should make its own database, or the row counts and listings
// expected by the others stop holding.
class StatementLayouts : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    Fx = new FixtureDb({kDuasEmpresas, kFixture});
    // Db keeps the path as a string of its own, which Print hands to every run.
    Db = Fx->Path;
  }
  static void TearDownTestSuite() { delete Fx; }

  // cancelAt is the number of the progress call that cancels the run, counted from 1; the default
  // 0 lets it go to the end. modulesDir is replaced only by the test that prints from an altered
  // copy of a module.
  static TPrintResult Print(const std::string& module, std::vector<std::pair<std::string, std::string>> params,
                            int cancelAt = 0, const std::string& modulesDir = ModulesDir()) {
    return PrintModule(module, Db, std::move(params), cancelAt, modulesDir);
  }

  static FixtureDb* Fx;
  static std::string Db;
};
// Static members need one definition outside the class. Fx stays null until SetUpTestSuite fills
// it.
FixtureDb* StatementLayouts::Fx = nullptr;
std::string StatementLayouts::Db;

// Layout 10 as the listings print it with formulas: title lines as given and
// marked, detail lines numbered with the mask segment of their own last level.
const std::vector<std::string> kLayout10 = {
    "8 3|S|RECEITAS",
    "8 3.01.01||Receita Bruta",
    "8 3.01.001.001||Vendas",
    "8 3.01.001.1.001||Vendas a Prazo",
    "8 4|S|RESULTADO",
    "10 Somar|2|Receita Bruta",
    "10 Diminuir|3|Vendas",
    "10 |4|Vendas a Prazo",
    "10 Somar|77|",
    "8 4.01.01||Margem (%)",
    "10 ||([5] / [2]) * 100",
    "8 4.02.01||Fórmula vazia",
    "8 4.03.01||Cálculo sem linhas",
    "8 5.1||Outros",
};

TEST_F(StatementLayouts, CompanyChartListsEachCompanyLayoutUnderItsHeaderWithFormulas) {
  TPrintResult r = Print("nRptCompanyChartStatement", {{"pListarFormulas", "1"}});
  EXPECT_EQ(r.Log.Version, "[versao: 1.0.26.0]");
  // A copy of the layout 10 lines, to which the lines of layout 20 are added: company 1 prints the
  // first, company 2 the second, in that order and with nothing between them.
  std::vector<std::string> expected = kLayout10;
  for (const char* l : {"8 01|S|RECEITA", "8 01.01.1||Vendas", "8 01.02.1||Receita Líquida", "10 Somar|2|Vendas"})
    expected.push_back(l);
  EXPECT_EQ(Texts(Lines(r.Log)), expected);

  // Each company on its own pages, numbered from 1, under its own header.
  ASSERT_EQ(r.Log.Pages.size(), 2u);
  EXPECT_EQ(r.Log.Pages[0].PageNo, 1);
  EXPECT_EQ(r.Log.Pages[1].PageNo, 1);
  // The header is the first section on its page. The page count was asserted just before, since
  // indexing page 1 of a shorter log would be undefined.
  const TPrintSection& h1 = r.Log.Pages[0].Sections.at(0);
  const TPrintSection& h2 = r.Log.Pages[1].Sections.at(0);
  ASSERT_EQ(h1.Number, 1);
  EXPECT_EQ(Text(h1, "EtqEmpresa"), "Alfa Indústria Ltda");
  EXPECT_EQ(Text(h1, "EtqInscricao"), "CNPJ: 11.222.333/0001-81");
  EXPECT_EQ(Text(h1, "EtqTitulo"), "Plano de Demonstração Contábil da Empresa");
  EXPECT_EQ(Text(h1, "EtqFolha"), "Folha: 0001");
  EXPECT_EQ(Text(h2, "EtqEmpresa"), "Beta Comércio S.A.");
  EXPECT_EQ(Text(h2, "EtqFolha"), "Folha: 0001");
  EXPECT_TRUE(r.Log.Messages.empty());
  // One progress call for each layout row: 9 of layout 10 and 3 of layout 20. The six formula
  // lines printed below their rows make no call of their own.
  EXPECT_EQ(r.ProgressCalls, 12);
}

TEST_F(StatementLayouts, LineAttributesShowAsTextsOfTheLayout) {
  TPrintResult r = Print("nRptStandardChartIncomeStatement", {{"pCodigoDRE", "10"}});
  // Keyed by description, which is unique within layout 10. Looking up a line that was not printed
  // yields an empty vector, so the comparison fails instead of the test crashing.
  std::map<std::string, std::vector<std::string>> attrs;
  for (const TPrintPage& p : r.Log.Pages)
    for (const TPrintSection& s : p.Sections)
      if (s.Number == 8)
        attrs[Text(s, "Step_1.DescrContaDRE")] = {
            Text(s, "Step_1.CodigoDRE"),          Text(s, "Step_1.ContaDRE"),
            Text(s, "Step_1.Tipocontadre"),       Text(s, "Step_1.Naturezacontadre"),
            Text(s, "Step_1.Tiposaldocontactb"),  Text(s, "Step_1.Calcularcontadre"),
            Text(s, "Step_1.Imprimircontadre")};
  using V = std::vector<std::string>;
  EXPECT_EQ(attrs["RECEITAS"], (V{"10", "1", "Contas", "Credora", "Movimento", "Sim", "Sim"}));
  // Traced from the fixture row of "Vendas": nature 1 shows as Devedora, balance type 5 as Saldo
  // atual, and the two zero flags as Não.
  EXPECT_EQ(attrs["Vendas"], (V{"10", "3", "Contas", "Devedora", "Saldo atual", "Não", "Não"}));
  // The print flag of this row is 2, neither 0 nor 1, and a value without a text of its own shows
  // as the number itself.
  EXPECT_EQ(attrs["Vendas a Prazo"], (V{"10", "4", "Contas", "Credora", "Débitos", "Sim", "2"}));
  EXPECT_EQ(attrs["RESULTADO"], (V{"10", "5", "Cálculo", "Credora", "Movimento", "Sim", "Sim"}));
  // Nature and balance type are null in this row: they print as empty texts and must not fall back
  // to the text of some code.
  EXPECT_EQ(attrs["Margem (%)"], (V{"10", "6", "Fórmula", "", "", "Sim", "Sim"}));
}

// The parameter has three outcomes. "0" hides the attribute columns and the formula lines, "1"
// shows both, and the other values tried here, empty and non-numeric ones included, show the
// columns without formula lines.
TEST_F(StatementLayouts, ListarFormulasSwitchesAttributeColumnsAndFormulaLines) {
  struct Case {
    const char* Value;
    bool Attributes;
    int FormulaLines;
  } cases[] = {{"0", false, 0}, {"1", true, 6}, {"", true, 0}, {"2", true, 0}, {"sim", true, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("pListarFormulas=") + c.Value);
    TPrintResult r = Print("nRptCompanyChartStatement", {{"pListarFormulas", c.Value}});
    // The 6 formula lines are the four entered for RESULTADO, the formula text of "Margem (%)" and
    // the one entered for "Receita Líquida". A blank formula and a computed line without entries
    // add none.
    EXPECT_EQ(CountSections(r.Log, 10), c.FormulaLines);
    // The 12 layout lines (9 + 3) print whatever the parameter says; it governs only what goes
    // beside and below them.
    EXPECT_EQ(CountSections(r.Log, 8), 12);
    const TPrintSection* header = FirstSection(r.Log, 1);
    const TPrintSection* line = FirstSection(r.Log, 8);
    // Both pointers are used in the loops below, so the test has to stop here if either section is
    // missing.
    ASSERT_TRUE(header && line);
    // The captions in the header and the columns in the line are separate objects. Both are
    // checked, as hiding only one set would leave captions over nothing or values without a
    // caption.
    for (const char* h : {"EtiquetaTipo", "EtiquetaNatureza", "EtiquetaSaldo", "EtiquetaCalcular", "EtiquetaImprimir"})
      EXPECT_EQ(Visible(*header, h), c.Attributes) << h;
    for (const char* col : {"Step_1.Tipocontadre", "Step_1.Naturezacontadre", "Step_1.Tiposaldocontactb",
                            "Step_1.Calcularcontadre", "Step_1.Imprimircontadre"})
      EXPECT_EQ(Visible(*line, col), c.Attributes) << col;
    // The other columns always show.
    EXPECT_TRUE(Visible(*header, "TitDescricao"));
    EXPECT_TRUE(Visible(*line, "Step_1.DescrContaDRE"));
  }
}

TEST_F(StatementLayouts, EachLayoutIsNumberedWithItsOwnMask) {
  // Standard chart: every layout in one run, no header object, no page restart.
  TPrintResult r = Print("nRptStandardChartStatement", {{"pListarFormulas", "2"}});
  EXPECT_EQ(Classifs(r.Log), (std::vector<std::string>{
                                 "3", "3.01.01", "3.01.001.001", "3.01.001.1.001", "4", "4.01.01", "4.02.01", "4.03.01",
                                 "5.1",                      // layout 10, mask 9.99.999
                                 "01", "01.01.1", "01.02.1",  // layout 20, mask 99.9
                                 "1", "1.01.01",              // layout 30, mask 9.99
                                 "1", "1.1.001"}));           // layout 40, no mask
  ASSERT_EQ(r.Log.Pages.size(), 1u);
  EXPECT_EQ(Text(r.Log.Pages[0].Sections.at(0), "EtqTitulo"), "Plano de Demonstração Contábil Padrão");
  // The sheet number is not padded with zeros here, unlike the "Folha: 0001" of the company
  // listing.
  EXPECT_EQ(Text(r.Log.Pages[0].Sections.at(0), "EtqFolha"), "Folha: 1");
}

// The income and funds modules select by the layout's TIPODRE (2 and 3). Their company versions
// repeat every selected layout for each company, configured with it or not: layout 30 belongs to
// neither company and still prints twice. The general company listing takes the configured layout
// unless pCodigoDRE names another, as with layout 40 for company 1.
TEST_F(StatementLayouts, KindOfLayoutSelectsTheModulesRows) {
  struct Case {
    const char* Module;
    std::vector<std::pair<std::string, std::string>> Params;
    std::vector<std::string> Classifs;
  } cases[] = {
      {"nRptStandardChartFundsStatement", {}, {"1", "1.01.01"}},
      {"nRptStandardChartIncomeStatement", {{"pCodigoDRE", "20"}}, {"01", "01.01.1", "01.02.1"}},
      {"nRptCompanyChartFundsStatement", {}, {"1", "1.01.01", "1", "1.01.01"}},
      {"nRptCompanyChartFundsStatement", {{"pCodigoEmpresa", "2"}}, {"1", "1.01.01"}},
      {"nRptCompanyChartIncomeStatement", {{"pCodigoDRE", "20"}},
       {"01", "01.01.1", "01.02.1", "01", "01.01.1", "01.02.1"}},
      {"nRptCompanyChartStatement", {{"pCodigoDRE", "40"}, {"pCodigoEmpresa", "1"}}, {"1", "1.1.001"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Module);
    // The print result is a temporary; that is fine here because Classifs returns strings of its
    // own and no pointers into the log.
    EXPECT_EQ(Classifs(Print(c.Module, c.Params).Log), c.Classifs);
  }
}

TEST_F(StatementLayouts, SyntheticOnlyLeavesDetailLinesOutButCountsThem) {
  // The title 4 keeps its formula lines, with the descriptions of the detail lines they refer to,
  // though those lines are not listed themselves. The formula line of 01.02 goes away together
  // with its detail line.
  TPrintResult r = Print("nRptCompanyChartIncomeStatement", {{"pImpSintetica", "1"}, {"pListarFormulas", "1"}});
  // Company 1 ends with the detail lines of layout 20 left out: company 2 still
  // starts a new page under its header, numbered 1.
  EXPECT_EQ(Texts(Lines(r.Log)),
            (std::vector<std::string>{"8 3|S|RECEITAS", "8 4|S|RESULTADO", "10 Somar|2|Receita Bruta",
                                      "10 Diminuir|3|Vendas", "10 |4|Vendas a Prazo", "10 Somar|77|", "8 01|S|RECEITA",
                                      "8 3|S|RECEITAS", "8 4|S|RESULTADO", "10 Somar|2|Receita Bruta",
                                      "10 Diminuir|3|Vendas", "10 |4|Vendas a Prazo", "10 Somar|77|",
                                      "8 01|S|RECEITA"}));
  ASSERT_EQ(r.Log.Pages.size(), 2u);
  // The last rows of company 1 are left out, so the change of company has to be noticed on rows
  // that print nothing.
  EXPECT_EQ(Text(r.Log.Pages[1].Sections.at(0), "EtqEmpresa"), "Beta Comércio S.A.");
  EXPECT_EQ(r.Log.Pages[1].PageNo, 1);
  // 2 companies times 12 income-statement rows (9 + 3).
  EXPECT_EQ(r.ProgressCalls, 24);  // every row of both companies, left out or not

  // A cancel on a left-out row ends the walk there.
  TPrintResult c = Print("nRptStandardChartIncomeStatement", {{"pImpSintetica", "1"}, {"pCodigoDRE", "10"}}, 3);
  EXPECT_TRUE(c.Log.Cancelled);
  // The third row is 3.01.001, a detail line. The count of 3 shows that left-out rows still report
  // progress and can cancel; only the title 3 was printed by then.
  EXPECT_EQ(c.ProgressCalls, 3);
  EXPECT_EQ(Classifs(c.Log), (std::vector<std::string>{"3"}));
}

// Unlike pListarFormulas, which accepts an empty or non-numeric value, this parameter must be a
// whole number: the empty text, "x" and "1,5" each end the print with an exception.
TEST_F(StatementLayouts, SyntheticFlagIsConvertedStrictlyWhenThereAreRows) {
  for (const char* v : {"", "x", "1,5"}) {
    SCOPED_TRACE(std::string("pImpSintetica=") + v);
    try {
      Print("nRptStandardChartStatement", {{"pImpSintetica", v}});
      // Reached only if Print did not throw. FAIL returns from the test at once, so the values
      // after this one are not tried.
      FAIL() << "no error";
    } catch (const Exception& e) {
      EXPECT_NE(e.Message.find("não é um valor inteiro válido"), std::string::npos) << e.Message;
    }
  }
  // Nothing to list: the flag is never read.
  TPrintResult empty = Print("nRptStandardChartStatement", {{"pImpSintetica", "x"}, {"pCodigoDRE", "999"}});
  // The same invalid "x" raises no error here, because the conversion comes only once the query
  // has returned a row.
  EXPECT_TRUE(empty.Log.Pages.empty());
}

TEST_F(StatementLayouts, BlankLineBeforeEveryTitleLine) {
  // With pListarFormulas at "2" no formula lines print, which leaves only blank lines (9) and
  // layout lines (8) in the sequence.
  TPrintResult r = Print("nRptStandardChartIncomeStatement", {{"pPularlinha", "1"}, {"pListarFormulas", "2"}});
  std::vector<int> sections;
  for (const Line& l : Lines(r.Log)) sections.push_back(l.Section);
  // 3(S) 3.01 3.01.001 3.01.001.1 4(S) 4.01 4.02 4.03 5 | 01(S) 01.01 01.02
  EXPECT_EQ(sections, (std::vector<int>{9, 8, 8, 8, 8, 9, 8, 8, 8, 8, 8, 9, 8, 8, 8}));
  // The parameter name is spelt with another case here and still takes effect. pListarFormulas is
  // not passed at all, and the formula line prints: leaving it out differs from passing an empty
  // value, which prints none.
  TPrintResult f = Print("nRptStandardChartFundsStatement", {{"pPularLinha", "1"}});
  EXPECT_EQ(Texts(Lines(f.Log)),
            (std::vector<std::string>{"9", "8 1|S|ORIGENS", "10 Somar|2|Lucro Líquido", "8 1.01.01||Lucro Líquido"}));
  TPrintResult none = Print("nRptStandardChartFundsStatement", {});
  // Without the parameter no blank lines are printed.
  EXPECT_EQ(CountSections(none.Log, 9), 0);
}

TEST_F(StatementLayouts, CancelStopsBeforeTheReportingRowWithItsBlankLine) {
  // Rows: 3 3.01 3.01.001 3.01.001.1 4 ...; the 5th progress call (line 4) cancels.
  TPrintResult r =
      Print("nRptStandardChartIncomeStatement", {{"pCodigoDRE", "10"}, {"pPularlinha", "1"}, {"pListarFormulas", "1"}}, 5);
  // The fifth row is the title 4, which would bring a blank line before it. Progress is reported
  // before anything of the row prints, so the listing ends at the fourth row without a stray blank
  // line at its end.
  EXPECT_TRUE(r.Log.Cancelled);
  EXPECT_EQ(r.ProgressCalls, 5);
  EXPECT_EQ(Texts(Lines(r.Log)), (std::vector<std::string>{"9", "8 3|S|RECEITAS", "8 3.01.01||Receita Bruta",
                                                          "8 3.01.001.001||Vendas",
                                                          "8 3.01.001.1.001||Vendas a Prazo"}));
  // Cancelling at the row of a computed line keeps the lines before it with their formulas.
  TPrintResult c = Print("nRptStandardChartIncomeStatement", {{"pCodigoDRE", "10"}, {"pListarFormulas", "1"}}, 6);
  // The sixth row is 4.01. Before it come five layout lines and the four formula lines of
  // RESULTADO, hence the first 9 entries of kLayout10.
  std::vector<std::string> upTo6(kLayout10.begin(), kLayout10.begin() + 9);
  EXPECT_EQ(Texts(Lines(c.Log)), upTo6);
  // The company listing does not go on to the next company either.
  TPrintResult k = Print("nRptCompanyChartStatement", {}, 2);
  EXPECT_EQ(Classifs(k.Log), (std::vector<std::string>{"3"}));
  // A single page shows that the header of company 2 was not printed either.
  EXPECT_EQ(k.Log.Pages.size(), 1u);
}

// Each case asks for something its module cannot select: a company that is not there, an unknown
// layout, or a layout of another kind. Layout 40 has no CFGDRE row and so no kind, which leaves it
// out of the income-statement modules.
TEST_F(StatementLayouts, EmptyQueryPrintsNothingInEveryModule) {
  struct Case {
    const char* Module;
    std::vector<std::pair<std::string, std::string>> Params;
  } cases[] = {
      {"nRptCompanyChartStatement", {{"pCodigoEmpresa", "9"}}},
      {"nRptCompanyChartIncomeStatement", {{"pCodigoDRE", "30"}}},
      {"nRptCompanyChartFundsStatement", {{"pCodigoEmpresa", "9"}}},
      {"nRptStandardChartStatement", {{"pCodigoDRE", "999"}}},
      {"nRptStandardChartIncomeStatement", {{"pCodigoDRE", "30"}}},
      {"nRptStandardChartFundsStatement", {{"pCodigoDRE", "10"}}},
      {"nRptIncomeStatementChartWithoutBalance", {{"pCodigoDRE", "40"}}},
      {"nRptCompanyChartIncomeStatementWithoutBalance", {{"pCodigoEmpresa", "9"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Module);
    TPrintResult r = Print(c.Module, c.Params);
    // No page at all, not even one with just the header; no progress call and no message either.
    EXPECT_TRUE(r.Log.Pages.empty());
    EXPECT_EQ(r.ProgressCalls, 0);
    EXPECT_TRUE(r.Log.Messages.empty());
  }
}

TEST_F(StatementLayouts, MissingAttributeLabelIsReportedByName) {
  // A copy of a module whose definition lost one of the attribute columns.
  TempDir mods;
  // A module is a pair of files with the same base name, the library and its JSON definition. The
  // library is copied as it is and only the definition changes, so the code asks for an object
  // that the definition no longer has.
  const std::string name = "nRptStandardChartIncomeStatement";
  std::filesystem::copy_file(ModulesDir() + "/" + name + ".so", mods / (name + ".so"));
  nlohmann::json def = nlohmann::json::parse(ReadFile(ModulesDir() + "/" + name + ".json"));
  for (auto& sec : def["sections"]) {
    // Taken by reference, so that the erase below changes def itself and not a copy of the list.
    auto& objs = sec["objects"];
    for (auto it = objs.begin(); it != objs.end(); ++it)
      if ((*it)["name"] == "Step_1.Calcularcontadre") {
        // erase invalidates the iterator, so the loop over the objects has to be left right after
        // it.
        objs.erase(it);
        break;
      }
  }
  // The stream is a temporary, closed and flushed at the end of this statement; the definition is
  // therefore complete on disk before Print loads it.
  std::ofstream(mods / (name + ".json")) << def.dump();
  try {
    // The empty parameters and the 0 (no cancel) are spelt out only to reach the last argument,
    // the altered modules folder.
    Print(name, {}, 0, mods.Path.string());
    FAIL() << "no error";
  } catch (const Exception& e) {
    // The message must name the missing object, so that whoever edits a definition can tell which
    // one to put back.
    EXPECT_NE(e.Message.find("não tem o objeto de texto 'Step_1.Calcularcontadre'"), std::string::npos) << e.Message;
  }
}

// ---- income-statement charts without balances ----------------------------------

TEST_F(StatementLayouts, ChartWithoutBalanceMarksTitlesAndNumbersEachLayoutWithItsMask) {
  // Both income-statement layouts, 10 and 20, print in one run. Layout 30 is of the funds kind and
  // layout 40 has no kind, so neither appears.
  TPrintResult r = Print("nRptIncomeStatementChartWithoutBalance", {{"pListarFormulas", "1"}});
  EXPECT_EQ(r.Log.Version, "[versao: 1.0.0.0]");
  // "T" on title lines; formula lines of computed lines only (no formula text);
  // the second layout keeps its own mask (01.01 -> 01.01.1, not 01.01.01).
  EXPECT_EQ(Texts(Lines(r.Log)),
            (std::vector<std::string>{"8 3|T|RECEITAS", "8 3.01.01||Receita Bruta", "8 3.01.001.001||Vendas",
                                      "8 3.01.001.1.001||Vendas a Prazo", "8 4|T|RESULTADO",
                                      "10 Somar|2|Receita Bruta", "10 Diminuir|3|Vendas", "10 |4|Vendas a Prazo",
                                      "10 Somar|77|", "8 4.01.01||Margem (%)", "8 4.02.01||Fórmula vazia",
                                      "8 4.03.01||Cálculo sem linhas", "8 5.1||Outros", "8 01|T|RECEITA",
                                      "8 01.01.1||Vendas", "8 01.02.1||Receita Líquida", "10 Somar|2|Vendas"}));
  // No group break asked: one page, a plain header.
  ASSERT_EQ(r.Log.Pages.size(), 1u);
  EXPECT_EQ(Text(r.Log.Pages[0].Sections.at(0), "EtqTitulo"),
            "Plano da Demonstração do Resultado do Exercício sem Saldos");
  TPrintResult off = Print("nRptIncomeStatementChartWithoutBalance", {{"pListarFormulas", "0"}});
  // With "0" the lines of computed rows disappear too, not just the formula texts this module
  // leaves out anyway.
  EXPECT_EQ(CountSections(off.Log, 10), 0);
}

// The group is the first segment of the classification. Each case gives the expected lines page by
// page, so a break that comes too early, too late or not at all changes the nested lists.
TEST_F(StatementLayouts, ChartWithoutBalanceBreaksPagesByFirstLevel) {
  struct Case {
    const char* Module;
    std::vector<std::pair<std::string, std::string>> Params;
    std::vector<std::vector<std::string>> Pages;
  } cases[] = {
      // The title of a group stays with its lines (3 and 3.01 share the group "3").
      {"nRptIncomeStatementChartWithoutBalance",
       {{"pQuebraGrupo", "1"}},
       {{"3", "3.01.01", "3.01.001.001", "3.01.001.1.001"},
        {"4", "4.01.01", "4.02.01", "4.03.01"},
        {"5.1"},
        {"01", "01.01.1", "01.02.1"}}},
      {"nRptIncomeStatementChartWithoutBalance",
       {{"pQuebraGrupo", "0"}},
       {{"3", "3.01.01", "3.01.001.001", "3.01.001.1.001", "4", "4.01.01", "4.02.01", "4.03.01", "5.1", "01",
         "01.01.1", "01.02.1"}}},
      // Company chart without group break: a page per company.
      {"nRptCompanyChartIncomeStatementWithoutBalance",
       {{"pCodigoDRE", "20"}},
       {{"01", "01.01.1", "01.02.1"}, {"01", "01.01.1", "01.02.1"}}},
      // With the group break, a company change ends the page even in the same group.
      {"nRptCompanyChartIncomeStatementWithoutBalance",
       {{"pCodigoDRE", "20"}, {"pQuebraGrupo", "1"}},
       {{"01", "01.01.1", "01.02.1"}, {"01", "01.01.1", "01.02.1"}}},
      {"nRptCompanyChartIncomeStatementWithoutBalance",
       {{"pCodigoEmpresa", "2"}, {"pQuebraGrupo", "1"}},
       {{"3", "3.01.01", "3.01.001.001", "3.01.001.1.001"},
        {"4", "4.01.01", "4.02.01", "4.03.01"},
        {"5.1"},
        {"01", "01.01.1", "01.02.1"}}},
  };
  for (const Case& c : cases) {
    // The value of the last parameter goes into the trace because the module name alone does not
    // tell the cases of one module apart.
    SCOPED_TRACE(std::string(c.Module) + " " + (c.Params.empty() ? "" : c.Params.back().second));
    TPrintResult r = Print(c.Module, c.Params);
    EXPECT_EQ(ByPage(r.Log), c.Pages);
    // Page numbers run on: no header object restarts them.
    for (std::size_t i = 0; i < r.Log.Pages.size(); ++i) EXPECT_EQ(r.Log.Pages[i].PageNo, int(i) + 1);
  }
  // The company module's plain header names the company of the page.
  TPrintResult r = Print("nRptCompanyChartIncomeStatementWithoutBalance", {{"pCodigoDRE", "20"}});
  // Layout 20 is printed for both companies, so the two pages hold the same lines and only the
  // header tells them apart.
  ASSERT_EQ(r.Log.Pages.size(), 2u);
  EXPECT_EQ(Text(r.Log.Pages[0].Sections.at(0), "EtqEmpresa"), "Alfa Indústria Ltda");
  EXPECT_EQ(Text(r.Log.Pages[1].Sections.at(0), "EtqEmpresa"), "Beta Comércio S.A.");
}

TEST_F(StatementLayouts, ChartWithoutBalanceBlankLinesAndCancel) {
  TPrintResult r = Print("nRptIncomeStatementChartWithoutBalance", {{"pPularlinha", "1"}, {"pListarFormulas", "0"}}, 10);
  EXPECT_TRUE(r.Log.Cancelled);
  // The nine rows of layout 10 are done, and the tenth call comes at the title 01 of layout 20.
  EXPECT_EQ(r.ProgressCalls, 10);
  std::vector<int> sections;
  for (const Line& l : Lines(r.Log)) sections.push_back(l.Section);
  // 3(T) 3.01 3.01.001 3.01.001.1 4(T) 4.01 4.02 4.03 5 | cancel at 01(T): no blank line for it.
  EXPECT_EQ(sections, (std::vector<int>{9, 8, 8, 8, 8, 9, 8, 8, 8, 8, 8}));
}

// ---- the demo database through nrw --------------------------------------------

TEST(StatementLayoutsCli, EveryModulePrintsTheDemoLayouts) {
  TempDir t;
  std::string db = t / "demo.sqlite";
  CmdResult gen = RunCmd(Nrw() + " demo-db " + Quote(db) + " --companies 2 --entries 200");
  ASSERT_EQ(gen.Status, 0) << gen.Err;
  auto conn = OpenConnection(db);
  // For queries that return one row with one number; the connection is opened once and shared by
  // all the counts.
  auto count = [&](const std::string& sql) { return conn->Query(sql, Variant())->Fields(0)->AsInteger(); };
  // Counts the companies with a chart configuration, since the company modules repeat their
  // layouts for each of these.
  const int companies = count("select count(*) from CFGPLANOESPEC");
  const int incomeLines = count("select count(*) from DRE D join CFGDRE C on C.CODIGODRE = D.CODIGODRE where C.TIPODRE = 2");
  const int fundsLines = count("select count(*) from DRE D join CFGDRE C on C.CODIGODRE = D.CODIGODRE where C.TIPODRE = 3");
  const int allLines = count("select count(*) from DRE");
  // The general company listing prints only the layout each company is configured with, so its
  // count comes from this join and not from a multiplication by the number of companies.
  const int ownLines = count("select count(*) from CFGPLANOESPEC CP join DRE D on D.CODIGODRE = CP.CODIGODRE");

  struct Case {
    const char* Module;
    int Lines;
  } cases[] = {
      {"nRptCompanyChartStatement", ownLines},
      {"nRptCompanyChartIncomeStatement", companies * incomeLines},
      {"nRptCompanyChartFundsStatement", companies * fundsLines},
      {"nRptStandardChartStatement", allLines},
      {"nRptStandardChartIncomeStatement", incomeLines},
      {"nRptStandardChartFundsStatement", fundsLines},
      {"nRptIncomeStatementChartWithoutBalance", incomeLines},
      {"nRptCompanyChartIncomeStatementWithoutBalance", companies * incomeLines},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Module);
    // Without this, a generator that made no layouts would let the test pass with 0 lines expected
    // and 0 printed.
    EXPECT_GT(c.Lines, 0);
    // No output file is given, so the JSON comes on standard output and is parsed from there.
    CmdResult json = RunCmd(Nrw() + " print " + c.Module + " --db " + Quote(db) + " --date 01/02/2025 --format json");
    ASSERT_EQ(json.Status, 0) << json.Err;
    nlohmann::json log = nlohmann::json::parse(json.Out);
    int printed = 0;
    for (const auto& page : log["pages"])
      for (const auto& sec : page["sections"])
        if (sec["number"] == 8) ++printed;
    EXPECT_EQ(printed, c.Lines);
    // A line goes to a new page with its formula lines: no page opens with
    // formula lines whose line is on the page before.
    for (std::size_t i = 1; i < log["pages"].size(); ++i)
      for (const auto& sec : log["pages"][i]["sections"]) {
        // Sections 1 and 50 may come before the lines on a page and are passed over. The first
        // other section decides, and the break below ends the look at this page.
        if (sec["number"] == 1 || sec["number"] == 50) continue;
        // i counts pages from 0, the message from 1. The loop starts at the second page, as the
        // first has none before it.
        EXPECT_NE(sec["number"], 10) << "page " << i + 1;
        break;
      }
  }

  // The income statement as text: the computed line lists what it adds and subtracts.
  CmdResult text = RunCmd(Nrw() + " print nRptStandardChartIncomeStatement --db " + Quote(db) + " --date 01/02/2025");
  ASSERT_EQ(text.Status, 0) << text.Err;
  // One sample of each sort of text: the title, a computed line's description, both operations,
  // the description of a line referred to, a formula text and two account types.
  for (const char* s : {"Plano da Demonstração do Resultado do Exercício Padrão", "RECEITA OPERACIONAL LÍQUIDA",
                        "Somar", "Diminuir", "DEDUÇÕES DA RECEITA BRUTA", "([18] / [5]) * 100", "Cálculo", "Fórmula"})
    EXPECT_NE(text.Out.find(s), std::string::npos) << s;

  // No --format is passed here: an output file named .pdf has to come out as a PDF.
  CmdResult pdf = RunCmd(Nrw() + " print nRptCompanyChartStatement --db " + Quote(db) + " -o " + Quote(t / "plano.pdf"));
  ASSERT_EQ(pdf.Status, 0) << pdf.Err;
  // Every PDF file starts with this signature; the check goes no further into the content.
  EXPECT_EQ(ReadFile(t / "plano.pdf").substr(0, 5), "%PDF-");
}

}  // namespace
