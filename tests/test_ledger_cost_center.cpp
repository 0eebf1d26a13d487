// The ledger by cost centre (Razão Gerencial) printed through the host, on
// the hand-checked management fixture (tests/fixture_gerencial.h), on a
// caller's rows and on the demo ledger: closing balances in both
// directions, the balance levels, totals, a balance turning to the other
// side, the export table, the caller's rows of two companies, cancel,
// wrapping, continued headings, the layout guard, PostgreSQL.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "db/demo_generator.h"
#include "host/app/runner.h"
#include "host/core/dataset.h"
#include "host/core/rtl.h"
#include "host/output/fontmetrics.h"
#include "tests/cost_center_books.h"
#include "tests/fixture_gerencial.h"
#include "tests/test_support.h"

using namespace nrw;
using namespace nrwtest;

namespace {

// Closing lines ("Saldo Atual..." of a sub-group, "Saldo Atual da Conta..."
// or "Saldo Atual do Centro de Custo..." of a group).
bool SaldoAtual(const TLinha& l) { return l.Secao == 13 && l["R12A"].rfind("Saldo Atual", 0) == 0; }

// Closing lines as "date|balance".
std::vector<std::string> SaldosAtuais(const std::vector<TLinha>& v) {
  std::vector<std::string> out;
  for (const TLinha& l : v)
    if (SaldoAtual(l)) out.push_back(l["R11A"] + "|" + l["R14A"]);
  return out;
}

int Contar(const std::vector<TLinha>& v, int secao, const std::string& campo, const std::string& texto) {
  int n = 0;
  for (const TLinha& l : v)
    if (l.Secao == secao && l[campo] == texto) ++n;
  return n;
}

double Numero(const std::string& s) {
  std::string t;
  for (char c : s)
    if (c != '.') t += c == ',' ? '.' : c;
  return t.empty() ? 0 : std::stod(t);
}

class LedgerCostCenter : public LivroGerFixture {
protected:
  TPrintResult Print(TParams extra, int cancelAt = 0) {
    return ImprimirLivro("nRptLedgerCostCenter", "01/02/2024", "29/02/2024", std::move(extra), cancelAt);
  }
};

// Each sub-group closes with the management balance of its account and
// centre at the period's end, each group with the balance of its account or
// centre under a caption of its own; every part once, each entry showing
// the running balance of its own sub-group.
TEST_F(LedgerCostCenter, ClosingBalancesInBothDirections) {
  auto contas = Linhas(Print({{"pTipoMesclarPlano", "2"}}).Log);
  EXPECT_EQ(SaldosAtuais(contas), (std::vector<std::string>{"29/02/2024|450,00C", "29/02/2024|450,00C",
                                                            "29/02/2024|700,00D", "29/02/2024|600,00D",
                                                            "29/02/2024|1.300,00D", "29/02/2024|300,00D",
                                                            "29/02/2024|300,00D"}));
  EXPECT_EQ(Contar(contas, 13, "R12A", "Saldo Atual da Conta..."), 3);
  std::vector<std::string> titulos;
  for (const TLinha& l : contas)
    if (l.Secao == 9) titulos.push_back(l["R8A"]);
  EXPECT_EQ(titulos, (std::vector<std::string>{"Conta: 3101 - 3.1.01   Vendas", "Conta: 4101 - 4.1.01   Salários",
                                               "Conta: 4102 - 4.1.02   Aluguel"}));
  std::multiset<std::string> partes;
  for (const TLinha& l : contas)
    if (l.Secao == 8 && !l["R1A"].empty()) partes.insert(l["R1A"] + " " + l["R6A"] + "/" + l["R13A"] + " " + l["R7A"]);
  EXPECT_EQ(partes, (std::multiset<std::string>{"15/02/2024 50,00/ 450,00C", "20/02/2024 200,00/ 600,00D",
                                                "05/02/2024 300,00/ 300,00D"}));
  EXPECT_EQ(Contar(contas, 18, "Etiqueta9", "Histórico"), 1);

  auto centros = Linhas(Print({{"pTipoMesclarPlano", "1"}}).Log);
  EXPECT_EQ(SaldosAtuais(centros), (std::vector<std::string>{"29/02/2024|700,00D", "29/02/2024|300,00D",
                                                             "29/02/2024|1.000,00D", "29/02/2024|600,00D",
                                                             "29/02/2024|600,00D", "29/02/2024|450,00C",
                                                             "29/02/2024|450,00C"}));
  EXPECT_EQ(Contar(centros, 13, "R12A", "Saldo Atual do Centro de Custo..."), 3);
  EXPECT_EQ(Contar(centros, 9, "R8A", "Centro de Custo: 2 - 1.01   Financeiro"), 1);
  EXPECT_EQ(Contar(centros, 22, "SubGrupo", "Conta: 4102 - 4.1.02   Aluguel"), 1);
}

// "pListarSaldo": which levels print their balance lines at heading
// changes; at the end of the rows both closing lines print.
TEST_F(LedgerCostCenter, BalanceLevels) {
  struct Caso {
    const char* Nivel;
    int Anteriores, Atuais;
  } casos[] = {{"0", 0, 2}, {"1", 4, 5}, {"2", 3, 4}, {"3", 7, 7}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.Nivel);
    auto v = Linhas(Print({{"pListarSaldo", c.Nivel}}).Log);
    EXPECT_EQ(Contar(v, 13, "R12A", "Saldo Anterior..."), c.Anteriores);
    EXPECT_EQ(int(SaldosAtuais(v).size()), c.Atuais);
  }
  // A single level leaves the debit column of the group lines empty.
  auto v = Linhas(Print({{"pListarSaldo", "2"}}).Log);
  for (const TLinha& l : v)
    if (l.Secao == 13 && l["R12A"] == "Saldo Anterior...") {
      EXPECT_EQ(l["R15A"], "") << l["R14A"];
    }
}

// Totals per sub-group or per day add up to the parts.
TEST_F(LedgerCostCenter, Totals) {
  for (const char* tipo : {"1", "2"}) {
    SCOPED_TRACE(tipo);
    auto v = Linhas(Print({{"pTotalDebCred", tipo}}).Log);
    double deb = 0, cred = 0;
    int cheias = 0;
    const std::string legenda = std::string(tipo) == "1" ? "***Total do Centro de Custo:" : "***Total do Dia:";
    for (const TLinha& l : v)
      if (l.Secao == 11) {
        EXPECT_EQ(l["R21"], legenda);
        deb += Numero(l["R10A"]);
        cred += Numero(l["R22"]);
        if (!l["R10A"].empty()) ++cheias;
      }
    EXPECT_DOUBLE_EQ(deb, 550);
    EXPECT_DOUBLE_EQ(cred, 0);
    EXPECT_EQ(cheias, 3);
  }
}

// A credit balance that a debit turns into a debit one shows on the debit side.
TEST_F(LedgerCostCenter, BalanceTurningToTheOtherSide) {
  auto v = Linhas(Print({{"pDataInicial", "01/03/2024"}, {"pDataFinal", "31/03/2024"}}).Log);
  bool entrada = false;
  for (const TLinha& l : v) {
    if (l.Secao == 8 && l["R1A"] == "10/03/2024") {
      EXPECT_EQ(l["R6A"], "600,00");
      EXPECT_EQ(l["R7A"], "150,00D");
      entrada = true;
    }
  }
  EXPECT_TRUE(entrada);
  int atuais = 0;
  for (const TLinha& l : v)
    if (SaldoAtual(l) && l["R14A"] == "150,00D") {
      EXPECT_EQ(l["R15A"], "150,00");
      EXPECT_EQ(l["R16"], "");
      ++atuais;
    }
  EXPECT_EQ(atuais, 2);  // the centre and the account
}

// One export row per printed entry and balance line, with the texts printed.
TEST_F(LedgerCostCenter, ExportRowsFollowThePrintedLines) {
  TPrintResult r = Print({});
  auto v = Linhas(r.Log);
  int impressas = 0;
  for (const TLinha& l : v)
    if ((l.Secao == 8 && !l["R1A"].empty()) || (l.Secao == 13 && l["R11A"] != "")) ++impressas;
  ASSERT_TRUE(r.Export);
  EXPECT_EQ(r.Export->RecordCount(), impressas);
  std::vector<std::string> campos;
  for (int i = 0; i < r.Export->FieldCount(); ++i) campos.push_back(r.Export->Fields(i)->FieldName());
  EXPECT_EQ(campos, (std::vector<std::string>{"CODIGOEMPRESA", "CONTACTB", "ClassifConta", "CODIOGOCENTROCUSTO",
                                              "ClassifCentroCusto", "DATA", "CodigoEstab", "HISTORICO", "DEBITO",
                                              "CREDITO", "SALDO", "TIPO"}));
  std::vector<std::string> linhas;
  for (r.Export->First(); !r.Export->Eof(); r.Export->Next()) {
    auto f = [&](const char* n) { return r.Export->FieldByName(n)->AsString(); };
    linhas.push_back(f("CONTACTB") + "|" + f("CODIOGOCENTROCUSTO") + "|" + f("DATA") + "|" + f("HISTORICO") + "|" +
                     f("DEBITO") + "|" + f("CREDITO") + "|" + f("SALDO") + "|" + f("TIPO") + "|" + f("CodigoEstab"));
  }
  const std::set<std::string> todas(linhas.begin(), linhas.end());
  EXPECT_TRUE(todas.count("3101|5|15/02/2024|Venda devolução NF 1|50,00|0,00|450,00|C|2")) << linhas[4];
  EXPECT_TRUE(todas.count("4101||29/02/2024|Saldo Atual da Conta...|1.300,00|0,00|1.300,00|D|"));
  EXPECT_TRUE(todas.count("4101|3|29/02/2024|Saldo Atual...|600,00|0,00|600,00|D|"));
  // An entry's row: the running balance of its centre, with that balance's side.
  EXPECT_TRUE(todas.count("4101|3|20/02/2024|Folha complemento|200,00|0,00|600,00|D|2")) << [&] {
    std::string l;
    for (const std::string& x : linhas) l += x + "\n";
    return l;
  }();
  EXPECT_TRUE(todas.count("4101||31/01/2024|Saldo Anterior...|1.100,00|0,00|1.100,00D|D|") ||
              todas.count("4101||31/01/2024|Saldo Anterior...|1.100,00|0,00|1.100,00|D|"));
  // Centres first: the centre columns come first, the account as a number.
  TPrintResult c = Print({{"pTipoMesclarPlano", "1"}});
  EXPECT_EQ(c.Export->Fields(1)->FieldName(), "CODIOGOCENTROCUSTO");
  EXPECT_EQ(c.Export->Fields(3)->FieldName(), "CONTACTB");
  EXPECT_EQ(c.Export->Fields(3)->DataType(), ftFloat);
}

// Every company begins on a page of its own; a cancel ends only the
// company being printed.
TEST_F(LedgerCostCenter, CompaniesPagesAndCancel) {
  TPrintResult r = Print({{"pCodigoEmpresa", "20;22"}});
  std::map<int, std::set<std::string>> empresasPorPagina;
  for (const TPrintPage& p : r.Log.Pages)
    for (const TPrintSection& s : p.Sections)
      if (s.Number == 1) empresasPorPagina[p.Index].insert(Text(s, "EtqEmpresa"));
  ASSERT_EQ(empresasPorPagina.size(), 2u);
  EXPECT_NE(*empresasPorPagina.begin()->second.begin(), *empresasPorPagina.rbegin()->second.begin());
  // Cancel on the third row of company 20 (after the provider's three
  // steps): its rows stop there, without closing lines, and the run ends
  // well; the host keeps answering cancel, so company 22's provider stops too.
  TPrintResult c = Print({{"pCodigoEmpresa", "20;22"}}, 6);
  auto v = Linhas(c.Log);
  EXPECT_TRUE(c.Log.Cancelled);
  EXPECT_EQ(Contar(v, 9, "R8A", "Conta: 3101 - 3.1.01   Vendas"), 1);
  EXPECT_EQ(Contar(v, 13, "R12A", "Saldo Atual..."), 0);
  EXPECT_EQ(Contar(v, 8, "R1A", "15/02/2024"), 0);
}

// The caller's rows: each company prints its own; rows without the company
// column with two companies stop with a message.
TEST_F(LedgerCostCenter, CallerRowsOfTwoCompanies) {
  TnClientDataSet ds;
  CriarTabelaRazaoGer(ds, true);
  auto linha = [&](int emp, const Variant& data, const std::string& seq, const std::string& hist, double v, int natur,
                   const Variant& ordem, const std::string& saldo, bool comCentro) {
    ds.Append();
    ds.FieldByName("CODIGOEMPRESA")->SetAsInteger(emp);
    ds.FieldByName("Data")->SetValue(data);
    ds.FieldByName("Sequencia")->SetAsString(seq);
    ds.FieldByName("Historico")->SetAsString(hist);
    ds.FieldByName("ValorLctoCtb")->SetAsFloat(v);
    ds.FieldByName("ValorLctoGer")->SetAsFloat(v);
    ds.FieldByName("ContaCtb")->SetAsInteger(4101);
    ds.FieldByName("ClassifConta")->SetAsString("4.1.01");
    ds.FieldByName("DescrConta")->SetAsString("Salários");
    if (comCentro) {
      ds.FieldByName("CodigoCentroCusto")->SetAsInteger(2);
      ds.FieldByName("ClassifCentroCusto")->SetAsString("1.01");
      ds.FieldByName("DescrCentroCusto")->SetAsString("Financeiro");
    }
    ds.FieldByName("NaturezaLctoGer")->SetAsInteger(natur);
    ds.FieldByName("Ordem")->SetValue(ordem);
    ds.FieldByName("Saldo")->SetAsString(saldo);
    ds.Post();
  };
  for (int emp : {20, 22}) {
    const double v = emp == 20 ? 10 : 20;
    linha(emp, Variant(), "", "Conta: 4101 - 4.1.01   Salários", 0, 1, Variant(1), "", false);
    linha(emp, Variant::Date(EncodeDate(2024, 1, 31)), "", "Saldo anterior", 0, 1, Variant(3), "0,00D", false);
    linha(emp, Variant(), "", "Centro de Custo: 2 - 1.01   Financeiro", 0, 1, Variant(2), "", true);
    linha(emp, Variant::Date(EncodeDate(2024, 1, 31)), "", "Saldo anterior", 0, 1, Variant(3), "0,00D", true);
    linha(emp, Variant::Date(EncodeDate(2024, 2, 10)), "7", "Folha", v, 1, Variant(), FormatFloat("0.00", v) + "D", true);
  }
  TPrintResult r = Print({{"pCodigoEmpresa", "20;22"}, {"pClientRefer", ds.HandleText()}});
  std::map<int, double> porEmpresa;
  for (r.Export->First(); !r.Export->Eof(); r.Export->Next())
    if (r.Export->FieldByName("HISTORICO")->AsString() == "Folha")
      porEmpresa[r.Export->FieldByName("CODIGOEMPRESA")->AsInteger()] += Numero(r.Export->FieldByName("DEBITO")->AsString());
  EXPECT_EQ(porEmpresa, (std::map<int, double>{{20, 10}, {22, 20}}));
  EXPECT_FALSE(ds.Filtered());
  // Without the company column, two companies are refused.
  TnClientDataSet semEmpresa;
  semEmpresa.FieldDefs().Add("Data", ftDate);
  semEmpresa.CreateDataSet();
  try {
    Print({{"pCodigoEmpresa", "20;22"}, {"pClientRefer", semEmpresa.HandleText()}});
    ADD_FAILURE() << "no error";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("não têm a coluna CODIGOEMPRESA"), std::string::npos) << e.what();
  }
  try {
    Print({{"pClientRefer", "2147480000"}});
    ADD_FAILURE() << "no error";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("pClientRefer"), std::string::npos) << e.what();
  }
}

// Histories: one of 50 characters on one line, longer ones broken between
// words on lines of their own, in both layouts; a page that begins inside a
// group and sub-group repeats both headings, "(continuação)".
TEST_F(LedgerCostCenter, WrappingAndContinuedHeading) {
  TnClientDataSet ds;
  CriarTabelaRazaoGer(ds, false, 400);
  const std::string h50(50, 'x');
  const std::string longa =
      "Pagamento da folha de salários do mês de fevereiro conforme relatório do departamento pessoal e recibos anexos "
      "ao lote";
  auto linha = [&](const Variant& data, const std::string& seq, const std::string& hist, double v, const Variant& ordem,
                   const std::string& saldo) {
    ds.Append();
    ds.FieldByName("Data")->SetValue(data);
    ds.FieldByName("Sequencia")->SetAsString(seq);
    ds.FieldByName("Historico")->SetAsString(hist);
    ds.FieldByName("ValorLctoGer")->SetAsFloat(v);
    ds.FieldByName("ValorLctoCtb")->SetAsFloat(v);
    ds.FieldByName("ContaCtb")->SetAsInteger(4101);
    ds.FieldByName("ClassifConta")->SetAsString("4.1.01");
    ds.FieldByName("DescrConta")->SetAsString("Salários");
    ds.FieldByName("CodigoCentroCusto")->SetAsInteger(2);
    ds.FieldByName("ClassifCentroCusto")->SetAsString("1.01");
    ds.FieldByName("DescrCentroCusto")->SetAsString("Financeiro");
    ds.FieldByName("NaturezaLctoGer")->SetAsInteger(1);
    ds.FieldByName("Ordem")->SetValue(ordem);
    ds.FieldByName("Saldo")->SetAsString(saldo);
    ds.Post();
  };
  linha(Variant(), "", "Conta: 4101 - 4.1.01   Salários", 0, Variant(1), "");
  linha(Variant::Date(EncodeDate(2024, 1, 31)), "", "Saldo anterior", 0, Variant(3), "0,00D");
  linha(Variant(), "", "Centro de Custo: 2 - 1.01   Financeiro", 0, Variant(2), "");
  linha(Variant::Date(EncodeDate(2024, 1, 31)), "", "Saldo anterior", 0, Variant(3), "0,00D");
  linha(Variant::Date(EncodeDate(2024, 2, 1)), "1", h50, 1, Variant(), "1,00D");
  linha(Variant::Date(EncodeDate(2024, 2, 1)), "2", longa, 1, Variant(), "2,00D");
  for (int i = 3; i <= 90; ++i)
    linha(Variant::Date(EncodeDate(2024, 2, 2)), std::to_string(i), "Lançamento " + std::to_string(i), 1, Variant(),
          FormatFloat("0.00", i) + "D");
  for (const char* grafico : {"0", "1"}) {
    SCOPED_TRACE(grafico);
    TPrintResult r = Print({{"pClientRefer", ds.HandleText()}, {"pGrafico", grafico}, {"pChaveLcto", "1"}});
    auto v = Linhas(r.Log);
    std::vector<std::string> historias;
    bool naLonga = false;
    std::string junta;
    for (const TLinha& l : v) {
      if (l.Secao != 8) continue;
      if (l["R3A"] == "2") naLonga = true;
      else if (!l["R3A"].empty()) naLonga = false;
      if (l["R3A"] == "1") {
        EXPECT_EQ(l["Memorando1"], h50);
      }
      if (naLonga) {
        junta += (junta.empty() ? "" : " ") + l["Memorando1"];
        if (l["R3A"].empty()) {
          EXPECT_EQ(l["R1A"], "");
          EXPECT_EQ(l["R6A"], "");
        }
      }
    }
    EXPECT_EQ(junta, longa);
    // Page 2 begins with the group's and the sub-group's headings, each continued.
    ASSERT_GE(r.Log.Pages.size(), 2u);
    std::vector<std::string> titulos;
    for (const TLinha& l : v)
      if (l.Pagina == r.Log.Pages[1].Index && (l.Secao == 9 || l.Secao == 22))
        titulos.push_back(l.Secao == 9 ? l["R8A"] : l["SubGrupo"]);
    EXPECT_EQ(titulos, (std::vector<std::string>{"Conta: 4101 - 4.1.01   Salários (continuação)",
                                                 "Centro de Custo: 2 - 1.01   Financeiro (continuação)"}));
  }
}

// ---- layout guard and PostgreSQL --------------------------------------------------

// Long names everywhere: the longest descriptions, nicknames and classifications.
const char* kNomesLongos = R"SQL(
update EMPRESA set NOMEEMPRESA = 'Companhia Brasileira de Distribuição e Comércio de Produtos Alimentícios Ltda'
  where CODIGOEMPRESA = 20;
update PLANOESPEC set DESCRCONTA = 'Despesas com salários, ordenados, gratificações, férias e décimo terceiro do pessoal'
  where CODIGOEMPRESA = 20 and CONTACTB = 4101;
update CENTROCUSTO set DESCRCENTROCUSTO = 'Departamento financeiro, contas a pagar e tesouraria central'
  where CODIGOEMPRESA = 20 and CODIGOCENTROCUSTO = 2;
update ESTAB set APELIDOESTAB = 'FILIALNORT' where CODIGOEMPRESA = 20;
update LCTOCTB set COMPLHIST = 'complemento muito longo do histórico do lançamento para ocupar mais de uma linha inteira da coluna de históricos'
  where CODIGOEMPRESA = 20;
)SQL";

void ConferirLayout(const TPrintLog& log) { ConferirLayoutLivroGer(log, 17); }

TEST(LedgerCostCenterLayout, TextsStayInTheirBoxes) {
  FixtureDb longos({kFixtureGer, kNomesLongos});
  TempDir dir;
  TDemoOptions o;
  o.Companies = 1;
  o.Entries = 1500;
  o.Seed = 3;
  GenerateDemoDatabase(dir / "demo.sqlite", o);
  for (const char* mescla : {"1", "2"})
    for (const char* grafico : {"0", "1"})
      for (const char* colunas : {"0", "1"}) {
        SCOPED_TRACE(std::string("mescla ") + mescla + " grafico " + grafico + " colunas " + colunas);
        TParams p = {{"pTipoMesclarPlano", mescla}, {"pGrafico", grafico}, {"pContaFilial", colunas},
                     {"pChaveLcto", colunas}, {"pTotalDebCred", "1"}};
        TParams f = p;
        f.push_back({"pCodigoEmpresa", "20"});
        f.push_back({"pDataInicial", "01/01/2024"});
        f.push_back({"pDataFinal", "31/03/2024"});
        ConferirLayout(longos.Print("nRptLedgerCostCenter", f).Log);
        TParams d = p;
        d.push_back({"pCodigoEmpresa", "1"});
        d.push_back({"pDataInicial", "01/03/2024"});
        d.push_back({"pDataFinal", "31/03/2024"});
        TPrintResult r = PrintModule("nRptLedgerCostCenter", dir / "demo.sqlite", d);
        EXPECT_GT(r.Log.Pages.size(), 0u);
        ConferirLayout(r.Log);
      }
}

// The same book from PostgreSQL.
TEST(LedgerCostCenterPostgres, PrintsAsSqlite) {
  if (!PgSchema::Available()) GTEST_SKIP() << "NRW_TEST_PG not set";
  PgSchema pg("nrwrazger");
  {
    auto conn = OpenConnection(pg.Uri());
    CreateSchema(*conn);
    conn->ExecuteScript(kFixtureGer);
  }
  FixtureDb lite({kFixtureGer});
  for (const char* mescla : {"1", "2"}) {
    TParams p = {{"pCodigoEmpresa", "20"}, {"pDataInicial", "01/01/2024"}, {"pDataFinal", "31/03/2024"},
                 {"pTipoMesclarPlano", mescla}, {"pTotalDebCred", "2"}};
    auto a = Linhas(PrintModule("nRptLedgerCostCenter", pg.Uri(), p).Log);
    auto b = Linhas(lite.Print("nRptLedgerCostCenter", p).Log);
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
      EXPECT_EQ(a[i].Secao, b[i].Secao);
      EXPECT_EQ(a[i].T, b[i].T) << i;
    }
  }
}

}  // namespace
