// Stored-sums benchmark: what the triggers that keep SALDOCTB 'LN' and
// SALDOCTBMENSAL in step with LCTOCTB cost a load and a writer, and that the
// balance sheet reads as fast from the sums they keep.
//
//   bench_stored_sums [ENTRIES] [postgresql://...] [--inserts N] [--modules DIR]
//
// On SQLite (a temporary file) and, given a URI, on PostgreSQL:
//   1. the demo ledger of ENTRIES entries (default 1,000,000, one company),
//      loaded as the demo loader loads it: triggers dropped, rows written,
//      sums rebuilt in one statement per table, triggers restored;
//   2. the same entries loaded again into the emptied table by one
//      INSERT ... SELECT, once with the triggers firing per row and once as a
//      bulk load (triggers dropped, sums rebuilt, triggers restored);
//   3. N single-entry inserts (default 2,000), each its own transaction, as a
//      writer application makes them, with the triggers and without them;
//   4. the balance sheet of company 1 (nRptBalanceSheet, 31/12 of the second
//      year) after the bulk load and after the trigger load.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/bench_support.h"
#include "db/demo_generator.h"
#include "db/stored_sums.h"
#include "host/app/runner.h"
#include "host/core/rtl.h"
#include "host/data/connection.h"

using namespace nrw;
using namespace nrwbench;

namespace {

int64_t Count(TnConnection& c, const std::string& sql) {
  auto ds = c.Query(sql, Variant());
  return ds->Fields(0)->AsLargeInt();
}

void Empty(TnConnection& c) {
  c.Execute("delete from LCTOCTB", Variant());
  c.Execute("delete from SALDOCTB where TIPOLANCAMENTO = 'LN'", Variant());
  c.Execute("delete from SALDOCTBMENSAL", Variant());
}

double BalanceSheet(const std::string& target, const std::string& modules) {
  TPrintRequest req = PedidoImpressao("nRptBalanceSheet", modules, target,
      {{"pCodigoEmpresa", "1"}, {"pDataFinal", "31/12/" + std::to_string(kDemoFirstYear + 1)}});
  double best = 1e9;
  for (int run = 0; run < 3; ++run) {
    auto start = Clock::now();
    TPrintResult r = PrintReport(req);
    best = std::min(best, Seconds(start));
  }
  return best;
}

void Run(const std::string& target, const std::string& shown, const TDemoOptions& options, int inserts,
         const std::string& modules) {
  std::printf("%s\n", shown.c_str());
  auto start = Clock::now();
  GenerateDemoDatabase(target, options);
  std::printf("  demo loader (bulk, sums rebuilt):   %9lld entries  %7.2f s\n", static_cast<long long>(options.Entries),
              Seconds(start));
  auto conn = OpenConnection(target);
  const bool pg = conn->Engine() == "postgresql";
  if (!pg) conn->ExecuteScript("PRAGMA cache_size = -262144");
  std::printf("  balance sheet after the bulk load:                       %7.3f s (best of 3)\n",
              BalanceSheet(target, modules));

  // A copy of the entries to load again.
  conn->ExecuteScript("drop table if exists LCTOCTB_CARGA");
  conn->Execute("create table LCTOCTB_CARGA as select * from LCTOCTB", Variant());
  const int64_t n = Count(*conn, "select count(*) from LCTOCTB_CARGA");
  const std::string insertAll = "insert into LCTOCTB select * from LCTOCTB_CARGA";

  // Bulk: triggers off, sums rebuilt, triggers back, one transaction.
  Empty(*conn);
  start = Clock::now();
  double rebuild = 0;
  BulkLoad(*conn, [&] {
    conn->Execute(insertAll, Variant());
    auto r0 = Clock::now();
    RebuildStoredSums(*conn);
    rebuild = Seconds(r0);
  });
  const double bulk = Seconds(start);
  std::printf("  INSERT..SELECT, bulk (no triggers):  %9lld entries  %7.2f s  (%.0f entries/s; rebuild %.2f s)\n",
              static_cast<long long>(n), bulk, double(n) / bulk, rebuild);

  // The same rows with the triggers firing per row.
  Empty(*conn);
  start = Clock::now();
  conn->BeginTransaction();
  conn->Execute(insertAll, Variant());
  conn->Commit();
  const double trig = Seconds(start);
  std::printf("  INSERT..SELECT, triggers per row:    %9lld entries  %7.2f s  (%.0f entries/s)\n",
              static_cast<long long>(n), trig, double(n) / trig);
  conn->ExecuteScript("drop table LCTOCTB_CARGA");
  if (pg) conn->ExecuteScript("VACUUM ANALYZE");
  std::printf("  balance sheet after the trigger load:                    %7.3f s (best of 3)\n",
              BalanceSheet(target, modules));

  // A writer: one entry per transaction.
  const int64_t deb = Count(*conn, "select min(CONTACTBDEB) from LCTOCTB where CODIGOEMPRESA = 1");
  const int64_t cred = Count(*conn, "select min(CONTACTBCRED) from LCTOCTB where CODIGOEMPRESA = 1");
  const int64_t base = Count(*conn, "select max(CHAVELCTOCTB) from LCTOCTB where CODIGOEMPRESA = 1") + 1;
  auto writer = [&](const char* label, int64_t first) {
    auto w = OpenConnection(target);
    auto s = Clock::now();
    for (int i = 0; i < inserts; ++i)
      w->Execute("insert into LCTOCTB (CODIGOEMPRESA, CHAVELCTOCTB, CODIGOESTAB, DATALCTOCTB, CONTACTBDEB, CONTACTBCRED, "
                 "VALORLCTOCTB, CODIGOHISTCTB, CODIGOORIGLCTOCTB) values (1, :k, 1, :d, :deb, :cred, :v, 1, 'LM')",
                 VarArrayOf({Variant(first + i), Variant::Date(EncodeDate(kDemoFirstYear + 1, 1 + i % 12, 1 + i % 28)),
                             Variant(deb + i % 7), Variant(cred), Variant(10.0 + i % 1000)}));
    const double t = Seconds(s);
    std::printf("  single-entry inserts, %-15s %9d entries  %7.2f s  (%.0f inserts/s)\n", label, inserts, t,
                double(inserts) / t);
  };
  writer("with triggers:", base);
  DropStoredSumTriggers(*conn);
  writer("no triggers:", base + inserts);
  conn->BeginTransaction();
  RebuildStoredSums(*conn);
  CreateStoredSumTriggers(*conn);
  conn->Commit();
}

}  // namespace

int main(int argc, char** argv) {
  TDemoOptions options;
  options.Entries = 1000000;
  options.Companies = 1;
  std::string pg, modules;
  int inserts = 2000;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--inserts" && i + 1 < argc) inserts = std::atoi(argv[++i]);
    else if (a == "--modules" && i + 1 < argc) modules = argv[++i];
    else if (a.rfind("postgres", 0) == 0) pg = a;
    else if (!a.empty() && a.find_first_not_of("0123456789") == std::string::npos) options.Entries = std::atoll(a.c_str());
    else {
      std::fprintf(stderr, "uso: %s [LANCAMENTOS] [postgresql://...] [--inserts N] [--modules DIR]\n", argv[0]);
      return 2;
    }
  }
  char tmpl[] = "/tmp/nrw-bench-XXXXXX";
  if (!mkdtemp(tmpl)) {
    std::perror("mkdtemp");
    return 1;
  }
  const std::string dir = tmpl;
  int status = 0;
  try {
    Run(dir + "/ledger.db", "SQLite " + dir + "/ledger.db", options, inserts, modules);
    if (!pg.empty()) Run(pg, "PostgreSQL " + MaskConnectionTarget(pg), options, inserts, modules);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    status = 1;
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return status;
}
