// The management trial balances printed through the host: by cost centre
// and chart (centre headings with their totals, synthetic accounts summed
// from the analytic ones, natures of account and centre groups, restricted
// chart, page per centre and per account group), by account and cost centre
// and by cost centre and account (both layouts, percentages, wrapped
// descriptions, printed-lines rows, page ends between companies). Figures
// are checked against plain SQL over the fixture's parts.
#include <gtest/gtest.h>
#include <algorithm>
#include <map>
#include <set>

#include "host/core/rtl.h"
#include "host/output/fontmetrics.h"
#include "db/demo_generator.h"
#include "host/data/connection.h"
#include "reports/common/trial_balances/mgmt.h"
#include "tests/definition_boxes.h"
#include "tests/fixture_gerencial.h"
#include "tests/test_support.h"
#include "tests/widest_amounts_fixture.h"

using namespace nrw;
using namespace nrwtest;

namespace {

const char* const kCentroPlano = "nRptTrialBalanceCostCenterChartMgmt";
const char* const kContaCentro = "nRptTrialBalanceAccountCostCenterMgmt";
const char* const kCentroConta = "nRptTrialBalanceCostCenterAccountMgmt";

// A printed line's amount columns (each its figure and its closing bracket,
// left to right) against the module's definition, read from its JSON: the
// last bracket ends where the definition's does, each bracket follows its
// figure and each figure the bracket before it by the definition's gaps,
// and the figures are all of one width, no wider than the definition's
// boxes (which hold the widest amount the ledger stores). Returns that
// width (-1 when an object is missing).
int ConferirColunasGer(const TReportDefinition& def, const std::map<std::string, const TPrintObject*>& linha,
                       const std::vector<std::pair<std::string, std::string>>& colunas) {
  int largura = -1;
  const TPrintObject* anterior = nullptr;  // the previous column's bracket
  TCaixaDefinida anteriorDefinido;
  for (const auto& [nome, nomeParentese] : colunas) {
    SCOPED_TRACE(nome);
    const auto v = linha.find(nome), p = linha.find(nomeParentese);
    const TCaixaDefinida dv = CaixaDefinida(def, nome), dp = CaixaDefinida(def, nomeParentese);
    if (v == linha.end() || p == linha.end() || dv.Left < 0 || dp.Left < 0) {
      ADD_FAILURE() << "sem " << nome << " ou " << nomeParentese;
      return -1;
    }
    const TPrintObject &valor = *v->second, &parentese = *p->second;
    EXPECT_EQ(parentese.Left - (valor.Left + valor.Width), dp.Left - dv.Right());
    EXPECT_EQ(parentese.Width, dp.Width);
    if (anterior) {
      EXPECT_EQ(valor.Left - (anterior->Left + anterior->Width), dv.Left - anteriorDefinido.Right());
    }
    if (largura < 0) largura = valor.Width;
    EXPECT_EQ(valor.Width, largura);
    EXPECT_LE(valor.Width, dv.Width);
    anterior = &parentese;
    anteriorDefinido = dp;
  }
  EXPECT_EQ(anterior->Left + anterior->Width, anteriorDefinido.Right());
  return largura;
}

// Company 21: the chart under cost-centre control is restricted to the
// synthetic accounts 3.1 and 4 listed in PLESPECCENCUS (3 itself is not
// under it); 5.1.01 is listed but lies outside. Centre groups: 1 of credit
// nature, 10 with no nature in the configuration.
//   centre 2 "1.01": 3.1.01.001 D 100, 3.1.01.002 D 50, 4.1.01 D 30, C 12, 5.1.01 D 7
//   centre 4 "10.2": 4.1.01 D 20
const char* const kFixture21 = R"SQL(
insert into EMPRESA (CODIGOEMPRESA, NOMEEMPRESA) values (21, 'Restrita Ltda');
insert into ESTAB (CODIGOEMPRESA, CODIGOESTAB, NOMEESTAB, APELIDOESTAB, INSCRFEDERAL, TIPOINSCR, SIGLAESTADO) values
  (21, 1, 'Matriz', 'MATRIZ', '11222333000181', 2, 'SP');
insert into CFGPLANOESPEC (CODIGOEMPRESA, NATURGRUPO1, NATURGRUPO3, NATURGRUPO4, NATURGRUPO5) values (21, 1, -1, 1, 1);
insert into PLANOESPEC (CODIGOEMPRESA, CONTACTB, CLASSIFCONTA, DESCRCONTA, TIPOCONTA, NATURSALDO) values
  (21, 1101, '1.1.01', 'Caixa', 2, 1),
  (21, 3, '3', 'RECEITAS', 1, -1), (21, 31, '3.1', 'RECEITAS OPERACIONAIS', 1, -1), (21, 311, '3.1.01', 'VENDAS', 1, -1),
  (21, 3111, '3.1.01.001', 'Vendas à vista', 2, -1), (21, 3112, '3.1.01.002', 'Vendas a prazo', 2, -1),
  (21, 4, '4', 'DESPESAS', 1, 1), (21, 41, '4.1', 'DESPESAS GERAIS', 1, 1), (21, 4101, '4.1.01', 'Energia', 2, 1),
  (21, 5101, '5.1.01', 'Outras', 2, 1);
insert into PLESPECCENCUS (CODIGOEMPRESA, CONTACTB) values (21, 31), (21, 4), (21, 3111), (21, 3112), (21, 4101), (21, 5101);
insert into CENTROCUSTO (CODIGOEMPRESA, CODIGOCENTROCUSTO, CLASSIFCENTROCUSTO, DESCRCENTROCUSTO, TIPOCENTROCUSTO, NATUREZA) values
  (21, 1, '1', 'Administração', 1, -1), (21, 2, '1.01', 'Financeiro', 2, -1),
  (21, 3, '10', 'Projetos', 1, 1), (21, 4, '10.2', 'Projeto Sul', 2, 1);
insert into CFGCENTROCUSTO (CODIGOEMPRESA, NATURGRUPO1) values (21, -1);
insert into LCTOCTB (CODIGOEMPRESA, CHAVELCTOCTB, CODIGOESTAB, DATALCTOCTB, CONTACTBDEB, CONTACTBCRED, VALORLCTOCTB) values
  (21, 1, 1, '2024-01-05', 3111, 1101, 100), (21, 2, 1, '2024-01-06', 3112, 1101, 50),
  (21, 3, 1, '2024-01-07', 4101, 1101, 50), (21, 4, 1, '2024-01-08', 5101, 1101, 7),
  (21, 5, 1, '2024-01-09', 1101, 4101, 12);
insert into LCTOGER (CODIGOEMPRESA, CHAVELCTOCTB, SEQLCTOGER, DATALCTOCTB, CODIGOCENTROCUSTO, CONTACTB, NATURLCTOCTB,
  VALORLCTOGER) values
  (21, 1, 1, '2024-01-05', 2, 3111, 1, 100), (21, 2, 1, '2024-01-06', 2, 3112, 1, 50),
  (21, 3, 1, '2024-01-07', 2, 4101, 1, 30), (21, 3, 2, '2024-01-07', 4, 4101, 1, 20),
  (21, 4, 1, '2024-01-08', 2, 5101, 1, 7), (21, 5, 1, '2024-01-09', 2, 4101, -1, 12);
)SQL";

// Company 19 has nothing to print; it comes first.
const char* const kEmpresaVazia = "insert into EMPRESA (CODIGOEMPRESA, NOMEEMPRESA) values (19, 'Vazia Ltda');";

// "1.234,50" -> 1234.5; "(10,00)" or "(10,00" -> -10; "" -> 0.
double Valor(const std::string& t) {
  std::string s;
  bool negativo = false;
  for (char c : t) {
    if (c == '(' || c == '-') negativo = true;
    else if (c == ',') s += '.';
    else if ((c >= '0' && c <= '9')) s += c;
  }
  return s.empty() ? 0 : (negativo ? -1 : 1) * std::stod(s);
}

TParams Mesclar(TParams base, const TParams& extra) {
  for (const auto& e : extra) {
    auto it = std::find_if(base.begin(), base.end(), [&](const auto& x) { return x.first == e.first; });
    if (it != base.end()) it->second = e.second;
    else base.push_back(e);
  }
  return base;
}

// A text as its words, without the line breaks and blanks a wrapped
// description puts between them.
std::string SemBrancos(const std::string& t) {
  std::string s;
  for (char c : t)
    if (c != ' ' && c != '\n') s += c;
  return s;
}

std::string Mensagens(const TPrintLog& log) {
  std::string s;
  for (const TPrintMessage& m : log.Messages) s += m.Text + "\n";
  return s;
}

class MgmtTrialBalance : public ::testing::Test {
protected:
  static void SetUpTestSuite() { Db = new FixtureDb({kFixtureGer, kFixture21, kCopiaEmpresa22, kEmpresaVazia}); }
  static void TearDownTestSuite() { delete Db; }
  static TPrintResult Print(const char* modulo, TParams extra) {
    return Db->Print(modulo, Mesclar({{"pCodigoEmpresa", "20"}, {"pDataInicial", "01/01/2024"}, {"pDataFinal", "31/03/2024"},
                                      {"pImpSaldoZero", "1"}},
                                     extra));
  }
  // Plain SQL over the fixture's parts: per centre and account, debits and
  // credits of the period and the debit-positive balance up to its end
  // (management opening balances included).
  struct TSoma {
    double Deb = 0, Cred = 0, Saldo = 0;
  };
  static std::map<std::pair<int, int>, TSoma> Partes(int empresa) {
    auto c = OpenConnection(Db->Path);
    std::map<std::pair<int, int>, TSoma> m;
    auto q = c->Query(
        "select CODIGOCENTROCUSTO, CONTACTB, sum(case when NATURLCTOCTB = 1 and DATALCTOCTB >= '2024-01-01' then VALORLCTOGER else 0 end), "
        "sum(case when NATURLCTOCTB = -1 and DATALCTOCTB >= '2024-01-01' then VALORLCTOGER else 0 end), "
        "sum(VALORLCTOGER * NATURLCTOCTB) from LCTOGER where CODIGOEMPRESA = " + std::to_string(empresa) +
        " and DATALCTOCTB <= '2024-03-31' group by CODIGOCENTROCUSTO, CONTACTB", Variant());
    for (q->First(); !q->Eof(); q->Next())
      m[{q->Fields(0)->AsInteger(), q->Fields(1)->AsInteger()}] = {q->Fields(2)->AsFloat(), q->Fields(3)->AsFloat(),
                                                                  q->Fields(4)->AsFloat()};
    auto s = c->Query("select CODIGOCENTROCUSTO, CONTACTB, sum(VALORSALDOGER * NATURSALDOGER) from SALDOIMPLANTADOGER "
                      "where CODIGOEMPRESA = " + std::to_string(empresa) + " group by CODIGOCENTROCUSTO, CONTACTB", Variant());
    for (s->First(); !s->Eof(); s->Next()) m[{s->Fields(0)->AsInteger(), s->Fields(1)->AsInteger()}].Saldo += s->Fields(2)->AsFloat();
    return m;
  }
  static FixtureDb* Db;
};
FixtureDb* MgmtTrialBalance::Db = nullptr;

// The printed-lines rows of the chart by centre, per centre.
struct TLinhaExp {
  int Centro;
  int Conta;
  std::string Classif;
  double Ant, Deb, Cred, Atual;
};
std::vector<TLinhaExp> Exportadas(TnClientDataSet* e) {
  std::vector<TLinhaExp> v;
  for (e->First(); !e->Eof(); e->Next())
    v.push_back({e->FieldByName("CENTROCUSTO")->AsInteger(), e->FieldByName("CONTACTB")->AsInteger(),
                 e->FieldByName("CLASSIFCONTA")->AsString(), e->FieldByName("SALDOANTERIOR")->AsFloat(),
                 e->FieldByName("DEBITO")->AsFloat(), e->FieldByName("CREDITO")->AsFloat(),
                 e->FieldByName("SALDOATUAL")->AsFloat()});
  return v;
}

}  // namespace

// Company 20: each analytic centre's accounts equal the parts; a synthetic
// centre the sum of its centres; synthetic accounts the sums of their
// analytic accounts; the centre's "TOTAL" row the sum of its analytic rows,
// balances turned by the natures (both groups of centres here count as
// debit, group 2 for want of a nature).
TEST_F(MgmtTrialBalance, ChartByCentreAddsUpToTheParts) {
  TPrintResult r = Print(kCentroPlano, {{"pTotalizarCentroCusto", "1"}});
  ASSERT_TRUE(r.Export);
  const auto partes = Partes(20);
  const std::map<int, std::vector<int>> analiticos{{1, {2, 3}}, {2, {2}}, {3, {3}}, {4, {5}}, {5, {5}}};
  std::map<int, std::vector<TLinhaExp>> porCentro;
  for (const TLinhaExp& l : Exportadas(r.Export.get())) porCentro[l.Centro].push_back(l);
  EXPECT_EQ(porCentro.size(), 5u);
  const std::map<int, int> natureza{{3101, -1}, {4101, 1}, {4102, 1}};
  for (const auto& [centro, linhas] : porCentro) {
    SCOPED_TRACE("centro " + std::to_string(centro));
    ASSERT_FALSE(linhas.empty());
    EXPECT_EQ(linhas[0].Classif, "TOTAL");
    double totDeb = 0, totCred = 0, totAtual = 0;
    std::map<std::string, TLinhaExp> porClassif;
    for (const TLinhaExp& l : linhas) porClassif[l.Classif] = l;
    for (const TLinhaExp& l : linhas) {
      if (!natureza.count(l.Conta)) continue;
      TSoma s;
      for (int c : analiticos.at(centro)) {
        auto it = partes.find({c, l.Conta});
        if (it == partes.end()) continue;
        s.Deb += it->second.Deb;
        s.Cred += it->second.Cred;
        s.Saldo += it->second.Saldo;
      }
      EXPECT_DOUBLE_EQ(l.Deb, s.Deb) << l.Classif;
      EXPECT_DOUBLE_EQ(l.Cred, s.Cred) << l.Classif;
      EXPECT_DOUBLE_EQ(l.Atual, s.Saldo * natureza.at(l.Conta)) << l.Classif;
      totDeb += s.Deb;
      totCred += s.Cred;
      totAtual += s.Saldo;  // debit-positive: the account's nature and the sign cancel out
    }
    EXPECT_DOUBLE_EQ(linhas[0].Deb, totDeb);
    EXPECT_DOUBLE_EQ(linhas[0].Cred, totCred);
    EXPECT_DOUBLE_EQ(linhas[0].Atual, totAtual);
    // Synthetic accounts: the sums of their analytic accounts.
    for (const char* sint : {"4.1", "4", "3.1", "3"}) {
      if (!porClassif.count(sint)) continue;
      double deb = 0, cred = 0;
      for (const TLinhaExp& l : linhas)
        if (natureza.count(l.Conta) && l.Classif.rfind(std::string(sint) + ".", 0) == 0) {
          deb += l.Deb;
          cred += l.Cred;
        }
      EXPECT_DOUBLE_EQ(porClassif[sint].Deb, deb) << sint;
      EXPECT_DOUBLE_EQ(porClassif[sint].Cred, cred) << sint;
      EXPECT_EQ(porClassif[sint].Centro, centro) << sint;  // synthetic rows name their centre
    }
  }
  // The heading of centre 2 with its totals, and its first lines.
  bool cabecalho = false;
  for (const TPrintPage& p : r.Log.Pages)
    for (const TPrintSection& s : p.Sections)
      if (s.Number == 8 && SemBrancos(Text(s, "EtqDescricao")) == SemBrancos("Centro de Custo: 0000000002 - 1.01   Financeiro")) cabecalho = true;
  EXPECT_TRUE(cabecalho);
  EXPECT_EQ(Mensagens(r.Log).find("Classificação do Centro de Custos"), std::string::npos);
}

// Company 21: totals only up to the ancestors the restricted chart holds, a
// debit-nature account in a credit-nature centre, the centre group 10
// without a nature (listed once, its totals on the debit side), and the
// account outside the restricted chart left out.
TEST_F(MgmtTrialBalance, ChartByCentreRestrictedChartAndNatures) {
  TPrintResult r = Print(kCentroPlano, {{"pCodigoEmpresa", "21"}, {"pTotalizarCentroCusto", "1"}});
  ASSERT_TRUE(r.Export);
  std::map<int, std::map<std::string, TLinhaExp>> c;
  for (const TLinhaExp& l : Exportadas(r.Export.get())) c[l.Centro][l.Classif] = l;
  ASSERT_TRUE(c.count(2));
  const auto& f = c[2];
  EXPECT_EQ(f.count("3"), 0u);         // not under the listed synthetic accounts
  EXPECT_EQ(f.count("5.1.01"), 0u);    // outside the restricted chart
  EXPECT_DOUBLE_EQ(f.at("3.1.01").Deb, 150);
  EXPECT_DOUBLE_EQ(f.at("3.1").Deb, 150);
  EXPECT_DOUBLE_EQ(f.at("4").Deb, 30);
  EXPECT_DOUBLE_EQ(f.at("4").Cred, 12);
  EXPECT_DOUBLE_EQ(f.at("4.1").Deb, 30);
  EXPECT_DOUBLE_EQ(f.at("4.1.01").Atual, 18);
  // Centre group 1 is of credit nature: group 3 (credit in the company's
  // configuration, its root lying outside the restricted chart) enters as
  // printed, group 4 (debit) turned: 0 - (180 - 12).
  EXPECT_DOUBLE_EQ(f.at("TOTAL").Deb, 180);
  EXPECT_DOUBLE_EQ(f.at("TOTAL").Cred, 12);
  EXPECT_DOUBLE_EQ(f.at("TOTAL").Atual, -150 - 18);
  ASSERT_TRUE(c.count(4));
  EXPECT_DOUBLE_EQ(c[4].at("TOTAL").Atual, 20);  // group 10: debit side, not negated
  const std::string msgs = Mensagens(r.Log);
  const std::string esperado =
      " A Classificação do Centro de Custos não corresponde  a Configuração da Máscara cadastrada, favor redefinir nova  "
      "classificação em: Cadastros \\ Centro de Custos \\ Centro de Custos.  Classificação de Centro de Custos que não "
      "correspondem: 10\n";
  EXPECT_NE(msgs.find(esperado), std::string::npos) << msgs;
}

// Company 23 lists only the synthetic accounts 3.1 and 4.1 for its centres,
// so its restricted chart holds neither group root: group 3 takes its nature
// from the root of the company's chart (credit; the configuration leaves it
// blank), group 4 from the configuration (debit). Centre group 1 is of debit
// nature, group 2 of credit nature.
//   centre 2 "1.01": 4.1.01 D 120; 3.1.01 C 170 (January)
//   centre 4 "2.01": before the period 3.1.01 C 1000, 4.1.01 D 200; in
//   February 3.1.01 C 500 and D 40, 4.1.02 D 300, 4.1.01 C 25
const char* const kFixture23 = R"SQL(
insert into EMPRESA (CODIGOEMPRESA, NOMEEMPRESA) values (23, 'Sintéticas Ltda');
insert into ESTAB (CODIGOEMPRESA, CODIGOESTAB, NOMEESTAB, APELIDOESTAB, INSCRFEDERAL, TIPOINSCR, SIGLAESTADO) values
  (23, 1, 'Matriz', 'MATRIZ', '11222333000181', 2, 'SP');
insert into CFGPLANOESPEC (CODIGOEMPRESA, NATURGRUPO1, NATURGRUPO4) values (23, 1, 1);
insert into PLANOESPEC (CODIGOEMPRESA, CONTACTB, CLASSIFCONTA, DESCRCONTA, TIPOCONTA, NATURSALDO) values
  (23, 1101, '1.1.01', 'Caixa', 2, 1),
  (23, 3, '3', 'RECEITAS', 1, -1), (23, 31, '3.1', 'RECEITAS OPERACIONAIS', 1, -1), (23, 3101, '3.1.01', 'Vendas', 2, -1),
  (23, 4, '4', 'DESPESAS', 1, 1), (23, 41, '4.1', 'DESPESAS GERAIS', 1, 1), (23, 4101, '4.1.01', 'Energia', 2, 1),
  (23, 4102, '4.1.02', 'Aluguel', 2, 1);
insert into PLESPECCENCUS (CODIGOEMPRESA, CONTACTB) values (23, 31), (23, 41);
insert into CENTROCUSTO (CODIGOEMPRESA, CODIGOCENTROCUSTO, CLASSIFCENTROCUSTO, DESCRCENTROCUSTO, TIPOCENTROCUSTO, NATUREZA) values
  (23, 1, '1', 'Administração', 1, 1), (23, 2, '1.01', 'Financeiro', 2, 1),
  (23, 3, '2', 'Comercial', 1, -1), (23, 4, '2.01', 'Vendas', 2, -1);
insert into CFGCENTROCUSTO (CODIGOEMPRESA, NATURGRUPO1, NATURGRUPO2) values (23, 1, -1);
insert into LCTOCTB (CODIGOEMPRESA, CHAVELCTOCTB, CODIGOESTAB, DATALCTOCTB, CONTACTBDEB, CONTACTBCRED, VALORLCTOCTB) values
  (23, 1, 1, '2023-12-10', 1101, 3101, 1000), (23, 2, 1, '2023-12-11', 4101, 1101, 200),
  (23, 3, 1, '2024-01-15', 4101, 1101, 120), (23, 4, 1, '2024-01-20', 1101, 3101, 170),
  (23, 5, 1, '2024-02-01', 1101, 3101, 500), (23, 6, 1, '2024-02-02', 3101, 1101, 40),
  (23, 7, 1, '2024-02-03', 4102, 1101, 300), (23, 8, 1, '2024-02-04', 1101, 4101, 25);
insert into LCTOGER (CODIGOEMPRESA, CHAVELCTOCTB, SEQLCTOGER, DATALCTOCTB, CODIGOCENTROCUSTO, CONTACTB, NATURLCTOCTB,
  VALORLCTOGER) values
  (23, 1, 1, '2023-12-10', 4, 3101, -1, 1000), (23, 2, 1, '2023-12-11', 4, 4101, 1, 200),
  (23, 3, 1, '2024-01-15', 2, 4101, 1, 120), (23, 4, 1, '2024-01-20', 2, 3101, -1, 170),
  (23, 5, 1, '2024-02-01', 4, 3101, -1, 500), (23, 6, 1, '2024-02-02', 4, 3101, 1, 40),
  (23, 7, 1, '2024-02-03', 4, 4102, 1, 300), (23, 8, 1, '2024-02-04', 4, 4101, -1, 25);
)SQL";

// Company 23 on SQLite and on PostgreSQL, plain and graphic, with debits
// and credits and with the movement: every centre heading carries the
// hand-checked totals, its current balance the previous one plus its
// movement in the centre's nature.
//   centres 1 and 2 (debit): 4.1.01 120 less 3.1.01 170: 0 + (120 - 170) = -50
//   centres 3 and 4 (credit): previous 1000 - 200 = 800; debits 40 + 300,
//   credits 500 + 25; current 800 - (340 - 525) = 985; movement 185
TEST(MgmtTrialBalanceCentreTotals, RestrictedChartWithoutGroupRootsFoots) {
  FixtureDb sqlite({kFixture23});
  std::vector<std::string> bases{sqlite.Path};
  std::unique_ptr<PgSchema> pg;
  if (PgSchema::Available()) {
    pg = std::make_unique<PgSchema>("nrwcentros");
    auto conn = OpenConnection(pg->Uri());
    CreateSchema(*conn);
    conn->ExecuteScript(kFixture23);
    bases.push_back(pg->Uri());
  }
  // Per pListar, the heading's amounts as printed in plain mode, each with
  // its closing bracket: R2..R5 then pParent2..pParent5 joined.
  const std::map<std::string, std::map<int, std::vector<std::string>>> esperados{
      {"1",
       {{1, {"0,00", "120,00", "170,00", "(50,00)"}},
        {2, {"0,00", "120,00", "170,00", "(50,00)"}},
        {3, {"800,00", "340,00", "525,00", "985,00"}},
        {4, {"800,00", "340,00", "525,00", "985,00"}}}},
      {"2",
       {{1, {"", "0,00", "(50,00)", "(50,00)"}},
        {2, {"", "0,00", "(50,00)", "(50,00)"}},
        {3, {"", "800,00", "185,00", "985,00"}},
        {4, {"", "800,00", "185,00", "985,00"}}}}};
  for (const std::string& base : bases)
    for (const auto& [listar, porCentro] : esperados)
      for (const bool grafico : {false, true}) {
        SCOPED_TRACE(base + " pListar " + listar + (grafico ? " graphic" : " plain"));
        TPrintResult r = PrintModule(kCentroPlano, base,
                                     {{"pCodigoEmpresa", "23"}, {"pDataInicial", "01/01/2024"}, {"pDataFinal", "31/03/2024"},
                                      {"pTotalizarCentroCusto", "1"}, {"pListar", listar},
                                      {"pImprimirModoGrafico", grafico ? "1" : "0"}});
        std::map<int, std::vector<std::string>> impressos;
        for (const TPrintPage& p : r.Log.Pages)
          for (const TPrintSection& s : p.Sections) {
            const std::string d = Text(s, "EtqDescricao");
            const std::string prefixo = "Centro de Custo: ";
            if (s.Number != 8 || d.rfind(prefixo, 0) != 0) continue;
            std::vector<std::string> v;
            for (int c = 2; c <= 5; ++c)
              v.push_back(Text(s, "EtqR" + std::to_string(c)) + Text(s, "EtqParent" + std::to_string(c)));
            impressos[std::stoi(d.substr(prefixo.size(), 10))] = v;
          }
        std::map<int, std::vector<std::string>> esperado = porCentro;
        if (grafico)  // a blank after the opening bracket
          for (auto& [centro, v] : esperado)
            for (std::string& t : v)
              if (!t.empty() && t[0] == '(') t.insert(1, " ");
        EXPECT_EQ(impressos, esperado);
      }
}

// Page per centre, page per account group with the heading and its totals
// repeated, line prefixes, parentheses in both modes, level limit.
TEST_F(MgmtTrialBalance, ChartByCentrePagesPrefixesAndParentheses) {
  {
    TPrintResult r = Print(kCentroPlano, {{"pCodigoEmpresa", "21"}, {"pQuebraCentro", "1"}});
    std::vector<int> paginas;
    for (const TPrintPage& p : r.Log.Pages)
      for (const TPrintSection& s : p.Sections)
        if (s.Number == 10) paginas.push_back(p.Index);
    ASSERT_EQ(paginas.size(), 4u);
    for (std::size_t i = 1; i < paginas.size(); ++i) EXPECT_EQ(paginas[i], paginas[i - 1] + 1);
  }
  {
    TPrintResult r = Print(kCentroPlano, {{"pCodigoEmpresa", "21"}, {"pCodigoCentroCusto", "2"},
                                          {"pQuebraPlano", "1"}, {"pTotalizarCentroCusto", "1"}});
    int totais = 0;
    for (r.Export->First(); !r.Export->Eof(); r.Export->Next())
      totais += r.Export->FieldByName("CLASSIFCONTA")->AsString() == "TOTAL" &&
                r.Export->FieldByName("CENTROCUSTO")->AsInteger() == 2;
    EXPECT_EQ(totais, 2);  // group 3, then group 4 on a page of its own
    EXPECT_GE(r.Log.Pages.size(), 2u);
  }
  {
    // The group changes on a synthetic row left out: the next printed line
    // still starts the new group's page.
    TPrintResult r = Print(kCentroPlano, {{"pCodigoEmpresa", "21"}, {"pCodigoCentroCusto", "2"}, {"pQuebraPlano", "1"},
                                          {"pImpSomenteAnalitica", "1"}, {"pTotalizarCentroCusto", "1"}});
    std::vector<std::string> classifs;
    for (r.Export->First(); !r.Export->Eof(); r.Export->Next())
      if (r.Export->FieldByName("CENTROCUSTO")->AsInteger() == 2)
        classifs.push_back(r.Export->FieldByName("CLASSIFCONTA")->AsString());
    EXPECT_EQ(classifs, (std::vector<std::string>{"TOTAL", "3.1.01.001", "3.1.01.002", "TOTAL", "4.1.01"}));
  }
  {
    TPrintResult r = Print(kCentroPlano, {{"pCodigoEmpresa", "21"}, {"pCodigoCentroCusto", "2"},
                                          {"pIncluiCodReduz", "1"}, {"pIncluiClassif", "1"}, {"pListar", "2"}});
    std::vector<std::string> linhas;
    std::string credito, parent;
    for (const TPrintPage& p : r.Log.Pages)
      for (const TPrintSection& s : p.Sections)
        if (s.Number == 8) {
          linhas.push_back(Text(s, "EtqDescricao"));
          if (Text(s, "EtqDescricao").find("Vendas à vista") != std::string::npos) {
            credito = Text(s, "EtqR5");
            parent = Text(s, "EtqParent5");
          }
        }
    EXPECT_NE(std::find(linhas.begin(), linhas.end(), "      3111  3.1.01.001     Vendas à vista"), linhas.end());
    EXPECT_EQ(credito, "(100,00");  // a debit on a credit-nature account
    EXPECT_EQ(parent, ")");
    EXPECT_EQ(r.Export->FieldNames().size(), 8u);  // MOVIMENTO in place of DEBITO and CREDITO
  }
  {
    TPrintResult r = Print(kCentroPlano, {{"pCodigoEmpresa", "21"}, {"pCodigoCentroCusto", "2"},
                                          {"pImprimirModoGrafico", "1"}, {"pImpNivel", "2"}});
    std::string saldo;
    std::set<std::string> classifs;
    for (r.Export->First(); !r.Export->Eof(); r.Export->Next()) classifs.insert(r.Export->FieldByName("CLASSIFCONTA")->AsString());
    EXPECT_EQ(classifs, (std::set<std::string>{"3.1", "4", "4.1"}));
    for (const TPrintPage& p : r.Log.Pages)
      for (const TPrintSection& s : p.Sections)
        if (s.Number == 8 && SemBrancos(Text(s, "EtqDescricao")).find("RECEITASOPERACIONAIS") != std::string::npos)
          saldo = Text(s, "EtqR5");
    EXPECT_EQ(saldo, "( 150,00");
  }
}

// By account and cost centre, company 20: each account line's debits and
// credits equal the sums of its analytic centre lines, which equal the
// parts; the printed-lines rows keep the printed texts.
TEST_F(MgmtTrialBalance, AccountByCentreAddsUp) {
  TPrintResult r = Print(kContaCentro, {{"pImpCampo", "12"}});
  ASSERT_TRUE(r.Export);
  EXPECT_EQ(r.Export->FieldNames(),
            (std::vector<std::string>{"CODIGOEMPRESA", "CENTROCUSTO", "CONTACONTABIL", "CLASSIFCENTRO", "DESCRCENTRO",
                                      "SALDOANTERIOR", "DEBITO", "CREDITO", "MOVIMENTO", "SALDOATUAL"}));
  const auto partes = Partes(20);
  const std::set<int> analiticos{2, 3, 5};
  std::map<int, std::pair<double, double>> conta, somaCentros;
  for (r.Export->First(); !r.Export->Eof(); r.Export->Next()) {
    const int codigo = r.Export->FieldByName("CONTACONTABIL")->AsInteger();
    const double deb = Valor(r.Export->FieldByName("DEBITO")->AsString());
    const double cred = Valor(r.Export->FieldByName("CREDITO")->AsString());
    if (r.Export->FieldByName("CENTROCUSTO")->IsNull()) {
      conta[codigo] = {deb, cred};
    } else if (analiticos.count(r.Export->FieldByName("CENTROCUSTO")->AsInteger())) {
      const int centro = r.Export->FieldByName("CENTROCUSTO")->AsInteger();
      auto it = partes.find({centro, codigo});
      ASSERT_NE(it, partes.end()) << codigo << "/" << centro;
      EXPECT_DOUBLE_EQ(deb, it->second.Deb);
      EXPECT_DOUBLE_EQ(cred, it->second.Cred);
      somaCentros[codigo].first += deb;
      somaCentros[codigo].second += cred;
    }
  }
  ASSERT_EQ(somaCentros.size(), 3u);
  for (const auto& [codigo, s] : somaCentros) {
    EXPECT_DOUBLE_EQ(conta[codigo].first, s.first) << codigo;
    EXPECT_DOUBLE_EQ(conta[codigo].second, s.second) << codigo;
  }
  // 3101 ends on the debit side of a credit account: "(" and ")".
  bool negativo = false;
  for (r.Export->First(); !r.Export->Eof(); r.Export->Next())
    if (r.Export->FieldByName("CENTROCUSTO")->IsNull() && r.Export->FieldByName("CONTACONTABIL")->AsInteger() == 3101)
      negativo = r.Export->FieldByName("SALDOATUAL")->AsString() == "(150,00)";
  EXPECT_TRUE(negativo);
}

// Percentage layout: the group's first line 100,0000, a centre's share of
// its account, a zero base the mask's zero.
TEST_F(MgmtTrialBalance, AccountByCentrePercentages) {
  TPrintResult r = Print(kContaCentro, {{"pListar", "2"}, {"pCodigoEmpresa", "21"}});
  ASSERT_TRUE(r.Export);
  EXPECT_EQ(r.Export->FieldNames(),
            (std::vector<std::string>{"CODIGOEMPRESA", "CENTROCUSTO", "CLASSIFCENTRO", "DESCRCENTRO", "MOVIMENTO",
                                      "PERCENTUALMOVIMENTO", "SALDOATUAL", "PERCENTUALSALDO"}));
  std::map<std::string, std::string> pct;  // first line of each classification text
  std::string primeiro;
  double somaCentros = 0;
  bool conta4101 = false;
  for (r.Export->First(); !r.Export->Eof(); r.Export->Next()) {
    const std::string classif = r.Export->FieldByName("CLASSIFCENTRO")->AsString();
    if (primeiro.empty() && classif.rfind("3", 0) == 0 && r.Export->FieldByName("CENTROCUSTO")->IsNull())
      primeiro = r.Export->FieldByName("PERCENTUALMOVIMENTO")->AsString();
    if (r.Export->FieldByName("CENTROCUSTO")->IsNull()) conta4101 = classif == "4.1.01";
    else if (conta4101 && (classif == "1.01" || classif == "10.2"))
      somaCentros += Valor(r.Export->FieldByName("PERCENTUALMOVIMENTO")->AsString());
  }
  EXPECT_EQ(primeiro, "100,0000");  // the first line of group 3 against itself
  EXPECT_NEAR(somaCentros, 100, 0.0002);  // 18/38 and 20/38 of the account, four decimals each
  EXPECT_EQ(balancetes::PercentualGer(5, 0, "###,##0.0000"), "0,0000");
  EXPECT_EQ(balancetes::PercentualGer(1, 3, "#,##0.0000"), "33,3333");
}

// By cost centre and account, company 20: each analytic centre's line
// equals the sums of its analytic account lines, which equal the parts; a
// positive amount is stored with the trailing blank of its parenthesis
// variable; a blank line before each centre and none before accounts.
TEST_F(MgmtTrialBalance, CentreByAccountAddsUp) {
  TPrintResult r = Print(kCentroConta, {{"pPularLinha", "1"}});
  ASSERT_TRUE(r.Export);
  EXPECT_EQ(r.Export->FieldNames(), (std::vector<std::string>{"CODIGOEMPRESA", "CENTROCUSTO", "CLASSIFCENTRO", "DESCRCENTRO",
                                                              "SALDOANTERIOR", "DEBITO", "CREDITO", "SALDOATUAL"}));
  const auto partes = Partes(20);
  const std::map<std::string, int> analiticas{{"3.1.01", 3101}, {"4.1.01", 4101}, {"4.1.02", 4102}};
  std::map<int, std::pair<double, double>> centro, somaContas;
  std::string classifCentro;
  int atual = 0;
  for (r.Export->First(); !r.Export->Eof(); r.Export->Next()) {
    const int c = r.Export->FieldByName("CENTROCUSTO")->AsInteger();
    const std::string classif = r.Export->FieldByName("CLASSIFCENTRO")->AsString();
    const std::string debTexto = r.Export->FieldByName("DEBITO")->AsString();
    const double deb = Valor(debTexto), cred = Valor(r.Export->FieldByName("CREDITO")->AsString());
    if (!debTexto.empty() && debTexto.back() != ')') {
      EXPECT_EQ(debTexto.back(), ' ') << debTexto;
    }
    if (c != atual) {  // the centre's own line comes first
      atual = c;
      centro[c] = {deb, cred};
      continue;
    }
    auto conta = analiticas.find(classif);
    if (conta == analiticas.end()) continue;
    auto it = partes.find({c, conta->second});
    ASSERT_NE(it, partes.end()) << c << " " << classif;
    EXPECT_DOUBLE_EQ(deb, it->second.Deb);
    EXPECT_DOUBLE_EQ(cred, it->second.Cred);
    somaContas[c].first += deb;
    somaContas[c].second += cred;
  }
  EXPECT_EQ(centro.size(), 3u);  // the analytic centres 2, 3 and 5
  for (const auto& [c, s] : somaContas) {
    EXPECT_DOUBLE_EQ(centro[c].first, s.first) << c;
    EXPECT_DOUBLE_EQ(centro[c].second, s.second) << c;
  }
  // Blank lines: one before each centre line.
  int brancos = 0, antesDeCentro = 0;
  const TPrintSection* anterior = nullptr;
  for (const TPrintPage& p : r.Log.Pages)
    for (const TPrintSection& s : p.Sections) {
      if (s.Number == 9) ++brancos;
      if (s.Number == 8 && anterior && anterior->Number == 9) ++antesDeCentro;
      anterior = &s;
    }
  EXPECT_EQ(brancos, 3);
  EXPECT_EQ(antesDeCentro, 3);
}

// A description longer than its column prints over several lines of one
// stripe: the codes with the first piece, the amounts with the last; the
// printed-lines table holds it once.
TEST(MgmtTrialBalanceWrap, LongDescriptionWrapsOnOneRow) {
  const std::string script = std::string("update PLANOESPEC set DESCRCONTA = 'Salários e encargos da administração central e dos escritórios regionais' "
                                         "where CODIGOEMPRESA = 20 and CONTACTB = 4101;");
  FixtureDb db({kFixtureGer, script.c_str()});
  TPrintResult r = db.Print(kContaCentro, {{"pCodigoEmpresa", "20"}, {"pDataInicial", "01/01/2024"},
                                           {"pDataFinal", "31/03/2024"}, {"pImpCampo", "12"}, {"pGrafico", "1"}});
  std::vector<const TPrintSection*> linhas, pedacos;
  for (const TPrintPage& p : r.Log.Pages)
    for (const TPrintSection& s : p.Sections)
      if (s.Number == 8) linhas.push_back(&s);
  for (std::size_t k = 0; k < linhas.size(); ++k)
    if (Text(*linhas[k], "Descricao").rfind("4.1.01   Salários", 0) == 0) {
      for (std::size_t m = k; m < linhas.size(); ++m) {
        pedacos.push_back(linhas[m]);
        if (!Text(*linhas[m], "Dados5").empty()) break;
      }
      break;
    }
  ASSERT_GE(pedacos.size(), 2u);
  EXPECT_EQ(Text(*pedacos.front(), "ContaContab"), "4101");
  EXPECT_EQ(Text(*pedacos.front(), "Dados5"), "");
  EXPECT_NE(Text(*pedacos.back(), "Dados5"), "");
  for (const TPrintSection* s : pedacos) EXPECT_EQ(s->BackColor, pedacos.front()->BackColor);
  int registros = 0;
  for (r.Export->First(); !r.Export->Eof(); r.Export->Next())
    if (r.Export->FieldByName("DESCRCENTRO")->AsString().find("Salários e encargos") == 0) {
      ++registros;
      // The column holds the description's first 50 characters.
      EXPECT_EQ(r.Export->FieldByName("DESCRCENTRO")->AsString(), "Salários e encargos da administração central e dos");
    }
  EXPECT_EQ(registros, 1);
}

// Companies 19 (nothing), 20, 21 and 22: no page end before the first
// company with rows; each later one starts a page, numbered 1 under
// individual printing and running on without it.
TEST_F(MgmtTrialBalance, CompaniesStartTheirOwnPages) {
  for (const char* modulo : {kContaCentro, kCentroConta}) {
    SCOPED_TRACE(modulo);
    TPrintResult seguidas = Print(modulo, {{"pCodigoEmpresa", "0"}, {"pImpressaoIndividual", "0"}});
    std::vector<std::string> folhas, esperadas;
    for (const TPrintPage& p : seguidas.Log.Pages)
      for (const TPrintSection& s : p.Sections)
        if (s.Number == 1) {
          folhas.push_back(Text(s, "EtqFolha"));
          esperadas.push_back("Folha: " + FormatFloat("0000", double(esperadas.size() + 1)));
        }
    EXPECT_EQ(folhas, esperadas);
    TPrintResult r = Print(modulo, {{"pCodigoEmpresa", "0"}, {"pImpressaoIndividual", "1"}});
    std::vector<std::string> primeiras;
    for (const TPrintPage& p : r.Log.Pages)
      for (const TPrintSection& s : p.Sections)
        if (s.Number == 1) primeiras.push_back(Text(s, "EtqEmpresa") + "|" + Text(s, "EtqFolha"));
    ASSERT_GE(primeiras.size(), 3u);
    EXPECT_EQ(primeiras[0], "Gerencial Fixture Ltda|Folha: 0001");
    std::set<std::string> empresas;
    for (const std::string& p : primeiras) empresas.insert(p.substr(0, p.find('|')));
    EXPECT_EQ(empresas, (std::set<std::string>{"Gerencial Fixture Ltda", "Restrita Ltda", "Segunda Gerencial Ltda"}));
    EXPECT_NE(std::find(primeiras.begin(), primeiras.end(), "Segunda Gerencial Ltda|Folha: 0001"), primeiras.end());
  }
}

// Malformed group texts end the run with one message naming the parameter.
TEST_F(MgmtTrialBalance, MalformedGroupsNameTheParameter) {
  const std::pair<const char*, const char*> casos[] = {{kCentroPlano, "pClassifConta"}, {kCentroPlano, "pClassifContaExc"},
                                                       {kContaCentro, "pClassifConta"}, {kCentroConta, "pClassifCentroExc"}};
  for (const auto& [modulo, param] : casos) {
    try {
      Print(modulo, {{param, "1.a;\x1b[2J"}});
      ADD_FAILURE() << modulo << " " << param;
    } catch (const std::exception& e) {
      const std::string m = e.what();
      EXPECT_NE(m.find(param), std::string::npos) << m;
      EXPECT_EQ(m.find('\x1b'), std::string::npos) << m;
    }
  }
}

// A cancel ends the company's walk: the rows gathered for the centre being
// read are not printed, and the run ends normally.
TEST_F(MgmtTrialBalance, CancelLeavesTheCentreUnprinted) {
  TPrintResult r = Db->Print(kCentroPlano, {{"pCodigoEmpresa", "20"}, {"pDataInicial", "01/01/2024"},
                                            {"pDataFinal", "31/03/2024"}},
                             2);
  EXPECT_TRUE(r.Log.Cancelled);
  ASSERT_TRUE(r.Export);
  EXPECT_EQ(r.Export->RecordCount(), 0);
  TPrintResult todo = Print(kCentroPlano, {});
  EXPECT_GT(todo.Export->RecordCount(), 0);
}

// Page per centre group; the code columns of the report by account; the
// rule that sends only the zeroing origin to the provider as such.
TEST_F(MgmtTrialBalance, CentreGroupPagesCodeColumnsAndZeroingRule) {
  {
    TPrintResult r = Print(kCentroPlano, {{"pCodigoEmpresa", "21"}, {"pQuebraCentro", "2"}});
    std::map<std::string, std::set<int>> paginas;  // centre heading -> pages
    for (const TPrintPage& p : r.Log.Pages)
      for (const TPrintSection& s : p.Sections)
        if (s.Number == 10) paginas[Text(s, "EtqCentro").substr(0, 30)].insert(p.Index);
    ASSERT_EQ(paginas.size(), 4u);
    std::set<int> todas;
    for (const auto& [c, ps] : paginas) todas.insert(ps.begin(), ps.end());
    EXPECT_EQ(todas.size(), 2u);  // groups 1 and 10
  }
  struct Caso {
    const char* Campos;
    int Centro, Conta, Descricao;
  } casos[] = {{"12", 37, 104, 171}, {"2", -1, 37, 104}, {"", -1, -1, 37}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.Campos);
    TPrintResult r = Print(kContaCentro, {{"pImpCampo", c.Campos}});
    bool visto = false;
    for (const TPrintPage& p : r.Log.Pages)
      for (const TPrintSection& s : p.Sections)
        if (s.Number == 8 && !visto) {
          visto = true;
          for (const TPrintObject& o : s.Objects) {
            if (o.Name == "CentroCusto") {
              EXPECT_EQ(o.Visible ? o.Left : -1, c.Centro);
            } else if (o.Name == "ContaContab") {
              EXPECT_EQ(o.Visible ? o.Left : -1, c.Conta);
            } else if (o.Name == "Descricao") {
              EXPECT_EQ(o.Left, c.Descricao);
            }
          }
        }
    EXPECT_TRUE(visto);
  }
  for (const char* zz : {"ZZ", " zz ", "'ZZ'", "'zz'"}) EXPECT_TRUE(balancetes::SomenteZeramentoGer(zz)) << zz;
  for (const char* outro : {"ZZ;LM", "", "Z"}) EXPECT_FALSE(balancetes::SomenteZeramentoGer(outro)) << outro;
}

// The amount columns of the report by centre and chart are as wide as the
// company's figures need: on the demo's figures (hundreds of thousands) the
// columns are narrower than the definition's boxes, which hold the widest
// amount the ledger stores, keeping its right edge and its gaps (plain or
// graphic), and the accounts' descriptions, indented by level, print
// whole on one line, up to a text column short of the first amount shown; the
// largest figures a column stores widen the boxes to hold them whole. A
// centre's heading with its totals takes the room up to the first figure its
// line prints: it breaks (between words) only where its text would reach
// that figure on the page or in the text output, so with three amounts, and
// with four where the previous balance is short, the demo's centres read on
// one line.
TEST(MgmtTrialBalanceDemo, AmountColumnsAsWideAsTheCompanysFigures) {
  TempDir dir;
  TDemoOptions o;
  o.Entries = 3000;
  CopyDemoDatabase(dir / "demo.sqlite", o);
  CopyPreparedDemoDatabase(dir / "maximos.sqlite", "maximos", o, [](const std::string& p) { MaximizarValores(p); });
  auto objeto = [](const TPrintSection& s, const std::string& nome) -> const TPrintObject* {
    for (const TPrintObject& ob : s.Objects)
      if (ob.Name == nome) return &ob;
    return nullptr;
  };
  struct Caso {
    const char* Banco;
    const char* Empresa;
    const char* Listar;
    const char* Grafico;
    bool Largas;  // the largest figures a column stores
  } casos[] = {{"demo.sqlite", "1", "1", "0", false},
               {"demo.sqlite", "1", "1", "1", false},
               {"demo.sqlite", "1", "2", "0", false},
               {"demo.sqlite", "1", "2", "1", false},
               {"maximos.sqlite", "2", "1", "0", true}};
  // Where the text of a right-aligned figure begins: on the page and in the
  // text output (a column of 6 units a character, the figure ending at the
  // column its box's right edge starts).
  auto inicio = [](const TPrintObject& v) {
    return std::make_pair(v.Left + v.Width - MeasureTextWidth(v.Text, v.Font),
                          (v.Left + v.Width) / 6 - int(Utf8Length(v.Text)));
  };
  const TReportDefinition def = DefinicaoDoModulo(kCentroPlano);
  const std::vector<std::pair<std::string, std::string>> colunas = {
      {"EtqR2", "EtqParent2"}, {"EtqR3", "EtqParent3"}, {"EtqR4", "EtqParent4"}, {"EtqR5", "EtqParent5"}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.Banco) + " pListar=" + c.Listar + " gráfico=" + c.Grafico);
    TPrintResult r = PrintModule(kCentroPlano, dir / c.Banco,
                                 {{"pCodigoEmpresa", c.Empresa}, {"pDataInicial", "01/01/2024"}, {"pDataFinal", "31/12/2024"},
                                  {"pTotalizarCentroCusto", "1"}, {"pListar", c.Listar},
                                  {"pImprimirModoGrafico", c.Grafico}});
    const bool tres = std::string(c.Listar) == "2";
    int linhas = 0, centros = 0, centrosUmaLinha = 0;
    bool depreciacao = false, diretoria = false;
    for (const TPrintPage& p : r.Log.Pages)
      for (const TPrintSection& s : p.Sections) {
        if (s.Number != 8) continue;
        const TPrintObject* descr = objeto(s, "EtqDescricao");
        const TPrintObject* r2 = objeto(s, "EtqR2");
        const TPrintObject* r3 = objeto(s, "EtqR3");
        const TPrintObject* r5 = objeto(s, "EtqR5");
        ASSERT_TRUE(descr && r2 && r3 && r5);
        ++linhas;
        // Nothing of a figure is cut: it fits its box in the text output.
        for (const char* n : {"EtqR2", "EtqR3", "EtqR4", "EtqR5"}) {
          const TPrintObject* v = objeto(s, n);
          EXPECT_LE(int(Utf8Length(v->Text)) * 6, v->Width) << v->Text;
        }
        if (descr->Text.rfind("Centro de Custo:", 0) == 0) {
          ++centros;
          // The heading's box reaches the first figure's box, never into it.
          const TPrintObject* primeiro = tres ? r3 : r2;
          ASSERT_FALSE(primeiro->Text.empty());
          EXPECT_GE(descr->Left + descr->Width, (tres ? r3->Left : r2->Left) - 6);
          EXPECT_LE(descr->Left + descr->Width, primeiro->Left);
          const auto [pagina, coluna] = inicio(*primeiro);
          auto cabe = [&, pagina = pagina, coluna = coluna](const std::string& t) {
            return descr->Left + MeasureTextWidth(t, descr->Font) + 6 <= pagina &&
                   descr->Left / 6 + int(Utf8Length(t)) < coluna;
          };
          std::string inteiro = descr->Text;
          std::replace(inteiro.begin(), inteiro.end(), '\n', ' ');
          // No line of it reaches the figure; it breaks only when the whole
          // would, and between words.
          std::size_t de = 0;
          for (std::size_t ate; de <= descr->Text.size(); de = ate + 1) {
            ate = std::min(descr->Text.find('\n', de), descr->Text.size());
            const std::string linha = descr->Text.substr(de, ate - de);
            EXPECT_TRUE(cabe(linha)) << linha;
            if (ate < descr->Text.size()) {
              EXPECT_NE(linha.back(), ' ');
            }
          }
          if (descr->Text.find('\n') == std::string::npos) {
            ++centrosUmaLinha;
          } else {
            EXPECT_FALSE(cabe(inteiro)) << inteiro;
          }
          if (inteiro == "Centro de Custo: 0000000004 - 1.01.002   Diretoria Financeira") {
            diretoria = true;
            // Plain: 61 characters before the previous balance's "0,00".
            if (!c.Largas && std::string(c.Grafico) == "0") {
              EXPECT_EQ(descr->Text.find('\n'), std::string::npos);
            }
          }
          continue;
        }
        EXPECT_EQ(descr->Left + descr->Width, (tres ? r3->Left : r2->Left) - 6);
        std::map<std::string, const TPrintObject*> linha;
        for (const TPrintObject& ob : s.Objects) linha[ob.Name] = &ob;
        const int largura = ConferirColunasGer(def, linha, colunas);
        if (c.Largas) {
          // "(" and the largest figure, a text column each.
          EXPECT_GE(largura, int(1 + Utf8Length(kValorMaximoTexto)) * 6);
        } else {
          // Narrower than the boxes that hold the largest amount: the
          // descriptions get the room.
          EXPECT_LT(largura, CaixaDefinida(def, "EtqR2").Width);
          // An account's line (in graphic mode a synthetic account's bold
          // description may wrap, as it did before the widest amounts).
          if (std::string(c.Grafico) == "0") {
            EXPECT_EQ(descr->Text.find('\n'), std::string::npos) << descr->Text;
          }
          if (descr->Text.find(" Depreciação") != std::string::npos) depreciacao = true;
        }
      }
    EXPECT_GT(linhas, c.Largas ? 2 : 20);
    if (!c.Largas) {
      EXPECT_TRUE(depreciacao);
      EXPECT_TRUE(diretoria);
      // The demo's 23 centres; with three amounts none breaks.
      EXPECT_EQ(centros, 23);
      if (tres) {
        EXPECT_EQ(centrosUmaLinha, 23);
      }
    }
  }
}

// Demo company 2 lists the synthetic accounts 3.1 and 4.2 for its centres:
// its report by centre and chart keeps to the accounts under them.
TEST(MgmtTrialBalanceDemo, RestrictedChartOfCompany2) {
  TempDir dir;
  TDemoOptions o;
  o.Companies = 2;
  o.Entries = 3000;
  GenerateDemoDatabase(dir / "demo.sqlite", o);
  TPrintResult r = PrintModule(kCentroPlano, dir / "demo.sqlite", {{"pCodigoEmpresa", "2"}});
  ASSERT_TRUE(r.Export);
  ASSERT_GT(r.Export->RecordCount(), 0);
  for (r.Export->First(); !r.Export->Eof(); r.Export->Next()) {
    const std::string c = r.Export->FieldByName("CLASSIFCONTA")->AsString();
    EXPECT_TRUE(c.rfind("3.1", 0) == 0 || c.rfind("4.2", 0) == 0) << c;
  }
  TPrintResult um = PrintModule(kCentroPlano, dir / "demo.sqlite", {{"pCodigoEmpresa", "1"}});
  std::set<std::string> grupos;
  for (um.Export->First(); !um.Export->Eof(); um.Export->Next())
    grupos.insert(um.Export->FieldByName("CLASSIFCONTA")->AsString().substr(0, 1));
  EXPECT_TRUE(grupos.count("3") && grupos.count("4"));
}

// The crossed reports read page by page on the demo and on a copy whose
// account and centre descriptions fill most of their column: every row
// prints whole on one page, its figures on its last line (rows matched one
// for one with the printed-lines table, closing balance included); a page
// whose first row lies under an account (by account) or a centre (by
// centre) opens with that group's line again, marked " (continuação)"
// (in the graphic layout some page does), and a page that opens on a
// group's own line does not; by centre, the
// centre's line is bold and its accounts are indented under it.
TEST(MgmtTrialBalanceDemo, CrossedPagesNameTheirGroupAndKeepRowsWhole) {
  TempDir dir;
  TDemoOptions o;
  o.Entries = 3000;
  CopyDemoDatabase(dir / "demo.sqlite", o);
  CopyDemoDatabase(dir / "longos.sqlite", o);
  {
    auto conn = OpenConnection(dir / "longos.sqlite");
    conn->Execute("update PLANOESPEC set DESCRCONTA = substr(DESCRCONTA || ' da administração central, das filiais e "
                  "dos escritórios regionais do Nordeste', 1, 90)",
                  Variant());
    conn->Execute("update CENTROCUSTO set DESCRCENTROCUSTO = substr(DESCRCENTROCUSTO || ' e serviços técnicos "
                  "especializados da região', 1, 60)",
                  Variant());
  }
  struct Caso {
    const char* Modulo;
    TParams Extra;
    int Banda, Continuacao;
    const char *Descricao, *Codigo, *Saldo;  // labels of the line: description, group code, closing balance
  } casos[] = {
      {kContaCentro, {{"pImpCampo", "12"}}, 8, 19, "Descricao", "ContaContab", "Dados5"},
      {kContaCentro, {}, 8, 19, "Descricao", "", "Dados5"},
      {kContaCentro, {{"pImpCampo", "12"}, {"pGrafico", "1"}}, 8, 19, "Descricao", "ContaContab", "Dados5"},
      {kContaCentro, {{"pListar", "2"}}, 18, 19, "Descricao18", "", "Dados4p"},
      {kCentroConta, {}, 8, 18, "Dados1", "", "Dados5c"},
      {kCentroConta, {{"pImpCodigoCCusto", "1"}, {"pImprimirModoGrafico", "1"}}, 8, 18, "Dados1", "Dados0", "Dados5c"},
  };
  for (const char* banco : {"demo.sqlite", "longos.sqlite"})
    for (const Caso& c : casos) {
      std::string rotulo = std::string(banco) + " " + c.Modulo;
      for (const auto& [k, v] : c.Extra) rotulo += " " + k + "=" + v;
      SCOPED_TRACE(rotulo);
      const bool porConta = std::string(c.Modulo) == kContaCentro;
      TParams params{{"pCodigoEmpresa", "2"}};
      for (const auto& e : c.Extra) params.push_back(e);
      TPrintResult r = PrintModule(c.Modulo, dir / banco, params);
      ASSERT_TRUE(r.Export);
      // The printed rows: their pieces, the page each starts on.
      struct Linha {
        std::string Texto, Codigo, Saldo;
        std::size_t Pagina = 0, Pedacos = 0;
        bool Negrito = false;
      };
      std::vector<Linha> linhas;
      bool aberta = false;
      std::map<std::size_t, std::string> continuacoes;  // page -> its repeated heading
      for (std::size_t pg = 0; pg < r.Log.Pages.size(); ++pg) {
        const TPrintPage& p = r.Log.Pages[pg];
        const TPrintSection* ultima = nullptr;
        for (const TPrintSection& s : p.Sections) {
          if (s.Number == c.Continuacao) {
            EXPECT_EQ(continuacoes.count(pg), 0u);
            continuacoes[pg] = Text(s, "TituloContinuacao");
          }
          if (s.Number != c.Banda) continue;
          ultima = &s;
          if (!aberta) {
            linhas.push_back({});
            linhas.back().Pagina = pg;
            linhas.back().Codigo = *c.Codigo ? Text(s, c.Codigo) : "";
            for (const TPrintObject& ob : s.Objects)
              if (ob.Name == c.Descricao) linhas.back().Negrito = ob.Font.Bold;
          }
          Linha& l = linhas.back();
          l.Texto += (l.Pedacos++ ? "\n" : "") + Text(s, c.Descricao);
          l.Saldo = Text(s, c.Saldo);
          aberta = l.Saldo.empty();
          // A piece before the last carries no figure.
          if (aberta)
            for (const TPrintObject& ob : s.Objects)
              if (ob.Name.rfind("Dados", 0) == 0 && ob.Name != c.Descricao && ob.Name != "Dados0" && ob.Name != "Dados1") {
                EXPECT_EQ(ob.Text, "") << ob.Name;
              }
        }
        // No page ends inside a row.
        if (ultima) {
          EXPECT_NE(Text(*ultima, c.Saldo), "") << "page " << pg + 1 << " ends inside a row: " << linhas.back().Texto;
        }
      }
      // One printed row per printed-lines row, with its closing balance.
      ASSERT_EQ(linhas.size(), std::size_t(r.Export->RecordCount()));
      std::size_t k = 0, partidas = 0;
      for (r.Export->First(); !r.Export->Eof(); r.Export->Next(), ++k) {
        EXPECT_DOUBLE_EQ(Valor(linhas[k].Saldo), Valor(r.Export->FieldByName("SALDOATUAL")->AsString())) << linhas[k].Texto;
        if (linhas[k].Pedacos > 1) ++partidas;
      }
      if (std::string(banco) == "longos.sqlite" && porConta) {
        EXPECT_GT(partidas, 10u);
      }
      // Each page's first row: under a group, the group's line repeated.
      auto ehGrupo = [&](const Linha& l) { return (l.Texto.rfind("Centro: ", 0) == 0) != porConta; };
      std::size_t repetidas = 0;
      const Linha* grupo = nullptr;
      std::size_t paginaAnterior = 0;
      for (const Linha& l : linhas) {
        if (l.Pagina != paginaAnterior || &l == &linhas.front()) {
          const bool dentro = !ehGrupo(l) && grupo && &l != &linhas.front();
          auto it = continuacoes.find(l.Pagina);
          if (dentro) {
            ASSERT_NE(it, continuacoes.end()) << "page " << l.Pagina + 1 << " opens on " << l.Texto;
            const std::string esperado = (grupo->Codigo.empty() ? "" : grupo->Codigo + " ") + grupo->Texto + " (continuação)";
            EXPECT_EQ(SemBrancos(it->second), SemBrancos(esperado));
            ++repetidas;
          } else {
            EXPECT_EQ(it, continuacoes.end()) << "page " << l.Pagina + 1 << " opens on " << l.Texto;
          }
          paginaAnterior = l.Pagina;
        }
        if (ehGrupo(l)) grupo = &l;
        if (!porConta) {
          // By centre: the centre's line bold, its accounts indented.
          EXPECT_EQ(l.Negrito, ehGrupo(l)) << l.Texto;
          if (!ehGrupo(l)) {
            EXPECT_EQ(l.Texto.rfind("    ", 0), 0u) << l.Texto;
          }
        }
      }
      // The graphic layout's own fit test still ends pages inside groups;
      // in the plain one a group that fits a page goes whole to the next,
      // so a page may never open inside one.
      bool grafico = false;
      for (const auto& [k, v] : c.Extra) grafico = grafico || ((k == "pGrafico" || k == "pImprimirModoGrafico") && v == "1");
      if (grafico) {
        EXPECT_GT(repetidas, 0u);
      }
    }
}

// The crossed reports' amount columns are as wide as the company's figures
// need, from the definition's right edge with its gaps: on the demo
// (figures of millions) narrower than the definition's boxes, which hold
// the widest amount the ledger stores, the description up to a text column
// short of the first, every row on one line; on the copy holding the
// largest amount a column stores, all of one width that holds it whole in
// the text output.
TEST(MgmtTrialBalanceDemo, CrossedAmountColumnsAsWideAsTheCompanysFigures) {
  TempDir dir;
  TDemoOptions o;
  o.Entries = 3000;
  CopyDemoDatabase(dir / "demo.sqlite", o);
  CopyPreparedDemoDatabase(dir / "maximos.sqlite", "maximos", o, [](const std::string& p) { MaximizarValores(p); });
  struct Caso {
    const char* Modulo;
    TParams Extra;
    int Banda;
    const char* Descricao;
    std::vector<const char*> Valores;  // left to right
  } casos[] = {
      {kContaCentro, {{"pImpCampo", "12"}}, 8, "Descricao", {"Dados7", "Dados2", "Dados3", "Dados4", "Dados5"}},
      {kContaCentro, {{"pGrafico", "1"}}, 8, "Descricao", {"Dados7", "Dados2", "Dados3", "Dados4", "Dados5"}},
      {kContaCentro, {{"pListar", "2"}}, 18, "Descricao18", {"Dados2p", "Dados3p", "Dados4p", "Dados5p"}},
      {kCentroConta, {}, 8, "Dados1", {"Dados2c", "Dados3c", "Dados4c", "Dados5c"}},
      {kCentroConta, {{"pListar", "2"}, {"pImprimirModoGrafico", "1"}}, 8, "Dados1", {"Dados2c", "Dados3c", "Dados4c", "Dados5c"}},
  };
  for (const char* banco : {"demo.sqlite", "maximos.sqlite"})
    for (const Caso& c : casos) {
      std::string rotulo = std::string(banco) + " " + c.Modulo;
      for (const auto& [k, v] : c.Extra) rotulo += " " + k + "=" + v;
      SCOPED_TRACE(rotulo);
      const bool largas = std::string(banco) == "maximos.sqlite";
      TParams params{{"pCodigoEmpresa", "2"}};
      for (const auto& e : c.Extra) params.push_back(e);
      TPrintResult r = PrintModule(c.Modulo, dir / banco, params);
      const TReportDefinition def = DefinicaoDoModulo(c.Modulo);
      int linhas = 0;
      for (const TPrintPage& p : r.Log.Pages)
        for (const TPrintSection& s : p.Sections) {
          if (s.Number != c.Banda) continue;
          ++linhas;
          std::map<std::string, const TPrintObject*> ob;
          for (const TPrintObject& x : s.Objects) ob[x.Name] = &x;
          ASSERT_TRUE(ob.count(c.Descricao));
          for (const char* v : c.Valores) ASSERT_TRUE(ob.count(v)) << v;
          const TPrintObject* primeiro = ob[c.Valores.front()];
          const TPrintObject* descr = ob[c.Descricao];
          EXPECT_EQ(descr->Left + descr->Width, primeiro->Left - 6);
          std::vector<std::pair<std::string, std::string>> colunas;
          for (const char* v : c.Valores) {
            const TPrintObject* x = ob[v];
            // Nothing of a figure is cut: it fits its box in the text output.
            EXPECT_LE(int(Utf8Length(x->Text)) * 6, x->Width) << v << " " << x->Text;
            colunas.push_back({v, "Par" + std::string(v).substr(5)});  // "Dados2c": "Par2c"
          }
          const int largura = ConferirColunasGer(def, ob, colunas);
          if (largas) {
            EXPECT_GE(largura, int(1 + Utf8Length(kValorMaximoTexto)) * 6);
          } else {
            EXPECT_LT(largura, CaixaDefinida(def, c.Valores.front()).Width);
            EXPECT_EQ(descr->Text.find('\n'), std::string::npos) << descr->Text;
            EXPECT_NE(Text(s, c.Valores.back()), "") << descr->Text;  // one line: its figures with it
          }
        }
      EXPECT_GT(linhas, largas ? 2 : 20);
    }
}
