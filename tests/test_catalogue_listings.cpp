// The history-group, chart-definition and small master-data listings as a
// user meets them: printed through the host on a small fixture database (and
// on the demo database through nrw), asserted on the print log.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <unistd.h>

#include "db/demo_generator.h"
#include "host/app/runner.h"
#include "host/core/exception.h"
#include "host/core/rtl.h"
#include "host/data/nutildb.h"
#include "tests/test_support.h"

using namespace nrw;
using namespace nrwtest;

namespace {

// Two companies; two standard charts whose descriptions sort the other way
// round from their codes; in company 1 two accounts share the description
// "Caixa" (110 and 220).
const char* kFixture = R"SQL(
insert into USUARIO (CODIGOUSUARIO, NOMEUSUARIO) values (1, 'Administrador'), (2, 'Maria Oliveira');

insert into CADPLANOPADRAO (CODIGOPADRAO, DESCRPLANO) values (1, 'Plano Padrão Varejo'), (2, 'Plano Padrão Agro');
insert into PLANOPADRAO (CODIGOPADRAO, CONTACTB, CLASSIFCONTA, DESCRCONTA, TIPOCONTA) values
  (1, 100, '1', 'ATIVO', 1), (1, 110, '1.1', 'Caixa', 2), (1, 120, '1.2', 'Bancos', 2),
  (1, 200, '2', 'PASSIVO', 1), (1, 210, '2.1', 'Fornecedores', 2),
  (2, 100, '1', 'ATIVO', 1), (2, 110, '1.1', 'Caixa', 2), (2, 300, '3', 'RECEITAS', 1);
insert into GRUPOHISTCTB (CODIGOGRUPOHISTCTB, DESCRGRUPOHISTCTB) values (1, 'Vendas'), (2, 'Compras'), (3, 'Pagamentos');
insert into PLPADGRUPOHIST (CODIGOPADRAO, CONTACTB, CODIGOGRUPOHISTCTB) values
  (1, 110, 1), (1, 110, 3), (1, 120, 3), (1, 210, 2), (2, 110, 1), (2, 300, 1);

insert into PLANOESPEC (CODIGOEMPRESA, CONTACTB, CLASSIFCONTA, DESCRCONTA, TIPOCONTA, CODIGOPADRAO) values
  (1, 110, '1.1', 'Caixa', 2, 1), (1, 120, '1.2', 'Bancos', 2, 1), (1, 210, '2.1', 'Fornecedores', 2, 1),
  (1, 220, '2.2', 'Caixa', 2, 1), (2, 110, '1.1', 'Caixa', 2, 1);
insert into PLESPECGRUPOHIST (CODIGOEMPRESA, CONTACTB, CODIGOGRUPOHISTCTB) values
  (1, 110, 1), (1, 110, 3), (1, 120, 3), (1, 210, 2), (1, 220, 2), (1, 220, 3), (2, 110, 1);

insert into PLANOPADRAODESATIV (CODIGOEMPRESA, CODIGOPADRAO, CONTACTB, DATADESATIV) values
  (1, 1, 120, '2024-12-01'), (1, 1, 110, '2024-11-15'), (1, 2, 300, '2024-10-01'), (2, 1, 210, '2024-09-30');

insert into CENTROCUSTO (CODIGOEMPRESA, CODIGOCENTROCUSTO, CLASSIFCENTROCUSTO, DESCRCENTROCUSTO, TIPOCENTROCUSTO) values
  (1, 1, '1.01', 'Administração', 2), (1, 2, '1.02', 'Vendas', 2), (1, 3, '2.01', 'Produção', 2),
  (2, 1, '1.01', 'Administração', 2), (2, 2, '1.02', 'Vendas', 2);
insert into TABELARATEIO (CODIGOEMPRESA, CONTACTB, CODIGOCENTROCUSTO, PERCRATEIO) values
  (1, 110, 1, 33.33), (1, 110, 2, 33.33), (1, 110, 3, 33.34), (1, 120, 1, 12.5),
  (2, 110, 1, 60), (2, 110, 2, 40);

insert into LOTECTB (CODIGOEMPRESA, CODIGOLOTECTB, DESCRLOTECTB, DATALOTECTB, CODIGOUSUARIO) values
  (1, 1, 'Abertura', '2025-01-02', 1), (1, 2, 'Folha de janeiro', '2025-01-31', 2), (1, 3, 'Vazio', '2025-02-01', 2),
  (2, 1, 'Vendas de janeiro', '2025-01-10', 1);
insert into LCTOCTB (CODIGOEMPRESA, CHAVELCTOCTB, CODIGOESTAB, DATALCTOCTB, CONTACTBDEB, CONTACTBCRED, CODIGOLOTECTB,
                     VALORLCTOCTB) values
  (1, 1, 1, '2025-01-02', 110, 120, 1, 1000.00), (1, 2, 1, '2025-01-02', 110, 120, 1, 250.50),
  (1, 3, 1, '2025-01-31', 110, 120, 2, 1234.56), (1, 4, 1, '2025-01-31', 110, 120, 2, 0.44),
  (2, 1, 1, '2025-01-10', 110, null, 1, 99.99), (2, 2, 1, '2025-01-10', 110, null, 1, 0.01),
  (2, 3, 1, '2025-01-10', 110, null, 2, 5000.00);

insert into TIPOORCAMENTO (CODIGOEMPRESA, CODIGOTIPOORCAM, DESCRTIPOORCAM) values (1, 1, 'Anual'), (2, 1, 'Anual');
insert into ORCAMENTOGER (CODIGOEMPRESA, CODIGOTIPOORCAM, CODIGOESTAB, CODIGOCENTROCUSTO, CONTACTB, COMPETENCIA, VALORORCADO) values
  (1, 1, 1, 1, 110, '2025-01-01', 1000.00), (1, 1, 1, 2, 110, '2025-01-01', 500.00),
  (1, 1, 1, 0, 120, '2025-02-01', 300.00), (1, 1, 1, 1, 110, '2025-03-01', 700.00),
  (2, 1, 1, 1, 110, '2025-01-01', 50.00), (2, 1, 1, 2, 110, '2024-02-01', 80.00);

insert into ORIGEMLCTOCTB (CODIGOORIGLCTOCTB, DESCRORIGLCTOCTB) values
  ('1', 'Planilha'), ('-1', 'Menos um'), ('LM', 'Manual'), ('07', 'Sete'), ('AB', 'Abertura');
)SQL";

// A page of the print log as the listings' tests read it: its printed number
// and one token per body section, "<section>:<label texts joined by |>".
struct Page {
  // The number the print shows, not the position of the page in the log. Listings that restart
  // numbering per company give two pages numbered 1, so only the order in the vector tells them
  // apart.
  int PageNo;
  // Body tokens in print order. Section 1, the page header, is left out by Pages and checked
  // through HeaderTexts instead.
  std::vector<std::string> Lines;
  // EXPECT_EQ on vectors of Page needs this; a difference in number, text or order of lines makes
  // two pages unequal.
  bool operator==(const Page& o) const { return PageNo == o.PageNo && Lines == o.Lines; }
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Page.
// Without it a failed comparison would dump raw bytes. A page reads as {1: [8:Conta Contábil: 110
// Caixa] [9:1|Vendas]}.
void PrintTo(const Page& p, std::ostream* os) {
  *os << "{" << p.PageNo << ":";
  for (const std::string& l : p.Lines) *os << " [" << l << "]";
  *os << "}";
}

// Builds the text the expectations compare, taking the objects in the order the section holds
// them. An object with empty text still adds its separator, so a batch line with a blank value
// ends in "Administrador|", and a section with no label or memo at all becomes just "10:".
std::string Token(const TPrintSection& s) {
  std::string t = std::to_string(s.Number) + ":";
  // The flag is needed because t already holds the section number, so testing t for emptiness
  // could not tell whether a separator is due.
  bool first = true;
  for (const TPrintObject& o : s.Objects) {
    // Objects of other kinds are skipped so that the tokens depend on printed text alone and not
    // on the decoration around it.
    if (o.Kind != "label" && o.Kind != "memo") continue;
    if (!first) t += "|";
    t += o.Text;
    first = false;
  }
  return t;
}

// Reduces a whole log to comparable values. Pages with the same printed number are kept as
// separate entries, which is how the tests see a numbering restart.
std::vector<Page> Pages(const TPrintLog& log) {
  std::vector<Page> out;
  for (const TPrintPage& p : log.Pages) {
    Page page{p.PageNo, {}};
    // Number 1 is the page header; HeaderTexts relies on it being the first section of the page.
    for (const TPrintSection& s : p.Sections)
      if (s.Number != 1) page.Lines.push_back(Token(s));
    out.push_back(std::move(page));
  }
  return out;
}

// Every body token of the run, pages ignored.
std::vector<std::string> Lines(const TPrintLog& log) {
  // Flattens the pages for tests that care about which lines come out and in what order, but not
  // about where a page ends.
  std::vector<std::string> out;
  for (const Page& p : Pages(log)) out.insert(out.end(), p.Lines.begin(), p.Lines.end());
  return out;
}

// The page header's text of one object on every page.
std::vector<std::string> HeaderTexts(const TPrintLog& log, const std::string& name) {
  // Gives one entry per page, so the length of an expected vector also states how many pages there
  // are.
  std::vector<std::string> out;
  for (const TPrintPage& p : log.Pages) {
    // An EXPECT records the failure and carries on, so the check on the next line is still needed
    // to keep front() away from an empty vector.
    EXPECT_FALSE(p.Sections.empty());
    if (p.Sections.empty()) continue;
    EXPECT_EQ(p.Sections.front().Number, 1);
    out.push_back(Text(p.Sections.front(), name));
  }
  return out;
}

// All tests of the suite print from one database built once, so a test must not change it. A test
// that needs another schema or other rows builds its own database and overrides Request's
// Database, as the failing sum query test does.
class CatalogueListings : public ::testing::Test {
protected:
  // Runs once before the first test of the suite. kFixture holds no company names although the
  // listings print them, so kDuasEmpresas has to be loaded with it.
  static void SetUpTestSuite() {
    Fx = new FixtureDb({kDuasEmpresas, kFixture});
    Db = Fx->Path;
  }
  // Fx is a raw owning pointer because static suite state has to be created and destroyed at these
  // two points rather than with each test object.
  static void TearDownTestSuite() { delete Fx; }

  // Fills in everything a print needs, so a test can take the request and change one field, such
  // as ModulesDir, Database or Progress, before calling PrintReport. Params are pairs of name and
  // text, just as a user would type them.
  static TPrintRequest Request(const std::string& module, std::vector<std::pair<std::string, std::string>> params,
                               int cancelAt = 0) {
    TPrintRequest req;
    req.Module = module;
    req.ModulesDir = ModulesDir();
    req.Database = Db;
    req.Params = std::move(params);
    // The number of the progress call that answers with a cancel; 0 leaves the run uncancelled.
    // With 3, a listing that obeys stops after three calls.
    req.CancelAt = cancelAt;
    // A fixed issue date keeps the header text the same on every day the tests run; it comes out
    // as "Emissão: 13/12/2026".
    req.DataEmissao = "13/12/2026";
    return req;
  }
  // The short way for tests that need no change to the request. An exception from the print passes
  // through to the caller; Error is the variant that turns it into text.
  static TPrintResult Print(const std::string& module, std::vector<std::pair<std::string, std::string>> params = {},
                            int cancelAt = 0) {
    return PrintReport(Request(module, std::move(params), cancelAt));
  }
  // The message of the exception a print raises ("" when it prints).
  static std::string Error(const std::string& module, std::vector<std::pair<std::string, std::string>> params) {
    // Only the host's Exception is turned into a message. Anything else leaves the function and
    // fails the test, so a different kind of failure is not mistaken for an expected one.
    try {
      Print(module, std::move(params));
    } catch (const Exception& e) {
      return e.Message;
    }
    return "";
  }

  static FixtureDb* Fx;
  static std::string Db;
};
FixtureDb* CatalogueListings::Fx = nullptr;
std::string CatalogueListings::Db;

// A modules folder holding a copy of one module whose definition runs another
// main query (to feed a listing rows in an order its own query never gives).
std::string ModuleWithQuery(const TempDir& dir, const std::string& module, const std::string& query) {
  // Module and definition must sit side by side under the same base name, so both go to the new
  // folder. copy_file throws if the target exists, so one folder can take a given module only
  // once.
  std::filesystem::copy_file(ModulesDir() + "/" + module + ".so", dir / (module + ".so"));
  nlohmann::json def = nlohmann::json::parse(ReadFile(ModulesDir() + "/" + module + ".json"));
  // Only the query text changes, so the replacement has to return the columns the module reads and
  // use the same parameter names.
  def["query"] = query;
  // The stream is a temporary destroyed at the end of this statement, so the file is flushed and
  // closed before any caller loads the module.
  std::ofstream(dir / (module + ".json")) << def.dump();
  // Returns only the path; the caller's TempDir must stay alive until the print is done.
  return dir.Path.string();
}

// ---------------------------------------------------------------- versions

TEST_F(CatalogueListings, EachModuleReportsItsVersion) {
  // The expected texts include the brackets and the "versao" prefix, since the comparison is on
  // the whole string the module reports.
  const std::map<std::string, std::string> versions = {
      {"nRptCompanyChartHistoryGroups", "[versao: 1.0.18.0]"}, {"nRptStandardChartHistoryGroups", "[versao: 1.0.0.0]"},
      {"nRptStandardChartDefinition", "[versao: 1.0.0.0]"},    {"nRptDeletedAccounts", "[versao: 1.0.18.0]"},
      {"nRptApportionmentTable", "[versao: 1.0.18.0]"},        {"nRptEntryBatches", "[versao: 1.0.25.1]"},
      {"nRptBudgetMgmt", "[versao: 1.1.4.0]"},                 {"nRptEntryOrigins", "[versao: 1.0.0.0]"}};
  for (const auto& [module, version] : versions) {
    // Names the module in a failure message; without it a mismatch inside the loop would not say
    // which entry it came from.
    SCOPED_TRACE(module);
    EXPECT_EQ(ModuleVersion(module, ModulesDir()), version);
  }
}

// ------------------------------------------------- company history groups

TEST_F(CatalogueListings, CompanyHistoryGroupsByAccountRestartPagesPerCompany) {
  // With no parameters the listing covers both companies and breaks by account.
  TPrintResult r = Print("nRptCompanyChartHistoryGroups");
  // A closing line between groups, none at the company change, none at the end.
  EXPECT_EQ(Pages(r.Log), (std::vector<Page>{
                              {1,
                               {"8:Conta Contábil: 110 Caixa", "9:1|Vendas", "9:3|Pagamentos", "10:",
                                "8:Conta Contábil: 120 Bancos", "9:3|Pagamentos", "10:",
                                "8:Conta Contábil: 210 Fornecedores", "9:2|Compras", "10:",
                                "8:Conta Contábil: 220 Caixa", "9:2|Compras", "9:3|Pagamentos"}},
                              {1, {"8:Conta Contábil: 110 Caixa", "9:1|Vendas"}}}));
  // One text per page, in page order: the header has to switch to the second company together with
  // its first line.
  EXPECT_EQ(HeaderTexts(r.Log, "EtqEmpresa"), (std::vector<std::string>{"Alfa Indústria Ltda", "Beta Comércio S.A."}));
  EXPECT_EQ(HeaderTexts(r.Log, "EtqInscricao"),
            (std::vector<std::string>{"CNPJ: 11.222.333/0001-81", "CPF: 123.456.789-09"}));
  EXPECT_EQ(HeaderTexts(r.Log, "EtqFolha"), (std::vector<std::string>{"Folha: 0001", "Folha: 0001"}));
  EXPECT_EQ(HeaderTexts(r.Log, "EtqEmissao"),
            (std::vector<std::string>{"Emissão: 13/12/2026", "Emissão: 13/12/2026"}));
  // The lines' column heading follows the layout.
  EXPECT_EQ(HeaderTexts(r.Log, "TitDescricao"), (std::vector<std::string>{"Grupo de Histórico", "Grupo de Histórico"}));
  EXPECT_FALSE(r.Log.Cancelled);
}

// The same seven rows as by account, with the roles swapped: the history group becomes the head
// and the accounts become the lines. In company 1 group 1 has one account, group 2 has two and
// group 3 has three.
TEST_F(CatalogueListings, CompanyHistoryGroupsByHistoryGroupInBothOrders) {
  TPrintResult byCode = Print("nRptCompanyChartHistoryGroups", {{"pQuebra", "2"}});
  EXPECT_EQ(Pages(byCode.Log),
            (std::vector<Page>{{1,
                                {"8:Grupo de Hístórico: 1 Vendas", "9:110|Caixa", "10:",
                                 "8:Grupo de Hístórico: 2 Compras", "9:210|Fornecedores", "9:220|Caixa", "10:",
                                 "8:Grupo de Hístórico: 3 Pagamentos", "9:110|Caixa", "9:120|Bancos", "9:220|Caixa"}},
                               {1, {"8:Grupo de Hístórico: 1 Vendas", "9:110|Caixa"}}}));
  // The column heading names what the lines hold, so it changes from history group to account
  // along with the break.
  EXPECT_EQ(HeaderTexts(byCode.Log, "TitDescricao"), (std::vector<std::string>{"Conta Contábil", "Conta Contábil"}));

  // Description order: Compras, Pagamentos, Vendas; "poStep_1" 0 and 2 alike.
  for (const char* ordem : {"0", "2"}) {
    SCOPED_TRACE(ordem);
    // Only the order of the groups changes. Inside Pagamentos the accounts stay 110, 120, 220, by
    // number, although "Bancos" would come before "Caixa" by description.
    TPrintResult byDescr = Print("nRptCompanyChartHistoryGroups", {{"pQuebra", "2"}, {"poStep_1", ordem}});
    EXPECT_EQ(Pages(byDescr.Log),
              (std::vector<Page>{{1,
                                  {"8:Grupo de Hístórico: 2 Compras", "9:210|Fornecedores", "9:220|Caixa", "10:",
                                   "8:Grupo de Hístórico: 3 Pagamentos", "9:110|Caixa", "9:120|Bancos", "9:220|Caixa",
                                   "10:", "8:Grupo de Hístórico: 1 Vendas", "9:110|Caixa"}},
                                 {1, {"8:Grupo de Hístórico: 1 Vendas", "9:110|Caixa"}}}));
  }
}

// Keeps the visible effect of sorting by description and then group code. The rows sort as
// Bancos/3, Caixa/1, Caixa/2, Caixa/3, Caixa/3, Fornecedores/2, and the accounts behind the Caixa
// rows are 110, 220, 110, 220. Six rows therefore give six heads and five closing lines.
TEST_F(CatalogueListings, CompanyHistoryGroupsAccountsWithEqualDescriptionsInterleave) {
  // By description the accounts are not told apart: 110 and 220, both
  // "Caixa", alternate by group code and every change of account is a head.
  TPrintResult r = Print("nRptCompanyChartHistoryGroups", {{"pCodigoEmpresa", "1"}, {"poStep_1", "2"}});
  // The two rows equal in both description and group code, 110 and 220 in group 3, are expected in
  // account order.
  EXPECT_EQ(Lines(r.Log), (std::vector<std::string>{
                              "8:Conta Contábil: 120 Bancos", "9:3|Pagamentos", "10:",
                              "8:Conta Contábil: 110 Caixa", "9:1|Vendas", "10:",
                              "8:Conta Contábil: 220 Caixa", "9:2|Compras", "10:",
                              "8:Conta Contábil: 110 Caixa", "9:3|Pagamentos", "10:",
                              "8:Conta Contábil: 220 Caixa", "9:3|Pagamentos", "10:",
                              "8:Conta Contábil: 210 Fornecedores", "9:2|Compras"}));
}

// The third row, account 120 with group 3, is the one whose progress call reports the cancel. Its
// head and line are still printed, but no closing line follows and company 2 gets no page.
TEST_F(CatalogueListings, CompanyHistoryGroupsCancelStopsAfterTheReportingRow) {
  TPrintResult r = Print("nRptCompanyChartHistoryGroups", {}, 3);
  EXPECT_TRUE(r.Log.Cancelled);
  EXPECT_EQ(r.ProgressCalls, 3);
  EXPECT_EQ(Pages(r.Log), (std::vector<Page>{{1,
                                              {"8:Conta Contábil: 110 Caixa", "9:1|Vendas", "9:3|Pagamentos", "10:",
                                               "8:Conta Contábil: 120 Bancos", "9:3|Pagamentos"}}}));
}

// --------------------------------------------- the "pQuebra" choice (all three)

TEST_F(CatalogueListings, BreakChoiceOutsideOneAndTwoStopsBeforePrinting) {
  // These three modules share the parameter, so they are held to the same message pattern.
  const char* modules[] = {"nRptCompanyChartHistoryGroups", "nRptStandardChartHistoryGroups",
                           "nRptStandardChartDefinition"};
  for (const char* module : modules)
    for (const char* value : {"3", "0", "-1", "12"}) {
      // Two nested loops give twelve combinations; the trace names the one that failed.
      SCOPED_TRACE(std::string(module) + " pQuebra=" + value);
      std::string msg = Error(module, {{"pQuebra", value}});
      // The loop checks only the parts common to the three modules: the parameter name and the
      // typed value in quotes, then the two accepted values. The descriptions in parentheses
      // differ by module.
      EXPECT_NE(msg.find("\"pQuebra\""), std::string::npos) << msg;
      EXPECT_NE(msg.find(std::string("\"") + value + "\""), std::string::npos) << msg;
      EXPECT_NE(msg.find("Valores aceitos: 1 ("), std::string::npos) << msg;
      EXPECT_NE(msg.find(") ou 2 ("), std::string::npos) << msg;
    }
  // One module is compared in full, so the exact wording and punctuation are fixed as well.
  EXPECT_EQ(Error("nRptStandardChartDefinition", {{"pQuebra", "3"}}),
            "Valor inválido no parâmetro \"pQuebra\": \"3\". Valores aceitos: 1 (quebra por Plano Padrão) ou 2 "
            "(quebra por Conta).");
  // Even a query without rows is not printed with an unknown choice.
  EXPECT_NE(Error("nRptStandardChartHistoryGroups", {{"pQuebra", "5"}, {"pCodigoPadrao", "9"}}), "");
}

// An unusable text falls back to 1 for both parameters: break by chart and order by code. This is
// the opposite of a number outside the range, which stops the print.
TEST_F(CatalogueListings, BlankOrNonNumericChoicesTakeTheDefaultOne) {
  // The reference run gives "1" explicitly for the break and leaves the order out, so it also
  // shows that a blank order equals an absent one.
  std::vector<std::string> expected = Lines(Print("nRptStandardChartDefinition", {{"pQuebra", "1"}}).Log);
  for (const char* value : {"", " ", "x"}) {
    SCOPED_TRACE(std::string("pQuebra='") + value + "'");
    // Both parameters get the bad text in the same run, so a fallback that failed for either one
    // would show up in the lines.
    EXPECT_EQ(Lines(Print("nRptStandardChartDefinition", {{"pQuebra", value}, {"poStep_1", value}}).Log), expected);
  }
}

// -------------------------------------------- standard chart history groups

TEST_F(CatalogueListings, StandardHistoryGroupsPagePerChartWithoutCompanyHeader) {
  // Chart 1 has four rows over three accounts and chart 2 has two rows over two accounts. The
  // change of chart ends the page without a closing line, as the company change does in the
  // company listing.
  TPrintResult r = Print("nRptStandardChartHistoryGroups");
  EXPECT_EQ(Pages(r.Log), (std::vector<Page>{{1,
                                              {"8:Conta : 110 Caixa", "9:1|Vendas", "9:3|Pagamentos", "10:",
                                               "8:Conta : 120 Bancos", "9:3|Pagamentos", "10:",
                                               "8:Conta : 210 Fornecedores", "9:2|Compras"}},
                                             {1, {"8:Conta : 110 Caixa", "9:1|Vendas", "10:",
                                                  "8:Conta : 300 RECEITAS", "9:1|Vendas"}}}));
  // The chart is named in the page header, which is why it does not appear in any body token.
  EXPECT_EQ(HeaderTexts(r.Log, "EtqPlano"), (std::vector<std::string>{"Plano Padrão: 1 - Plano Padrão Varejo",
                                                                      "Plano Padrão: 2 - Plano Padrão Agro"}));
  EXPECT_EQ(HeaderTexts(r.Log, "EtqPagina"), (std::vector<std::string>{"Página 1", "Página 1"}));
  // "<absent>" means that the header holds no object of that name, which is different from one
  // with an empty text.
  EXPECT_EQ(HeaderTexts(r.Log, "EtqEmpresa"), (std::vector<std::string>{"<absent>", "<absent>"}));

  // By history group in description order; the account order inside a group stays by number.
  TPrintResult g = Print("nRptStandardChartHistoryGroups", {{"pQuebra", "2"}, {"poStep_1", "0"}});
  // In chart 2 both accounts belong to group 1, so its page has one head with two lines and no
  // closing line.
  EXPECT_EQ(Pages(g.Log), (std::vector<Page>{{1,
                                              {"8:Grupo Hístórico: 2 Compras", "9:210|Fornecedores", "10:",
                                               "8:Grupo Hístórico: 3 Pagamentos", "9:110|Caixa", "9:120|Bancos", "10:",
                                               "8:Grupo Hístórico: 1 Vendas", "9:110|Caixa"}},
                                             {1, {"8:Grupo Hístórico: 1 Vendas", "9:110|Caixa", "9:300|RECEITAS"}}}));
  // The heading is "Conta" here, not "Conta Contábil" as in the company listing; the two layouts
  // word it differently.
  EXPECT_EQ(HeaderTexts(g.Log, "TitDescricao"), (std::vector<std::string>{"Conta", "Conta"}));
}

// Covers the two small ends: one group, where no closing line may appear since there is no next
// group, and no rows at all.
TEST_F(CatalogueListings, StandardHistoryGroupsSingleGroupAndEmptySelection) {
  TPrintResult one = Print("nRptStandardChartHistoryGroups", {{"pCodigoPadrao", "2"}, {"pQuebra", "2"}});
  EXPECT_EQ(Pages(one.Log), (std::vector<Page>{{1, {"8:Grupo Hístórico: 1 Vendas", "9:110|Caixa", "9:300|RECEITAS"}}}));

  TPrintResult none = Print("nRptStandardChartHistoryGroups", {{"pCodigoPadrao", "9"}});
  // Chart 9 does not exist. An empty selection gives no page, not even one with a header, and
  // progress is not reported once.
  EXPECT_TRUE(none.Log.Pages.empty());
  EXPECT_EQ(none.ProgressCalls, 0);
}

// ------------------------------------------------------- chart definition

TEST_F(CatalogueListings, ChartDefinitionNeverEndsAPageByItself) {
  // Both charts share one page, with a closing line between them, where the history group listing
  // starts a new page at the same change. Only a full page makes this listing go on to another,
  // which the demo database test shows.
  TPrintResult r = Print("nRptStandardChartDefinition");
  EXPECT_EQ(Pages(r.Log), (std::vector<Page>{{1,
                                              {"8:Plano Padrão: 1 Plano Padrão Varejo", "9:100|ATIVO", "9:110|Caixa",
                                               "9:120|Bancos", "9:200|PASSIVO", "9:210|Fornecedores", "10:",
                                               "8:Plano Padrão: 2 Plano Padrão Agro", "9:100|ATIVO", "9:110|Caixa",
                                               "9:300|RECEITAS"}}}));
  // Description order puts "Agro" first.
  TPrintResult d = Print("nRptStandardChartDefinition", {{"poStep_1", "2"}});
  // Looking at the first line is enough here: with code order it would be chart 1.
  EXPECT_EQ(Lines(d.Log).front(), "8:Plano Padrão: 2 Plano Padrão Agro");

  // Broken by account, the eight rows give six heads. Accounts 100 and 110 exist in both charts
  // and so get two lines each; the other four get one.
  TPrintResult a = Print("nRptStandardChartDefinition", {{"pQuebra", "2"}});
  EXPECT_EQ(Lines(a.Log), (std::vector<std::string>{
                              "8:Conta: 100 ATIVO", "9:1|Plano Padrão Varejo", "9:2|Plano Padrão Agro", "10:",
                              "8:Conta: 110 Caixa", "9:1|Plano Padrão Varejo", "9:2|Plano Padrão Agro", "10:",
                              "8:Conta: 120 Bancos", "9:1|Plano Padrão Varejo", "10:",
                              "8:Conta: 200 PASSIVO", "9:1|Plano Padrão Varejo", "10:",
                              "8:Conta: 210 Fornecedores", "9:1|Plano Padrão Varejo", "10:",
                              "8:Conta: 300 RECEITAS", "9:2|Plano Padrão Agro"}));
  // A single entry, because this break also leaves everything on one page.
  EXPECT_EQ(HeaderTexts(a.Log, "TitDescricao"), (std::vector<std::string>{"Plano Padrão"}));
}

// The cancel comes with the second row, account 110. That row is printed and then the loop ends,
// so the other three accounts of the chart and the whole second chart are missing.
TEST_F(CatalogueListings, ChartDefinitionCancelIsHonoured) {
  TPrintResult r = Print("nRptStandardChartDefinition", {}, 2);
  EXPECT_TRUE(r.Log.Cancelled);
  EXPECT_EQ(Lines(r.Log), (std::vector<std::string>{"8:Plano Padrão: 1 Plano Padrão Varejo", "9:100|ATIVO",
                                                    "9:110|Caixa"}));
}

// -------------------------------------------------------- deleted accounts

TEST_F(CatalogueListings, DeletedAccountsChartChangeKeepsNumberingCompanyChangeRestartsIt) {
  // Company 1 has two charts, so its second chart goes to page 2; company 2 begins again at 1.
  // Account 120 is inserted before 110 in the fixture, so the expected order shows that the rows
  // are sorted rather than taken as stored.
  TPrintResult r = Print("nRptDeletedAccounts");
  EXPECT_EQ(Pages(r.Log), (std::vector<Page>{{1, {"8:110|1.1|Caixa|15/11/2024", "8:120|1.2|Bancos|01/12/2024"}},
                                             {2, {"8:300|3|RECEITAS|01/10/2024"}},
                                             {1, {"8:210|2.1|Fornecedores|30/09/2024"}}}));
  // The chart name is appended to a fixed wording. The third page names chart 1 again, because
  // company 2 removed an account from that same chart.
  EXPECT_EQ(HeaderTexts(r.Log, "EtqPlano"),
            (std::vector<std::string>{"Contas Desativadas do Plano Padrão Varejo",
                                      "Contas Desativadas do Plano Padrão Agro",
                                      "Contas Desativadas do Plano Padrão Varejo"}));
  EXPECT_EQ(HeaderTexts(r.Log, "EtqEmpresa"),
            (std::vector<std::string>{"Alfa Indústria Ltda", "Alfa Indústria Ltda", "Beta Comércio S.A."}));
  EXPECT_EQ(HeaderTexts(r.Log, "EtqFolha"), (std::vector<std::string>{"Folha: 0001", "Folha: 0002", "Folha: 0001"}));
  // The title is the same on all three pages, so the expected vector repeats one text three times.
  EXPECT_EQ(HeaderTexts(r.Log, "EtqTitulo"), std::vector<std::string>(3, "Contas Desativadas dos Planos Padrão"));
}

// Cancelling on the second row hits the last row of the first chart, the point where a page end
// would otherwise come next.
TEST_F(CatalogueListings, DeletedAccountsCancelAndEmptySelection) {
  TPrintResult r = Print("nRptDeletedAccounts", {}, 2);
  EXPECT_TRUE(r.Log.Cancelled);
  // The row that saw the cancel is the last: no page end for the next chart.
  EXPECT_EQ(Pages(r.Log), (std::vector<Page>{{1, {"8:110|1.1|Caixa|15/11/2024", "8:120|1.2|Bancos|01/12/2024"}}}));

  // No company 3 in the fixture, so the query returns no rows.
  TPrintResult none = Print("nRptDeletedAccounts", {{"pCodigoEmpresa", "3"}});
  EXPECT_TRUE(none.Log.Pages.empty());
  EXPECT_EQ(none.ProgressCalls, 0);
}

// ------------------------------------------------------ apportionment table

TEST_F(CatalogueListings, ApportionmentTotalsPerAccountAndPageRestartPerCompany) {
  // Account 110 of company 1 adds up 33.33 + 33.33 + 33.34 = 100.00, and account 120 shows 12,50,
  // so a total is printed as it is and not forced to a full 100. Here section 10 is a total, so
  // unlike the closing line of the other listings it also appears before a company change and at
  // the end.
  TPrintResult r = Print("nRptApportionmentTable");
  EXPECT_EQ(Pages(r.Log),
            (std::vector<Page>{{1,
                                {"8:Conta: 110  1.1  Caixa", "9:1.01|1|Administração|33,33", "9:1.02|2|Vendas|33,33",
                                 "9:2.01|3|Produção|33,34", "10:Total da conta|100,00", "8:Conta: 120  1.2  Bancos",
                                 "9:1.01|1|Administração|12,50", "10:Total da conta|12,50"}},
                               {1,
                                {"8:Conta: 110  1.1  Caixa", "9:1.01|1|Administração|60,00", "9:1.02|2|Vendas|40,00",
                                 "10:Total da conta|100,00"}}}));
  EXPECT_EQ(HeaderTexts(r.Log, "EtqEmpresa"), (std::vector<std::string>{"Alfa Indústria Ltda", "Beta Comércio S.A."}));
}

// The module totals by change of account between neighbouring rows, so it depends on the query
// delivering an account's rows together. This test breaks that order on purpose to pin what
// happens then.
TEST_F(CatalogueListings, ApportionmentAccountSplitByTheQueryOrderGetsTwoTotals) {
  // Has to outlive PrintReport, which loads the module from this folder.
  TempDir mods;
  TPrintRequest req = Request("nRptApportionmentTable", {{"pCodigoEmpresa", "1"}});
  // Sorting by cost centre first delivers account 110, then 120, then 110 twice.
  req.ModulesDir = ModuleWithQuery(
      mods, "nRptApportionmentTable",
      "select T.CODIGOEMPRESA, T.CONTACTB, P.CLASSIFCONTA, P.DESCRCONTA, T.CODIGOCENTROCUSTO, C.CLASSIFCENTROCUSTO, "
      "C.DESCRCENTROCUSTO, T.PERCRATEIO from TABELARATEIO T left join PLANOESPEC P on P.CODIGOEMPRESA = T.CODIGOEMPRESA "
      "and P.CONTACTB = T.CONTACTB left join CENTROCUSTO C on C.CODIGOEMPRESA = T.CODIGOEMPRESA and "
      "C.CODIGOCENTROCUSTO = T.CODIGOCENTROCUSTO where T.CODIGOEMPRESA = :pCodigoEmpresa "
      "order by T.CODIGOCENTROCUSTO, T.CONTACTB");
  TPrintResult r = PrintReport(req);
  // Account 110 gets one total of 33,33 and a second of 33.33 + 33.34 = 66,67. The sum starts
  // again at each head, so the second total does not include the first.
  EXPECT_EQ(Lines(r.Log), (std::vector<std::string>{
                              "8:Conta: 110  1.1  Caixa", "9:1.01|1|Administração|33,33", "10:Total da conta|33,33",
                              "8:Conta: 120  1.2  Bancos", "9:1.01|1|Administração|12,50", "10:Total da conta|12,50",
                              "8:Conta: 110  1.1  Caixa", "9:1.02|2|Vendas|33,33", "9:2.01|3|Produção|33,34",
                              "10:Total da conta|66,67"}));
}

// The cancel arrives on the second of the three rows of account 110. A total at that point would
// be 66,66, a partial sum that looks like a finished one, and the test expects none.
TEST_F(CatalogueListings, ApportionmentCancelLeavesTheAccountWithoutTotal) {
  TPrintResult r = Print("nRptApportionmentTable", {}, 2);
  EXPECT_TRUE(r.Log.Cancelled);
  EXPECT_EQ(Lines(r.Log), (std::vector<std::string>{"8:Conta: 110  1.1  Caixa", "9:1.01|1|Administração|33,33",
                                                    "9:1.02|2|Vendas|33,33"}));
  // A company without rows gives no page and so no stray total either.
  EXPECT_TRUE(Print("nRptApportionmentTable", {{"pCodigoEmpresa", "3"}}).Log.Pages.empty());
}

// ------------------------------------------------------------ entry batches

TEST_F(CatalogueListings, EntryBatchesWithTheirSumsPerCompany) {
  // Type 2 adds the value of each batch: 1000.00 + 250.50 = 1.250,50 and 1234.56 + 0.44 = 1.235,00
  // in company 1, and 99.99 + 0.01 = 100,00 in company 2. The entry of 5000.00 in company 2 names
  // a batch with no row in LOTECTB, so no line shows it.
  TPrintResult r = Print("nRptEntryBatches", {{"pTipo", "2"}});
  // Batch 2 of company 2 (5.000,00) belongs to no batch of company 1; a batch
  // without entries sums to zero.
  EXPECT_EQ(Pages(r.Log), (std::vector<Page>{{1,
                                              {"8:1|Abertura|02/01/2025|Administrador|1.250,50",
                                               "8:2|Folha de janeiro|31/01/2025|Maria Oliveira|1.235,00",
                                               "8:3|Vazio|01/02/2025|Maria Oliveira|0,00"}},
                                             {1, {"8:1|Vendas de janeiro|10/01/2025|Administrador|100,00"}}}));
  // The title of the value column is filled only when values are printed; compare the run without
  // them, which expects an empty text.
  EXPECT_EQ(HeaderTexts(r.Log, "valorlctotitulo"), (std::vector<std::string>{"Valor Lcto", "Valor Lcto"}));
  // With no dates given the period caption exists but is empty, which is why the expectation is ""
  // and not "<absent>".
  EXPECT_EQ(HeaderTexts(r.Log, "data"), (std::vector<std::string>{"", ""}));
  EXPECT_EQ(HeaderTexts(r.Log, "EtqEmpresa"), (std::vector<std::string>{"Alfa Indústria Ltda", "Beta Comércio S.A."}));
}

// The parameter is compared as text, without trimming or conversion to a number, so "02" and "2 "
// count as a listing without values.
TEST_F(CatalogueListings, EntryBatchesValuesOnlyForTheExactTextTwo) {
  for (const char* tipo : {"1", "02", " 2", "2 ", ""}) {
    SCOPED_TRACE(std::string("pTipo='") + tipo + "'");
    TPrintResult r = Print("nRptEntryBatches", {{"pTipo", tipo}, {"pCodigoEmpresa", "1"}});
    // The value object is still in the section with an empty text, hence the separator at the end
    // of each token.
    EXPECT_EQ(Lines(r.Log), (std::vector<std::string>{"8:1|Abertura|02/01/2025|Administrador|",
                                                      "8:2|Folha de janeiro|31/01/2025|Maria Oliveira|",
                                                      "8:3|Vazio|01/02/2025|Maria Oliveira|"}));
    EXPECT_EQ(HeaderTexts(r.Log, "valorlctotitulo"), (std::vector<std::string>{""}));
  }
}

// The caption keeps "1/1/2025" without leading zeros, while the rows are filtered by the date it
// means. Both ends count: the batch of 31/01/2025 is printed and the one of 01/02/2025 is not.
TEST_F(CatalogueListings, EntryBatchesPeriodCaptionShowsTheTextsAsTyped) {
  TPrintResult r = Print("nRptEntryBatches", {{"pDataInicial", "1/1/2025"}, {"pDataFinal", "31/01/2025"}});
  EXPECT_EQ(HeaderTexts(r.Log, "data"),
            (std::vector<std::string>{"Período: 1/1/2025 a 31/01/2025", "Período: 1/1/2025 a 31/01/2025"}));
  EXPECT_EQ(Lines(r.Log), (std::vector<std::string>{"8:1|Abertura|02/01/2025|Administrador|",
                                                    "8:2|Folha de janeiro|31/01/2025|Maria Oliveira|",
                                                    "8:1|Vendas de janeiro|10/01/2025|Administrador|"}));
  // One date alone narrows the rows but shows no period.
  TPrintResult from = Print("nRptEntryBatches", {{"pDataInicial", "01/02/2025"}});
  // The caption needs both dates, so it stays empty although the filter is active.
  EXPECT_EQ(HeaderTexts(from.Log, "data"), (std::vector<std::string>{""}));
  // The starting date itself is included, and company 2 has no batch that late and therefore no
  // page.
  EXPECT_EQ(Lines(from.Log), (std::vector<std::string>{"8:3|Vazio|01/02/2025|Maria Oliveira|"}));
}

// This module carries on after the cancel, unlike the chart listings. All four batches of both
// companies are printed and progress is called for each, while the host still marks the log as
// cancelled.
TEST_F(CatalogueListings, EntryBatchesIgnoreACancel) {
  TPrintResult r = Print("nRptEntryBatches", {}, 1);
  EXPECT_TRUE(r.Log.Cancelled);
  EXPECT_EQ(r.ProgressCalls, 4);
  EXPECT_EQ(Lines(r.Log).size(), 4u);
  EXPECT_EQ(r.Log.Pages.size(), 2u);
}

// The failure has to surface as an exception that names the missing table, not as a listing with
// empty or zero values.
TEST_F(CatalogueListings, EntryBatchesFailingSumQueryEndsTheRun) {
  TempDir t;
  // A database of its own, because dropping a table from the shared one would break the tests that
  // run afterwards.
  std::string db = t / "sem_lancamentos.sqlite";
  {
    // The inner block ends the connection's life before the print opens the same file.
    auto conn = CreateSchemaDb(db);
    conn->ExecuteScript(kDuasEmpresas);
    conn->ExecuteScript(kFixture);
    conn->ExecuteScript("drop table LCTOCTB");
  }
  TPrintRequest req = Request("nRptEntryBatches", {{"pTipo", "2"}});
  // Only the database is swapped; the request otherwise matches those of the other batch tests.
  req.Database = db;
  try {
    PrintReport(req);
    // Reached only if the print succeeds. FAIL records the failure and returns from the test, so
    // the second print is not tried.
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_NE(e.Message.find("LCTOCTB"), std::string::npos) << e.Message;
  }
  // Without values the same database prints.
  req.Params = {{"pTipo", "1"}};
  // The four batches come out, which shows that the entries table is read only when values are
  // asked for.
  EXPECT_EQ(Lines(PrintReport(req).Log).size(), 4u);
}

// ---------------------------------------------------- management budget

TEST_F(CatalogueListings, BudgetPerCostCentreWithCentreZeroShownEmpty) {
  // Rows are ordered by cost centre before account, so the row with centre 0 comes first although
  // its account 120 follows 110. Its centre code and description are both printed empty, which
  // leaves three separators in a row.
  TPrintResult r = Print("nRptBudgetMgmt");
  EXPECT_EQ(Pages(r.Log), (std::vector<Page>{{1,
                                              {"8:1|1|||1.2|120 - Bancos|02/2025|300,00",
                                               "8:1|1|1|Administração|1.1|110 - Caixa|01/2025|1.000,00",
                                               "8:1|1|1|Administração|1.1|110 - Caixa|03/2025|700,00",
                                               "8:1|1|2|Vendas|1.1|110 - Caixa|01/2025|500,00"}},
                                             {1,
                                              {"8:1|1|1|Administração|1.1|110 - Caixa|01/2025|50,00",
                                               "8:1|1|2|Vendas|1.1|110 - Caixa|02/2024|80,00"}}}));
  // Each company starts its own page, again numbered 1.
  EXPECT_EQ(HeaderTexts(r.Log, "EtqEmpresa"), (std::vector<std::string>{"Alfa Indústria Ltda", "Beta Comércio S.A."}));
  EXPECT_EQ(HeaderTexts(r.Log, "data"), (std::vector<std::string>{"", ""}));
}

TEST_F(CatalogueListings, BudgetWithoutCentresSumsThem) {
  TPrintResult r = Print("nRptBudgetMgmt", {{"pCentro", "0"}, {"pCodigoEmpresa", "1"}});
  EXPECT_EQ(Lines(r.Log), (std::vector<std::string>{"8:1|1||(todos)|1.1|110 - Caixa|01/2025|1.500,00",
                                                    "8:1|1||(todos)|1.1|110 - Caixa|03/2025|700,00",
                                                    "8:1|1||(todos)|1.2|120 - Bancos|02/2025|300,00"}));
}

// The dates typed are widened to the first day of the starting month and the last day of the
// ending one, and the caption shows the widened dates. 15/01/2025 to 10/02/2025 becomes 01/01/2025
// to 28/02/2025, so the January rows count even though they are dated the 1st.
TEST_F(CatalogueListings, BudgetPeriodCoversWholeMonths) {
  TPrintResult r = Print("nRptBudgetMgmt", {{"pCentro", "0"}, {"pDataInicial", "15/01/2025"}, {"pDataFinal", "10/02/2025"}});
  EXPECT_EQ(HeaderTexts(r.Log, "data"),
            (std::vector<std::string>{"Período: 01/01/2025 a 28/02/2025", "Período: 01/01/2025 a 28/02/2025"}));
  // The March row of company 1 and the 2024 row of company 2 fall outside the widened period.
  EXPECT_EQ(Lines(r.Log), (std::vector<std::string>{"8:1|1||(todos)|1.1|110 - Caixa|01/2025|1.500,00",
                                                    "8:1|1||(todos)|1.2|120 - Bancos|02/2025|300,00",
                                                    "8:1|1||(todos)|1.1|110 - Caixa|01/2025|50,00"}));
  // A leap February ends on the 29th.
  TPrintResult leap = Print("nRptBudgetMgmt", {{"pDataInicial", "01/02/2024"}, {"pDataFinal", "01/02/2024"}});
  // One entry only, since no row of company 1 lies in February 2024 and a company without rows
  // gets no page.
  EXPECT_EQ(HeaderTexts(leap.Log, "data"), (std::vector<std::string>{"Período: 01/02/2024 a 29/02/2024"}));
  EXPECT_EQ(Lines(leap.Log), (std::vector<std::string>{"8:1|1|2|Vendas|1.1|110 - Caixa|02/2024|80,00"}));
  // Typed the wrong way round, but both dates lie in March. Widening turns them into 01/03/2025
  // and 31/03/2025, so the period is valid and the 700,00 is found.
  TPrintResult one = Print("nRptBudgetMgmt", {{"pDataInicial", "31/03/2025"}, {"pDataFinal", "01/03/2025"},
                                              {"pCodigoEmpresa", "1"}});
  EXPECT_EQ(HeaderTexts(one.Log, "data"), (std::vector<std::string>{"Período: 01/03/2025 a 31/03/2025"}));
  EXPECT_EQ(Lines(one.Log), (std::vector<std::string>{"8:1|1|1|Administração|1.1|110 - Caixa|03/2025|700,00"}));
}

// Each date is tried alone, so either one is enough to stop the print. 31/02/2025 has a correct
// form but no such day exists, and the message must quote the text as typed.
TEST_F(CatalogueListings, BudgetInvalidDateEndsTheRunAndCancelIsIgnored) {
  for (const char* name : {"pDataInicial", "pDataFinal"}) {
    SCOPED_TRACE(name);
    std::string msg = Error("nRptBudgetMgmt", {{name, "31/02/2025"}});
    EXPECT_NE(msg.find("'31/02/2025' não é uma data válida"), std::string::npos) << msg;
  }
  TPrintResult r = Print("nRptBudgetMgmt", {}, 1);
  EXPECT_TRUE(r.Log.Cancelled);
  // Six calls for the six budget rows of both companies, although the first call already asked to
  // stop.
  EXPECT_EQ(r.ProgressCalls, 6);
  EXPECT_EQ(Lines(r.Log).size(), 6u);
}

// ------------------------------------------------------------ entry origins

TEST_F(CatalogueListings, EntryOriginsByKind) {
  // The member Lines hides the function of the same name only inside this struct; the loop below
  // still calls the function. The expected order compares the codes as text: "-1", "07", "1",
  // "AB", "LM". Codes "07" and "1" are shown as "Usuário" and the other three, "-1" included, as
  // "Padrão". Kind 7 prints the same as 0.
  struct Case {
    const char* Tipo;
    std::vector<std::string> Lines;
  } cases[] = {
      {"0", {"8:-1|Menos um|Padrão", "8:07|Sete|Usuário", "8:1|Planilha|Usuário", "8:AB|Abertura|Padrão",
             "8:LM|Manual|Padrão"}},
      {"1", {"8:07|Sete|Usuário", "8:1|Planilha|Usuário"}},
      {"2", {"8:-1|Menos um|Padrão", "8:AB|Abertura|Padrão", "8:LM|Manual|Padrão"}},
      {"7", {"8:-1|Menos um|Padrão", "8:07|Sete|Usuário", "8:1|Planilha|Usuário", "8:AB|Abertura|Padrão",
             "8:LM|Manual|Padrão"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Tipo);
    TPrintResult r = Print("nRptEntryOrigins", {{"pTipo", c.Tipo}});
    EXPECT_EQ(Lines(r.Log), c.Lines);
    // An ASSERT, because the next line indexes the first page and must not run without it.
    ASSERT_EQ(r.Log.Pages.size(), 1u);
    EXPECT_EQ(Text(r.Log.Pages[0].Sections.at(0), "EtqPagina"), "Página 1");
  }
}

// The module reads all five origins but reports progress only for those it prints. Kind 1 prints
// two, so the calls are (1, 5) and (2, 5), and the count does not reach the total.
TEST_F(CatalogueListings, EntryOriginsCountPrintedRowsAgainstTheWholeTotal) {
  std::vector<std::pair<int, int>> calls;
  TPrintRequest req = Request("nRptEntryOrigins", {{"pTipo", "1"}});
  // Takes the place of the counting that cancelAt gives, so that the test sees both arguments.
  // Returning true is the request to cancel.
  req.Progress = [&](int cur, int total) {
    calls.emplace_back(cur, total);
    return true;  // a cancel is not looked at
  };
  TPrintResult r = PrintReport(req);
  EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{1, 5}, {2, 5}}));
  // The host records the request, yet both rows are printed.
  EXPECT_TRUE(r.Log.Cancelled);
  EXPECT_EQ(Lines(r.Log).size(), 2u);
}

// Unlike "pQuebra", where a blank or a letter means 1, a text that is not an integer ends this
// listing with an error. "1,5" shows that a decimal is refused and not cut to 1.
TEST_F(CatalogueListings, EntryOriginsKindIsConvertedStrictly) {
  for (const char* tipo : {"", "x", "1,5"}) {
    SCOPED_TRACE(std::string("pTipo='") + tipo + "'");
    std::string msg = Error("nRptEntryOrigins", {{"pTipo", tipo}});
    EXPECT_NE(msg.find("não é um valor inteiro válido"), std::string::npos) << msg;
  }
}

// ----------------------------------------- PostgreSQL (with NRW_TEST_PG set)

// The main queries and the batch sums print the same on both engines: date
// markers that may be blank, the month comparison of the budget, the grouped
// budget lines.
TEST_F(CatalogueListings, PostgreSqlPrintsTheSameAsSqlite) {
  // Without a PostgreSQL server set up the test is reported as skipped, not as passed.
  if (!PgSchema::Available()) GTEST_SKIP() << "NRW_TEST_PG not set";
  PgSchema schema("nrwcat");
  const std::string pg = schema.Uri();
  {
    // The same two scripts in the same order as in the shared SQLite database; any difference in
    // rows would make the comparison below meaningless.
    auto conn = OpenConnection(pg);
    CreateSchema(*conn);
    conn->ExecuteScript(kDuasEmpresas);
    conn->ExecuteScript(kFixture);
  }

  // Picks runs in which the engines could differ: sorting by description, sums, and periods with
  // both dates or only the last. A last date of 10/01/2025 keeps one batch in each company, and a
  // last date of 28/02/2024 keeps only the budget row of 80.00.
  struct Case {
    const char* Module;
    std::vector<std::pair<std::string, std::string>> Params;
  } cases[] = {
      {"nRptCompanyChartHistoryGroups", {{"pQuebra", "2"}, {"poStep_1", "2"}}},
      {"nRptStandardChartHistoryGroups", {}},
      {"nRptStandardChartDefinition", {{"pQuebra", "2"}}},
      {"nRptDeletedAccounts", {}},
      {"nRptApportionmentTable", {}},
      {"nRptEntryBatches", {{"pTipo", "2"}}},
      {"nRptEntryBatches", {{"pDataInicial", "01/01/2025"}, {"pDataFinal", "31/01/2025"}}},
      {"nRptEntryBatches", {{"pDataFinal", "10/01/2025"}}},
      {"nRptBudgetMgmt", {}},
      {"nRptBudgetMgmt", {{"pCentro", "0"}, {"pDataInicial", "15/01/2025"}, {"pDataFinal", "10/02/2025"}}},
      {"nRptBudgetMgmt", {{"pDataFinal", "28/02/2024"}}},
      {"nRptEntryOrigins", {{"pTipo", "2"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Module);
    // One request serves both prints, so only the database can explain a difference.
    TPrintRequest req = Request(c.Module, c.Params);
    std::vector<Page> onSqlite = Pages(PrintReport(req).Log);
    req.Database = pg;
    EXPECT_EQ(Pages(PrintReport(req).Log), onSqlite);
    // Two empty results would also be equal, so this makes sure that the case printed something.
    EXPECT_FALSE(onSqlite.empty());
  }
}

// ------------------------------------------------------ the demo database

TEST(CatalogueListingsCli, EveryListingPrintsTheDemoDatabase) {
  // Removed only at the end of the test, because the database inside it is opened both by this
  // process and by the commands it runs.
  TempDir t;
  std::string db = t / "demo.sqlite";
  CmdResult gen = RunCmd(Nrw() + " demo-db " + Quote(db) + " --companies 2 --entries 500");
  // Nothing below makes sense without the demo database, so a failed generator ends the test and
  // shows its error output.
  ASSERT_EQ(gen.Status, 0) << gen.Err;
  auto conn = OpenConnection(db);
  // Meant for queries that return one number: it reads the first field of the row the query starts
  // on.
  auto count = [&](const std::string& sql) { return conn->Query(sql, Variant())->Fields(0)->AsInteger(); };

  // Sections printed per module, by number.
  auto print = [&](const std::string& module, const std::string& args) {
    // Goes through the command line with JSON output, so argument handling and the JSON format are
    // covered along with the listing. The fixed date keeps the output repeatable.
    CmdResult r = RunCmd(Nrw() + " print " + module + " --db " + Quote(db) + " --date 01/02/2025 --format json " + args);
    // EXPECT and not ASSERT, since ASSERT returns without a value and this lambda has to return
    // the log.
    EXPECT_EQ(r.Status, 0) << module << ": " << r.Err;
    nlohmann::json log = r.Status == 0 ? nlohmann::json::parse(r.Out) : nlohmann::json::object();
    return log;
  };
  // Collects across all pages in print order, so a listing can be counted as a whole however many
  // pages it takes.
  auto sections = [](const nlohmann::json& log, int number) {
    std::vector<nlohmann::json> out;
    for (const auto& page : log["pages"])
      for (const auto& sec : page["sections"])
        if (sec["number"] == number) out.push_back(sec);
    return out;
  };
  // The JSON counterpart of Text, with the same "<absent>" answer when the section has no such
  // object.
  auto text = [](const nlohmann::json& sec, const std::string& name) {
    for (const auto& o : sec["objects"])
      if (o["name"] == name) return o["text"].get<std::string>();
    return std::string("<absent>");
  };

  // One line per row of each relation.
  nlohmann::json groups = print("nRptCompanyChartHistoryGroups", "");
  EXPECT_EQ(groups["version"], "[versao: 1.0.18.0]");
  // The cast gives both sides a signed type; the size of the vector is unsigned.
  EXPECT_EQ(int(sections(groups, 9).size()), count("select count(*) from PLESPECGRUPOHIST"));
  // Breaking by group instead of by account must not lose or repeat a row, so the count is still
  // that of the relation.
  EXPECT_EQ(int(sections(print("nRptStandardChartHistoryGroups", "-p pQuebra=2"), 9).size()),
            count("select count(*) from PLPADGRUPOHIST"));
  nlohmann::json def = print("nRptStandardChartDefinition", "");
  EXPECT_EQ(int(sections(def, 9).size()), count("select count(*) from PLANOPADRAO"));
  // One head per standard chart; a page that goes on inside one repeats it, marked.
  int cabecalhos = 0;
  // Heads repeated at the top of a following page carry " (continuação)" and are left out, which
  // leaves one per chart.
  for (const auto& s : sections(def, 8))
    if (text(s, "EtqCabecalho").find(" (continuação)") == std::string::npos) ++cabecalhos;
  EXPECT_EQ(cabecalhos, count("select count(*) from CADPLANOPADRAO"));
  // More heads than charts means that at least one page did go on inside a chart, so the marked
  // case really occurred in this run.
  EXPECT_GT(int(sections(def, 8).size()), cabecalhos);
  EXPECT_EQ(int(sections(print("nRptDeletedAccounts", ""), 8).size()),
            count("select count(*) from PLANOPADRAODESATIV"));
  // With "pTipo" left out, all origins are listed.
  EXPECT_EQ(int(sections(print("nRptEntryOrigins", ""), 8).size()), count("select count(*) from ORIGEMLCTOCTB"));

  // Every apportionment table of the demo shares out 100%.
  nlohmann::json rateio = print("nRptApportionmentTable", "");
  std::vector<nlohmann::json> totals = sections(rateio, 10);
  // One total for each pair of company and account also shows that no account was split in two by
  // the order of the rows.
  EXPECT_EQ(int(totals.size()), count("select count(*) from (select distinct CODIGOEMPRESA, CONTACTB from TABELARATEIO) X"));
  // Compared as text, so a sum such as 99,99 fails the test.
  for (const auto& s : totals) EXPECT_EQ(text(s, "EtqTotal"), "100,00");

  // The batch values equal the sums of their entries.
  nlohmann::json lotes = print("nRptEntryBatches", "-p pTipo=2 -p pCodigoEmpresa=1");
  std::vector<nlohmann::json> linhas = sections(lotes, 8);
  // Checked before the comparison loop, because the loop stops at the shorter of the two lists and
  // would not notice missing lines by itself.
  EXPECT_EQ(int(linhas.size()), count("select count(*) from LOTECTB where CODIGOEMPRESA = 1"));
  // The left join and coalesce give 0 to a batch without entries, as the listing does. The company
  // is part of the join because batch codes repeat between companies, and the order by code lines
  // the result up with the printed lines.
  auto sums = conn->Query(
      "select L.CODIGOLOTECTB, coalesce(sum(E.VALORLCTOCTB), 0) as TOTAL from LOTECTB L left join LCTOCTB E on "
      "E.CODIGOEMPRESA = L.CODIGOEMPRESA and E.CODIGOLOTECTB = L.CODIGOLOTECTB where L.CODIGOEMPRESA = 1 "
      "group by L.CODIGOLOTECTB order by L.CODIGOLOTECTB",
      Variant());
  int checked = 0;
  // Result and printed lines advance together; the second condition keeps the index inside linhas
  // when the query has more rows.
  for (sums->First(); !sums->Eof() && checked < int(linhas.size()); sums->Next(), ++checked) {
    EXPECT_EQ(text(linhas[checked], "Step_1.CodigoLoteCtb"), sums->FieldByName("CODIGOLOTECTB")->AsString());
    // The sum is formatted like the listing does it and compared as text. In the format the comma
    // and the point stand for the separators, which come out as in 1.250,50.
    EXPECT_EQ(text(linhas[checked], "valorlcto"), FormatFloat("#,##0.00", sums->FieldByName("TOTAL")->AsFloat()));
  }
  // Guards against a loop that compared few lines or none and would pass unnoticed.
  EXPECT_GT(checked, 10);

  // The budget, one company and one quarter, summed over the centres.
  nlohmann::json orc =
      print("nRptBudgetMgmt", "-p pCodigoEmpresa=1 -p pCentro=0 -p pDataInicial=01/01/2024 -p pDataFinal=31/03/2024");
  // The next line reads the first section of the first page, so an empty print has to stop here.
  ASSERT_FALSE(orc["pages"].empty());
  EXPECT_EQ(text(orc["pages"][0]["sections"][0], "data"), "Período: 01/01/2024 a 31/03/2024");
  double printed = 0;
  // The printed texts are turned back into numbers and added, so the check covers what a reader
  // sees and not what the query returned.
  for (const auto& s : sections(orc, 8)) printed += StrToFloat(text(s, "Step_1.ValorOrcado"));
  // Budget months are stored as dates, and between includes both ends, so this covers January to
  // March like the print. The rows are added without grouping, independently of how the listing
  // sums its centres.
  auto expected = conn->Query(
      "select sum(VALORORCADO) from ORCAMENTOGER where CODIGOEMPRESA = 1 and COMPETENCIA between '2024-01-01' and "
      "'2024-03-31'",
      Variant());
  // Adding floating-point numbers leaves tiny errors, so half a cent of difference is allowed.
  EXPECT_NEAR(printed, expected->Fields(0)->AsFloat(), 0.005);
  // Two sums of zero would also agree; this requires that the quarter has budget values.
  EXPECT_GT(printed, 0);
}

}  // namespace
