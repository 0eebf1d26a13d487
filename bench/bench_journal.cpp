// Journal benchmark: the journal (Livro Diário) of one company with a large
// ledger, beside the bare entry query it stands on.
//
//   bench_journal [ENTRIES] [--model 1|2] [--db FILE] [--stream-only] [--keep]
//
// ENTRIES defaults to 1,000,000 entries of one demo company over the demo's
// two fiscal years. Each measured step runs in a child process of its own, so
// that its peak resident memory (ru_maxrss) is its own:
//   - bare query: the detailed model's entry query (both sides of every
//     entry, account descriptions and branches, ordered by date) for the
//     whole period in one statement, read into memory;
//   - journal: `nRptJournal` printed in-process as nrw print does (print log
//     and export table kept in memory, no renderer); skipped with --stream-only
//     (a million entries make a print log of several gigabytes);
//   - journal, pages streamed: the same run on the module's report object,
//     each finished page dropped from the print log as a streaming renderer
//     would, so what remains is the module's own memory and the export table.
// --db reuses a demo database made earlier (nrw demo-db FILE --entries N
// --companies 1); otherwise one is generated in a temporary folder and
// removed afterwards unless --keep is given.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <malloc.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "db/demo_generator.h"
#include "host/app/modules.h"
#include "host/app/runner.h"
#include "host/data/nutildb.h"
#include "host/report/basedll.h"
#include "host/core/dataset.h"
#include "host/core/rtl.h"
#include "bench/bench_support.h"
#include "host/data/connection.h"

using namespace nrw;

namespace {

using namespace nrwbench;

// The detailed model's entry query of one company, both sides, by date.
const char* const kEntradas =
    "select CAST('D' as varChar(1)) ORIGEM, L.CHAVELCTOCTB, L.DATALCTOCTB, L.CONTACTBDEB CONTACTB, L.VALORLCTOCTB, "
    "H.DESCRHISTCTB, L.COMPLHIST, L.NUMERODCTO, coalesce(I.DESCRCONTA, P.DESCRCONTA) DESCRCONTA, P.CLASSIFCONTA, "
    "E.CODIGOESTAB, E.APELIDOESTAB from LCTOCTB L left join HISTORICOCTB H on L.CODIGOHISTCTB = H.CODIGOHISTCTB "
    "join PLANOESPEC P on L.CODIGOEMPRESA = P.CODIGOEMPRESA and L.CONTACTBDEB = P.CONTACTB left join "
    "PLANOESPECIDIOMA I on I.CODIGOEMPRESA = P.CODIGOEMPRESA and I.CONTACTB = P.CONTACTB and I.CODIGOIDIOMA = "
    ":pCodigoidioma left join ESTAB E on L.CODIGOESTAB = E.CODIGOESTAB and L.CODIGOEMPRESA = E.CODIGOEMPRESA "
    "where L.DATALCTOCTB between :pDataInicial and :pDataFinal and L.CODIGOEMPRESA = :pCodigoEmpresa and "
    "L.VALORLCTOCTB > 0 union select CAST('C' as varChar(1)) ORIGEM, L.CHAVELCTOCTB, L.DATALCTOCTB, L.CONTACTBCRED "
    "CONTACTB, L.VALORLCTOCTB, H.DESCRHISTCTB, L.COMPLHIST, L.NUMERODCTO, coalesce(I.DESCRCONTA, P.DESCRCONTA) "
    "DESCRCONTA, P.CLASSIFCONTA, E.CODIGOESTAB, E.APELIDOESTAB from LCTOCTB L left join HISTORICOCTB H on "
    "L.CODIGOHISTCTB = H.CODIGOHISTCTB join PLANOESPEC P on L.CODIGOEMPRESA = P.CODIGOEMPRESA and L.CONTACTBCRED = "
    "P.CONTACTB left join PLANOESPECIDIOMA I on I.CODIGOEMPRESA = P.CODIGOEMPRESA and I.CONTACTB = P.CONTACTB and "
    "I.CODIGOIDIOMA = :pCodigoidioma left join ESTAB E on L.CODIGOESTAB = E.CODIGOESTAB and L.CODIGOEMPRESA = "
    "E.CODIGOEMPRESA where L.DATALCTOCTB between :pDataInicial and :pDataFinal and L.CODIGOEMPRESA = "
    ":pCodigoEmpresa and L.VALORLCTOCTB > 0 order by 3, 1 Desc, 2";

// Resident memory of this process now, in kB.
long RssKb() {
  std::ifstream f("/proc/self/statm");
  long total = 0, residente = 0;
  f >> total >> residente;
  return residente * (sysconf(_SC_PAGESIZE) / 1024);
}

long gExportKb = 0;  // set in the child by DiarioPaginasDescartadas

struct TMedida {
  double Segundos = 0;
  long PicoKb = 0;  // peak resident memory of the step's process
  long ExportKb = 0;  // memory given back when the export table is freed
  long long Linhas = 0, Paginas = 0;
  bool Ok = false;
};

// Runs `passo` in a child process; it returns (rows, pages). The child sends
// back its time and peak memory through a pipe.
TMedida EmProcessoFilho(const std::function<std::pair<long long, long long>()>& passo) {
  int fd[2];
  TMedida m;
  if (pipe(fd) != 0) return m;
  std::fflush(stdout);
  pid_t pid = fork();
  if (pid == 0) {
    close(fd[0]);
    TMedida r;
    try {
      auto inicio = Clock::now();
      auto [linhas, paginas] = passo();
      r.Segundos = Seconds(inicio);
      r.Linhas = linhas;
      r.Paginas = paginas;
      r.Ok = true;
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s\n", e.what());
    }
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    r.PicoKb = u.ru_maxrss;
    r.ExportKb = gExportKb;
    if (write(fd[1], &r, sizeof r) != sizeof r) _exit(1);
    _exit(0);
  }
  close(fd[1]);
  if (read(fd[0], &m, sizeof m) != sizeof m) m = TMedida{};
  close(fd[0]);
  int st = 0;
  waitpid(pid, &st, 0);
  return m;
}

std::string ModulesDir() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return (exe.parent_path().parent_path() / "modules").string();
}

// The journal printed on a report object of our own: the run of nrw print
// without its final copies, and with every finished page dropped.
std::pair<long long, long long> DiarioPaginasDescartadas(const std::string& db, const TPrintRequest& req) {
  TModuleInfo info = FindModule(req.Module, req.ModulesDir);
  TLoadedModule lib = LoadModule(info);
  std::unique_ptr<TnrwReport> report = CreateReportForModule(info.Name, req.ModulesDir);
  for (const auto& [nome, valor] : req.Params) report->GetParams()->SetValues(nome, valor);
  auto conn = OpenConnection(db);
  nDMConexao::SetConnection(conn.get());
  nDMConexao::SetCodigoUsuario(1);
  nDMDBXDataModel::SetValue("gDataEmissao", req.DataEmissao);
  auto vazio = std::make_unique<TnClientDataSet>();
  vazio->CreateDataSet();
  report->SetDataSet(std::move(vazio));
  long long paginas = 0;
  report->OnAfterPage = [&](TObject*) {
    ++paginas;
    auto& pags = report->Log().Pages;
    for (std::size_t i = 0; i + 1 < pags.size(); ++i) std::vector<TPrintSection>().swap(pags[i].Sections);
  };
  lib.Imprimir(report->Handle());
  report->Finish();
  const long long linhas = report->DataSet() ? report->DataSet()->RecordCount() : 0;
  nDMConexao::SetConnection(nullptr);
  // What the export table holds: the memory given back when it is freed.
  malloc_trim(0);
  const long antes = RssKb();
  report->SetDataSet(nullptr);
  malloc_trim(0);
  gExportKb = antes - RssKb();
  return {linhas, paginas + 1};
}

void Mostrar(const char* nome, const TMedida& m) {
  if (!m.Ok) {
    std::printf("  %-16s falhou\n", nome);
    return;
  }
  std::printf("  %-16s %8.2f s  pico %8.1f MB  %10lld linhas", nome, m.Segundos, m.PicoKb / 1024.0, m.Linhas);
  if (m.Paginas) std::printf("  %8lld páginas", m.Paginas);
  if (m.ExportKb) std::printf("  (tabela de exportação %.1f MB)", m.ExportKb / 1024.0);
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  TDemoOptions options;
  options.Entries = 1000000;
  options.Companies = 1;
  std::string db, modelo = "1";
  bool keep = false, soStream = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--model" && i + 1 < argc) modelo = argv[++i];
    else if (a == "--db" && i + 1 < argc) db = argv[++i];
    else if (a == "--keep") keep = true;
    else if (a == "--stream-only") soStream = true;
    else if (!a.empty() && a.find_first_not_of("0123456789") == std::string::npos) options.Entries = std::atoll(a.c_str());
    else {
      std::fprintf(stderr, "uso: %s [LANCAMENTOS] [--model 1|2] [--db ARQUIVO] [--stream-only] [--keep]\n", argv[0]);
      return 2;
    }
  }
  std::string dir;
  if (db.empty()) {
    char tmpl[] = "/tmp/nrw-bench-XXXXXX";
    if (!mkdtemp(tmpl)) {
      std::perror("mkdtemp");
      return 1;
    }
    dir = tmpl;
    db = dir + "/journal.db";
    auto inicio = Clock::now();
    GenerateDemoDatabase(db, options);
    std::printf("gerador: %lld lançamentos em %.2f s\n", static_cast<long long>(options.Entries), Seconds(inicio));
  }
  const TDateTime ini = EncodeDate(kDemoFirstYear, 1, 1), fim = EncodeDate(kDemoFirstYear + 1, 12, 31);
  std::printf("SQLite %s, empresa 1, %s a %s, modelo %s\n", db.c_str(), DateToStr(ini).c_str(), DateToStr(fim).c_str(),
              modelo.c_str());

  TMedida consulta = EmProcessoFilho([&] {
    auto conn = OpenConnection(db);
    auto ds = conn->Query(kEntradas, VarArrayOf({0, Variant::Date(ini), Variant::Date(fim), 1}));
    return std::pair<long long, long long>(ds->RecordCount(), 0);
  });
  Mostrar("consulta:", consulta);

  TPrintRequest req;
  req.Module = "nRptJournal";
  req.ModulesDir = ModulesDir();
  req.Database = db;
  req.Params = {{"pCodigoEmpresa", "1"}, {"pDataInicial", DateToStr(ini)}, {"pDataFinal", DateToStr(fim)},
                {"pModelo", modelo}, {"pOrdenarDetalhado", "2"}};
  req.DataEmissao = "13/12/2026";
  TMedida diario;
  if (!soStream) {
    diario = EmProcessoFilho([&] {
      TPrintResult r = PrintReport(req);
      return std::pair<long long, long long>(r.Export ? r.Export->RecordCount() : 0,
                                             static_cast<long long>(r.Log.Pages.size()));
    });
    Mostrar("diário:", diario);
    if (consulta.Ok && diario.Ok && consulta.Segundos > 0)
      std::printf("  razão de tempo diário/consulta: %.2f\n", diario.Segundos / consulta.Segundos);
  }
  TMedida fluxo = EmProcessoFilho([&] { return DiarioPaginasDescartadas(db, req); });
  Mostrar("diário (fluxo):", fluxo);
  if (consulta.Ok && fluxo.Ok && consulta.Segundos > 0)
    std::printf("  razão de tempo diário (fluxo)/consulta: %.2f\n", fluxo.Segundos / consulta.Segundos);

  if (!dir.empty()) {
    if (keep) {
      std::printf("mantido %s\n", db.c_str());
    } else {
      std::error_code ec;
      std::filesystem::remove_all(dir, ec);
    }
  }
  return consulta.Ok && fluxo.Ok && (soStream || diario.Ok) ? 0 : 1;
}
