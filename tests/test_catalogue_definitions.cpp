// The definition listings of audit rules, ratios and revenues (company and
// standard charts) and the available account numbers, printed through the
// host on small fixture databases and on the demo database, asserted on the
// print log.
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "host/app/runner.h"
#include "host/core/exception.h"
#include "host/report/report.h"
#include "tests/test_support.h"

using namespace nrw;
using namespace nrwtest;

namespace {

// Company 1 (Alfa): chart with groups 1, 2, 3 and an account of group 5
// without root account; company 2 (Beta): an account of group 0 below the
// root account of group 1; company 3 (Gama): no account with balance control.
// Standard charts 1 and 2.
const char* kFixture = R"SQL(
insert into EMPRESA (CODIGOEMPRESA, NOMEEMPRESA) values
  (1, 'Alfa Indústria Ltda'), (2, 'Beta Comércio S.A.'), (3, 'Gama Serviços');
insert into ESTAB (CODIGOEMPRESA, CODIGOESTAB, INSCRFEDERAL, TIPOINSCR, SIGLAESTADO) values
  (1, 1, '11222333000181', 2, 'SP'), (2, 1, '12345678909', 1, 'AL'), (3, 1, '11222333000181', 2, 'PE');
insert into PLANOESPEC (CODIGOEMPRESA, CONTACTB, CLASSIFCONTA, DESCRCONTA, TIPOCONTA, NATURSALDO, CTRLSALDO) values
  (1, 3, '1', 'ATIVO', 1, 1, 3),
  (1, 7, '1.1', 'Caixa', 2, 1, 1),
  (1, 12, '2', 'PASSIVO', 1, -1, 3),
  (1, 15, '2.1', 'Fornecedores', 2, -1, 2),
  (1, 21, '5.1', 'Compensação', 2, 1, 3),
  (1, 30, '3', 'RECEITAS', 1, -1, 3),
  (1, 31, '3.1', 'Vendas', 2, -1, 2),
  (2, 1, '0.9', 'Transitória', 2, 1, 3),
  (2, 4, '1', 'ATIVO BETA', 1, 1, 3),
  (2, 8, '1.2', 'Bancos', 2, 1, 1),
  (3, 1, '1', 'ATIVO GAMA', 1, 1, 3);
insert into CADPLANOPADRAO (CODIGOPADRAO, DESCRPLANO) values (1, 'Plano Um'), (2, 'Plano Dois');
insert into PLANOPADRAO (CODIGOPADRAO, CONTACTB, CLASSIFCONTA, DESCRCONTA, TIPOCONTA, NATURSALDO, CTRLSALDO) values
  (1, 100, '1', 'ATIVO', 1, 1, 3),
  (1, 110, '1.1', 'Caixa', 2, 1, 1),
  (1, 120, '2.1', 'Fornecedores', 2, -1, 2),
  (2, 200, '1', 'ATIVO', 1, 1, 3),
  (2, 210, '1.1', 'Caixa Rural', 2, 1, 3);

insert into GRUAUDITORIA (CODIGOGRUAUDITORIA, DESCRGRUAUDITORIA) values (1, 'Disponibilidades');
insert into PLESPREGRAAUDCTB (CODIGOEMPRESA, CODIGOREGRAAUDCTB, DESCRREGRAAUDCTB, CODIGOGRUAUDITORIA, ORIGEMDADO) values
  (1, 1, 'Caixa confere', 1, 1), (1, 2, 'Sem linhas', 1, 0), (1, 3, 'Ativo', 1, 2),
  (2, 1, 'Beta confere', 1, 1), (3, 1, 'Gama confere', 1, 1);
insert into PLESPREGRAAUDCTBSEQ
  (CODIGOEMPRESA, CODIGOREGRAAUDCTB, SEQ, TIPOREGRAAUDCTB, CONTACTB, TIPOSALDO, OPERACAO) values
  (1, 1, 1, 1, 7, 5, 1), (1, 1, 2, 2, 15, 1, 2), (1, 1, 3, 2, 31, 6, 1), (1, 1, 4, 2, 12, 3, 2),
  (1, 3, 1, 1, 3, 4, 1), (1, 3, 2, 2, 999, 2, 1),
  (2, 1, 1, 1, 4, 2, 1), (3, 1, 1, 1, 1, 5, 1);
insert into PLPADREGRAAUDCTB (CODIGOPADRAO, CODIGOREGRAAUDCTB, DESCRREGRAAUDCTB, CODIGOGRUAUDITORIA) values
  (1, 1, 'Padrão um', 1), (1, 2, 'Padrão dois', 1), (2, 1, 'Rural', 1);
insert into PLPADREGRAAUDCTBSEQ
  (CODIGOPADRAO, CODIGOREGRAAUDCTB, SEQ, TIPOREGRAAUDCTB, CONTACTB, TIPOSALDO, OPERACAO) values
  (1, 1, 1, 1, 110, 5, 1), (1, 1, 2, 2, 120, 4, 2), (1, 2, 1, 1, 120, 3, 2), (1, 2, 2, 2, 110, 2, 1),
  (2, 1, 1, 1, 210, 1, 1);

insert into PLESPINDICE (CODIGOEMPRESA, CODIGOINDICE, DESCRINDICE, TIPORESULTADO, OBSERVACAO, ORIGEMDADO) values
  (1, 1, 'Liquidez', 1, 'Quanto maior, melhor.', 1),
  (1, 2, 'Uma parte', 2, '   ', 0),
  (1, 3, 'Três partes', 2, 'Observação escondida', 2),
  (1, 4, 'Sem linhas', 1, 'Ainda sem contas', 1),
  (2, 1, 'Beta', 1, null, 1);
insert into PLESPINDICESEQ (CODIGOEMPRESA, CODIGOINDICE, TIPOINDICE, SEQ, CONTACTB, TIPOSALDO, OPERACAO) values
  (1, 1, 1, 1, 12, 5, 1), (1, 1, 2, 2, 15, 6, 2), (1, 1, 2, 1, 7, 5, 1),
  (1, 2, 1, 1, 31, 2, 1),
  (1, 3, 1, 1, 12, 1, 1), (1, 3, 3, 1, 7, 3, 1), (1, 3, 2, 1, 15, 4, 2),
  (2, 1, 2, 1, 4, 5, 1), (2, 1, 1, 1, 8, 5, 1);
insert into PLPADINDICE (CODIGOPADRAO, CODIGOINDICE, DESCRINDICE, TIPORESULTADO, OBSERVACAO) values
  (1, 1, 'Liquidez padrão', 1, null), (2, 1, 'Rural', 2, 'Obs rural');
insert into PLPADINDICESEQ (CODIGOPADRAO, CODIGOINDICE, TIPOINDICE, SEQ, CONTACTB, TIPOSALDO, OPERACAO) values
  (1, 1, 2, 1, 110, 5, 1), (1, 1, 1, 1, 120, 5, 1), (2, 1, 1, 1, 210, 6, 2);

insert into GRURECEITA (CODIGOGRURECEITA, DESCRGRURECEITA) values (1, 'Operacionais');
insert into PLESPRECEITA (CODIGOEMPRESA, CODIGORECEITA, CODIGOGRURECEITA, DESCRRECEITA, ORIGEMDADO) values
  (1, 1, 1, 'Vendas líquidas', 1), (1, 2, 1, 'Vazia', 0), (1, 3, 1, 'Outra', 2), (2, 1, 1, 'Beta vendas', 1);
insert into PLESPRECEITASEQ (CODIGOEMPRESA, CODIGORECEITA, SEQ, CONTACTB, TIPOSALDO, OPERACAO) values
  (1, 1, 2, 15, 6, 2), (1, 1, 1, 31, 2, 1), (1, 3, 1, 7, 1, 1), (2, 1, 1, 4, 3, 1);
insert into PLPADRECEITA (CODIGOPADRAO, CODIGORECEITA, CODIGOGRURECEITA, DESCRRECEITA) values
  (1, 1, 1, 'Receita padrão'), (2, 1, 1, 'Receita rural');
insert into PLPADRECEITASEQ (CODIGOPADRAO, CODIGORECEITA, SEQ, CONTACTB, TIPOSALDO, OPERACAO) values
  (1, 1, 1, 110, 4, 2), (2, 1, 1, 210, 5, 1);
)SQL";

// One printed section instance: where it is and the texts of its objects.
struct Sec {
  // Copied from TPrintPage::Index. The tests pass 1 for the first page, while the Pages vector
  // itself is indexed from 0, so page 2 here is Pages[1].
  int Page = 0;    // physical page
  // Can differ from Page: the audit rules restart it at 1 for each company, so three physical
  // pages may all carry 1.
  int PageNo = 0;  // printed page number
  // Identifies the kind of line within one report. The same number means different things in
  // different modules: 10 is the blank line of the audit rules, the separator between parts of a
  // ratio and the group heading of the available numbers.
  int Number = 0;
  int Height = 0;
  // Keyed by object name. If two objects of one section shared a name, the later one would
  // overwrite the earlier.
  std::map<std::string, std::string> Text;
  // Filled with the same keys as Text. Tests read it with at(), which throws on an unknown name
  // instead of passing quietly.
  std::map<std::string, bool> Visible;
  // Unlike std::map's own operator this never inserts, and an unknown name gives "<absent>" rather
  // than "". That keeps a misspelt object name apart from an object printed with empty text, which
  // several tests expect.
  std::string operator[](const std::string& name) const {
    auto it = Text.find(name);
    return it == Text.end() ? "<absent>" : it->second;
  }
};

// Copies pages and sections in log order into one list, so an index runs on across pages: after a
// first page of six sections, element 6 is the header of the second page. The result owns its
// strings, so callers may pass the log of a temporary print result.
std::vector<Sec> Flatten(const TPrintLog& log) {
  std::vector<Sec> out;
  for (const TPrintPage& p : log.Pages)
    for (const TPrintSection& s : p.Sections) {
      Sec x;
      x.Page = p.Index;
      x.PageNo = p.PageNo;
      x.Number = s.Number;
      x.Height = s.Height;
      for (const TPrintObject& o : s.Objects) {
        x.Text[o.Name] = o.Text;
        x.Visible[o.Name] = o.Visible;
      }
      out.push_back(std::move(x));
    }
  return out;
}

// Section numbers of one physical page, in print order.
std::vector<int> Numbers(const std::vector<Sec>& secs, int page) {
  std::vector<int> out;
  for (const Sec& s : secs)
    if (s.Page == page) out.push_back(s.Number);
  return out;
}

// This overload joins the pages, so a page break no longer shows except as a further header
// section. Tests that use it therefore check the page count separately where the break matters.
std::vector<int> Numbers(const std::vector<Sec>& secs) {
  std::vector<int> out;
  for (const Sec& s : secs) out.push_back(s.Number);
  return out;
}

// The texts of one object over the instances of one section.
std::vector<std::string> Column(const std::vector<Sec>& secs, int number, const std::string& name) {
  // One entry for each instance, even when the section has no object of that name; the entry is
  // then "<absent>". Tests use this to count sections by passing "" as the name and looking only
  // at the size.
  std::vector<std::string> out;
  for (const Sec& s : secs)
    if (s.Number == number) out.push_back(s[name]);
  return out;
}

using Strings = std::vector<std::string>;

// The available numbers' lines in print order: a group's heading (section
// 10) and the lines of the lists (section 9).
Strings Lista(const std::vector<Sec>& secs) {
  // Other sections, such as the page header (1) and the range line (8), are skipped. Blank lines
  // are section 9 with empty text and stay in the result as "", so the expected lists show the
  // spacing as well.
  Strings out;
  for (const Sec& s : secs)
    if (s.Number == 9 || s.Number == 10) out.push_back(s[s.Number == 9 ? "etiTexto" : "etiGrupo"]);
  return out;
}
using Params = std::vector<std::pair<std::string, std::string>>;

// The tests of this suite share one database file, built once. They must only read it: a row
// changed by one test would alter what the others expect. A test that needs other rows builds its
// own database and passes its path to Print, as the long appendix test does.
class DefinitionListings : public ::testing::Test {
 protected:
  // Runs once before the first test of the suite. The directory has to exist before the path is
  // formed, and the script needs the tables that CreateSchemaDb has made.
  static void SetUpTestSuite() {
    Dir = new TempDir();
    Db = *Dir / "fixture.sqlite";
    auto conn = CreateSchemaDb(Db);
    conn->ExecuteScript(kFixture);
  }
  // Runs once after the last test of the suite, so the directory outlives each single test.
  static void TearDownTestSuite() { delete Dir; }

  // The default argument is evaluated at every call, not when the class is defined, so it picks up
  // the path that SetUpTestSuite stored in Db.
  static TPrintResult Print(const std::string& module, Params params, const std::string& db = Db) {
    return PrintModule(module, db, std::move(params));
  }
  // The message of the run's exception ("" when it printed).
  static std::string Failure(const std::string& module, Params params) {
    // Only the host's Exception is turned into a message. Another exception type leaves this
    // function and fails the test, so "" does mean that the run went through to its end. Tests
    // compare with "" to assert that a parameter was accepted.
    try {
      Print(module, std::move(params));
    } catch (const Exception& e) {
      return e.Message;
    }
    return "";
  }

  // Owned by the suite: created in SetUpTestSuite and deleted in TearDownTestSuite.
  static TempDir* Dir;
  // Empty until SetUpTestSuite has run, so it can't be used to initialise other static objects.
  static std::string Db;
};
TempDir* DefinitionListings::Dir = nullptr;
std::string DefinitionListings::Db;

// ---- audit rules -----------------------------------------------------------------------

TEST_F(DefinitionListings, CompanyAuditRulesLinesBreaksAndPageNumbersPerCompany) {
  // With no parameters the run covers the three companies and the three origins, and prints the
  // blank lines.
  TPrintResult r = Print("nRptCompanyChartAuditRules", {});
  EXPECT_EQ(r.Log.Version, "[versao: 1.1.14.0]");
  std::vector<Sec> s = Flatten(r.Log);
  // An ASSERT, because the checks below have no meaning with another page count. Three pages means
  // one for each company.
  ASSERT_EQ(r.Log.Pages.size(), 3u);
  // Rule 1 with four lines, rule 2 without lines, rule 3 with one line (its
  // line on an account outside the chart is not listed); a blank line after
  // each rule; column heads (11) under every page header.
  EXPECT_EQ(Numbers(s, 1), (std::vector<int>{1, 11, 8, 9, 9, 9, 9, 10, 8, 10, 8, 9, 10}));
  // Beta has a single rule with a single line: page header, column heads, rule, line, blank line.
  EXPECT_EQ(Numbers(s, 2), (std::vector<int>{1, 11, 8, 9, 10}));
  EXPECT_EQ(Numbers(s, 3), (std::vector<int>{1, 11, 8, 9, 10}));
  // Each company fits on one page here, so a restart at every company gives 1 throughout. The long
  // appendix test covers a company with a second page.
  for (const TPrintPage& p : r.Log.Pages) EXPECT_EQ(p.PageNo, 1) << p.Index;
  EXPECT_EQ(s[0]["EtqEmpresa"], "Alfa Indústria Ltda");
  EXPECT_EQ(s[0]["EtqTitulo"], "Regras de Auditoria do Plano de Contas");
  EXPECT_EQ(Column(s, 1, "EtqEmpresa"), (Strings{"Alfa Indústria Ltda", "Beta Comércio S.A.", "Gama Serviços"}));
  // Rules come by company and then by rule code. Codes repeat between companies, so "Regra 1"
  // appears three times.
  EXPECT_EQ(Column(s, 8, "EtqRegra"), (Strings{"Regra 1 - Caixa confere", "Regra 2 - Sem linhas", "Regra 3 - Ativo",
                                               "Regra 1 - Beta confere", "Regra 1 - Gama confere"}));
  // The definition lines: sequence, line kind, account, balance kind, operation.
  EXPECT_EQ(Column(s, 9, "EtqSeq"), (Strings{"1", "2", "3", "4", "1", "1", "1"}));
  // TIPOREGRAAUDCTB 1 prints as "Origem" and 2 as "Confronto".
  EXPECT_EQ(Column(s, 9, "EtqTipo"),
            (Strings{"Origem", "Confronto", "Confronto", "Confronto", "Origem", "Origem", "Origem"}));
  // Account number, two spaces, description. The ratios and revenues put five spaces between them,
  // so the expected texts can't be copied from one listing to another.
  EXPECT_EQ(Column(s, 9, "EtqConta"), (Strings{"7  Caixa", "15  Fornecedores", "31  Vendas", "12  PASSIVO", "3  ATIVO",
                                               "4  ATIVO BETA", "1  ATIVO GAMA"}));
  // Balance kind 6 has no text in the audit rules.
  EXPECT_EQ(Column(s, 9, "EtqSaldo"),
            (Strings{"Saldo Atual", "Saldo Anterior", "", "Débito", "Crédito", "Movimento", "Saldo Atual"}));
  // OPERACAO 1 prints as "Somar" and 2 as "Diminuir": rule 1 holds 1, 2, 1, 2 and the remaining
  // lines hold 1.
  EXPECT_EQ(Column(s, 9, "EtqOperacao"),
            (Strings{"Somar", "Diminuir", "Somar", "Diminuir", "Somar", "Somar", "Somar"}));
  // Neither the rule without lines nor the line on an unknown account leaves a message in the log.
  EXPECT_TRUE(r.Log.Messages.empty());
}

TEST_F(DefinitionListings, AuditRuleLinesFollowTheChosenOrder) {
  struct Case {
    const char* Order;
    Strings Seq;  // rule 1 of company 1
  } cases[] = {
      {"PS.SEQ", {"1", "2", "3", "4"}},
      {"SEQ desc", {"4", "3", "2", "1"}},
      {"PS.TIPOREGRAAUDCTB desc, PS.SEQ", {"2", "3", "4", "1"}},
      {"PL.DESCRCONTA", {"1", "2", "4", "3"}},  // Caixa, Fornecedores, PASSIVO, Vendas
      {"tiposaldo", {"2", "4", "1", "3"}},      // 1, 3, 5, 6
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Order);
    // Limited to company 1, whose rule 1 is the only rule in the fixture's company charts with
    // several printed lines and so the only one where the order shows.
    std::vector<Sec> s =
        Flatten(Print("nRptCompanyChartAuditRules", {{"pCodigoEmpresa", "1"}, {"pOrdenarSeq", c.Order}}).Log);
    // Holds five entries, the last from rule 3. The order works within a rule, so the first four
    // still belong to rule 1.
    Strings seq = Column(s, 9, "EtqSeq");
    // Has to stop the test: the next line forms begin() + 4, which is undefined on a shorter
    // vector.
    ASSERT_GE(seq.size(), 4u);
    EXPECT_EQ(Strings(seq.begin(), seq.begin() + 4), c.Seq);
  }
}

// Accepted is a list of known columns, each followed by nothing or by desc. The rejected texts
// include an empty one, an explicit asc, a trailing comma, a doubled desc, a column position, and
// a column under the wrong alias, such as PL.SEQ, since SEQ belongs to PS.
TEST_F(DefinitionListings, AuditRuleOrderOutsideTheQueryColumnsIsRejectedBeforePrinting) {
  for (const char* module : {"nRptCompanyChartAuditRules", "nRptStandardChartAuditRules"})
    for (const char* order : {"", "PS.SEQ; drop table PLANOESPEC", "RANDOM()", "PS.SEQ asc", "PS.SEQ,",
                              "PS.SEQ desc desc", "PL.SEQ", "PS.DESCRCONTA", "1", "(select 1)", "SEQ--"}) {
      // Both loops share the assertion below, so the trace names the module and the order text
      // that failed.
      SCOPED_TRACE(std::string(module) + " " + order);
      // Compares the whole message, including the rejected text quoted just as it was passed. A
      // change to the wording has to be made here too, and it applies to both modules.
      EXPECT_EQ(Failure(module, {{"pOrdenarSeq", order}}),
                "Ordenação inválida em \"pOrdenarSeq\": '" + std::string(order) +
                    "'. Informe colunas das linhas da regra (SEQ, TIPOREGRAAUDCTB, CONTACTB, TIPOSALDO, OPERACAO ou "
                    "DESCRCONTA) separadas por vírgula, cada uma seguida ou não de desc; por exemplo: PS.SEQ.");
    }
  // The chart key is a column of the line query of its own chart only.
  EXPECT_NE(Failure("nRptStandardChartAuditRules", {{"pOrdenarSeq", "PS.CODIGOEMPRESA"}}).find("Ordenação inválida"),
            std::string::npos);
  // An empty message means the run printed. Alias, column and desc are matched without regard to
  // case, and a blank after the comma is allowed.
  EXPECT_EQ(Failure("nRptStandardChartAuditRules", {{"pOrdenarSeq", "ps.codigopadrao, seq DESC"}}), "");
  EXPECT_EQ(Failure("nRptCompanyChartAuditRules", {{"pOrdenarSeq", "PS.CODIGOEMPRESA"}}), "");
  // Checked even when there is no rule to print.
  EXPECT_NE(Failure("nRptCompanyChartAuditRules", {{"pCodigoEmpresa", "99"}, {"pOrdenarSeq", "x"}})
                .find("Ordenação inválida"),
            std::string::npos);
  // The tables are untouched.
  auto conn = OpenConnection(Db);
  // Eleven is the row count of PLANOESPEC in the fixture: seven accounts of Alfa, three of Beta
  // and one of Gama. Adding an account to the fixture means changing this number.
  EXPECT_EQ(conn->Query("select count(*) as N from PLANOESPEC", Variant())->FieldByName("N")->AsInteger(), 11);
}

TEST_F(DefinitionListings, AuditRuleOriginFilterAndBlankLine) {
  // Rules 1, 2 and 3 of Alfa have origins 1, 0 and 2. Items are trimmed and read as numbers, so "
  // 2 " selects rule 3 and "01" selects rule 1. An empty item lifts the filter: "2;" prints the
  // three rules although it names only origin 2. The order of the items has no effect on the order
  // of the rules.
  struct Case {
    const char* Filter;
    Strings Rules;
  } cases[] = {
      {"", {"Regra 1 - Caixa confere", "Regra 2 - Sem linhas", "Regra 3 - Ativo"}},
      {"1;2", {"Regra 1 - Caixa confere", "Regra 3 - Ativo"}},
      {"0", {"Regra 2 - Sem linhas"}},
      {"2;", {"Regra 1 - Caixa confere", "Regra 2 - Sem linhas", "Regra 3 - Ativo"}},
      {" 2 ", {"Regra 3 - Ativo"}},
      {"01", {"Regra 1 - Caixa confere"}},
      {";", {"Regra 1 - Caixa confere", "Regra 2 - Sem linhas", "Regra 3 - Ativo"}},
      {" 2 ; 0", {"Regra 2 - Sem linhas", "Regra 3 - Ativo"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Filter);
    std::vector<Sec> s =
        Flatten(Print("nRptCompanyChartAuditRules", {{"pCodigoEmpresa", "1"}, {"pFiltrarRegras", c.Filter}}).Log);
    // Compared in print order, so the case " 2 ; 0" also shows that rule 2 still comes before rule
    // 3.
    EXPECT_EQ(Column(s, 8, "EtqRegra"), c.Rules);
    // A rule left out prints nothing, not even its blank line.
    EXPECT_EQ(Column(s, 10, "").size(), c.Rules.size());
  }
  // Origins 1 and 2 only: rule 2 (origin 0) disappears with its blank line.
  std::vector<Sec> s =
      Flatten(Print("nRptCompanyChartAuditRules", {{"pCodigoEmpresa", "1"}, {"pFiltrarRegras", "1;2"}}).Log);
  // The sequence of the unfiltered page without the pair 8, 10 that rule 2 contributes.
  EXPECT_EQ(Numbers(s), (std::vector<int>{1, 11, 8, 9, 9, 9, 9, 10, 8, 9, 10}));
  // No blank line unless "pLinhaBranco" is exactly "1".
  for (const char* v : {"0", "01", "", " 1"}) {
    SCOPED_TRACE(v);
    // No company is given, so the blank lines have to be gone for the three of them. The value is
    // compared as text: "01" and " 1" don't count as 1, although the origin filter would read them
    // as that number.
    std::vector<Sec> n = Flatten(Print("nRptCompanyChartAuditRules", {{"pLinhaBranco", v}}).Log);
    EXPECT_TRUE(Column(n, 10, "").empty());
  }
  // The message quotes only the item that failed: "1;dois" is split and reports "dois", while
  // "1,2" has no semicolon, stays one item and is quoted whole. The std::string in the comparison
  // makes it compare contents rather than pointers.
  for (const char* bad : {"um", "1;dois", "1,2"})
    EXPECT_EQ(Failure("nRptCompanyChartAuditRules", {{"pFiltrarRegras", bad}}),
              "Origem inválida em \"pFiltrarRegras\": '" + std::string(bad == std::string("1;dois") ? "dois" : bad) +
                  "'. Informe as origens separadas por \";\" (por exemplo 0;1;2) ou deixe em branco para todas.");
}

TEST_F(DefinitionListings, CompanyAppendixOfBalanceControlledAccountsPerCompany) {
  // The appendix lists accounts whose CTRLSALDO is 1 or 2. Those with 3, such as Alfa's account
  // 21, are left out.
  TPrintResult r = Print("nRptCompanyChartAuditRules", {{"pImpContasSaldo", "1"}});
  std::vector<Sec> s = Flatten(r.Log);
  ASSERT_EQ(r.Log.Pages.size(), 3u);
  // Company 1: the appendix after its last rule, before the break to company 2.
  EXPECT_EQ(Numbers(s, 1), (std::vector<int>{1, 11, 8, 9, 9, 9, 9, 10, 8, 10, 8, 9, 10, 13, 9, 9, 9}));
  // Company 2: after the last rule of the run but one; company 3 has no such account: no appendix.
  EXPECT_EQ(Numbers(s, 2), (std::vector<int>{1, 11, 8, 9, 10, 13, 9}));
  // Gama's only account has CTRLSALDO 3. Neither the heading (13) nor an empty appendix is
  // printed.
  EXPECT_EQ(Numbers(s, 3), (std::vector<int>{1, 11, 8, 9, 10}));
  // Appendix lines use the same section 9 as rule lines; what tells them apart is the empty
  // sequence text. An absent object would read "<absent>" and not match, so this also requires
  // EtqSeq to be there.
  std::vector<Sec> apendice;
  for (std::size_t i = 0; i < s.size(); ++i)
    if (s[i].Number == 9 && s[i]["EtqSeq"].empty()) apendice.push_back(s[i]);
  EXPECT_EQ(Column(apendice, 9, "EtqConta"), (Strings{"7  Caixa", "15  Fornecedores", "31  Vendas", "8  Bancos"}));
  // CTRLSALDO 1 prints as "Diário" and 2 as "Mensal", in the object that holds the balance kind on
  // a rule line.
  EXPECT_EQ(Column(apendice, 9, "EtqSaldo"), (Strings{"Diário", "Mensal", "Mensal", "Diário"}));
  // On these lines the operation object shows NATURSALDO: 1 gives "Débito" and -1 gives "Crédito".
  // Account 7 has 1 and account 15 has -1.
  EXPECT_EQ(Column(apendice, 9, "EtqOperacao"), (Strings{"Débito", "Crédito", "Crédito", "Débito"}));
  // The line kind has to be cleared for the appendix; otherwise the text of the last rule line
  // would show on every account.
  EXPECT_EQ(Column(apendice, 9, "EtqTipo"), (Strings{"", "", "", ""}));
  EXPECT_EQ(Column(s, 13, "EtqApTitulo"),
            (Strings{"Contas Contábeis com Controle de Saldo", "Contas Contábeis com Controle de Saldo"}));
}

TEST_F(DefinitionListings, AppendixHeadsRepeatOnItsPagesAndRuleHeadsReturn) {
  // A company whose appendix runs over a page, followed by another company.
  TempDir t;
  // A separate file, because 90 more accounts in the shared database would change the expected
  // lists of other tests.
  std::string db = t / "long.sqlite";
  {
    auto conn = CreateSchemaDb(db);
    std::ostringstream sql;
    sql << "insert into EMPRESA (CODIGOEMPRESA, NOMEEMPRESA) values (1, 'Longa'), (2, 'Curta');\n";
    // Ninety accounts with monthly control are enough to pass the end of the first page yet end on
    // the second, which the page count of three relies on. A different line height or page size
    // may call for another number.
    for (int i = 1; i <= 90; ++i)
      sql << "insert into PLANOESPEC (CODIGOEMPRESA, CONTACTB, CLASSIFCONTA, DESCRCONTA, TIPOCONTA, NATURSALDO, "
             "CTRLSALDO) values (1, "
          << i << ", '1." << i << "', 'Conta " << i << "', 2, 1, 2);\n";
    // Company 2 gets one account with CTRLSALDO 3, so it has a rule but no appendix. Its page then
    // shows whether the heads have gone back to those of the rules.
    sql << "insert into PLANOESPEC (CODIGOEMPRESA, CONTACTB, CLASSIFCONTA, DESCRCONTA, TIPOCONTA, CTRLSALDO) values (2, 1, "
           "'1', 'X', 2, 3);\n"
        << "insert into PLESPREGRAAUDCTB (CODIGOEMPRESA, CODIGOREGRAAUDCTB, DESCRREGRAAUDCTB, ORIGEMDADO) values (1, "
           "1, 'R', 1), (2, 1, 'S', 1);\n"
        << "insert into PLESPREGRAAUDCTBSEQ (CODIGOEMPRESA, CODIGOREGRAAUDCTB, SEQ, TIPOREGRAAUDCTB, CONTACTB, "
           "TIPOSALDO, OPERACAO) values (1, 1, 1, 1, 1, 5, 1), (2, 1, 1, 1, 1, 5, 1);\n";
    conn->ExecuteScript(sql.str());
  }
  // The path must be passed here; without it Print would use the suite's shared database.
  TPrintResult r = Print("nRptCompanyChartAuditRules", {{"pImpContasSaldo", "1"}}, db);
  std::vector<Sec> s = Flatten(r.Log);
  // Two pages for the first company and one for the second. The copies of the first three and
  // seven sections below rely on these pages being there.
  ASSERT_EQ(r.Log.Pages.size(), 3u);
  std::vector<int> p1 = Numbers(s, 1), p2 = Numbers(s, 2), p3 = Numbers(s, 3);
  // Page header, rule heads, the rule, its line, its blank line, the appendix heading and the
  // first account.
  EXPECT_EQ(std::vector<int>(p1.begin(), p1.begin() + 7), (std::vector<int>{1, 11, 8, 9, 10, 13, 9}));
  // The appendix's second page: appendix heads (12) under the page header.
  EXPECT_EQ(std::vector<int>(p2.begin(), p2.begin() + 3), (std::vector<int>{1, 12, 9}));
  // The number goes on within a company; only a new company sets it back to 1.
  EXPECT_EQ(r.Log.Pages[1].PageNo, 2);
  // The next company: rule heads again, page numbers restarted.
  EXPECT_EQ(p3, (std::vector<int>{1, 11, 8, 9, 10}));
  EXPECT_EQ(r.Log.Pages[2].PageNo, 1);
  // Counted over both pages, so an account dropped or printed twice at the page break would change
  // the total.
  int contas = 0;
  for (const Sec& x : s)
    if (x.Number == 9 && x["EtqSeq"].empty()) ++contas;
  EXPECT_EQ(contas, 90);
}

TEST_F(DefinitionListings, AuditRuleAppendixFlagIsConvertedStrictly) {
  // An empty text is refused as well: the flag has to convert to an integer when it is given.
  // pImpObservacao of the ratios is different and takes such texts as a plain no.
  for (const char* v : {"", "x", "1,0"}) {
    SCOPED_TRACE(v);
    EXPECT_NE(Failure("nRptCompanyChartAuditRules", {{"pImpContasSaldo", v}}).find("não é um valor inteiro válido"),
              std::string::npos);
    EXPECT_NE(Failure("nRptStandardChartAuditRules", {{"pImpContasSaldo", v}}).find("não é um valor inteiro válido"),
              std::string::npos);
  }
  // No rule: nothing to print, the flag is not read.
  TPrintResult r = Print("nRptCompanyChartAuditRules", {{"pCodigoEmpresa", "99"}, {"pImpContasSaldo", "x"}});
  EXPECT_TRUE(r.Log.Pages.empty());
}

TEST_F(DefinitionListings, StandardAuditRulesWithAppendixReCaptionTheHeader) {
  // This listing has no section of its own for the appendix heading. It prints section 1, the page
  // header, a second time with other captions and some objects hidden, and has to restore both
  // before the next chart.
  TPrintResult r = Print("nRptStandardChartAuditRules", {{"pImpContasSaldo", "1"}});
  EXPECT_EQ(r.Log.Version, "[versao: 1.0.0.0]");
  std::vector<Sec> s = Flatten(r.Log);
  ASSERT_EQ(r.Log.Pages.size(), 2u);
  // Chart 1: two rules, then section 1 printed as the appendix heading and its accounts.
  EXPECT_EQ(Numbers(s, 1), (std::vector<int>{1, 8, 9, 9, 10, 8, 9, 9, 10, 1, 9, 9}));
  // Chart 2 on a new page numbered 1; its accounts have no balance control.
  EXPECT_EQ(Numbers(s, 2), (std::vector<int>{1, 8, 9, 10}));
  EXPECT_EQ(r.Log.Pages[1].PageNo, 1);

  // Pointers into s, so s must not grow or be reassigned while they are in use. The loop has to
  // bind by reference for the same reason; the address of a copy would dangle.
  std::vector<const Sec*> headers;
  for (const Sec& x : s)
    if (x.Number == 1) headers.push_back(&x);
  // In print order: the page header of chart 1, its appendix heading, and the page header of chart
  // 2.
  ASSERT_EQ(headers.size(), 3u);
  const Sec& h1 = *headers[0];
  EXPECT_EQ(h1["Step1"], "1 - Plano Um");
  EXPECT_EQ(h1["Step3"], "Regras de Auditoria Plano Padrão");
  EXPECT_EQ(h1["Step7"], "Saldo");
  EXPECT_EQ(h1["Step8"], "Operação");
  EXPECT_TRUE(h1.Visible.at("Step1") && h1.Visible.at("Step4"));
  // The appendix heading: chart and rule-only heads hidden, appendix heads shown.
  const Sec& ap = *headers[1];
  // Visibility is checked and not the text, since a hidden object is still in the log and may keep
  // its old text.
  EXPECT_FALSE(ap.Visible.at("Step1"));
  EXPECT_FALSE(ap.Visible.at("Step2"));
  EXPECT_FALSE(ap.Visible.at("Step4"));
  EXPECT_FALSE(ap.Visible.at("Step5"));
  EXPECT_EQ(ap["Step3"], "Contas Contábeis com Controle de Saldo");
  EXPECT_EQ(ap["Step6"], "Conta");
  EXPECT_EQ(ap["Step7"], "Controle");
  EXPECT_EQ(ap["Step8"], "Natureza");
  // The next chart's page header is back to the rule heads.
  const Sec& h2 = *headers[2];
  // Printed after the appendix of chart 1, so captions or visibility that were not restored would
  // show here.
  EXPECT_EQ(h2["Step1"], "2 - Plano Dois");
  EXPECT_EQ(h2["Step3"], "Regras de Auditoria Plano Padrão");
  EXPECT_EQ(h2["Step7"], "Saldo");
  EXPECT_EQ(h2["Step8"], "Operação");
  EXPECT_TRUE(h2.Visible.at("Step1") && h2.Visible.at("Step2") && h2.Visible.at("Step4") && h2.Visible.at("Step5"));

  // Four rule lines of chart 1, its two appendix accounts in order of number, then the one line of
  // chart 2.
  EXPECT_EQ(Column(s, 9, "EtqConta"), (Strings{"110  Caixa", "120  Fornecedores", "120  Fornecedores", "110  Caixa",
                                               "110  Caixa", "120  Fornecedores", "210  Caixa Rural"}));
  // For the rule lines TIPOSALDO 5, 4, 3, 2 gives the first four texts and 1 gives the last. The
  // two in between are the appendix, where CTRLSALDO 1 and 2 are shown instead.
  EXPECT_EQ(Column(s, 9, "EtqSaldo"),
            (Strings{"Saldo Atual", "Crédito", "Débito", "Movimento", "Diário", "Mensal", "Saldo Anterior"}));
  // The fifth and sixth texts come from NATURSALDO of accounts 110 and 120; the others come from
  // OPERACAO.
  EXPECT_EQ(Column(s, 9, "EtqOperacao"),
            (Strings{"Somar", "Diminuir", "Diminuir", "Somar", "Débito", "Crédito", "Somar"}));
  // Without the appendix the chart pages hold the rules only.
  std::vector<Sec> n = Flatten(Print("nRptStandardChartAuditRules", {}).Log);
  // The second 1 is now the page header of chart 2 and no longer an appendix heading: the sequence
  // is the one above without its 1, 9, 9.
  EXPECT_EQ(Numbers(n), (std::vector<int>{1, 8, 9, 9, 10, 8, 9, 9, 10, 1, 8, 9, 10}));
}

// ---- ratios ----------------------------------------------------------------------------

TEST_F(DefinitionListings, CompanyRatiosNumeratorOverDenominatorWithResultKind) {
  // Each ratio prints a heading (8), its lines (9) with a separator (10) wherever the part
  // changes, the observation (11) if there is one, and a closing line (12).
  TPrintResult r = Print("nRptCompanyChartRatios", {});
  EXPECT_EQ(r.Log.Version, "[versao: 1.0.18.0]");
  std::vector<Sec> s = Flatten(r.Log);
  ASSERT_EQ(r.Log.Pages.size(), 1u);                                    // a new company does not end the page
  EXPECT_EQ(Numbers(s), (std::vector<int>{1, 8,  9,  9, 10, 9, 11, 12,  // numerator 7, 15 / denominator 12
                                          8, 9,  12,                    // one part, blank observation
                                          8, 9,  10, 9, 10, 9, 11, 12,  // three parts: two separators
                                          8, 11, 12,                    // no lines
                                          8, 9,  10, 9, 12}));          // company 2
  EXPECT_EQ(Column(s, 8, "EtqIndice"), (Strings{"Índice 1 - Liquidez", "Índice 2 - Uma parte", "Índice 3 - Três partes",
                                                "Índice 4 - Sem linhas", "Índice 1 - Beta"}));
  // The header is printed once for the page, so this text in each heading is what tells which
  // company a ratio belongs to.
  EXPECT_EQ(Column(s, 8, "EtqPlano"), (Strings{"Empresa: 1", "Empresa: 1", "Empresa: 1", "Empresa: 1", "Empresa: 2"}));
  // Parts come in descending TIPOINDICE, and lines within a part by SEQ. Ratio 1 has accounts 7
  // and 15 in part 2 and account 12 in part 1, hence 7, 15, 12, although the fixture inserts 12
  // first. Ratio 3 goes through parts 3, 2, 1 as 7, 15, 12.
  EXPECT_EQ(Column(s, 9, "EtqConta"),
            (Strings{"7     Caixa", "15     Fornecedores", "12     PASSIVO", "31     Vendas", "7     Caixa",
                     "15     Fornecedores", "12     PASSIVO", "4     ATIVO BETA", "8     Bancos"}));
  // Balance kind 6 is the period average in the ratios.
  EXPECT_EQ(Column(s, 9, "EtqSaldo"), (Strings{"Saldo Atual", "Média Período", "Saldo Atual", "Movimento", "Débito",
                                               "Crédito", "Saldo Anterior", "Saldo Atual", "Saldo Atual"}));
  EXPECT_EQ(Column(s, 9, "EtqOperacao"),
            (Strings{"Somar", "Diminuir", "Somar", "Somar", "Somar", "Diminuir", "Somar", "Somar", "Somar"}));
  // One separator for each change of part: one in ratio 1, two in ratio 3, one for Beta, none for
  // a ratio with one part or no lines. TIPORESULTADO 1 gives "= R$" and 2 gives "x 100 =".
  EXPECT_EQ(Column(s, 10, "EtqResultado"), (Strings{"= R$", "x 100 =", "x 100 =", "= R$"}));
  // Ratio 2 has only blanks and Beta has null; both print no observation line at all, not even the
  // "Obs.: " prefix. Ratio 4 shows its observation although it has no lines.
  EXPECT_EQ(Column(s, 11, "EtqObservacao"),
            (Strings{"Obs.: Quanto maior, melhor.", "Obs.: Observação escondida", "Obs.: Ainda sem contas"}));
  // The header keeps the name of the first company even though Beta's ratio stands on the same
  // page.
  EXPECT_EQ(s[0]["EtqEmpresa"], "Alfa Indústria Ltda");
}

TEST_F(DefinitionListings, RatioObservationAndOriginFilter) {
  // Observations print when the parameter is left out, but not for these values. The empty text
  // counts as given and differs from leaving it out.
  for (const char* v : {"0", "", "sim", "2"}) {
    SCOPED_TRACE(v);
    EXPECT_TRUE(Column(Flatten(Print("nRptCompanyChartRatios", {{"pImpObservacao", v}}).Log), 11, "").empty());
  }
  // Origins 1: ratio 2 (origin 0) and ratio 3 (origin 2) leave nothing behind,
  // their observations included.
  std::vector<Sec> s = Flatten(Print("nRptCompanyChartRatios", {{"pFiltrarIndices", "1"}}).Log);
  EXPECT_EQ(Column(s, 8, "EtqIndice"), (Strings{"Índice 1 - Liquidez", "Índice 4 - Sem linhas", "Índice 1 - Beta"}));
  EXPECT_EQ(Column(s, 11, "EtqObservacao"), (Strings{"Obs.: Quanto maior, melhor.", "Obs.: Ainda sem contas"}));
  // One closing line for each ratio left, so the two filtered out add no empty space.
  EXPECT_EQ(Column(s, 12, "").size(), 3u);
  EXPECT_NE(
      Failure("nRptCompanyChartRatios", {{"pFiltrarIndices", "1;x"}}).find("Origem inválida em \"pFiltrarIndices\""),
      std::string::npos);
}

TEST_F(DefinitionListings, StandardRatiosPagePerChartWithTallerHeader) {
  // Unlike the company listing, a new chart starts a new page and restarts the page number.
  TPrintResult r = Print("nRptStandardChartRatios", {});
  EXPECT_EQ(r.Log.Version, "[versao: 1.1.14.0]");
  std::vector<Sec> s = Flatten(r.Log);
  ASSERT_EQ(r.Log.Pages.size(), 2u);
  // Account 110 is in part 2 and 120 in part 1, hence one separator between them. The observation
  // is null, so there is no section 11.
  EXPECT_EQ(Numbers(s, 1), (std::vector<int>{1, 8, 9, 10, 9, 12}));
  // A single part, so no separator, but this ratio has an observation.
  EXPECT_EQ(Numbers(s, 2), (std::vector<int>{1, 8, 9, 11, 12}));
  EXPECT_EQ(r.Log.Pages[1].PageNo, 1);
  EXPECT_EQ(s[0].Height, 112);
  EXPECT_EQ(s[0]["EtqPlanoAtual"], "1 - Plano Um");
  // Page 1 holds six sections, so index 6 is the header of page 2.
  EXPECT_EQ(s[6]["EtqPlanoAtual"], "2 - Plano Dois");
  EXPECT_EQ(Column(s, 9, "EtqSaldo"), (Strings{"Saldo Atual", "Saldo Atual", "Média Período"}));
  EXPECT_EQ(Column(s, 10, "EtqResultado"), (Strings{"= R$"}));
  EXPECT_EQ(Column(s, 11, "EtqObservacao"), (Strings{"Obs.: Obs rural"}));
}

// ---- revenues --------------------------------------------------------------------------

TEST_F(DefinitionListings, CompanyRevenuesLinesOriginFilterAndBlankLine) {
  // Without parameters both companies with revenues are listed on one page, as in the ratios. Each
  // revenue is a heading (8), its lines (9) and a blank line (10).
  TPrintResult r = Print("nRptCompanyChartRevenue", {});
  EXPECT_EQ(r.Log.Version, "[versao: 1.0.18.0]");
  std::vector<Sec> s = Flatten(r.Log);
  ASSERT_EQ(r.Log.Pages.size(), 1u);
  // Revenue 2 has no lines and still prints its heading and blank line, which is the pair 8, 10 in
  // the middle.
  EXPECT_EQ(Numbers(s), (std::vector<int>{1, 8, 9, 9, 10, 8, 10, 8, 9, 10, 8, 9, 10}));
  EXPECT_EQ(Column(s, 8, "EtqReceita"), (Strings{"Receita 1 - Vendas líquidas", "Receita 2 - Vazia",
                                                 "Receita 3 - Outra", "Receita 1 - Beta vendas"}));
  EXPECT_EQ(Column(s, 8, "EtqGrupo")[0], "Grupo: Operacionais");
  EXPECT_EQ(Column(s, 9, "EtqSeq"), (Strings{"1", "2", "1", "1"}));
  EXPECT_EQ(Column(s, 9, "EtqConta"),
            (Strings{"31     Vendas", "15     Fornecedores", "7     Caixa", "4     ATIVO BETA"}));
  // TIPOSALDO 2, 6, 1, 3. Kind 6 has no text here, as in the audit rules, whereas the ratios print
  // it as "Média Período".
  EXPECT_EQ(Column(s, 9, "EtqSaldo"), (Strings{"Movimento", "", "Saldo Anterior", "Débito"}));
  EXPECT_EQ(Column(s, 9, "EtqOperacao"), (Strings{"Somar", "Diminuir", "Somar", "Somar"}));

  // Only Alfa's revenue 3 has origin 2. Beta's revenue has origin 1 and is dropped with its
  // heading and blank line.
  std::vector<Sec> f = Flatten(Print("nRptCompanyChartRevenue", {{"pFiltrarReceitas", "2"}}).Log);
  EXPECT_EQ(Numbers(f), (std::vector<int>{1, 8, 9, 10}));
  // Only one blank-line value counts as yes, as in the audit rules: "01" turns it off.
  for (const char* v : {"01", "", "0"}) {
    SCOPED_TRACE(v);
    EXPECT_TRUE(Column(Flatten(Print("nRptCompanyChartRevenue", {{"pLinhaBranco", v}}).Log), 10, "").empty());
  }
  // Gama has no revenues, and the log then has no page at all, not even one with a header.
  EXPECT_TRUE(Print("nRptCompanyChartRevenue", {{"pCodigoEmpresa", "3"}}).Log.Pages.empty());
}

TEST_F(DefinitionListings, StandardRevenuesChartsFollowOnTheSamePage) {
  TPrintResult r = Print("nRptStandardChartRevenue", {});
  EXPECT_EQ(r.Log.Version, "[versao: 1.0.0.0]");
  std::vector<Sec> s = Flatten(r.Log);
  ASSERT_EQ(r.Log.Pages.size(), 1u);
  // The single 1 shows that chart 2 brings no page header of its own, unlike the standard ratios;
  // the plan text in each heading separates the charts.
  EXPECT_EQ(Numbers(s), (std::vector<int>{1, 8, 9, 10, 8, 9, 10}));
  EXPECT_EQ(Column(s, 8, "EtqPlano"), (Strings{"Plano: 1", "Plano: 2"}));
  EXPECT_EQ(Column(s, 9, "EtqConta"), (Strings{"110     Caixa", "210     Caixa Rural"}));
  EXPECT_EQ(Column(s, 9, "EtqSaldo"), (Strings{"Crédito", "Saldo Atual"}));
  EXPECT_EQ(Column(s, 9, "EtqOperacao"), (Strings{"Diminuir", "Somar"}));
}

// ---- available account numbers ---------------------------------------------------------

TEST_F(DefinitionListings, AvailableNumbersOneGeneralList) {
  // Free numbers are those of the range that no account of the company uses as CONTACTB. Alfa uses
  // 3 and 7 between 1 and 10, which leaves eight.
  TPrintResult r =
      Print("nRptCompanyChartAvailableAccounts",
            {{"pCodigoEmpresa", "1"}, {"pNumeracaoInicial", "1"}, {"pNumeracaoFinal", "10"}, {"pTipoNumeracao", "0"}});
  EXPECT_EQ(r.Log.Version, "[versao: 1.1.22.0]");
  std::vector<Sec> s = Flatten(r.Log);
  // The heading comes from section 10; the blank line and the list are both section 9.
  EXPECT_EQ(Lista(s), (Strings{"Grupo Geral", "", "1, 2, 4, 5, 6, 8, 9, 10"}));
  EXPECT_EQ(s[0]["EtqEmpresa"], "Alfa Indústria Ltda");
  // The range under every page header (the header object's section); the
  // list's heading, a blank line, the list.
  EXPECT_EQ(Numbers(s), (std::vector<int>{1, 8, 10, 9, 9}));
  EXPECT_EQ(s[1]["EtqFaixa"], "Códigos reduzidos livres de 1 a 10");
  // Any other layout: one list without heading.
  std::vector<Sec> n = Flatten(
      Print("nRptCompanyChartAvailableAccounts",
            {{"pCodigoEmpresa", "1"}, {"pNumeracaoInicial", "1"}, {"pNumeracaoFinal", "10"}, {"pTipoNumeracao", "5"}})
          .Log);
  // Same numbers as layout 0, but neither the heading nor the blank line under it.
  EXPECT_EQ(Lista(n), (Strings{"1, 2, 4, 5, 6, 8, 9, 10"}));
}

TEST_F(DefinitionListings, AvailableNumbersPerGroupUnderTheRootAccount) {
  // Free 1-11 carry group 1, 13-20 group 2, 22-25 group 5 (no root account:
  // they join the list of group 2).
  std::vector<Sec> s = Flatten(
      Print("nRptCompanyChartAvailableAccounts",
            {{"pCodigoEmpresa", "1"}, {"pNumeracaoInicial", "1"}, {"pNumeracaoFinal", "25"}, {"pTipoNumeracao", "1"}})
          .Log);
  // The numbers 3, 7, 12, 15 and 21 are used and do not appear. Blank lines stand under each
  // heading and between two groups.
  EXPECT_EQ(Lista(s), (Strings{"1 - ATIVO", "", "1, 2, 4, 5, 6, 8, 9, 10, 11", "", "2 - PASSIVO", "",
                                               "13, 14, 16, 17, 18, 19, 20, 22, 23, 24, 25"}));
  // Codes of a group without root account ahead of the first heading are
  // printed before it, not dropped.
  std::vector<Sec> b = Flatten(
      Print("nRptCompanyChartAvailableAccounts",
            {{"pCodigoEmpresa", "2"}, {"pNumeracaoInicial", "1"}, {"pNumeracaoFinal", "6"}, {"pTipoNumeracao", "1"}})
          .Log);
  // Account 1 has class 0.9, so 2 and 3 belong to group 0, which has no root account. Account 4
  // opens group 1, so 5 and 6 stand under its heading.
  EXPECT_EQ(Lista(b), (Strings{"2, 3", "", "1 - ATIVO BETA", "", "5, 6"}));
}

TEST_F(DefinitionListings, AvailableNumbersSingleCodeRangesAndCompanies) {
  // Runs layout 2, which prints no headings, so section 9 alone gives the whole list. An empty
  // result means there was no free number to print.
  auto texts = [&](const char* empresa, const char* ini, const char* fim) {
    return Column(Flatten(Print("nRptCompanyChartAvailableAccounts", {{"pCodigoEmpresa", empresa},
                                                                      {"pNumeracaoInicial", ini},
                                                                      {"pNumeracaoFinal", fim},
                                                                      {"pTipoNumeracao", "2"}})
                              .Log),
                  9, "etiTexto");
  };
  // A range whose ends are equal is valid and covers one number.
  EXPECT_EQ(texts("1", "5", "5"), (Strings{"5"}));
  EXPECT_TRUE(texts("1", "7", "7").empty());  // taken: the company prints nothing
  // Account 31 is Alfa's highest number; those above it are free as well.
  EXPECT_EQ(texts("1", "31", "33"), (Strings{"32, 33"}));
  EXPECT_EQ(texts("3", "1", "3"), (Strings{"2, 3"}));
  // Every company on its own page, each with its own free codes only.
  TPrintResult r = Print("nRptCompanyChartAvailableAccounts",
                         {{"pNumeracaoInicial", "1"}, {"pNumeracaoFinal", "8"}, {"pTipoNumeracao", "2"}});
  std::vector<Sec> s = Flatten(r.Log);
  ASSERT_EQ(r.Log.Pages.size(), 3u);
  // Alfa lacks 3 and 7, Beta lacks 1, 4 and 8, and Gama lacks 1. Number 4 is used by Beta and
  // still free for the other two.
  EXPECT_EQ(Lista(s), (Strings{"1, 2, 4, 5, 6, 8", "2, 3, 5, 6, 7", "2, 3, 4, 5, 6, 7, 8"}));
  EXPECT_EQ(Column(s, 1, "EtqEmpresa"), (Strings{"Alfa Indústria Ltda", "Beta Comércio S.A.", "Gama Serviços"}));
  // Pages numbered through the run: no restart per company.
  EXPECT_EQ(r.Log.Pages[2].PageNo, 3);
  EXPECT_EQ(Column(s, 1, "EtqFolha").back(), "Folha: 0003");
  // The range line is repeated under the header of each of the three pages.
  EXPECT_EQ(Column(s, 8, "EtqFaixa").size(), 3u);
}

TEST_F(DefinitionListings, AvailableNumbersWrapToTheLabelWidth) {
  TPrintResult r = Print(
      "nRptCompanyChartAvailableAccounts",
      {{"pCodigoEmpresa", "3"}, {"pNumeracaoInicial", "1"}, {"pNumeracaoFinal", "3000"}, {"pTipoNumeracao", "2"}});
  std::vector<Sec> s = Flatten(r.Log);
  Strings linhas = Lista(s);
  // Enough lines to make the width check below meaningful and to take the list past one page.
  ASSERT_GT(linhas.size(), 20u);
  EXPECT_GT(r.Log.Pages.size(), 1u);
  // The size has to match the font of the list's label, since the measured width depends on it.
  TnpqFont fonte;
  fonte.Size = 8;
  std::string junto;
  // A line breaks after a comma and drops the blank that follows, so joining the lines with one
  // blank gives back the original list.
  for (const std::string& l : linhas) {
    EXPECT_LE(TnrwReport::TextWidth(l, fonte), 718) << l;
    junto += (junto.empty() ? "" : " ") + l;
  }
  // Starts at 2 because number 1 is Gama's only account.
  std::string esperado = "2";
  for (int n = 3; n <= 3000; ++n) esperado += ", " + std::to_string(n);
  // Equality with the full list shows that no number is lost, repeated or cut in two at a line or
  // page break.
  EXPECT_EQ(junto, esperado);
}

TEST_F(DefinitionListings, AvailableNumbersRangeChecks) {
  const std::string modulo = "nRptCompanyChartAvailableAccounts";
  // The end is compared with the start before the list is built. Both values are quoted with their
  // captions and parameter names.
  EXPECT_EQ(Failure(modulo, {{"pNumeracaoInicial", "10"}, {"pNumeracaoFinal", "5"}}),
            "Valor inválido para \"Numeração final\" (pNumeracaoFinal): '5'. A numeração final (5) não pode ser menor "
            "que a numeração inicial (10), \"Numeração inicial\" (pNumeracaoInicial) '10'.");
  // Both ends count, so 1 to 100001 is 100,001 numbers, one above the limit. The largest range
  // that prints, 1 to 100000, is run further down.
  EXPECT_EQ(Failure(modulo, {{"pNumeracaoInicial", "1"}, {"pNumeracaoFinal", "100001"}}),
            "Valor inválido para \"Numeração final\" (pNumeracaoFinal): '100001'. A faixa de 1 a 100001 (\"Numeração "
            "inicial\" (pNumeracaoInicial) '1') tem 100.001 números; o relatório lista no máximo 100.000 números por "
            "vez. Informe uma faixa menor.");
  // 2147483647 - (-2147483648) + 1 = 4,294,967,296, which does not fit into 32 bits. The size of
  // the range has to be computed in a wider type, or this range would wrap to a small number and
  // pass the limit.
  EXPECT_NE(Failure(modulo, {{"pNumeracaoInicial", "-2147483648"}, {"pNumeracaoFinal", "2147483647"}})
                .find("tem 4.294.967.296 números"),
            std::string::npos);
  // The largest range allowed prints.
  TPrintResult r = Print(
      modulo,
      {{"pCodigoEmpresa", "2"}, {"pNumeracaoInicial", "1"}, {"pNumeracaoFinal", "100000"}, {"pTipoNumeracao", "0"}});
  Strings linhas = Lista(Flatten(r.Log));
  // Guards linhas[2] below. The first entry is the heading, the second the blank line, the third
  // the first line of the list.
  ASSERT_GT(linhas.size(), 2u);
  EXPECT_EQ(linhas[0], "Grupo Geral");
  // Beta uses 1 and 4, so the list opens with 2, 3, 5, 6; four numbers, each with comma and blank,
  // make the 12 characters.
  EXPECT_EQ(linhas[2].substr(0, 12), "2, 3, 5, 6, ");
  // The last line ends on the upper end of the range, with no comma after it.
  EXPECT_EQ(linhas.back().substr(linhas.back().size() - 6), "100000");
  // No company: nothing printed, the range is not looked at.
  EXPECT_TRUE(Print(modulo, {{"pCodigoEmpresa", "99"}, {"pNumeracaoInicial", "9"}, {"pNumeracaoFinal", "1"}})
                  .Log.Pages.empty());
}

// ---- demo database ---------------------------------------------------------------------

TEST(DefinitionListingsCli, EveryListingPrintsTheDemoDatabase) {
  // Runs the command line program as a separate process, so argument parsing, exit codes and
  // output formats are covered too. The other tests call PrintModule directly.
  TempDir t;
  std::string db = t / "demo.sqlite";
  CmdResult gen = RunCmd(Nrw() + " demo-db " + Quote(db) + " --companies 2 --entries 200");
  // Everything below reads this database, so a failure here ends the test and shows the program's
  // error output.
  ASSERT_EQ(gen.Status, 0) << gen.Err;
  struct Case {
    std::string Module;
    // Put into the command line as it stands. A value with a semicolon has to go through Quote, or
    // the shell would end the command there.
    std::string Args;
    // The section that must occur at least once. For the ratios it is the separator (10), which
    // appears only when a ratio has more than one part.
    int DetailSection;
    std::string Expect;  // a text the listing must show
  } cases[] = {
      {"nRptCompanyChartAuditRules", "-p pImpContasSaldo=1", 9, "Confronto"},
      {"nRptStandardChartAuditRules", "-p pImpContasSaldo=1", 9, "Contas Contábeis com Controle de Saldo"},
      {"nRptCompanyChartRatios", "", 10, "x 100 ="},
      {"nRptStandardChartRatios", "", 10, "= R$"},
      {"nRptCompanyChartRevenue", "-p " + Quote("pFiltrarReceitas=1;2"), 9, "Diminuir"},
      {"nRptStandardChartRevenue", "", 9, "Receita Líquida de Vendas"},
      {"nRptCompanyChartAvailableAccounts", "-p pNumeracaoInicial=1000 -p pNumeracaoFinal=2999", 9, "1 - "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Module);
    CmdResult json =
        RunCmd(Nrw() + " print " + c.Module + " --db " + Quote(db) + " --date 01/02/2025 --format json " + c.Args);
    ASSERT_EQ(json.Status, 0) << json.Err;
    nlohmann::json log = nlohmann::json::parse(json.Out);
    EXPECT_EQ(log["module"], c.Module);
    int detail = 0;
    for (const auto& page : log["pages"])
      for (const auto& sec : page["sections"])
        if (sec["number"] == c.DetailSection) ++detail;
    EXPECT_GT(detail, 0);
    // Searches the raw output and not the parsed values, so an accented text such as "Contas
    // Contábeis" is found only if the JSON holds it unescaped.
    EXPECT_NE(json.Out.find(c.Expect), std::string::npos);

    // The same print without --format; the expected text has to appear in the default output as
    // well.
    CmdResult text = RunCmd(Nrw() + " print " + c.Module + " --db " + Quote(db) + " --date 01/02/2025 " + c.Args);
    ASSERT_EQ(text.Status, 0) << text.Err;
    EXPECT_NE(text.Out.find(c.Expect), std::string::npos);
  }
  std::string pdf = t / "regras.pdf";
  CmdResult p = RunCmd(Nrw() + " print nRptCompanyChartAuditRules --db " + Quote(db) + " -o " + Quote(pdf));
  ASSERT_EQ(p.Status, 0) << p.Err;
  // A PDF file starts with these five characters. The content of the pages is not compared here.
  EXPECT_EQ(ReadFile(pdf).substr(0, 5), "%PDF-");

  // The single quotes keep the semicolon and the blank inside one argument, so the text reaches
  // the program and not the shell.
  CmdResult bad = RunCmd(Nrw() + " print nRptCompanyChartAuditRules --db " + Quote(db) + " -p 'pOrdenarSeq=SEQ; x'");
  // A rejected parameter ends the program with status 1 and puts the message on the error output.
  EXPECT_EQ(bad.Status, 1);
  EXPECT_NE(bad.Err.find("Ordenação inválida em \"pOrdenarSeq\""), std::string::npos) << bad.Err;
}

}  // namespace
