// The journal (Livro Diário) printed through the host: entries day by day
// under their accounts, daily totals, the page balance carried between
// pages, the company blocked by entry differences and the export rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <ostream>
#include <sstream>

#include "db/demo_generator.h"
#include "host/app/formsession.h"
#include "host/app/runner.h"
#include "host/core/rtl.h"
#include "host/data/connection.h"
#include "host/output/fontmetrics.h"
#include "host/output/renderer.h"
#include "tests/test_support.h"

using namespace nrw;
using namespace nrwtest;

namespace {

// Company 1: three days of entries (one with a zero amount, which the book
// leaves out). Company 2: an entry without a credit account (blocked).
// Company 3: 80 entries of 10,00 on one day (spans pages).
// Company 4: consolidates its cash account 10 (debit history "Recebimentos
// do dia", credit history "Pagamentos do dia").
// Company 5: keeps its books in US dollars as functional currency; company 1
// does not (its amounts are converted at 5,00 reais per dollar).
// Company 6: two branches, one entry each; front-and-back journal.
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

insert into EMPRESA (CODIGOEMPRESA, NOMEEMPRESA) values (4, 'Delta Comércio Ltda'), (5, 'Épsilon Exportadora S.A.'),
  (6, 'Zeta Distribuidora Ltda');
insert into ESTAB (CODIGOEMPRESA, CODIGOESTAB, INSCRFEDERAL, TIPOINSCR, SIGLAESTADO, APELIDOESTAB) values
  (4, 1, '11222333000424', 2, 'SP', 'Matriz'), (5, 1, '11222333000505', 2, 'SP', 'Matriz'),
  (6, 1, '11222333000686', 2, 'SP', 'Matriz'), (6, 2, '11222333000767', 2, 'RJ', 'Filial RJ');
insert into HISTORICOCTB (CODIGOHISTCTB, DESCRHISTCTB) values (3, 'Recebimentos do dia'), (4, 'Pagamentos do dia');
insert into CFGEMPRESACTB (CODIGOEMPRESA, CONSOLIDACONTACAIXA) values (4, 1), (6, 0);
insert into DEFPLANOESPEC (CODIGOEMPRESA, TIPOCONTA, CONTACTB, CODIGOHISTCTBDEB, CODIGOHISTCTBCRED) values
  (4, 3, 10, 3, 4), (6, 3, 11, 3, 4);
insert into PLANOESPEC (CODIGOEMPRESA, CONTACTB, CLASSIFCONTA, DESCRCONTA, TIPOCONTA, NATURSALDO) values
  (4, 1, '1', 'ATIVO', 1, 1), (4, 10, '1.1.01', 'Caixa', 2, 1), (4, 2, '2', 'PASSIVO', 1, 2),
  (4, 21, '2.1.01', 'Fornecedores', 2, 2), (4, 3, '3', 'RECEITAS', 1, 2), (4, 31, '3.1.01', 'Receitas', 2, 2),
  (5, 1, '1', 'ATIVO', 1, 1), (5, 11, '1.1.01', 'Banco Épsilon', 2, 1),
  (5, 3, '3', 'RECEITAS', 1, 2), (5, 31, '3.1.01', 'Receita Épsilon', 2, 2),
  (6, 1, '1', 'ATIVO', 1, 1), (6, 11, '1.1.01', 'Caixa Zeta', 2, 1),
  (6, 3, '3', 'RECEITAS', 1, 2), (6, 31, '3.1.01', 'Receita Zeta', 2, 2);
insert into LCTOCTB (CODIGOEMPRESA, CHAVELCTOCTB, CODIGOESTAB, DATALCTOCTB, CONTACTBDEB, CONTACTBCRED,
  VALORLCTOCTB, VALORLCTOMOEDA, CODIGOHISTCTB, COMPLHIST, NUMERODCTO) values
  (4, 1, 1, '2023-01-04', 10, 31, 30.00, null, 1, 'A', 'V1'),
  (4, 2, 1, '2023-01-04', 10, 31, 20.00, null, 1, 'B', 'V2'),
  (4, 3, 1, '2023-01-04', 21, 10, 15.00, null, 2, 'C', 'P1'),
  (5, 1, 1, '2023-01-06', 11, 31, 500.00, 100.00, 1, 'exportação', 'E1'),
  (6, 1, 1, '2023-01-02', 11, 31, 60.00, null, 1, 'matriz', 'Z1'),
  (6, 2, 2, '2023-01-03', 11, 31, 70.00, null, 1, 'filial', 'Z2');
insert into ZERAMENTOCTBMOEDA (CODIGOEMPRESA, CHAVEZERAMENTO, CODIGOESTAB, DATAZERAMENTO, CONTACTBDEB, CONTACTBCRED,
  VALORZERAMENTO, CODIGOHISTCTB, COMPLHIST, CODIGOORIGLCTOCTB) values (5, 900, 1, '2023-01-06', 31, 11, 3.00, 2,
  'ajuste', 'ZZ');
insert into MOEDA (CODIGOMOEDA, NOMEMOEDA, SIGLAMOEDA, TIPOCOTACAO) values (2, 'Dólar Americano', 'US$', 1);
insert into COTACAO (CODIGOMOEDA, DATACOTACAO, VALORCOTACAO) values (2, '2023-01-31', 5.0);
insert into CFGIFRSCTB (CODIGOEMPRESA, ADOTAIFRS, USAMOEDAFUNCIONAL, CODIGOMOEDAFUNCIONAL, DATAINICIOMOEDAFUNC)
  values (5, 0, 1, 2, '2022-01-01');
insert into CONTROLELIVRO (CODIGOEMPRESA, CODIGOESTAB, TIPOLIVRO, FRENTEVERSO) values (1, 1, 13, 1);
insert into CONTADOR (CODIGOCONT, NOMECONT, INSCRFEDERAL, NUMEROREG, SIGLAESTADO) values
  (7, 'Carla Contadora', '12345678909', '123456/O-8', 'SP');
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
    conn->ExecuteScript(LancamentosEmpresa3());
  }
  // Company 3's 80 entries of one day.
  static std::string LancamentosEmpresa3() {
    std::string sql;
    for (int k = 1; k <= 80; ++k)
      sql += "insert into LCTOCTB (CODIGOEMPRESA, CHAVELCTOCTB, CODIGOESTAB, DATALCTOCTB, CONTACTBDEB, "
             "CONTACTBCRED, VALORLCTOCTB, CODIGOHISTCTB, COMPLHIST, NUMERODCTO) values (3, " +
             std::to_string(k) + ", 1, '2023-01-10', 11, 31, 10.00, 1, 'item " + std::to_string(k) + "', '');\n";
    return sql;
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
      if (s.Number == 12)
        totais.push_back(Obj(s, "Etiqueta14") + " " + Obj(s, "Etiqueta32") + "|" + Obj(s, "EtqTotDeb") + "|" +
                         Obj(s, "EtqTotCred"));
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
        if (Obj(s, "Etiqueta35") == "Saldo a Transportar:") {
          aTransportar.push_back(Obj(s, "EtqSaldoValor"));
          esperado.push_back(cred - deb);
        } else {
          EXPECT_EQ(Obj(s, "Etiqueta35"), "Saldo Transportado:");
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

TEST_F(Journal, CashAccountRunsPrintOneDebitAndOneCreditLine) {
  // Order 3 brings the day's three cash rows together: one debit line with
  // 30 + 20 and one credit line with 15, under the cash histories; the
  // daily totals include them.
  TPrintResult r = Print({{"pCodigoEmpresa", "4"}, {"pOrdenarDetalhado", "3"}});
  const std::vector<Row> expected = {
      {"Caixa", "1.1.01", "10", "", "", "0", "0"},
      {"Recebimentos do dia", "", "", "04/01/2023", "", "50,00", " "},
      {"Pagamentos do dia", "", "", "04/01/2023", "", " ", "15,00"},
      {"Fornecedores", "2.1.01", "21", "", "", "0", "0"},
      {"Pagamento C", "", "", "04/01/2023", "3", "15,00", " "},
      {"Receitas", "3.1.01", "31", "", "", "0", "0"},
      {"Venda conforme NF A", "", "", "04/01/2023", "1", " ", "30,00"},
      {"Venda conforme NF B", "", "", "04/01/2023", "2", " ", "20,00"},
      {"Totais do Dia ", "", "", "04/01/2023", "", "65,00", "65,00"},
  };
  EXPECT_EQ(ExportRows(r.Export.get()), expected);
  // Order 2 splits the cash rows into runs; each run of debits alone prints
  // no credit line.
  std::vector<Row> rows = ExportRows(Print({{"pCodigoEmpresa", "4"}, {"pOrdenarDetalhado", "2"}}).Export.get());
  int recebimentos = 0, pagamentos = 0;
  for (const Row& row : rows) {
    recebimentos += row.Historico == "Recebimentos do dia";
    pagamentos += row.Historico == "Pagamentos do dia";
  }
  EXPECT_EQ(recebimentos, 2);
  EXPECT_EQ(pagamentos, 1);
  EXPECT_EQ(rows.back(), (Row{"Totais do Dia ", "", "", "04/01/2023", "", "65,00", "65,00"}));
}

TEST_F(Journal, FunctionalCurrencyPerCompany) {
  // Company 1 does not use the dollar as functional currency: its amounts
  // are converted (/5). Company 5 does: it reads VALORLCTOMOEDA and its
  // zeroing entry, although the query was first built for company 1.
  TPrintResult r = Print({{"pCodigoEmpresa", "1,5"}, {"pCodigoMoeda", "2"}, {"pOrdenarDetalhado", "2"}});
  std::vector<Row> rows = ExportRows(r.Export.get());
  std::vector<std::string> totais;
  for (const Row& row : rows)
    if (row.Historico == "Totais do Dia ") totais.push_back(row.Data + " " + row.Debito + "/" + row.Credito);
  EXPECT_EQ(totais, (std::vector<std::string>{"02/01/2023 70,10/70,10", "03/01/2023 8,00/8,00",
                                              "06/01/2023 103,00/103,00"}));
  bool zeramento = false;
  for (const Row& row : rows) zeramento |= row.Historico == "Pagamento ajuste" && row.Documento == "900";
  EXPECT_TRUE(zeramento);
  // Without a currency company 5 prints its reais.
  rows = ExportRows(Print({{"pCodigoEmpresa", "5"}, {"pOrdenarDetalhado", "2"}}).Export.get());
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows.back(), (Row{"Totais do Dia ", "", "", "06/01/2023", "", "500,00", "500,00"}));
}

// Every exported row with all its fields, of either model's table.
std::vector<std::string> LinhasExportadas(TnClientDataSet* ds) {
  std::vector<std::string> out;
  for (ds->First(); !ds->Eof(); ds->Next()) {
    std::string linha;
    for (int i = 0; i < ds->FieldCount(); ++i) linha += ds->Fields(i)->AsString() + ";";
    out.push_back(linha);
  }
  return out;
}

// The book reads its entries alike on both engines: every model, order,
// layout and currency prints the same text and print log, and exports the
// same rows, on PostgreSQL as on SQLite.
TEST_F(Journal, PostgreSqlPrintsTheSameAsSqlite) {
  if (!PgSchema::Available()) GTEST_SKIP() << "NRW_TEST_PG not set";
  PgSchema schema("nrwdiapg");
  {
    auto conn = OpenConnection(schema.Uri());
    CreateSchema(*conn);
    conn->ExecuteScript(kFixture);
    conn->ExecuteScript(LancamentosEmpresa3());
  }
  auto renderizar = [](const TPrintLog& log, const char* formato) {
    std::ostringstream out;
    CreateRenderer(formato)->Render(log, out);
    return out.str();
  };
  const std::vector<TParams> casos = {
      {{"pOrdenarDetalhado", "1"}},
      {{"pOrdenarDetalhado", "2"}},
      {{"pOrdenarDetalhado", "3"}},
      {{"pOrdenarDetalhado", "1"}, {"pGrafico", "1"}, {"pIncDetalhado", "2"}},
      {{"pOrdenarDetalhado", "1"}, {"pCodigoMoeda", "2"}},
      {{"pOrdenarDetalhado", "3"}, {"pCodigoMoeda", "2"}, {"pGrafico", "1"}},
      {{"pModelo", "2"}},
      {{"pModelo", "2"}, {"pIncSimplificado", "2"}, {"pGrafico", "1"}},
      {{"pModelo", "2"}, {"pCodigoMoeda", "2"}},
  };
  for (const TParams& caso : casos) {
    TParams params = MesclarParams({{"pCodigoEmpresa", "1-6"}}, caso);
    std::string nome;
    for (const auto& [n, v] : params) nome += n + "=" + v + " ";
    SCOPED_TRACE(nome);
    TPrintResult a = Print(params);
    TPrintResult b = Print(params, schema.Uri());
    const std::string texto = renderizar(a.Log, "text");
    EXPECT_NE(texto.find("item 80"), std::string::npos);
    EXPECT_EQ(renderizar(b.Log, "text"), texto);
    EXPECT_EQ(renderizar(b.Log, "json"), renderizar(a.Log, "json"));
    const std::vector<std::string> linhas = LinhasExportadas(a.Export.get());
    EXPECT_GT(linhas.size(), 80u);
    EXPECT_EQ(LinhasExportadas(b.Export.get()), linhas);
  }
}

TEST_F(Journal, FrontAndBackBookEndsOnAnEvenPage) {
  // Company 1 keeps a front-and-back journal: its one page gets a blank back.
  TPrintResult r = Print({{"pCodigoEmpresa", "1"}});
  ASSERT_EQ(r.Log.Pages.size(), 2u);
  bool verso = false;
  for (const TPrintSection& s : r.Log.Pages[1].Sections)
    verso |= s.Number == 17 && Obj(s, "Etiqueta26").find("E M     B R A N C O") != std::string::npos;
  EXPECT_TRUE(verso);
  // Company 4 does not: one page.
  EXPECT_EQ(Print({{"pCodigoEmpresa", "4"}}).Log.Pages.size(), 1u);
}

TEST_F(Journal, PerBranchModePrintsOneBookPerBranch) {
  TPrintResult r = Print({{"pCodigoEmpresa", "6"}, {"pImpRelCadaFilial", "1"}, {"pOrdenarDetalhado", "2"}});
  std::vector<std::string> linhas;
  for (const TPrintPage& p : r.Log.Pages)
    for (const TPrintSection& s : p.Sections)
      if (s.Number == 9 && !Trim(Obj(s, "EtqDebito")).empty()) linhas.push_back(Obj(s, "Memorando1") + "|" +
                                                                           Obj(s, "EtqValorFilialD0"));
  EXPECT_EQ(linhas, (std::vector<std::string>{"Venda conforme NF matriz|1 - Matriz",
                                              "Venda conforme NF filial|2 - Filial RJ"}));
  // Each book ends with its own filler and starts on a page of its own.
  EXPECT_GE(r.Log.Pages.size(), 2u);
  // One branch selected: only its entry.
  std::vector<Row> rows =
      ExportRows(Print({{"pCodigoEmpresa", "6"}, {"pImpRelCadaFilial", "1"}, {"pCodigoEstab", "2"}}).Export.get());
  ASSERT_FALSE(rows.empty());
  for (const Row& row : rows) EXPECT_NE(row.Data, "02/01/2023");
}

// The parameter form of the journal on the fixture database.
TFormOptions JournalForm(const std::string& db, const std::string& empresaAtiva = "") {
  TFormOptions opt;
  opt.Module = "nRptJournal";
  opt.ModulesDir = ModulesDir();
  opt.Database = db;
  opt.EmpresaAtiva = empresaAtiva;
  opt.DataEmissao = "13/12/2026";
  return opt;
}

TEST_F(Journal, FormClearsBranchBookAndFolioWhenTheActiveCompanyChanges) {
  TFormSession f(JournalForm(Db, "1"));
  auto campos = [&f] {
    std::string t;
    for (const char* c : {"pCodigoEstab", "pNumeroLivro", "pNumeroFolha"}) t += f.Editor(c)->GetAsString() + "|";
    return t;
  };
  // The first change sees active company 1 for the first time: cleared.
  f.Alterar("pCodigoEstab", "2");
  EXPECT_EQ(campos(), "|||");
  // Same company: the user's texts stay.
  f.Alterar("pCodigoEstab", "2");
  f.Alterar("pNumeroLivro", "4");
  f.Alterar("pNumeroFolha", "9");
  EXPECT_EQ(campos(), "2|4|9|");
  // Another active company: cleared on the next change of any field.
  f.SetEmpresaAtiva("6");
  EXPECT_EQ(campos(), "2|4|9|");
  f.Alterar("pCodigoEmpresa", "6");
  EXPECT_EQ(campos(), "|||");
  EXPECT_EQ(f.Editor("pCodigoEmpresa")->GetAsString(), "6");
}

TEST_F(Journal, BookAndFolioDialogChoosesTheBranchBooks) {
  TFormSession f(JournalForm(Db));
  for (auto [n, v] : std::vector<std::pair<const char*, const char*>>{{"pCodigoEmpresa", "6"},
                                                                     {"pDataInicial", "01/01/2023"},
                                                                     {"pDataFinal", "31/01/2023"},
                                                                     {"pModelo", "1"},
                                                                     {"pNumeroLivro", "3"}})
    f.Alterar(n, v);
  // F6 is enabled only while both "pInclLivroFol" and "pImpRelCadaFilial" are 1.
  bool executou = false;
  f.Alterar("pInclLivroFol", "1");
  ASSERT_NE(f.Pressionar(TextToShortCut("F6"), executou), nullptr);
  EXPECT_FALSE(executou);
  f.Alterar("pImpRelCadaFilial", "1");
  // The dialog leaves branch 1 out and gives branch 2 book 5 from folio 20.
  f.DefinirUsuarioDialogo("CODIGOEMPRESA;CODIGOESTAB;LIVRO;FOLHA;INDICE\n6;1;0;0;0\n6;2;5;20;2\n", false);
  ASSERT_NE(f.Pressionar(TextToShortCut("F6"), executou), nullptr);
  ASSERT_TRUE(executou);
  ASSERT_EQ(f.Dialogos().size(), 1u);
  EXPECT_EQ(f.Dialogos()[0].CodigoEmpresa, "6");

  struct Livro {
    std::vector<std::string> Folhas, Linhas;
  };
  auto imprimir = [&f] {
    TPrintRequest req;
    req.Form = &f;
    TPrintResult r = PrintReport(req);
    Livro l;
    for (const TPrintPage& p : r.Log.Pages)
      for (const TPrintSection& s : p.Sections) {
        if (s.Number == 1) l.Folhas.push_back(Obj(s, "EtqFolha"));
        if (s.Number == 9 && !Trim(Obj(s, "EtqDebito")).empty()) l.Linhas.push_back(Obj(s, "Memorando1"));
      }
    return l;
  };
  Livro dialogo = imprimir();
  EXPECT_EQ(dialogo.Linhas, std::vector<std::string>{"Venda conforme NF filial"});
  ASSERT_FALSE(dialogo.Folhas.empty());
  EXPECT_EQ(dialogo.Folhas[0], "Livro: 0005 - Folha: 0020");

  // Other branch filters than the dialog's: the rows come from the database
  // again, every branch with the book of the parameters.
  f.Alterar("pCodigoEstab", "1,2");
  Livro consulta = imprimir();
  EXPECT_EQ(consulta.Linhas, (std::vector<std::string>{"Venda conforme NF matriz", "Venda conforme NF filial"}));
  ASSERT_FALSE(consulta.Folhas.empty());
  for (const std::string& folha : consulta.Folhas) EXPECT_EQ(folha.substr(0, 11), "Livro: 0003") << folha;
}

TEST_F(Journal, CancelEndsOnlyTheCompanyUnderWay) {
  // The host answers cancel from the second progress call on: company 1
  // prints one line and no daily total; the run goes on to company 3, whose
  // walk ends at its first row (heading only), then to its filler.
  TPrintResult r = PrintModule("nRptJournal", Db,
                               {{"pDataInicial", "01/01/2023"}, {"pDataFinal", "31/01/2023"}, {"pModelo", "1"},
                                {"pCodigoEmpresa", "1,3"}, {"pOrdenarDetalhado", "2"}},
                               2);
  EXPECT_TRUE(r.Log.Cancelled);
  std::vector<Row> rows = ExportRows(r.Export.get());
  int totais = 0, alfa = 0, gama = 0, itens = 0;
  for (const Row& row : rows) {
    totais += row.Historico == "Totais do Dia ";
    alfa += row.Historico.rfind("Venda conforme NF 1", 0) == 0 && row.Data == "02/01/2023";
    gama += row.Historico == "Banco Gama";
    itens += row.Historico.find("item") != std::string::npos;
  }
  EXPECT_EQ(totais, 0);
  EXPECT_EQ(alfa, 1);
  EXPECT_EQ(gama, 1);
  EXPECT_EQ(itens, 0);
  // Company 3 got its own page, closed by the filler.
  ASSERT_GE(r.Log.Pages.size(), 2u);
  bool filler = false;
  for (const TPrintSection& s : r.Log.Pages.back().Sections) filler |= s.Number == 17;
  EXPECT_TRUE(filler);
}

TEST_F(Journal, SignaturesAndTheirNotice) {
  // The accountant is not registered: the notice names the company; the
  // partner option must be a number.
  TPrintResult r = Print({{"pCodigoEmpresa", "1"}, {"pAssinCont", "1"}, {"pCodigoCont", "9"}});
  ASSERT_EQ(r.Log.Messages.size(), 1u);
  EXPECT_EQ(r.Log.Messages[0].Kind, 1);
  EXPECT_EQ(r.Log.Messages[0].Text, "Empresa: 0001 Alfa Indústria Ltda - Contador 0009 não cadastrado.");
  EXPECT_THROW(Print({{"pCodigoEmpresa", "1"}, {"pAssinSocio", "x"}}), std::exception);
  // Blocked last company: the closing block still belongs to company 1.
  r = Print({{"pCodigoEmpresa", "1-2"}, {"pAssinCont", "1"}, {"pCodigoCont", "9"}});
  ASSERT_EQ(r.Log.Messages.size(), 2u);
  EXPECT_EQ(r.Log.Messages[1].Text, "Empresa: 0001 Alfa Indústria Ltda - Contador 0009 não cadastrado.");
}

TEST_F(Journal, RecognitionAndSignaturesAtTheEndOrOnEveryPage) {
  auto assinaturas = [](const TPrintResult& r) {
    std::vector<std::size_t> paginas;
    for (std::size_t i = 0; i < r.Log.Pages.size(); ++i)
      for (const TPrintSection& s : r.Log.Pages[i].Sections)
        if (s.Number == 29) {
          EXPECT_EQ(Obj(s, "AssinNome2"), "Carla Contadora");
          paginas.push_back(i);
        }
    return paginas;
  };
  // At the end only: once, on the last page of the last company.
  TPrintResult r = Print({{"pCodigoEmpresa", "3"}, {"pAssinCont", "1"}, {"pCodigoCont", "7"},
                          {"pImpReconhecimento", "Reconhecemos a exatidão deste livro."}});
  ASSERT_GE(r.Log.Pages.size(), 2u);
  EXPECT_EQ(assinaturas(r), (std::vector<std::size_t>{r.Log.Pages.size() - 1}));
  EXPECT_TRUE(r.Log.Messages.empty());
  // On every page: each page of the book ends with the signatures, and the
  // last one still gets them once more after the closing recognition.
  r = Print({{"pCodigoEmpresa", "3"}, {"pAssinCont", "1"}, {"pCodigoCont", "7"}, {"pGrafico", "1"},
             {"pImpReconhecimento", "Reconhecemos a exatidão deste livro."}, {"pImpReconhecimentoTodasFolhas", "1"}});
  std::vector<std::size_t> paginas = assinaturas(r);
  for (std::size_t i = 0; i + 1 < r.Log.Pages.size(); ++i)
    EXPECT_NE(std::find(paginas.begin(), paginas.end(), i), paginas.end()) << "page " << i + 1;
}

TEST_F(Journal, UnknownModelPrintsThePageWithoutMovement) {
  TPrintResult r = Print({{"pCodigoEmpresa", "4"}, {"pModelo", "3"}});
  bool texto = false;
  for (const TPrintPage& p : r.Log.Pages)
    for (const TPrintSection& s : p.Sections)
      texto |= s.Number == 17 && Obj(s, "Etiqueta26").find("P E R Í O D O") != std::string::npos;
  EXPECT_TRUE(texto);
  EXPECT_TRUE(ExportRows(r.Export.get()).empty());
}

TEST_F(Journal, LabelLayoutsFollowModelVariantAndBranchColumn) {
  // The text columns stand from right to left before the debit column (460),
  // one character (6 units) apart: the sequence or document column (72
  // wide), the branch column (96) when the company has other than one branch,
  // the date (66); the history ends 6 units before the date and "Totais do
  // Dia" (90 wide) ends there too. Both layouts share the geometry.
  struct Case {
    const char* Empresa;
    const char* Grafico;
    const char* IncDet;
    int Data, Titulo, Memo, Filial;  // Filial: 0 when the column is hidden
  } cases[] = {
      {"6", "1", "3", 286, 190, 280, 358},  // graphic, date column, two branches
      {"1", "1", "3", 388, 262, 382, 0},    // graphic, date column, one branch (the day total's date at 358)
      {"6", "1", "2", 208, 112, 202, 280},  // graphic, document column, branches
      {"1", "0", "1", 310, 214, 304, 0},    // plain, sequence column, one branch
      {"6", "0", "3", 286, 190, 280, 358},  // plain, date column, two branches
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Empresa) + c.Grafico + c.IncDet);
    TPrintResult r = Print({{"pCodigoEmpresa", c.Empresa}, {"pGrafico", c.Grafico}, {"pIncDetalhado", c.IncDet}});
    bool linha = false, total = false;
    for (const TPrintPage& p : r.Log.Pages)
      for (const TPrintSection& s : p.Sections)
        for (const TPrintObject& o : s.Objects) {
          if (o.Name == "Etiqueta17") {
            linha = true;
            EXPECT_EQ(o.Left, c.Data);
            EXPECT_EQ(o.Width, 66);
          } else if (o.Name == "Memorando1") {
            EXPECT_EQ(o.Width, c.Memo);
            EXPECT_EQ(o.Width + 6, c.Data);  // a gap before the date
          } else if (o.Name == "EtqValorFilialD0") {
            EXPECT_EQ(o.Visible, c.Filial != 0);
            if (c.Filial) {
              EXPECT_EQ(o.Left, c.Filial);
              EXPECT_GE(o.Left, c.Data + 66 + 6);  // its own room after the date
            }
          } else if (o.Name == "Etiqueta14") {
            total = true;
            EXPECT_EQ(o.Left, c.Titulo);
            // Before the day total's date, which leaves the two totals room
            // for more than the largest amount each: at the lines' date or
            // further left.
            EXPECT_EQ(o.Left + o.Width + 6, std::min(c.Data, 358));
          } else if (o.Name == "Etiqueta2") {
            EXPECT_EQ(o.Visible, std::string(c.IncDet) != "3");
          }
        }
    EXPECT_TRUE(linha && total);
  }
}

struct SRow {
  std::string Data, Debito, Credito, Historico, Valor;
  bool operator==(const SRow&) const = default;
};

void PrintTo(const SRow& r, std::ostream* os) {
  *os << "{" << r.Data << "|" << r.Debito << "|" << r.Credito << "|" << r.Historico << "|" << r.Valor << "}";
}

std::vector<SRow> SimpleRows(TnClientDataSet* ds) {
  std::vector<SRow> out;
  if (!ds) return out;
  for (ds->First(); !ds->Eof(); ds->Next())
    out.push_back({ds->FieldByName("Data")->AsString(), ds->FieldByName("Debito")->AsString(),
                   ds->FieldByName("Credito")->AsString(), ds->FieldByName("Historico")->AsString(),
                   ds->FieldByName("ValorLancamento")->AsString()});
  return out;
}

TEST_F(Journal, SimplifiedModelPlainAndGraphic) {
  TPrintResult r = Print({{"pCodigoEmpresa", "1"}, {"pModelo", "2"}});
  EXPECT_EQ(SimpleRows(r.Export.get()),
            (std::vector<SRow>{{"Data: 02/01/2023", "", "", "", ""},
                               {"", "11", "31", "Venda conforme NF 10", "100,00"},
                               {"", "12", "31", "Venda conforme NF 11", "250,50"},
                               {"Data: 03/01/2023", "", "", "", ""},
                               {"", "21", "11", "Pagamento Fornecedor X", "40,00"}}));
  std::vector<int> secoes;
  for (const TPrintPage& p : r.Log.Pages)
    for (const TPrintSection& s : p.Sections)
      if (s.Number == 12 || s.Number == 14 || s.Number == 15 || s.Number == 22 || s.Number == 23)
        secoes.push_back(s.Number);
  EXPECT_EQ(secoes, (std::vector<int>{15, 14, 14, 15, 14}));

  // Graphic layout, accounts with descriptions: daily totals, the separator
  // before a new date, one "Data: " row at the start only.
  r = Print({{"pCodigoEmpresa", "1"}, {"pModelo", "2"}, {"pGrafico", "1"}, {"pIncSimplificado", "2"}});
  EXPECT_EQ(SimpleRows(r.Export.get()),
            (std::vector<SRow>{{"Data: 02/01/2023", "", "", "", ""},
                               {"", "11  Banco Alfa", "31  Receita de Vendas", "Venda conforme NF 10", "100,00"},
                               {"", "12  Clientes", "31  Receita de Vendas", "Venda conforme NF 11", "250,50"},
                               {"02/01/2023", "", "350,50", "Totais do Dia ", ""},
                               {"", "21  Fornecedores", "11  Banco Alfa", "Pagamento Fornecedor X", "40,00"},
                               {"03/01/2023", "", "40,00", "Totais do Dia ", ""}}));
  secoes.clear();
  for (const TPrintPage& p : r.Log.Pages)
    for (const TPrintSection& s : p.Sections)
      if (s.Number == 12 || s.Number == 14 || s.Number == 15 || s.Number == 22 || s.Number == 23)
        secoes.push_back(s.Number);
  EXPECT_EQ(secoes, (std::vector<int>{15, 22, 22, 12, 23, 15, 22, 12}));
}

TEST_F(Journal, SimplifiedGraphicCarriesTheDaysRunningTotal) {
  TPrintResult r = Print({{"pCodigoEmpresa", "3"}, {"pModelo", "2"}, {"pGrafico", "1"}});
  ASSERT_GE(r.Log.Pages.size(), 2u);
  double soma = 0;
  std::vector<std::string> aTransportar, esperado, transportado;
  for (const TPrintPage& p : r.Log.Pages)
    for (const TPrintSection& s : p.Sections) {
      if (s.Number == 14) soma += Num(Obj(s, "EtqValorS1"));
      if (s.Number == 25 && Obj(s, "Etiqueta35") == "Saldo a Transportar:") {
        aTransportar.push_back(Obj(s, "EtqSaldoValor"));
        esperado.push_back(FormatFloat("##,###,##0.00", soma));
      } else if (s.Number == 25) {
        transportado.push_back(Obj(s, "EtqSaldoValor"));
      }
      if (s.Number == 12) {
        EXPECT_EQ(Obj(s, "EtqTotCred"), "800,00");
      }
    }
  ASSERT_FALSE(aTransportar.empty());
  EXPECT_EQ(aTransportar, esperado);
  EXPECT_EQ(aTransportar, transportado);
}

// The demo database: March 2023.
class JournalDemo : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    Dir = new TempDir();
    Demo = *Dir / "demo.sqlite";
    CopyDemoDatabase(Demo);
  }
  static void TearDownTestSuite() { delete Dir; }
  static TPrintResult Print(TParams extra) {
    TParams p = {{"pDataInicial", "01/03/2023"}, {"pDataFinal", "31/03/2023"}};
    for (auto& e : extra) p.push_back(e);
    return PrintModule("nRptJournal", Demo, p);
  }
  // Count and sum of the company's entries with a positive amount in March.
  static std::pair<long long, double> Entries(int empresa) {
    auto conn = OpenConnection(Demo);
    auto ds = conn->Query("select count(*), sum(VALORLCTOCTB) from LCTOCTB where CODIGOEMPRESA = :e and "
                          "DATALCTOCTB between :i and :f and VALORLCTOCTB > 0",
                          VarArrayOf({empresa, Variant::Date(EncodeDate(2023, 3, 1)),
                                      Variant::Date(EncodeDate(2023, 3, 31))}));
    return {ds->Fields(0)->AsLargeInt(), ds->Fields(1)->AsFloat()};
  }
  static TempDir* Dir;
  static std::string Demo;
};
TempDir* JournalDemo::Dir = nullptr;
std::string JournalDemo::Demo;

TEST_F(JournalDemo, OneSidedCompanyIsBlocked) {
  TPrintResult r = Print({{"pModelo", "1"}, {"pCodigoEmpresa", std::to_string(nrw::kOneSidedCompany)}});
  ASSERT_FALSE(r.Log.Messages.empty());
  EXPECT_EQ(r.Log.Messages[0].Text.rfind("Empresa: " + FormatFloat("0000", nrw::kOneSidedCompany) + " ", 0), 0u);
  for (const Row& row : ExportRows(r.Export.get())) EXPECT_TRUE(row.Historico.empty()) << row.Historico;
}

TEST_F(JournalDemo, DetailedEveryEntryOnceDailyBalanceAndExportMatchesPrint) {
  for (int empresa : {1, 3, 4}) {
    SCOPED_TRACE(empresa);
    TPrintResult r = Print({{"pModelo", "1"}, {"pCodigoEmpresa", std::to_string(empresa)}, {"pOrdenarDetalhado", "2"}});
    const auto [quantidade, soma] = Entries(empresa);
    double deb = 0, cred = 0, totDeb = 0, totCred = 0;
    long long linhas = 0, consolidadas = 0;
    std::vector<std::string> exportadas;
    for (const Row& row : ExportRows(r.Export.get())) {
      if (row.Historico == "Totais do Dia ") {
        EXPECT_EQ(row.Debito, row.Credito) << row.Data;
        EXPECT_NEAR(Num(row.Debito), deb, 0.005) << row.Data;
        EXPECT_NEAR(Num(row.Credito), cred, 0.005) << row.Data;
        totDeb += deb;
        totCred += cred;
        deb = cred = 0;
      } else if (!row.Data.empty()) {
        deb += Num(row.Debito);
        cred += Num(row.Credito);
        ++linhas;
        consolidadas += row.Documento.empty();
        EXPECT_EQ(row.Data.substr(2), "/03/2023");
        exportadas.push_back(row.Historico + "|" + row.Data + "|" + Trim(row.Debito) + "|" + Trim(row.Credito));
      }
    }
    // Every entry once on each side: the sums of both sides are the ledger's.
    EXPECT_NEAR(totDeb, soma, 0.01);
    EXPECT_NEAR(totCred, soma, 0.01);
    if (empresa == 1) {
      EXPECT_GT(consolidadas, 0);  // company 1 consolidates its cash accounts
      EXPECT_LE(linhas, 2 * quantidade);
    } else {
      EXPECT_EQ(consolidadas, 0);
      EXPECT_EQ(linhas, 2 * quantidade);
    }
    // The plain layout prints each exported line as one section 9, in order;
    // a long history goes on in the sections 9 that follow (without a date),
    // the credit amount on the entry's last line.
    struct TImpressa {
      std::string Historico, Data, Debito, Credito;
    };
    std::vector<TImpressa> partes;
    for (const TPrintPage& p : r.Log.Pages)
      for (const TPrintSection& s : p.Sections) {
        if (s.Number != 9) continue;
        const TImpressa l{Obj(s, "Memorando1"), Obj(s, "Etiqueta17"), Trim(Obj(s, "EtqDebito")),
                          Trim(Obj(s, "EtqCredito"))};
        if (l.Data.empty() && !partes.empty()) {
          partes.back().Historico += " " + l.Historico;
          if (!l.Debito.empty()) partes.back().Debito = l.Debito;
          if (!l.Credito.empty()) partes.back().Credito = l.Credito;
        } else {
          partes.push_back(l);
        }
      }
    std::vector<std::string> impressas;
    for (const TImpressa& l : partes)
      impressas.push_back(l.Historico + "|" + l.Data + "|" + l.Debito + "|" + l.Credito);
    ASSERT_EQ(impressas.size(), exportadas.size());
    for (std::size_t i = 0; i < impressas.size(); ++i) ASSERT_EQ(impressas[i], exportadas[i]) << i;
  }
}

TEST_F(JournalDemo, SimplifiedEveryEntryOnceWithDailyTotals) {
  for (int empresa : {1, 3}) {
    SCOPED_TRACE(empresa);
    TPrintResult r = Print({{"pModelo", "2"}, {"pGrafico", "1"}, {"pCodigoEmpresa", std::to_string(empresa)}});
    const auto [quantidade, soma] = Entries(empresa);
    long long linhas = 0;
    double dia = 0, total = 0;
    for (const SRow& row : SimpleRows(r.Export.get())) {
      if (row.Historico == "Totais do Dia ") {
        EXPECT_NEAR(Num(row.Credito), dia, 0.005) << row.Data;
        total += dia;
        dia = 0;
      } else if (!row.Valor.empty()) {
        ++linhas;
        dia += Num(row.Valor);
      }
    }
    EXPECT_EQ(linhas, quantidade);
    EXPECT_NEAR(total, soma, 0.01);
    EXPECT_DOUBLE_EQ(dia, 0);
  }
}

// Column layout of every model, variant, layout and branch column: company 1
// has one branch (no branch column), company 2 two. The entries carry a
// history of 105 characters, a 20-character document, a word longer than any
// history column, long account descriptions and amounts of 13 characters.
const char* kLayoutFixture = R"SQL(
insert into EMPRESA (CODIGOEMPRESA, NOMEEMPRESA) values (1, 'Distribuidora Central de Alimentos do Nordeste Ltda'),
  (2, 'Duas Filiais Ltda');
insert into ESTAB (CODIGOEMPRESA, CODIGOESTAB, INSCRFEDERAL, TIPOINSCR, SIGLAESTADO, APELIDOESTAB) values
  (1, 1, '11222333000181', 2, 'SP', 'MATRIZ'), (2, 1, '11222333000262', 2, 'SP', 'MATRIZ'),
  (2, 2, '11222333000343', 2, 'RJ', 'FILIALNORT');
insert into HISTORICOCTB (CODIGOHISTCTB, DESCRHISTCTB) values
  (1, 'Venda da produção rural conforme nota fiscal de produtor'), (2, 'Ajuste');
insert into PLANOESPEC (CODIGOEMPRESA, CONTACTB, CLASSIFCONTA, DESCRCONTA, TIPOCONTA, NATURSALDO) values
  (1, 1, '1', 'ATIVO', 1, 1), (1, 11, '1.1.02.001.02', 'Distribuidora Central de Alimentos Ltda - Filial Nordeste', 2, 1),
  (1, 3, '3', 'RECEITAS', 1, 2), (1, 31, '3.1.01.004', 'Venda da Produção Rural', 2, 2),
  (2, 1, '1', 'ATIVO', 1, 1), (2, 11, '1.1.02.001.02', 'Distribuidora Central de Alimentos Ltda - Filial Nordeste', 2, 1),
  (2, 3, '3', 'RECEITAS', 1, 2), (2, 31, '3.1.01.004', 'Venda da Produção Rural', 2, 2);
insert into LCTOCTB (CODIGOEMPRESA, CHAVELCTOCTB, CODIGOESTAB, DATALCTOCTB, CONTACTBDEB, CONTACTBCRED,
  VALORLCTOCTB, CODIGOHISTCTB, COMPLHIST, NUMERODCTO) values
  (1, 1, 1, '2023-01-02', 11, 31, 158187.22, 1, 'NF 000001 - Distribuidora Central de Alimentos Ltda', 'DOC-2023-00000000001'),
  (1, 2, 1, '2023-01-02', 11, 31, 99999999.99, 2, 'curto', 'D2'),
  (1, 3, 1, '2023-01-03', 11, 31, 10.00, 2,
   'XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX', 'D3'),
  (2, 1, 1, '2023-01-02', 11, 31, 158187.22, 1, 'NF 000001 - Distribuidora Central de Alimentos Ltda', 'DOC-2023-00000000001'),
  (2, 2, 2, '2023-01-02', 11, 31, 99999999.99, 2, 'curto', 'D2'),
  (2, 3, 2, '2023-01-03', 11, 31, 10.00, 2,
   'XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX', 'D3');
)SQL";

std::string SemBrancos(const std::string& t) {
  std::string s;
  for (char c : t)
    if (c != ' ') s += c;
  return s;
}

// Every printed section of every model, variant, layout and branch column:
// no two texts overlap or touch (one character of gap at least); the headings, entry lines and daily totals fit their
// objects both in the page font and in the text output (6 units a
// character); no column of an entry loses text to the wrapping.
TEST(JournalLayout, ColumnsHoldTheirTextsAndNeverOverlap) {
  FixtureDb db({kLayoutFixture});
  struct Caso {
    const char* Modelo;
    const char* Variante;  // pIncDetalhado or pIncSimplificado
    const char* Historia;  // the history label of each layout: plain, graphic
    const char* HistoriaGrafico;
  } casos[] = {
      {"1", "1", "Memorando1", "Memorando1"},  {"1", "2", "Memorando1", "Memorando1"},
      {"1", "3", "Memorando1", "Memorando1"},  {"2", "1", "Memorando2", "Etiqueta18"},
      {"2", "2", "Memorando3", "Etiqueta41"},
  };
  const std::string longa =
      "Venda da produção rural conforme nota fiscal de produtor NF 000001 - Distribuidora Central de Alimentos Ltda";
  for (const Caso& c : casos)
    for (const char* grafico : {"0", "1"})
      for (const char* empresa : {"1", "2"}) {
        const bool filial = std::string(empresa) == "2";
        const std::string historia = std::string(grafico) == "1" ? c.HistoriaGrafico : c.Historia;
        SCOPED_TRACE(std::string("modelo ") + c.Modelo + " variante " + c.Variante + " grafico " + grafico +
                     " empresa " + empresa);
        TPrintResult r = db.Print(
            "nRptJournal", {{"pDataInicial", "01/01/2023"}, {"pDataFinal", "31/01/2023"}, {"pModelo", c.Modelo},
                            {std::string(c.Modelo) == "1" ? "pIncDetalhado" : "pIncSimplificado", c.Variante},
                            {"pGrafico", grafico}, {"pCodigoEmpresa", empresa},
                            {"pImpReconhecimento", "Reconhecemos a exatidão do presente livro."}});
        ASSERT_FALSE(r.Log.Pages.empty());
        const int secaoLinha = std::string(c.Modelo) == "1" ? 9 : (std::string(c.Variante) == "1" ? 14 : 22);
        std::string historias;  // the history column's lines, in order
        int linhas = 0;
        bool colunaFilial = false;
        for (const TPrintPage& p : r.Log.Pages)
          for (const TPrintSection& s : p.Sections) {
            for (const std::string& o : OverlappingTexts(s, 6)) ADD_FAILURE() << "section " << s.Number << ": " << o;
            for (const std::string& o : TextsOutsideTheirBox(s)) ADD_FAILURE() << "section " << s.Number << ": " << o;
            if (s.Number == secaoLinha) ++linhas;
            for (const TPrintObject& o : s.Objects) {
              if (!o.Visible || o.Text.empty()) continue;
              if (s.Number == secaoLinha && o.Name == historia) historias += o.Text;
              if (o.Name.rfind("EtqValorFilial", 0) == 0 || o.Name.rfind("LblFilial", 0) == 0) colunaFilial = true;
            }
          }
        EXPECT_EQ(colunaFilial, filial);
        // Three entries (six sides in the detailed model) take more lines than
        // that: the long history and the long word are wrapped, not cut.
        EXPECT_GT(linhas, std::string(c.Modelo) == "1" ? 6 : 3);
        EXPECT_NE(SemBrancos(historias).find(SemBrancos(longa)), std::string::npos) << historias;
        EXPECT_NE(SemBrancos(historias).find(std::string(88, 'X')), std::string::npos);
      }
}

// Company 1 of the layout fixture with twelve more entries of 999.999.999,99
// (the widest amount an entry line holds) on 20/01/2023: that day's totals
// are 12 x 999.999.999,99 = 11.999.999.999,88 on each side.
const char* kDiaBilionario = R"SQL(
insert into LCTOCTB (CODIGOEMPRESA, CHAVELCTOCTB, CODIGOESTAB, DATALCTOCTB, CONTACTBDEB, CONTACTBCRED,
  VALORLCTOCTB, CODIGOHISTCTB, COMPLHIST)
  with recursive n(k) as (select 1 union all select k + 1 from n where k < 12)
  select 1, 100 + k, 1, '2023-01-20', 11, 31, 999999999.99, 2, 'grande' from n;
)SQL";

// The day totals in the billions print whole in every model, variant and
// layout: the print log holds the whole figure, no text loses a character
// or runs into another in either output, and the text output shows it.
TEST(JournalLayout, DayTotalsInTheBillionsPrintWhole) {
  FixtureDb db({kLayoutFixture, kDiaBilionario});
  const std::string total = "11.999.999.999,88";
  struct Caso {
    const char* Modelo;
    const char* Variante;
  } casos[] = {{"1", "1"}, {"1", "2"}, {"1", "3"}, {"2", "1"}, {"2", "2"}};
  for (const Caso& c : casos)
    for (const char* grafico : {"0", "1"}) {
      SCOPED_TRACE(std::string("modelo ") + c.Modelo + " variante " + c.Variante + " grafico " + grafico);
      TPrintResult r = db.Print(
          "nRptJournal", {{"pDataInicial", "01/01/2023"}, {"pDataFinal", "31/01/2023"}, {"pModelo", c.Modelo},
                          {std::string(c.Modelo) == "1" ? "pIncDetalhado" : "pIncSimplificado", c.Variante},
                          {"pGrafico", grafico}, {"pCodigoEmpresa", "1"}});
      ASSERT_FALSE(r.Log.Pages.empty());
      for (const std::string& f : LayoutFaults(r.Log)) ADD_FAILURE() << f;
      // The simplified model totals its days in the graphic layout only.
      const bool comTotal = std::string(c.Modelo) == "1" || std::string(grafico) == "1";
      int vezes = 0;
      for (const PrintedSection& s : PrintedSections(r.Log))
        for (const auto& [nome, texto] : s.Texts) vezes += texto == total;
      EXPECT_EQ(vezes, comTotal ? (std::string(c.Modelo) == "1" ? 2 : 1) : 0);
      std::ostringstream texto;
      CreateRenderer("text")->Render(r.Log, texto);
      EXPECT_EQ(texto.str().find(total) != std::string::npos, comTotal) << texto.str();
    }
}

// ---------------------------------------------------------------- books as filed

// Company 1: three branches, branch 3 closed on 30/09/2024, branches 1 and 2
// open; entries on 10/03, 15/09 (branch 3), 15/10 and 20/12/2024 and
// 01/02/2025. Company 2: both branches closed, the last on 30/09/2024.
// Company 3: front and back for its ledger only (book kind 12); company 4:
// front and back for its journal (book kind 13); one entry each, in
// different cities. Company 5: consolidates its cash account 10 (1.1.02)
// beside a bank account 11 (1.1.01); branches 1 "MATRIZ" and 2 "FILIAL".
// Company 6: three entries of 10,00 converted at 3,00 a euro.
const char* kLivrosFixture = R"SQL(
insert into MUNICIPIO (SIGLAESTADO, CODIGOMUNIC, NOMEMUNIC) values ('SP', 3550308, 'São Paulo'),
  ('AL', 2704302, 'Maceió');
insert into EMPRESA (CODIGOEMPRESA, NOMEEMPRESA) values (1, 'Aurora Filiais Ltda'), (2, 'Encerrada Ltda'),
  (3, 'Razão Frente Verso Ltda'), (4, 'Diário Frente Verso Ltda'), (5, 'Caixa Filiais Ltda'), (6, 'Euro Ltda');
insert into ESTAB (CODIGOEMPRESA, CODIGOESTAB, INSCRFEDERAL, TIPOINSCR, SIGLAESTADO, CODIGOMUNIC, APELIDOESTAB,
  DATAINICIOATIV, DATAENCERATIV) values
  (1, 1, '11222333000181', 2, 'SP', 3550308, 'MATRIZ', '2020-01-01', null),
  (1, 2, '11222333000262', 2, 'SP', 3550308, 'RIO', '2021-01-01', null),
  (1, 3, '11222333000343', 2, 'SP', 3550308, 'BH', '2019-05-02', '2024-09-30'),
  (2, 1, '11222333000424', 2, 'SP', 3550308, 'MATRIZ', '2020-01-01', '2024-06-30'),
  (2, 2, '11222333000505', 2, 'SP', 3550308, 'FILIAL', '2020-01-01', '2024-09-30'),
  (3, 1, '11222333000686', 2, 'AL', 2704302, 'MATRIZ', null, null),
  (4, 1, '11222333000767', 2, 'SP', 3550308, 'MATRIZ', null, null),
  (5, 1, '11222333000848', 2, 'SP', 3550308, 'MATRIZ', null, null),
  (5, 2, '11222333000929', 2, 'SP', 3550308, 'FILIAL', null, null),
  (6, 1, '11222333001062', 2, 'SP', 3550308, 'MATRIZ', null, null);
insert into HISTORICOCTB (CODIGOHISTCTB, DESCRHISTCTB) values (1, 'Venda'), (3, 'Recebimentos do dia'),
  (4, 'Pagamentos do dia');
insert into CFGEMPRESACTB (CODIGOEMPRESA, CONSOLIDACONTACAIXA) values (5, 1);
insert into DEFPLANOESPEC (CODIGOEMPRESA, TIPOCONTA, CONTACTB, CODIGOHISTCTBDEB, CODIGOHISTCTBCRED) values
  (5, 3, 10, 3, 4);
insert into CONTROLELIVRO (CODIGOEMPRESA, CODIGOESTAB, TIPOLIVRO, FRENTEVERSO) values (3, 1, 12, 1), (4, 1, 13, 1);
insert into CONTADOR (CODIGOCONT, NOMECONT, INSCRFEDERAL, NUMEROREG, SIGLAESTADO) values
  (7, 'Carla Contadora', '12345678909', '123456/O-8', 'SP');
insert into MOEDA (CODIGOMOEDA, NOMEMOEDA, SIGLAMOEDA, TIPOCOTACAO) values (3, 'Euro', 'EUR', 1);
insert into COTACAO (CODIGOMOEDA, DATACOTACAO, VALORCOTACAO) values (3, '2024-03-29', 3.0);
insert into PLANOESPEC (CODIGOEMPRESA, CONTACTB, CLASSIFCONTA, DESCRCONTA, TIPOCONTA, NATURSALDO)
  select E.CODIGOEMPRESA, C.CONTACTB, C.CLASSIFCONTA, C.DESCRCONTA, C.TIPOCONTA, C.NATURSALDO from EMPRESA E,
  (select 1 CONTACTB, '1' CLASSIFCONTA, 'ATIVO' DESCRCONTA, 1 TIPOCONTA, 1 NATURSALDO
   union all select 10, '1.1.02', 'Caixa', 2, 1 union all select 11, '1.1.01', 'Banco', 2, 1
   union all select 3, '3', 'RECEITAS', 1, 2 union all select 31, '3.1.01', 'Receitas', 2, 2) C;
insert into LCTOCTB (CODIGOEMPRESA, CHAVELCTOCTB, CODIGOESTAB, DATALCTOCTB, CONTACTBDEB, CONTACTBCRED,
  VALORLCTOCTB, CODIGOHISTCTB, COMPLHIST, NUMERODCTO) values
  (1, 1, 1, '2024-03-10', 11, 31, 100.00, 1, 'março', ''),
  (1, 2, 3, '2024-09-15', 11, 31, 200.00, 1, 'setembro', ''),
  (1, 3, 2, '2024-10-15', 11, 31, 300.00, 1, 'outubro', ''),
  (1, 4, 1, '2024-12-20', 11, 31, 400.00, 1, 'dezembro', ''),
  (1, 5, 2, '2025-02-01', 11, 31, 500.00, 1, 'fevereiro', ''),
  (2, 1, 1, '2024-05-05', 11, 31, 50.00, 1, 'maio', ''),
  (2, 2, 2, '2024-09-10', 11, 31, 60.00, 1, 'setembro', ''),
  (3, 1, 1, '2024-03-04', 11, 31, 70.00, 1, 'razão', ''),
  (4, 1, 1, '2024-03-05', 11, 31, 80.00, 1, 'diário', ''),
  (5, 1, 2, '2024-03-04', 11, 31, 5.00, 1, 'banco', ''),
  (5, 2, 1, '2024-03-04', 10, 31, 30.00, 1, 'caixa', ''),
  (5, 3, 1, '2024-03-04', 10, 31, 20.00, 1, 'caixa', ''),
  (5, 4, 2, '2024-03-05', 11, 31, 6.00, 1, 'banco', ''),
  (5, 5, 1, '2024-03-05', 10, 31, 40.00, 1, 'caixa', ''),
  (5, 6, 2, '2024-03-05', 10, 31, 25.00, 1, 'caixa', ''),
  (6, 1, 1, '2024-03-04', 11, 31, 10.00, 1, 'a', ''),
  (6, 2, 1, '2024-03-04', 11, 31, 10.00, 1, 'b', ''),
  (6, 3, 1, '2024-03-04', 11, 31, 10.00, 1, 'c', '');
)SQL";

TPrintResult PrintJournal(const FixtureDb& db, TParams extra) {
  TParams p = {{"pModelo", "1"}, {"pOrdenarDetalhado", "2"}};
  for (auto& e : extra) p.push_back(e);
  return db.Print("nRptJournal", p);
}

// The "Período" of every page header, in order, once per company.
std::vector<std::string> Periodos(const TPrintLog& log) {
  std::vector<std::string> out;
  for (const TPrintPage& p : log.Pages)
    for (const TPrintSection& s : p.Sections)
      if (s.Number == 1) {
        const std::string t = Obj(s, "EtqEmpresa") + ": " + Obj(s, "EtqPeriodo");
        if (out.empty() || out.back() != t) out.push_back(t);
      }
  return out;
}

// The entry lines of the export (dates and the amount of each side), in order.
std::vector<std::string> Lancamentos(TnClientDataSet* ds) {
  std::vector<std::string> out;
  for (const Row& r : ExportRows(ds))
    if (!r.Data.empty() && r.Historico != "Totais do Dia ")
      out.push_back(r.Data + " " + Trim(r.Debito) + "/" + Trim(r.Credito));
  return out;
}

TEST(JournalBooks, CompanyBookIsClippedByTheActivityOfAllItsBranches) {
  FixtureDb db({kLivrosFixture});
  // 2024: company 1 is still active at the end of the year (two branches
  // open): every entry of the year once, on both sides. Company 2's last
  // branch closed on 30/09/2024.
  TPrintResult r = PrintJournal(db, {{"pCodigoEmpresa", "1-2"}, {"pDataInicial", "01/01/2024"},
                                     {"pDataFinal", "31/12/2024"}});
  EXPECT_EQ(Periodos(r.Log), (std::vector<std::string>{"Aurora Filiais Ltda: Período: 01/01/2024 a 31/12/2024",
                                                       "Encerrada Ltda: Período: 01/01/2024 a 30/09/2024"}));
  EXPECT_EQ(Lancamentos(r.Export.get()),
            (std::vector<std::string>{"10/03/2024 100,00/", "10/03/2024 /100,00", "15/09/2024 200,00/",
                                      "15/09/2024 /200,00", "15/10/2024 300,00/", "15/10/2024 /300,00",
                                      "20/12/2024 400,00/", "20/12/2024 /400,00", "05/05/2024 50,00/",
                                      "05/05/2024 /50,00", "10/09/2024 60,00/", "10/09/2024 /60,00"}));
  // 2025: company 1 prints its year; company 2, closed before it began,
  // prints nothing at all.
  r = PrintJournal(db, {{"pCodigoEmpresa", "1-2"}, {"pDataInicial", "01/01/2025"}, {"pDataFinal", "31/12/2025"}});
  EXPECT_EQ(Periodos(r.Log), (std::vector<std::string>{"Aurora Filiais Ltda: Período: 01/01/2025 a 31/12/2025"}));
  EXPECT_EQ(Lancamentos(r.Export.get()), (std::vector<std::string>{"01/02/2025 500,00/", "01/02/2025 /500,00"}));
  // The per-branch books: branch 3 is clipped at its own closing date and
  // prints nothing for 2025.
  r = PrintJournal(db, {{"pCodigoEmpresa", "1"}, {"pImpRelCadaFilial", "1"}, {"pDataInicial", "01/01/2025"},
                        {"pDataFinal", "31/12/2025"}});
  int paginasBh = 0;
  for (const TPrintPage& p : r.Log.Pages)
    for (const TPrintSection& s : p.Sections)
      paginasBh += s.Number == 1 && Obj(s, "EtqEstab").find("BH") != std::string::npos;
  EXPECT_EQ(paginasBh, 0);
  EXPECT_EQ(Lancamentos(r.Export.get()), (std::vector<std::string>{"01/02/2025 500,00/", "01/02/2025 /500,00"}));
}

TEST(JournalBooks, CompanyActivityClipOnPostgreSql) {
  if (!PgSchema::Available()) GTEST_SKIP() << "NRW_TEST_PG not set";
  PgSchema schema("nrwdia");
  {
    auto conn = OpenConnection(schema.Uri());
    CreateSchema(*conn);
    conn->ExecuteScript(kLivrosFixture);
  }
  const TParams params = {{"pModelo", "1"}, {"pOrdenarDetalhado", "2"}, {"pCodigoEmpresa", "1-2"},
                          {"pDataInicial", "01/01/2024"}, {"pDataFinal", "31/12/2024"}};
  TPrintResult r = PrintModule("nRptJournal", schema.Uri(), params);
  EXPECT_EQ(Periodos(r.Log), (std::vector<std::string>{"Aurora Filiais Ltda: Período: 01/01/2024 a 31/12/2024",
                                                       "Encerrada Ltda: Período: 01/01/2024 a 30/09/2024"}));
  EXPECT_EQ(Lancamentos(r.Export.get()).size(), 12u);
}

// Order 3 (by account) lists an account's entries of a day by entry key,
// debit before credit, on either engine: the keys below are inserted out of
// order, so an order left to the database shows here.
TEST(JournalBooks, OrderByAccountListsADaysEntriesByKey) {
  const std::string extra = R"SQL(
insert into EMPRESA (CODIGOEMPRESA, NOMEEMPRESA) values (7, 'Eta Comércio Ltda');
insert into ESTAB (CODIGOEMPRESA, CODIGOESTAB, INSCRFEDERAL, TIPOINSCR, SIGLAESTADO, APELIDOESTAB) values
  (7, 1, '11222333000848', 2, 'SP', 'Matriz');
insert into PLANOESPEC (CODIGOEMPRESA, CONTACTB, CLASSIFCONTA, DESCRCONTA, TIPOCONTA, NATURSALDO) values
  (7, 1, '1', 'ATIVO', 1, 1), (7, 11, '1.1.01', 'Banco Eta', 2, 1),
  (7, 3, '3', 'RECEITAS', 1, 2), (7, 31, '3.1.01', 'Receita Eta', 2, 2);
insert into LCTOCTB (CODIGOEMPRESA, CHAVELCTOCTB, CODIGOESTAB, DATALCTOCTB, CONTACTBDEB, CONTACTBCRED,
  VALORLCTOCTB, CODIGOHISTCTB, COMPLHIST, NUMERODCTO) values
  (7, 5, 1, '2023-01-09', 11, 31, 50.00, 1, 'cinco', '5'), (7, 3, 1, '2023-01-09', 11, 31, 30.00, 1, 'três', '3'),
  (7, 9, 1, '2023-01-09', 11, 31, 90.00, 1, 'nove', '9'), (7, 1, 1, '2023-01-09', 11, 31, 10.00, 1, 'um', '1');
)SQL";
  const TParams params = {{"pModelo", "1"}, {"pOrdenarDetalhado", "3"}, {"pCodigoEmpresa", "7"},
                          {"pDataInicial", "01/01/2023"}, {"pDataFinal", "31/01/2023"}};
  const std::vector<std::string> expected = {"09/01/2023 10,00/", "09/01/2023 30,00/", "09/01/2023 50,00/",
                                             "09/01/2023 90,00/", "09/01/2023 /10,00", "09/01/2023 /30,00",
                                             "09/01/2023 /50,00", "09/01/2023 /90,00"};
  {
    FixtureDb db({kFixture, extra.c_str()});
    EXPECT_EQ(Lancamentos(db.Print("nRptJournal", params).Export.get()), expected);
  }
  if (!PgSchema::Available()) return;
  PgSchema schema("nrwdiaord");
  {
    auto conn = OpenConnection(schema.Uri());
    CreateSchema(*conn);
    conn->ExecuteScript(kFixture);
    conn->ExecuteScript(extra);
  }
  EXPECT_EQ(Lancamentos(PrintModule("nRptJournal", schema.Uri(), params).Export.get()), expected);
}

// The sections of each page of a run.
std::vector<std::vector<const TPrintSection*>> Paginas(const TPrintLog& log) {
  std::vector<std::vector<const TPrintSection*>> out;
  for (const TPrintPage& p : log.Pages) {
    out.emplace_back();
    for (const TPrintSection& s : p.Sections) out.back().push_back(&s);
  }
  return out;
}

bool TemSecao(const std::vector<const TPrintSection*>& pagina, int numero) {
  for (const TPrintSection* s : pagina)
    if (s->Number == numero) return true;
  return false;
}

TEST(JournalBooks, FrontAndBackParityPerBookAfterTheClosingBlock) {
  FixtureDb db({kLivrosFixture});
  // Company 3 keeps its ledger front and back, not its journal: one page.
  // Company 4 keeps its journal front and back: its one page gets a blank
  // back page of its own, although the run's second page is even; the
  // recognition and signatures close the book on its last written page,
  // together, and the back page holds nothing of them.
  for (const char* grafico : {"0", "1"}) {
    SCOPED_TRACE(grafico);
    TPrintResult r = PrintJournal(db, {{"pCodigoEmpresa", "3-4"}, {"pDataInicial", "01/03/2024"},
                                       {"pDataFinal", "31/03/2024"}, {"pGrafico", grafico},
                                       {"pImpReconhecimento", "Reconhecemos a exatidão deste livro."},
                                       {"pAssinCont", "1"}, {"pCodigoCont", "7"}});
    const auto paginas = Paginas(r.Log);
    ASSERT_EQ(paginas.size(), 3u);
    EXPECT_EQ(Obj(*paginas[0][0], "EtqEmpresa"), "Razão Frente Verso Ltda");
    for (std::size_t i : {1u, 2u}) EXPECT_EQ(Obj(*paginas[i][0], "EtqEmpresa"), "Diário Frente Verso Ltda");
    EXPECT_TRUE(TemSecao(paginas[1], 26));
    EXPECT_TRUE(TemSecao(paginas[1], 27));
    EXPECT_TRUE(TemSecao(paginas[1], 29));
    bool emBranco = false;
    for (const TPrintSection* s : paginas[2]) {
      EXPECT_TRUE(s->Number == 1 || s->Number == 8 || s->Number == 11 || s->Number == 17) << s->Number;
      emBranco |= s->Number == 17 && Obj(*s, "Etiqueta26").find("E M     B R A N C O") != std::string::npos;
    }
    EXPECT_TRUE(emBranco);
    for (const TPrintSection* s : paginas[1])
      if (s->Number == 27) {
        EXPECT_EQ(Obj(*s, "DataRec"), "São Paulo - SP, 31 de março de 2024");
      }
  }
}

TEST(JournalBooks, ClosingBlockAfterABlockedLastCompanyIsTheLastPrintedCompanys) {
  // Company 3 (Maceió) prints; company 4 is left out by its entry
  // differences: the closing block is company 3's, in its city and period.
  FixtureDb db({kLivrosFixture, R"SQL(
insert into LCTOCTB (CODIGOEMPRESA, CHAVELCTOCTB, CODIGOESTAB, DATALCTOCTB, CONTACTBDEB, CONTACTBCRED,
  VALORLCTOCTB, CODIGOHISTCTB, COMPLHIST, NUMERODCTO) values (4, 9, 1, '2024-03-06', 11, null, 1.00, 1, '', '');
)SQL"});
  TPrintResult r = PrintJournal(db, {{"pCodigoEmpresa", "3-4"}, {"pDataInicial", "01/03/2024"},
                                     {"pDataFinal", "31/03/2024"},
                                     {"pImpReconhecimento", "Reconhecemos a exatidão deste livro."}});
  ASSERT_EQ(r.Log.Messages.size(), 1u);
  std::vector<std::string> datas, empresas;
  for (const TPrintPage& p : r.Log.Pages)
    for (const TPrintSection& s : p.Sections) {
      if (s.Number == 27) datas.push_back(Obj(s, "DataRec"));
      if (s.Number == 1) empresas.push_back(Obj(s, "EtqEmpresa"));
    }
  EXPECT_EQ(datas, std::vector<std::string>{"Maceió - AL, 31 de março de 2024"});
  for (const std::string& e : empresas) EXPECT_EQ(e, "Razão Frente Verso Ltda");
}

TEST(JournalBooks, ConsolidatedCashLinesShowTheirOwnBranchOrNone) {
  // Order 3 prints the bank line (branch 2) just before the cash lines. On
  // 04/03 the cash entries are all of branch 1; on 05/03 of both branches.
  FixtureDb db({kLivrosFixture});
  TPrintResult r = PrintJournal(db, {{"pCodigoEmpresa", "5"}, {"pOrdenarDetalhado", "3"},
                                     {"pDataInicial", "01/03/2024"}, {"pDataFinal", "31/03/2024"}});
  std::vector<std::string> caixa;
  for (const TPrintPage& p : r.Log.Pages)
    for (const TPrintSection& s : p.Sections)
      if (s.Number == 9 && Obj(s, "Memorando1") == "Recebimentos do dia")
        caixa.push_back(Obj(s, "Etiqueta17") + " " + Trim(Obj(s, "EtqDebito")) + " [" + Obj(s, "EtqValorFilialD0") +
                        "]");
  EXPECT_EQ(caixa, (std::vector<std::string>{"04/03/2024 50,00 [1 - MATRIZ]", "05/03/2024 65,00 []"}));
}

TEST(JournalBooks, TotalsUnderACurrencyAddTheAmountsAsPrinted) {
  // 10,00 at 3,00 a euro prints 3,33: three of them total 9,99.
  FixtureDb db({kLivrosFixture});
  for (const char* modelo : {"1", "2"}) {
    SCOPED_TRACE(modelo);
    TPrintResult r = PrintJournal(db, {{"pCodigoEmpresa", "6"}, {"pModelo", modelo}, {"pGrafico", "1"},
                                       {"pCodigoMoeda", "3"}, {"pDataInicial", "01/03/2024"},
                                       {"pDataFinal", "31/03/2024"}});
    std::vector<std::string> linhas, totais;
    for (const TPrintPage& p : r.Log.Pages)
      for (const TPrintSection& s : p.Sections) {
        if (s.Number == 9) linhas.push_back(Trim(Obj(s, "EtqDebito")) + Trim(Obj(s, "EtqCredito")));
        if (s.Number == 14) linhas.push_back(Obj(s, "EtqValorS1"));
        if (s.Number == 12) totais.push_back(Trim(Obj(s, "EtqTotDeb")) + "/" + Trim(Obj(s, "EtqTotCred")));
      }
    EXPECT_EQ(linhas, std::vector<std::string>(std::string(modelo) == "1" ? 6 : 3, "3,33"));
    EXPECT_EQ(totais, std::vector<std::string>{std::string(modelo) == "1" ? "9,99/9,99" : "/9,99"});
  }
}

// Company 7 consolidates its cash account 10; three days, each with cash
// receipts and payments and 45 entries from suppliers to revenue whose
// histories take two or three lines.
std::string TransporteFixture() {
  std::string sql = R"SQL(
insert into EMPRESA (CODIGOEMPRESA, NOMEEMPRESA) values (7, 'Transporte Ltda');
insert into ESTAB (CODIGOEMPRESA, CODIGOESTAB, INSCRFEDERAL, TIPOINSCR, SIGLAESTADO, APELIDOESTAB) values
  (7, 1, '11222333000181', 2, 'SP', 'MATRIZ');
insert into HISTORICOCTB (CODIGOHISTCTB, DESCRHISTCTB) values (1, 'Venda conforme nota fiscal de produtor rural'),
  (3, 'Recebimentos do dia'), (4, 'Pagamentos do dia');
insert into CFGEMPRESACTB (CODIGOEMPRESA, CONSOLIDACONTACAIXA) values (7, 1);
insert into DEFPLANOESPEC (CODIGOEMPRESA, TIPOCONTA, CONTACTB, CODIGOHISTCTBDEB, CODIGOHISTCTBCRED) values
  (7, 3, 10, 3, 4);
insert into PLANOESPEC (CODIGOEMPRESA, CONTACTB, CLASSIFCONTA, DESCRCONTA, TIPOCONTA, NATURSALDO) values
  (7, 1, '1', 'ATIVO', 1, 1), (7, 10, '1.1.01', 'Caixa', 2, 1), (7, 2, '2', 'PASSIVO', 1, 2),
  (7, 21, '2.1.01', 'Fornecedores', 2, 2), (7, 3, '3', 'RECEITAS', 1, 2), (7, 31, '3.1.01', 'Receitas', 2, 2);
)SQL";
  int chave = 0;
  for (int dia = 1; dia <= 3; ++dia) {
    const std::string data = "'2024-04-0" + std::to_string(dia) + "'";
    auto lcto = [&](int deb, int cred, double valor, const std::string& complemento) {
      sql += "insert into LCTOCTB (CODIGOEMPRESA, CHAVELCTOCTB, CODIGOESTAB, DATALCTOCTB, CONTACTBDEB, CONTACTBCRED, "
             "VALORLCTOCTB, CODIGOHISTCTB, COMPLHIST, NUMERODCTO) values (7, " +
             std::to_string(++chave) + ", 1, " + data + ", " + std::to_string(deb) + ", " + std::to_string(cred) +
             ", " + std::to_string(std::lround(valor * 100) / 100) + "." +
             (std::lround(valor * 100) % 100 < 10 ? "0" : "") + std::to_string(std::lround(valor * 100) % 100) +
             ", 1, '" + complemento + "', '');\n";
    };
    for (int k = 1; k <= 3; ++k) lcto(10, 31, 100.0 * k + dia, "recebido em caixa");
    for (int k = 1; k <= 2; ++k) lcto(21, 10, 37.5 * k, "pago em caixa");
    for (int k = 1; k <= 45; ++k)
      lcto(21, 31, 10.0 * k + 0.37 * dia,
           "NF " + std::to_string(1000 + k) + " Distribuidora Central de Alimentos e Bebidas do Nordeste Ltda" +
               (k % 2 ? " - entrega parcial conforme pedido de compra" : ""));
  }
  return sql;
}

TEST(JournalBooks, CarriedBalanceIsTheRunningTotalOnEveryPage) {
  FixtureDb db({TransporteFixture().c_str()});
  for (const char* ordem : {"1", "3"}) {
    SCOPED_TRACE(ordem);
    TPrintResult r = PrintJournal(db, {{"pCodigoEmpresa", "7"}, {"pGrafico", "1"}, {"pOrdenarDetalhado", ordem},
                                       {"pDataInicial", "01/04/2024"}, {"pDataFinal", "30/04/2024"}});
    ASSERT_GE(r.Log.Pages.size(), 4u);
    // On every page: the balance brought ("Saldo Transportado:") plus the
    // credits less the debits printed on the page since the last day total
    // is the balance carried ("Saldo a Transportar:").
    double saldo = 0;
    int transportes = 0, caixa = 0, quebrasNoHistorico = 0;
    std::string carregado;
    for (const TPrintPage& p : r.Log.Pages) {
      bool primeiraLinha = true;
      for (const TPrintSection& s : p.Sections) {
        if (s.Number == 25 && Obj(s, "Etiqueta35") == "Saldo Transportado:") {
          EXPECT_EQ(Obj(s, "EtqSaldoValor"), carregado) << "page " << p.Index;
        } else if (s.Number == 25) {
          EXPECT_EQ(Obj(s, "Etiqueta35"), "Saldo a Transportar:");
          EXPECT_EQ(Obj(s, "EtqSaldoValor"), FormatFloat("##,###,##0.00", saldo)) << "page " << p.Index;
          carregado = Obj(s, "EtqSaldoValor");
          ++transportes;
        } else if (s.Number == 9) {
          saldo += Num(Obj(s, "EtqCredito")) - Num(Obj(s, "EtqDebito"));
          caixa += Obj(s, "Memorando1").find("do dia") != std::string::npos;
          // A page that begins inside an entry: the history goes on here.
          if (primeiraLinha && Obj(s, "Etiqueta17").empty()) ++quebrasNoHistorico;
          primeiraLinha = false;
        } else if (s.Number == 12) {
          saldo = 0;
        }
      }
    }
    EXPECT_GE(transportes, 3);
    EXPECT_EQ(caixa, 6);
    if (std::string(ordem) == "3") {
      EXPECT_GE(quebrasNoHistorico, 1);
    }
  }
}

TEST(JournalBooks, AnAccountHeadingKeepsItsFirstLine) {
  FixtureDb db({TransporteFixture().c_str()});
  for (const char* grafico : {"0", "1"}) {
    TPrintResult r = PrintJournal(db, {{"pCodigoEmpresa", "7"}, {"pGrafico", grafico}, {"pOrdenarDetalhado", "2"},
                                       {"pDataInicial", "01/04/2024"}, {"pDataFinal", "30/04/2024"}});
    for (const TPrintPage& p : r.Log.Pages) {
      int ultimoCabecalho = -1, ultimaLinha = -1;
      for (std::size_t i = 0; i < p.Sections.size(); ++i) {
        if (p.Sections[i].Number == 10) ultimoCabecalho = int(i);
        if (p.Sections[i].Number == 9) ultimaLinha = int(i);
      }
      if (ultimoCabecalho >= 0) {
        EXPECT_LT(ultimoCabecalho, ultimaLinha) << "grafico " << grafico << " page " << p.Index;
      }
    }
  }
}

// The journal of the demo database, as filed: by company and per branch,
// both models and layouts: no text outside its box, no texts overlapping.
TEST_F(JournalDemo, EveryTextHoldsInItsBoxAndTheHeaderShowsTheWholeBranch) {
  struct Caso {
    const char *Empresa, *Modelo, *Grafico, *PorFilial;
  } casos[] = {{"1", "1", "0", "1"}, {"1", "1", "1", "0"}, {"1", "2", "1", "1"}, {"4", "2", "0", "0"},
               {"3", "1", "1", "0"}};
  bool filialRio = false;
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.Empresa) + c.Modelo + c.Grafico + c.PorFilial);
    TPrintResult r = Print({{"pCodigoEmpresa", c.Empresa}, {"pModelo", c.Modelo}, {"pGrafico", c.Grafico},
                            {"pImpRelCadaFilial", c.PorFilial}, {"pDataInicial", "01/03/2023"},
                            {"pDataFinal", "10/03/2023"},
                            {"pImpReconhecimento", "Reconhecemos a exatidão do presente livro."}, {"pAssinSocio", "1"}});
    ASSERT_FALSE(r.Log.Pages.empty());
    for (const TPrintPage& p : r.Log.Pages)
      for (const TPrintSection& s : p.Sections) {
        for (const std::string& o : OverlappingTexts(s, 6)) ADD_FAILURE() << "section " << s.Number << ": " << o;
        for (const std::string& o : TextsOutsideTheirBox(s)) ADD_FAILURE() << "section " << s.Number << ": " << o;
        if (s.Number == 1) {
          filialRio |= Obj(s, "EtqEstab") == "Estabelecimento: 0002 - Comercial Aurora - Filial Rio de Janeiro";
          EXPECT_EQ(Obj(s, "EtqEndereco").rfind("Rua Rua", 0), std::string::npos) << Obj(s, "EtqEndereco");
        }
      }
  }
  EXPECT_TRUE(filialRio);
  // Company 4's address, as its header prints it.
  TPrintResult r = Print({{"pCodigoEmpresa", "4"}, {"pModelo", "2"}});
  ASSERT_FALSE(r.Log.Pages.empty());
  EXPECT_EQ(Obj(r.Log.Pages[0].Sections[0], "EtqEndereco"), "Rua XV de Novembro, 700");
}

TEST_F(JournalDemo, TextOutputKeepsTheBlankPageCaptionsWhole) {
  // A period without movement, and a front-and-back book's back page.
  const CmdResult r = RunCmd(Nrw() + " print nRptJournal --db " + Quote(Demo) +
                             " -p pCodigoEmpresa=1 -p pModelo=1 -p pDataInicial=01/01/2030 -p pDataFinal=31/01/2030");
  ASSERT_EQ(r.Status, 0) << r.Err;
  EXPECT_NE(r.Out.find("P E R Í O D O    S E M    M O V I M E N T O"), std::string::npos);
}

TEST_F(JournalDemo, ClosingBlockAfterABlockedLastCompanyCarriesTheCityOfTheCompanyThatPrinted) {
  TPrintResult r = Print({{"pModelo", "2"}, {"pCodigoEmpresa", "1-2"},
                          {"pImpReconhecimento", "Reconhecemos a exatidão do presente livro."}});
  std::vector<std::string> datas;
  for (const TPrintPage& p : r.Log.Pages)
    for (const TPrintSection& s : p.Sections)
      if (s.Number == 27) datas.push_back(Obj(s, "DataRec"));
  EXPECT_EQ(datas, std::vector<std::string>{"São Paulo - SP, 31 de março de 2023"});
}

}  // namespace
