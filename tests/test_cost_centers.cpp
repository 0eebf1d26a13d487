// The cost-centre listing as a user meets it: printed through the host on a
// small fixture database and on the demo database, asserted on the print log.
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>

#include "host/app/runner.h"
#include "host/core/exception.h"
#include "host/core/rtl.h"
#include "host/data/nutildb.h"
#include "tests/test_support.h"

using namespace nrw;
using namespace nrwtest;

namespace {

// Company 1: 1 > 1.01 > 1.01.001, 1.02, then 2 > 2.01. Company 2: 10 > 10.1.
const char* kFixture = R"SQL(
insert into CENTROCUSTO (CODIGOEMPRESA, CODIGOCENTROCUSTO, CLASSIFCENTROCUSTO, DESCRCENTROCUSTO, TIPOCENTROCUSTO, NATUREZA) values
  (1, 1, '1', 'ADMINISTRATIVO', 1, 1),
  (1, 2, '1.01', 'DIRETORIA', 1, 1),
  (1, 3, '1.01.001', 'Presidência', 2, 1),
  (1, 4, '1.02', 'Contabilidade', 2, 1),
  (1, 5, '2', 'COMERCIAL', 1, 1),
  (1, 6, '2.01', 'Vendas', 2, 1),
  (2, 1, '10', 'PROJETOS', 1, 1),
  (2, 2, '10.1', 'Projeto Norte', 2, 1);
)SQL";

// One detail line flattened out of the print log. Classif and Sintetico are filled for section 8
// alone; a section 9 line carries empty strings, so readers must look at Section before they trust
// the text.
struct Line {
  int Page;      // physical page
  int PageNo;    // printed page number
  int Section;
  std::string Classif;
  std::string Sintetico;
};

// The detail lines (sections 8 and 9) of a print log, in print order.
std::vector<Line> Lines(const TPrintLog& log) {
  // Pages and their sections are walked in log order and nothing is sorted, so the order the tests
  // compare is the order of printing.
  std::vector<Line> out;
  for (const TPrintPage& p : log.Pages)
    for (const TPrintSection& s : p.Sections)
      if (s.Number == 8 || s.Number == 9)
        out.push_back({p.Index, p.PageNo, s.Number, s.Number == 8 ? Text(s, "Step_1.ClassifCentroCusto") : "",
                       s.Number == 8 ? Text(s, "EtqSintetico") : ""});
  return out;
}

// Section 9 lines are dropped here. They hold no classification and would show up as empty entries
// in the expected lists.
std::vector<std::string> Classifs(const std::vector<Line>& lines) {
  std::vector<std::string> out;
  for (const Line& l : lines)
    if (l.Section == 8) out.push_back(l.Classif);
  return out;
}

// Classifications grouped by physical page.
std::vector<std::vector<std::string>> ByPage(const std::vector<Line>& lines) {
  std::vector<std::vector<std::string>> pages;
  for (const Line& l : lines) {
    if (l.Section != 8) continue;
    // Page counts from 1, so page n goes to slot n - 1 and the vector grows to n slots when that
    // page is first met. A page without section 8 lines leaves an empty slot if a later page has
    // some, and no slot at the end, which is why the tests also check Pages.size().
    if (pages.size() < std::size_t(l.Page)) pages.resize(l.Page);
    pages[l.Page - 1].push_back(l.Classif);
  }
  return pages;
}

// The database is built once and shared by the tests of this suite. They only print from it, so
// they can run in any order; a test that changed rows would need a database of its own.
class CostCenters : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    Fx = new FixtureDb({kDuasEmpresas, kFixture});
    Db = Fx->Path;
  }
  static void TearDownTestSuite() { delete Fx; }

  // With cancelAt left at 0 the run goes to its end; a positive n cancels at the nth progress
  // call.
  TPrintResult Print(std::vector<std::pair<std::string, std::string>> params, int cancelAt = 0) {
    return PrintModule("nRptCostCenters", Db, std::move(params), cancelAt);
  }

  static FixtureDb* Fx;
  static std::string Db;
};
// Static members need a definition outside the class. Fx stays null until SetUpTestSuite runs.
FixtureDb* CostCenters::Fx = nullptr;
std::string CostCenters::Db;

TEST_F(CostCenters, ListsEveryCentreWithHeaderAndRestartsPagesPerCompany) {
  TPrintResult r = Print({});
  EXPECT_EQ(r.Log.Version, "[versao: 1.0.26.0]");
  std::vector<Line> lines = Lines(r.Log);
  EXPECT_EQ(Classifs(lines), (std::vector<std::string>{"1", "1.01", "1.01.001", "1.02", "2", "2.01", "10", "10.1"}));
  // The company change ends the page and the next company starts at page 1.
  EXPECT_EQ(ByPage(lines), (std::vector<std::vector<std::string>>{{"1", "1.01", "1.01.001", "1.02", "2", "2.01"},
                                                                   {"10", "10.1"}}));
  // An assertion that stops the test, because the pages are indexed directly below.
  ASSERT_EQ(r.Log.Pages.size(), 2u);
  EXPECT_EQ(r.Log.Pages[0].PageNo, 1);
  EXPECT_EQ(r.Log.Pages[1].PageNo, 1);
  // Synthetic centres are marked "S".
  std::map<std::string, std::string> marks;
  // The classification alone can serve as key because the fixture repeats none between its two
  // companies.
  for (const Line& l : lines) marks[l.Classif] = l.Sintetico;
  EXPECT_EQ(marks["1"], "S");
  // Indexing a map with a key it lacks also yields an empty string, so this check means something
  // only together with the full list compared above.
  EXPECT_EQ(marks["1.01.001"], "");
  EXPECT_EQ(marks["10"], "S");
  // Each page header shows its own company, registration and folio.
  const TPrintSection& h1 = r.Log.Pages[0].Sections.at(0);
  const TPrintSection& h2 = r.Log.Pages[1].Sections.at(0);
  ASSERT_EQ(h1.Number, 1);
  EXPECT_EQ(Text(h1, "EtqEmpresa"), "Alfa Indústria Ltda");
  EXPECT_EQ(Text(h1, "EtqInscricao"), "CNPJ: 11.222.333/0001-81");
  EXPECT_EQ(Text(h1, "EtqFolha"), "Folha: 0001");
  EXPECT_EQ(Text(h1, "EtqTitulo"), "Relação de Centros de Custo");
  // No date is passed by this test, so the expected text depends on the date PrintModule prints
  // under.
  EXPECT_EQ(Text(h1, "EtqEmissao"), "Emissão: 13/12/2026");
  EXPECT_EQ(Text(h2, "EtqEmpresa"), "Beta Comércio S.A.");
  EXPECT_EQ(Text(h2, "EtqInscricao"), "CPF: 123.456.789-09");
  EXPECT_EQ(Text(h2, "EtqFolha"), "Folha: 0001");
  EXPECT_TRUE(r.Log.Messages.empty());
  EXPECT_FALSE(r.Log.Cancelled);
}

TEST_F(CostCenters, GroupBreakFollowsTheFirstClassificationLevel) {
  // 1.01 -> 1.02 keeps the page, 1.02 -> 2 ends it, 10 -> 10.1 keeps it; the
  // company change ends the page and restarts the numbers.
  TPrintResult r = Print({{"pQuebraGrupo", "1"}});
  std::vector<Line> lines = Lines(r.Log);
  EXPECT_EQ(ByPage(lines), (std::vector<std::vector<std::string>>{
                               {"1", "1.01", "1.01.001", "1.02"}, {"2", "2.01"}, {"10", "10.1"}}));
  ASSERT_EQ(r.Log.Pages.size(), 3u);
  EXPECT_EQ(r.Log.Pages[0].PageNo, 1);
  // A group break starts a new page but keeps counting within the company: the three physical
  // pages are numbered 1, 2 and then 1 again for company 2.
  EXPECT_EQ(r.Log.Pages[1].PageNo, 2);
  EXPECT_EQ(r.Log.Pages[2].PageNo, 1);
}

TEST_F(CostCenters, FiltersByPrefixAndSyntheticTogether) {
  // The blanks around the 1 do not count as part of the prefix. Both conditions apply at once:
  // 1.01.001 and 1.02 match the prefix but have type 2, and 2 is synthetic but does not match.
  TPrintResult r = Print({{"pClassifCentro", " 1 "}, {"pImpSintetica", "1"}});
  // "10" begins with "1" too; only synthetic centres remain.
  EXPECT_EQ(Classifs(Lines(r.Log)), (std::vector<std::string>{"1", "1.01", "10"}));
  TPrintResult s = Print({{"pImpSintetica", "1"}});
  EXPECT_EQ(Classifs(Lines(s.Log)), (std::vector<std::string>{"1", "1.01", "2", "10"}));
  // The prefix is compared as text and need not be a whole level: no centre is called 1.0, yet
  // three begin with it. 10 stays out because the dot must match as well.
  TPrintResult p = Print({{"pClassifCentro", "1.0"}});
  EXPECT_EQ(Classifs(Lines(p.Log)), (std::vector<std::string>{"1.01", "1.01.001", "1.02"}));
}

TEST_F(CostCenters, BlankLineBeforeEverySyntheticCentreIncludingTheFirstRow) {
  TPrintResult r = Print({{"pPularLinha", "1"}});
  std::vector<int> sections;
  // Section 9 is the blank line and section 8 the centre, so eight centres plus four synthetic
  // ones give twelve entries.
  for (const Line& l : Lines(r.Log)) sections.push_back(l.Section);
  // 1(S) 1.01(S) 1.01.001 1.02 2(S) 2.01 | 10(S) 10.1
  EXPECT_EQ(sections, (std::vector<int>{9, 8, 9, 8, 8, 8, 9, 8, 8, 9, 8, 8}));
}

TEST_F(CostCenters, CancelStopsAfterTheReportingRowWithoutAnotherPageEnd) {
  TPrintResult r = Print({}, 3);
  EXPECT_TRUE(r.Log.Cancelled);
  // Progress is reported once per row, and the row that reports the cancel is still printed:
  // cancelling at call 3 leaves three lines.
  EXPECT_EQ(r.ProgressCalls, 3);
  EXPECT_EQ(Classifs(Lines(r.Log)), (std::vector<std::string>{"1", "1.01", "1.01.001"}));
  EXPECT_EQ(r.Log.Pages.size(), 1u);
}

TEST_F(CostCenters, EmptySelectionPrintsNothing) {
  // "%" and "_" are characters of the prefix, not wildcards.
  for (const char* prefix : {"9", "1'", "'%", "x' or '1'='1", "%", "1_01", "1.%"}) {
    SCOPED_TRACE(prefix);
    TPrintResult r = Print({{"pClassifCentro", prefix}});
    EXPECT_TRUE(r.Log.Pages.empty());
    EXPECT_EQ(r.ProgressCalls, 0);
  }
  // The fixture has centres for companies 1 and 2 only, so a company without rows ends like a
  // prefix without matches.
  TPrintResult other = Print({{"pCodigoEmpresa", "3"}});
  EXPECT_TRUE(other.Log.Pages.empty());
}

TEST_F(CostCenters, FlagsAreConvertedStrictlyBeforeAnythingPrints) {
  struct Case {
    const char* Param;
    const char* Value;
  } cases[] = {{"pImpSintetica", ""}, {"pImpSintetica", "sim"}, {"pPularLinha", "x"}, {"pQuebraGrupo", " "}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Param) + "=" + c.Value);
    try {
      Print({{c.Param, c.Value}});
      // FAIL returns from the test, so the remaining cases are not tried once a value is accepted.
      FAIL() << "no error";
    } catch (const Exception& e) {
      // The message quotes the value after trimming, so the single blank given for pQuebraGrupo is
      // expected as ''.
      EXPECT_NE(e.Message.find(std::string("(") + c.Param + "): '" + Trim(c.Value) + "'. Informe um número inteiro."),
                std::string::npos)
          << e.Message;
    }
  }
}

TEST(CostCentersCli, PrintsTheDemoDatabaseAsJsonTextAndCsv) {
  TempDir t;
  std::string db = t / "demo.sqlite";
  CmdResult gen = RunCmd(Nrw() + " demo-db " + Quote(db) + " --companies 2 --entries 500");
  ASSERT_EQ(gen.Status, 0) << gen.Err;

  CmdResult json = RunCmd(Nrw() + " print nRptCostCenters --db " + Quote(db) + " --date 01/02/2025 --format json -o " +
                       Quote(t / "log.json") + " --export " + Quote(t / "rows.csv"));
  ASSERT_EQ(json.Status, 0) << json.Err;
  nlohmann::json log = nlohmann::json::parse(ReadFile(t / "log.json"));
  EXPECT_EQ(log["module"], "nRptCostCenters");
  EXPECT_EQ(log["version"], "[versao: 1.0.26.0]");
  // Every centre of the database is printed once, in classification order per company.
  auto conn = OpenConnection(db);
  auto all = conn->Query("select count(*) as N from CENTROCUSTO", Variant());
  int printed = 0;
  for (const auto& page : log["pages"])
    for (const auto& sec : page["sections"])
      if (sec["number"] == 8) ++printed;
  // No company parameter was given, so the count covers the centres of both companies.
  EXPECT_EQ(printed, all->FieldByName("N")->AsInteger());
  // Keeps the equality above from passing on an empty or nearly empty table.
  EXPECT_GT(printed, 10);
  // The export holds the main query's rows.
  std::string csv = ReadFile(t / "rows.csv");
  // The comparison runs up to the first line feed, so a carriage return before it would fail the
  // test.
  EXPECT_EQ(csv.substr(0, csv.find('\n')), "CODIGOEMPRESA;CODIGOCENTROCUSTO;CLASSIFCENTROCUSTO;DESCRCENTROCUSTO;TIPOCENTROCUSTO");

  // Without --format and -o the report comes out as text on standard output, where the checks
  // below look for it.
  CmdResult text = RunCmd(Nrw() + " print nRptCostCenters --db " + Quote(db) + " -p pCodigoEmpresa=1 -p pImpSintetica=1");
  ASSERT_EQ(text.Status, 0) << text.Err;
  EXPECT_NE(text.Out.find("Relação de Centros de Custo"), std::string::npos);
  EXPECT_NE(text.Out.find("Folha: 0001"), std::string::npos);
}

TEST(CostCentersCli, ErrorsReachTheUserAsMessagesWithNonZeroExit) {
  TempDir t;
  std::string db = t / "demo.sqlite";
  ASSERT_EQ(RunCmd(Nrw() + " demo-db " + Quote(db) + " --companies 1 --entries 100").Status, 0);
  // Cases that leave Status out expect 1.
  struct Case {
    std::string Args;
    std::string Message;
    int Status = 1;  // 2: wrong usage of the command line
  } cases[] = {
      {"-p pImpSintetica=x", "Valor inválido para \"Somente sintéticos\" (pImpSintetica): 'x'."},
      {"-p pNaoExiste=1", "Parâmetro 'pNaoExiste' não existe no relatório nRptCostCenters."},
      {"--format xls", "Formato desconhecido: 'xls'. Use pdf, text ou json.", 2},
      {"-o " + Quote(t / "nao/existe/saida.txt"), "A pasta de saída não existe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Args);
    CmdResult r = RunCmd(Nrw() + " print nRptCostCenters --db " + Quote(db) + " " + c.Args);
    EXPECT_EQ(r.Status, c.Status);
    EXPECT_NE(r.Err.find(c.Message), std::string::npos) << r.Err;
  }
  CmdResult missing = RunCmd(Nrw() + " print nRptCostCenters --db " + Quote(t / "nenhum.sqlite"));
  EXPECT_EQ(missing.Status, 1);
  EXPECT_NE(missing.Err.find("nenhum.sqlite"), std::string::npos) << missing.Err;
  CmdResult unknown = RunCmd(Nrw() + " print nRptNaoExiste --db " + Quote(db));
  EXPECT_EQ(unknown.Status, 1);
  EXPECT_NE(unknown.Err.find("Módulo 'nRptNaoExiste' não encontrado"), std::string::npos) << unknown.Err;
}

TEST(CostCentersCli, CancelAtStopsTheWalk) {
  TempDir t;
  std::string db = t / "demo.sqlite";
  ASSERT_EQ(RunCmd(Nrw() + " demo-db " + Quote(db) + " --companies 1 --entries 100").Status, 0);
  // nrw publishes nothing of a cancelled run and says so.
  CmdResult r = RunCmd(Nrw() + " print nRptCostCenters --db " + Quote(db) + " --format json --cancel-at 2");
  EXPECT_EQ(r.Status, 1) << r.Err;
  EXPECT_EQ(r.Out, "");
  EXPECT_NE(r.Err.find("cancelada"), std::string::npos);
  // The walk itself stops at the cancel: two rows printed.
  TPrintResult res = PrintModule("nRptCostCenters", db, {}, 2);
  EXPECT_TRUE(res.Log.Cancelled);
  int printed = 0;
  for (const TPrintPage& page : res.Log.Pages)
    for (const TPrintSection& sec : page.Sections)
      if (sec.Number == 8) ++printed;
  EXPECT_EQ(printed, 2);
}

}  // namespace
