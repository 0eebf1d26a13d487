// The statement provider TnCtbDPGerarSaldoDRECtb on a hand-checked layout
// (SQLite and, with NRW_TEST_PG, PostgreSQL) and on the demo ledger, where
// the net result line is checked against plain SQL over the entries.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "db/demo_generator.h"
#include "host/core/exception.h"
#include "host/core/rtl.h"
#include "host/data/nutildb.h"
#include "host/providers/gerarsaldodrectb.h"
#include "tests/dre_fixture.h"
#include "tests/test_support.h"

using namespace nrw;
using namespace nrwtest;

namespace {

// Opens an empty database for the named engine, creates the schema, loads the kDre script and
// registers the connection process-wide through nDMConexao. The provider takes no connection from
// the tests, so each one builds this first and keeps it alive until its last run.
struct TBancoDre {
  explicit TBancoDre(const std::string& engine) {
    if (engine == "postgresql") {
      Pg = std::make_unique<PgSchema>("nrwdre");
      Conn = OpenConnection(Pg->Uri());
    } else {
      Conn = OpenConnection(Dir / "dre.sqlite", true);
    }
    CreateSchema(*Conn);
    Conn->ExecuteScript(kDre);
    nDMConexao::SetConnection(Conn.get());
  }
  // The shared pointer is cleared before the members go, so it never points at a destroyed
  // connection.
  ~TBancoDre() { nDMConexao::SetConnection(nullptr); }
  // Declaration order matters: members are destroyed in reverse, so the connection closes before
  // the PostgreSQL schema object and the temporary directory holding the SQLite file go.
  TempDir Dir;
  std::unique_ptr<PgSchema> Pg;
  std::unique_ptr<TnConnection> Conn;
};

// The zero defaults are also what a lookup by operator[] yields for a line the provider did not
// return, so a zero alone does not prove that the line exists.
struct TLinhaDre {
  double Saldo = 0;
  int Movimento = 0, Tipo = 0, Imprimir = 0, Regime = 0, Natureza = 0;
  std::string Classif;
};

// The provider's rows by line number.
std::map<int, TLinhaDre> Executar(TnDMPowerParam& dm) {
  dm.Executar();
  std::map<int, TLinhaDre> out;
  TnClientDataSet* ds = dm.FindComponent("cdsDRE");
  for (ds->First(); !ds->Eof(); ds->Next()) {
    TLinhaDre l;
    l.Saldo = ds->FieldByName("SALDOATUAL")->AsFloat();
    l.Movimento = ds->FieldByName("MOVIMENTO")->AsInteger();
    l.Tipo = ds->FieldByName("TIPOCLASSIFDRE")->AsInteger();
    l.Imprimir = ds->FieldByName("IMPRIMIRCONTADRE")->AsInteger();
    l.Regime = ds->FieldByName("IMPCONTADREREGIME")->AsInteger();
    l.Natureza = ds->FieldByName("NATUREZACONTADRE")->AsInteger();
    l.Classif = ds->FieldByName("CLASSIFCONTADRE")->AsString();
    // Keyed by line number: a repeated number would overwrite the earlier row, so the map's size
    // counts distinct lines.
    out[ds->FieldByName("CONTADRE")->AsInteger()] = l;
  }
  return out;
}

// Returns a new provider for company 10, owned by the caller. Dates are day/month/year text; the
// tests set further parameters, such as filters and process kind, on the result before running it.
std::unique_ptr<TnDMPowerParam> Provedor(const std::string& inicio, const std::string& fim) {
  std::unique_ptr<TnDMPowerParam> dm(Nutilform::CriarDMNovo("TnCtbDPGerarSaldoDRECtb"));
  dm->Param("PCODIGOEMPRESA")->SetValue("10");
  dm->Param("pDataInicial")->SetValue(inicio);
  dm->Param("pDataFinal")->SetValue(fim);
  return dm;
}

// The parameter is the engine name, handed on to TBancoDre.
class StatementProvider : public ::testing::TestWithParam<std::string> {};

TEST_P(StatementProvider, LinesOfEveryKindOnTheHandCheckedLayout) {
  // Must come before TBancoDre, which would otherwise try to create a PostgreSQL schema where none
  // is available.
  if (GetParam() == "postgresql" && !PgSchema::Available()) GTEST_SKIP();
  TBancoDre banco(GetParam());
  auto dm = Provedor("01/01/2024", "31/12/2024");
  std::map<int, TLinhaDre> l = Executar(*dm);
  ASSERT_EQ(l.size(), 20u);
  struct {
    int Linha;
    double Saldo;
    int Movimento;
  } casos[] = {
      {1, 2500, 1},  {2, 2000, 1}, {3, 500, 1},  {4, 250, 1},  {5, 2250, 1}, {6, 800, 1},  {7, 150, 1},
      {8, 1300, 1},  {10, 0, 1},   {11, 1700, 1}, {12, 2500, 1}, {13, 800, 1}, {20, 600, 1}, {21, 1300, 1},
      {22, 2500, 1}, {23, 1200, 1}, {24, 1900, 1}, {25, 1250, 1}, {26, 1300, 1},
  };
  for (const auto& c : casos) {
    EXPECT_NEAR(l[c.Linha].Saldo, c.Saldo, 0.001) << "linha " << c.Linha;
    EXPECT_EQ(l[c.Linha].Movimento, c.Movimento) << "linha " << c.Linha;
  }
  EXPECT_NEAR(l[9].Saldo, 1300.0 / 2250.0 * 100.0, 1e-9);
  // Rules come through as stored; a null regime reads 0.
  EXPECT_EQ(l[3].Imprimir, 2);
  EXPECT_EQ(l[3].Regime, 3);
  EXPECT_EQ(l[4].Regime, 0);
  EXPECT_EQ(l[11].Imprimir, 7);
  EXPECT_EQ(l[1].Tipo, 1);
  EXPECT_EQ(l[2].Tipo, 2);
  EXPECT_EQ(l[4].Natureza, 1);
  EXPECT_EQ(static_cast<TnCtbDPGerarSaldoDRECtb&>(*dm).CodigoDreUltimaExecucao(), 50);
}

TEST_P(StatementProvider, ClosedYearKeepsItsResultAndFiltersApplyOnce) {
  if (GetParam() == "postgresql" && !PgSchema::Available()) GTEST_SKIP();
  TBancoDre banco(GetParam());
  // 2023 is closed by the EN entries; the statement still shows its result.
  struct {
    const char* Origens;
    double Vendas, Resultado;
  } casos[] = {{"", 1000, 600}, {"LM", 1000, 600}, {"LM;EN", 1000, 600}, {"EN", 0, 0}, {"FS", 0, 0}};
  // One provider serves all the filters, so a filter surviving from the previous run would show in
  // the next case.
  auto dm = Provedor("01/01/2023", "31/12/2023");
  for (const auto& c : casos) {
    dm->Param("pFiltroOrigemLcto")->SetValue(c.Origens);
    std::map<int, TLinhaDre> l = Executar(*dm);
    // Adding EN to LM changes nothing, and EN alone gives zero: closing entries stay out even when
    // the filter asks for them.
    EXPECT_NEAR(l[2].Saldo, c.Vendas, 0.001) << c.Origens;
    EXPECT_NEAR(l[8].Saldo, c.Resultado, 0.001) << c.Origens;
  }
  // Branch 1 only in 2024: the services of branch 2 leave.
  auto d24 = Provedor("01/01/2024", "31/12/2024");
  d24->Param("pCodigoEstabInclusion")->SetValue("1");
  std::map<int, TLinhaDre> l = Executar(*d24);
  EXPECT_NEAR(l[3].Saldo, 0, 0.001);
  EXPECT_EQ(l[3].Movimento, 0);
  EXPECT_NEAR(l[8].Saldo, 800, 0.001);
  // The previous balance ignored: previous 0, current = movement, average half of it.
  d24->Param("pCodigoEstabInclusion")->SetValue("");
  d24->Param("pIgnorarSaldoAnt")->SetValue("1");
  l = Executar(*d24);
  EXPECT_NEAR(l[20].Saldo, 0, 0.001);
  EXPECT_NEAR(l[24].Saldo, 1300, 0.001);
  EXPECT_NEAR(l[25].Saldo, 650, 0.001);
  // Over both years the result accounts lose the closing entries too.
  auto dois = Provedor("01/01/2023", "31/12/2024");
  l = Executar(*dois);
  // 600 for 2023 plus 1300 for 2024. Counting the 2023 closing entries would cancel the 600 and
  // leave 1300.
  EXPECT_NEAR(l[8].Saldo, 1900, 0.001);
}

TEST_P(StatementProvider, LayoutOfEachProcessKindAndTheResultTableKeepsItsIdentity) {
  if (GetParam() == "postgresql" && !PgSchema::Available()) GTEST_SKIP();
  TBancoDre banco(GetParam());
  auto dm = Provedor("01/01/2024", "31/12/2024");
  TnClientDataSet* ds = dm->FindComponent("cdsDRE");
  // Set once, before the first run, so the checks after the loop show whether it survives five
  // runs.
  ds->SetIndexFieldNames("TipoClassifDRE;ContaDRE");
  struct {
    const char* Tipo;
    int Layout;
    std::size_t Linhas;
  } casos[] = {{"2", 51, 1}, {"3", 53, 1}, {"4", 0, 0}, {"7", 0, 0}, {"1", 50, 20}};
  // Kinds 4 and 7 are accepted but have no layout here, giving code 0 and no rows, even right
  // after a run that found layout 53. Kind 1 comes last so that the key search below works on the
  // 20 rows of layout 50.
  for (const auto& c : casos) {
    dm->Param("pTipoProcesso")->SetValue(c.Tipo);
    std::map<int, TLinhaDre> l = Executar(*dm);
    EXPECT_EQ(static_cast<TnCtbDPGerarSaldoDRECtb&>(*dm).CodigoDreUltimaExecucao(), c.Layout) << c.Tipo;
    EXPECT_EQ(l.size(), c.Linhas) << c.Tipo;
    // Callers may hold the dataset pointer across runs: the rows change, the object does not.
    EXPECT_EQ(dm->FindComponent("cdsDRE"), ds);
  }
  // The caller's index stays: FindKey by (type, line) as integers.
  EXPECT_EQ(ds->GetIndexFieldNames(), "TipoClassifDRE;ContaDRE");
  ASSERT_TRUE(ds->FindKey({Variant(2), Variant(8)}));
  EXPECT_NEAR(ds->FieldByName("SALDOATUAL")->AsFloat(), 1300, 0.001);
  // The company's own funds layout beats the first general one.
  dm->Param("pTipoProcesso")->SetValue("2");
  Executar(*dm);
  ASSERT_TRUE(ds->FindKey({Variant(2), Variant(1)}));
  EXPECT_EQ(ds->FieldByName("DESCRCONTADRE")->AsString(), "ORIGENS PRÓPRIAS");
  for (const char* ruim : {"0", "8", "x"}) {
    dm->Param("pTipoProcesso")->SetValue(ruim);
    EXPECT_THROW(dm->Executar(), Exception) << ruim;
  }
  // Back to a valid kind, so the exception below can only come from the branch list.
  dm->Param("pTipoProcesso")->SetValue("1");
  dm->Param("pCodigoEstabInclusion")->SetValue("1;x");
  try {
    dm->Executar();
    ADD_FAILURE() << "intervalo inválido aceito";
  } catch (const Exception& e) {
    EXPECT_NE(std::string(e.what()).find("pCodigoEstabInclusion"), std::string::npos) << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, StatementProvider, ::testing::Values("sqlite", "postgresql"));

TEST(StatementFormula, ArithmeticReferencesAndFaults) {
  auto valor = [](int n) { return n == 1 ? 10.0 : (n == 2 ? 4.0 : 0.0); };
  struct {
    const char* Formula;
    double Esperado;
  } casos[] = {
      {"[1] + [2]", 14},     {"[1] - [2] * 2", 2},   {"([1] - [2]) * 2", 12}, {"[1] / [2]", 2.5},
      {"[1] / [3]", 0},      {"-[1] + 1,5", -8.5},   {"[1] / ([2] - 4) + 1", 1}, {"[1] +", 0},
      {"([1]", 0},           {"abc", 0},             {"", 0},                  {"2.5 * [2]", 10},
  };
  // A division by zero makes only that quotient 0, so 10 / (4 - 4) + 1 gives 1, while a malformed
  // formula is 0 as a whole: "[1] +" does not give 10. Comma and point both work as the decimal
  // mark.
  for (const auto& c : casos) EXPECT_DOUBLE_EQ(AvaliarFormulaDre(c.Formula, valor), c.Esperado) << c.Formula;
}

// ---- the demo ledger

class StatementProviderDemo : public DemoLedgerSuite {};

double Escalar(TnConnection& c, const std::string& sql) {
  auto ds = Nutildb::Query(sql, Variant());
  (void)c;
  // No row and a null both count as zero.
  return ds->IsEmpty() || ds->Fields(0)->IsNull() ? 0.0 : ds->Fields(0)->AsFloat();
}

// Net credit of the income accounts (groups 3 and 4) over a year, with or
// without the closing entries, summed straight from the entries.
std::string SqlResultado(int empresa, int ano, const std::string& origem) {
  const std::string e = std::to_string(empresa), a = std::to_string(ano);
  // Sums one side of the entries; `conta` names the account column to join on. An entry with
  // income accounts on both sides is counted in both sums and cancels out in the subtraction.
  auto lado = [&](const char* conta) {
    return std::string("select coalesce(sum(L.VALORLCTOCTB), 0) from LCTOCTB L join PLANOESPEC P on P.CODIGOEMPRESA = "
                       "L.CODIGOEMPRESA and P.CONTACTB = L.") +
           conta + " where L.CODIGOEMPRESA = " + e + " and L.DATALCTOCTB between '" + a + "-01-01' and '" + a +
           "-12-31' and (P.CLASSIFCONTA like '3%' or P.CLASSIFCONTA like '4%') and " + origem;
  };
  return "select (" + lado("CONTACTBCRED") + ") - (" + lado("CONTACTBDEB") + ")";
}

TEST_F(StatementProviderDemo, NetResultLineEqualsTheIncomeAccountsOfEveryCompanyAndYear) {
  auto conn = OpenConnection(Path);
  nDMConexao::SetConnection(conn.get());
  // Declared after the connection, so it is destroyed first and unregisters it even when an ASSERT
  // leaves the test early.
  struct TSair {
    ~TSair() { nDMConexao::SetConnection(nullptr); }
  } sair;
  std::unique_ptr<TnDMPowerParam> dm(Nutilform::CriarDMNovo("TnCtbDPGerarSaldoDRECtb"));
  for (int empresa = 1; empresa <= 4; ++empresa)
    for (int ano : {2023, 2024}) {
      SCOPED_TRACE("empresa " + std::to_string(empresa) + " " + std::to_string(ano));
      dm->Param("pCodigoEmpresa")->SetValue(std::to_string(empresa));
      dm->Param("pDataInicial")->SetValue("01/01/" + std::to_string(ano));
      dm->Param("pDataFinal")->SetValue("31/12/" + std::to_string(ano));
      dm->Executar();
      TnClientDataSet* ds = dm->FindComponent("cdsDRE");
      // Found by description, which also places the cursor on the row read next.
      ASSERT_TRUE(ds->Locate("DESCRCONTADRE", Variant("RESULTADO LÍQUIDO DO EXERCÍCIO")));
      const double linha = ds->FieldByName("SALDOATUAL")->AsFloat();
      // The coalesce keeps entries with a null origin: a bare comparison with null is not true and
      // would drop them from the sum.
      const double semEncerramento =
          Escalar(*conn, SqlResultado(empresa, ano, "coalesce(L.CODIGOORIGLCTOCTB, '') <> 'EN'"));
      const double encerramento = Escalar(*conn, SqlResultado(empresa, ano, "L.CODIGOORIGLCTOCTB = 'EN'"));
      EXPECT_NEAR(linha, semEncerramento, 0.005);
      // Keeps the equality above from passing merely because both sides are zero.
      EXPECT_GT(linha, 0);
      if (ano == 2023) {
        // The closed year: the closing entries moved exactly the result back.
        EXPECT_NEAR(encerramento, -linha, 0.005);
      } else {
        EXPECT_NEAR(encerramento, 0, 0.005);
      }
    }
}

}  // namespace
