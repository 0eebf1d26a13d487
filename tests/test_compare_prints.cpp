// scripts/compare-prints.sh, which CI runs over every module on SQLite and
// PostgreSQL: equal ledgers compare equal and the pairs are counted; a
// changed figure or text is a difference that names the prints it shows in
// and fails the run; a module that prints on neither side fails it; a
// module with required parameters and no export table is printed and
// compared all the same.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/demo_generator.h"
#include "host/data/connection.h"
#include "tests/test_support.h"

namespace {

using namespace nrwtest;

TEST(ComparePrints, FailsOnADifferenceAndOnAModulePrintedNowhere) {
  struct Caso {
    const char* Nome;
    const char* Modulo;  // --only
    const char* MudancaA;  // SQL run on side a's copy of the demo ("" none)
    const char* MudancaB;  // and on side b's
    int Status;
    std::vector<std::string> Trechos;  // in the script's output
    std::vector<std::string> Ausentes;
  } casos[] = {
      {"iguais", "^nRptStandardHistories$", "", "", 0,
       {"1 pares comparados (1 impressos), 1 módulos e definições, 0 arquivos diferentes, 0 sem impressão"},
       {"differ"}},
      // A history's description shows in the text, the print log and the
      // export table.
      {"uma descrição mudada", "^nRptStandardHistories$", "",
       "update HISTORICOCTB set DESCRHISTCTB = 'Outra descrição' "
       "where CODIGOHISTCTB = (select min(CODIGOHISTCTB) from HISTORICOCTB)",
       1,
       {"a/nRptStandardHistories.padrao.db0.txt and b/nRptStandardHistories.padrao.db0.txt differ",
        "a/nRptStandardHistories.padrao.db0.json and b/nRptStandardHistories.padrao.db0.json differ",
        "a/nRptStandardHistories.padrao.db0.csv and b/nRptStandardHistories.padrao.db0.csv differ",
        "1 pares comparados (1 impressos), 1 módulos e definições, 3 arquivos diferentes"},
       {}},
      // Printed on one side only: the exit statuses differ too.
      {"impresso de um lado só", "^nRptStandardHistories$", "", "delete from HISTORICOCTB", 1,
       {"a/nRptStandardHistories.padrao.db0.json.rc and b/nRptStandardHistories.padrao.db0.json.rc differ",
        "1 pares comparados (0 impressos)", "0 sem impressão"},
       {}},
      {"impresso em nenhum", "^nRptStandardHistories$", "delete from HISTORICOCTB", "delete from HISTORICOCTB", 1,
       {"nRptStandardHistories: não imprimiu em nenhum dos lados", "1 pares comparados (0 impressos)",
        "1 sem impressão"},
       {"differ"}},
      // Required dates without a default, and no export table: printed.
      {"obrigatórios e sem exportação", "^nRptBudgetActualCompare$", "", "", 0,
       {"1 pares comparados (1 impressos), 1 módulos e definições, 0 arquivos diferentes, 0 sem impressão"},
       {"differ"}},
  };
  TempDir t;
  nrw::TDemoOptions o;
  o.Companies = 2;
  o.Entries = 600;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.Nome);
    const std::string a = t / "a.sqlite", b = t / "b.sqlite";
    CopyDemoDatabase(a, o);
    CopyDemoDatabase(b, o);
    if (*c.MudancaA) nrw::OpenConnection(a)->ExecuteScript(c.MudancaA);
    if (*c.MudancaB) nrw::OpenConnection(b)->ExecuteScript(c.MudancaB);
    CmdResult r = RunCmd("bash " + Quote(SourceDir() + "/scripts/compare-prints.sh") + " --engines " +
                         Quote(BuildDir()) + " " + Quote(a) + " " + Quote(b) + " --variants padrao --only " +
                         Quote(c.Modulo) + " --jobs 1 --out " + Quote(t / "saida"));
    EXPECT_EQ(r.Status, c.Status) << r.Out << r.Err;
    for (const std::string& trecho : c.Trechos) EXPECT_NE(r.Out.find(trecho), std::string::npos) << trecho << "\n" << r.Out;
    for (const std::string& trecho : c.Ausentes) EXPECT_EQ(r.Out.find(trecho), std::string::npos) << trecho << "\n" << r.Out;
  }
}

}  // namespace
