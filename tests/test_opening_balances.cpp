// The opening-balance listings (accounting and management) and the customer
// and supplier accounts listing, printed through the host on small fixture
// databases with hand-checked totals, and once each on the demo database.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "host/app/runner.h"
#include "host/core/exception.h"
#include "host/core/rtl.h"
#include "tests/test_support.h"

using namespace nrw;
using namespace nrwtest;

namespace {

// Companies 1 (branches 1 and 2) and 2; currencies 1 REAL and 2 DOLAR;
// accounts 101 Caixa, 102 Bancos, 201 Fornecedores; cost centres 1.01, 1.02.
const char* kCadastro = R"SQL(
insert into EMPRESA (CODIGOEMPRESA, NOMEEMPRESA) values (1, 'Alfa Indústria Ltda'), (2, 'Beta Comércio S.A.');
insert into ESTAB (CODIGOEMPRESA, CODIGOESTAB, NOMEESTAB, INSCRFEDERAL, TIPOINSCR, SIGLAESTADO) values
  (1, 1, 'MATRIZ', '11222333000181', 2, 'SP'),
  (1, 2, 'Filial Norte', '11222333000262', 2, 'PA'),
  (2, 1, 'Loja Centro', '12345678909', 1, 'AL');
insert into MOEDA (CODIGOMOEDA, NOMEMOEDA) values (1, 'REAL'), (2, 'DOLAR');
insert into PLANOESPEC (CODIGOEMPRESA, CONTACTB, CLASSIFCONTA, DESCRCONTA, TIPOCONTA) values
  (1, 101, '1.1.01', 'Caixa', 2), (1, 102, '1.1.02', 'Bancos', 2), (1, 201, '2.1.01', 'Fornecedores', 2),
  (2, 101, '1.1.01', 'Caixa', 2), (2, 102, '1.1.02', 'Bancos', 2);
insert into CENTROCUSTO (CODIGOEMPRESA, CODIGOCENTROCUSTO, CLASSIFCENTROCUSTO, DESCRCENTROCUSTO, TIPOCENTROCUSTO) values
  (1, 1, '1.01', 'Produção', 2), (1, 2, '1.02', 'Administração', 2), (2, 1, '1.01', 'Vendas', 2);
)SQL";

// Accounting balances. Company 1: debits 1000 + 250,50 + 300 = 1.550,50;
// credits 400 + 50,25 + 75 = 525,25 (a nature other than 1 or -1 is
// refused by every print, tests/test_rows_without_place.cpp).
const char* kSaldos = R"SQL(
insert into SALDOIMPLANTADO (CODIGOEMPRESA, CODIGOESTAB, CODIGOMOEDA, CONTACTB, DATASALDO, VALORSALDO, NATUREZASALDO) values
  (1, 1, 1, 101, '2024-01-01', 1000.00, 1),
  (1, 1, 1, 201, '2024-01-01', 400.00, -1),
  (1, 1, 2, 102, '2024-01-01', 250.50, 1),
  (1, 1, 2, 201, '2024-01-31', 50.25, -1),
  (1, 2, 1, 101, '2024-01-01', 300.00, 1),
  (1, 2, 1, 102, '2024-01-01', 75.00, -1),
  (2, 1, 1, 101, '2024-01-01', 99.99, 1);
)SQL";

// Management balances. Company 1: debits 500 + 200 + 80 + 40 = 820;
// credits 150 + 60 = 210. Company 2: credits 10 + 20 = 30.
const char* kSaldosGer = R"SQL(
insert into SALDOIMPLANTADOGER (CODIGOEMPRESA, CODIGOESTAB, CODIGOMOEDA, CONTACTB, CODIGOCENTROCUSTO, DATASALDO,
                                VALORSALDOGER, NATURSALDOGER) values
  (1, 1, 1, 101, 1, '2024-01-01', 500.00, 1),
  (1, 1, 1, 101, 2, '2024-01-01', 200.00, 1),
  (1, 1, 1, 201, 1, '2024-01-01', 150.00, -1),
  (1, 1, 2, 102, 1, '2024-01-01', 80.00, 1),
  (1, 2, 1, 101, 1, '2024-01-01', 60.00, -1),
  (1, 2, 1, 102, 2, '2024-01-01', 40.00, 1),
  (2, 1, 1, 101, 1, '2024-01-01', 10.00, -1),
  (2, 1, 1, 102, 1, '2024-01-01', 20.00, -1);
)SQL";

// Person groups 0 (Diversos), 1 (Comércio) and 2 (Rural), configured for
// companies 4, 1 and 2, and 3. Persons 1 Pedro, 2 Maria, 3 Ana, 4 without
// movement, 5 with movement only before the period.
const char* kPessoas = R"SQL(
insert into GRUPESSOA (CODIGOGRUPESSOA, DESCRGRUPESSOA, INTCONTACLIINI, INTCONTACLIFIM, INTCONTAFORINI, INTCONTAFORFIM) values
  (0, 'Diversos', 1001, 1099, 2001, 2099),
  (1, 'Comércio', 1101, 1199, 2101, 2199),
  (2, 'Rural', 1301, 1399, 2301, 2399);
insert into CFGPLANOESPEC (CODIGOEMPRESA, CODIGOGRUPESSOA) values (1, 1), (2, 1), (3, 2), (4, 0);
insert into PESSOA (CODIGOPESSOA, NOMEPESSOA, TIPOINSCR, INSCRFEDERAL) values
  (1, 'Pedro Cliente', 1, '12345678909'),
  (2, 'Maria Fornecedora', 2, '11222333000181'),
  (3, 'Ana Mista', 2, '22333444000155'),
  (4, 'Bruno Parado', 1, '98765432100'),
  (5, 'Carlos Antigo', 1, '11144477735');
insert into GRUPESSOACONTACTB (CODIGOGRUPESSOA, CODIGOPESSOA, CONTACTBCLI, CONTACTBFOR) values
  (1, 1, 1101, null), (1, 2, null, 2101), (1, 3, 1103, 2103), (1, 4, 1104, null), (1, 5, 1105, null),
  (2, 1, 1301, 0),
  (0, 2, 0, 2002);
insert into LCTOFISENT (CODIGOEMPRESA, CHAVELCTOFIS, CODIGOESTAB, CODIGOPESSOA, DATALCTOFIS) values
  (1, 1, 1, 1, '2024-01-01'), (1, 2, 1, 1, '2024-01-15'), (1, 3, 1, 3, '2024-02-05'),
  (1, 4, 1, 2, '2024-03-01'), (1, 5, 1, 5, '2023-12-31'), (3, 1, 1, 1, '2024-03-10');
insert into LCTOFISSAI (CODIGOEMPRESA, CHAVELCTOFIS, CODIGOESTAB, CODIGOPESSOA, DATALCTOFIS) values
  (1, 1, 1, 1, '2024-01-20'), (1, 2, 1, 1, '2024-12-31'),
  (2, 1, 1, 3, '2024-02-06'), (2, 2, 1, 3, '2024-02-07'),
  (4, 1, 1, 2, '2024-06-30');
)SQL";

// One printed section: its page, printed page number, number and the texts of its objects.
struct Sec {
  // Page is the index of the physical page in the whole log and PageNo the number printed on it.
  // They part when numbering restarts: the first page of a second company has Page 2 and PageNo 1.
  int Page = 0;
  int PageNo = 0;
  int Number = 0;
  std::map<std::string, std::string> Texts;
  // Looks up without inserting, so it works on a const Sec, which std::map's own operator[] does
  // not. A missing object gives "<absent>" and an object printed blank gives an empty text, so a
  // wrong object name cannot pass for a blank amount such as the "D=" in an expected line.
  std::string operator[](const std::string& name) const {
    auto it = Texts.find(name);
    return it == Texts.end() ? "<absent>" : it->second;
  }
};

// Flattens the log into one list in print order, with the texts copied, so the result stays valid
// after the log is gone. Page is filled from Index and not from the position in Pages. If two
// objects of a section share a name, the later one replaces the earlier.
std::vector<Sec> Sections(const TPrintLog& log, bool withHeader = false) {
  std::vector<Sec> out;
  for (const TPrintPage& p : log.Pages)
    for (const TPrintSection& s : p.Sections) {
      // Section 1 is the page header and comes back on each new page. Leaving it out keeps the
      // expected scripts independent of where pages break.
      if (s.Number == 1 && !withHeader) continue;
      Sec sec{p.Index, p.PageNo, s.Number, {}};
      for (const TPrintObject& o : s.Objects) sec.Texts[o.Name] = o.Text;
      out.push_back(std::move(sec));
    }
  return out;
}

// Here page is the zero-based position in Pages, one less than the Page of a Sec. The header must
// be the first section of the page; at() throws when the page or the section does not exist, which
// fails the test without reading past the end. The result is a reference into the log, so the log
// has to outlive it.
const TPrintSection& Header(const TPrintLog& log, int page) {
  const TPrintSection& h = log.Pages.at(page).Sections.at(0);
  EXPECT_EQ(h.Number, 1);
  return h;
}

// Turns the outcome of a run into text that can be compared. Only the host's Exception is caught;
// another exception type passes through and fails the test. A run that ends normally gives "<no
// error>", which none of the searched messages contains, so a refusal that fails to happen shows
// up in the comparison.
std::string ErrorOf(const std::function<void()>& run) {
  try {
    run();
  } catch (const Exception& e) {
    return e.Message;
  }
  return "<no error>";
}

// ---------------------------------------------------------------- accounting opening balances

class OpeningBalances : public ::testing::Test {
protected:
  // One database serves the whole suite, so the tests must leave its rows as they found them. The
  // register script comes first because the balances refer to its companies, branches, currencies
  // and accounts.
  static void SetUpTestSuite() { Db = new FixtureDb({kCadastro, kSaldos}); }
  static void TearDownTestSuite() { delete Db; }
  // The parameters are name and text pairs, as a user would give them. A cancelAt of 0 lets the
  // run finish; a value n cancels it at the n-th progress call.
  static TPrintResult Print(std::vector<std::pair<std::string, std::string>> params, int cancelAt = 0) {
    return Db->Print("nRptOpeningBalances", std::move(params), cancelAt);
  }
  static FixtureDb* Db;
};
FixtureDb* OpeningBalances::Db = nullptr;

// Sections 8 to 12 as one readable line each.
std::vector<std::string> Script(const TPrintLog& log) {
  // The letter in front tells the kind of section: F branch, G group, L balance line, T total, and
  // a dash for the separator. Comparing the whole list checks order and nesting together with the
  // amounts.
  std::vector<std::string> out;
  for (const Sec& s : Sections(log)) {
    switch (s.Number) {
      case 8: out.push_back("F " + s["EtqFilial"]); break;
      case 9: out.push_back("G " + s["EtqCabecalho"]); break;
      case 10:
        // A balance fills just one of the two columns according to its nature, and the other stays
        // blank. That is why lines read "D=1.000,00 C=" while totals show "0,00" on an empty side.
        out.push_back("L " + s["EtqCodigo"] + " " + s["EtqNome"] + " " + s["EtqData"] + " D=" + s["EtqDebito"] +
                      " C=" + s["EtqCredito"]);
        break;
      case 11: out.push_back("T " + s["EtqTotal"] + " D=" + s["EtqTotalDebito"] + " C=" + s["EtqTotalCredito"]); break;
      case 12: out.push_back("-"); break;
      // An unexpected section number is kept as a "?" line, so it breaks the comparison and does
      // not vanish from it.
      default: out.push_back("? " + std::to_string(s.Number));
    }
  }
  return out;
}

TEST_F(OpeningBalances, GroupsByCurrencyWithTotalsPerGroupBranchAndCompany) {
  // With no parameters both companies print, grouped by currency. MATRIZ has 1.000,00 in REAL and
  // 250,50 in DOLAR, so its debit is 1.250,50: branch and company totals add the amounts of
  // different currencies as they stand. Filial Norte adds 300,00 and the company closes at
  // 1.550,50. The separator follows the branch total when another branch of the company comes
  // next, but stands before it for the company's last branch.
  TPrintResult r = Print({});
  EXPECT_EQ(r.Log.Version, "[versao: 1.1.20.0]");
  EXPECT_EQ(Script(r.Log), (std::vector<std::string>{
                               "F Filial: 1 MATRIZ",
                               "G Moeda: 1 REAL",
                               "L 101 Caixa 01/01/2024 D=1.000,00 C=",
                               "L 201 Fornecedores 01/01/2024 D= C=400,00",
                               "T Total da Moeda:  1 REAL D=1.000,00 C=400,00",
                               "-",
                               "G Moeda: 2 DOLAR",
                               "L 102 Bancos 01/01/2024 D=250,50 C=",
                               "L 201 Fornecedores 31/01/2024 D= C=50,25",
                               "T Total da Moeda:  2 DOLAR D=250,50 C=50,25",
                               "T Total da Filial: 1 MATRIZ D=1.250,50 C=450,25",
                               "-",
                               "F Filial: 2 Filial Norte",
                               "G Moeda: 1 REAL",
                               "L 101 Caixa 01/01/2024 D=300,00 C=",
                               "L 102 Bancos 01/01/2024 D= C=75,00",
                               "T Total da Moeda:  1 REAL D=300,00 C=75,00",
                               "-",
                               "T Total da Filial: 2 Filial Norte D=300,00 C=75,00",
                               "T Total da Empresa: 1 Alfa Indústria Ltda D=1.550,50 C=525,25",
                               "F Filial: 1 Loja Centro",
                               "G Moeda: 1 REAL",
                               "L 101 Caixa 01/01/2024 D=99,99 C=",
                               "T Total da Moeda:  1 REAL D=99,99 C=0,00",
                               "-",
                               "T Total da Filial: 1 Loja Centro D=99,99 C=0,00",
                               "T Total da Empresa: 2 Beta Comércio S.A. D=99,99 C=0,00",
                           }));
  // The second company starts a new page numbered 1, under its own header.
  ASSERT_EQ(r.Log.Pages.size(), 2u);
  // PageNo is the printed number, which starts again with the company.
  EXPECT_EQ(r.Log.Pages[1].PageNo, 1);
  std::vector<Sec> secs = Sections(r.Log);
  for (const Sec& s : secs)
    if (s["EtqFilial"] == "Filial: 1 Loja Centro") {
      // Page keeps counting through the log, so it is 2 here although the printed number is back
      // at 1. The script comparison above is what requires this branch heading to be printed at
      // all.
      EXPECT_EQ(s.Page, 2);
    }
  const TPrintSection& h1 = Header(r.Log, 0);
  const TPrintSection& h2 = Header(r.Log, 1);
  EXPECT_EQ(Text(h1, "EtqEmpresa"), "Alfa Indústria Ltda");
  // The federal number is stored as bare digits and the header formats it: 11222333000181 with
  // TIPOINSCR 2 becomes 11.222.333/0001-81 with the CNPJ label.
  EXPECT_EQ(Text(h1, "EtqInscricao"), "CNPJ: 11.222.333/0001-81");
  EXPECT_EQ(Text(h1, "EtqFolha"), "Folha: 0001");
  EXPECT_EQ(Text(h1, "EtqTitulo"), "Relação de Saldos Implantados");
  // TitLinha names what the lines list, not what they are grouped by: grouped by currency, the
  // lines are accounts.
  EXPECT_EQ(Text(h1, "TitLinha"), "Conta Contábil");
  EXPECT_EQ(Text(h2, "EtqEmpresa"), "Beta Comércio S.A.");
  EXPECT_EQ(Text(h2, "EtqFolha"), "Folha: 0001");
  EXPECT_FALSE(r.Log.Cancelled);
}

TEST_F(OpeningBalances, GroupsByAccountWithCurrencyLines) {
  // pQuebra 2 swaps the two roles: accounts become the groups and currencies the lines.
  // Fornecedores in MATRIZ now joins 400,00 in REAL and 50,25 in DOLAR into one total of 450,25.
  // Branch and company totals must equal those of the currency layout, since the same rows are
  // only regrouped.
  TPrintResult r = Print({{"pQuebra", "2"}, {"pCodigoEmpresa", "1"}});
  EXPECT_EQ(Script(r.Log), (std::vector<std::string>{
                               "F Filial: 1 MATRIZ",
                               "G Conta Contábil: 101 Caixa",
                               "L 1 REAL 01/01/2024 D=1.000,00 C=",
                               "T Total da Conta Contábil:  101 Caixa D=1.000,00 C=0,00",
                               "-",
                               "G Conta Contábil: 102 Bancos",
                               "L 2 DOLAR 01/01/2024 D=250,50 C=",
                               "T Total da Conta Contábil:  102 Bancos D=250,50 C=0,00",
                               "-",
                               "G Conta Contábil: 201 Fornecedores",
                               "L 1 REAL 01/01/2024 D= C=400,00",
                               "L 2 DOLAR 31/01/2024 D= C=50,25",
                               "T Total da Conta Contábil:  201 Fornecedores D=0,00 C=450,25",
                               "T Total da Filial: 1 MATRIZ D=1.250,50 C=450,25",
                               "-",
                               "F Filial: 2 Filial Norte",
                               "G Conta Contábil: 101 Caixa",
                               "L 1 REAL 01/01/2024 D=300,00 C=",
                               "T Total da Conta Contábil:  101 Caixa D=300,00 C=0,00",
                               "-",
                               "G Conta Contábil: 102 Bancos",
                               "L 1 REAL 01/01/2024 D= C=75,00",
                               "T Total da Conta Contábil:  102 Bancos D=0,00 C=75,00",
                               "-",
                               "T Total da Filial: 2 Filial Norte D=300,00 C=75,00",
                               "T Total da Empresa: 1 Alfa Indústria Ltda D=1.550,50 C=525,25",
                           }));
  // The lines are currencies in this layout, so the column title changes with it.
  EXPECT_EQ(Text(Header(r.Log, 0), "TitLinha"), "Moeda");
  // The column title is not taken for the page title.
  EXPECT_EQ(Text(Header(r.Log, 0), "EtqTitulo"), "Relação de Saldos Implantados");
}

TEST_F(OpeningBalances, GroupsOrderedByNameWhenAsked) {
  std::vector<std::string> groups;
  // Sections returns its own copies, which the loop keeps alive, so the temporary print result may
  // be destroyed before the first pass.
  for (const Sec& s : Sections(Print({{"poStep_1", "2"}, {"pCodigoEmpresa", "1"}}).Log))
    if (s.Number == 9) groups.push_back(s["EtqCabecalho"]);
  // Ordering by name works inside a branch and does not merge branches: MATRIZ gives DOLAR before
  // REAL, the reverse of their codes, and the last REAL belongs to Filial Norte.
  EXPECT_EQ(groups, (std::vector<std::string>{"Moeda: 2 DOLAR", "Moeda: 1 REAL", "Moeda: 1 REAL"}));
  // The vector is used again for the second layout and must start empty, or the three currency
  // headings would come before the account headings.
  groups.clear();
  for (const Sec& s : Sections(Print({{"poStep_1", "2"}, {"pQuebra", "2"}, {"pCodigoEmpresa", "1"}}).Log))
    if (s.Number == 9) groups.push_back(s["EtqCabecalho"]);
  // The first three headings are MATRIZ by name, Bancos (102) ahead of Caixa (101), and the last
  // two are Filial Norte, which has no balance for Fornecedores.
  EXPECT_EQ(groups, (std::vector<std::string>{"Conta Contábil: 102 Bancos", "Conta Contábil: 101 Caixa",
                                              "Conta Contábil: 201 Fornecedores", "Conta Contábil: 102 Bancos",
                                              "Conta Contábil: 101 Caixa"}));
}

TEST_F(OpeningBalances, LayoutsOtherThanCurrencyOrAccountEndTheRunBeforePrinting) {
  for (const char* quebra : {"0", "3", "4", "-1"}) {
    SCOPED_TRACE(quebra);
    // The run has to end with an exception whose message names the refused value and offers the
    // valid choices. Only parts of the message are searched, so its remaining wording may change.
    std::string msg = ErrorOf([&] { Print({{"pQuebra", quebra}}); });
    EXPECT_NE(msg.find(std::string("Quebra inválida: ") + quebra + "."), std::string::npos) << msg;
    EXPECT_NE(msg.find("1 (por Moeda"), std::string::npos) << msg;
  }
  // A blank or non-numeric value takes the default layout, by currency.
  for (const char* quebra : {"", "x"}) {
    // Company 2 has a single balance, which is enough to show the layout. "Conta Contábil" as
    // column title is the mark of grouping by currency, so it proves which default was taken.
    TPrintResult r = Print({{"pQuebra", quebra}, {"pCodigoEmpresa", "2"}});
    EXPECT_EQ(Text(Header(r.Log, 0), "TitLinha"), "Conta Contábil");
  }
}

TEST_F(OpeningBalances, CancelStopsWithoutTotalsAndEmptySelectionPrintsNothing) {
  // Progress is reported once per balance. Cancelling at the second call stops after Fornecedores
  // has been printed, and the totals that would close the currency, the branch and the company are
  // left out, so no partial sum is shown as a total.
  TPrintResult r = Print({}, 2);
  EXPECT_TRUE(r.Log.Cancelled);
  EXPECT_EQ(r.ProgressCalls, 2);
  EXPECT_EQ(Script(r.Log), (std::vector<std::string>{"F Filial: 1 MATRIZ", "G Moeda: 1 REAL",
                                                     "L 101 Caixa 01/01/2024 D=1.000,00 C=",
                                                     "L 201 Fornecedores 01/01/2024 D= C=400,00"}));
  // No balance belongs to company 9. The run ends normally, with no page, not even a header, and
  // without a progress call.
  TPrintResult none = Print({{"pCodigoEmpresa", "9"}});
  EXPECT_TRUE(none.Log.Pages.empty());
  EXPECT_EQ(none.ProgressCalls, 0);
}

// ---------------------------------------------------------------- management opening balances

class OpeningBalancesMgmt : public ::testing::Test {
protected:
  // Uses the same register as the accounting suite but its own database, loaded with the
  // management balances, which also carry a cost centre.
  static void SetUpTestSuite() { Db = new FixtureDb({kCadastro, kSaldosGer}); }
  static void TearDownTestSuite() { delete Db; }
  static TPrintResult Print(std::vector<std::pair<std::string, std::string>> params, int cancelAt = 0) {
    return Db->Print("nRptOpeningBalancesMgmt", std::move(params), cancelAt);
  }
  static FixtureDb* Db;
};
FixtureDb* OpeningBalancesMgmt::Db = nullptr;

// Numbers differ from the accounting listing: here section 8 serves the headings of both levels, 9
// is the balance line, 10 the totals of all three levels and 11 the separator. Reading this log
// with Script would mix them up. The bar after the letter keeps the leading spaces of headings and
// totals visible, as the indentation is part of the printed text and shows the level.
std::vector<std::string> ScriptMgmt(const TPrintLog& log) {
  std::vector<std::string> out;
  for (const Sec& s : Sections(log)) {
    switch (s.Number) {
      case 8: out.push_back("H|" + s["EtqCabecalho"]); break;
      case 9:
        // The cost centre's classification is part of the line because it can be the only
        // difference between two balances: Caixa in REAL appears once for 1.01 and once for 1.02.
        // The dot belongs to the object's name.
        out.push_back("L|" + s["EtqCodigo"] + " " + s["EtqNome"] + " " + s["Step_1.ClassifCentroCusto"] + " D=" +
                      s["EtqDebito"] + " C=" + s["EtqCredito"]);
        break;
      case 10: out.push_back("T|" + s["EtqTotal"] + " D=" + s["EtqTotalDebito"] + " C=" + s["EtqTotalCredito"]); break;
      case 11: out.push_back("-"); break;
      default: out.push_back("? " + std::to_string(s.Number));
    }
  }
  return out;
}

TEST_F(OpeningBalancesMgmt, IndentedHeadingsAndTotalsAtEveryLevel) {
  // Branch headings are indented by three spaces, group headings by six, and each total repeats
  // the indent of its level, with none for the company. MATRIZ sums 500 + 200 = 700 in REAL and 80
  // in DOLAR, giving 780; Filial Norte adds 40 and the company reaches 820. Unlike the accounting
  // listing, no separator is printed between the last group total and the branch total of the
  // company's last branch.
  TPrintResult r = Print({});
  EXPECT_EQ(r.Log.Version, "[versao: 1.0.0.0]");
  EXPECT_EQ(ScriptMgmt(r.Log), (std::vector<std::string>{
                                   "H|   Filial: 1 MATRIZ",
                                   "H|      Moeda: 1 REAL",
                                   "L|101 Caixa 1.01 D=500,00 C=",
                                   "L|101 Caixa 1.02 D=200,00 C=",
                                   "L|201 Fornecedores 1.01 D= C=150,00",
                                   "T|      Total da Moeda: 1 REAL D=700,00 C=150,00",
                                   "-",
                                   "H|      Moeda: 2 DOLAR",
                                   "L|102 Bancos 1.01 D=80,00 C=",
                                   "T|      Total da Moeda: 2 DOLAR D=80,00 C=0,00",
                                   "T|   Total da Filial: 1 MATRIZ D=780,00 C=150,00",
                                   "-",
                                   "H|   Filial: 2 Filial Norte",
                                   "H|      Moeda: 1 REAL",
                                   "L|101 Caixa 1.01 D= C=60,00",
                                   "L|102 Bancos 1.02 D=40,00 C=",
                                   "T|      Total da Moeda: 1 REAL D=40,00 C=60,00",
                                   "T|   Total da Filial: 2 Filial Norte D=40,00 C=60,00",
                                   "T|Total da Empresa: 1 Alfa Indústria Ltda D=820,00 C=210,00",
                                   // new company: new page, no separator
                                   "H|   Filial: 1 Loja Centro",
                                   "H|      Moeda: 1 REAL",
                                   "L|101 Caixa 1.01 D= C=10,00",
                                   "L|102 Bancos 1.01 D= C=20,00",
                                   "T|      Total da Moeda: 1 REAL D=0,00 C=30,00",
                                   "T|   Total da Filial: 1 Loja Centro D=0,00 C=30,00",
                                   "T|Total da Empresa: 2 Beta Comércio S.A. D=0,00 C=30,00",
                               }));
  // Must stop the test on failure, because the next checks index the second page directly.
  ASSERT_EQ(r.Log.Pages.size(), 2u);
  EXPECT_EQ(r.Log.Pages[0].PageNo, 1);
  EXPECT_EQ(r.Log.Pages[1].PageNo, 1);
  // This listing puts the company code before the name, where the accounting header shows the name
  // alone.
  EXPECT_EQ(Text(Header(r.Log, 0), "EtqEmpresa"), "Empresa: 1 - Alfa Indústria Ltda");
  EXPECT_EQ(Text(Header(r.Log, 0), "TitLinha"), "Conta Contábil");
  EXPECT_EQ(Text(Header(r.Log, 1), "EtqEmpresa"), "Empresa: 2 - Beta Comércio S.A.");
  EXPECT_EQ(Text(Header(r.Log, 1), "EtqPagina"), "Página: 1");
}

TEST_F(OpeningBalancesMgmt, HeadingsByAccountOrderedByName) {
  // Layout, order and company filter are combined. Bancos precedes Caixa by name in both branches,
  // while the branches themselves stay in code order. The two Caixa lines of MATRIZ, 500 and 200,
  // fall in one group of 700,00 because the cost centre does not split a group.
  TPrintResult r = Print({{"pQuebra", "2"}, {"poStep_1", "2"}, {"pCodigoEmpresa", "1"}});
  EXPECT_EQ(ScriptMgmt(r.Log), (std::vector<std::string>{
                                   "H|   Filial: 1 MATRIZ",
                                   "H|      Conta Contábil: 102 Bancos",
                                   "L|2 DOLAR 1.01 D=80,00 C=",
                                   "T|      Total da Conta Contábil: 102 Bancos D=80,00 C=0,00",
                                   "-",
                                   "H|      Conta Contábil: 101 Caixa",
                                   "L|1 REAL 1.01 D=500,00 C=",
                                   "L|1 REAL 1.02 D=200,00 C=",
                                   "T|      Total da Conta Contábil: 101 Caixa D=700,00 C=0,00",
                                   "-",
                                   "H|      Conta Contábil: 201 Fornecedores",
                                   "L|1 REAL 1.01 D= C=150,00",
                                   "T|      Total da Conta Contábil: 201 Fornecedores D=0,00 C=150,00",
                                   "T|   Total da Filial: 1 MATRIZ D=780,00 C=150,00",
                                   "-",
                                   "H|   Filial: 2 Filial Norte",
                                   "H|      Conta Contábil: 102 Bancos",
                                   "L|1 REAL 1.02 D=40,00 C=",
                                   "T|      Total da Conta Contábil: 102 Bancos D=40,00 C=0,00",
                                   "-",
                                   "H|      Conta Contábil: 101 Caixa",
                                   "L|1 REAL 1.01 D= C=60,00",
                                   "T|      Total da Conta Contábil: 101 Caixa D=0,00 C=60,00",
                                   "T|   Total da Filial: 2 Filial Norte D=40,00 C=60,00",
                                   "T|Total da Empresa: 1 Alfa Indústria Ltda D=820,00 C=210,00",
                               }));
  // As in the accounting listing, the column title names the lines, which are currencies when
  // accounts are the groups.
  EXPECT_EQ(Text(Header(r.Log, 0), "TitLinha"), "Moeda");
}

TEST_F(OpeningBalancesMgmt, ParametersAreStrictAndOnlyTheOfferedLayoutsRun) {
  // Two kinds of refusal are covered. A text that is not an integer, blank included, fails at
  // conversion, where the accounting listing would fall back to its default. A proper integer that
  // is not an offered layout, such as 3, 6 or 0, passes the conversion and is refused as an
  // invalid layout.
  struct Case {
    const char* Param;
    const char* Value;
    const char* Message;
  } cases[] = {
      {"pQuebra", "", "'' não é um valor inteiro válido."},
      {"pQuebra", "x", "'x' não é um valor inteiro válido."},
      {"poStep_1", "", "'' não é um valor inteiro válido."},
      {"pQuebra", "3", "Quebra inválida: 3."},
      {"pQuebra", "6", "Quebra inválida: 6."},
      {"pQuebra", "0", "Quebra inválida: 0."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Param) + "=" + c.Value);
    // The database has balances for this run, which matters: with nothing to list the same values
    // would be accepted.
    std::string msg = ErrorOf([&] { Print({{c.Param, c.Value}}); });
    EXPECT_NE(msg.find(c.Message), std::string::npos) << msg;
  }
}

TEST_F(OpeningBalancesMgmt, CancelStopsWithoutTotalsAndEmptySelectionPrintsNothing) {
  // Cancelling at the third call leaves the three REAL balances of MATRIZ printed. The 700,00 and
  // 150,00 of their currency total are already complete, yet the total is not printed.
  TPrintResult r = Print({}, 3);
  EXPECT_TRUE(r.Log.Cancelled);
  EXPECT_EQ(ScriptMgmt(r.Log), (std::vector<std::string>{"H|   Filial: 1 MATRIZ", "H|      Moeda: 1 REAL",
                                                         "L|101 Caixa 1.01 D=500,00 C=", "L|101 Caixa 1.02 D=200,00 C=",
                                                         "L|201 Fornecedores 1.01 D= C=150,00"}));
  TPrintResult none = Print({{"pCodigoEmpresa", "9"}});
  EXPECT_TRUE(none.Log.Pages.empty());
  // An empty selection is looked at before the parameters: blank or bad
  // layout parameters end nothing when there is nothing to list.
  for (const char* p : {"pQuebra", "poStep_1"})
    for (const char* v : {"", "x"}) {
      SCOPED_TRACE(std::string(p) + "=" + v);
      // Declared outside the lambda because ErrorOf hands back only the message; the result is
      // assigned through the capture and examined afterwards.
      TPrintResult vazio;
      EXPECT_EQ(ErrorOf([&] { vazio = Print({{"pCodigoEmpresa", "9"}, {p, v}}); }), "<no error>");
      EXPECT_TRUE(vazio.Log.Pages.empty());
      // Besides raising no error, the run must not leave a message in the log.
      EXPECT_TRUE(vazio.Log.Messages.empty());
    }
}

TEST(OpeningBalancesMgmtPages, LaterPagesKeepTheColumnTitleAndTheCompany) {
  // 120 balances of one account, branch and currency (one per centre) fill more than one page.
  std::string sql = "insert into SALDOIMPLANTADOGER (CODIGOEMPRESA, CODIGOESTAB, CODIGOMOEDA, CONTACTB, "
                    "CODIGOCENTROCUSTO, DATASALDO, VALORSALDOGER, NATURSALDOGER) values ";
  // Each centre number is also its amount, so a line that is lost or counted twice changes the
  // final sum. The comma is put before every tuple except the first.
  std::string values;
  for (int i = 1; i <= 120; ++i)
    values += std::string(values.empty() ? "" : ",") + "(1, 1, 1, 101, " + std::to_string(i) + ", '2024-01-01', " +
              std::to_string(i) + ", 1)";
  std::string script = sql + values + ";";
  // The centres past the two of the register, each a centre of the company.
  std::string centros;
  // Starts at 3 because kCadastro already inserts centres 1 and 2 of company 1, and adding them
  // again would repeat their codes.
  for (int i = 3; i <= 120; ++i)
    centros += std::string(centros.empty() ? "" : ",") + "(1, " + std::to_string(i) + ", '9." + std::to_string(i) +
               "', 'Centro " + std::to_string(i) + "', 2)";
  script += "insert into CENTROCUSTO (CODIGOEMPRESA, CODIGOCENTROCUSTO, CLASSIFCENTROCUSTO, DESCRCENTROCUSTO, "
            "TIPOCENTROCUSTO) values " + centros + ";";
  // A database of its own keeps these rows out of the shared suite, whose totals they would
  // change.
  FixtureDb db({kCadastro, script.c_str()});
  TPrintResult r = db.Print("nRptOpeningBalancesMgmt", {});
  // Without a second page the loop below would check only the first one and prove nothing about
  // later pages.
  ASSERT_GE(r.Log.Pages.size(), 2u);
  for (std::size_t p = 0; p < r.Log.Pages.size(); ++p) {
    SCOPED_TRACE(p);
    EXPECT_EQ(Text(Header(r.Log, int(p)), "TitLinha"), "Conta Contábil");
    EXPECT_EQ(Text(Header(r.Log, int(p)), "EtqEmpresa"), "Empresa: 1 - Alfa Indústria Ltda");
    // Within one company the numbering runs on from page to page; only a new company sets it back
    // to 1.
    EXPECT_EQ(r.Log.Pages[p].PageNo, int(p) + 1);
  }
  // 1 + 2 + ... + 120 = 7260.
  std::vector<Sec> secs = Sections(r.Log);
  // Calling back() on an empty vector is undefined, so the test has to stop here if nothing was
  // printed.
  ASSERT_FALSE(secs.empty());
  // The company total closes the listing. Its sum covers lines from every page, so a page break
  // must not reset what has been accumulated.
  EXPECT_EQ(secs.back()["EtqTotal"], "Total da Empresa: 1 Alfa Indústria Ltda");
  EXPECT_EQ(secs.back()["EtqTotalDebito"], "7.260,00");
}

// ---------------------------------------------------------------- customer and supplier accounts

class CustSuppAccounts : public ::testing::Test {
protected:
  // The person script stands alone: it brings the groups, accounts, persons and movements, and
  // this listing prints without any EMPRESA row.
  static void SetUpTestSuite() { Db = new FixtureDb({kPessoas}); }
  static void TearDownTestSuite() { delete Db; }
  static TPrintResult Print(std::vector<std::pair<std::string, std::string>> params, int cancelAt = 0) {
    // The default period goes to the front of the list, so a date given by a test comes later and
    // takes its place. A test that passes only pDataInicial as 31/12/2024 therefore keeps
    // 31/12/2024 as its end date.
    params.insert(params.begin(), {{"pDataInicial", "01/01/2024"}, {"pDataFinal", "31/12/2024"}});
    return Db->Print("nRptCustSuppAccountMovementChart", std::move(params), cancelAt);
  }
  static FixtureDb* Db;
};
FixtureDb* CustSuppAccounts::Db = nullptr;

// Person codes per physical page, with the group its page header shows.
std::vector<std::string> PersonPages(const TPrintLog& log) {
  // Gives one entry per physical page, so a group that ran over two pages would show up twice. A
  // person line is section 9. A page with a header but no persons would appear as the group
  // followed by a bare colon.
  std::vector<std::string> out;
  for (std::size_t p = 0; p < log.Pages.size(); ++p) {
    std::string page = Text(Header(log, int(p)), "EtqGrupo") + ":";
    for (const TPrintSection& s : log.Pages[p].Sections)
      if (s.Number == 9) page += " " + Text(s, "EtqCodigo");
    out.push_back(page);
  }
  return out;
}

TEST_F(CustSuppAccounts, OnePagePerGroupEachPersonOnceWithItsAccounts) {
  // A group gets a person only through a company configured for it. Maria is in group 0 because of
  // company 4's exit of 30/06, and in group 1 because of company 1's entry of 01/03. Pedro reaches
  // group 2 through company 3's entry of 10/03.
  TPrintResult r = Print({});
  EXPECT_EQ(r.Log.Version, "[versao: 1.0.0.0]");
  // Person 3 has entries in company 1 and exits in company 2, both of group 1:
  // listed once. Person 1 has several entries and exits: once per group.
  // Person 4 has no movement; person 5 only before the period.
  EXPECT_EQ(PersonPages(r.Log), (std::vector<std::string>{"Grupo de pessoas: 0 - Diversos: 2",
                                                          "Grupo de pessoas: 1 - Comércio: 1 2 3",
                                                          "Grupo de pessoas: 2 - Rural: 1"}));
  // Position 1 is the second page, that of group 1. The account intervals come from the group's
  // own row and are printed without digit grouping, while the accounts on the lines have it.
  const TPrintSection& h = Header(r.Log, 1);
  EXPECT_EQ(Text(h, "EtqIntervaloCliente"), "Contas de clientes: 1101 a 1199");
  EXPECT_EQ(Text(h, "EtqIntervaloFornecedor"), "Contas de fornecedores: 2101 a 2199");
  EXPECT_EQ(Text(h, "EtqPeriodo"), "Período: 01/01/2024 a 31/12/2024");
  // Page numbers run on from one group to the next; they do not restart as they do for a new
  // company in the balance listings.
  EXPECT_EQ(Text(h, "EtqPagina"), "Página: 2");
  // Accounts with digit grouping; a zero or missing account is blank.
  std::map<std::string, std::vector<std::string>> lines;
  for (const Sec& s : Sections(r.Log))
    lines[std::to_string(s.Page) + "/" + s["EtqCodigo"]] = {s["EtqNome"], s["EtqInscricao"], s["EtqCliente"],
                                                            s["EtqFornecedor"]};
  // The key joins page and person code because the same person may stand in several groups with
  // other accounts: Maria has 2.002 here and account 2101 in group 1. Her customer account is
  // stored as 0 in this group, hence the blank.
  EXPECT_EQ(lines["1/2"], (std::vector<std::string>{"Maria Fornecedora", "11222333000181", "", "2.002"}));
  EXPECT_EQ(lines["2/1"], (std::vector<std::string>{"Pedro Cliente", "12345678909", "1.101", ""}));
  EXPECT_EQ(lines["2/3"], (std::vector<std::string>{"Ana Mista", "22333444000155", "1.103", "2.103"}));
  // Pedro's supplier account is 0 in this group and null in group 1; both print blank.
  EXPECT_EQ(lines["3/1"], (std::vector<std::string>{"Pedro Cliente", "12345678909", "1.301", ""}));
}

TEST_F(CustSuppAccounts, OrderFiltersAndPeriodBounds) {
  // Codes can be given singly, as a list such as "1,3" or as a range such as "2-3". A group
  // without a remaining person gets no page. Starting at 31/12/2024, Pedro keeps only company 1's
  // exit of that day; company 3's entry of 10/03 drops out, and the Rural page with it. Carlos has
  // no movement in 2024, so asking for person 5 gives no pages until the period is moved to
  // 31/12/2023.
  struct Case {
    std::vector<std::pair<std::string, std::string>> Params;
    std::vector<std::string> Pages;
  } cases[] = {
      // By name inside each group.
      {{{"pOrdenar", "2"}},
       {"Grupo de pessoas: 0 - Diversos: 2", "Grupo de pessoas: 1 - Comércio: 3 2 1", "Grupo de pessoas: 2 - Rural: 1"}},
      {{{"pOrdenar", "1"}},
       {"Grupo de pessoas: 0 - Diversos: 2", "Grupo de pessoas: 1 - Comércio: 1 2 3", "Grupo de pessoas: 2 - Rural: 1"}},
      // Only company 2's movements: Ana's exits.
      {{{"pCodigoEmpresa", "2"}}, {"Grupo de pessoas: 1 - Comércio: 3"}},
      {{{"pCodigoEmpresa", "1,3"}}, {"Grupo de pessoas: 1 - Comércio: 1 2 3", "Grupo de pessoas: 2 - Rural: 1"}},
      {{{"pCodigoPessoa", "2-3"}}, {"Grupo de pessoas: 0 - Diversos: 2", "Grupo de pessoas: 1 - Comércio: 2 3"}},
      {{{"pCodigoPessoa", "5"}}, {}},
      // The bounds belong to the period: Pedro's entry of 01/01 and exit of 31/12.
      {{{"pDataInicial", "31/12/2024"}, {"pCodigoPessoa", "1"}}, {"Grupo de pessoas: 1 - Comércio: 1"}},
      {{{"pDataFinal", "01/01/2024"}, {"pCodigoPessoa", "1"}}, {"Grupo de pessoas: 1 - Comércio: 1"}},
      {{{"pDataInicial", "31/12/2023"}, {"pDataFinal", "31/12/2023"}}, {"Grupo de pessoas: 1 - Comércio: 5"}},
  };
  for (const Case& c : cases) {
    std::string trace;
    // Names the case in a failure message by its parameters, since the expected pages alone would
    // not tell which one failed.
    for (const auto& [k, v] : c.Params) trace += k + "=" + v + " ";
    SCOPED_TRACE(trace);
    EXPECT_EQ(PersonPages(Print(c.Params).Log), c.Pages);
  }
}

TEST_F(CustSuppAccounts, DateCheckAndUnsafeIntervalsEndTheRunBeforeAnyQuery) {
  const std::string kDatas = "A Data Inicial deve ser menor que a Data Final!";
  // Message is the part that must be found in the error. For the date cases it is the fixed
  // sentence; for the code intervals it is the text that was not accepted as a code, a list or a
  // range.
  struct Case {
    std::vector<std::pair<std::string, std::string>> Params;
    std::string Message;
  } cases[] = {
      {{{"pDataInicial", "01/02/2024"}, {"pDataFinal", "31/01/2024"}}, kDatas},
      // A blank or invalid end date is the zero date.
      {{{"pDataFinal", ""}}, kDatas},
      {{{"pDataFinal", "31/02/2024"}}, kDatas},
      {{{"pCodigoEmpresa", "1' or '1'='1"}}, "1' or '1'='1"},
      {{{"pCodigoPessoa", "1;drop table PESSOA"}}, "drop table PESSOA"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Message);
    std::string msg = ErrorOf([&] { Print(c.Params); });
    EXPECT_NE(msg.find(c.Message), std::string::npos) << msg;
  }
  // Equal dates pass; both dates blank is an empty period.
  EXPECT_EQ(PersonPages(Print({{"pDataInicial", "06/02/2024"}, {"pDataFinal", "06/02/2024"}}).Log),
            (std::vector<std::string>{"Grupo de pessoas: 1 - Comércio: 3"}));
  // Both dates become the zero date, so they are equal and pass the check, but no movement falls
  // on that day.
  TPrintResult blank = Print({{"pDataInicial", ""}, {"pDataFinal", ""}});
  EXPECT_TRUE(blank.Log.Pages.empty());
  // The person table is still there.
  EXPECT_EQ(PersonPages(Print({{"pCodigoPessoa", "2"}}).Log).size(), 2u);
}

TEST_F(CustSuppAccounts, CancelIsIgnored) {
  // The cancellation is recorded in the log but does not stop the listing: progress is still
  // called for all five person lines (1 + 3 + 1) and the three group pages come out complete.
  TPrintResult r = Print({}, 1);
  EXPECT_TRUE(r.Log.Cancelled);
  EXPECT_EQ(r.ProgressCalls, 5);
  EXPECT_EQ(PersonPages(r.Log).size(), 3u);
}

// ---------------------------------------------------------------- the demo database through nrw

int CountSections(const nlohmann::json& log, int number) {
  // Counts on all pages together. The meaning of a number depends on the listing: 10 is a balance
  // line in the accounting one and a total in the management one.
  int n = 0;
  for (const auto& page : log["pages"])
    for (const auto& sec : page["sections"])
      if (sec["number"] == number) ++n;
  return n;
}

// The texts come in print order, one for each matching object. Lists read for different names of
// the same section line up by index only as long as every such section carries both objects; the
// sums below rely on this when they pair a total's label with its amount.
std::vector<std::string> ObjectTexts(const nlohmann::json& log, int number, const std::string& name) {
  std::vector<std::string> out;
  for (const auto& page : log["pages"])
    for (const auto& sec : page["sections"])
      if (sec["number"] == number)
        for (const auto& o : sec["objects"])
          if (o["name"] == name) out.push_back(o["text"]);
  return out;
}

TEST(OpeningBalancesCli, ThreeListingsOnTheDemoDatabase) {
  TempDir t;
  std::string db = t / "demo.sqlite";
  // The commands run on a copy in a temporary directory, so the demo database itself is left
  // alone.
  CopyDemoDatabase(db);
  auto conn = OpenConnection(db);
  // Amounts are compared as text with two decimals, because sums of doubles added in a different
  // order may differ in their last digits.
  auto money = [](double v) { return FormatFloat("##,###,##0.00", v); };

  // Accounting balances: one line per row, company totals equal to the sums by nature.
  CmdResult ob = RunCmd(Nrw() + " print nRptOpeningBalances --db " + Quote(db) + " --format json");
  // The output can be parsed as JSON only after a successful run, so a failure stops here and
  // shows the error text.
  ASSERT_EQ(ob.Status, 0) << ob.Err;
  nlohmann::json log = nlohmann::json::parse(ob.Out);
  // Computes the expected figures straight from the table. Every nature other than 1 counts as
  // credit, which suits the data because the listing prints only 1 and -1.
  auto n = conn->Query("select count(*) as N, "
                       "sum(case when NATUREZASALDO = 1 then VALORSALDO else 0 end) as D, "
                       "sum(case when NATUREZASALDO = 1 then 0 else VALORSALDO end) as C from SALDOIMPLANTADO",
                       Variant());
  // Rules out an empty table, on which the count check would hold with nothing printed.
  EXPECT_GT(n->FieldByName("N")->AsInteger(), 0);
  EXPECT_EQ(CountSections(log, 10), n->FieldByName("N")->AsInteger());
  double debit = 0, credit = 0;
  std::vector<std::string> totals = ObjectTexts(log, 11, "EtqTotal");
  std::vector<std::string> deb = ObjectTexts(log, 11, "EtqTotalDebito"), cred = ObjectTexts(log, 11, "EtqTotalCredito");
  // Section 11 also carries the group and branch totals. Adding those too would count each balance
  // three times, so only labels that begin with the company wording are summed.
  for (std::size_t i = 0; i < totals.size(); ++i)
    if (totals[i].rfind("Total da Empresa: ", 0) == 0) {
      debit += StrToFloat(deb[i]);
      credit += StrToFloat(cred[i]);
    }
  EXPECT_EQ(money(debit), money(n->FieldByName("D")->AsFloat()));
  EXPECT_EQ(money(credit), money(n->FieldByName("C")->AsFloat()));

  // Management balances: the same check on the last level.
  CmdResult mg = RunCmd(Nrw() + " print nRptOpeningBalancesMgmt --db " + Quote(db) + " --format json -p pQuebra=2");
  ASSERT_EQ(mg.Status, 0) << mg.Err;
  log = nlohmann::json::parse(mg.Out);
  // Only the debit side is checked here. The layout by account is used, but the regrouping leaves
  // line count and company totals as they are.
  auto g = conn->Query("select count(*) as N, sum(case when NATURSALDOGER > 0 then VALORSALDOGER else 0 end) as D "
                       "from SALDOIMPLANTADOGER",
                       Variant());
  EXPECT_EQ(CountSections(log, 9), g->FieldByName("N")->AsInteger());
  // The variable still holds the accounting sum and must be cleared before it is used again.
  debit = 0;
  totals = ObjectTexts(log, 10, "EtqTotal");
  deb = ObjectTexts(log, 10, "EtqTotalDebito");
  for (std::size_t i = 0; i < totals.size(); ++i)
    if (totals[i].rfind("Total da Empresa: ", 0) == 0) debit += StrToFloat(deb[i]);
  EXPECT_EQ(money(debit), money(g->FieldByName("D")->AsFloat()));

  // Customers and suppliers of 2024: one line per person and group.
  CmdResult cs = RunCmd(Nrw() + " print nRptCustSuppAccountMovementChart --db " + Quote(db) + " --format json");
  ASSERT_EQ(cs.Status, 0) << cs.Err;
  log = nlohmann::json::parse(cs.Out);
  // Rebuilds the expected lines without the listing's help. The distinct is needed because a
  // person may have many movements and several companies may share a group: in the fixture above,
  // Ana would come out twice in group 1 through companies 1 and 2. The command gives no dates, so
  // its default period has to yield the count for 2024.
  auto p = conn->Query(
      "select count(*) as N from (select distinct G.CODIGOGRUPESSOA, G.CODIGOPESSOA from GRUPESSOACONTACTB G "
      "join CFGPLANOESPEC CF on CF.CODIGOGRUPESSOA = G.CODIGOGRUPESSOA "
      "join (select CODIGOEMPRESA, CODIGOPESSOA, DATALCTOFIS from LCTOFISENT union all "
      "select CODIGOEMPRESA, CODIGOPESSOA, DATALCTOFIS from LCTOFISSAI) M "
      "on M.CODIGOEMPRESA = CF.CODIGOEMPRESA and M.CODIGOPESSOA = G.CODIGOPESSOA "
      "where M.DATALCTOFIS between '2024-01-01' and '2024-12-31') X",
      Variant());
  // As above, a count of zero would make the comparison empty of meaning.
  EXPECT_GT(p->FieldByName("N")->AsInteger(), 0);
  EXPECT_EQ(CountSections(log, 9), p->FieldByName("N")->AsInteger());

  // Text and PDF for the user; the date check reaches the user as a message.
  CmdResult text = RunCmd(Nrw() + " print nRptOpeningBalances --db " + Quote(db));
  ASSERT_EQ(text.Status, 0) << text.Err;
  EXPECT_NE(text.Out.find("Relação de Saldos Implantados"), std::string::npos);
  EXPECT_NE(text.Out.find("Total da Empresa: "), std::string::npos);
  // No format is given here; the output file named after -o has to come out as a PDF.
  CmdResult pdf = RunCmd(Nrw() + " print nRptOpeningBalancesMgmt --db " + Quote(db) + " -o " + Quote(t / "ger.pdf"));
  ASSERT_EQ(pdf.Status, 0) << pdf.Err;
  // A PDF file begins with this signature, so five bytes are enough to tell it from text or JSON.
  EXPECT_EQ(ReadFile(t / "ger.pdf").substr(0, 5), "%PDF-");
  CmdResult bad = RunCmd(Nrw() + " print nRptCustSuppAccountMovementChart --db " + Quote(db) +
                         " -p pDataInicial=01/02/2024 -p pDataFinal=01/01/2024");
  // A refused run ends with status 1 and writes its reason to the error output, not among the
  // printed data.
  EXPECT_EQ(bad.Status, 1);
  EXPECT_NE(bad.Err.find("A Data Inicial deve ser menor que a Data Final!"), std::string::npos) << bad.Err;
  // On the command line the value is refused with a different message from the one the host gives
  // in the tests above: it names the parameter by label and code and lists the accepted values.
  CmdResult quebra = RunCmd(Nrw() + " print nRptOpeningBalances --db " + Quote(db) + " -p pQuebra=5");
  EXPECT_EQ(quebra.Status, 1);
  EXPECT_NE(quebra.Err.find("Valor inválido para \"Quebra\" (pQuebra): '5'. Informe 1 ou 2."), std::string::npos)
      << quebra.Err;
}

}  // namespace
