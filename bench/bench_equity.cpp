// The equity provider and the statement of retained earnings beside the
// bare aggregate query of the same year.
//
//   bench_equity [--entries 100000,1000000] [--runs 5] [--dir /tmp]
//
// For each ledger size a demo ledger is generated (SQLite in --dir). Then,
// for company 1 and the second fiscal year:
//   bare       the debits and credits of every account for the year, grouped
//              per account from the covering indexes (as bench_statements);
//   equity     TnCtbDPConsultaDMPL: the balance provider's run and the grouped
//              statement over the equity accounts' entries;
//   retained   nRptRetainedEarnings printed through the host (model 2): the
//              balance provider, one counterpart aggregate per profit or
//              loss account and the entry statement re-run per counterpart.
// Each figure is the median of --runs runs after one warm-up run, in a child
// process of its own.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "db/demo_generator.h"
#include "host/app/runner.h"
#include "host/core/rtl.h"
#include "host/data/connection.h"
#include "host/data/nutildb.h"
#include "host/providers/consultadmpl.h"

using namespace nrw;
using namespace nrwbench;

namespace {

const std::string kAno = std::to_string(kDemoFirstYear + 1);

void Medir(const std::string& arquivo, int64_t n, int runs, const std::string& modulos) {
  InChild([&] {
    const std::string ini = "01/01/" + kAno, fim = "31/12/" + kAno;
    double bare = 0, equity = 0;
    int linhas = 0;
    {
      auto conn = OpenConnection(arquivo);
      nDMConexao::SetConnection(conn.get());
      bare = AgregadoMs(*conn, kAgregadoContas, runs, ini, fim);
      TnCtbDPConsultaDMPL dm;
      equity = ProvedorMs(dm, runs, ini, fim);
      linhas = dm.DatasetDados()->RecordCount();
      nDMConexao::SetConnection(nullptr);
    }
    const double retained = MedianMs(runs, [&] {
      TPrintResult r = PrintReport(PedidoImpressao(
          "nRptRetainedEarnings", modulos, arquivo,
          {{"pCodigoEmpresa", "1"}, {"pDataInicial", ini}, {"pDataFinal", fim}, {"pInclPeriodoAnt", "0"}}));
      if (r.Log.Pages.empty()) std::puts("(no page)");
    });
    std::printf("sqlite %9lld entries\n", static_cast<long long>(n));
    std::printf("  bare aggregate, year        %8.1f ms\n", bare);
    std::printf("  equity provider, year       %8.1f ms  %.2fx  (%d lines)\n", equity, equity / bare, linhas);
    std::printf("  retained earnings, year     %8.1f ms  %.2fx  (printed through the host)\n", retained,
                retained / bare);
    std::printf("  peak memory                 %8.1f MB\n", PeakMB());
  });
}

}  // namespace

int main(int argc, char** argv) {
  const TOpcoesBench op = LerOpcoesBench(argc, argv, {100000, 1000000}, 5);
  const std::string modulos = PastaModulos(op, argv[0]);
  return MedirLedgersDemo(op, "equity",
                          [&](const std::string& arquivo, int64_t n) { Medir(arquivo, n, op.Runs, modulos); });
}
