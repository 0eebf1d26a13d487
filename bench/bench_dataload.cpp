// Data-load benchmark: how fast and how heavy a query result becomes an
// in-memory table.
//
//   bench_dataload [ENTRIES] [--db FILE|postgresql://...] [--keep] [--repeat N]
//                  [--only step|load|provider]
//
// Builds a one-company demo ledger of ENTRIES entries (default 100,000) in a
// temporary SQLite file (or uses --db as it is), then, each in a child process
// of its own so that each peak resident size is its own:
//   step     the ledger's entry query (both sides, 14 columns) run to its end
//            by the engine, no value read: the floor any load stands on;
//   load     the same query loaded into a TnClientDataSet (Query);
//   refresh  the same table loaded again in place (RefreshSQL), rows replaced;
//   clone    a copy of the loaded table (CloneCDS);
//   provider the ledger provider (TnCtbDPConsultaContaCtb, 17 columns), which
//            loads the query and fills its result row by row.
// Per-row bytes are the growth of the resident size over the load divided by
// the rows loaded.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "db/demo_generator.h"
#include "host/core/rtl.h"
#include "bench/bench_support.h"
#include "host/data/connection.h"
#include "host/data/nutildb.h"
#include "host/providers/dmpowerparam.h"

using namespace nrw;

namespace {

using namespace nrwbench;

// The ledger provider's entry query for company 1 over both demo years.
const char* const kEntries =
    "select 1 as LADO, L.CONTACTBDEB as CONTA, L.DATALCTOCTB as DATA, L.CHAVELCTOCTB as CHAVE, L.CONTACTBCRED as CONTRA, "
    "L.CODIGOESTAB as ESTAB, H.DESCRHISTCTB as DESCRHIST, L.COMPLHIST as COMPL, L.NUMERODCTO as DOCUMENTO, "
    "L.CODIGOORIGLCTOCTB as ORIGEM, O.DESCRORIGLCTOCTB as DESCRORIGEM, E.APELIDOESTAB as APELIDO, "
    "L.VALORLCTOCTB as VALOR, cast(null as numeric(15,2)) as MOEDA from LCTOCTB L "
    "left join HISTORICOCTB H on H.CODIGOHISTCTB = L.CODIGOHISTCTB "
    "left join ORIGEMLCTOCTB O on O.CODIGOORIGLCTOCTB = L.CODIGOORIGLCTOCTB "
    "left join ESTAB E on E.CODIGOEMPRESA = L.CODIGOEMPRESA and E.CODIGOESTAB = L.CODIGOESTAB "
    "where L.CODIGOEMPRESA = :pCodigoEmpresa and L.CONTACTBDEB is not null "
    "and L.DATALCTOCTB between :pDataInicial and :pDataFinal "
    "union all "
    "select 2, L.CONTACTBCRED, L.DATALCTOCTB, L.CHAVELCTOCTB, L.CONTACTBDEB, L.CODIGOESTAB, H.DESCRHISTCTB, L.COMPLHIST, "
    "L.NUMERODCTO, L.CODIGOORIGLCTOCTB, O.DESCRORIGLCTOCTB, E.APELIDOESTAB, L.VALORLCTOCTB, "
    "cast(null as numeric(15,2)) from LCTOCTB L "
    "left join HISTORICOCTB H on H.CODIGOHISTCTB = L.CODIGOHISTCTB "
    "left join ORIGEMLCTOCTB O on O.CODIGOORIGLCTOCTB = L.CODIGOORIGLCTOCTB "
    "left join ESTAB E on E.CODIGOEMPRESA = L.CODIGOEMPRESA and E.CODIGOESTAB = L.CODIGOESTAB "
    "where L.CODIGOEMPRESA = :pCodigoEmpresa and L.CONTACTBCRED is not null "
    "and L.DATALCTOCTB between :pDataInicial and :pDataFinal "
    "order by 2, 3, 4, 1";

Variant Values() {
  return VarArrayOf({1, Variant::Date(EncodeDate(kDemoFirstYear, 1, 1)), Variant::Date(EncodeDate(kDemoFirstYear + 1, 12, 31))});
}

void Line(const char* what, long long rows, double seconds, double bytesPerRow) {
  std::printf("  %-9s %9lld rows  %7.2f s  %6.2f us/row", what, rows, seconds, rows ? seconds * 1e6 / double(rows) : 0.0);
  if (bytesPerRow > 0) std::printf("  %6.0f B/row", bytesPerRow);
  std::printf("  peak RSS %7.0f MB\n", PeakMB());
}

void Step(const std::string& target, int repeat) {
  auto conn = OpenConnection(target);
  double best = 1e99;
  for (int i = 0; i < repeat; ++i) {
    auto start = Clock::now();
    conn->Execute(kEntries, Values());
    best = std::min(best, Seconds(start));
  }
  auto count = conn->Query("select count(*) * 2 from LCTOCTB where CODIGOEMPRESA = 1", Variant());
  Line("step", count->Fields(0)->AsLargeInt(), best, 0);
}

void Load(const std::string& target, int repeat) {
  auto conn = OpenConnection(target);
  nDMConexao::SetConnection(conn.get());
  double best = 1e99, bytes = 0;
  long long rows = 0;
  for (int i = 0; i < repeat; ++i) {
    double before = ResidentBytes();
    auto start = Clock::now();
    auto ds = conn->Query(kEntries, Values());
    best = std::min(best, Seconds(start));
    rows = ds->RecordCount();
    bytes = rows ? (ResidentBytes() - before) / double(rows) : 0;
  }
  Line("load", rows, best, bytes);

  TnClientDataSet* ds = Nutildb::ExecutarSQL(kEntries, Values());
  best = 1e99;
  for (int i = 0; i < repeat; ++i) {
    auto start = Clock::now();
    Nutildb::RefreshSQL(ds, Values());
    best = std::min(best, Seconds(start));
  }
  Line("refresh", ds->RecordCount(), best, 0);

  best = 1e99;
  for (int i = 0; i < repeat; ++i) {
    auto start = Clock::now();
    TnClientDataSet* copy = Nutildb::CloneCDS(ds);
    best = std::min(best, Seconds(start));
    delete copy;
  }
  Line("clone", ds->RecordCount(), best, 0);

  // Walking the table as a report does: every value of every row.
  auto start = Clock::now();
  double sum = 0;
  long long texts = 0;
  for (ds->First(); !ds->Eof(); ds->Next())
    for (int f = 0; f < ds->FieldCount(); ++f) {
      const Variant& v = ds->Fields(f)->Value();
      if (v.Type() == VarType::String) texts += (long long)v.BlobBytes().size();
      else if (v.IsNumeric()) sum += v.AsFloat();
    }
  std::printf("  walk      %9d rows  %7.2f s  (checksum %.2f / %lld)\n", ds->RecordCount(), Seconds(start), sum, texts);
  Nutildb::DestruirSQL(ds);
  nDMConexao::SetConnection(nullptr);
}

void Provider(const std::string& target, int repeat) {
  auto conn = OpenConnection(target);
  nDMConexao::SetConnection(conn.get());
  std::unique_ptr<TnDMPowerParam> dp(Nutilform::CriarDMNovo("TnCtbDPConsultaContaCtb"));
  double best = 1e99, bytes = 0;
  for (int i = 0; i < repeat; ++i) {
    dp->Inicializar();
    dp->Param("pCodigoEmpresa")->SetValue("1");
    dp->Param("pDataInicial")->SetValue(DateToStr(EncodeDate(kDemoFirstYear, 1, 1)));
    dp->Param("pDataFinal")->SetValue(DateToStr(EncodeDate(kDemoFirstYear + 1, 12, 31)));
    dp->ClientDataSet()->EmptyDataSet();
    double before = ResidentBytes();
    auto start = Clock::now();
    dp->Executar();
    best = std::min(best, Seconds(start));
    int rows = dp->ClientDataSet()->RecordCount();
    bytes = rows ? (ResidentBytes() - before) / double(rows) : 0;
  }
  Line("provider", dp->ClientDataSet()->RecordCount(), best, bytes);
  nDMConexao::SetConnection(nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  TDemoOptions options;
  options.Entries = 100000;
  options.Companies = 1;
  std::string db;
  bool keep = false;
  int repeat = 1;
  std::string only;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--db" && i + 1 < argc) db = argv[++i];
    else if (a == "--keep") keep = true;
    else if (a == "--only" && i + 1 < argc) only = argv[++i];
    else if (a == "--repeat" && i + 1 < argc) repeat = std::max(1, std::atoi(argv[++i]));
    else if (!a.empty() && a.find_first_not_of("0123456789") == std::string::npos) options.Entries = std::atoll(a.c_str());
    else {
      std::fprintf(stderr, "uso: %s [LANCAMENTOS] [--db ARQUIVO|postgresql://...] [--keep] [--repeat N] [--only step|load|provider]\n", argv[0]);
      return 2;
    }
  }
  std::string dir;
  int status = 0;
  try {
    if (db.empty()) {
      char tmpl[] = "/tmp/nrw-dataload-XXXXXX";
      if (!mkdtemp(tmpl)) {
        std::perror("mkdtemp");
        return 1;
      }
      dir = tmpl;
      db = dir + "/ledger.db";
      auto start = Clock::now();
      GenerateDemoDatabase(db, options);
      std::printf("generator: %lld entries in %.2f s\n", static_cast<long long>(options.Entries), Seconds(start));
    }
    std::printf("%s\n", MaskConnectionTarget(db).c_str());
    if (only.empty() || only == "step") InChild([&] { Step(db, repeat); });
    if (only.empty() || only == "load") InChild([&] { Load(db, repeat); });
    if (only.empty() || only == "provider") InChild([&] { Provider(db, repeat); });
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    status = 1;
  }
  if (!dir.empty()) {
    if (keep) {
      std::printf("kept %s\n", db.c_str());
    } else {
      std::error_code ec;
      std::filesystem::remove_all(dir, ec);
    }
  }
  return status;
}
