// Ledger benchmark: the demo generator and the plain aggregate that the
// balance providers build on (debits and credits of every account of one
// company over a period), on SQLite and, given a URI, on PostgreSQL; then the
// general ledger module (nRptLedger) of the company over both years beside
// the bare entry query it stands on.
//
//   bench_ledger [ENTRIES] [postgresql://...] [--companies N] [--seed S] [--keep]
//                [--no-book] [--modules DIR]
//
// ENTRIES defaults to 1,000,000 and one company, so that the whole ledger
// belongs to the company whose balances are summed. The SQLite file is built
// in a temporary folder and removed afterwards unless --keep is given.
//
// The bare entry query and the book each run in a child process of their
// own, so that each peak resident size (getrusage) is its own. The book runs
// as the host runs it (module loaded, main query opened, Imprimir on the
// report's handle), with one difference: each page is rendered as text when
// it closes and its contents dropped from the print log, so that the output
// streams as a printer or a PDF writer takes it, instead of the whole book
// being kept for the renderers; the export table is kept (it is the book's
// data for the host).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "db/demo_generator.h"
#include "host/app/modules.h"
#include "host/app/runner.h"
#include "host/core/rtl.h"
#include "host/data/connection.h"
#include "host/data/nutildb.h"
#include "bench/bench_support.h"
#include "host/output/renderer.h"
#include "host/providers/dmpowerparam.h"
#include "host/report/basedll.h"

using namespace nrw;

namespace {

using namespace nrwbench;

// Debits and credits of every account of a company in a period: one grouped
// pass over each side's covering index, then the two sides merged.
const char* const kBalances = nrwbench::kAgregadoContas;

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


// What the ledger stands on: every entry of the company in the period, from
// both sides, with its history, branch and counterpart, in account, date and
// key order, read into an in-memory table.
const char* const kLancamentos =
    "select 1 as LADO, L.CONTACTBDEB as CONTA, L.DATALCTOCTB as DATA, L.CHAVELCTOCTB as CHAVE, L.CONTACTBCRED as CONTRA, "
    "L.CODIGOESTAB as ESTAB, H.DESCRHISTCTB as DESCRHIST, L.COMPLHIST as COMPL, L.NUMERODCTO as DOCUMENTO, "
    "E.APELIDOESTAB as APELIDO, L.VALORLCTOCTB as VALOR from LCTOCTB L "
    "left join HISTORICOCTB H on H.CODIGOHISTCTB = L.CODIGOHISTCTB "
    "left join ESTAB E on E.CODIGOEMPRESA = L.CODIGOEMPRESA and E.CODIGOESTAB = L.CODIGOESTAB "
    "where L.CODIGOEMPRESA = :pCodigoEmpresa and L.CONTACTBDEB is not null "
    "and L.DATALCTOCTB between :pDataInicial and :pDataFinal "
    "union all "
    "select 2, L.CONTACTBCRED, L.DATALCTOCTB, L.CHAVELCTOCTB, L.CONTACTBDEB, L.CODIGOESTAB, H.DESCRHISTCTB, L.COMPLHIST, "
    "L.NUMERODCTO, E.APELIDOESTAB, L.VALORLCTOCTB from LCTOCTB L "
    "left join HISTORICOCTB H on H.CODIGOHISTCTB = L.CODIGOHISTCTB "
    "left join ESTAB E on E.CODIGOEMPRESA = L.CODIGOEMPRESA and E.CODIGOESTAB = L.CODIGOESTAB "
    "where L.CODIGOEMPRESA = :pCodigoEmpresa and L.CONTACTBCRED is not null "
    "and L.DATALCTOCTB between :pDataInicial and :pDataFinal "
    "order by 2, 3, 4, 1";

void ConsultaNua(const std::string& target, TDateTime from, TDateTime to) {
  auto conn = OpenConnection(target);
  auto start = Clock::now();
  auto ds = conn->Query(kLancamentos, VarArrayOf({1, Variant::Date(from), Variant::Date(to)}));
  double t = Seconds(start);
  std::printf("  bare entry query:            %9d rows                 %.2f s  peak RSS %7.0f MB\n", ds->RecordCount(), t,
              PeakMB());
}

// The ledger provider alone: the rows the book walks.
void Provedor(const std::string& target, TDateTime from, TDateTime to) {
  auto conn = OpenConnection(target);
  nDMConexao::SetConnection(conn.get());
  auto start = Clock::now();
  std::unique_ptr<TnDMPowerParam> dp(Nutilform::CriarDMNovo("TnCtbDPConsultaContaCtb"));
  dp->Param("pCodigoEmpresa")->SetValue("1");
  dp->Param("pDataInicial")->SetValue(DateToStr(from));
  dp->Param("pDataFinal")->SetValue(DateToStr(to));
  dp->Executar();
  double t = Seconds(start);
  std::printf("  ledger provider alone:       %9d rows                 %.2f s  peak RSS %7.0f MB\n",
              dp->ClientDataSet()->RecordCount(), t, PeakMB());
  nDMConexao::SetConnection(nullptr);
}

void Livro(const std::string& target, const std::string& modulos, TDateTime from, TDateTime to) {
  TModuleInfo info = FindModule("nRptLedger", modulos);
  TLoadedModule lib = LoadModule(info);
  std::unique_ptr<TnrwReport> report = CreateReportForModule(info.Name, modulos);
  TnpqPowerParam* p = report->GetParams();
  p->SetValues("pCodigoEmpresa", "1");
  p->SetValues("pDataInicial", DateToStr(from));
  p->SetValues("pDataFinal", DateToStr(to));
  p->SetValues("pImpRelCadaFilial", "0");
  p->SetValues("pTotalDebCred", "2");
  auto conn = OpenConnection(target);
  nDMConexao::SetConnection(conn.get());
  nDMDBXDataModel::SetValue("gDataEmissao", "13/12/2026");
  const std::string& sql = report->Definition().Query;
  report->SetDataSet(conn->Query(sql, MainQueryValues(*report, sql)));

  // Each page goes out as text when it closes and leaves the print log.
  TContador contador;
  std::ostream saida(&contador);
  std::unique_ptr<TRenderer> texto = CreateRenderer("text");
  long long secoes = 0;
  double render = 0;
  report->OnAfterPage = [&](TObject*) {
    auto r0 = Clock::now();
    TPrintLog pagina;
    pagina.Page = report->Log().Page;
    TPrintPage& ultima = report->Log().Pages.back();
    secoes += ultima.Sections.size();
    pagina.Pages.push_back(std::move(ultima));
    ultima = TPrintPage{pagina.Pages[0].Index, pagina.Pages[0].PageNo, {}, {}};
    texto->Render(pagina, saida);
    render += Seconds(r0);
  };
  auto start = Clock::now();
  lib.Imprimir(report->Handle());
  report->Finish();
  double t = Seconds(start);
  std::printf("  ledger book (nRptLedger):    %9lld sections on %d pages  %.2f s  peak RSS %7.0f MB\n", secoes,
              report->PageCount(), t, PeakMB());
  std::printf("                               text %.1f MB streamed in %.2f s, export table %d rows\n",
              double(contador.Bytes) / 1048576.0, render, report->DataSet()->RecordCount());
  nDMConexao::SetConnection(nullptr);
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

void RunLivro(const std::string& target, const std::string& modulos) {
  const TDateTime from = EncodeDate(kDemoFirstYear, 1, 1), to = EncodeDate(kDemoFirstYear + 1, 12, 31);
  std::printf("  general ledger of company 1, %s to %s (each in a process of its own):\n", DateToStr(from).c_str(),
              DateToStr(to).c_str());
  InChild([&] { ConsultaNua(target, from, to); });
  InChild([&] { Provedor(target, from, to); });
  InChild([&] { Livro(target, modulos, from, to); });
}

}  // namespace

int main(int argc, char** argv) {
  TDemoOptions options;
  options.Entries = 1000000;
  options.Companies = 1;
  std::string pg;
  bool keep = false, livro = true;
  std::string modulos;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--companies" && i + 1 < argc) options.Companies = std::atoi(argv[++i]);
    else if (a == "--no-book") livro = false;
    else if (a == "--modules" && i + 1 < argc) modulos = argv[++i];
    else if (a == "--seed" && i + 1 < argc) options.Seed = uint32_t(std::strtoul(argv[++i], nullptr, 10));
    else if (a == "--keep") keep = true;
    else if (a.rfind("postgres", 0) == 0) pg = a;
    else if (!a.empty() && a.find_first_not_of("0123456789") == std::string::npos) options.Entries = std::atoll(a.c_str());
    else {
      std::fprintf(stderr,
                   "uso: %s [LANCAMENTOS] [postgresql://...] [--companies N] [--seed S] [--keep] [--no-book] "
                   "[--modules DIR]\n",
                   argv[0]);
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
    if (livro) RunLivro(file, modulos);
    if (!pg.empty()) {
      Run(pg, "PostgreSQL " + MaskConnectionTarget(pg), options);
      if (livro) RunLivro(pg, modulos);
    }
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
