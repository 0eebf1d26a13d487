// Every module that reads amounts, printed on two hostile copies of the demo
// ledger: one with an amount no amount column holds (10^18) in one row of
// every fifty of every money column, one with every amount at the largest a
// column holds (9.999.999.999.999,99), so that sums and running balances go
// past what a column prints. A print is accepted only when it refuses by
// name (the shared refusal, naming where the amount or the sum was read), or
// when every figure past the limit it prints is whole: a multiple of the
// largest amount (every amount of the second copy is that amount, so every
// sum of them is one) within its box. A wrong figure with a print is the
// fault this catches: a binary sum, a wrapped one, a cut one.
#include <gtest/gtest.h>

#include <cstdint>
#include <regex>
#include <string>
#include <vector>

#include "host/app/runner.h"
#include "host/data/connection.h"
#include "amount_modules.h"
#include "test_support.h"
#include "widest_amounts_fixture.h"

using namespace nrw;
using namespace nrwtest;

namespace {

// The largest amount in cents, computed here, not taken from the host.
constexpr int64_t kMaximoCentavos = 999999999999999;

// The money columns of the ledger's tables that the triggers do not keep
// (the stored sums of the entries follow their entries).
const char* const kColunasDeValor[][2] = {
    {"LCTOCTB", "VALORLCTOCTB"},        {"LCTOCTB", "VALORLCTOMOEDA"},
    {"ZERAMENTOCTBMOEDA", "VALORZERAMENTO"}, {"SALDOIMPLANTADO", "VALORSALDO"},
    {"LCTOGER", "VALORLCTOGER"},        {"LCTOGER", "VALORLCTOGERMOEDA"},
    {"SALDOIMPLANTADOGER", "VALORSALDOGER"}, {"ORCAMENTOCTB", "VALORORCADO"},
    {"ORCAMENTOGER", "VALORORCADO"},    {"LCTOFISENT", "VALORCONTABIL"},
    {"LCTOFISSAI", "VALORCONTABIL"},    {"BANCOCONTASALDO", "VALOR"},
    {"CONCBANCLCTO", "VALORLCTO"},      {"OPENFINANCECONCCARTAOLCTO", "VALORLCTO"},
};

// 10^18 in the first row of every fifty (by row id) of every money column.
void UmEmCinquentaForaDoLimite(const std::string& path) {
  std::string sql;
  for (const auto& c : kColunasDeValor)
    sql += std::string("update ") + c[0] + " set " + c[1] + " = 1e18 where rowid % 50 = 1;\n";
  EscreverSemChecagens(path, sql);
}

// Every amount of every money column at the largest a column holds; the
// balances stored apart from the entries at nothing.
void TodosNoMaximo(const std::string& path) {
  std::string sql = "update SALDOCTB set VALORDEB = 0, VALORCRED = 0 where TIPOLANCAMENTO <> 'LN';\n";
  for (const auto& c : kColunasDeValor)
    sql += std::string("update ") + c[0] + " set " + c[1] + " = " + kValorMaximoSql + ";\n";
  // The stored sums of so many of them go beyond what their columns hold.
  EscreverSemChecagens(path, sql);
}

// What is wrong with a print of `c` on `db` ("" nothing). `todosNoMaximo`:
// the copy whose amounts are all the largest, where a figure past the limit
// may print whole; on the other every module must refuse.
std::string Falha(const TCaso& c, const std::string& db, bool todosNoMaximo) {
  TPrintResult r;
  const std::string recusa = ImprimirCaso(c, db, r);
  if (!recusa.empty()) return RecusaPeloNome(recusa) ? "" : "refused without naming the amount: " + recusa;
  bool recusou = false;
  for (const TPrintMessage& m : r.Log.Messages) recusou = recusou || RecusaPeloNome(m.Text);
  std::string falhas;
  int erradas = 0;  // the first five are shown
  for (const TPrintPage& p : r.Log.Pages)
    for (const TPrintSection& s : p.Sections) {
      const std::vector<std::string> fora = TextsOutsideTheirBox(s);
      for (const TPrintObject& o : s.Objects) {
        if (!o.Visible) continue;
        for (int64_t f : Figuras(o.Text)) {
          if (f <= kMaximoCentavos && f >= -kMaximoCentavos) continue;
          bool inteira = todosNoMaximo && f != INT64_MAX && f % kMaximoCentavos == 0;
          for (const std::string& t : fora) inteira = inteira && t.rfind(o.Name + " ", 0) != 0;
          if (!inteira && ++erradas <= 5) falhas += "\n  page " + std::to_string(p.Index) + " section " + std::to_string(s.Number) +
                                  " " + o.Name + ": \"" + o.Text + "\"";
        }
      }
    }
  if (!falhas.empty()) return "printed figures past the limit that are not whole:" + falhas;
  if (!todosNoMaximo && !recusou) return "printed without refusing the amount of 10^18 it read";
  return "";
}

class ValoresAlemDoLimite : public ::testing::TestWithParam<TCaso> {
protected:
  static void SetUpTestSuite() {
    Dir = new TempDir();
    TDemoOptions o;
    o.Entries = 3000;
    CopyPreparedDemoDatabase(*Dir / "fora.sqlite", "um-em-cinquenta-fora-do-limite", o, UmEmCinquentaForaDoLimite);
    CopyPreparedDemoDatabase(*Dir / "maximos.sqlite", "todos-no-maximo", o, TodosNoMaximo);
  }
  static void TearDownTestSuite() {
    delete Dir;
    Dir = nullptr;
  }
  static inline TempDir* Dir = nullptr;
};

}  // namespace

// An amount no column holds is refused naming where it was read (the entry,
// the balance row, the budget line, or the sum that holds it).
TEST_P(ValoresAlemDoLimite, AnAmountNoColumnHoldsIsRefusedByName) {
  EXPECT_EQ(Falha(GetParam(), *Dir / "fora.sqlite", false), "") << GetParam();
}

// Sums of the largest amounts: refused by name past what a column prints,
// or printed whole.
TEST_P(ValoresAlemDoLimite, SumsOfTheLargestAmountsRefusedOrWhole) {
  EXPECT_EQ(Falha(GetParam(), *Dir / "maximos.sqlite", true), "") << GetParam();
}

INSTANTIATE_TEST_SUITE_P(EveryModuleReadingAmounts, ValoresAlemDoLimite, ::testing::ValuesIn(kModulosComValores),
                         [](const ::testing::TestParamInfo<TCaso>& i) {
                           std::string n = std::string(i.param.Module) + "_" + std::to_string(i.index);
                           return n;
                         });
