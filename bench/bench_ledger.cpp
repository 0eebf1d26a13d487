// Ledger benchmark: the demo generator and the plain aggregate that the
// balance providers build on (debits and credits of every account of one
// company over a period), on SQLite and, given a URI, on PostgreSQL.
//
//   bench_ledger [ENTRIES] [postgresql://...] [--companies N] [--seed S] [--keep]
//
// ENTRIES defaults to 1,000,000 and one company, so that the whole ledger
// belongs to the company whose balances are summed. The SQLite file is built
// in a temporary folder and removed afterwards unless --keep is given.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "db/demo_generator.h"
#include "host/core/rtl.h"
#include "host/data/connection.h"

using namespace nrw;

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// Debits and credits of every account of a company in a period: one grouped
// pass over each side's covering index, then the two sides merged.
const char* const kBalances =
    "select CONTA, sum(DEBITO) DEBITO, sum(CREDITO) CREDITO from ("
    " select L.CONTACTBDEB CONTA, sum(L.VALORLCTOCTB) DEBITO, 0 CREDITO from LCTOCTB L"
    "  where L.CODIGOEMPRESA = :pCodigoEmpresa and L.DATALCTOCTB between :pDataInicial and :pDataFinal"
    "    and L.CONTACTBDEB is not null group by L.CONTACTBDEB"
    " union all"
    " select L.CONTACTBCRED, 0, sum(L.VALORLCTOCTB) from LCTOCTB L"
    "  where L.CODIGOEMPRESA = :pCodigoEmpresa and L.DATALCTOCTB between :pDataInicial and :pDataFinal"
    "    and L.CONTACTBCRED is not null group by L.CONTACTBCRED"
    ") S group by CONTA order by CONTA";

void Aggregate(TnConnection& conn, const char* label, TDateTime from, TDateTime to) {
  Variant values = VarArrayOf({1, Variant::Date(from), Variant::Date(to)});
  auto count = conn.Query("select count(*) from LCTOCTB where CODIGOEMPRESA = :pCodigoEmpresa and "
                          "DATALCTOCTB between :pDataInicial and :pDataFinal",
                          values);
  double best = 1e9, first = 0;
  int accounts = 0;
  double debit = 0, credit = 0;
  for (int run = 0; run < 3; ++run) {
    auto start = Clock::now();
    auto ds = conn.Query(kBalances, values);
    double t = Seconds(start);
    if (run == 0) first = t;
    best = std::min(best, t);
    accounts = ds->RecordCount();
    debit = credit = 0;
    for (ds->First(); !ds->Eof(); ds->Next()) {
      debit += ds->FieldByName("DEBITO")->AsFloat();
      credit += ds->FieldByName("CREDITO")->AsFloat();
    }
  }
  std::printf("  %-28s %9lld entries  %4d accounts  first %.3f s  best %.3f s  (debits %.2f, credits %.2f)\n", label,
              static_cast<long long>(count->Fields(0)->AsLargeInt()), accounts, first, best, debit, credit);
}

void Run(const std::string& target, const std::string& shown, const TDemoOptions& options) {
  std::printf("%s\n", shown.c_str());
  auto start = Clock::now();
  GenerateDemoDatabase(target, options);
  double gen = Seconds(start);
  std::printf("  generator: %lld entries, %d companies in %.2f s (%.0f entries/s)\n", static_cast<long long>(options.Entries),
              options.Companies, gen, gen > 0 ? double(options.Entries) / gen : 0.0);
  auto conn = OpenConnection(target);
  Aggregate(*conn, "balances, second year:", EncodeDate(kDemoFirstYear + 1, 1, 1), EncodeDate(kDemoFirstYear + 1, 12, 31));
  Aggregate(*conn, "balances, both years:", EncodeDate(kDemoFirstYear, 1, 1), EncodeDate(kDemoFirstYear + 1, 12, 31));
}

}  // namespace

int main(int argc, char** argv) {
  TDemoOptions options;
  options.Entries = 1000000;
  options.Companies = 1;
  std::string pg;
  bool keep = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--companies" && i + 1 < argc) options.Companies = std::atoi(argv[++i]);
    else if (a == "--seed" && i + 1 < argc) options.Seed = uint32_t(std::strtoul(argv[++i], nullptr, 10));
    else if (a == "--keep") keep = true;
    else if (a.rfind("postgres", 0) == 0) pg = a;
    else if (!a.empty() && a.find_first_not_of("0123456789") == std::string::npos) options.Entries = std::atoll(a.c_str());
    else {
      std::fprintf(stderr, "uso: %s [LANCAMENTOS] [postgresql://...] [--companies N] [--seed S] [--keep]\n", argv[0]);
      return 2;
    }
  }
  char tmpl[] = "/tmp/nrw-bench-XXXXXX";
  if (!mkdtemp(tmpl)) {
    std::perror("mkdtemp");
    return 1;
  }
  const std::string dir = tmpl, file = dir + "/ledger.db";
  int status = 0;
  try {
    Run(file, "SQLite " + file, options);
    if (!pg.empty()) Run(pg, "PostgreSQL " + MaskConnectionTarget(pg), options);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    status = 1;
  }
  if (keep) {
    std::printf("kept %s\n", file.c_str());
  } else {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  return status;
}
