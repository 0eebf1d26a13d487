// The chart-of-accounts listings without balances and the person-group
// listing, printed through the host on small fixtures and on the demo
// database, asserted on the print log.
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>

#include "db/demo_generator.h"
#include "host/app/runner.h"
#include "host/core/exception.h"
#include "host/core/rtl.h"
#include "tests/test_support.h"

using namespace nrw;
using namespace nrwtest;

namespace {

// Texts of one object in the instances of one section, grouped by physical page.
std::vector<std::vector<std::string>> ByPage(const TPrintLog& log, int section, const std::string& object) {
  // Keeps one entry per physical page, even where the section is absent, so an index into the
  // result is also an index into log.Pages. A page without a match gives an empty inner list, not
  // a shorter result.
  std::vector<std::vector<std::string>> pages;
  for (const TPrintPage& p : log.Pages) {
    pages.emplace_back();
    for (const TPrintSection& s : p.Sections)
      if (s.Number == section) pages.back().push_back(Text(s, object));
  }
  return pages;
}

std::vector<std::string> All(const TPrintLog& log, int section, const std::string& object) {
  // Flattens ByPage in print order, so page boundaries are lost. Tests that care where a page ends
  // compare ByPage or Sections instead.
  std::vector<std::string> out;
  for (const auto& page : ByPage(log, section, object)) out.insert(out.end(), page.begin(), page.end());
  return out;
}

// Section numbers below the page header, per page.
std::vector<std::vector<int>> Sections(const TPrintLog& log) {
  // Section 1 is left out because it stands at the head of the pages. What remains is the order of
  // the body sections: a page printed as 1, 9, 8, 8 becomes {9, 8, 8}.
  std::vector<std::vector<int>> pages;
  for (const TPrintPage& p : log.Pages) {
    pages.emplace_back();
    for (const TPrintSection& s : p.Sections)
      if (s.Number != 1) pages.back().push_back(s.Number);
  }
  return pages;
}

void ExpectConversionError(const std::function<void()>& run, const std::string& value) {
  // A run that ends normally reaches ADD_FAILURE, so a missing error fails the test. Only
  // EConvertError is caught; an exception of an unrelated type leaves the helper and fails the
  // test through gtest.
  try {
    run();
    ADD_FAILURE() << "no error";
  } catch (const EConvertError& e) {
    // The whole message is compared, with the value between single quotes. A blank value therefore
    // reads as '' at the start of the message.
    EXPECT_EQ(e.Message, "'" + value + "' não é um valor inteiro válido.");
  }
}

// A flag parameter the module cannot read: the refusal names the parameter
// and shows its value.
void ExpectParamRefusal(const std::function<void()>& run, const std::string& param, const std::string& value) {
  try {
    run();
    ADD_FAILURE() << "no error";
  } catch (const EConvertError& e) {
    // rfind with position 0 can match at the start of the text alone, so this is a starts-with
    // check. The wording between this opening and the parameter name in parentheses is left free.
    EXPECT_EQ(e.Message.rfind("Valor inválido para \"", 0), 0u) << e.Message;
    EXPECT_NE(e.Message.find("(" + param + "): '" + value + "'. Informe um número inteiro."), std::string::npos)
        << e.Message;
  }
}

// Standard chart 1, in insertion order unlike the classification order; chart
// 2 with one account; chart 3 with an account whose balance-sheet flag is blank.
// Companies 1 (groups 1 and 2), 2 (group 2) and 3 (group 3) with charts of their own.
const char* kFixture = R"SQL(
insert into CADPLANOPADRAO (CODIGOPADRAO, DESCRPLANO) values (1, 'Plano Padrão de Teste'), (2, 'Outro Plano'), (3, 'Plano Incompleto');
insert into PLANOPADRAO (CODIGOPADRAO, CONTACTB, CLASSIFCONTA, DESCRCONTA, TIPOCONTA, EMITIRBALANCO) values
  (1, 2101, '2.01', 'Fornecedores', 2, 2),
  (1, 1000, '1', 'ATIVO', 1, 1),
  (1, 1102, '1.1.02', 'Bancos', 2, 0),
  (1, 1100, '1.1', 'ATIVO CIRCULANTE', 1, 1),
  (1, 1101, '1.1.01', 'Caixa', 2, 1),
  (1, 2000, '2', 'PASSIVO', 1, 1),
  (1, 9000, '10', 'COMPENSAÇÃO', 1, 0),
  (1, 9001, '10.1', 'Contratos', 2, 0),
  (2, 1, '1', 'ATIVO DO OUTRO PLANO', 1, 1),
  (3, 1, '1', 'SEM INDICAÇÃO', 1, NULL);
insert into EMPRESA (CODIGOEMPRESA, NOMEEMPRESA) values (1, 'Alfa Indústria Ltda'), (2, 'Beta Comércio S.A.'), (3, 'Gama Serviços Ltda');
insert into ESTAB (CODIGOEMPRESA, CODIGOESTAB, INSCRFEDERAL, TIPOINSCR, SIGLAESTADO) values
  (1, 1, '11222333000181', 2, 'SP'), (2, 1, '12345678909', 1, 'AL'), (3, 1, '11444777000161', 2, 'GO');
insert into PLANOESPEC (CODIGOEMPRESA, CONTACTB, CLASSIFCONTA, DESCRCONTA, TIPOCONTA, EMITIRBALANCO) values
  (1, 10, '1', 'ATIVO', 1, 1),
  (1, 11, '1.1', 'Caixa', 2, 1),
  (1, 20, '2', 'PASSIVO', 1, 1),
  (1, 21, '2.1', 'Fornecedores', 2, 0),
  (2, 20, '2', 'PASSIVO', 1, 1),
  (2, 25, '2.5', 'Empréstimos', 2, 1),
  (3, 30, '3', 'RESULTADO', 1, 0);
)SQL";

// Shared base of the three suites below. gtest runs the static set-up once for each derived suite,
// so each gets a freshly built database that all of its tests then share. The tests must leave the
// data as they found it, or the result of one would depend on which others ran before.
class ChartFixture : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    // The pointer is static and used again by the next suite: the previous tear-down has deleted
    // its directory by the time this assignment runs.
    Dir = new TempDir();
    Db = *Dir / "fixture.sqlite";
    auto conn = CreateSchemaDb(Db);
    // The tables come from CreateSchemaDb, so the script holds rows only and has to run after it.
    conn->ExecuteScript(kFixture);
    // Person groups: 1 with three members, 2 without members, 3 with seventy.
    std::string sql = "insert into GRUPESSOA (CODIGOGRUPESSOA, DESCRGRUPESSOA, INTCONTACLIINI, INTCONTACLIFIM, "
                      "INTCONTAFORINI, INTCONTAFORFIM) values (1, 'Grupo Um', 1111, 1199, 2101, 2199), "
                      "(2, 'Grupo Vazio', NULL, NULL, NULL, NULL), (3, 'Grupo Grande', 1, 2, 3, 4);\n"
                      "insert into PESSOA (CODIGOPESSOA, NOMEPESSOA, TIPOINSCR, INSCRFEDERAL) values "
                      "(1, 'Carlos', 1, '12345678909'), (2, 'Ana', 2, '11222333000181'), (3, 'Bruno', 2, NULL);\n"
                      "insert into GRUPESSOACONTACTB (CODIGOGRUPESSOA, CODIGOPESSOA, CONTACTBCLI, CONTACTBFOR) values "
                      "(1, 1, 1111, NULL), (1, 2, NULL, 2103), (1, 3, 0, 0);\n";
    // Persons 4 to 73 are the seventy members of group 3, enough to fill more than one page. Each
    // customer account is 1000 plus the person's code, so person 4 has 1004 and person 73 has
    // 1073; registration and supplier account are not given.
    for (int p = 4; p <= 73; ++p) {
      sql += "insert into PESSOA (CODIGOPESSOA, NOMEPESSOA) values (" + std::to_string(p) + ", 'Pessoa " +
             std::to_string(p) + "');\n";
      sql += "insert into GRUPESSOACONTACTB (CODIGOGRUPESSOA, CODIGOPESSOA, CONTACTBCLI) values (3, " +
             std::to_string(p) + ", " + std::to_string(1000 + p) + ");\n";
    }
    // The groups, their members and the seventy generated people go in as one script, after the
    // charts.
    conn->ExecuteScript(sql);
  }
  static void TearDownTestSuite() { delete Dir; }

  static TPrintResult Print(const std::string& module, std::vector<std::pair<std::string, std::string>> params,
                            int cancelAt = 0) {
    // cancelAt counts progress calls: with 4, the chart test below expects exactly four calls and
    // a cancelled log. The default 0 lets the run finish.
    return PrintModule(module, Db, std::move(params), cancelAt);
  }

  // Static because SetUpTestSuite and Print are static and have no test object to read them from.
  static TempDir* Dir;
  static std::string Db;
};
TempDir* ChartFixture::Dir = nullptr;
std::string ChartFixture::Db;

// ---- standard chart --------------------------------------------------------------

class StandardChart : public ChartFixture {
protected:
  static TPrintResult P(std::vector<std::pair<std::string, std::string>> params, int cancelAt = 0) {
    // Binds the module name, so that the tests state nothing but the parameters that differ from
    // the module's defaults.
    return Print("nRptStandardChartWithoutBalance", std::move(params), cancelAt);
  }
};

TEST_F(StandardChart, ListsTheChosenChartInClassificationOrder) {
  // With no parameters the run takes chart 1 and shows the balance column, as the header texts
  // checked below prove.
  TPrintResult r = P({});
  EXPECT_EQ(r.Log.Version, "[versao: 1.0.26.0]");
  // ASSERT rather than EXPECT, since the next line indexes page 0 and must not run on an empty
  // log.
  ASSERT_EQ(r.Log.Pages.size(), 1u);
  const TPrintPage& page = r.Log.Pages[0];
  const TPrintSection& h = page.Sections.at(0);
  ASSERT_EQ(h.Number, 1);
  EXPECT_EQ(Text(h, "EtqTitulo"), "Plano de Contas Padrão");
  EXPECT_EQ(Text(h, "EtqPlano"), "Plano: 1 - Plano Padrão de Teste");
  EXPECT_EQ(Text(h, "EtqPagina"), "Página: 1");
  EXPECT_EQ(Text(h, "TitBalanco"), "Entra no Balanço");
  // Classification, five blanks, description; "S" on synthetic accounts; only 1 is "Sim".
  std::vector<std::string> lines;
  // Each account line is joined into one string, so a wrong text in any of the four columns shows
  // up next to its account.
  for (const TPrintSection& s : page.Sections)
    if (s.Number == 8)
      lines.push_back(Text(s, "EtqConta") + "|" + Text(s, "Step_1.CONTACTB") + "|" + Text(s, "EtqSintetica") + "|" +
                      Text(s, "EtqBalanco"));
  // Classification sorts as text: the dot comes before the digits, so "1.1.02" precedes "10", and
  // "10.1" precedes "2". Account 2101 has the flag 2 and prints "Não", just like those with 0.
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "1     ATIVO|1000|S|Sim", "1.1     ATIVO CIRCULANTE|1100|S|Sim", "1.1.01     Caixa|1101||Sim",
                       "1.1.02     Bancos|1102||Não", "10     COMPENSAÇÃO|9000|S|Não", "10.1     Contratos|9001||Não",
                       "2     PASSIVO|2000|S|Sim", "2.01     Fornecedores|2101||Não"}));
  EXPECT_EQ(Sections(r.Log), (std::vector<std::vector<int>>{{8, 8, 8, 8, 8, 8, 8, 8}}));
  // One progress call for each of the eight account rows.
  EXPECT_EQ(r.ProgressCalls, 8);
  EXPECT_FALSE(r.Log.Cancelled);

  TPrintResult outro = P({{"pCodigoPadrao", "2"}});
  EXPECT_EQ(All(outro.Log, 8, "EtqConta"), (std::vector<std::string>{"1     ATIVO DO OUTRO PLANO"}));
}

TEST_F(StandardChart, WithoutTheBalanceColumnItsHeadingAndTextsStayEmpty) {
  TPrintResult r = P({{"pEmitirBalanco", "0"}});
  // The heading object is still in the header section; its text is what becomes empty when the
  // column is switched off.
  EXPECT_EQ(Text(r.Log.Pages.at(0).Sections.at(0), "TitBalanco"), "");
  for (const std::string& t : All(r.Log, 8, "EtqBalanco")) EXPECT_EQ(t, "");
  // Then the blank balance-sheet flag of chart 3 is never converted.
  TPrintResult semIndicacao = P({{"pCodigoPadrao", "3"}, {"pEmitirBalanco", "0"}});
  EXPECT_EQ(All(semIndicacao.Log, 8, "EtqConta"), (std::vector<std::string>{"1     SEM INDICAÇÃO"}));
}

TEST_F(StandardChart, FiltersByPrefixAndSyntheticAccounts) {
  // The prefix is compared as text, not by level: "1" also finds "10" and "10.1", hence accounts
  // 9000 and 9001. Blanks around it are dropped, so " 1.1 " finds 1.1, 1.1.01 and 1.1.02. The
  // synthetic filter keeps accounts of type 1 and combines with the prefix.
  struct Case {
    std::vector<std::pair<std::string, std::string>> Params;
    std::vector<std::string> Contas;
  } cases[] = {
      {{{"pClassifConta", " 1.1 "}}, {"1100", "1101", "1102"}},
      {{{"pClassifConta", "1"}}, {"1000", "1100", "1101", "1102", "9000", "9001"}},
      {{{"pImpSintetica", "1"}}, {"1000", "1100", "9000", "2000"}},
      {{{"pClassifConta", "1"}, {"pImpSintetica", "1"}}, {"1000", "1100", "9000"}},
      // A quote in the prefix is part of the text looked for: nothing matches, nothing fails.
      {{{"pClassifConta", "1'"}}, {}},
      {{{"pClassifConta", "' or '1'='1"}}, {}},
      {{{"pClassifConta", "9"}}, {}},
      // "_" and "%" are characters of the prefix, not wildcards.
      {{{"pClassifConta", "1_1"}}, {}},
      {{{"pClassifConta", "%"}}, {}},
      {{{"pClassifConta", "1.%"}}, {}},
  };
  for (const Case& c : cases) {
    // The trace reads the first parameter, so a case needs at least one.
    SCOPED_TRACE(c.Params[0].second);
    TPrintResult r = P(c.Params);
    EXPECT_EQ(All(r.Log, 8, "Step_1.CONTACTB"), c.Contas);
    if (c.Contas.empty()) {
      // A selection without rows prints no page at all, not even a header, and reports no
      // progress.
      EXPECT_TRUE(r.Log.Pages.empty());
      EXPECT_EQ(r.ProgressCalls, 0);
    }
  }
}

TEST_F(StandardChart, BlankLinesBeforeSyntheticAccountsAndGroupBreaks) {
  TPrintResult pular = P({{"pPularLinha", "1"}});
  // Section 9 is the blank line, placed before each synthetic account, the first one on the page
  // included. Accounts 1, 1.1, 10 and 2 are synthetic, which gives the four 9s; the analytic
  // accounts follow with a bare 8.
  EXPECT_EQ(Sections(pular.Log), (std::vector<std::vector<int>>{{9, 8, 9, 8, 8, 8, 9, 8, 8, 9, 8, 8}}));
  // 1 > 1.1 > ... keeps the page; 1.1.02 -> 10 and 10.1 -> 2 end it; numbers go on.
  TPrintResult quebra = P({{"pQuebraGrupo", "1"}});
  // The group is the part of the classification before the first dot, compared whole. "10" is thus
  // a different group from "1" although both begin with the same digit.
  EXPECT_EQ(ByPage(quebra.Log, 8, "Step_1.CONTACTB"),
            (std::vector<std::vector<std::string>>{{"1000", "1100", "1101", "1102"}, {"9000", "9001"}, {"2000", "2101"}}));
  ASSERT_EQ(quebra.Log.Pages.size(), 3u);
  EXPECT_EQ(quebra.Log.Pages[2].PageNo, 3);
  EXPECT_EQ(Text(quebra.Log.Pages[2].Sections.at(0), "EtqPagina"), "Página: 3");
}

TEST_F(StandardChart, CancelStopsAfterTheRowThatSawIt) {
  // The fourth row, 1102, is the last of group 1, so the next row would bring a group break. That
  // makes this the place to see whether a cancelled run still ends the page.
  TPrintResult r = P({{"pQuebraGrupo", "1"}}, 4);
  EXPECT_TRUE(r.Log.Cancelled);
  EXPECT_EQ(r.ProgressCalls, 4);
  EXPECT_EQ(All(r.Log, 8, "Step_1.CONTACTB"), (std::vector<std::string>{"1000", "1100", "1101", "1102"}));
  EXPECT_EQ(r.Log.Pages.size(), 1u);  // no page end after the cancel
}

TEST_F(StandardChart, StrictConversionsEndTheRunBeforeAnythingPrints) {
  struct Case {
    const char* Param;
    const char* Value;
  } cases[] = {{"pImpSintetica", ""}, {"pQuebraGrupo", "x"}, {"pEmitirBalanco", " "}, {"pPularLinha", "sim"}};
  // The refusal shows the value after trimming, which is why the expected text goes through Trim:
  // the single blank given for pEmitirBalanco is reported as ''. The missing flag in chart 3 is
  // likewise converted as an empty text.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Param);
    ExpectParamRefusal([&] { P({{c.Param, c.Value}}); }, c.Param, Trim(c.Value));
  }
  // A blank balance-sheet flag of an account, with the column shown.
  ExpectConversionError([&] { P({{"pCodigoPadrao", "3"}}); }, "");
}

// ---- company charts --------------------------------------------------------------

class CompanyChart : public ChartFixture {
protected:
  static TPrintResult P(std::vector<std::pair<std::string, std::string>> params, int cancelAt = 0) {
    // Same shape as the helper of the standard chart, bound to the company module.
    return Print("nRptCompanyChartWithoutBalance", std::move(params), cancelAt);
  }
};

// Individual printing (the default) makes each company's chart a book of
// its own: it starts on its own page under its own header. Without it the
// charts share pages and a heading line names each new company.
TEST_F(CompanyChart, CompaniesStartTheirOwnPagesOrFollowUnderAHeadingLine) {
  TPrintResult r = P({});
  EXPECT_EQ(r.Log.Version, "[versao: 1.1.14.0]");
  // With no company chosen all three are listed, by company code and then by classification.
  EXPECT_EQ(ByPage(r.Log, 8, "EtqConta"),
            (std::vector<std::vector<std::string>>{{"1     ATIVO", "1.1     Caixa", "2     PASSIVO", "2.1     Fornecedores"},
                                                   {"2     PASSIVO", "2.5     Empréstimos"},
                                                   {"3     RESULTADO"}}));
  // One text per account in the same order: 21 and 30 carry the flag 0 and are the two "Não".
  EXPECT_EQ(All(r.Log, 8, "EtqBalanco"), (std::vector<std::string>{"Sim", "Sim", "Sim", "Não", "Sim", "Sim", "Não"}));
  ASSERT_EQ(r.Log.Pages.size(), 3u);
  const std::vector<std::string> nomes = {"Alfa Indústria Ltda", "Beta Comércio S.A.", "Gama Serviços Ltda"};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(Text(r.Log.Pages[i].Sections.at(0), "EtqEmpresa"), nomes[i]);
    // The folio does not start again with each company: the three books get 0001, 0002 and 0003.
    // The fixed "000" in the expected text holds while the numbers have one digit.
    EXPECT_EQ(Text(r.Log.Pages[i].Sections.at(0), "EtqFolha"), "Folha: 000" + std::to_string(i + 1));
  }
  EXPECT_TRUE(All(r.Log, 12, "EtqEmpresaLinha").empty());
  const TPrintSection& h = r.Log.Pages[0].Sections.at(0);
  // Company 1 is registered with inscription type 2 and fourteen digits, printed with the CNPJ
  // mask.
  EXPECT_EQ(Text(h, "EtqInscricao"), "CNPJ: 11.222.333/0001-81");
  EXPECT_EQ(Text(h, "EtqTitulo"), "Plano de Contas da Empresa");
  EXPECT_EQ(Text(h, "EtqLivro"), "");
  EXPECT_EQ(Text(h, "EtqEmissao"), "Emissão: 13/12/2026");

  TPrintResult juntas = P({{"pImpressaoIndividual", "0"}});
  ASSERT_EQ(juntas.Log.Pages.size(), 1u);
  // Four accounts, heading line, two accounts, heading line, one account. The first company gets
  // no line of section 12, because the page header already names it.
  EXPECT_EQ(Sections(juntas.Log), (std::vector<std::vector<int>>{{8, 8, 8, 8, 12, 8, 8, 12, 8}}));
  EXPECT_EQ(All(juntas.Log, 12, "EtqEmpresaLinha"),
            (std::vector<std::string>{"Empresa: 0002 - Beta Comércio S.A.", "Empresa: 0003 - Gama Serviços Ltda"}));
}

TEST_F(CompanyChart, GroupBreakRunsAcrossCompaniesWithoutPageRestart) {
  // Without individual printing company 1's last group "2" and company 2's
  // first group "2" share a page; company 2's "2" and company 3's "3" do not.
  TPrintResult r = P({{"pQuebraGrupo", "1"}, {"pImpressaoIndividual", "0"}});
  // The break compares group numbers alone and takes no notice of the company. Company 1 ends in
  // group 2 and company 2 has nothing but group 2, so 20, 21, 20 and 25 stay together.
  EXPECT_EQ(ByPage(r.Log, 8, "Step_1.CONTACTB"),
            (std::vector<std::vector<std::string>>{{"10", "11"}, {"20", "21", "20", "25"}, {"30"}}));
  ASSERT_EQ(r.Log.Pages.size(), 3u);
  EXPECT_EQ(r.Log.Pages[2].PageNo, 3);
  // The header belongs to the row that opened the page. Page 2 began with company 1's account 20,
  // so it names that company although accounts of company 2 follow on it.
  EXPECT_EQ(Text(r.Log.Pages[1].Sections.at(0), "EtqEmpresa"), "Alfa Indústria Ltda");
  EXPECT_EQ(Text(r.Log.Pages[2].Sections.at(0), "EtqEmpresa"), "Gama Serviços Ltda");
  // With book and folio every company's chart opens a page under its own
  // header and the next folio.
  TPrintResult livro = P({{"pInclLivroFol", "1"}, {"pImpressaoIndividual", "0"}, {"pCodigoEmpresa", "0"}});
  // Company code 0 selects every company, the same as leaving the parameter out, and the book
  // setting prevails over the individual printing switched off here.
  ASSERT_EQ(livro.Log.Pages.size(), 3u);
  const std::vector<std::string> nomes = {"Alfa Indústria Ltda", "Beta Comércio S.A.", "Gama Serviços Ltda"};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(Text(livro.Log.Pages[i].Sections.at(0), "EtqEmpresa"), nomes[i]);
    // With book and folio and no first folio given, numbering starts at 2, so the pages carry
    // 0002, 0003 and 0004.
    EXPECT_EQ(Text(livro.Log.Pages[i].Sections.at(0), "EtqFolha"), "Folha: 000" + std::to_string(i + 2));
  }
}

TEST_F(CompanyChart, BookAndFolioNumbering) {
  // A blank folio counts as 2 and a blank book as 1; given numbers are used as they are, so 5
  // leads to 0005 and 0006. With the setting at 0 the given folio 5 is ignored, pages count from 1
  // and no book is shown.
  struct Case {
    std::vector<std::pair<std::string, std::string>> Params;
    std::vector<std::string> Folhas;
    std::string Livro;
  } cases[] = {
      {{{"pInclLivroFol", "1"}, {"pNumeroFolha", ""}, {"pNumeroLivro", ""}}, {"Folha: 0002", "Folha: 0003"}, "Livro: 0001"},
      {{{"pInclLivroFol", "1"}, {"pNumeroFolha", "5"}, {"pNumeroLivro", "3"}}, {"Folha: 0005", "Folha: 0006"}, "Livro: 0003"},
      {{{"pInclLivroFol", "0"}, {"pNumeroFolha", "5"}}, {"Folha: 0001", "Folha: 0002"}, ""},
  };
  // Taken by reference without const because the loop appends the common parameters to the case
  // itself. The trace reads Params[1], so each case must bring at least two of its own.
  for (auto& c : cases) {
    SCOPED_TRACE(c.Params[1].second);
    c.Params.push_back({"pCodigoEmpresa", "1"});
    // Company 1 has the groups 1 and 2, so the group break yields exactly two pages and thereby
    // two consecutive folios to compare.
    c.Params.push_back({"pQuebraGrupo", "1"});
    TPrintResult r = P(c.Params);
    ASSERT_EQ(r.Log.Pages.size(), 2u);
    EXPECT_EQ(Text(r.Log.Pages[0].Sections.at(0), "EtqFolha"), c.Folhas[0]);
    EXPECT_EQ(Text(r.Log.Pages[1].Sections.at(0), "EtqFolha"), c.Folhas[1]);
    EXPECT_EQ(Text(r.Log.Pages[0].Sections.at(0), "EtqLivro"), c.Livro);
  }
}

TEST_F(CompanyChart, FiltersBlankLinesAndCancel) {
  TPrintResult r = P({{"pClassifConta", "2"}, {"pImpSintetica", "1"}, {"pEmitirBalanco", "0"}});
  // Both filters apply across companies: account 20 is the synthetic group 2 account in company 1
  // and in company 2, hence the same code twice.
  EXPECT_EQ(All(r.Log, 8, "Step_1.CONTACTB"), (std::vector<std::string>{"20", "20"}));
  EXPECT_EQ(Text(r.Log.Pages.at(0).Sections.at(0), "TitBalanco"), "");
  TPrintResult pular = P({{"pPularLinha", "1"}, {"pCodigoEmpresa", "2"}});
  // Account 20 is synthetic and gets a blank line before it; 25 is analytic and gets none.
  EXPECT_EQ(Sections(pular.Log), (std::vector<std::vector<int>>{{9, 8, 8}}));
  EXPECT_EQ(Text(pular.Log.Pages.at(0).Sections.at(0), "EtqEmpresa"), "Beta Comércio S.A.");
  TPrintResult cancel = P({}, 2);
  EXPECT_TRUE(cancel.Log.Cancelled);
  // As in the standard chart, the row whose progress call brought the cancel is still printed: two
  // calls, two rows.
  EXPECT_EQ(All(cancel.Log, 8, "Step_1.CONTACTB"), (std::vector<std::string>{"10", "11"}));
}

TEST_F(CompanyChart, StrictFlagsAreReadOnlyWhenThereAreRows) {
  // Each flag is tried twice with the same unreadable value: once with rows, where the run must be
  // refused, and once for company 9, which is not in the fixture, where it must end without pages.
  for (const char* flag : {"pQuebraGrupo", "pEmitirBalanco", "pPularLinha", "pInclLivroFol", "pFrenteVerso"}) {
    SCOPED_TRACE(flag);
    ExpectParamRefusal([&] { P({{flag, "x"}}); }, flag, "x");
    // An empty selection ends the run before the flags are read.
    TPrintResult vazio = P({{flag, "x"}, {"pCodigoEmpresa", "9"}});
    EXPECT_TRUE(vazio.Log.Pages.empty());
  }
  // The synthetic flag is part of the filters: read even then.
  ExpectParamRefusal([&] { P({{"pImpSintetica", ""}, {"pCodigoEmpresa", "9"}}); }, "pImpSintetica", "");
  // Individual printing and first folio count blank as 1 and are never an error.
  EXPECT_NO_THROW(P({{"pImpressaoIndividual", ""}, {"pImpFolhaInicial", "x"}}));
}

// ---- person groups ---------------------------------------------------------------

class PersonGroups : public ChartFixture {
protected:
  static TPrintResult P(std::vector<std::pair<std::string, std::string>> params, int cancelAt = 0) {
    return Print("nRptPersonGroups", std::move(params), cancelAt);
  }
  // "code name registration supplier customer" per member line.
  static std::vector<std::string> Membros(const TPrintLog& log) {
    // Bars separate the fields, so an empty one stays visible: "3|Bruno|||" is a member with
    // neither registration nor accounts. Groups are not marked in the list; members follow each
    // other across pages.
    std::vector<std::string> out;
    for (const TPrintPage& p : log.Pages)
      for (const TPrintSection& s : p.Sections)
        if (s.Number == 12)
          out.push_back(Text(s, "EtqCodigoPessoa") + "|" + Text(s, "EtqNomePessoa") + "|" + Text(s, "EtqInscricao") +
                        "|" + Text(s, "EtqContaFor") + "|" + Text(s, "EtqContaCli"));
    return out;
  }
};

TEST_F(PersonGroups, ShortFormIsOneLinePerGroup) {
  // The long form is chosen by exactly "0". A blank before the digit, an empty text or a letter
  // all give the short form, and none of them is an error.
  for (const char* forma : {"1", " 0", "", "x"}) {
    SCOPED_TRACE(forma);
    // The ordering is not looked at in the short form, whatever it holds.
    TPrintResult r = P({{"pListaClienteFornec", forma}, {"pOrdenarLista", "; drop table PESSOA"}});
    EXPECT_EQ(r.Log.Version, "[versao: 1.0.0.0]");
    // Sections 8 and 10 stand once at the top, then one section 13 per group, including the group
    // without members.
    EXPECT_EQ(Sections(r.Log), (std::vector<std::vector<int>>{{8, 10, 13, 13, 13}}));
    EXPECT_EQ(All(r.Log, 13, "Step_1.CODIGOGRUPESSOA"), (std::vector<std::string>{"0001", "0002", "0003"}));
    EXPECT_EQ(All(r.Log, 13, "Step_1.DESCRGRUPESSOA"),
              (std::vector<std::string>{"Grupo Um", "Grupo Vazio", "Grupo Grande"}));
    // The range is built from the group's first and last customer account, 1111 and 1199 for group
    // 1.
    EXPECT_EQ(All(r.Log, 13, "EtqFaixaCli")[0], "1111 a 1199");
  }
}

TEST_F(PersonGroups, LongFormPrintsEachGroupOnItsOwnPageWithItsMembers) {
  TPrintResult r = P({{"pListaClienteFornec", "0"}, {"pOrdenarLista", "NOMEPESSOA"}, {"pCodigoGruPessoa", "0"}});
  std::vector<std::vector<int>> secoes = Sections(r.Log);
  // Groups 1 and 2 take a page each and group 3, with seventy members, takes two.
  ASSERT_EQ(secoes.size(), 4u);
  EXPECT_EQ(secoes[0], (std::vector<int>{9, 10, 11, 12, 12, 12}));
  EXPECT_EQ(secoes[1], (std::vector<int>{9, 10, 11}));  // the group without members: its head only
  // Accounts under "#,#": 0 and an absent account are empty texts.
  std::vector<std::string> membros = Membros(r.Log);
  // Group 1 prints first, so cutting the list to three leaves its members and drops the seventy of
  // group 3.
  membros.resize(3);
  // Ordered by name, which differs from the order of the codes. Ana has only supplier account
  // 2103, shown as 2.103; Bruno's two zeros print as nothing; Carlos has only customer account
  // 1111.
  EXPECT_EQ(membros, (std::vector<std::string>{"2|Ana|11222333000181|2.103|", "3|Bruno|||",
                                               "1|Carlos|12345678909||1.111"}));
  // Index 0 holds the page header, so index 1 is the first body section, number 9, which names the
  // group.
  EXPECT_EQ(Text(r.Log.Pages[0].Sections.at(1), "EtqGrupo"), "Grupo: 1 - Grupo Um");
  EXPECT_EQ(Text(r.Log.Pages[1].Sections.at(1), "EtqGrupo"), "Grupo: 2 - Grupo Vazio");
}

TEST_F(PersonGroups, LongMemberListRepeatsTheGroupHeadOnEachPage) {
  TPrintResult r = P({{"pListaClienteFornec", "0"}, {"pCodigoGruPessoa", "3"}, {"pOrdenarLista", "CODIGOPESSOA"}});
  std::vector<std::vector<int>> secoes = Sections(r.Log);
  ASSERT_EQ(secoes.size(), 2u);
  std::size_t total = 0;
  for (const auto& page : secoes) {
    // Three head sections plus at least one member. It has to be an ASSERT: the next line builds a
    // range over the first three elements and would run past the end of a shorter page.
    ASSERT_GE(page.size(), 4u);
    EXPECT_EQ((std::vector<int>(page.begin(), page.begin() + 3)), (std::vector<int>{9, 10, 11}));
    for (std::size_t i = 3; i < page.size(); ++i) EXPECT_EQ(page[i], 12);
    // Taking the three head sections off each page leaves the members; their sum shows that none
    // is lost or printed twice at the page change.
    total += page.size() - 3;
  }
  EXPECT_EQ(total, 70u);
  EXPECT_EQ(Text(r.Log.Pages[1].Sections.at(1), "EtqGrupo"), "Grupo: 3 - Grupo Grande");
  EXPECT_EQ(r.Log.Pages[1].PageNo, 2);
  // Codes sort as numbers: 4 comes first and 73 last, whereas sorting as text would put 10 at the
  // front.
  EXPECT_EQ(Membros(r.Log).front(), "4|Pessoa 4|||1.004");
  EXPECT_EQ(Membros(r.Log).back(), "73|Pessoa 73|||1.073");
}

TEST_F(PersonGroups, OrderingIsMappedToTheMemberQuerysColumns) {
  // Letter case, surrounding blanks, the prefixes p. and GPC. and an explicit asc or desc are
  // accepted. Missing values rank lowest: Bruno, without registration, comes first in ascending
  // order, while descending by supplier account gives 2103, then 0, then Carlos, who has none.
  // Registrations compare as text, so "112..." precedes "123...".
  struct Case {
    const char* Ordem;
    std::vector<std::string> Codigos;
  } cases[] = {{"NOMEPESSOA", {"2", "3", "1"}},
               {"p.nomepessoa desc", {"1", "3", "2"}},
               {"CODIGOPESSOA", {"1", "2", "3"}},
               {"  GPC.CONTACTBFOR  desc , codigopessoa asc", {"2", "3", "1"}},
               {"INSCRFEDERAL, CODIGOPESSOA", {"3", "2", "1"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Ordem);
    TPrintResult r = P({{"pListaClienteFornec", "0"}, {"pCodigoGruPessoa", "1"}, {"pOrdenarLista", c.Ordem}});
    EXPECT_EQ(All(r.Log, 12, "EtqCodigoPessoa"), c.Codigos);
  }
}

// Names print in the reader's order (base letter, then accent, then case),
// whatever the database's own text order: "Aços" before "Auto", "avião"
// before "Ávila" before "Azul". The same on PostgreSQL.
TEST(PersonGroupsOrder, MembersPrintInTheReadersOrderOnEveryDatabase) {
  const char* dados = R"SQL(
insert into GRUPESSOA (CODIGOGRUPESSOA, DESCRGRUPESSOA) values (1, 'Grupo');
insert into PESSOA (CODIGOPESSOA, NOMEPESSOA) values
  (1, 'Auto Peças Ltda'), (2, 'Aços Brasil S.A.'), (3, 'Azul Ltda'), (4, 'Ávila Comércio'), (5, 'avião Ltda'),
  (6, 'Zeta'), (7, 'Éden');
insert into GRUPESSOACONTACTB (CODIGOGRUPESSOA, CODIGOPESSOA) values (1, 1), (1, 2), (1, 3), (1, 4), (1, 5), (1, 6), (1, 7);
)SQL";
  // Plain byte order would give Auto, Azul, Aços, Zeta, avião, Ávila, Éden, so the fixture tells
  // the two orders apart. No two names are equal, which is why the descending result is the exact
  // reverse.
  const std::vector<std::string> esperado = {"Aços Brasil S.A.", "Auto Peças Ltda", "avião Ltda", "Ávila Comércio",
                                             "Azul Ltda", "Éden", "Zeta"};
  std::vector<std::string> reverso(esperado.rbegin(), esperado.rend());
  FixtureDb db({dados});
  std::vector<std::string> bases = {db.Path};
  // Declared outside the block so that the schema object is still alive while the loop below
  // prints from it.
  std::unique_ptr<PgSchema> pg;
  // Without a PostgreSQL server the list holds just the first database and the test still runs on
  // that one.
  if (PgSchema::Available()) {
    pg = std::make_unique<PgSchema>("nrwordem");
    auto conn = OpenConnection(pg->Uri());
    // The tables must exist in the new schema before the rows go in; the same text of inserts is
    // used for both databases.
    CreateSchema(*conn);
    conn->ExecuteScript(dados);
    bases.push_back(pg->Uri());
  }
  for (const std::string& base : bases) {
    SCOPED_TRACE(base);
    // Both pairs deduce to the same type, a C string pointer and a vector, as a braced list in a
    // range-for requires.
    for (const auto& [ordem, nomes] : {std::pair{"NOMEPESSOA", esperado}, std::pair{"NOMEPESSOA desc", reverso}}) {
      TPrintResult r = PrintModule("nRptPersonGroups", base,
                                   {{"pListaClienteFornec", "0"}, {"pCodigoGruPessoa", "1"}, {"pOrdenarLista", ordem}});
      EXPECT_EQ(All(r.Log, 12, "EtqNomePessoa"), nomes) << ordem;
    }
  }
}

TEST_F(PersonGroups, AnyOtherOrderingEndsTheRunWithAClearMessage) {
  // Each text breaks the accepted form in its own way: a second statement, a repeated direction,
  // the name column under the wrong prefix, a column position, a trailing comma, a column outside
  // the list, an added collation.
  for (const char* ordem : {"NOMEPESSOA; delete from PESSOA", "NOMEPESSOA desc desc", "GPC.NOMEPESSOA", "1",
                            "NOMEPESSOA,", "DESCRGRUPESSOA", "NOMEPESSOA collate nocase"}) {
    SCOPED_TRACE(ordem);
    try {
      P({{"pListaClienteFornec", "0"}, {"pOrdenarLista", ordem}});
      ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message.rfind("Ordenação inválida em \"pOrdenarLista\"", 0), 0u) << e.Message;
      // The message has to list the accepted columns, so that the user can correct the parameter
      // from the text alone.
      EXPECT_NE(e.Message.find("CODIGOPESSOA, NOMEPESSOA, INSCRFEDERAL, CONTACTBCLI ou CONTACTBFOR"),
                std::string::npos);
    }
  }
  // A blank ordering gets a message of its own. Leaving the parameter out is a different matter:
  // the last run of this test does so and prints its members.
  try {
    P({{"pListaClienteFornec", "0"}, {"pOrdenarLista", " "}});
    ADD_FAILURE() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message.rfind("Informe a ordenação em \"pOrdenarLista\"", 0), 0u) << e.Message;
  }
  // The people are still there.
  TPrintResult r = P({{"pListaClienteFornec", "0"}, {"pCodigoGruPessoa", "1"}});
  // Had one of the refused texts reached the database, the three members of group 1 would no
  // longer all be found.
  EXPECT_EQ(All(r.Log, 12, "EtqCodigoPessoa").size(), 3u);
}

TEST_F(PersonGroups, ProgressIsReportedButACancelIsNotHeeded) {
  // A cancel is asked for at the first call, yet all three groups print. Progress counts groups
  // here, not members: three calls for 73 member lines.
  TPrintResult r = P({{"pListaClienteFornec", "0"}}, 1);
  EXPECT_EQ(r.ProgressCalls, 3);
  EXPECT_EQ(All(r.Log, 9, "EtqGrupo").size(), 4u);  // the long group's head twice
  EXPECT_EQ(All(r.Log, 12, "EtqCodigoPessoa").size(), 73u);
  TPrintResult vazio = P({{"pCodigoGruPessoa", "99"}});
  // Unlike the charts, an empty selection still prints a page with its two heading sections,
  // though no progress is reported.
  EXPECT_EQ(Sections(vazio.Log), (std::vector<std::vector<int>>{{8, 10}}));
  EXPECT_EQ(vazio.ProgressCalls, 0);
}

// ---- the demo database -------------------------------------------------------------

int CountSections(const nlohmann::json& log, int number) {
  // Counts over all pages of the parsed JSON log. The keys are read through a const object, where
  // nlohmann's operator[] requires that they exist.
  int n = 0;
  for (const auto& page : log["pages"])
    for (const auto& sec : page["sections"])
      if (sec["number"] == number) ++n;
  return n;
}

TEST(ChartsCli, DemoDatabasePrintsEveryAccountAndMember) {
  TempDir t;
  std::string db = t / "demo.sqlite";
  ASSERT_EQ(RunCmd(Nrw() + " demo-db " + Quote(db) + " --companies 2 --entries 200").Status, 0);
  auto conn = OpenConnection(db);
  // Runs a count on the same database file that the command prints from and returns the first
  // field, so expectations follow the generated data instead of fixed numbers.
  auto count = [&](const std::string& sql) { return conn->Query(sql, Variant())->Fields(0)->AsInteger(); };

  // Each case pairs a print command with the query that should select the same rows. The section
  // is the one printed once per row: 8 for accounts, 13 for groups in the short form, 12 for
  // members in the long form.
  struct Case {
    std::string Args;
    int Section;
    std::string Sql;
  } cases[] = {
      {"nRptStandardChartWithoutBalance", 8, "select count(*) from PLANOPADRAO where CODIGOPADRAO = 1"},
      {"nRptStandardChartWithoutBalance -p pCodigoPadrao=2 -p pImpSintetica=1", 8,
       "select count(*) from PLANOPADRAO where CODIGOPADRAO = 2 and TIPOCONTA = 1"},
      {"nRptCompanyChartWithoutBalance -p pInclLivroFol=1", 8, "select count(*) from PLANOESPEC"},
      {"nRptCompanyChartWithoutBalance -p pCodigoEmpresa=2 -p pClassifConta=3", 8,
       "select count(*) from PLANOESPEC where CODIGOEMPRESA = 2 and CLASSIFCONTA like '3%'"},
      {"nRptPersonGroups", 13, "select count(*) from GRUPESSOA"},
      {"nRptPersonGroups -p pListaClienteFornec=0", 12, "select count(*) from GRUPESSOACONTACTB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Args);
    CmdResult r = RunCmd(Nrw() + " print " + c.Args + " --db " + Quote(db) + " --date 01/02/2025 --format json");
    ASSERT_EQ(r.Status, 0) << r.Err;
    nlohmann::json log = nlohmann::json::parse(r.Out);
    const int expected = count(c.Sql);
    // Keeps the comparison meaningful: with an empty table, zero sections would equal zero rows
    // and prove nothing.
    EXPECT_GT(expected, 0);
    EXPECT_EQ(CountSections(log, c.Section), expected);
  }
  // The long form of person groups: one page per group at least.
  CmdResult text = RunCmd(Nrw() + " print nRptPersonGroups --db " + Quote(db) + " -p pListaClienteFornec=0");
  ASSERT_EQ(text.Status, 0) << text.Err;
  // Without --format json the output is read as text, where page changes appear as marker lines.
  EXPECT_NE(text.Out.find("Grupo: 1 - "), std::string::npos);
  EXPECT_NE(text.Out.find("--- Página 2 ---"), std::string::npos);
  CmdResult chart = RunCmd(Nrw() + " print nRptCompanyChartWithoutBalance --db " + Quote(db) +
                           " -p pCodigoEmpresa=1 -p pInclLivroFol=1 --date 01/02/2025");
  ASSERT_EQ(chart.Status, 0) << chart.Err;
  EXPECT_NE(chart.Out.find("Livro: 0001"), std::string::npos);
  // The command line passes neither book nor folio number, so the defaults 1 and 2 seen in the
  // numbering test apply here too.
  EXPECT_NE(chart.Out.find("Folha: 0002"), std::string::npos);
  EXPECT_NE(chart.Out.find("Entra no Balanço"), std::string::npos);
  // The single quotes keep the ordering, with its blanks and semicolon, one argument of the
  // command.
  CmdResult bad = RunCmd(Nrw() + " print nRptPersonGroups --db " + Quote(db) +
                         " -p pListaClienteFornec=0 -p 'pOrdenarLista=NOMEPESSOA; drop table PESSOA'");
  // A refused parameter ends the program with status 1 and puts the module's message on the error
  // output.
  EXPECT_EQ(bad.Status, 1);
  EXPECT_NE(bad.Err.find("Ordenação inválida em \"pOrdenarLista\""), std::string::npos) << bad.Err;
  // The count would fail if the table were gone and be zero if it had been emptied.
  EXPECT_GT(count("select count(*) from PESSOA"), 0);
}

}  // namespace
