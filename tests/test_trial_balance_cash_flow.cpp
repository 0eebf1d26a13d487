// The debit-and-credit trial balance (Balancete Débito e Crédito) printed
// through the host: the debits and credits of a group of accounts and of its
// counterparts, computed from the entries, on a hand-checked fixture and on
// the demo database (figures checked by plain SQL over the entries).
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "db/demo_generator.h"
#include "host/core/rtl.h"
#include "host/data/connection.h"
#include "tests/test_support.h"

using namespace nrw;
using namespace nrwtest;

namespace {

const char* const kModulo = "nRptTrialBalanceCashFlow";

// Company 1 (branches 1 and 2), January 2024, group "1.1.1":
//   100  D 1.1.1.01 Caixa        C 3.1.1.01 Vendas        (b1)
//     5  D 1.1.1.01 Caixa        C 3.1.1.01 Vendas        (b1, origin XX)
//    50  D 1.1.1.02 Banco        C 1.1.1.01 Caixa         (b2)  inside the group
//    30  D 2.1.1.01 Fornecedores C 4.1.1.01 Despesas      (b1)  outside the group
//    20  D 4.1.1.01 Despesas     (no credit side)         (b1)  one-sided
//    40  D 4.1.1.01 Despesas     C 1.1.1.02 Banco         (b1)
//    15  D 1.1.10   Aplicações   C 2.1.1.01 Fornecedores  (b2)  "1.1.10" starts with "1.1.1"
// Company 2 (branches 1 and 3) keeps its books in euros (functional
// currency): a sale of R$ 100,00 = € 25,00 in branch 3 and a zeroing entry
// of € 7,00 into the cash. The euro is worth R$ 4,00 on 31/01/2024.
const char* const kFixture = R"SQL(
insert into EMPRESA (CODIGOEMPRESA, NOMEEMPRESA) values (1, 'Alfa Indústria Ltda'), (2, 'Beta Comércio S.A.');
insert into ESTAB (CODIGOEMPRESA, CODIGOESTAB, INSCRFEDERAL, TIPOINSCR, SIGLAESTADO, APELIDOESTAB) values
  (1, 1, '11222333000181', 2, 'SP', 'MATRIZ'), (1, 2, '11222333000262', 2, 'SP', 'FILIAL SUL'),
  (2, 1, '12345678000195', 2, 'AL', 'MATRIZ'), (2, 3, '12345678000276', 2, 'AL', 'LOJA');
insert into MOEDA (CODIGOMOEDA, NOMEMOEDA, SIGLAMOEDA, TIPOCOTACAO) values (1, 'Real', 'R$', 1), (3, 'Euro', '€', 1);
insert into COTACAO (CODIGOMOEDA, DATACOTACAO, VALORCOTACAO) values (3, '2024-01-02', 5.0), (3, '2024-01-31', 4.0);
insert into CFGIFRSCTB (CODIGOEMPRESA, ADOTAIFRS, USAMOEDAFUNCIONAL, CODIGOMOEDAFUNCIONAL, DATAINICIOMOEDAFUNC) values
  (2, 0, 1, 3, '2023-01-01');
insert into CFGPLANOESPEC (CODIGOEMPRESA, TIPOGRUPO1, TIPOGRUPO2, TIPOGRUPO3, TIPOGRUPO4, NATURGRUPO1, NATURGRUPO2,
  NATURGRUPO3, NATURGRUPO4) values (1, 1, 2, 3, 3, 1, -1, -1, 1), (2, 1, 2, 3, 3, 1, -1, -1, 1);
insert into PLANOESPEC (CODIGOEMPRESA, CONTACTB, CLASSIFCONTA, DESCRCONTA, TIPOCONTA, NATURSALDO, SITUACAOCONTA) values
  (1, 1, '1', 'ATIVO', 1, 1, 1), (1, 11, '1.1', 'CIRCULANTE', 1, 1, 1), (1, 111, '1.1.1', 'DISPONÍVEL', 1, 1, 1),
  (1, 1111, '1.1.1.01', 'Caixa', 2, 1, 1), (1, 1112, '1.1.1.02', 'Banco', 2, 1, 1),
  (1, 1110, '1.1.10', 'Aplicações', 2, 1, 1), (1, 2, '2', 'PASSIVO', 1, -1, 1),
  (1, 2111, '2.1.1.01', 'Fornecedores', 2, -1, 1), (1, 3, '3', 'RECEITAS', 1, -1, 1),
  (1, 3111, '3.1.1.01', 'Vendas', 2, -1, 1), (1, 4, '4', 'DESPESAS', 1, 1, 1),
  (1, 4111, '4.1.1.01', 'Despesas gerais', 2, 1, 1),
  (2, 1, '1', 'ATIVO', 1, 1, 1), (2, 1111, '1.1.1.01', 'Caixa Beta', 2, 1, 1), (2, 3, '3', 'RECEITAS', 1, -1, 1),
  (2, 3111, '3.1.1.01', 'Vendas Beta', 2, -1, 1);
insert into LCTOCTB (CODIGOEMPRESA, CHAVELCTOCTB, CODIGOESTAB, DATALCTOCTB, CONTACTBDEB, CONTACTBCRED, VALORLCTOCTB,
  VALORLCTOMOEDA, CODIGOORIGLCTOCTB) values
  (1, 1, 1, '2024-01-05', 1111, 3111, 100, null, 'LC'), (1, 2, 1, '2024-01-06', 1111, 3111, 5, null, 'XX'),
  (1, 3, 2, '2024-01-07', 1112, 1111, 50, null, 'LC'), (1, 4, 1, '2024-01-08', 2111, 4111, 30, null, 'LC'),
  (1, 5, 1, '2024-01-09', 4111, null, 20, null, 'LC'), (1, 6, 1, '2024-01-10', 4111, 1112, 40, null, 'LC'),
  (1, 7, 2, '2024-01-11', 1110, 2111, 15, null, 'LC'), (1, 8, 1, '2024-02-01', 1111, 3111, 999, null, 'LC'),
  (2, 1, 3, '2024-01-15', 1111, 3111, 100, 25, 'LC');
insert into ZERAMENTOCTBMOEDA (CODIGOEMPRESA, CHAVEZERAMENTO, CODIGOESTAB, DATAZERAMENTO, CONTACTBDEB, CONTACTBCRED,
  VALORZERAMENTO, CODIGOORIGLCTOCTB) values (2, 1, 3, '2024-01-31', 1111, 3111, 7, 'EN');
)SQL";

// The amounts of the lines of a run by company name and classification
// (the first word of the description with "pIncluiClassif"); totals below
// keyed "*** " + classification.
using TValores = std::map<std::string, std::pair<std::string, std::string>>;
std::map<std::string, TValores> PorEmpresa(const TPrintLog& log) {
  std::map<std::string, TValores> r;
  std::string empresa;
  for (const PrintedSection& s : PrintedSections(log)) {
    if (s.Number == 1) empresa = s["EtqEmpresa"];
    if (s.Number != 10) continue;
    std::istringstream in(s["EdtDescrDIS"]);
    std::string chave;
    in >> chave;
    if (chave == "***") chave += " " + s["EtqR5"] + "/" + s["EtqR6"];
    std::string apelido;
    if (s["EtqR5"].empty() && s["EtqR6"].empty()) continue;  // a heading: its amounts follow below
    const std::string descr = Trim(s["EdtDescrDIS"]);
    const std::size_t sp = descr.rfind(' ');
    apelido = sp == std::string::npos ? "" : descr.substr(sp + 1);
    r[empresa][chave + (s["EtqContaDIS"].empty() ? "" : "")] = {s["EtqR5"], s["EtqR6"]};
  }
  return r;
}

class CashFlowFixture : public ::testing::Test {
protected:
  static void SetUpTestSuite() { Db = new FixtureDb({kFixture}); }
  static void TearDownTestSuite() { delete Db; }
  static TPrintResult Print(TParams extra) {
    TParams p{{"pCodigoEmpresa", "1"}, {"pDataInicial", "01/01/2024"}, {"pDataFinal", "31/01/2024"},
              {"pClassifConta", "1.1.1"}, {"pIncluiClassif", "1"}};
    for (auto& e : extra) {
      bool trocado = false;
      for (auto& b : p)
        if (b.first == e.first) b.second = e.second, trocado = true;
      if (!trocado) p.push_back(e);
    }
    return Db->Print(kModulo, p);
  }
  static FixtureDb* Db;
};
FixtureDb* CashFlowFixture::Db = nullptr;

const char* const kAlfa = "Alfa Indústria Ltda";
const char* const kBeta = "Beta Comércio S.A.";

}  // namespace

// The group's accounts with their movement, the counterparts with what they
// gave to or took from the group; an entry inside the group counts on both
// sides, one outside it or one-sided nowhere; the prefix is a text prefix.
TEST_F(CashFlowFixture, GroupAndCounterpartsFromTheEntries) {
  struct Caso {
    const char* Nome;
    TParams Params;
    TValores Esperado;
  };
  const Caso casos[] = {
      {"grupo 1.1.1",
       {},
       {{"1", {"170,00", "90,00"}},
        {"1.1", {"170,00", "90,00"}},
        {"1.1.1", {"155,00", "90,00"}},
        {"1.1.1.01", {"105,00", "50,00"}},
        {"1.1.1.02", {"50,00", "40,00"}},
        {"1.1.10", {"15,00", "0,00"}},
        {"2", {"0,00", "15,00"}},
        {"2.1.1.01", {"0,00", "15,00"}},
        {"3", {"0,00", "105,00"}},
        {"3.1.1.01", {"0,00", "105,00"}},
        {"4", {"40,00", "0,00"}},
        {"4.1.1.01", {"40,00", "0,00"}}}},
      // every account: the entries whose both sides are filled
      {"sem grupo",
       {{"pClassifConta", ""}, {"pImpNivel", "1"}},
       {{"1", {"170,00", "90,00"}}, {"2", {"30,00", "15,00"}}, {"3", {"0,00", "105,00"}}, {"4", {"40,00", "30,00"}}}},
      // the origin filter leaves the entry of origin XX out
      {"origem LC",
       {{"pFiltroOrigemLcto", "LC"}, {"pImpNivel", "1"}},
       {{"1", {"165,00", "90,00"}}, {"2", {"0,00", "15,00"}}, {"3", {"0,00", "100,00"}}, {"4", {"40,00", "0,00"}}}},
      // branch 2 only
      {"filial 2",
       {{"pCodigoEstab", "2"}},
       {{"1", {"65,00", "50,00"}},
        {"1.1", {"65,00", "50,00"}},
        {"1.1.1", {"50,00", "50,00"}},
        {"1.1.1.01", {"0,00", "50,00"}},
        {"1.1.1.02", {"50,00", "0,00"}},
        {"1.1.10", {"15,00", "0,00"}},
        {"2", {"0,00", "15,00"}},
        {"2.1.1.01", {"0,00", "15,00"}}}},
      // in euros at the rate of the final date (4,00)
      {"em euros",
       {{"pCodigoMoeda", "3"}, {"pImpNivel", "1"}},
       {{"1", {"42,50", "22,50"}}, {"2", {"0,00", "3,75"}}, {"3", {"0,00", "26,25"}}, {"4", {"10,00", "0,00"}}}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.Nome);
    TPrintResult r = Print(c.Params);
    EXPECT_EQ(PorEmpresa(r.Log)[kAlfa], c.Esperado);
  }
}

// Branch modes: one line per branch (1); a title row for each account of the
// group moved in any branch (2) or in more than one (3), its branch lines
// below; the nickname after the description.
TEST_F(CashFlowFixture, BranchModes) {
  auto linhas = [](const TPrintLog& log) {
    std::vector<std::string> v;
    for (const PrintedSection& s : PrintedSections(log))
      if (s.Number == 10) v.push_back(Trim(s["EdtDescrDIS"]) + " | " + s["EtqTipoDIS"] + " " + s["EtqR5"] + " " + s["EtqR6"]);
    return v;
  };
  TPrintResult m1 = Print({{"pRelacionarFiliais", "1"}, {"pClassifConta", "1.1.1.0"}});
  EXPECT_EQ(linhas(m1.Log), (std::vector<std::string>{
                                "1   ATIVO | S 155,00 90,00",
                                "1.1   CIRCULANTE | S 155,00 90,00",
                                "1.1.1   DISPONÍVEL | S 155,00 90,00",
                                "1.1.1.01   Caixa MATRIZ |  105,00 0,00",
                                "1.1.1.01   Caixa FILIAL SUL |  0,00 50,00",
                                "1.1.1.02   Banco MATRIZ |  0,00 40,00",
                                "1.1.1.02   Banco FILIAL SUL |  50,00 0,00",
                                "3   RECEITAS | S 0,00 105,00",
                                "3.1.1.01   Vendas MATRIZ |  0,00 105,00",
                                "4   DESPESAS | S 40,00 0,00",
                                "4.1.1.01   Despesas gerais MATRIZ |  40,00 0,00",
                            }));
  auto titulos = [&](const char* modo) {
    std::vector<std::string> t;
    for (const std::string& l : linhas(Print({{"pRelacionarFiliais", modo}}).Log))
      if (l.find("| S") != std::string::npos) t.push_back(l.substr(0, l.find(" |")));
    return t;
  };
  EXPECT_EQ(titulos("2"), (std::vector<std::string>{"1   ATIVO", "1.1   CIRCULANTE", "1.1.1   DISPONÍVEL",
                                                    "1.1.1.01   CAIXA", "1.1.1.02   BANCO", "1.1.10   APLICAÇÕES",
                                                    "2   PASSIVO", "3   RECEITAS", "4   DESPESAS"}));
  EXPECT_EQ(titulos("3"), (std::vector<std::string>{"1   ATIVO", "1.1   CIRCULANTE", "1.1.1   DISPONÍVEL",
                                                    "1.1.1.01   CAIXA", "1.1.1.02   BANCO", "2   PASSIVO",
                                                    "3   RECEITAS", "4   DESPESAS"}));
}

// Totals below: titles print without amounts and their totals come below
// their accounts, deepest first.
TEST_F(CashFlowFixture, TotalsBelow) {
  TPrintResult r = Print({{"pTotalEmBaixo", "1"}, {"pClassifConta", "1.1.1.0"}, {"pIncluiClassif", "0"}});
  std::vector<std::string> v;
  for (const PrintedSection& s : PrintedSections(r.Log))
    if (s.Number == 10) v.push_back(Trim(Trim(s["EdtDescrDIS"]) + " " + s["EtqR5"] + " " + s["EtqR6"]));
  EXPECT_EQ(v, (std::vector<std::string>{"ATIVO", "CIRCULANTE", "DISPONÍVEL", "Caixa 105,00 50,00",
                                         "Banco 50,00 40,00", "*** Total DISPONÍVEL 155,00 90,00",
                                         "*** Total CIRCULANTE 155,00 90,00", "*** Total ATIVO 155,00 90,00",
                                         "RECEITAS", "Vendas 0,00 105,00", "*** Total RECEITAS 0,00 105,00",
                                         "DESPESAS", "Despesas gerais 40,00 0,00", "*** Total DESPESAS 40,00 0,00"}));
}

// A company in its functional currency after one that is not: its amounts
// are read in euros, unconverted, with the zeroing entries unless the origin
// filter leaves "ZZ" out; a company that fails (no branch 3) is reported
// and the next one printed.
TEST_F(CashFlowFixture, FunctionalCurrencyZeroingAndAFailingCompany) {
  struct Caso {
    const char* Nome;
    TParams Params;
    std::pair<std::string, std::string> Caixa, CaixaAlfa;
  };
  // Alfa in euros at 4,00: 105,00 / 50,00 with every origin, 100,00 / 50,00 with LC.
  const Caso casos[] = {
      {"todas as origens", {}, {"32,00", "0,00"}, {"26,25", "12,50"}},
      {"LC e ZZ", {{"pFiltroOrigemLcto", "LC;ZZ"}}, {"32,00", "0,00"}, {"25,00", "12,50"}},
      {"só LC", {{"pFiltroOrigemLcto", "LC"}}, {"25,00", "0,00"}, {"25,00", "12,50"}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.Nome);
    TParams p{{"pCodigoEmpresa", "0"}, {"pCodigoMoeda", "3"}};
    p.insert(p.end(), c.Params.begin(), c.Params.end());
    TPrintResult r = Print(p);
    auto v = PorEmpresa(r.Log);
    EXPECT_EQ(v[kBeta]["1.1.1.01"], c.Caixa);
    EXPECT_EQ(v[kAlfa]["1.1.1.01"], c.CaixaAlfa);
  }
  TPrintResult r = Print({{"pCodigoEmpresa", "0"}, {"pCodigoMoeda", "3"}, {"pCodigoEstab", "3"}});
  auto v = PorEmpresa(r.Log);
  EXPECT_EQ(v.count(kAlfa), 0u);
  EXPECT_EQ(v[kBeta]["1.1.1.01"], (std::pair<std::string, std::string>{"32,00", "0,00"}));
  ASSERT_FALSE(r.Log.Messages.empty());
  EXPECT_EQ(r.Log.Messages[0].Kind, 0);
  EXPECT_NE(r.Log.Messages[0].Text.find("inexistente"), std::string::npos) << r.Log.Messages[0].Text;
}

// ---- demo database -------------------------------------------------------------

namespace {

class CashFlowDemo : public ::testing::Test {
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
TempDir* CashFlowDemo::Dir = nullptr;

double Numero(const std::string& t) {
  std::string s;
  for (char c : t)
    if (c == ',') s += '.';
    else if (c != '.') s += c;
  return s.empty() ? 0 : std::stod(s);
}

}  // namespace

// Companies 1, 3 and 4, group "1.1.01" and every account: the first level's
// debits equal its credits; each account's amounts equal the SQL sums of the
// entries that touch the group.
TEST_F(CashFlowDemo, DebitsEqualCreditsAndEveryAmountIsTheSumOfItsEntries) {
  const std::string db = *Dir / "demo.sqlite";
  auto conn = OpenConnection(db);
  for (const char* empresa : {"1", "3", "4"})
    for (const char* grupo : {"1.1.01", ""}) {
      SCOPED_TRACE(std::string("empresa ") + empresa + " grupo '" + grupo + "'");
      TPrintResult r = PrintModule(kModulo, db,
                                   {{"pCodigoEmpresa", empresa}, {"pDataInicial", "01/01/2024"},
                                    {"pDataFinal", "31/12/2024"}, {"pClassifConta", grupo}, {"pIncluiClassif", "1"},
                                    {"pIncluiCodReduz", "1"}});
      // The SQL sums: debit and credit per account of the entries with both
      // sides filled and one of them in the group.
      const std::string p = std::string(grupo) + "%";
      auto q = conn->Query(
          "select P.CONTACTB, coalesce(sum(case when L.CONTACTBDEB = P.CONTACTB then L.VALORLCTOCTB end), 0),"
          " coalesce(sum(case when L.CONTACTBCRED = P.CONTACTB then L.VALORLCTOCTB end), 0)"
          " from LCTOCTB L join PLANOESPEC D on D.CODIGOEMPRESA = L.CODIGOEMPRESA and D.CONTACTB = L.CONTACTBDEB"
          " join PLANOESPEC C on C.CODIGOEMPRESA = L.CODIGOEMPRESA and C.CONTACTB = L.CONTACTBCRED"
          " join PLANOESPEC P on P.CODIGOEMPRESA = L.CODIGOEMPRESA and P.CONTACTB in (L.CONTACTBDEB, L.CONTACTBCRED)"
          " where L.CODIGOEMPRESA = " + std::string(empresa) +
              " and L.DATALCTOCTB between '2024-01-01' and '2024-12-31'"
              " and (D.CLASSIFCONTA like :p or C.CLASSIFCONTA like :p) group by P.CONTACTB",
          Variant(p));
      std::map<std::string, std::pair<double, double>> esperado;
      for (q->First(); !q->Eof(); q->Next())
        esperado[q->Fields(0)->AsString()] = {q->Fields(1)->AsFloat(), q->Fields(2)->AsFloat()};
      double debitos = 0, creditos = 0;
      int analiticas = 0;
      for (const PrintedSection& s : PrintedSections(r.Log)) {
        if (s.Number != 10) continue;
        std::istringstream in(s["EdtDescrDIS"]);
        std::string classif;
        in >> classif;
        if (classif.find('.') == std::string::npos) {
          debitos += Numero(s["EtqR5"]);
          creditos += Numero(s["EtqR6"]);
        }
        if (s["EtqTipoDIS"] == "S") continue;
        ++analiticas;
        const auto e = esperado[s["EtqContaDIS"]];
        EXPECT_NEAR(Numero(s["EtqR5"]), e.first, 0.005) << classif;
        EXPECT_NEAR(Numero(s["EtqR6"]), e.second, 0.005) << classif;
      }
      EXPECT_GT(analiticas, 3);
      EXPECT_GT(debitos, 0);
      EXPECT_NEAR(debitos, creditos, 0.005);
    }
}

// A page per first-level group: the break comes between printed lines, so a
// group whose first rows are left out still starts its own page once.
TEST_F(CashFlowFixture, PagePerGroup) {
  TPrintResult r = Print({{"pQuebraGrupo", "1"}, {"pImpNivel", "2"}});
  std::vector<std::string> v;
  for (const PrintedSection& s : PrintedSections(r.Log))
    if (s.Number == 10) v.push_back(std::to_string(s.Page) + " " + Trim(s["EdtDescrDIS"]));
  EXPECT_EQ(v, (std::vector<std::string>{"1 1   ATIVO", "1 1.1   CIRCULANTE", "2 2   PASSIVO", "3 3   RECEITAS",
                                         "4 4   DESPESAS"}));
}

// Every company with one branch: the statements run again for each company
// and may come back with other column kinds (a company without that branch
// has no rows); each company's lines are still the sums of that branch's
// entries.
TEST_F(CashFlowDemo, OneBranchOfEveryCompany) {
  const std::string db = *Dir / "demo.sqlite";
  auto conn = OpenConnection(db);
  for (const char* estab : {"2", "1"}) {
    SCOPED_TRACE(std::string("filial ") + estab);
    TPrintResult r = PrintModule(kModulo, db,
                                 {{"pCodigoEmpresa", "0"}, {"pDataInicial", "01/12/2023"}, {"pDataFinal", "31/12/2023"},
                                  {"pCodigoEstab", estab}, {"pIncluiClassif", "1"}, {"pIncluiCodReduz", "1"}});
    auto q = conn->Query(
        "select E.NOMEEMPRESA, P.CONTACTB,"
        " coalesce(sum(case when L.CONTACTBDEB = P.CONTACTB then L.VALORLCTOCTB end), 0),"
        " coalesce(sum(case when L.CONTACTBCRED = P.CONTACTB then L.VALORLCTOCTB end), 0)"
        " from LCTOCTB L join EMPRESA E on E.CODIGOEMPRESA = L.CODIGOEMPRESA"
        " join PLANOESPEC D on D.CODIGOEMPRESA = L.CODIGOEMPRESA and D.CONTACTB = L.CONTACTBDEB"
        " join PLANOESPEC C on C.CODIGOEMPRESA = L.CODIGOEMPRESA and C.CONTACTB = L.CONTACTBCRED"
        " join PLANOESPEC P on P.CODIGOEMPRESA = L.CODIGOEMPRESA and P.CONTACTB in (L.CONTACTBDEB, L.CONTACTBCRED)"
        " where L.CODIGOESTAB = :e and L.DATALCTOCTB between '2023-12-01' and '2023-12-31'"
        " group by E.NOMEEMPRESA, P.CONTACTB",
        Variant(static_cast<long long>(StrToInt(estab))));
    std::map<std::string, std::map<std::string, std::pair<double, double>>> esperado;
    for (q->First(); !q->Eof(); q->Next())
      esperado[q->Fields(0)->AsString()][q->Fields(1)->AsString()] = {q->Fields(2)->AsFloat(), q->Fields(3)->AsFloat()};
    ASSERT_FALSE(esperado.empty());
    std::string empresa;
    std::map<std::string, int> analiticas;
    for (const PrintedSection& s : PrintedSections(r.Log)) {
      if (s.Number == 1) empresa = s["EtqEmpresa"];
      if (s.Number != 10 || s["EtqTipoDIS"] == "S") continue;
      ++analiticas[empresa];
      const auto e = esperado[empresa][s["EtqContaDIS"]];
      EXPECT_NEAR(Numero(s["EtqR5"]), e.first, 0.005) << empresa << " " << s["EdtDescrDIS"];
      EXPECT_NEAR(Numero(s["EtqR6"]), e.second, 0.005) << empresa << " " << s["EdtDescrDIS"];
    }
    for (const auto& [nome, contas] : esperado) EXPECT_GT(analiticas[nome], 0) << nome;
  }
}
