// Chart reports benchmark, on a demo ledger of one company over its second
// fiscal year:
//   - the monthly tracking chart's provider runs, one per month, each beside
//     the bare aggregate of that month (debits and credits of every account)
//     run by the sqlite3 shell with its output discarded, paired month by
//     month;
//   - the branch comparison's provider runs, one per branch, each beside the
//     bare aggregate of that branch's entries, and the run for the accounts;
//   - both modules printed whole, as the host prints them.
//
//   bench_charts [--entries 1000000] [--runs 3] [--dir /tmp] [--modules DIR]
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
#include "host/providers/dmpowerparam.h"

using namespace nrw;
using namespace nrwbench;

namespace {

const int kAno = kDemoFirstYear + 1;

// The bare aggregate of a company's entries in a period (and branch, 0 =
// all) as literal SQL for the sqlite3 shell.
std::string AgregadoLiteral(const std::string& de, const std::string& ate, int estab) {
  std::string sql = kAgregadoContas;
  auto trocar = [&](const std::string& marcador, const std::string& valor) {
    for (std::size_t p; (p = sql.find(marcador)) != std::string::npos;) sql.replace(p, marcador.size(), valor);
  };
  trocar(":pCodigoEmpresa", "1");
  trocar(":pDataInicial", "'" + de + "'");
  trocar(":pDataFinal", "'" + ate + "'");
  if (estab) trocar("L.CODIGOEMPRESA = 1", "L.CODIGOEMPRESA = 1 and L.CODIGOESTAB = " + std::to_string(estab));
  return sql;
}

// The median wall time of the sqlite3 shell running the statement, output
// discarded (the shell's start included: a few milliseconds).
double ShellMs(int runs, const std::string& arquivo, const std::string& sql) {
  const std::string cmd = "sqlite3 -bail " + arquivo + " \".output /dev/null\" \"" + sql + "\"";
  return MedianMs(runs, [&] {
    if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "sqlite3 falhou\n");
  });
}

std::string Iso(TDateTime d) { return FormatDateTime("yyyy-mm-dd", d); }

}  // namespace

int main(int argc, char** argv) {
  TOpcoesBench op = LerOpcoesBench(argc, argv, {1000000});
  try {
    for (int64_t n : op.Tamanhos) {
      TDemoOptions o;
      o.Companies = 1;
      o.Entries = n;
      const std::string arquivo = op.Dir + "/nrw-bench-charts-" + std::to_string(n) + ".sqlite";
      auto a = Clock::now();
      GenerateDemoDatabase(arquivo, o);
      std::printf("sqlite %9lld entries  generator %8.0f ms\n", static_cast<long long>(n), Seconds(a) * 1000.0);

      auto conn = OpenConnection(arquivo);
      nDMConexao::SetConnection(conn.get());
      std::unique_ptr<TnDMPowerParam> dm(Nutilform::CriarDMNovo("TnCtbDPGerarSaldoCtbIndividual"));
      auto item = [&](const char* nome, const std::string& v) { dm->Param(nome)->SetValue(v); };
      item("pCodigoEmpresa", "1");
      item("pListarContasMovimentoZero", "1");
      item("pValidarPeriodoIFRS", "0");
      item("pConsiderarEntraBalanco", "0");
      double pior = 0;
      std::printf("  monthly chart: one provider run per month\n");
      for (int m = 1; m <= 12; ++m) {
        const TDateTime de = EncodeDate(kAno, m, 1), ate = EndOfTheMonth(de);
        item("pDataInicial", DateToStr(de));
        item("pDataFinal", DateToStr(ate));
        item("pCodigoEstab", "");
        const double bare = ShellMs(op.Runs, arquivo, AgregadoLiteral(Iso(de), Iso(ate), 0));
        const double ms = MedianMs(op.Runs, [&] { dm->Executar(); });
        pior = std::max(pior, ms / bare);
        std::printf("    %02d/%d  provider %7.1f ms  bare (sqlite3) %7.1f ms  %.2fx\n", m, kAno, ms, bare, ms / bare);
      }
      std::printf("    worst month %.2fx the bare aggregate\n", pior);

      std::printf("  branch comparison: one provider run per branch, then the accounts\n");
      const std::string de = "01/01/" + std::to_string(kAno), ate = "31/12/" + std::to_string(kAno);
      item("pDataInicial", de);
      item("pDataFinal", ate);
      auto filiais = conn->Query("select CODIGOESTAB from ESTAB where CODIGOEMPRESA = 1 order by 1", Variant());
      for (filiais->First(); !filiais->Eof(); filiais->Next()) {
        const int estab = filiais->Fields(0)->AsInteger();
        item("pCodigoEstab", std::to_string(estab));
        const double bare =
            ShellMs(op.Runs, arquivo, AgregadoLiteral(std::to_string(kAno) + "-01-01", std::to_string(kAno) + "-12-31", estab));
        const double ms = MedianMs(op.Runs, [&] { dm->Executar(); });
        std::printf("    branch %d  provider %7.1f ms  bare (sqlite3) %7.1f ms  %.2fx\n", estab, ms, bare, ms / bare);
      }
      item("pCodigoEstab", "");
      const double bareAno =
          ShellMs(op.Runs, arquivo, AgregadoLiteral(std::to_string(kAno) + "-01-01", std::to_string(kAno) + "-12-31", 0));
      const double msAno = MedianMs(op.Runs, [&] { dm->Executar(); });
      std::printf("    accounts  provider %7.1f ms  bare (sqlite3) %7.1f ms  %.2fx\n", msAno, bareAno, msAno / bareAno);
      dm.reset();
      nDMConexao::SetConnection(nullptr);
      conn.reset();

      for (const char* modulo : {"nGphMonthlyTracking", "nRptBranchAccountComparison"}) {
        InChild([&] {
          TPrintRequest req = PedidoImpressao(modulo, op.Modulos, arquivo,
              {{"pCodigoEmpresa", "1"}, {"pDataInicial", de}, {"pDataFinal", ate}});
          int paginas = 0;
          const double ms = MedianMs(op.Runs, [&] { paginas = int(PrintReport(req).Log.Pages.size()); });
          std::printf("  %-28s %8.1f ms  (%d pages)  peak RSS %6.0f MB\n", modulo, ms, paginas, PeakMB());
        });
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
