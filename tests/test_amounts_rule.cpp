// One rule for the amounts on every path, printed by every module that
// reads entries (the table of amount_modules.h) on two damaged copies of
// the demo ledger:
//   - amounts with a third decimal, stored by the update an older database
//     (its amounts checked for their magnitude only) let through: every
//     module prints what it prints from the same ledger as PostgreSQL
//     stores it (the half cent away from zero), whether it reads the
//     entries one by one, sums them in SQL or reads the stored sums;
//   - a running balance beyond the limit: two entries of
//     9.000.000.000.000,00 on one cash account, each within the limit; a
//     module that prints the account's balance after the second refuses
//     naming that sum, as the trial balance does, and none prints a figure
//     past the limit; on PostgreSQL (NRW_TEST_PG) every module ends the same
//     way.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "amount_modules.h"
#include "host/app/runner.h"
#include "host/core/centavos.h"
#include "host/data/connection.h"
#include "host/data/nutildb.h"
#include "test_banco.h"
#include "test_support.h"

using namespace nrw;
using namespace nrwtest;

namespace {

// A damaged ledger: one entry in fifty gets half a cent more. SQLite
// stores the real; PostgreSQL rounds it half away from zero as it stores
// it: a cent more for an amount of zero or more, nothing for a negative one
// (-1,00 + 0,005 is -0,995, stored -1,00).
const char* const kMeioCentavo = "update LCTOCTB set VALORLCTOCTB = VALORLCTOCTB + 0.005 where CHAVELCTOCTB % 50 = 0;";
const char* const kComoPostgres =
    "update LCTOCTB set VALORLCTOCTB = VALORLCTOCTB + case when VALORLCTOCTB >= 0 then 0.01 else 0 end "
    "where CHAVELCTOCTB % 50 = 0;";

// Two entries of 9.000.000.000.000,00 debited to company 1's cash account
// 1102 (credited to sales, 3102), in January and February 2024.
const char* const kDoisLancamentosGrandes =
    "insert into LCTOCTB (CODIGOEMPRESA, CHAVELCTOCTB, CODIGOESTAB, DATALCTOCTB, CONTACTBDEB, CONTACTBCRED, "
    "VALORLCTOCTB, CODIGOHISTCTB, CODIGOORIGLCTOCTB) values "
    "(1, 900001, 1, '2024-01-15', 1102, 3102, 9000000000000.00, 1, 'FS'), "
    "(1, 900002, 1, '2024-02-15', 1102, 3102, 9000000000000.00, 1, 'FS');";

// How a print ended: the refusal's text, or the print's sections (page,
// number and each object's text) one a line.
std::string Desfecho(const TCaso& c, const std::string& db) {
  TPrintResult r;
  const std::string recusa = ImprimirCaso(c, db, r);
  if (!recusa.empty()) return "recusa: " + recusa;
  std::ostringstream out;
  for (const TPrintMessage& m : r.Log.Messages) out << "mensagem: " << m.Text << "\n";
  for (const PrintedSection& s : PrintedSections(r.Log)) {
    out << "folha " << s.Page << " seção " << s.Number << ":";
    for (const auto& [nome, texto] : s.Texts) out << " " << nome << "=" << texto;
    out << "\n";
  }
  return out.str();
}

// The first line where two prints differ, with its neighbour ("" none).
std::string PrimeiraDiferenca(const std::string& a, const std::string& b) {
  std::istringstream ia(a), ib(b);
  std::string la, lb;
  for (int n = 1;; ++n) {
    const bool ta = bool(std::getline(ia, la)), tb = bool(std::getline(ib, lb));
    if (!ta && !tb) return "";
    if (!ta || !tb || la != lb)
      return "line " + std::to_string(n) + ":\n  " + (ta ? la : "<end>") + "\n  " + (tb ? lb : "<end>");
  }
}

// The figures past the limit a print shows (the first five).
std::string FigurasAlemDoLimite(const std::string& desfecho) {
  constexpr int64_t kMaximo = 999999999999999;  // 9.999.999.999.999,99 in cents
  std::istringstream in(desfecho);
  std::string linha, achadas;
  int n = 0;
  while (std::getline(in, linha)) {
    if (linha.rfind("folha ", 0) != 0) continue;
    for (int64_t f : Figuras(linha))
      if ((f > kMaximo || f < -kMaximo) && ++n <= 5) achadas += "\n  " + linha.substr(0, 300);
  }
  return achadas;
}

class UmaRegraParaOsValores : public ::testing::TestWithParam<TCaso> {
protected:
  static void SetUpTestSuite() {
    Dir = new TempDir();
    TDemoOptions o;
    o.Entries = 3000;
    CopyPreparedDemoDatabase(*Dir / "meio-centavo.sqlite", "meio-centavo-em-um-de-cinquenta", o,
                             [](const std::string& p) {
                               SemChecagemDeEscala(p);
                               OpenConnection(p)->ExecuteScript(kMeioCentavo);
                             });
    CopyPreparedDemoDatabase(*Dir / "como-postgres.sqlite", "meio-centavo-como-postgres", o,
                             [](const std::string& p) { OpenConnection(p)->ExecuteScript(kComoPostgres); });
    CopyPreparedDemoDatabase(*Dir / "saldo-alem.sqlite", "dois-lancamentos-de-nove-trilhoes", o,
                             [](const std::string& p) { OpenConnection(p)->ExecuteScript(kDoisLancamentosGrandes); });
    if (PgSchema::Available()) {
      Pg = new PgSchema("nrwregra");
      auto conn = OpenConnection(Pg->Uri());
      GenerateDemoData(*conn, o);
      conn->ExecuteScript(kDoisLancamentosGrandes);
    }
  }
  static void TearDownTestSuite() {
    delete Pg;
    Pg = nullptr;
    delete Dir;
    Dir = nullptr;
  }
  static inline TempDir* Dir = nullptr;
  static inline PgSchema* Pg = nullptr;
};

}  // namespace

// An amount with a third decimal is read as PostgreSQL would have stored it
// on every path: the damaged ledger prints what the same ledger rounded
// prints, figure for figure.
TEST_P(UmaRegraParaOsValores, AThirdDecimalReadsAsPostgreSqlStoresIt) {
  const std::string danificado = Desfecho(GetParam(), *Dir / "meio-centavo.sqlite");
  const std::string arredondado = Desfecho(GetParam(), *Dir / "como-postgres.sqlite");
  EXPECT_EQ(PrimeiraDiferenca(danificado, arredondado), "") << GetParam();
}

// A running balance (and every other sum) past the limit is refused naming
// it, never printed; PostgreSQL, which holds the same amounts, ends each
// print the same way.
TEST_P(UmaRegraParaOsValores, ARunningBalanceBeyondTheLimitIsRefusedByName) {
  const std::string sqlite = Desfecho(GetParam(), *Dir / "saldo-alem.sqlite");
  if (sqlite.rfind("recusa: ", 0) == 0) {
    EXPECT_TRUE(RecusaPeloNome(sqlite)) << GetParam() << ": " << sqlite;
  }
  EXPECT_EQ(FigurasAlemDoLimite(sqlite), "") << GetParam();
  if (Pg) {
    EXPECT_EQ(PrimeiraDiferenca(sqlite, Desfecho(GetParam(), Pg->Uri())), "") << GetParam() << " on PostgreSQL";
  }
}

INSTANTIATE_TEST_SUITE_P(EveryModuleReadingEntries, UmaRegraParaOsValores, ::testing::ValuesIn(kModulosComValores),
                         [](const ::testing::TestParamInfo<TCaso>& i) {
                           return std::string(i.param.Module) + "_" + std::to_string(i.index);
                         });

// The general ledger's running balance of the cash account passes the limit
// at the second entry: refused naming the account, the entry and the sum,
// computed here from the entries of the head office's book (the balance
// before the period, from the opening balances and the earlier entries, and
// every entry of the period up to that one, in the book's order).
TEST(UmaRegraParaOsValoresRazao, TheLedgerRefusesItsRunningBalanceNamingTheSum) {
  TempDir t;
  TDemoOptions o;
  o.Entries = 3000;
  const std::string db = t / "saldo-alem.sqlite";
  CopyPreparedDemoDatabase(db, "dois-lancamentos-de-nove-trilhoes", o,
                           [](const std::string& p) { OpenConnection(p)->ExecuteScript(kDoisLancamentosGrandes); });
  int64_t centavos = 0;
  {
    auto conn = OpenConnection(db);
    auto s = conn->Query(
        "select (select coalesce(sum(round(VALORSALDO * 100) * case when NATUREZASALDO < 0 then -1 else 1 end), 0) "
        "from SALDOIMPLANTADO where CODIGOEMPRESA = 1 and CODIGOESTAB = 1 and CONTACTB = 1102 and CODIGOMOEDA in (0, 1) "
        "and DATASALDO < '2024-01-01') + (select coalesce(sum(round(VALORLCTOCTB * 100) * case when CONTACTBDEB = 1102 "
        "then 1 else -1 end), 0) from LCTOCTB where CODIGOEMPRESA = 1 and CODIGOESTAB = 1 and 1102 in (CONTACTBDEB, "
        "CONTACTBCRED) and "
        "(DATALCTOCTB < '2024-02-15' or (DATALCTOCTB = '2024-02-15' and CHAVELCTOCTB <= 900002)))",
        Variant());
    centavos = s->Fields(0)->AsLargeInt();
  }
  ASSERT_GT(centavos, 999999999999999);
  std::string valor = std::to_string(centavos);
  valor.insert(valor.size() - 2, ",");
  const CmdResult r =
      RunCmd(Nrw() + " print nRptLedger --db " + Quote(db) +
             " -p pCodigoEmpresa=1 -p pDataInicial=01/01/2024 -p pDataFinal=31/12/2024 --date 13/12/2026 -o " +
             Quote(t / "razao.txt"));
  EXPECT_EQ(r.Status, 1);
  EXPECT_EQ(r.Err, "Valor " + valor +
                       " em lançamentos contábeis (LCTOCTB, VALORLCTOCTB) da empresa 1, conta 1102, saldo após a chave "
                       "900002 fora do limite de um valor contábil (9.999.999.999.999,99): corrija o valor antes de "
                       "imprimir.\n");
}

// A statement sums an amount column as stored where no table of the file can
// hold a decimal past its scale (the schema's CHECK of each such column),
// and through the rounding of SqlValorNaEscala where one can: a column of an
// older database (its amounts checked for their magnitude only), a column
// that a table without that check has too (the stored sums' VALORDEB), and
// any expression.
TEST(UmaRegraParaOsValoresSql, AColumnTheSchemaKeepsToItsScaleIsSummedAsStored) {
  TempDir t;
  const std::string novo = CopiaDoDemo(t, "novo.sqlite", 1, 50), antigo = t / "antigo.sqlite";
  std::filesystem::copy_file(novo, antigo);
  SemChecagemDeEscala(antigo);
  struct Caso {
    std::string Expr;
    bool NovoComoGuardado;
  } casos[] = {
      {"L.VALORLCTOCTB", true},     {"VALORLCTOMOEDA", true}, {"G.VALORLCTOGER", true},
      {"S.VALORSALDO", true},       {"S.VALORDEB", false},    {"M.VALORCRED", false},
      {"(L.VALORLCTOCTB)", false},  {"abs(L.VALORLCTOCTB)", false},
  };
  for (const std::string& db : {novo, antigo}) {
    TConexaoAtual conn(db);
    for (const Caso& c : casos) {
      const bool guardado = db == novo && c.NovoComoGuardado;
      EXPECT_EQ(Nutildb::ValorSql(c.Expr), guardado ? c.Expr : SqlValorNaEscala("sqlite", c.Expr)) << db << " " << c.Expr;
    }
  }
}
