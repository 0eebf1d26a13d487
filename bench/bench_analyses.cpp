// The analyses' provider runs beside the bare aggregates of their spans, and
// the four analyses printed whole.
//
//   bench_analyses [--entries 1000000] [--runs 3] [--dir /tmp] [--db FILE]
//
// On a demo ledger (generated in --dir, or an existing SQLite file given by
// --db), company 1, quarterly columns ending with the last quarter of the
// second fiscal year:
//   per column   the bare aggregate of the column's span (debits and credits
//                per account from the covering indexes), the balance provider
//                as the balance-sheet and trial-balance analyses run it, and
//                the statement provider as the income-statement analysis runs
//                it (three runs of each per company);
//   monthly      the bare aggregate grouped per account and month over the
//                nine months, and the one month-grouped provider run of the
//                monthly tracking analysis;
//   printed      each analysis printed through the host (modules beside this
//                program's folder, in ../modules), the print log kept whole.
// Each figure is the median of --runs runs after one warm-up run, in a child
// process of its own.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "db/demo_generator.h"
#include "host/app/runner.h"
#include "host/core/rtl.h"
#include "host/data/connection.h"
#include "host/data/nutildb.h"
#include "host/providers/gerarsaldoctbindividual.h"
#include "host/providers/gerarsaldodrectb.h"

using namespace nrw;
using namespace nrwbench;

namespace {

const std::string kAno = std::to_string(kDemoFirstYear + 1);

// Debits and credits per account and month (SQLite month text).
const char* const kAgregadoMeses =
    "select CONTA, MES, sum(DEBITO) DEBITO, sum(CREDITO) CREDITO from ("
    " select L.CONTACTBDEB CONTA, substr(L.DATALCTOCTB, 1, 7) MES, sum(L.VALORLCTOCTB) DEBITO, 0 CREDITO from LCTOCTB L"
    "  where L.CODIGOEMPRESA = :pCodigoEmpresa and L.DATALCTOCTB between :pDataInicial and :pDataFinal"
    "    and L.CONTACTBDEB is not null group by L.CONTACTBDEB, substr(L.DATALCTOCTB, 1, 7)"
    " union all"
    " select L.CONTACTBCRED, substr(L.DATALCTOCTB, 1, 7), 0, sum(L.VALORLCTOCTB) from LCTOCTB L"
    "  where L.CODIGOEMPRESA = :pCodigoEmpresa and L.DATALCTOCTB between :pDataInicial and :pDataFinal"
    "    and L.CONTACTBCRED is not null group by L.CONTACTBCRED, substr(L.DATALCTOCTB, 1, 7)"
    ") S group by CONTA, MES order by CONTA, MES";

void Medir(const std::string& arquivo, const std::string& modulos, int runs) {
  InChild([&] {
    auto conn = OpenConnection(arquivo);
    nDMConexao::SetConnection(conn.get());
    const char* spans[][2] = {{"01/04/", "30/06/"}, {"01/07/", "30/09/"}, {"01/10/", "31/12/"}};
    double totBare = 0, totSaldo = 0, totDre = 0;
    for (int k = 0; k < 3; ++k) {
      const std::string ini = spans[k][0] + kAno, fim = spans[k][1] + kAno;
      const double bare = AgregadoMs(*conn, kAgregadoContas, runs, ini, fim);
      TnCtbDPGerarSaldoCtbIndividual saldo;
      const double ms = ProvedorMs(saldo, runs, ini, fim);
      TnCtbDPGerarSaldoDRECtb dre;
      dre.Param("pIgnorarSaldoAnt")->SetValue("1");
      const double msDre = ProvedorMs(dre, runs, ini, fim);
      std::printf("  column %d %s-%s  bare %7.1f ms  balances %7.1f ms %.2fx  statement %7.1f ms %.2fx\n", k + 1,
                  ini.c_str(), fim.c_str(), bare, ms, ms / bare, msDre, msDre / bare);
      totBare += bare, totSaldo += ms, totDre += msDre;
    }
    std::printf("  three columns   bare %7.1f ms  balances %7.1f ms %.2fx  statement %7.1f ms %.2fx\n", totBare,
                totSaldo, totSaldo / totBare, totDre, totDre / totBare);
    const std::string ini = "01/04/" + kAno, fim = "31/12/" + kAno;
    const double bareMes = AgregadoMs(*conn, kAgregadoMeses, runs, ini, fim);
    TnCtbDPGerarSaldoCtbIndividual meses;
    meses.Param("pTipoAgruparData")->SetValue("2");
    const double msMes = ProvedorMs(meses, runs, ini, fim);
    std::printf("  monthly 9 months  bare by month %7.1f ms  month-grouped run %7.1f ms %.2fx (%d rows)\n", bareMes,
                msMes, msMes / bareMes, meses.ClientDataSet()->RecordCount());
    nDMConexao::SetConnection(nullptr);
    conn.reset();
    for (const char* m : {"nRptBalanceSheetAnalysis", "nRptIncomeStatementHorizontalAnalysis",
                          "nRptTrialBalanceHorizontalAnalysis", "nRptMonthlyTrackingHorizontalAnalysis"}) {
      TPrintRequest req;
      req.Module = m;
      req.ModulesDir = modulos;
      req.Database = arquivo;
      req.Params = {{"pCodigoEmpresa", "1"}, {"pPeriodo", "3"}, {"pDataBase", "31/12/" + kAno}};
      int paginas = 0;
      const double ms = MedianMs(runs, [&] { paginas = int(PrintReport(req).Log.Pages.size()); });
      std::printf("  printed %-40s %8.1f ms  (%d pages)\n", m, ms, paginas);
    }
    std::printf("  peak memory %.1f MB\n", PeakMB());
  });
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int64_t> tamanhos = {1000000};
  int runs = 3;
  std::string dir = "/tmp", db;
  std::string modulos = std::string(argv[0]);
  modulos = modulos.substr(0, modulos.find_last_of('/') + 1) + "../modules";
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i], v = argv[i + 1];
    if (a == "--entries") tamanhos = ListaTamanhos(v);
    else if (a == "--runs") runs = std::max(1, std::atoi(v.c_str()));
    else if (a == "--dir") dir = v;
    else if (a == "--db") db = v;
    else {
      std::fprintf(stderr, "uso: %s [--entries N,N] [--runs R] [--dir PASTA] [--db ARQUIVO]\n", argv[0]);
      return 2;
    }
  }
  try {
    if (!db.empty()) {
      std::printf("sqlite %s\n", db.c_str());
      Medir(db, modulos, runs);
      return 0;
    }
    for (int64_t n : tamanhos) {
      TDemoOptions o;
      o.Entries = n;
      const std::string arquivo = dir + "/nrw-bench-analyses-" + std::to_string(n) + ".sqlite";
      GenerateDemoDatabase(arquivo, o);
      std::printf("sqlite %lld entries\n", static_cast<long long>(n));
      Medir(arquivo, modulos, runs);
      std::remove(arquivo.c_str());
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
