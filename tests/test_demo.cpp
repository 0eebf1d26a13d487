// The demo ledger: schema, determinism and the accounting invariants the
// reports rely on (balanced entries, stored balances equal to the entries,
// closed years, apportioned management entries, valid registrations).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <tuple>

#include "db/demo_generator.h"
#include "host/core/exception.h"
#include "host/core/rtl.h"
#include "host/data/connection.h"
#include "test_support.h"

using namespace nrw;
using nrwtest::TempDir;

namespace {

int64_t Scalar(TnConnection& c, const std::string& sql, const Variant& values = Variant()) {
  auto ds = c.Query(sql, values);
  return ds->Eof() ? 0 : ds->Fields(0)->AsLargeInt();
}

TDemoOptions SmallLedger(uint32_t seed = 1) {
  TDemoOptions o;
  o.Companies = 4;
  o.Entries = 2000;
  o.Seed = seed;
  return o;
}

Variant Day(int y, int m, int d) { return Variant::Date(EncodeDate(y, m, d)); }

// The invariants, on any engine.
void CheckInvariants(TnConnection& c) {
  SCOPED_TRACE(c.Engine());
  // Every account an entry names exists in its company's chart, is analytic
  // and is not switched off.
  EXPECT_EQ(Scalar(c, "select count(*) from LCTOCTB L where not exists (select 1 from PLANOESPEC P where "
                      "P.CODIGOEMPRESA = L.CODIGOEMPRESA and P.CONTACTB = L.CONTACTBDEB and P.TIPOCONTA = 2 and "
                      "P.SITUACAOCONTA = 1) and L.CONTACTBDEB is not null"),
            0);
  EXPECT_EQ(Scalar(c, "select count(*) from LCTOCTB L where not exists (select 1 from PLANOESPEC P where "
                      "P.CODIGOEMPRESA = L.CODIGOEMPRESA and P.CONTACTB = L.CONTACTBCRED and P.TIPOCONTA = 2 and "
                      "P.SITUACAOCONTA = 1) and L.CONTACTBCRED is not null"),
            0);
  EXPECT_EQ(Scalar(c, "select count(*) from LCTOCTB where VALORLCTOCTB <= 0 or (CONTACTBDEB is null and CONTACTBCRED is null)"), 0);

  // The one-sided entries are exactly the documented ones.
  auto one = c.Query("select CODIGOEMPRESA, DATALCTOCTB, CONTACTBDEB, CONTACTBCRED from LCTOCTB "
                     "where CONTACTBDEB is null or CONTACTBCRED is null order by CHAVELCTOCTB",
                     Variant());
  int debitOnly = 0, creditOnly = 0;
  for (one->First(); !one->Eof(); one->Next()) {
    EXPECT_EQ(one->Fields(0)->AsInteger(), kOneSidedCompany);
    EXPECT_EQ(one->Fields(1)->Value(), Day(kOneSidedYear, kOneSidedMonth, kOneSidedDay));
    (one->Fields(3)->IsNull() ? debitOnly : creditOnly)++;
  }
  EXPECT_EQ(debitOnly, kOneSidedDebitOnly);
  EXPECT_EQ(creditOnly, kOneSidedCreditOnly);
  // ... and they make the only day whose debits and credits differ.
  auto days = c.Query("select CODIGOEMPRESA, DATALCTOCTB from LCTOCTB group by CODIGOEMPRESA, DATALCTOCTB having "
                      "abs(sum(case when CONTACTBDEB is null then 0 else VALORLCTOCTB end) - "
                      "sum(case when CONTACTBCRED is null then 0 else VALORLCTOCTB end)) > 0.001",
                      Variant());
  ASSERT_EQ(days->RecordCount(), 1);
  EXPECT_EQ(days->Fields(0)->AsInteger(), kOneSidedCompany);

  // SALDOCTB ('LN') holds exactly the daily debit and credit sums of the entries.
  const std::string sides =
      "(select CODIGOEMPRESA E, CONTACTBDEB C, CODIGOESTAB B, DATALCTOCTB D, VALORLCTOCTB VD, 0 VC from LCTOCTB where CONTACTBDEB is not null "
      " union all select CODIGOEMPRESA, CONTACTBCRED, CODIGOESTAB, DATALCTOCTB, 0, VALORLCTOCTB from LCTOCTB where CONTACTBCRED is not null) X";
  const std::string sums = "(select E, C, B, D, sum(VD) VD, sum(VC) VC from " + sides + " group by E, C, B, D) A";
  EXPECT_EQ(Scalar(c, "select count(*) from " + sums +
                          " left join SALDOCTB S on S.CODIGOEMPRESA = A.E and S.CONTACTB = A.C and S.CODIGOESTAB = A.B and "
                          "S.DATASALDO = A.D and S.TIPOLANCAMENTO = 'LN' where S.CONTACTB is null or abs(S.VALORDEB - A.VD) > 0.001 or "
                          "abs(S.VALORCRED - A.VC) > 0.001"),
            0);
  EXPECT_EQ(Scalar(c, "select count(*) from SALDOCTB S where S.TIPOLANCAMENTO = 'LN' and not exists (select 1 from LCTOCTB L "
                      "where L.CODIGOEMPRESA = S.CODIGOEMPRESA and L.CODIGOESTAB = S.CODIGOESTAB and L.DATALCTOCTB = S.DATASALDO "
                      "and (L.CONTACTBDEB = S.CONTACTB or L.CONTACTBCRED = S.CONTACTB))"),
            0);

  // The first year is closed: no result account keeps a balance at its end.
  EXPECT_EQ(Scalar(c, "select count(*) from (select E, C, B from " + sides +
                          " join PLANOESPEC P on P.CODIGOEMPRESA = X.E and P.CONTACTB = X.C where X.D <= :fim and "
                          "substr(P.CLASSIFCONTA, 1, 1) in ('3', '4', '5') group by E, C, B having abs(sum(VD) - sum(VC)) > 0.001) R",
                   Day(kDemoFirstYear, 12, 31)),
            0);
  // The same in the functional currency, entries plus zeroing entries.
  EXPECT_EQ(Scalar(c, "select count(*) from (select E, C, sum(V) V from ("
                      " select CODIGOEMPRESA E, CONTACTBDEB C, VALORLCTOMOEDA V from LCTOCTB where DATALCTOCTB <= :fim and CONTACTBDEB is not null"
                      " and VALORLCTOMOEDA is not null"
                      " union all select CODIGOEMPRESA, CONTACTBCRED, -VALORLCTOMOEDA from LCTOCTB where DATALCTOCTB <= :fim and CONTACTBCRED is not null"
                      " and VALORLCTOMOEDA is not null"
                      " union all select CODIGOEMPRESA, CONTACTBDEB, VALORZERAMENTO from ZERAMENTOCTBMOEDA"
                      " union all select CODIGOEMPRESA, CONTACTBCRED, -VALORZERAMENTO from ZERAMENTOCTBMOEDA) Y"
                      " join PLANOESPEC P on P.CODIGOEMPRESA = Y.E and P.CONTACTB = Y.C where substr(P.CLASSIFCONTA, 1, 1) in ('3', '4', '5')"
                      " group by E, C having abs(sum(V)) > 0.001) R",
                   Day(kDemoFirstYear, 12, 31)),
            0);
  EXPECT_GT(Scalar(c, "select count(*) from ZERAMENTOCTBMOEDA"), 0);

  // Every side on an account under cost-centre control is apportioned in
  // full, but for the three deliberate faults: company 1, from 03/06/2024,
  // in key order a debit side R$ 10,00 short, a credit side R$ 5,00 over and
  // a side without any management entry.
  auto faltas = c.Query(
      "select L.CODIGOEMPRESA, L.CHAVELCTOCTB, L.DATALCTOCTB, S.NATUR, L.VALORLCTOCTB - coalesce((select sum(G.VALORLCTOGER) "
      "from LCTOGER G where G.CODIGOEMPRESA = L.CODIGOEMPRESA and G.CHAVELCTOCTB = L.CHAVELCTOCTB and G.CONTACTB = S.CONTA "
      "and G.NATURLCTOCTB = S.NATUR), 0) as DIF, (select count(*) from LCTOGER G where G.CODIGOEMPRESA = L.CODIGOEMPRESA "
      "and G.CHAVELCTOCTB = L.CHAVELCTOCTB and G.NATURLCTOCTB = S.NATUR) as PARTES, L.VALORLCTOCTB "
      "from LCTOCTB L join (select CODIGOEMPRESA E, CHAVELCTOCTB K, CONTACTBDEB CONTA, 1 NATUR from LCTOCTB "
      "union all select CODIGOEMPRESA, CHAVELCTOCTB, CONTACTBCRED, -1 from LCTOCTB) S "
      "on S.E = L.CODIGOEMPRESA and S.K = L.CHAVELCTOCTB "
      "join PLESPECCENCUS P on P.CODIGOEMPRESA = L.CODIGOEMPRESA and P.CONTACTB = S.CONTA "
      "where L.CODIGOORIGLCTOCTB <> 'EN' and abs(L.VALORLCTOCTB - coalesce((select sum(G.VALORLCTOGER) from LCTOGER G "
      "where G.CODIGOEMPRESA = L.CODIGOEMPRESA and G.CHAVELCTOCTB = L.CHAVELCTOCTB and G.CONTACTB = S.CONTA "
      "and G.NATURLCTOCTB = S.NATUR), 0)) > 0.001 order by L.CODIGOEMPRESA, L.CHAVELCTOCTB",
      Variant());
  // A ledger too small to hold three controlled entries from that day on
  // (no random entries at all) has fewer, in the same order.
  const int elegiveis = int(Scalar(c,
      "select count(*) from LCTOCTB L where L.CODIGOEMPRESA = :e and L.DATALCTOCTB >= :d and L.CODIGOORIGLCTOCTB <> 'EN' "
      "and exists (select 1 from PLESPECCENCUS P where P.CODIGOEMPRESA = L.CODIGOEMPRESA and P.CONTACTB in "
      "(L.CONTACTBDEB, L.CONTACTBCRED))",
      VarArrayOf({Variant(kApportionFaultCompany), Day(kApportionFaultYear, kApportionFaultMonth, kApportionFaultDay)})));
  ASSERT_LE(faltas->RecordCount(), 3);
  if (elegiveis >= 10) {
    EXPECT_EQ(faltas->RecordCount(), 3);
  }
  int n = 0;
  for (faltas->First(); !faltas->Eof(); faltas->Next(), ++n) {
    EXPECT_EQ(faltas->Fields(0)->AsInteger(), kApportionFaultCompany);
    EXPECT_GE(faltas->Fields(2)->AsDateTime(), EncodeDate(kApportionFaultYear, kApportionFaultMonth, kApportionFaultDay));
    if (n == 0) {
      EXPECT_EQ(faltas->Fields(3)->AsInteger(), 1);
      EXPECT_NEAR(faltas->Fields(4)->AsFloat(), kApportionShortCents / 100.0, 0.001);
    } else if (n == 1) {
      EXPECT_EQ(faltas->Fields(3)->AsInteger(), -1);
      EXPECT_NEAR(faltas->Fields(4)->AsFloat(), -kApportionOverCents / 100.0, 0.001);
    } else {
      EXPECT_EQ(faltas->Fields(5)->AsInteger(), 0);
      EXPECT_NEAR(faltas->Fields(4)->AsFloat(), faltas->Fields(6)->AsFloat(), 0.001);
    }
  }
  // Management entries use analytic centres only.
  EXPECT_EQ(Scalar(c, "select count(*) from LCTOGER G where not exists (select 1 from CENTROCUSTO C where C.CODIGOEMPRESA = G.CODIGOEMPRESA "
                      "and C.CODIGOCENTROCUSTO = G.CODIGOCENTROCUSTO and C.TIPOCENTROCUSTO = 2)"),
            0);
  // No balance-sheet account ends against its nature (implanted balances
  // included): receipts, payments and costs never exceed what is there.
  EXPECT_EQ(Scalar(c, "select count(*) from (select Y.E, Y.C from ("
                      " select CODIGOEMPRESA E, CONTACTBDEB C, VALORLCTOCTB V from LCTOCTB where CONTACTBDEB is not null"
                      " union all select CODIGOEMPRESA, CONTACTBCRED, -VALORLCTOCTB from LCTOCTB where CONTACTBCRED is not null"
                      " union all select CODIGOEMPRESA, CONTACTB, VALORSALDO * NATUREZASALDO from SALDOIMPLANTADO) Y"
                      " join PLANOESPEC P on P.CODIGOEMPRESA = Y.E and P.CONTACTB = Y.C where substr(P.CLASSIFCONTA, 1, 1) in ('1', '2')"
                      " group by Y.E, Y.C, P.NATURSALDO having sum(Y.V) * P.NATURSALDO < -0.001) R"),
            0);
  // Implanted opening balances balance.
  EXPECT_EQ(Scalar(c, "select count(*) from (select CODIGOEMPRESA from SALDOIMPLANTADO group by CODIGOEMPRESA "
                      "having abs(sum(VALORSALDO * NATUREZASALDO)) > 0.001) R"),
            0);
}

// Registrations by kind: 1 CPF, 2 CNPJ, 3 CEI.
void CheckRegistrations(TnConnection& c, const std::string& sql, std::set<int>& kinds) {
  auto ds = c.Query(sql, Variant());
  for (ds->First(); !ds->Eof(); ds->Next()) {
    int kind = ds->Fields(0)->AsInteger();
    std::string digits = ds->Fields(1)->AsString();
    kinds.insert(kind);
    if (kind == 1) EXPECT_TRUE(ValidCPF(digits)) << digits;
    else if (kind == 2) EXPECT_TRUE(ValidCNPJ(digits)) << digits;
    else if (kind == 3) EXPECT_TRUE(ValidCEI(digits)) << digits;
    else ADD_FAILURE() << "tipo de inscrição " << kind;
  }
}

}  // namespace

// ---- registrations ----------------------------------------------------------

TEST(DemoRegistrations, CheckDigits) {
  // Published examples, and each with one digit changed.
  EXPECT_TRUE(ValidCNPJ("11222333000181"));
  EXPECT_FALSE(ValidCNPJ("11222333000182"));
  EXPECT_FALSE(ValidCNPJ("11222333100181"));
  EXPECT_EQ(CompleteCNPJ("112223330001"), "11222333000181");
  EXPECT_TRUE(ValidCPF("52998224725"));
  EXPECT_FALSE(ValidCPF("52998224726"));
  EXPECT_EQ(CompleteCPF("529982247"), "52998224725");
  // Repeated digits pass the arithmetic but are not registrations.
  EXPECT_FALSE(ValidCPF("11111111111"));
  EXPECT_FALSE(ValidCNPJ("00000000000000"));
  // Wrong length or non-digits.
  EXPECT_FALSE(ValidCNPJ("1122233300018"));
  EXPECT_FALSE(ValidCPF("5299822472a"));
  std::string cei = CompleteCEI("1234567890");
  EXPECT_TRUE(ValidCEI(cei));
  cei[3] = cei[3] == '9' ? '0' : char(cei[3] + 1);
  EXPECT_FALSE(ValidCEI(cei));
}

// ---- schema -----------------------------------------------------------------

TEST(DemoSchema, OneSourceForBothEngines) {
  std::string lite = SchemaScript("sqlite"), pg = SchemaScript("postgresql");
  EXPECT_NE(lite.find("LOGOTIPOEMPRESA BLOB"), std::string::npos);
  EXPECT_NE(pg.find("LOGOTIPOEMPRESA BYTEA"), std::string::npos);
  EXPECT_EQ(pg.find(" BLOB"), std::string::npos);
  // Tables stored in their key's order on SQLite are plain tables on PostgreSQL.
  EXPECT_NE(lite.find(") WITHOUT ROWID;"), std::string::npos);
  EXPECT_EQ(pg.find("WITHOUT ROWID"), std::string::npos);
  // The two parts split at the index marker and together make the whole.
  EXPECT_EQ(SchemaScript("sqlite", 0) + SchemaScript("sqlite", 1), lite);
  EXPECT_EQ(SchemaScript("sqlite", 0).find("CREATE INDEX"), std::string::npos);
  EXPECT_EQ(SchemaScript("sqlite", 1).find("CREATE TABLE"), std::string::npos);
}

TEST(DemoSchema, TablesAndKeys) {
  auto tables = SchemaTables();
  std::set<std::string> names(tables.begin(), tables.end());
  for (const char* t : {"EMPRESA", "ESTAB", "CENTROCUSTO", "LCTOCTB", "SALDOCTB", "LCTOGER", "ZERAMENTOCTBMOEDA", "PLANOESPEC",
                        "CFGPLANOESPEC", "DEFPLANOESPEC", "DRE", "DREDETALHE", "CFGDRE", "COTACAO", "SOCIO", "CONTADOR",
                        "PLESPREGRAAUDCTBSEQ", "PLPADINDICESEQ", "DECLARACAONBCTG1002", "OPENFINANCECONCCARTAOLCTO"})
    EXPECT_TRUE(names.count(t)) << t;
  EXPECT_FALSE(names.count("VESTABHISTORICOATUAL"));  // a view, not a table
  EXPECT_EQ(SchemaPrimaryKey("LCTOCTB"), (std::vector<std::string>{"CODIGOEMPRESA", "CHAVELCTOCTB"}));
  EXPECT_EQ(SchemaPrimaryKey("lctoctb"), (std::vector<std::string>{"CODIGOEMPRESA", "CHAVELCTOCTB"}));
  EXPECT_EQ(SchemaPrimaryKey("EMPRESA"), (std::vector<std::string>{"CODIGOEMPRESA"}));
  EXPECT_EQ(SchemaPrimaryKey("TIPOLOGRADOURO"), (std::vector<std::string>{"CODIGOTIPOLOGRAD"}));
  EXPECT_TRUE(SchemaPrimaryKey("NADA").empty());
  // Every table has a key, so the checksum reads every table in a fixed order.
  for (const std::string& t : tables) EXPECT_FALSE(SchemaPrimaryKey(t).empty()) << t;
}

TEST(DemoSchema, LoadsOnAnEmptySQLiteFile) {
  TempDir dir;
  auto conn = OpenConnection(dir / "vazio.db", true);
  CreateSchema(*conn);
  for (const std::string& t : SchemaTables()) EXPECT_TRUE(conn->TableExists(t)) << t;
  EXPECT_TRUE(conn->TableExists("VESTABHISTORICOATUAL"));
  // The aggregate of the balance providers is answered from the covering indexes.
  auto plan = conn->Query("explain query plan select CONTACTBDEB, sum(VALORLCTOCTB) from LCTOCTB where CODIGOEMPRESA = 1 and "
                          "DATALCTOCTB between '2024-01-01' and '2024-12-31' group by CONTACTBDEB",
                          Variant());
  std::string detail;
  for (plan->First(); !plan->Eof(); plan->Next()) detail += plan->FieldByName("detail")->AsString() + "\n";
  EXPECT_NE(detail.find("COVERING INDEX IX_LCTOCTB_DATA_DEB"), std::string::npos) << detail;
}

// ---- the generated ledger ----------------------------------------------------------

class DemoLedger : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    Dir = new TempDir();
    Path = *Dir / "demo.db";
    GenerateDemoDatabase(Path, SmallLedger());
  }
  static void TearDownTestSuite() {
    delete Dir;
    Dir = nullptr;
  }
  void SetUp() override { Conn = OpenConnection(Path); }

  static TempDir* Dir;
  static std::string Path;
  std::unique_ptr<TnConnection> Conn;
};
TempDir* DemoLedger::Dir = nullptr;
std::string DemoLedger::Path;

TEST_F(DemoLedger, HoldsTheRequestedEntries) {
  EXPECT_EQ(Scalar(*Conn, "select count(*) from EMPRESA"), 4);
  // The balance-control entries of company 4 come on top of the count.
  EXPECT_EQ(Scalar(*Conn, "select count(*) from LCTOCTB"), 2000 + kBalanceControlEntries);
  // Two fiscal years, in every company.
  EXPECT_EQ(Scalar(*Conn, "select count(distinct CODIGOEMPRESA) from LCTOCTB where DATALCTOCTB between :i and :f",
                   VarArrayOf({Day(kDemoFirstYear + 1, 1, 1), Day(kDemoFirstYear + 1, 12, 31)})),
            4);
  EXPECT_EQ(Scalar(*Conn, "select count(*) from LCTOCTB where DATALCTOCTB < :i or DATALCTOCTB > :f",
                   VarArrayOf({Day(kDemoFirstYear, 1, 1), Day(kDemoFirstYear + 1, 12, 31)})),
            0);
  // No file is left beside the database (the file it was made in, under
  // a hidden name of its own, is the database now), once this test's own
  // connection is closed.
  Conn.reset();
  for (const auto& e : std::filesystem::directory_iterator(Dir->Path))
    EXPECT_EQ(e.path().filename().string(), "demo.db");
}

TEST_F(DemoLedger, Invariants) { CheckInvariants(*Conn); }

TEST_F(DemoLedger, Registrations) {
  std::set<int> branches, others;
  CheckRegistrations(*Conn, "select TIPOINSCR, INSCRFEDERAL from ESTAB", branches);
  CheckRegistrations(*Conn, "select TIPOINSCR, INSCRFEDERAL from ESTABHISTORICO", branches);
  CheckRegistrations(*Conn, "select TIPOINSCR, INSCRFEDERAL from PESSOA", others);
  CheckRegistrations(*Conn, "select TIPOINSCR, INSCRFEDERAL from SOCIO", others);
  EXPECT_EQ(branches, (std::set<int>{1, 2, 3}));  // a rural producer by CPF and a site by CEI
  EXPECT_EQ(others, (std::set<int>{1, 2}));
  // A company's branches share the CNPJ root and carry their order in it.
  auto ds = Conn->Query("select CODIGOESTAB, INSCRFEDERAL from ESTAB where CODIGOEMPRESA = 1 order by CODIGOESTAB", Variant());
  std::string root = ds->Fields(1)->AsString().substr(0, 8);
  for (ds->First(); !ds->Eof(); ds->Next()) {
    EXPECT_EQ(ds->Fields(1)->AsString().substr(0, 8), root);
    EXPECT_EQ(std::stoi(ds->Fields(1)->AsString().substr(8, 4)), ds->Fields(0)->AsInteger());
  }
}

TEST_F(DemoLedger, ChartAndCostCentreTrees) {
  // Every account and every centre below the first level has a synthetic
  // parent one level up; analytic ones have no children.
  for (const auto& [table, key, classif, tipo] :
       std::vector<std::tuple<std::string, std::string, std::string, std::string>>{
           {"PLANOESPEC", "CODIGOEMPRESA", "CLASSIFCONTA", "TIPOCONTA"},
           {"PLANOPADRAO", "CODIGOPADRAO", "CLASSIFCONTA", "TIPOCONTA"},
           {"CENTROCUSTO", "CODIGOEMPRESA", "CLASSIFCENTROCUSTO", "TIPOCENTROCUSTO"}}) {
    SCOPED_TRACE(table);
    auto ds = Conn->Query("select " + key + ", " + classif + ", " + tipo + " from " + table, Variant());
    std::map<std::pair<int, std::string>, int> kind;
    for (ds->First(); !ds->Eof(); ds->Next()) kind[{ds->Fields(0)->AsInteger(), ds->Fields(1)->AsString()}] = ds->Fields(2)->AsInteger();
    ASSERT_FALSE(kind.empty());
    std::set<std::pair<int, std::string>> parents;
    int deepest = 0;
    for (const auto& [k, t] : kind) {
      const std::string& c = k.second;
      deepest = std::max(deepest, int(std::count(c.begin(), c.end(), '.')) + 1);
      EXPECT_TRUE(t == 1 || t == 2) << c;
      std::size_t dot = c.rfind('.');
      if (dot == std::string::npos) continue;
      auto parent = kind.find({k.first, c.substr(0, dot)});
      ASSERT_NE(parent, kind.end()) << c;
      EXPECT_EQ(parent->second, 1) << c;
      parents.insert(parent->first);
    }
    for (const auto& [k, t] : kind) EXPECT_EQ(t == 1, parents.count(k) == 1) << k.second;
    if (table != "CENTROCUSTO") {
      EXPECT_EQ(deepest, 5);
    } else {
      EXPECT_EQ(deepest, 3);
      EXPECT_TRUE(kind.count({1, "10"}) && kind.count({1, "10.1"}));
    }
  }
  // The first-level natures: assets debit, liabilities and revenues credit.
  EXPECT_EQ(Scalar(*Conn, "select NATURSALDO from PLANOESPEC where CODIGOEMPRESA = 1 and CLASSIFCONTA = '1'"), 1);
  EXPECT_EQ(Scalar(*Conn, "select NATURSALDO from PLANOESPEC where CODIGOEMPRESA = 1 and CLASSIFCONTA = '2'"), -1);
  EXPECT_EQ(Scalar(*Conn, "select TIPOGRUPO3 from CFGPLANOESPEC where CODIGOEMPRESA = 1"), 3);
}

TEST_F(DemoLedger, ConfigurationTheReportsLookFor) {
  // Address header: a company in Alagoas with header kind 2.
  EXPECT_EQ(Scalar(*Conn, "select count(*) from ESTAB E join CFGEMPRESAGEM G on G.CODIGOEMPRESA = E.CODIGOEMPRESA "
                          "where E.SIGLAESTADO = 'AL' and G.TIPOINFCABECALHO = 2"),
            1);
  // Cash and equity roles everywhere; profit and loss roles missing in one company only.
  EXPECT_EQ(Scalar(*Conn, "select count(distinct CODIGOEMPRESA) from DEFPLANOESPEC where TIPOCONTA = 3"), 4);
  EXPECT_EQ(Scalar(*Conn, "select count(distinct CODIGOEMPRESA) from DEFPLANOESPEC where TIPOCONTA = 7"), 4);
  EXPECT_EQ(Scalar(*Conn, "select count(distinct CODIGOEMPRESA) from DEFPLANOESPEC where TIPOCONTA in (1, 2, 4, 5)"), 3);
  // A restated year with restatement entries in its last month.
  EXPECT_EQ(Scalar(*Conn, "select SITUACAO from STATUSEXERCSOCIALCTB where CODIGOEMPRESA = 2 and DATAINICIAL <= :d and "
                          "(DATAFINAL >= :d or DATAFINAL is null)",
                   Day(kDemoFirstYear, 6, 30)),
            4);
  EXPECT_GT(Scalar(*Conn, "select count(CHAVELCTOCTB) from LCTOCTB where CODIGOEMPRESA = 2 and DATALCTOCTB between :i and :f "
                          "and CODIGOORIGLCTOCTB = 'AA'",
                   VarArrayOf({Day(kDemoFirstYear, 12, 1), Day(kDemoFirstYear, 12, 31)})),
            0);
  EXPECT_GT(Scalar(*Conn, "select count(*) from LCTOCTB where CODIGOORIGLCTOCTB = 'AI'"), 0);
  EXPECT_EQ(Scalar(*Conn, "select count(*) from ORIGEMLCTOCTB where CODIGOORIGLCTOCTB in ('AA', 'AI')"), 2);
  // Front-and-back books and the current registration of a branch.
  EXPECT_EQ(Scalar(*Conn, "select FRENTEVERSO from CONTROLELIVRO where CODIGOEMPRESA = 1 and CODIGOESTAB = 1 and TIPOLIVRO = 13"), 1);
  auto current = Conn->Query("select DATAHISTORICO, INSCRESTAD from VESTABHISTORICOATUAL where CODIGOEMPRESA = 1 and CODIGOESTAB = 1", Variant());
  ASSERT_EQ(current->RecordCount(), 1);
  EXPECT_EQ(current->Fields(0)->Value(), Day(kDemoFirstYear + 1, 6, 3));
  // Layouts, with computed lines that point at existing lines.
  EXPECT_EQ(Scalar(*Conn, "select count(*) from CFGDRE"), 8);
  EXPECT_EQ(Scalar(*Conn, "select count(*) - 5 * (select count(*) from EMPRESA) from CFGDREPROCESSO"), 0);
  EXPECT_EQ(Scalar(*Conn, "select count(*) from DREDETALHE D where not exists (select 1 from DRE R where R.CODIGODRE = D.CODIGODRE "
                          "and R.CONTADRE = D.CONTADRECALC)"),
            0);
  // Apportionment tables add up to 100%.
  EXPECT_EQ(Scalar(*Conn, "select count(*) from (select CODIGOEMPRESA, CONTACTB from TABELARATEIO group by CODIGOEMPRESA, CONTACTB "
                          "having abs(sum(PERCRATEIO) - 100) > 0.0001) R"),
            0);
  // Definitions point at accounts of their chart.
  for (const char* t : {"PLESPINDICESEQ", "PLESPRECEITASEQ", "PLESPREGRAAUDCTBSEQ"})
    EXPECT_EQ(Scalar(*Conn, std::string("select count(*) from ") + t + " S where not exists (select 1 from PLANOESPEC P where "
                                                                          "P.CODIGOEMPRESA = S.CODIGOEMPRESA and P.CONTACTB = S.CONTACTB)"),
              0)
        << t;
  // Persons with fiscal movement in the groups the companies use.
  EXPECT_GT(Scalar(*Conn, "select count(*) from LCTOFISSAI"), 0);
  EXPECT_GT(Scalar(*Conn, "select count(*) from LCTOFISENT"), 0);
  EXPECT_GT(Scalar(*Conn, "select count(*) from ORCAMENTOCTB"), 0);
  EXPECT_GT(Scalar(*Conn, "select count(*) from ORCAMENTOGER"), 0);
  EXPECT_GT(Scalar(*Conn, "select count(*) from COTACAO where CODIGOMOEDA = 2"), 400);
}

TEST_F(DemoLedger, SameSeedSameDataOtherSeedOtherData) {
  const std::string reference = DemoChecksum(*Conn);
  TempDir dir;
  GenerateDemoDatabase(dir / "b.db", SmallLedger());
  GenerateDemoDatabase(dir / "c.db", SmallLedger(2));
  EXPECT_EQ(DemoChecksum(*OpenConnection(dir / "b.db")), reference);
  EXPECT_NE(DemoChecksum(*OpenConnection(dir / "c.db")), reference);
}

TEST_F(DemoLedger, ChecksumSeesOneCent) {
  TempDir dir;
  std::filesystem::copy_file(Path, dir / "copia.db");
  auto copy = OpenConnection(dir / "copia.db");
  const std::string before = DemoChecksum(*copy);
  EXPECT_EQ(before, DemoChecksum(*Conn));
  copy->Execute("update LCTOCTB set VALORLCTOCTB = VALORLCTOCTB + 0.01 where CODIGOEMPRESA = 3 and CHAVELCTOCTB = 100", Variant());
  EXPECT_NE(DemoChecksum(*copy), before);
}

TEST(DemoGenerator, ReplacesTheTargetOnlyWhenComplete) {
  TempDir dir;
  const std::string target = dir / "alvo.db";
  TDemoOptions small = SmallLedger();
  small.Companies = 2;
  small.Entries = 300;
  GenerateDemoDatabase(target, small);
  const std::string first = DemoChecksum(*OpenConnection(target));

  // A failing run leaves the database as it was and nothing beside it.
  TDemoOptions bad = small;
  bad.Companies = 0;
  EXPECT_THROW(GenerateDemoDatabase(target, bad), Exception);
  EXPECT_EQ(DemoChecksum(*OpenConnection(target)), first);
  for (const auto& e : std::filesystem::directory_iterator(dir.Path))
    EXPECT_EQ(e.path().filename().string().rfind("alvo.db", 0), 0u) << e.path();

  // A second run replaces it, also when the database is open elsewhere.
  auto reader = OpenConnection(target);
  small.Seed = 7;
  GenerateDemoDatabase(target, small);
  EXPECT_NE(DemoChecksum(*OpenConnection(target)), first);
  EXPECT_EQ(Scalar(*OpenConnection(target), "select count(*) from EMPRESA"), 2);

  // The company count is bounded; a lone company gets a full ledger, and a
  // tiny one at least its fixed entries (opening and year-end closing).
  small.Companies = 1;
  small.Entries = 5000;
  GenerateDemoDatabase(target, small);
  auto one = OpenConnection(target);
  EXPECT_EQ(Scalar(*one, "select count(*) from LCTOCTB"), 5000);
  EXPECT_EQ(Scalar(*one, "select count(*) from LCTOCTB where CONTACTBDEB is null or CONTACTBCRED is null"), 0);
  small.Companies = 10;
  EXPECT_THROW(GenerateDemoDatabase(target, small), Exception);
}

TEST(DemoGenerator, ZeroEntriesStillMakesAConsistentLedger) {
  TempDir dir;
  TDemoOptions none = SmallLedger();
  none.Entries = 0;
  GenerateDemoDatabase(dir / "zero.db", none);
  auto conn = OpenConnection(dir / "zero.db");
  // The fixed entries (opening, one-sided, IFRS, restatement, closing) remain.
  EXPECT_GT(Scalar(*conn, "select count(*) from LCTOCTB"), 0);
  CheckInvariants(*conn);
}

// ---- PostgreSQL (only with NRW_TEST_PG=postgresql://...) -----------------------

TEST(DemoPostgres, SameDataAsSQLite) {
  const char* uri = std::getenv("NRW_TEST_PG");
  if (!uri || !*uri) GTEST_SKIP() << "NRW_TEST_PG not set";
  TDemoOptions o = SmallLedger();
  GenerateDemoDatabase(uri, o);
  auto pg = OpenConnection(uri);
  EXPECT_EQ(Scalar(*pg, "select count(*) from LCTOCTB"), 2000 + kBalanceControlEntries);
  CheckInvariants(*pg);
  TempDir dir;
  GenerateDemoDatabase(dir / "lite.db", o);
  EXPECT_EQ(DemoChecksum(*pg), DemoChecksum(*OpenConnection(dir / "lite.db")));
  // Running it again replaces the tables inside one transaction.
  o.Seed = 3;
  GenerateDemoDatabase(uri, o);
  EXPECT_NE(DemoChecksum(*OpenConnection(uri)), DemoChecksum(*OpenConnection(dir / "lite.db")));
}
