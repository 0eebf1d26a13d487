// Tracking benchmark: the provider runs of the account and cost-centre
// trackings beside the bare aggregates they stand on, for company 1 of the
// demo ledger, on SQLite:
//   - monthly tracking: one balance provider run per company with one row per
//     account and month, beside the bare month-grouped aggregate of the year;
//   - annual tracking: one run per year, each beside the bare aggregate of
//     that year;
//   - cost-centre tracking: one management provider run per analytic cost
//     centre, each beside the bare aggregate of that centre's parts;
// then the three modules printed whole as the host prints them (text).
//
//   bench_tracking [ENTRIES] [--db FILE] [--modules DIR] [--keep]
//
// ENTRIES defaults to 1,000,000 and one company; with --db an existing demo
// file is used. Times are the best of three (CPU time as well: the build
// machine is shared).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <sys/resource.h>

#include "bench/bench_support.h"
#include "db/demo_generator.h"
#include "host/app/runner.h"
#include "host/core/rtl.h"
#include "host/data/connection.h"
#include "host/data/nutildb.h"
#include "host/providers/dmpowerparam.h"

using namespace nrw;

namespace {

using namespace nrwbench;

// The year measured by the monthly, cost-centre and module steps. Anual starts at kDemoFirstYear
// and ends here, so it times exactly two years; moving this constant changes the length of that
// loop as well.
const int kAno = kDemoFirstYear + 1;

// User plus system CPU seconds of the whole process since it started, so only the difference of
// two calls means anything. With 2 s and 300000 us of user time and 1 s and 400000 us of system
// time it gives 3.7.
double Cpu() {
  struct rusage u {};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The times start at 1e9 so that the first measured round replaces them in std::min.
struct TTempo {
  double Wall = 1e9, Cpu = 1e9;
  int Linhas = 0;
};

// Runs f three times and keeps the lowest wall time and the lowest CPU time separately, so they
// may come from different rounds: (2.0 s, cpu 0.9) and (1.5 s, cpu 1.0) give 1.5 and 0.9. There is
// no warm-up round; a slow first one is dropped by the minimum. The row count is that of the last
// round.
TTempo Melhor(const std::function<int()>& f) {
  TTempo t;
  for (int i = 0; i < 3; ++i) {
    const auto a = Clock::now();
    const double c0 = Cpu();
    t.Linhas = f();
    t.Wall = std::min(t.Wall, Seconds(a));
    t.Cpu = std::min(t.Cpu, Cpu() - c0);
  }
  return t;
}

// Debits and credits of every account and month of a period.
const char* const kAgregadoMeses =
    "select CONTA, MES, sum(DEBITO), sum(CREDITO) from ("
    " select L.CONTACTBDEB CONTA, substr(L.DATALCTOCTB, 1, 7) MES, sum(L.VALORLCTOCTB) DEBITO, 0 CREDITO from LCTOCTB L"
    "  where L.CODIGOEMPRESA = :pCodigoEmpresa and L.DATALCTOCTB between :pDataInicial and :pDataFinal"
    "    and L.CONTACTBDEB is not null group by 1, 2"
    " union all"
    " select L.CONTACTBCRED, substr(L.DATALCTOCTB, 1, 7), 0, sum(L.VALORLCTOCTB) from LCTOCTB L"
    "  where L.CODIGOEMPRESA = :pCodigoEmpresa and L.DATALCTOCTB between :pDataInicial and :pDataFinal"
    "    and L.CONTACTBCRED is not null group by 1, 2"
    ") S group by CONTA, MES";

// A centre's parts: debits and credits per account and month.
const char* const kAgregadoCentro =
    "select G.CONTACTB, substr(G.DATALCTOCTB, 1, 7), sum(case when G.NATURLCTOCTB = 1 then G.VALORLCTOGER else 0 end), "
    "sum(case when G.NATURLCTOCTB = 1 then 0 else G.VALORLCTOGER end) from LCTOGER G "
    "where G.CODIGOEMPRESA = :pCodigoEmpresa and G.CODIGOCENTROCUSTO = :pCentro and G.DATALCTOCTB >= :pDataInicial "
    "and G.DATALCTOCTB <= :pDataFinal group by 1, 2";

// Company 1 and the first and last day of the year, in the order the parameter names first occur
// in kAgregadoMeses. Three values serve both halves of its union, which repeat the same names.
Variant Periodo(int ano) {
  return VarArrayOf({1, Variant::Date(EncodeDate(ano, 1, 1)), Variant::Date(EncodeDate(ano, 12, 31))});
}

// The ratio compares CPU times, not wall times: 0.6 s on a base of 0.2 s prints 3.00x. It is left
// out when base is 0, as for the bare aggregates themselves. The peak is the process's high-water
// mark, so a later line also carries what earlier steps in the same child used.
void Linha(const char* rotulo, const TTempo& t, double base = 0) {
  std::printf("  %-44s %8d rows  best %.3f s (cpu %.3f s)", rotulo, t.Linhas, t.Wall, t.Cpu);
  if (base > 0) std::printf("  %.2fx", t.Cpu / base);
  std::printf("  peak RSS %5.0f MB\n", PeakMB());
}

void Mensal(const std::string& db) {
  auto conn = OpenConnection(db);
  // Registered before the provider is created, since the provider is handed parameters but no
  // connection. The pointer is borrowed: conn stays the owner, and the registration is cleared
  // before conn goes out of scope.
  nDMConexao::SetConnection(conn.get());
  const TTempo bare = Melhor([&] { return conn->Query(kAgregadoMeses, Periodo(kAno))->RecordCount(); });
  Linha("bare month-grouped aggregate (year)", bare);
  std::unique_ptr<TnDMPowerParam> dp(Nutilform::CriarDMNovo("TnCtbDPGerarSaldoCtbIndividual"));
  dp->Param("pCodigoEmpresa")->SetValue("1");
  dp->Param("pDataInicial")->SetValue(DateToStr(EncodeDate(kAno, 1, 1)));
  dp->Param("pDataFinal")->SetValue(DateToStr(EncodeDate(kAno, 12, 31)));
  // Apart from the dates, this value is the only setting that differs from Anual, which passes 0
  // to the same provider.
  dp->Param("pTipoAgruparData")->SetValue("2");
  // Creating the provider and setting its parameters stay outside the timing; the same object is
  // executed in all three rounds.
  const TTempo run = Melhor([&] {
    dp->Executar();
    return dp->ClientDataSet()->RecordCount();
  });
  Linha("monthly: 1 provider run (account x month)", run, bare.Cpu);
  nDMConexao::SetConnection(nullptr);
}

void Anual(const std::string& db) {
  auto conn = OpenConnection(db);
  nDMConexao::SetConnection(conn.get());
  std::unique_ptr<TnDMPowerParam> dp(Nutilform::CriarDMNovo("TnCtbDPGerarSaldoCtbIndividual"));
  dp->Param("pCodigoEmpresa")->SetValue("1");
  dp->Param("pTipoAgruparData")->SetValue("0");
  // One provider object serves both years: company and grouping stay set, and only the two dates
  // change per turn. Each year's run is divided by the bare aggregate of that same year.
  for (int ano = kDemoFirstYear; ano <= kAno; ++ano) {
    const TTempo bare = Melhor([&] { return conn->Query(kAgregadoContas, Periodo(ano))->RecordCount(); });
    Linha(("bare aggregate " + IntToStr(ano)).c_str(), bare);
    dp->Param("pDataInicial")->SetValue(DateToStr(EncodeDate(ano, 1, 1)));
    dp->Param("pDataFinal")->SetValue(DateToStr(EncodeDate(ano, 12, 31)));
    const TTempo run = Melhor([&] {
      dp->Executar();
      return dp->ClientDataSet()->RecordCount();
    });
    Linha(("annual: provider run " + IntToStr(ano)).c_str(), run, bare.Cpu);
  }
  nDMConexao::SetConnection(nullptr);
}

void Centros(const std::string& db) {
  auto conn = OpenConnection(db);
  nDMConexao::SetConnection(conn.get());
  auto centros = conn->Query(
      "select CODIGOCENTROCUSTO from CENTROCUSTO where CODIGOEMPRESA = 1 and TIPOCENTROCUSTO = 2 order by 1", Variant());
  auto contas = conn->Query("select CONTACTB from PLESPECCENCUS where CODIGOEMPRESA = 1", Variant());
  std::string lista;
  // Every account is followed by a semicolon, the last one too: accounts 101 and 205 give
  // "101;205;". The list is built once and serves all centres.
  for (contas->First(); !contas->Eof(); contas->Next()) lista += contas->Fields(0)->AsString() + ";";
  std::unique_ptr<TnDMPowerParam> dp(Nutilform::CriarDMNovo("TnCtbDPGerarSaldoGerIndividual"));
  dp->Param("pCodigoEmpresa")->SetValue("1");
  dp->Param("pContaCtb")->SetValue(lista);
  dp->Param("pDataInicial")->SetValue(DateToStr(EncodeDate(kAno, 1, 1)));
  dp->Param("pDataFinal")->SetValue(DateToStr(EncodeDate(kAno, 12, 31)));
  dp->Param("pTipoAgruparData")->SetValue("2");
  dp->Param("pTipoMesclarPlano")->SetValue("2");
  double somaBare = 0, somaRun = 0, pior = 0;
  int runs = 0;
  for (centros->First(); !centros->Eof(); centros->Next()) {
    const long long centro = centros->Fields(0)->AsInteger();
    // The bare query filters by company, centre and dates but not by account, while the provider
    // also receives the account list.
    const TTempo bare = Melhor([&] {
      return conn->Query(kAgregadoCentro, VarArrayOf({1, Variant(centro), Variant::Date(EncodeDate(kAno, 1, 1)),
                                                      Variant::Date(EncodeDate(kAno, 12, 31))}))
          ->RecordCount();
    });
    // The only parameter that changes between centres; it must be set before the timed run, or the
    // previous centre would be measured again.
    dp->Param("pCodigoCentroCusto")->SetValue(IntToStr(centro));
    const TTempo run = Melhor([&] {
      dp->Executar();
      return dp->ClientDataSet()->RecordCount();
    });
    somaBare += bare.Cpu;
    somaRun += run.Cpu;
    // The floor of 0.1 ms keeps a tiny centre from dividing by zero: a run of 0.002 s over a bare
    // time of 0 counts as 20x here, while Linha prints no ratio for it.
    pior = std::max(pior, run.Cpu / std::max(bare.Cpu, 1e-4));
    ++runs;
    Linha(("centre " + IntToStr(centro) + ": bare parts aggregate").c_str(), bare);
    Linha(("centre " + IntToStr(centro) + ": provider run").c_str(), run, bare.Cpu);
  }
  // The overall ratio divides the sums, so heavy centres weigh more: 0.1 to 0.2 s and 0.01 to 0.05
  // s give 2.27x overall and 5x worst. With no centres it prints 0 runs and 0.00x.
  std::printf("  cost centres: %d runs, cpu bare %.3f s, provider %.3f s (%.2fx overall, worst %.2fx)\n", runs, somaBare,
              somaRun, somaRun / std::max(somaBare, 1e-9), pior);
  nDMConexao::SetConnection(nullptr);
}

// Timed once, not as the best of three. The request carries the database's name, so no connection
// is registered here. No sink is set, and the pages are counted from the log in the result.
void Modulo(const std::string& db, const std::string& modulos, const char* modulo, std::vector<std::pair<std::string, std::string>> params) {
  TPrintRequest req;
  req.Module = modulo;
  req.ModulesDir = modulos;
  req.Database = db;
  req.Params = std::move(params);
  const auto a = Clock::now();
  const double c0 = Cpu();
  TPrintResult r = PrintReport(req);
  std::printf("  %-44s %8zu pages %.2f s (cpu %.2f s)  peak RSS %5.0f MB\n", modulo, r.Log.Pages.size(), Seconds(a),
              Cpu() - c0, PeakMB());
}

}  // namespace

int main(int argc, char** argv) {
  TDemoOptions options;
  options.Entries = 1000000;
  options.Companies = 1;
  std::string db, modulos, dir;
  bool keep = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // An option given last without its value fails this test and ends in the usage message with
    // status 2. A word of digits alone is the entry count.
    if (a == "--db" && i + 1 < argc) db = argv[++i];
    else if (a == "--modules" && i + 1 < argc) modulos = argv[++i];
    else if (a == "--keep") keep = true;
    else if (!a.empty() && a.find_first_not_of("0123456789") == std::string::npos) options.Entries = std::atoll(a.c_str());
    else {
      std::fprintf(stderr, "uso: %s [LANCAMENTOS] [--db ARQUIVO] [--modules DIR] [--keep]\n", argv[0]);
      return 2;
    }
  }
  try {
    if (db.empty()) {
      // mkdtemp writes the final name over the X's, so this must be a writable array and not a
      // pointer to a literal.
      char tmpl[] = "/tmp/nrw-bench-XXXXXX";
      if (!mkdtemp(tmpl)) return 1;
      dir = tmpl;
      db = dir + "/ledger.db";
      const auto start = Clock::now();
      GenerateDemoDatabase(db, options);
      std::printf("generator: %lld entries in %.1f s\n", static_cast<long long>(options.Entries), Seconds(start));
    }
    std::printf("SQLite %s, company 1\n", db.c_str());
    // Each step runs in a child and opens its own database there, so its peak memory does not
    // include that of the steps before it.
    InChild([&] { Mensal(db); });
    InChild([&] { Anual(db); });
    InChild([&] { Centros(db); });
    const std::string de = "01/01/" + IntToStr(kAno), ate = "31/12/" + IntToStr(kAno);
    InChild([&] {
      Modulo(db, modulos, "nRptMonthlyTracking", {{"pCodigoEmpresa", "1"}, {"pDataInicial", de}, {"pDataFinal", ate},
                                                  {"pListar", "4"}});
    });
    InChild([&] {
      Modulo(db, modulos, "nRptAnnualTracking",
             {{"pCodigoEmpresa", "1"}, {"pAnoInicial", "01/01/" + IntToStr(kDemoFirstYear)}, {"pAnoFinal", ate}});
    });
    InChild([&] {
      Modulo(db, modulos, "nRptCostCenterTrackingByAccount",
             {{"pCodigoEmpresa", "1"}, {"pDataInicial", de}, {"pDataFinal", ate}});
    });
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  // dir is set only when the ledger was generated here, so a file given with --db is not deleted.
  if (!dir.empty() && !keep) std::filesystem::remove_all(dir);
  return 0;
}
