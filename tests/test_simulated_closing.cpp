// The simulated-closing trial balances (per period and accumulated): the
// closing of the result groups into the profit or loss account, by the
// worked cases and on the demo database (the result checked by plain SQL over
// the entries), the companies left out with their messages, and the printed
// lines handed to the main query.
#include <gtest/gtest.h>

#include <map>

#include "db/demo_generator.h"
#include "host/core/rtl.h"
#include "host/data/connection.h"
#include "reports/common/trial_balances/simulated_closing.h"
#include "tests/test_support.h"

using namespace nrw;
using namespace nrw::balancetes;
using namespace nrwtest;

namespace {

const char* const kPeriodo = "nRptSimulatedClosingTrialBalancePeriod";
const char* const kAcumulado = "nRptSimulatedClosingTrialBalanceAccum";

double Numero(const std::string& t) {
  std::string s;
  bool negativo = false;
  for (char c : t)
    if (c == ',') s += '.';
    else if (c == '(' || c == '-') negativo = true;
    else if (c != '.' && c != ')') s += c;
  return s.empty() ? 0 : (negativo ? -1 : 1) * std::stod(s);
}

}  // namespace

// The closing's worked cases: credit-nature result sums opening 1000,
// movement 200, current 1200; debit-nature 400, 300, 700; a profit account of
// credit nature with nothing of its own.
TEST(SimulatedClosing, WorkedCases) {
  const TSomasResultado s{400, 1000, 300, 200, 700, 1200};
  // Per period: step A sets the opening 600; step B debit 300, credit 200, current 500.
  ASSERT_TRUE(ContaLucroEscolhida(s.AnteriorCredora, s.AnteriorDevedora));
  ASSERT_TRUE(ContaLucroEscolhida(s.AtualCredora, s.AtualDevedora));
  TValoresConta v;
  FecharAnterior(v, -1, s);
  EXPECT_EQ(v.SaldoAnterior, 600);
  EXPECT_EQ(v.SaldoAtual, 600);
  FecharMovimento(v, -1, s, false);
  EXPECT_EQ(v.Debito, 300);
  EXPECT_EQ(v.Credito, 200);
  EXPECT_EQ(v.SaldoAtual, 500);
  // Accumulated: debit 700, credit 1200, opening 0, current 500.
  TValoresConta a;
  FecharMovimento(a, -1, s, true);
  EXPECT_EQ(a.SaldoAnterior, 0);
  EXPECT_EQ(a.Debito, 700);
  EXPECT_EQ(a.Credito, 1200);
  EXPECT_EQ(a.SaldoAtual, 500);
  // Opening result a profit, accumulated a loss: the steps take different accounts.
  const TSomasResultado perda{0, 100, 500, 0, 500, 100};
  EXPECT_TRUE(ContaLucroEscolhida(perda.AnteriorCredora, perda.AnteriorDevedora));
  EXPECT_FALSE(ContaLucroEscolhida(perda.AtualCredora, perda.AtualDevedora));
  EXPECT_TRUE(ContaLucroEscolhida(5, 5));  // zero counts as profit

  // A negative side moves to the other one, by the target's nature.
  struct Caso {
    int Natureza;
    double Debito, Credito;          // the target's own
    double MovDevedora, MovCredora;  // the movement sums
    double DebitoFinal, CreditoFinal;
  };
  const Caso casos[] = {
      {1, 0, 0, 0, -150, 0, 150},     // debit nature, TD 0, TC -150: credit 150, debit kept
      {1, 0, 9, -80, -9, 0, 80},      // debit nature, TC 0, TD -80: debit 0, credit 80
      {-1, 0, 0, 0, -150, 150, 0},    // credit nature, TD 0, TC -150: debit 150, credit 0
      {-1, 0, 9, -80, -9, 80, 9},     // credit nature, TC 0, TD -80: debit 80, credit kept
      {-1, 7, 0, -80, 0, 73, 0},      // credit nature, TC 0, TD -73: debit 73
      {2, 0, 0, 30, 20, 30, 20},      // a nature other than 1 and -1 counts as debit
  };
  for (const Caso& c : casos) {
    TValoresConta x;
    x.Debito = c.Debito;
    x.Credito = c.Credito;
    TSomasResultado m;
    m.MovimentoDevedora = c.MovDevedora;
    m.MovimentoCredora = c.MovCredora;
    FecharMovimento(x, c.Natureza, m, false);
    EXPECT_EQ(x.Debito, c.DebitoFinal) << c.Natureza << " " << c.MovDevedora;
    EXPECT_EQ(x.Credito, c.CreditoFinal) << c.Natureza << " " << c.MovDevedora;
  }
  TValoresConta d;
  TSomasResultado m2;
  m2.MovimentoDevedora = 30;
  m2.MovimentoCredora = 20;
  FecharMovimento(d, 2, m2, false);
  EXPECT_EQ(d.SaldoAtual, 10);  // debit nature: debit less credit

  // A result-group line shows its movement closed: debit nature, debit 500,
  // credit 200, movement 300 -> 0 / 500 / 500 / 0; credit nature the mirror.
  const TValoresConta f = ValoresFechados({0, 500, 200, 300, 300}, 1);
  EXPECT_EQ(f.SaldoAnterior, 0);
  EXPECT_EQ(f.Debito, 500);
  EXPECT_EQ(f.Credito, 500);
  EXPECT_EQ(f.SaldoAtual, 0);
  const TValoresConta g = ValoresFechados({0, 100, 400, 300, 300}, -1);
  EXPECT_EQ(g.Debito, 400);
  EXPECT_EQ(g.Credito, 400);
  EXPECT_EQ(g.SaldoAtual, 0);
  const TValoresConta h = ValoresFechados({0, 400, 100, -300, -300}, -1);
  EXPECT_EQ(h.Debito, 400);
  EXPECT_EQ(h.Credito, 400);
  EXPECT_EQ(h.SaldoAtual, 0);
}

// ---- through the host ------------------------------------------------------------

namespace {

class SimulatedDemo : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    Dir = new TempDir();
    TDemoOptions o;
    o.Entries = 3000;
    GenerateDemoDatabase(*Dir / "demo.sqlite", o);
  }
  static void TearDownTestSuite() { delete Dir; }
  static TempDir* Dir;
};
TempDir* SimulatedDemo::Dir = nullptr;

struct TLinhaImpressa {
  std::string Conta, Tipo, Descr;
  double Anterior, Debito, Credito, Atual;
  std::string Classif;  // the first word of the description
};

std::vector<TLinhaImpressa> LinhasImpressas(const TPrintLog& log) {
  std::vector<TLinhaImpressa> v;
  for (const PrintedSection& s : PrintedSections(log))
    if (s.Number == 10)
      v.push_back({s["EtqContaDIS"], s["EtqTipoDIS"], Trim(s["EdtDescrDIS"]), Numero(s["EtqR5"]), Numero(s["EtqR6"]),
                   Numero(s["EtqR7"]), Numero(s["EtqR8"]), Trim(s["EdtDescrDIS"]).substr(0, Trim(s["EdtDescrDIS"]).find(' '))});
  return v;
}

}  // namespace

// Companies 1 and 3, 2024, level 1: the result groups print a zero current
// balance, group 1 equals group 2, and the profit or loss account carries
// the year's result (summed by SQL from the entries of groups 3 to 5); the
// printed-lines table holds what each line printed. Company 4 has no profit
// or loss account.
TEST_F(SimulatedDemo, ResultClosedIntoTheProfitOrLossAccount) {
  const std::string db = *Dir / "demo.sqlite";
  auto conn = OpenConnection(db);
  for (const char* empresa : {"1", "3"}) {
    SCOPED_TRACE(std::string("empresa ") + empresa);
    const TParams base{{"pCodigoEmpresa", empresa}, {"pDataInicial", "01/01/2024"}, {"pDataFinal", "31/12/2024"},
                       {"pIncluiCodReduz", "1"}, {"pIncluiClassif", "1"}};
    TParams nivel1 = base;
    nivel1.push_back({"pImpNivel", "1"});
    TPrintResult r = PrintModule(kPeriodo, db, nivel1);
    const auto linhas = LinhasImpressas(r.Log);
    std::map<std::string, TLinhaImpressa> grupo;
    for (const auto& l : linhas) grupo[l.Classif] = l;
    ASSERT_GE(linhas.size(), 4u);
    EXPECT_NEAR(grupo["1"].Atual, grupo["2"].Atual, 0.005);
    for (const char* g : {"3", "4"}) {
      EXPECT_EQ(grupo[g].Anterior, 0) << g;
      EXPECT_EQ(grupo[g].Atual, 0) << g;
      EXPECT_NEAR(grupo[g].Debito, grupo[g].Credito, 0.005) << g;
    }
    // The printed lines handed over: one row per line, the amounts printed.
    ASSERT_TRUE(r.Export);
    ASSERT_EQ(r.Export->RecordCount(), int(linhas.size()));
    std::size_t i = 0;
    for (r.Export->First(); !r.Export->Eof(); r.Export->Next(), ++i) {
      EXPECT_EQ(r.Export->FieldByName("CONTACTB")->AsString(), linhas[i].Conta);
      EXPECT_NEAR(r.Export->FieldByName("DEBITO")->AsFloat(), linhas[i].Debito, 0.005);
      EXPECT_NEAR(r.Export->FieldByName("SALDOATUAL")->AsFloat(), linhas[i].Atual, 0.005);
    }

    // The result of 2024 and the profit account's own movement, by SQL.
    const std::string e = empresa;
    auto soma = [&](const std::string& sql) {
      auto q = conn->Query(sql, Variant());
      return q->Fields(0)->AsFloat();
    };
    const double resultado = soma(
        "select coalesce(sum(case when substr(C.CLASSIFCONTA, 1, 1) in ('3','4','5') then L.VALORLCTOCTB else 0 end), 0)"
        " - coalesce(sum(case when substr(D.CLASSIFCONTA, 1, 1) in ('3','4','5') then L.VALORLCTOCTB else 0 end), 0)"
        " from LCTOCTB L join PLANOESPEC D on D.CODIGOEMPRESA = L.CODIGOEMPRESA and D.CONTACTB = L.CONTACTBDEB"
        " join PLANOESPEC C on C.CODIGOEMPRESA = L.CODIGOEMPRESA and C.CONTACTB = L.CONTACTBCRED"
        " where L.CODIGOEMPRESA = " + e + " and L.DATALCTOCTB between '2024-01-01' and '2024-12-31'");
    const std::string alvo = std::to_string(int(soma("select CONTACTB from DEFPLANOESPEC where CODIGOEMPRESA = " + e +
                                                     " and TIPOCONTA = " + (resultado >= 0 ? "1" : "2"))));
    const double proprio = soma("select coalesce(sum(case when CONTACTBCRED = " + alvo +
                                " then VALORLCTOCTB else 0 end), 0) - coalesce(sum(case when CONTACTBDEB = " + alvo +
                                " then VALORLCTOCTB else 0 end), 0) from LCTOCTB where CODIGOEMPRESA = " + e +
                                " and DATALCTOCTB between '2024-01-01' and '2024-12-31'");
    TPrintResult todas = PrintModule(kPeriodo, db, base);
    bool achou = false;
    for (const auto& l : LinhasImpressas(todas.Log))
      if (l.Conta == alvo) {
        achou = true;
        EXPECT_NEAR((l.Credito - l.Debito) - proprio, resultado, 0.005);
      }
    EXPECT_TRUE(achou) << alvo;

    // Accumulated: the result groups keep their balances; group 1 still
    // equals group 2 once the whole result sits in the profit account.
    TPrintResult ac = PrintModule(kAcumulado, db, nivel1);
    std::map<std::string, TLinhaImpressa> ga;
    for (const auto& l : LinhasImpressas(ac.Log)) ga[l.Classif] = l;
    EXPECT_NEAR(ga["1"].Atual, ga["2"].Atual, 0.005);
    EXPECT_NEAR(ga["3"].Atual - ga["4"].Atual - (ga.count("5") ? ga["5"].Atual : 0), resultado, 0.005);
    ASSERT_TRUE(ac.Export);
    EXPECT_EQ(ac.Export->FieldNames(), (std::vector<std::string>{"CODIGOEMPRESA", "NOMEEMPRESA"}));
  }
  TPrintResult r4 = PrintModule(kPeriodo, db,
                                {{"pCodigoEmpresa", "4"}, {"pDataInicial", "01/01/2024"}, {"pDataFinal", "31/12/2024"}});
  ASSERT_EQ(r4.Log.Messages.size(), 1u);
  EXPECT_EQ(r4.Log.Messages[0].Kind, 0);
  EXPECT_EQ(r4.Log.Messages[0].Text,
            "Empresa: 0004 Construtora Horizonte Ltda - Falta definição das contas Balancete Simulado Lucro e Prejuízo!");
  EXPECT_TRUE(LinhasImpressas(r4.Log).empty());
}

// A company whose chart configuration names no result group is left out
// with its message; the next company prints.
TEST(SimulatedClosingFixture, CompanyWithoutResultGroups) {
  FixtureDb db({R"SQL(
insert into EMPRESA (CODIGOEMPRESA, NOMEEMPRESA) values (1, 'Alfa Indústria Ltda'), (2, 'Beta Comércio S.A.');
insert into ESTAB (CODIGOEMPRESA, CODIGOESTAB, INSCRFEDERAL, TIPOINSCR, SIGLAESTADO) values
  (1, 1, '11222333000181', 2, 'SP'), (2, 1, '12345678000195', 2, 'AL');
insert into CFGPLANOESPEC (CODIGOEMPRESA, TIPOGRUPO1, TIPOGRUPO2, TIPOGRUPO3, NATURGRUPO1, NATURGRUPO2, NATURGRUPO3)
  values (1, 1, 2, 2, 1, -1, -1), (2, 1, 2, 3, 1, -1, -1);
insert into PLANOESPEC (CODIGOEMPRESA, CONTACTB, CLASSIFCONTA, DESCRCONTA, TIPOCONTA, NATURSALDO, SITUACAOCONTA) values
  (1, 1, '1', 'ATIVO', 1, 1, 1), (1, 11, '1.1', 'Caixa', 2, 1, 1), (1, 2, '2', 'PASSIVO', 1, -1, 1),
  (1, 21, '2.1', 'Lucros', 2, -1, 1), (1, 22, '2.2', 'Prejuízos', 2, -1, 1), (1, 3, '3', 'RECEITAS', 1, -1, 1),
  (1, 31, '3.1', 'Vendas', 2, -1, 1),
  (2, 1, '1', 'ATIVO', 1, 1, 1), (2, 11, '1.1', 'Caixa', 2, 1, 1), (2, 2, '2', 'PASSIVO', 1, -1, 1),
  (2, 21, '2.1', 'Lucros', 2, -1, 1), (2, 22, '2.2', 'Prejuízos', 2, -1, 1), (2, 3, '3', 'RECEITAS', 1, -1, 1),
  (2, 31, '3.1', 'Vendas', 2, -1, 1);
insert into DEFPLANOESPEC (CODIGOEMPRESA, TIPOCONTA, CONTACTB) values (1, 1, 21), (1, 2, 22), (2, 1, 21), (2, 2, 22);
insert into LCTOCTB (CODIGOEMPRESA, CHAVELCTOCTB, CODIGOESTAB, DATALCTOCTB, CONTACTBDEB, CONTACTBCRED, VALORLCTOCTB) values
  (1, 1, 1, '2024-01-05', 11, 31, 100), (2, 1, 1, '2024-01-05', 11, 31, 80);
)SQL"});
  TPrintResult r = db.Print(kPeriodo, {{"pCodigoEmpresa", "0"}, {"pDataInicial", "01/01/2024"},
                                       {"pDataFinal", "31/01/2024"}, {"pTotalEmBaixo", "1"}});
  ASSERT_EQ(r.Log.Messages.size(), 1u);
  EXPECT_EQ(r.Log.Messages[0].Kind, 0);
  EXPECT_EQ(r.Log.Messages[0].Text, "Empresa: 0001 Alfa Indústria Ltda - Não há grupos de resultado configurados no "
                                    "plano de contas: encerramento não simulado.");
  std::vector<std::string> v;
  for (const auto& l : LinhasImpressas(r.Log))
    v.push_back(l.Descr + " " + FormatFloat("0.00", l.Debito) + " " + FormatFloat("0.00", l.Credito) + " " +
                FormatFloat("0.00", l.Atual));
  EXPECT_EQ(v, (std::vector<std::string>{"ATIVO 0,00 0,00 0,00", "Caixa 80,00 0,00 80,00", "*** Total ATIVO 80,00 0,00 80,00",
                                         "PASSIVO 0,00 0,00 0,00", "Lucros 0,00 80,00 80,00",
                                         "*** Total PASSIVO 0,00 80,00 80,00", "RECEITAS 0,00 0,00 0,00",
                                         "Vendas 80,00 80,00 0,00", "*** Total RECEITAS 80,00 80,00 0,00"}));
  // The printed-lines table: a heading holds no amounts, a total its own.
  ASSERT_TRUE(r.Export);
  ASSERT_EQ(r.Export->RecordCount(), 9);
  r.Export->SetRecNo(9);
  EXPECT_EQ(r.Export->FieldByName("CLASSIFCONTA")->AsString(), "3");
  EXPECT_EQ(r.Export->FieldByName("DEBITO")->AsFloat(), 80);
}
