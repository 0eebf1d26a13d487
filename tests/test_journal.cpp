// The journal (Livro Diário) printed through the host: entries day by day
// under their accounts, daily totals, the page balance carried between
// pages, the company blocked by entry differences and the export rows.
#include <gtest/gtest.h>

#include <map>
#include <ostream>

#include "db/demo_generator.h"
#include "host/app/runner.h"
#include "host/core/rtl.h"
#include "tests/test_support.h"

using namespace nrw;
using namespace nrwtest;

namespace {

// Company 1: three days of entries (one with a zero amount, which the book
// leaves out). Company 2: an entry without a credit account (blocked).
// Company 3: 80 entries of 10,00 on one day (spans pages).
const char* kFixture = R"SQL(
insert into EMPRESA (CODIGOEMPRESA, NOMEEMPRESA) values (1, 'Alfa Indústria Ltda'), (2, 'Beta Comércio S.A.'),
  (3, 'Gama Serviços Ltda');
insert into ESTAB (CODIGOEMPRESA, CODIGOESTAB, INSCRFEDERAL, TIPOINSCR, SIGLAESTADO, APELIDOESTAB) values
  (1, 1, '11222333000181', 2, 'SP', 'Matriz'), (2, 1, '11222333000262', 2, 'SP', 'Matriz'),
  (3, 1, '11222333000343', 2, 'SP', 'Matriz');
insert into HISTORICOCTB (CODIGOHISTCTB, DESCRHISTCTB) values (1, 'Venda conforme NF'), (2, 'Pagamento');
insert into PLANOESPEC (CODIGOEMPRESA, CONTACTB, CLASSIFCONTA, DESCRCONTA, TIPOCONTA, NATURSALDO) values
  (1, 1, '1', 'ATIVO', 1, 1), (1, 11, '1.1.01', 'Banco Alfa', 2, 1), (1, 12, '1.1.02', 'Clientes', 2, 1),
  (1, 2, '2', 'PASSIVO', 1, 2), (1, 21, '2.1.01', 'Fornecedores', 2, 2),
  (1, 3, '3', 'RECEITAS', 1, 2), (1, 31, '3.1.01', 'Receita de Vendas', 2, 2),
  (2, 11, '1.1.01', 'Banco Beta', 2, 1), (2, 31, '3.1.01', 'Receita Beta', 2, 2),
  (3, 1, '1', 'ATIVO', 1, 1), (3, 11, '1.1.01', 'Banco Gama', 2, 1),
  (3, 3, '3', 'RECEITAS', 1, 2), (3, 31, '3.1.01', 'Receita Gama', 2, 2);
insert into LCTOCTB (CODIGOEMPRESA, CHAVELCTOCTB, CODIGOESTAB, DATALCTOCTB, CONTACTBDEB, CONTACTBCRED,
  VALORLCTOCTB, CODIGOHISTCTB, COMPLHIST, NUMERODCTO) values
  (1, 1, 1, '2023-01-02', 11, 31, 100.00, 1, '10', 'D10'),
  (1, 2, 1, '2023-01-02', 12, 31, 250.50, 1, '11', 'D11'),
  (1, 3, 1, '2023-01-03', 21, 11, 40.00, 2, 'Fornecedor X', 'D12'),
  (1, 4, 1, '2023-01-03', 11, 12, 0, 2, 'zerado', 'D13'),
  (2, 1, 1, '2023-01-02', 11, 31, 70.00, 1, '', ''),
  (2, 2, 1, '2023-01-05', 11, null, 5.00, 1, '', '');
)SQL";

std::string Obj(const TPrintSection& s, const std::string& name) {
  for (const TPrintObject& o : s.Objects)
    if (o.Name == name) return o.Text;
  return "<absent>";
}

struct Row {
  std::string Historico, Classificacao, Codigo, Data, Documento, Debito, Credito;
  bool operator==(const Row&) const = default;
};

void PrintTo(const Row& r, std::ostream* os) {
  *os << "{" << r.Historico << "|" << r.Classificacao << "|" << r.Codigo << "|" << r.Data << "|" << r.Documento
      << "|" << r.Debito << "|" << r.Credito << "}";
}

std::vector<Row> ExportRows(TnClientDataSet* ds) {
  std::vector<Row> out;
  if (!ds) return out;
  for (ds->First(); !ds->Eof(); ds->Next()) {
    EXPECT_EQ(ds->FieldByName("Conta")->AsString(), "");
    out.push_back({ds->FieldByName("Historico")->AsString(), ds->FieldByName("Classificacao")->AsString(),
                   ds->FieldByName("Codigo")->AsString(), ds->FieldByName("Data")->AsString(),
                   ds->FieldByName("Documento")->AsString(), ds->FieldByName("Debito")->AsString(),
                   ds->FieldByName("Credito")->AsString()});
  }
  return out;
}

// "1.234,56" -> 1234.56; blank -> 0.
double Num(std::string s) {
  std::string t;
  for (char c : s)
    if (c == ',') t += '.';
    else if (c != '.' && c != ' ') t += c;
  return t.empty() ? 0 : std::stod(t);
}

class Journal : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    Dir = new TempDir();
    Db = *Dir / "fixture.sqlite";
    auto conn = CreateSchemaDb(Db);
    conn->ExecuteScript(kFixture);
    std::string sql;
    for (int k = 1; k <= 80; ++k)
      sql += "insert into LCTOCTB (CODIGOEMPRESA, CHAVELCTOCTB, CODIGOESTAB, DATALCTOCTB, CONTACTBDEB, "
             "CONTACTBCRED, VALORLCTOCTB, CODIGOHISTCTB, COMPLHIST, NUMERODCTO) values (3, " +
             std::to_string(k) + ", 1, '2023-01-10', 11, 31, 10.00, 1, 'item " + std::to_string(k) + "', '');\n";
    conn->ExecuteScript(sql);
  }
  static void TearDownTestSuite() { delete Dir; }

  TPrintResult Print(std::vector<std::pair<std::string, std::string>> params, const std::string& db = "") {
    TPrintRequest req;
    req.Module = "nRptJournal";
    req.ModulesDir = ModulesDir();
    req.Database = db.empty() ? Db : db;
    std::vector<std::pair<std::string, std::string>> all = {
        {"pDataInicial", "01/01/2023"}, {"pDataFinal", "31/01/2023"}, {"pModelo", "1"}};
    for (auto& p : params) all.push_back(p);
    req.Params = std::move(all);
    req.DataEmissao = "13/12/2026";
    return PrintReport(req);
  }

  static TempDir* Dir;
  static std::string Db;
};
TempDir* Journal::Dir = nullptr;
std::string Journal::Db;

TEST_F(Journal, EntryByEntryOrderExportsHeadingsLinesAndDailyTotals) {
  TPrintResult r = Print({{"pCodigoEmpresa", "1"}, {"pOrdenarDetalhado", "2"}});
  EXPECT_EQ(r.Log.Version, "[versao: 1.1.112.0]");
  const std::vector<Row> expected = {
      {"Banco Alfa", "1.1.01", "11", "", "", "0", "0"},
      {"Venda conforme NF 10", "", "", "02/01/2023", "1", "100,00", " "},
      {"Receita de Vendas", "3.1.01", "31", "", "", "0", "0"},
      {"Venda conforme NF 10", "", "", "02/01/2023", "1", " ", "100,00"},
      {"Clientes", "1.1.02", "12", "", "", "0", "0"},
      {"Venda conforme NF 11", "", "", "02/01/2023", "2", "250,50", " "},
      {"Receita de Vendas", "3.1.01", "31", "", "", "0", "0"},
      {"Venda conforme NF 11", "", "", "02/01/2023", "2", " ", "250,50"},
      {"Totais do Dia ", "", "", "02/01/2023", "", "350,50", "350,50"},
      {"Fornecedores", "2.1.01", "21", "", "", "0", "0"},
      {"Pagamento Fornecedor X", "", "", "03/01/2023", "3", "40,00", " "},
      {"Banco Alfa", "1.1.01", "11", "", "", "0", "0"},
      {"Pagamento Fornecedor X", "", "", "03/01/2023", "3", " ", "40,00"},
      {"Totais do Dia ", "", "", "03/01/2023", "", "40,00", "40,00"},
  };
  EXPECT_EQ(ExportRows(r.Export.get()), expected);
  // The printed daily totals match the export.
  std::vector<std::string> totais;
  for (const TPrintPage& p : r.Log.Pages)
    for (const TPrintSection& s : p.Sections)
      if (s.Number == 12) totais.push_back(Obj(s, "EtqTotDia") + "|" + Obj(s, "EtqTotDeb") + "|" + Obj(s, "EtqTotCred"));
  EXPECT_EQ(totais, (std::vector<std::string>{"Totais do Dia 02/01/2023|350,50|350,50",
                                              "Totais do Dia 03/01/2023|40,00|40,00"}));
}

TEST_F(Journal, GroupedOrderPrintsAnAccountsDebitsAndCreditsApart) {
  // Order 1, document column: day 2 has two debit rows (11, 12) then the two
  // credit rows of 31, which form one group with both lines by entry key.
  TPrintResult r = Print({{"pCodigoEmpresa", "1"}, {"pOrdenarDetalhado", "1"}, {"pIncDetalhado", "2"}});
  std::vector<Row> rows = ExportRows(r.Export.get());
  ASSERT_GE(rows.size(), 7u);
  EXPECT_EQ(rows[0], (Row{"Banco Alfa", "1.1.01", "11", "", "", "0", "0"}));
  EXPECT_EQ(rows[1], (Row{"Venda conforme NF 10", "", "", "02/01/2023", "D10", "100,00", " "}));
  EXPECT_EQ(rows[2], (Row{"Clientes", "1.1.02", "12", "", "", "0", "0"}));
  EXPECT_EQ(rows[4], (Row{"Receita de Vendas", "3.1.01", "31", "", "", "0", "0"}));
  // Credit-nature group: the document column is exported all the same.
  EXPECT_EQ(rows[5], (Row{"Venda conforme NF 10", "", "", "02/01/2023", "D10", " ", "100,00"}));
  EXPECT_EQ(rows[6], (Row{"Venda conforme NF 11", "", "", "02/01/2023", "D11", " ", "250,50"}));
  EXPECT_EQ(rows[7], (Row{"Totais do Dia ", "", "", "02/01/2023", "", "350,50", "350,50"}));
  EXPECT_EQ(rows.back(), (Row{"Totais do Dia ", "", "", "03/01/2023", "", "40,00", "40,00"}));
}

TEST_F(Journal, CompanyWithOneSidedEntriesIsBlockedAndTheRunGoesOn) {
  TPrintResult r = Print({{"pCodigoEmpresa", "1-2"}, {"pOrdenarDetalhado", "2"}});
  ASSERT_EQ(r.Log.Messages.size(), 1u);
  EXPECT_EQ(r.Log.Messages[0].Kind, 0);
  EXPECT_EQ(r.Log.Messages[0].Text, "Empresa: 0002 Beta Comércio S.A. - Possui diferenças nos lançamentos! "
                                    "Relatório desta empresa foi bloqueado.");
  // Only company 1's rows were exported; company 2 printed nothing.
  for (const Row& row : ExportRows(r.Export.get())) EXPECT_NE(row.Historico, "Banco Beta");
  for (const TPrintPage& p : r.Log.Pages)
    for (const TPrintSection& s : p.Sections)
      if (s.Number == 10) {
        EXPECT_NE(Obj(s, "EtqContaDescr"), "Banco Beta");
      }
}

TEST_F(Journal, PeriodWithoutEntriesPrintsThePageWithoutMovement) {
  TPrintResult r = Print({{"pCodigoEmpresa", "1"}, {"pDataInicial", "01/02/2023"}, {"pDataFinal", "28/02/2023"}});
  EXPECT_TRUE(ExportRows(r.Export.get()).empty());
  bool texto = false;
  for (const TPrintPage& p : r.Log.Pages)
    for (const TPrintSection& s : p.Sections)
      if (s.Number == 17 && Obj(s, "Etiqueta26").find("P E R Í O D O    S E M    M O V I M E N T O") !=
                                std::string::npos)
        texto = true;
  EXPECT_TRUE(texto);
}

TEST_F(Journal, GraphicLayoutCarriesThePageBalanceAcrossPages) {
  // 80 debit lines and 80 credit lines of 10,00 on one day overflow page 1.
  TPrintResult r = Print({{"pCodigoEmpresa", "3"}, {"pOrdenarDetalhado", "1"}, {"pGrafico", "1"}});
  ASSERT_GE(r.Log.Pages.size(), 2u);
  double deb = 0, cred = 0;
  std::vector<std::string> aTransportar, transportado;
  std::vector<double> esperado;
  for (const TPrintPage& p : r.Log.Pages)
    for (const TPrintSection& s : p.Sections) {
      if (s.Number == 9) {
        deb += Num(Obj(s, "EtqDebito"));
        cred += Num(Obj(s, "EtqCredito"));
      } else if (s.Number == 25) {
        if (Obj(s, "EtqSaldoRotulo") == "Saldo a Transportar:") {
          aTransportar.push_back(Obj(s, "EtqSaldoValor"));
          esperado.push_back(cred - deb);
        } else {
          EXPECT_EQ(Obj(s, "EtqSaldoRotulo"), "Saldo Transportado:");
          transportado.push_back(Obj(s, "EtqSaldoValor"));
        }
      } else if (s.Number == 12) {
        EXPECT_EQ(Obj(s, "EtqTotDeb"), "800,00");
        EXPECT_EQ(Obj(s, "EtqTotCred"), "800,00");
        deb = cred = 0;
      }
    }
  ASSERT_FALSE(aTransportar.empty());
  EXPECT_EQ(aTransportar, transportado);
  for (std::size_t i = 0; i < aTransportar.size(); ++i)
    EXPECT_EQ(aTransportar[i], FormatFloat("##,###,##0.00", esperado[i]));
  // Every page after the first repeats the account under way.
  for (std::size_t i = 1; i < r.Log.Pages.size(); ++i) {
    bool continuacao = false;
    for (const TPrintSection& s : r.Log.Pages[i].Sections) continuacao |= s.Number == 16;
    EXPECT_TRUE(continuacao) << "page " << i + 1;
  }
}

TEST_F(Journal, PlainLayoutNeverCarriesABalance) {
  TPrintResult r = Print({{"pCodigoEmpresa", "3"}, {"pOrdenarDetalhado", "1"}});
  ASSERT_GE(r.Log.Pages.size(), 2u);
  for (const TPrintPage& p : r.Log.Pages)
    for (const TPrintSection& s : p.Sections) EXPECT_NE(s.Number, 25);
}

// The demo database: March 2023, every company.
TEST_F(Journal, DemoEveryEntryOnceDebitsEqualCreditsAndOneSidedCompanyBlocked) {
  TempDir t;
  const std::string demo = t / "demo.sqlite";
  ASSERT_EQ(RunCmd(Nrw() + " demo-db " + Quote(demo)).Status, 0);
  TPrintResult r = Print({{"pDataInicial", "01/03/2023"}, {"pDataFinal", "31/03/2023"}, {"pOrdenarDetalhado", "2"},
                          {"pIncDetalhado", "1"}},
                         demo);
  bool bloqueio = false;
  for (const TPrintMessage& m : r.Log.Messages)
    bloqueio |= m.Text.rfind("Empresa: " + FormatFloat("0000", nrw::kOneSidedCompany) + " ", 0) == 0;
  EXPECT_TRUE(bloqueio);
  // Each entry key appears on one debit and one credit line of its company
  // block; every day's total has debits equal to credits and equal to the
  // sums of its lines.
  double deb = 0, cred = 0;
  int dias = 0;
  std::map<std::string, int> lados;  // key -> debit lines minus credit lines
  for (const Row& row : ExportRows(r.Export.get())) {
    if (row.Historico == "Totais do Dia ") {
      ++dias;
      EXPECT_EQ(row.Debito, row.Credito) << row.Data;
      EXPECT_NEAR(Num(row.Debito), deb, 0.005) << row.Data;
      EXPECT_NEAR(Num(row.Credito), cred, 0.005) << row.Data;
      deb = cred = 0;
    } else if (!row.Data.empty()) {
      deb += Num(row.Debito);
      cred += Num(row.Credito);
      lados[row.Data + "#" + row.Documento] += Num(row.Debito) > 0 ? 1 : -1;
      EXPECT_EQ(row.Data.substr(2), "/03/2023");
    }
  }
  EXPECT_GT(dias, 0);
  int desbalanceados = 0;
  for (auto& [k, v] : lados) desbalanceados += v != 0;
  EXPECT_EQ(desbalanceados, 0);
}

}  // namespace
