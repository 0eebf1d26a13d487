// The statement provider beside the bare aggregate query of the same period.
//
//   bench_statements [--entries 100000,1000000] [--runs 5] [--dir /tmp]
//
// For each ledger size a demo ledger is generated (SQLite in --dir). Then,
// for company 1 and the second fiscal year:
//   bare       the debits and credits of every account for the year, grouped
//              per account straight from the covering indexes (the statement
//              of bench/bench_ledger and bench/bench_providers);
//   statement  TnCtbDPGerarSaldoDRECtb for the income statement of that
//              company and year: layout, chart, the account computation (the
//              year's whole months from the monthly sums), the closing
//              entries left out, the lines computed in memory;
//   quarterly  the two runs of the period-and-accumulated statement (the
//              year and its last quarter), each against the bare aggregate of
//              its own period.
// Each figure is the median of --runs runs after one warm-up run, measured in
// a child process of its own, whose peak memory is shown: it follows the
// accounts and layout lines, not the number of entries.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "db/demo_generator.h"
#include "host/core/rtl.h"
#include "host/data/connection.h"
#include "host/data/nutildb.h"
#include "host/providers/gerarsaldodrectb.h"

using namespace nrw;
using namespace nrwbench;

namespace {

const char* const kBare = nrwbench::kAgregadoContas;

const std::string kAno = std::to_string(kDemoFirstYear + 1);

double Demonstracao(int runs, const std::string& ini, const std::string& fim, int* linhas, int* consultas) {
  TnCtbDPGerarSaldoDRECtb dm;
  const double ms = ProvedorMs(dm, runs, ini, fim);
  *linhas = dm.FindComponent("cdsDRE")->RecordCount();
  *consultas = dm.ConsultasUltimaExecucao();
  return ms;
}

void Medir(const std::string& arquivo, int64_t n, int runs) {
  InChild([&] {
    auto conn = OpenConnection(arquivo);
    nDMConexao::SetConnection(conn.get());
    const std::string ini = "01/01/" + kAno, fim = "31/12/" + kAno, iniTri = "01/10/" + kAno;
    const double antes = PeakMB();
    const double bare = AgregadoMs(*conn, kBare, runs, ini, fim);
    const double bareTri = AgregadoMs(*conn, kBare, runs, iniTri, fim);
    int linhas = 0, consultas = 0;
    const double ano = Demonstracao(runs, ini, fim, &linhas, &consultas);
    const double tri = Demonstracao(runs, iniTri, fim, &linhas, &consultas);
    std::printf("sqlite %9lld entries\n", static_cast<long long>(n));
    std::printf("  bare aggregate, year        %8.1f ms\n", bare);
    std::printf("  statement, year             %8.1f ms  %.2fx  (%d lines, %d statements)\n", ano, ano / bare, linhas,
                consultas);
    std::printf("  bare aggregate, quarter     %8.1f ms\n", bareTri);
    std::printf("  statement, quarter          %8.1f ms  %.2fx\n", tri, tri / bareTri);
    std::printf("  quarterly statement row     %8.1f ms  (both runs)\n", ano + tri);
    std::printf("  peak memory                 %8.1f MB  (%.1f MB before the runs)\n", PeakMB(), antes);
    nDMConexao::SetConnection(nullptr);
  });
}

}  // namespace

int main(int argc, char** argv) {
  const TOpcoesBench op = LerOpcoesBench(argc, argv, {100000, 1000000}, 5);
  return MedirLedgersDemo(op, "statements", [&](const std::string& arquivo, int64_t n) { Medir(arquivo, n, op.Runs); });
}
