// The rows the journal and the general ledger walk: the reader they share
// (statements per period read in blocks, a table with its next blocks, the
// fields bound again for a new table, the progress over the rows read) and
// what both books read alike through it, printed through the host: the
// cash accounts each company consolidates with its own histories.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "host/core/rtl.h"
#include "host/data/nutildb.h"
#include "host/report/printlog.h"
#include "reports/common/books/book_rows.h"
#include "reports/common/books/caller_rows.h"
#include "tests/test_support.h"

using namespace nrw;
using namespace nrwtest;

namespace {

// Three companies, each with a cash account 10 (DEFPLANOESPEC type 3) of
// histories of its own; 1 and 2 consolidate their cash accounts, 3 does not.
// Each company has two cash entries on one day (debit 30 + 20 and credit 5
// on company 1's; 7 and 3 debits on company 2's; one 9 debit on company 3's)
// against its revenue 31 and its supplier 21.
const char* kCaixas = R"SQL(
insert into EMPRESA (CODIGOEMPRESA, NOMEEMPRESA) values (1, 'Alfa Ltda'), (2, 'Beta S.A.'), (3, 'Gama Ltda');
insert into ESTAB (CODIGOEMPRESA, CODIGOESTAB, INSCRFEDERAL, TIPOINSCR, SIGLAESTADO, APELIDOESTAB) values
  (1, 1, '11222333000181', 2, 'SP', 'MATRIZ'), (2, 1, '11222333000262', 2, 'SP', 'MATRIZ'),
  (3, 1, '11222333000343', 2, 'SP', 'MATRIZ');
insert into CFGEMPRESACTB (CODIGOEMPRESA, CONSOLIDACONTACAIXA, NUMERODCTO) values (1, 1, 1), (2, 1, 1), (3, 0, 1);
insert into HISTORICOCTB (CODIGOHISTCTB, DESCRHISTCTB) values (1, 'Venda'), (2, 'Compra'),
  (11, 'Recebimentos Alfa'), (12, 'Pagamentos Alfa'), (21, 'Recebimentos Beta'), (22, 'Pagamentos Beta'),
  (31, 'Recebimentos Gama'), (32, 'Pagamentos Gama');
insert into DEFPLANOESPEC (CODIGOEMPRESA, TIPOCONTA, CONTACTB, CODIGOHISTCTBDEB, CODIGOHISTCTBCRED) values
  (1, 3, 10, 11, 12), (2, 3, 10, 21, 22), (3, 3, 10, 31, 32);
insert into PLANOESPEC (CODIGOEMPRESA, CONTACTB, CLASSIFCONTA, DESCRCONTA, TIPOCONTA, NATURSALDO)
  select E.CODIGOEMPRESA, C.CONTACTB, C.CLASSIFCONTA, C.DESCRCONTA, C.TIPOCONTA, C.NATURSALDO from EMPRESA E,
  (select 1 CONTACTB, '1' CLASSIFCONTA, 'ATIVO' DESCRCONTA, 1 TIPOCONTA, 1 NATURSALDO
   union all select 10, '1.1.01', 'Caixa', 2, 1
   union all select 2, '2', 'PASSIVO', 1, -1
   union all select 21, '2.1.01', 'Fornecedores', 2, -1
   union all select 3, '3', 'RECEITAS', 1, -1
   union all select 31, '3.1.01', 'Vendas', 2, -1) C;
insert into LCTOCTB (CODIGOEMPRESA, CHAVELCTOCTB, CODIGOESTAB, DATALCTOCTB, CONTACTBDEB, CONTACTBCRED,
  VALORLCTOCTB, CODIGOHISTCTB, COMPLHIST, NUMERODCTO) values
  (1, 1, 1, '2024-03-04', 10, 31, 30.00, 1, 'a', 'V1'),
  (1, 2, 1, '2024-03-04', 10, 31, 20.00, 1, 'b', 'V2'),
  (1, 3, 1, '2024-03-04', 21, 10, 5.00, 2, 'c', 'V3'),
  (2, 1, 1, '2024-03-04', 10, 31, 7.00, 1, 'd', 'V4'),
  (2, 2, 1, '2024-03-04', 10, 31, 3.00, 1, 'e', 'V5'),
  (3, 1, 1, '2024-03-04', 10, 31, 9.00, 1, 'f', 'V6');
)SQL";

class LinhasDosLivros : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    Dir = new TempDir();
    Db = *Dir / "caixas.sqlite";
    CreateSchemaDb(Db)->ExecuteScript(kCaixas);
  }
  static void TearDownTestSuite() { delete Dir; }
  static TPrintResult Print(const std::string& modulo, TParams extra) {
    TParams p = {{"pCodigoEmpresa", "1-3"}, {"pDataInicial", "01/03/2024"}, {"pDataFinal", "31/03/2024"},
                 {"pImpRelCadaFilial", "0"}, {"pInclLivroFol", "0"}, {"pFrenteVerso", "0"}};
    for (auto& e : extra) p.push_back(e);
    return PrintModule(modulo, Db, p);
  }
  static TempDir* Dir;
  static std::string Db;
};
TempDir* LinhasDosLivros::Dir = nullptr;
std::string LinhasDosLivros::Db;

// The export rows of a column, with a second column, in their order.
std::vector<std::pair<std::string, std::string>> Exportadas(TnClientDataSet& t, const std::string& a,
                                                            const std::string& b) {
  std::vector<std::pair<std::string, std::string>> v;
  for (t.First(); !t.Eof(); t.Next()) v.push_back({Trim(t.FieldByName(a)->AsString()), Trim(t.FieldByName(b)->AsString())});
  return v;
}

TEST_F(LinhasDosLivros, EachCompanyConsolidatesItsCashWithItsOwnHistoriesInBothBooks) {
  // The general ledger: the cash account's lines per company (code, history,
  // debit, credit). Company 3 does not consolidate: its entry prints as it is.
  TPrintResult razao = Print("nRptLedger", {});
  ASSERT_TRUE(razao.Export);
  std::vector<std::vector<std::string>> caixa;
  TnClientDataSet& e = *razao.Export;
  for (e.First(); !e.Eof(); e.Next())
    if (e.FieldByName("CONTACTB")->AsInteger() == 10 && !e.FieldByName("DATALCTO")->IsNull() &&
        e.FieldByName("HISTORICO")->AsString().find("Saldo") == std::string::npos)
      caixa.push_back({e.FieldByName("CODIGOEMPRESA")->AsString(), Trim(e.FieldByName("HISTORICO")->AsString()),
                       e.FieldByName("DEBITO")->AsString(), e.FieldByName("CREDITO")->AsString()});
  const std::vector<std::vector<std::string>> esperadoRazao = {
      {"1", "Recebimentos Alfa", "50", ""}, {"1", "Pagamentos Alfa", "", "5"},
      {"2", "Recebimentos Beta", "10", ""},  // no credit: the credit line is not printed
      {"3", "Venda f", "9", ""},
  };
  EXPECT_EQ(caixa, esperadoRazao);

  // The journal's detailed model: one debit and one credit line per run of
  // a cash account's rows with the company's histories (a side without
  // amount prints nothing); company 3's entry as it is, on both its sides.
  TPrintResult diario = Print("nRptJournal", {{"pModelo", "1"}});
  ASSERT_TRUE(diario.Export);
  std::vector<std::pair<std::string, std::string>> linhas;
  for (const auto& [historico, debito] : Exportadas(*diario.Export, "Historico", "Debito"))
    if (historico.find("Recebimentos") == 0 || historico.find("Pagamentos") == 0 || historico == "Venda f")
      linhas.push_back({historico, debito});
  const std::vector<std::pair<std::string, std::string>> esperadoDiario = {
      {"Recebimentos Alfa", "50,00"}, {"Pagamentos Alfa", ""},
      {"Recebimentos Beta", "10,00"}, {"Venda f", "9,00"}, {"Venda f", ""}};
  EXPECT_EQ(linhas, esperadoDiario);
}

TEST_F(LinhasDosLivros, LedgerRefusesCallerRowsWithoutCompanyForSeveralCompanies) {
  TnClientDataSet linhas;
  linhas.FieldDefs().Add("CONTACTB", ftFloat);
  linhas.CreateDataSet();
  try {
    Print("nRptLedger", {{"pClientRefer", linhas.HandleText()}});
    ADD_FAILURE() << "no error";
  } catch (const std::exception& e) {
    EXPECT_EQ(std::string(e.what()),
              "As linhas do razão informadas em \"pClientRefer\" não têm a coluna CODIGOEMPRESA: informe uma só "
              "empresa em \"pCodigoEmpresa\".");
  }
}

// The reader over one statement per period: months without rows are passed
// over, blocks of two rows follow each other across months, the bound
// fields follow each month's table, and the progress total is the rows read
// so far (never below the count).
TEST_F(LinhasDosLivros, ReaderWalksPeriodsAndBlocksInOrder) {
  auto conn = OpenConnection(Db);
  nDMConexao::SetConnection(conn.get());
  struct TFim {
    ~TFim() { nDMConexao::SetConnection(nullptr); }
  } fim;
  const std::string sql =
      "select CODIGOEMPRESA, CHAVELCTOCTB, DATALCTOCTB from LCTOCTB where DATALCTOCTB between :pIni and :pFim "
      "and CODIGOEMPRESA >= :pEmp order by CODIGOEMPRESA, CHAVELCTOCTB";
  const auto valores = [](TDateTime ini, TDateTime fim) {
    return VarArrayOf({Variant::Date(ini), Variant::Date(fim), Variant(1LL)});
  };
  // February has no rows; March holds all six; April none.
  livros::TLinhasLivro::TPeriodos meses = {{EncodeDate(2024, 2, 1), EncodeDate(2024, 2, 29)},
                                          {EncodeDate(2024, 3, 1), EncodeDate(2024, 3, 31)},
                                          {EncodeDate(2024, 4, 1), EncodeDate(2024, 4, 30)}};
  livros::TLinhasLivro r;
  ASSERT_TRUE(r.AbrirPeriodos(sql, meses, valores, 2));
  TField *empresa = nullptr, *chave = nullptr;
  r.Ligar(empresa, "CODIGOEMPRESA");
  r.Ligar(chave, "CHAVELCTOCTB");
  std::vector<std::string> lidas;
  std::vector<int64_t> totais;
  for (; !r.Eof(); r.Proxima()) {
    lidas.push_back(empresa->AsString() + "/" + chave->AsString());
    totais.push_back(r.Lidas());
  }
  EXPECT_EQ(lidas, (std::vector<std::string>{"1/1", "1/2", "1/3", "2/1", "2/2", "3/1"}));
  EXPECT_EQ(totais, (std::vector<int64_t>{2, 2, 4, 4, 6, 6}));

  // Periods that split the rows: the fields follow the second period's table.
  livros::TLinhasLivro::TPeriodos dias = {{EncodeDate(2024, 3, 1), EncodeDate(2024, 3, 3)},
                                          {EncodeDate(2024, 3, 4), EncodeDate(2024, 3, 4)}};
  ASSERT_TRUE(r.AbrirPeriodos(sql, dias, valores, 4));
  r.Ligar(chave, "CHAVELCTOCTB");
  int n = 0;
  for (; !r.Eof(); r.Proxima()) ++n;
  EXPECT_EQ(n, 6);
  EXPECT_FALSE(r.AbrirPeriodos(sql, {{EncodeDate(2024, 5, 1), EncodeDate(2024, 5, 31)}}, valores));
  EXPECT_FALSE(r.AbrirPeriodos(sql, {}, valores));

  // A table given with its next blocks: each block follows the last.
  TnClientDataSet t;
  t.FieldDefs().Add("N", ftInteger);
  t.CreateDataSet();
  int bloco = 0;
  auto encher = [&] {
    t.EmptyDataSet();
    for (int i = 0; i < 3; ++i) t.AppendRecord({Variant(static_cast<long long>(bloco * 10 + i))});
    t.First();
  };
  encher();
  r.AbrirTabela(&t, [&] {
    if (++bloco > 2) return false;
    encher();
    return true;
  });
  TField* num = nullptr;
  r.Ligar(num, "N");
  std::vector<int> ns;
  for (; !r.Eof(); r.Proxima()) ns.push_back(num->AsInteger());
  EXPECT_EQ(ns, (std::vector<int>{0, 1, 2, 10, 11, 12, 20, 21, 22}));
  EXPECT_EQ(r.Lidas(), 9);
}

// Both books on the demo ledger, company 1 over 2024: more rows than one
// block (4,096) of the ledger provider or of a month's entries. The progress
// a book shows never passes its total: a progress bar drawn from them stays
// within its width.
TEST(LinhasDosLivrosDemo, ProgressStaysWithinItsTotalAcrossBlocks) {
  TempDir dir;
  const std::string db = dir / "demo.sqlite";
  CopyDemoDatabase(db);
  for (const char* modulo : {"nRptLedger", "nRptJournal"}) {
    TPrintRequest req =
        PrintRequest(modulo, db, {{"pCodigoEmpresa", "1"}, {"pDataInicial", "01/01/2024"}, {"pDataFinal", "31/12/2024"}});
    int chamadas = 0, acima = 0;
    req.Progress = [&](int atual, int total) {
      ++chamadas;
      if (atual > total) ++acima;
      return false;
    };
    TPrintResult r = PrintReport(req);
    EXPECT_FALSE(r.Log.Pages.empty()) << modulo;
    EXPECT_GT(chamadas, 4096) << modulo;
    EXPECT_EQ(acima, 0) << modulo;
  }
}

// The journal of two companies (company 1 three times company 3's entries,
// 2023 and 2024) reports its progress as one count over the whole run: the
// same total from the first row to the last, and after each row walked the
// share of the run's rows walked so far, company 1's rows filling three
// quarters of the bar, not its first block of rows. The bar drawn from it
// never goes back and follows the rows to within 2 %.
TEST(LinhasDosLivrosDemo, AJournalsBarFollowsTheRowsOfTheWholeRun) {
  TempDir dir;
  const std::string db = dir / "demo.sqlite";
  CopyDemoDatabase(db);
  {
    auto c = OpenConnection(db);
    auto q = c->Query("select sum(case when CODIGOEMPRESA = 1 then 1 else 0 end), "
                      "sum(case when CODIGOEMPRESA = 3 then 1 else 0 end) from LCTOCTB",
                      Variant());
    ASSERT_EQ(q->Fields(0)->AsInteger(), 3 * q->Fields(1)->AsInteger());
  }
  TPrintRequest req = PrintRequest("nRptJournal", db,
                                   {{"pCodigoEmpresa", "1;3"}, {"pDataInicial", "01/01/2023"}, {"pDataFinal", "31/12/2024"}});
  std::vector<std::pair<int, int>> contagens;
  std::vector<double> barra;
  req.Progress = [&](int atual, int total) {
    contagens.emplace_back(atual, total);
    return false;
  };
  req.ProgressoDaExecucao = [&](double fracao) {
    barra.push_back(fracao);
    return false;
  };
  TPrintResult r = PrintReport(req);
  EXPECT_FALSE(r.Log.Pages.empty());
  const std::size_t n = contagens.size();
  ASSERT_GT(n, 4 * 4096u);
  ASSERT_EQ(barra.size(), n);
  int totais = 0;
  double desvio = 0, desvioBarra = 0, voltas = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (contagens[i].second != contagens[0].second) ++totais;
    const double andado = double(i + 1) / double(n);
    desvio = std::max(desvio, std::abs(double(contagens[i].first) / contagens[i].second - andado));
    desvioBarra = std::max(desvioBarra, std::abs(barra[i] - andado));
    if (i > 0 && barra[i] < barra[i - 1]) ++voltas;
  }
  EXPECT_EQ(totais, 0) << "the total changed during the run";
  EXPECT_LE(desvio, 0.02);
  EXPECT_LE(desvioBarra, 0.02);
  EXPECT_EQ(voltas, 0);
  // Company 1's last row: three quarters of the run.
  EXPECT_NEAR(barra[n * 3 / 4 - 1], 0.75, 0.02);
}

}  // namespace
