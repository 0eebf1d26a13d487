// What the benchmarks share: a clock, the process's memory, running a step in
// a child process so that each step's peak memory is its own, the options
// and demo ledgers of a run, the bare aggregate and a provider timed over a
// period of company 1, a print request and a sink that only counts.
#pragma once
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <filesystem>
#include <functional>
#include <streambuf>
#include <string>
#include <vector>

#include "db/demo_generator.h"
#include "host/app/runner.h"
#include "host/core/rtl.h"
#include "host/data/connection.h"
#include "host/providers/dmpowerparam.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace nrwbench {

using Clock = std::chrono::steady_clock;

inline double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

// Peak resident size of this process, in MB.
inline double PeakMB() {
  struct rusage u {};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_maxrss) / 1024.0;
}

// Current resident size in bytes.
inline double ResidentBytes() {
  std::ifstream f("/proc/self/statm");
  long long size = 0, resident = 0;
  f >> size >> resident;
  return double(resident) * double(sysconf(_SC_PAGESIZE));
}

// The bare aggregate every provider is measured against: debits and credits
// of every account of a company in a period (markers :pCodigoEmpresa,
// :pDataInicial, :pDataFinal), one grouped pass over each side's covering
// index, then the two sides merged.
inline const char* const kAgregadoContas =
    "select CONTA, sum(DEBITO) DEBITO, sum(CREDITO) CREDITO from ("
    " select L.CONTACTBDEB CONTA, sum(L.VALORLCTOCTB) DEBITO, 0 CREDITO from LCTOCTB L"
    "  where L.CODIGOEMPRESA = :pCodigoEmpresa and L.DATALCTOCTB between :pDataInicial and :pDataFinal"
    "    and L.CONTACTBDEB is not null group by L.CONTACTBDEB"
    " union all"
    " select L.CONTACTBCRED, 0, sum(L.VALORLCTOCTB) from LCTOCTB L"
    "  where L.CODIGOEMPRESA = :pCodigoEmpresa and L.DATALCTOCTB between :pDataInicial and :pDataFinal"
    "    and L.CONTACTBCRED is not null group by L.CONTACTBCRED"
    ") S group by CONTA order by CONTA";

// The management movement of every account and centre of a company in a
// period (same markers), one grouped pass over the parts.
inline const char* const kAgregadoPartes =
    "select G.CONTACTB, G.CODIGOCENTROCUSTO, sum(case when G.NATURLCTOCTB = 1 then G.VALORLCTOGER else 0 end), "
    "sum(case when G.NATURLCTOCTB = 1 then 0 else G.VALORLCTOGER end) from LCTOGER G "
    "where G.CODIGOEMPRESA = :pCodigoEmpresa and G.DATALCTOCTB >= :pDataInicial and G.DATALCTOCTB <= :pDataFinal "
    "group by G.CONTACTB, G.CODIGOCENTROCUSTO";

// CPU seconds of this process so far (user + system): on a loaded machine
// the wall clock measures the neighbours too.
inline double CpuSeconds() {
  struct rusage u {};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The median time of `runs` runs of `f` in milliseconds, after one warm-up
// run (caches, prepared pages).
inline double MedianMs(int runs, const std::function<void()>& f) {
  f();
  std::vector<double> t;
  for (int i = 0; i < runs; ++i) {
    const Clock::time_point a = Clock::now();
    f();
    t.push_back(Seconds(a) * 1000.0);
  }
  std::sort(t.begin(), t.end());
  return t.empty() ? 0 : t[t.size() / 2];
}

// Runs `f` in a child process (its figures printed there); waits for it.
inline void InChild(const std::function<void()>& f) {
  std::fflush(stdout);
  pid_t pid = fork();
  if (pid == 0) {
    int rc = 0;
    try {
      f();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s\n", e.what());
      rc = 1;
    }
    std::fflush(stdout);
    _exit(rc);
  }
  int st = 0;
  waitpid(pid, &st, 0);
}

// Ledger sizes given as "100000,1000000".
inline std::vector<int64_t> ListaTamanhos(const std::string& v) {
  std::vector<int64_t> out;
  for (std::size_t p = 0; p < v.size();) {
    std::size_t q = v.find(',', p);
    out.push_back(std::stoll(v.substr(p, q - p)));
    p = q == std::string::npos ? v.size() : q + 1;
  }
  return out;
}

// The options of a benchmark run: --entries N,N (ledger sizes), --runs R,
// --dir FOLDER (where the demo ledgers go), --modules FOLDER. A bad option
// ends the process with the usage line.
struct TOpcoesBench {
  std::vector<int64_t> Tamanhos;
  int Runs = 3;
  std::string Dir = "/tmp", Modulos;
};

inline TOpcoesBench LerOpcoesBench(int argc, char** argv, std::vector<int64_t> tamanhos, int runs = 3) {
  TOpcoesBench o;
  o.Tamanhos = std::move(tamanhos);
  o.Runs = runs;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (i + 1 >= argc || (a != "--entries" && a != "--runs" && a != "--dir" && a != "--modules")) {
      std::fprintf(stderr, "uso: %s [--entries N,N] [--runs R] [--dir PASTA] [--modules PASTA]\n", argv[0]);
      std::exit(2);
    }
    const std::string v = argv[++i];
    if (a == "--entries") o.Tamanhos = ListaTamanhos(v);
    else if (a == "--runs") o.Runs = std::max(1, std::atoi(v.c_str()));
    else if (a == "--dir") o.Dir = v;
    else o.Modulos = v;
  }
  return o;
}

// The main of a benchmark over demo ledgers: for each size of the options a
// demo ledger is generated in the options' folder as
// "nrw-bench-<nome>-<size>.sqlite", measured by `medir` (file, size) and
// removed. Returns the process's exit code: 1, with the message on stderr,
// when a step raises.
inline int MedirLedgersDemo(const TOpcoesBench& op, const std::string& nome,
                            const std::function<void(const std::string&, int64_t)>& medir) {
  try {
    for (int64_t n : op.Tamanhos) {
      nrw::TDemoOptions o;
      o.Entries = n;
      const std::string arquivo = op.Dir + "/nrw-bench-" + nome + "-" + std::to_string(n) + ".sqlite";
      nrw::GenerateDemoDatabase(arquivo, o);
      medir(arquivo, n);
      std::remove(arquivo.c_str());
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}

// The modules' folder: the options' --modules, else "modules" beside the
// benchmark's own bin folder.
inline std::string PastaModulos(const TOpcoesBench& op, const char* argv0) {
  return !op.Modulos.empty() ? op.Modulos
                             : (std::filesystem::absolute(argv0).parent_path().parent_path() / "modules").string();
}

// The median of `runs` runs of `sql` (markers :pCodigoEmpresa, :pDataInicial,
// :pDataFinal) for company 1 and the period, every row read (the DEBITO
// column summed), in milliseconds.
inline double AgregadoMs(nrw::TnConnection& conn, const char* sql, int runs, const std::string& ini,
                         const std::string& fim) {
  nrw::Variant valores =
      nrw::VarArrayOf({1, nrw::Variant::Date(nrw::StrToDate(ini)), nrw::Variant::Date(nrw::StrToDate(fim))});
  return MedianMs(runs, [&] {
    auto ds = conn.Query(sql, valores);
    double s = 0;
    for (ds->First(); !ds->Eof(); ds->Next()) s += ds->FieldByName("DEBITO")->AsFloat();
    if (s < 0) std::puts("");
  });
}

// The median of `runs` runs of a provider for company 1 and the period, in
// milliseconds (its other parameters as the caller left them).
inline double ProvedorMs(nrw::TnDMPowerParam& dm, int runs, const std::string& ini, const std::string& fim) {
  dm.Param("pCodigoEmpresa")->SetValue("1");
  dm.Param("pDataInicial")->SetValue(ini);
  dm.Param("pDataFinal")->SetValue(fim);
  return MedianMs(runs, [&] { dm.Executar(); });
}

// A print of `modulo` on `banco`, the emission date fixed.
inline nrw::TPrintRequest PedidoImpressao(const std::string& modulo, const std::string& modulos,
                                          const std::string& banco,
                                          std::vector<std::pair<std::string, std::string>> params) {
  nrw::TPrintRequest req;
  req.Module = modulo;
  req.ModulesDir = modulos;
  req.Database = banco;
  req.DataEmissao = "13/12/2026";
  req.Params = std::move(params);
  return req;
}

// A counting sink: the text of the pages goes nowhere, its size is kept.
class TContador : public std::streambuf {
public:
  long long Bytes = 0;

protected:
  int overflow(int c) override {
    ++Bytes;
    return c;
  }
  std::streamsize xsputn(const char*, std::streamsize n) override {
    Bytes += n;
    return n;
  }
};

}  // namespace nrwbench
