// The balance provider beside the bare aggregate queries it stands on.
//
//   bench_providers [--entries 100000,1000000] [--runs 7] [--dir /tmp] [--pg postgresql://...]
//                   [--ledger FILE-OR-URI] [--only STEP]
//
// For each ledger size a demo ledger is generated (SQLite in --dir; with --pg
// also on that PostgreSQL database, whose demo tables are replaced); with
// --ledger an existing ledger is measured instead, and nothing is generated
// or removed. Then, on each engine, for company 1 and the second fiscal year:
//   bare      the balances of every account for the year, as bench_ledger
//             times them: debits and credits grouped per account straight from
//             the covering (company, date, account, amount) indexes;
//   bare, same figures
//             what the provider gives from the entries alone, in plain SQL:
//             per account the balance before the year and the year's debits
//             and credits, one grouped statement with conditional sums over
//             the entries up to the year's end (the bare aggregate reads the
//             year only, half the entries of a two-year ledger);
//   provider  TnCtbDPGerarSaldoCtbIndividual for the same company and year
//             (previous balance, synthetic totals, result table), and the same
//             with branch rows and with month grouping; then, for comparison,
//             a period cut in mid-month (whole months from the monthly sums,
//             the days at either end from the daily sums) and the year from
//             the entries alone ("pUsarSaldoArmazenado" 0).
// Each figure is the median of --runs runs after one warm-up run, in wall
// time and in this process's processor time (user + system; on PostgreSQL
// the server's time is not in it). "rows read" is what the provider's
// statements returned: it follows the accounts, branches and days, not the
// number of entries.
//
// --only STEP runs one step alone (bare, same, provider, branches, months,
// cut, entries), so that the peak memory of a whole process running just
// that step can be measured from outside (/usr/bin/time -f %M).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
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

// Median wall and processor milliseconds of `runs` runs after one warm-up.
struct TTempo {
  double Parede = 0, Cpu = 0;
};
TTempo Medir(int runs, const std::function<void()>& f) {
  f();
  std::vector<double> parede, cpu;
  for (int i = 0; i < runs; ++i) {
    const double c = nrwbench::CpuSeconds();
    const nrwbench::Clock::time_point a = nrwbench::Clock::now();
    f();
    parede.push_back(nrwbench::Seconds(a) * 1000.0);
    cpu.push_back((nrwbench::CpuSeconds() - c) * 1000.0);
  }
  std::sort(parede.begin(), parede.end());
  std::sort(cpu.begin(), cpu.end());
  return {parede[parede.size() / 2], cpu[cpu.size() / 2]};
}

const int kEmpresa = 1;
const std::string kIni = "01/01/" + std::to_string(kDemoFirstYear + 1);
const std::string kFim = "31/12/" + std::to_string(kDemoFirstYear + 1);

// The bare aggregate: balances of every account of the company for the
// year, the statement of bench/bench_ledger.
const char* const kBare = nrwbench::kAgregadoContas;

// The same figures as the provider from the entries alone: per account the
// balance before :pDataInicial (debit positive) and the debits and credits
// from it to :pDataFinal, each side grouped over its covering index.
const char* const kMesmosNumeros =
    "select CONTA, sum(ANTERIOR) ANTERIOR, sum(DEBITO) DEBITO, sum(CREDITO) CREDITO from ("
    " select L.CONTACTBDEB CONTA,"
    "  sum(case when L.DATALCTOCTB < :pDataInicial then L.VALORLCTOCTB else 0 end) ANTERIOR,"
    "  sum(case when L.DATALCTOCTB < :pDataInicial then 0 else L.VALORLCTOCTB end) DEBITO, 0 CREDITO from LCTOCTB L"
    "  where L.CODIGOEMPRESA = :pCodigoEmpresa and L.DATALCTOCTB <= :pDataFinal"
    "    and L.CONTACTBDEB is not null group by L.CONTACTBDEB"
    " union all"
    " select L.CONTACTBCRED, -sum(case when L.DATALCTOCTB < :pDataInicial then L.VALORLCTOCTB else 0 end), 0,"
    "  sum(case when L.DATALCTOCTB < :pDataInicial then 0 else L.VALORLCTOCTB end) from LCTOCTB L"
    "  where L.CODIGOEMPRESA = :pCodigoEmpresa and L.DATALCTOCTB <= :pDataFinal"
    "    and L.CONTACTBCRED is not null group by L.CONTACTBCRED"
    ") S group by CONTA order by CONTA";

// Marker values of a statement by name, in the order its markers appear.
Variant Valores(const std::string& sql) {
  const std::map<std::string, Variant> v = {{"PCODIGOEMPRESA", Variant(kEmpresa)},
                                            {"PDATAINICIAL", Variant::Date(StrToDate(kIni))},
                                            {"PDATAFINAL", Variant::Date(StrToDate(kFim))}};
  VariantArray out;
  for (const std::string& n : ParseMarkers(sql, false).Names) out.push_back(v.at(UpperCase(n)));
  return Variant(std::move(out));
}

struct TPasso {
  std::string Rotulo;
  TTempo Tempo;
  int64_t Linhas = -1;  // rows the provider read (-1: a bare statement)
};

const char* const kPassos[] = {"bare", "same", "provider", "branches", "months", "cut", "entries"};

std::vector<TPasso> Rodar(TnConnection& conn, int runs, const std::string& so) {
  nDMConexao::SetConnection(&conn);
  std::vector<TPasso> r;
  auto quer = [&](const char* passo) { return so.empty() || so == passo; };
  auto bare = [&](const char* passo, const char* rotulo, const std::string& sql) {
    if (!quer(passo)) return;
    const Variant valores = Valores(sql);
    r.push_back({rotulo, Medir(runs, [&] {
                   auto ds = conn.Query(sql, valores);
                   double s = 0;
                   for (ds->First(); !ds->Eof(); ds->Next()) s += ds->Fields(1)->AsFloat() + ds->Fields(2)->AsFloat();
                   if (s < 0) std::puts("");
                 })});
  };
  bare("bare", "bare aggregate", kBare);
  bare("same", "bare, same figures", kMesmosNumeros);
  TnCtbDPGerarSaldoCtbIndividual dm;
  dm.Param("pCodigoEmpresa")->SetValue(std::to_string(kEmpresa));
  auto provedor = [&](const char* passo, const std::string& rotulo, const std::vector<std::pair<const char*, std::string>>& p) {
    if (!quer(passo)) return;
    dm.Inicializar();
    dm.Param("pCodigoEmpresa")->SetValue(std::to_string(kEmpresa));
    dm.Param("pDataInicial")->SetValue(kIni);
    dm.Param("pDataFinal")->SetValue(kFim);
    for (const auto& [n, v] : p) dm.Param(n)->SetValue(v);
    TTempo t = Medir(runs, [&] { dm.Executar(); });
    r.push_back({rotulo, t, dm.LinhasLidasUltimaExecucao()});
  };
  const std::string iniCortado = "17/03/" + std::to_string(kDemoFirstYear + 1);
  const std::string fimCortado = "12/11/" + std::to_string(kDemoFirstYear + 1);
  provedor("provider", "provider", {});
  provedor("branches", "provider, branch rows", {{"pRelacionarEstab", "1"}});
  provedor("months", "provider, month grouping", {{"pTipoAgruparData", "2"}});
  provedor("cut", "provider, " + iniCortado.substr(0, 5) + " to " + fimCortado.substr(0, 5),
           {{"pDataInicial", iniCortado}, {"pDataFinal", fimCortado}});
  provedor("entries", "provider, entries only", {{"pUsarSaldoArmazenado", "0"}});
  nDMConexao::SetConnection(nullptr);
  return r;
}

void Imprimir(const char* engine, int64_t n, double gerar, const std::vector<TPasso>& r) {
  std::printf("%-10s %9lld entries  generator %8.0f ms\n", engine, static_cast<long long>(n), gerar);
  const TPasso* bare = nullptr;
  const TPasso* mesmos = nullptr;
  for (const TPasso& p : r) {
    if (p.Rotulo == "bare aggregate") bare = &p;
    if (p.Rotulo == "bare, same figures") mesmos = &p;
  }
  std::printf("  %-28s %10s %10s %8s %8s\n", "", "wall ms", "cpu ms", "x bare", "x same");
  auto razao = [](const TPasso* base, double v) { return base && base->Tempo.Cpu > 0 ? v / base->Tempo.Cpu : 0.0; };
  for (const TPasso& p : r) {
    std::printf("  %-28s %10.1f %10.1f", p.Rotulo.c_str(), p.Tempo.Parede, p.Tempo.Cpu);
    // Ratios of processor time; on PostgreSQL, of wall time (the work is the server's).
    const bool pg = std::string(engine) == "postgresql";
    const double v = pg ? p.Tempo.Parede : p.Tempo.Cpu;
    auto base = [&](const TPasso* b) { return b ? (pg ? b->Tempo.Parede : b->Tempo.Cpu) : 0.0; };
    const double b1 = base(bare), b2 = base(mesmos);
    std::printf(" %7.2fx %7.2fx", b1 > 0 ? v / b1 : 0.0, b2 > 0 ? v / b2 : 0.0);
    if (p.Linhas >= 0) std::printf("  (%lld rows read)", static_cast<long long>(p.Linhas));
    std::printf("\n");
    (void)razao;
  }
  std::printf("  peak RSS of the process so far %.0f MB\n", nrwbench::PeakMB());
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int64_t> tamanhos = {100000, 1000000};
  int runs = 7;
  std::string dir = "/tmp", pg, ledger, so;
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
    } else if (a == "--ledger") {
      ledger = valor();
    } else if (a == "--only") {
      so = valor();
      if (std::find(std::begin(kPassos), std::end(kPassos), so) == std::end(kPassos)) {
        std::fprintf(stderr, "--only: passo desconhecido %s\n", so.c_str());
        return 2;
      }
    } else {
      std::fprintf(stderr,
                   "uso: %s [--entries N,N] [--runs R] [--dir PASTA] [--pg URI] [--ledger ARQUIVO-OU-URI] "
                   "[--only PASSO]\n",
                   argv[0]);
      return 2;
    }
  }
  try {
    if (!ledger.empty()) {
      auto conn = OpenConnection(ledger, false, true);
      auto n = conn->Query("select count(*) from LCTOCTB", Variant());
      const char* engine = conn->Engine() == "postgresql" ? "postgresql" : "sqlite";
      Imprimir(engine, n->Fields(0)->AsLargeInt(), 0, Rodar(*conn, runs, so));
      return 0;
    }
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
        Imprimir("sqlite", n, gerar, Rodar(*conn, runs, so));
      }
      std::remove(arquivo.c_str());
      if (!pg.empty()) {
        a = Agora();
        GenerateDemoDatabase(pg, o);
        gerar = Agora() - a;
        auto conn = OpenConnection(pg);
        conn->Execute("vacuum analyze", Variant());
        Imprimir("postgresql", n, gerar, Rodar(*conn, runs, so));
      }
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
