// Management benchmark: the management balance provider beside the bare
// aggregate over LCTOGER it stands on, and the ledger and journal by cost
// centre beside the bare management entry query (the parts joined to their
// entries, in print order), for one company over one year of the demo
// ledger, on SQLite and, given a URI, on PostgreSQL.
//
//   bench_cost_center [ENTRIES] [postgresql://...] [--db FILE] [--modules DIR] [--keep]
//
// ENTRIES defaults to 1,000,000 and one company. With --db an existing demo
// file is used instead of generating one. Every step runs in a child process
// of its own, so that each peak resident size is its own. The books run as
// the host runs them (module loaded, Imprimir on the report's handle), each
// page rendered as text when it closes and dropped from the print log.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>

#include <sys/resource.h>

#include "bench/bench_support.h"
#include "db/demo_generator.h"
#include "host/app/modules.h"
#include "host/app/runner.h"
#include "host/core/rtl.h"
#include "host/data/connection.h"
#include "host/data/nutildb.h"
#include "host/output/renderer.h"
#include "host/providers/dmpowerparam.h"
#include "host/report/basedll.h"

using namespace nrw;

namespace {

using namespace nrwbench;

const int kAno = kDemoFirstYear + 1;


// The parts with their entries, in the order the ledger prints them.
const char* const kPartes =
    "select G.CONTACTB, G.CODIGOCENTROCUSTO, G.DATALCTOCTB, G.CHAVELCTOCTB, G.NATURLCTOCTB, G.VALORLCTOGER, "
    "L.VALORLCTOCTB, L.CODIGOESTAB, H.DESCRHISTCTB, L.COMPLHIST, E.APELIDOESTAB from LCTOGER G "
    "join LCTOCTB L on L.CODIGOEMPRESA = G.CODIGOEMPRESA and L.CHAVELCTOCTB = G.CHAVELCTOCTB "
    "left join HISTORICOCTB H on H.CODIGOHISTCTB = L.CODIGOHISTCTB "
    "left join ESTAB E on E.CODIGOEMPRESA = L.CODIGOEMPRESA and E.CODIGOESTAB = L.CODIGOESTAB "
    "where G.CODIGOEMPRESA = :pCodigoEmpresa and G.DATALCTOCTB >= :pDataInicial and G.DATALCTOCTB <= :pDataFinal "
    "order by G.CONTACTB, G.CODIGOCENTROCUSTO, G.DATALCTOCTB, G.CHAVELCTOCTB, G.SEQLCTOGER";

double Cpu() { return CpuSeconds(); }

Variant Valores() { return VarArrayOf({1, Variant::Date(EncodeDate(kAno, 1, 1)), Variant::Date(EncodeDate(kAno, 12, 31))}); }

void Consulta(const std::string& target, const char* rotulo, const char* sql) {
  auto conn = OpenConnection(target);
  double melhor = 1e9, cpu = 1e9;
  int linhas = 0;
  for (int i = 0; i < 3; ++i) {
    auto start = Clock::now();
    const double c0 = Cpu();
    auto ds = conn->Query(sql, Valores());
    melhor = std::min(melhor, Seconds(start));
    cpu = std::min(cpu, Cpu() - c0);
    linhas = ds->RecordCount();
  }
  std::printf("  %-34s %9d rows   best %.3f s (cpu %.3f s)  peak RSS %6.0f MB\n", rotulo, linhas, melhor, cpu, PeakMB());
}

void Saldos(const std::string& target) {
  auto conn = OpenConnection(target);
  nDMConexao::SetConnection(conn.get());
  std::unique_ptr<TnDMPowerParam> dp(Nutilform::CriarDMNovo("TnCtbDPGerarSaldoGerIndividual"));
  dp->Param("pCodigoEmpresa")->SetValue("1");
  dp->Param("pDataInicial")->SetValue(DateToStr(EncodeDate(kAno, 1, 1)));
  dp->Param("pDataFinal")->SetValue(DateToStr(EncodeDate(kAno, 12, 31)));
  double melhor = 1e9, cpu = 1e9;
  for (int i = 0; i < 3; ++i) {
    auto start = Clock::now();
    const double c0 = Cpu();
    dp->Executar();
    melhor = std::min(melhor, Seconds(start));
    cpu = std::min(cpu, Cpu() - c0);
  }
  std::printf("  %-34s %9d rows   best %.3f s (cpu %.3f s)  peak RSS %6.0f MB\n", "balance provider (accounts x centres)",
              dp->ClientDataSet()->RecordCount(), melhor, cpu, PeakMB());
  nDMConexao::SetConnection(nullptr);
}

void Livro(const std::string& target, const std::string& modulos, const char* modulo, const char* mescla) {
  TModuleInfo info = FindModule(modulo, modulos);
  TLoadedModule lib = LoadModule(info);
  std::unique_ptr<TnrwReport> report = CreateReportForModule(info.Name, modulos);
  TnpqPowerParam* p = report->GetParams();
  p->SetValues("pCodigoEmpresa", "1");
  p->SetValues("pDataInicial", DateToStr(EncodeDate(kAno, 1, 1)));
  p->SetValues("pDataFinal", DateToStr(EncodeDate(kAno, 12, 31)));
  p->SetValues("pTipoMesclarPlano", mescla);
  auto conn = OpenConnection(target);
  nDMConexao::SetConnection(conn.get());
  nDMDBXDataModel::SetValue("gDataEmissao", "13/12/2026");
  const std::string& sql = report->Definition().Query;
  report->SetDataSet(conn->Query(sql, MainQueryValues(*report, sql)));
  TContador contador;
  std::ostream saida(&contador);
  std::unique_ptr<TRenderer> texto = CreateRenderer("text");
  double render = 0;
  report->OnAfterPage = [&](TObject*) {
    auto r0 = Clock::now();
    TPrintLog pagina;
    pagina.Page = report->Log().Page;
    TPrintPage& ultima = report->Log().Pages.back();
    pagina.Pages.push_back(std::move(ultima));
    ultima = TPrintPage{pagina.Pages[0].Index, pagina.Pages[0].PageNo, {}, {}};
    texto->Render(pagina, saida);
    render += Seconds(r0);
  };
  auto start = Clock::now();
  const double c0 = Cpu();
  lib.Imprimir(report->Handle());
  report->Finish();
  const double t = Seconds(start), cpu = Cpu() - c0;
  std::printf("  %-22s (mescla %s) %6d pages   %.2f s (cpu %.2f s; text %.2f s, %.1f MB)  peak RSS %6.0f MB\n", modulo,
              mescla, report->PageCount(), t, cpu, render, double(contador.Bytes) / 1048576.0, PeakMB());
  nDMConexao::SetConnection(nullptr);
}

void Medir(const std::string& target, const std::string& modulos) {
  InChild([&] { Consulta(target, "bare aggregate over LCTOGER", kAgregadoPartes); });
  InChild([&] { Saldos(target); });
  InChild([&] { Consulta(target, "bare management entry query", kPartes); });
  for (const char* modulo : {"nRptLedgerCostCenter", "nRptJournalCostCenter"})
    for (const char* mescla : {"2", "1"}) InChild([&] { Livro(target, modulos, modulo, mescla); });
}

}  // namespace

int main(int argc, char** argv) {
  TDemoOptions options;
  options.Entries = 1000000;
  options.Companies = 1;
  std::string pg, db, modulos;
  bool keep = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--db" && i + 1 < argc) db = argv[++i];
    else if (a == "--modules" && i + 1 < argc) modulos = argv[++i];
    else if (a == "--keep") keep = true;
    else if (a.rfind("postgres", 0) == 0) pg = a;
    else if (!a.empty() && a.find_first_not_of("0123456789") == std::string::npos) options.Entries = std::atoll(a.c_str());
    else {
      std::fprintf(stderr, "uso: %s [LANCAMENTOS] [postgresql://...] [--db ARQUIVO] [--modules DIR] [--keep]\n", argv[0]);
      return 2;
    }
  }
  std::string dir;
  try {
    if (db.empty()) {
      char tmpl[] = "/tmp/nrw-bench-XXXXXX";
      if (!mkdtemp(tmpl)) return 1;
      dir = tmpl;
      db = dir + "/ledger.db";
      auto start = Clock::now();
      GenerateDemoDatabase(db, options);
      std::printf("generator: %lld entries in %.1f s\n", static_cast<long long>(options.Entries), Seconds(start));
    }
    std::printf("SQLite %s, company 1, %d\n", db.c_str(), kAno);
    Medir(db, modulos);
    if (!pg.empty()) {
      GenerateDemoDatabase(pg, options);
      std::printf("PostgreSQL %s\n", MaskConnectionTarget(pg).c_str());
      Medir(pg, modulos);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  if (!dir.empty() && !keep) std::filesystem::remove_all(dir);
  return 0;
}
