// The balance provider beside the bare aggregate query it stands on.
//
//   bench_providers [--entries 100000,1000000] [--runs 7] [--dir /tmp] [--pg postgresql://...]
//
// For each ledger size a demo ledger is generated (SQLite in --dir; with --pg
// also on that PostgreSQL database, whose demo tables are replaced). Then, on
// each engine, for company 1 and the second fiscal year:
//   bare      the balances of every account for the year, as bench_ledger
//             times them: debits and credits grouped per account straight from
//             the covering (company, date, account, amount) indexes;
//   provider  TnCtbDPGerarSaldoCtbIndividual for the same company and year
//             (previous balance, synthetic totals, result table), and the same
//             with branch rows and with month grouping; then, for comparison,
//             a period cut in mid-month (whole months from the monthly sums,
//             the days at either end from the daily sums) and the year from
//             the entries alone ("pUsarSaldoArmazenado" 0).
// Each figure is the median of --runs runs after one warm-up run. "rows read"
// is what the provider's statements returned: it follows the accounts,
// branches and days, not the number of entries.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "db/demo_generator.h"
#include "host/core/exception.h"
#include "host/core/rtl.h"
#include "host/data/connection.h"
#include "host/data/nutildb.h"
#include "host/providers/gerarsaldoctbindividual.h"

using namespace nrw;

namespace {

double Agora() {
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

double Medir(int runs, const std::function<void()>& f) { return nrwbench::MedianMs(runs, f); }

const int kEmpresa = 1;
const std::string kIni = "01/01/" + std::to_string(kDemoFirstYear + 1);
const std::string kFim = "31/12/" + std::to_string(kDemoFirstYear + 1);

// The bare aggregate: balances of every account of the company for the
// year, the statement of bench/bench_ledger.
const char* const kBare = nrwbench::kAgregadoContas;

struct TResultado {
  double Bare = 0, Provedor = 0, Filiais = 0, Meses = 0, Cortado = 0, Lancamentos = 0;
  int64_t Linhas = 0, LinhasFiliais = 0, LinhasMeses = 0, LinhasCortado = 0, LinhasLancamentos = 0;
  int Contas = 0;
};

const std::string kIniCortado = "17/03/" + std::to_string(kDemoFirstYear + 1);
const std::string kFimCortado = "12/11/" + std::to_string(kDemoFirstYear + 1);

TResultado Rodar(TnConnection& conn, int runs) {
  nDMConexao::SetConnection(&conn);
  TResultado r;
  Variant valores = VarArrayOf({kEmpresa, Variant::Date(StrToDate(kIni)), Variant::Date(StrToDate(kFim))});
  r.Bare = Medir(runs, [&] {
    auto ds = conn.Query(kBare, valores);
    double s = 0;
    for (ds->First(); !ds->Eof(); ds->Next()) s += ds->Fields(1)->AsFloat() + ds->Fields(2)->AsFloat();
    if (s < 0) std::puts("");
  });
  TnCtbDPGerarSaldoCtbIndividual dm;
  dm.Param("pCodigoEmpresa")->SetValue(std::to_string(kEmpresa));
  dm.Param("pDataInicial")->SetValue(kIni);
  dm.Param("pDataFinal")->SetValue(kFim);
  r.Provedor = Medir(runs, [&] { dm.Executar(); });
  r.Linhas = dm.LinhasLidasUltimaExecucao();
  r.Contas = dm.ClientDataSet()->RecordCount();
  dm.Param("pRelacionarEstab")->SetValue("1");
  r.Filiais = Medir(runs, [&] { dm.Executar(); });
  r.LinhasFiliais = dm.LinhasLidasUltimaExecucao();
  dm.Param("pRelacionarEstab")->SetValue("0");
  dm.Param("pTipoAgruparData")->SetValue("2");
  r.Meses = Medir(runs, [&] { dm.Executar(); });
  r.LinhasMeses = dm.LinhasLidasUltimaExecucao();
  dm.Param("pTipoAgruparData")->SetValue("0");
  dm.Param("pDataInicial")->SetValue(kIniCortado);
  dm.Param("pDataFinal")->SetValue(kFimCortado);
  r.Cortado = Medir(runs, [&] { dm.Executar(); });
  r.LinhasCortado = dm.LinhasLidasUltimaExecucao();
  dm.Param("pDataInicial")->SetValue(kIni);
  dm.Param("pDataFinal")->SetValue(kFim);
  dm.Param("pUsarSaldoArmazenado")->SetValue("0");
  r.Lancamentos = Medir(runs, [&] { dm.Executar(); });
  r.LinhasLancamentos = dm.LinhasLidasUltimaExecucao();
  nDMConexao::SetConnection(nullptr);
  return r;
}

void Imprimir(const char* engine, int64_t n, double gerar, const TResultado& r) {
  std::printf("%-10s %9lld entries  generator %8.0f ms\n", engine, static_cast<long long>(n), gerar);
  std::printf("  bare aggregate              %8.1f ms\n", r.Bare);
  std::printf("  provider                    %8.1f ms  %.2fx  (%d result rows, %lld rows read)\n", r.Provedor,
              r.Provedor / r.Bare, r.Contas, static_cast<long long>(r.Linhas));
  std::printf("  provider, branch rows       %8.1f ms  %.2fx  (%lld rows read)\n", r.Filiais, r.Filiais / r.Bare,
              static_cast<long long>(r.LinhasFiliais));
  std::printf("  provider, month grouping    %8.1f ms  %.2fx  (%lld rows read)\n", r.Meses, r.Meses / r.Bare,
              static_cast<long long>(r.LinhasMeses));
  const std::string cortado = kIniCortado.substr(0, 5) + " to " + kFimCortado.substr(0, 5);
  std::printf("  provider, %-17s %8.1f ms  %.2fx  (%lld rows read)\n", cortado.c_str(), r.Cortado, r.Cortado / r.Bare,
              static_cast<long long>(r.LinhasCortado));
  std::printf("  provider, entries only      %8.1f ms  %.2fx  (%lld rows read)\n", r.Lancamentos, r.Lancamentos / r.Bare,
              static_cast<long long>(r.LinhasLancamentos));
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int64_t> tamanhos = {100000, 1000000};
  int runs = 7;
  std::string dir = "/tmp", pg;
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
      tamanhos = nrwbench::ListaTamanhos(valor());
    } else if (a == "--runs") {
      runs = std::max(1, std::atoi(valor().c_str()));
    } else if (a == "--dir") {
      dir = valor();
    } else if (a == "--pg") {
      pg = valor();
    } else {
      std::fprintf(stderr, "uso: %s [--entries N,N] [--runs R] [--dir PASTA] [--pg URI]\n", argv[0]);
      return 2;
    }
  }
  try {
    for (int64_t n : tamanhos) {
      TDemoOptions o;
      o.Companies = 4;
      o.Entries = n;
      o.Seed = 1;
      const std::string arquivo = dir + "/nrw-bench-providers-" + std::to_string(n) + ".sqlite";
      double a = Agora();
      GenerateDemoDatabase(arquivo, o);
      double gerar = Agora() - a;
      {
        auto conn = OpenConnection(arquivo);
        Imprimir("sqlite", n, gerar, Rodar(*conn, runs));
      }
      std::remove(arquivo.c_str());
      if (!pg.empty()) {
        a = Agora();
        GenerateDemoDatabase(pg, o);
        gerar = Agora() - a;
        auto conn = OpenConnection(pg);
        conn->Execute("vacuum analyze", Variant());
        Imprimir("postgresql", n, gerar, Rodar(*conn, runs));
      }
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
