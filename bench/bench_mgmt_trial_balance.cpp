// Management trial balances benchmark: the three trial balances by cost
// centre (by centre and chart, by account and centre, by centre and
// account) for company 1 over the second fiscal year, run as the host runs
// them, beside the bare aggregate over the parts (LCTOGER) they stand on.
//
//   bench_mgmt_trial_balance [--entries 1000000] [--runs 3] [--dir /tmp] [--modules DIR]
//
// A demo ledger of four companies is generated in --dir. Each time is the
// median of --runs runs after one warm-up run, wall time and CPU time of
// this process (the print log is kept whole, as an in-process print keeps
// it).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "db/demo_generator.h"
#include "host/app/runner.h"
#include "host/core/rtl.h"
#include "host/data/connection.h"

using namespace nrw;
using namespace nrwbench;

namespace {

const std::string kIni = "01/01/" + std::to_string(kDemoFirstYear + 1);
const std::string kFim = "31/12/" + std::to_string(kDemoFirstYear + 1);

// CPU seconds of the process, for one step.
double CpuMs(const std::function<void()>& f) {
  const std::clock_t a = std::clock();
  f();
  return double(std::clock() - a) * 1000.0 / CLOCKS_PER_SEC;
}

}  // namespace

int main(int argc, char** argv) {
  const TOpcoesBench op = LerOpcoesBench(argc, argv, {1000000});
  const int runs = op.Runs;
  try {
    for (int64_t n : op.Tamanhos) {
      TDemoOptions o;
      o.Companies = 4;
      o.Entries = n;
      const std::string arquivo = op.Dir + "/nrw-bench-mgmt-trial-balance-" + std::to_string(n) + ".sqlite";
      auto a = Clock::now();
      GenerateDemoDatabase(arquivo, o);
      std::printf("sqlite %9lld entries  generator %8.0f ms\n", static_cast<long long>(n), Seconds(a) * 1000.0);
      auto conn = OpenConnection(arquivo);
      Variant valores = VarArrayOf({1, Variant::Date(StrToDate(kIni)), Variant::Date(StrToDate(kFim))});
      int linhas = 0;
      double cpu = 0;
      const double bare = MedianMs(runs, [&] {
        cpu = CpuMs([&] { linhas = conn->Query(kAgregadoPartes, valores)->RecordCount(); });
      });
      std::printf("  bare aggregate over LCTOGER    %8.1f ms  (cpu %8.1f ms, %d rows)\n", bare, cpu, linhas);

      struct TCaso {
        const char* Nome;
        const char* Modulo;
        std::vector<std::pair<std::string, std::string>> Params;
      } casos[] = {
          {"by centre and chart", "nRptTrialBalanceCostCenterChartMgmt", {{"pTotalizarCentroCusto", "1"}}},
          {"by account and centre", "nRptTrialBalanceAccountCostCenterMgmt", {{"pImpSaldoZero", "0"}}},
          {"by centre and account", "nRptTrialBalanceCostCenterAccountMgmt", {{"pImpSaldoZero", "0"}}},
      };
      for (const TCaso& c : casos) {
        TPrintRequest req = PedidoImpressao(c.Modulo, op.Modulos, arquivo,
            {{"pCodigoEmpresa", "1"}, {"pDataInicial", kIni}, {"pDataFinal", kFim}});
        req.Params.insert(req.Params.end(), c.Params.begin(), c.Params.end());
        int paginas = 0;
        const double ms = MedianMs(runs, [&] {
          cpu = CpuMs([&] {
            TPrintResult r = PrintReport(req);
            linhas = r.Export ? r.Export->RecordCount() : 0;
            paginas = int(r.Log.Pages.size());
          });
        });
        std::printf("  %-30s %8.1f ms  (cpu %8.1f ms, %d lines, %d pages)  %.2fx the bare aggregate\n", c.Nome, ms,
                    cpu, linhas, paginas, bare > 0 ? ms / bare : 0.0);
      }
      std::remove(arquivo.c_str());
      std::fflush(stdout);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
