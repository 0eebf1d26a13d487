// Trial balance benchmark: the trial balance module (nRptTrialBalances), the
// debit-and-credit and the simulated-closing trial balances of one company
// over the second fiscal year, run as the host runs it, beside
// the bare aggregate the balance providers stand on (debits and credits of
// every account straight from the covering indexes, as bench_providers
// times it).
//
//   bench_trial_balance [--entries 100000,1000000] [--runs 3] [--dir /tmp] [--modules DIR]
//
// For each ledger size a demo ledger of four companies is generated in --dir.
// Each step runs in a child process of its own, so that its peak resident
// size (getrusage) is its own: the bare aggregate, then the trial balance in
// type 1, in branch mode 3, and in type 7 with a page per group. Each time
// is the median of --runs runs after one warm-up run (the print log is kept
// whole, as an in-process print keeps it). The trial balance's memory follows the
// accounts and branches printed, not the entries: compare the peaks of the
// two ledger sizes.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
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

// Writes the median time of the step to a file the parent reads back.
void Gravar(const std::string& arquivo, double ms) {
  if (FILE* f = std::fopen(arquivo.c_str(), "w")) {
    std::fprintf(f, "%.3f\n", ms);
    std::fclose(f);
  }
}

double Ler(const std::string& arquivo) {
  double ms = 0;
  if (FILE* f = std::fopen(arquivo.c_str(), "r")) {
    if (std::fscanf(f, "%lf", &ms) != 1) ms = 0;
    std::fclose(f);
  }
  std::remove(arquivo.c_str());
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int64_t> tamanhos = {100000, 1000000};
  int runs = 3;
  std::string dir = "/tmp", modulos;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto valor = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "%s: falta o valor\n", a.c_str());
        std::exit(2);
      }
      return argv[++i];
    };
    if (a == "--entries") {
      tamanhos = ListaTamanhos(valor());
    } else if (a == "--runs") {
      runs = std::max(1, std::atoi(valor().c_str()));
    } else if (a == "--dir") {
      dir = valor();
    } else if (a == "--modules") {
      modulos = valor();
    } else {
      std::fprintf(stderr, "uso: %s [--entries N,N] [--runs R] [--dir PASTA] [--modules PASTA]\n", argv[0]);
      return 2;
    }
  }
  try {
    for (int64_t n : tamanhos) {
      TDemoOptions o;
      o.Companies = 4;
      o.Entries = n;
      const std::string arquivo = dir + "/nrw-bench-trial-balance-" + std::to_string(n) + ".sqlite";
      const std::string tempo = arquivo + ".ms";
      auto a = Clock::now();
      GenerateDemoDatabase(arquivo, o);
      std::printf("sqlite %9lld entries  generator %8.0f ms\n", static_cast<long long>(n), Seconds(a) * 1000.0);

      InChild([&] {
        auto conn = OpenConnection(arquivo);
        Variant valores = VarArrayOf({1, Variant::Date(StrToDate(kIni)), Variant::Date(StrToDate(kFim))});
        int contas = 0;
        const double ms = MedianMs(runs, [&] {
          auto ds = conn->Query(kAgregadoContas, valores);
          contas = ds->RecordCount();
        });
        Gravar(tempo, ms);
        std::printf("  bare aggregate            %8.1f ms  (%d accounts)  peak RSS %6.0f MB\n", ms, contas, PeakMB());
      });
      const double bare = Ler(tempo);

      struct TCaso {
        const char* Nome;
        std::vector<std::pair<std::string, std::string>> Params;
        const char* Modulo = "nRptTrialBalances";
      } casos[] = {
          {"trial balance, type 1", {{"pTipoBalancete", "1"}}},
          {"branch mode 3", {{"pTipoBalancete", "1"}, {"pRelacionarFiliais", "3"}}},
          {"type 7, page per group", {{"pTipoBalancete", "7"}, {"pQuebraGrupo", "1"}}},
          {"debit and credit, 1.1.01", {{"pClassifConta", "1.1.01"}}, "nRptTrialBalanceCashFlow"},
          {"debit and credit, mode 3", {{"pClassifConta", "1.1.01"}, {"pRelacionarFiliais", "3"}},
           "nRptTrialBalanceCashFlow"},
          {"simulated closing", {}, "nRptSimulatedClosingTrialBalancePeriod"},
          {"simulated, accumulated", {}, "nRptSimulatedClosingTrialBalanceAccum"},
      };
      for (const TCaso& c : casos) {
        InChild([&] {
          TPrintRequest req = PedidoImpressao(c.Modulo, modulos, arquivo,
              {{"pCodigoEmpresa", "1"}, {"pDataInicial", kIni}, {"pDataFinal", kFim}});
          req.Params.insert(req.Params.end(), c.Params.begin(), c.Params.end());
          int linhas = 0, paginas = 0;
          const double ms = MedianMs(runs, [&] {
            TPrintResult r = PrintReport(req);
            linhas = r.Export ? r.Export->RecordCount() : 0;
            paginas = int(r.Log.Pages.size());
          });
          Gravar(tempo, ms);
          std::printf("  %-24s  %8.1f ms  (%d lines, %d pages)  peak RSS %6.0f MB\n", c.Nome, ms, linhas, paginas,
                      PeakMB());
        });
        const double ms = Ler(tempo);
        std::printf("  %-24s  %.2fx the bare aggregate\n", "", bare > 0 ? ms / bare : 0.0);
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
