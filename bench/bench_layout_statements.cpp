// The providers of the statements by layout, the funds statement and the
// statement by business activity beside the bare aggregate query of the
// same period.
//
//   bench_layout_statements [--entries 100000,1000000] [--runs 5] [--dir /tmp]
//
// For each ledger size a demo ledger is generated (SQLite in --dir). Then,
// for company 1 and the second fiscal year:
//   bare       the debits and credits of every account for the year, grouped
//              per account (bench_support.h);
//   activity   TnCtbDPGerarSaldoCtbAtividade: the chart, the activities and
//              one aggregate per account pair and activity;
//   kind k     TnCtbDPGerarSaldoDRECtb for the layout of process kind k
//              (2 funds, 3 value added, 4 and 5 cash flows, 6 retained
//              earnings, 7 comprehensive income);
//   previous   the same for the first fiscal year, as the previous-period
//              column runs it, against the bare aggregate of that year.
// Each figure is the median of --runs runs after one warm-up run, in a
// child process of its own.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "db/demo_generator.h"
#include "host/core/rtl.h"
#include "host/data/connection.h"
#include "host/data/nutildb.h"
#include "host/providers/gerarsaldoctbatividade.h"
#include "host/providers/gerarsaldodrectb.h"

using namespace nrw;
using namespace nrwbench;

namespace {

void Medir(const std::string& arquivo, int64_t n, int runs) {
  InChild([&] {
    auto conn = OpenConnection(arquivo);
    nDMConexao::SetConnection(conn.get());
    const std::string ano = std::to_string(kDemoFirstYear + 1), anterior = std::to_string(kDemoFirstYear);
    const std::string ini = "01/01/" + ano, fim = "31/12/" + ano, iniAnt = "01/01/" + anterior, fimAnt = "31/12/" + anterior;
    const double bare = AgregadoMs(*conn, kAgregadoContas, runs, ini, fim);
    const double bareAnt = AgregadoMs(*conn, kAgregadoContas, runs, iniAnt, fimAnt);
    std::printf("sqlite %9lld entries\n", static_cast<long long>(n));
    std::printf("  bare aggregate, year          %8.1f ms\n", bare);
    std::printf("  bare aggregate, previous year %8.1f ms\n", bareAnt);
    TnCtbDPGerarSaldoCtbAtividade ativ;
    const double a = ProvedorMs(ativ, runs, ini, fim);
    std::printf("  activity provider, year       %8.1f ms  %.2fx  (%d rows, %d statements)\n", a, a / bare,
                ativ.ClientDataSet()->RecordCount(), ativ.ConsultasUltimaExecucao());
    for (int tipo = 2; tipo <= 7; ++tipo) {
      TnCtbDPGerarSaldoDRECtb dm;
      dm.Param("pTipoProcesso")->SetValue(std::to_string(tipo));
      const double t = ProvedorMs(dm, runs, ini, fim);
      const double tAnt = ProvedorMs(dm, runs, iniAnt, fimAnt);
      std::printf("  statement kind %d, year        %8.1f ms  %.2fx   previous year %8.1f ms  %.2fx  (%d lines)\n", tipo, t,
                  t / bare, tAnt, tAnt / bareAnt, dm.FindComponent("cdsDRE")->RecordCount());
    }
    std::printf("  peak memory                   %8.1f MB\n", PeakMB());
    nDMConexao::SetConnection(nullptr);
  });
}

}  // namespace

int main(int argc, char** argv) {
  const TOpcoesBench op = LerOpcoesBench(argc, argv, {100000, 1000000}, 5);
  return MedirLedgersDemo(op, "layout-statements",
                          [&](const std::string& arquivo, int64_t n) { Medir(arquivo, n, op.Runs); });
}
