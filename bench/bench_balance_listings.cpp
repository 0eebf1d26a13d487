// Balance listings benchmark: the accounting balance listing by month
// (nRptBalances), the charts of accounts with balances (nRptChartBalance,
// nRptChartBalanceMovement, last-movement dates included) beside the bare
// aggregate over LCTOCTB, and the management balance listing
// (nRptBalancesMgmt) beside the bare aggregate over LCTOGER, for one company
// over the second fiscal year of the demo ledger, run as the host runs them.
//
//   bench_balance_listings [--entries 1000000] [--runs 3] [--dir /tmp] [--db FILE] [--modules DIR]
//
// Each step runs in a child process of its own (its peak resident size is
// its own); times are medians of --runs runs after a warm-up, wall clock and
// CPU (the build machine is shared). With --db an existing demo file is used.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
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

struct TMedida {
  double Ms = 0, Cpu = 0;
};

// Median wall time and the least CPU time of `runs` runs after a warm-up.
TMedida Medir(int runs, const std::function<void()>& f) {
  TMedida m;
  m.Cpu = 1e30;
  m.Ms = MedianMs(runs, [&] {
    const double c0 = CpuSeconds();
    f();
    m.Cpu = std::min(m.Cpu, CpuSeconds() - c0);
  });
  return m;
}

void Gravar(const std::string& arquivo, const TMedida& m) {
  if (FILE* f = std::fopen(arquivo.c_str(), "w")) {
    std::fprintf(f, "%.3f %.3f\n", m.Ms, m.Cpu);
    std::fclose(f);
  }
}

TMedida Ler(const std::string& arquivo) {
  TMedida m;
  if (FILE* f = std::fopen(arquivo.c_str(), "r")) {
    if (std::fscanf(f, "%lf %lf", &m.Ms, &m.Cpu) != 2) m = {};
    std::fclose(f);
  }
  std::remove(arquivo.c_str());
  return m;
}

}  // namespace

int main(int argc, char** argv) {
  int64_t entradas = 1000000;
  int runs = 3;
  std::string dir = "/tmp", modulos, banco;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto valor = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "%s: falta o valor\n", a.c_str());
        std::exit(2);
      }
      return argv[++i];
    };
    if (a == "--entries") entradas = std::atoll(valor().c_str());
    else if (a == "--runs") runs = std::max(1, std::atoi(valor().c_str()));
    else if (a == "--dir") dir = valor();
    else if (a == "--db") banco = valor();
    else if (a == "--modules") modulos = valor();
    else {
      std::fprintf(stderr, "uso: %s [--entries N] [--runs R] [--dir PASTA] [--db ARQUIVO] [--modules PASTA]\n", argv[0]);
      return 2;
    }
  }
  try {
    const bool gerar = banco.empty();
    if (gerar) {
      banco = dir + "/nrw-bench-balance-listings-" + std::to_string(entradas) + ".sqlite";
      TDemoOptions o;
      o.Companies = 4;
      o.Entries = entradas;
      auto a = Clock::now();
      GenerateDemoDatabase(banco, o);
      std::printf("sqlite %9lld entries  generator %8.0f ms\n", static_cast<long long>(entradas), Seconds(a) * 1000.0);
    }
    const std::string tempo = banco + ".ms";
    auto agregado = [&](const char* nome, const char* sql) {
      InChild([&] {
        auto conn = OpenConnection(banco);
        Variant valores = VarArrayOf({1, Variant::Date(StrToDate(kIni)), Variant::Date(StrToDate(kFim))});
        int linhas = 0;
        const TMedida m = Medir(runs, [&] { linhas = conn->Query(sql, valores)->RecordCount(); });
        Gravar(tempo, m);
        std::printf("  %-32s %8.1f ms  cpu %8.1f ms  (%d rows)  peak RSS %6.0f MB\n", nome, m.Ms, m.Cpu * 1000.0, linhas,
                    PeakMB());
      });
      return Ler(tempo);
    };
    const TMedida bareCtb = agregado("bare aggregate over LCTOCTB", kAgregadoContas);
    const TMedida bareGer = agregado("bare aggregate over LCTOGER", kAgregadoPartes);

    struct TCaso {
      const char* Nome;
      const char* Modulo;
      std::vector<std::pair<std::string, std::string>> Params;
      bool Gerencial;
    } casos[] = {
        {"accounting listing by month", "nRptBalances", {{"pTipoCons", "2"}}, false},
        {"chart with balance", "nRptChartBalance", {{"pUltMovim", "1"}}, false},
        {"chart with balance and movement", "nRptChartBalanceMovement", {{"pUltMovim", "1"}}, false},
        {"management listing", "nRptBalancesMgmt", {{"pEstrutura", "2"}}, true},
    };
    for (const TCaso& c : casos) {
      InChild([&] {
        TPrintRequest req = PedidoImpressao(c.Modulo, modulos, banco,
            {{"pCodigoEmpresa", "1"}, {"pDataInicial", kIni}, {"pDataFinal", kFim}});
        req.Params.insert(req.Params.end(), c.Params.begin(), c.Params.end());
        int paginas = 0;
        const TMedida m = Medir(runs, [&] { paginas = int(PrintReport(req).Log.Pages.size()); });
        Gravar(tempo, m);
        std::printf("  %-32s %8.1f ms  cpu %8.1f ms  (%d pages)  peak RSS %6.0f MB\n", c.Nome, m.Ms, m.Cpu * 1000.0,
                    paginas, PeakMB());
      });
      const TMedida m = Ler(tempo);
      const TMedida& bare = c.Gerencial ? bareGer : bareCtb;
      std::printf("  %-32s %.2fx wall, %.2fx cpu the bare aggregate\n", "", bare.Ms > 0 ? m.Ms / bare.Ms : 0.0,
                  bare.Cpu > 0 ? m.Cpu / bare.Cpu : 0.0);
    }
    if (gerar) std::remove(banco.c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
