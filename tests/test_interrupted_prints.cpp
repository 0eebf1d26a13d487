// How a print ends when it is stopped or prints nothing: a print stopped by
// Ctrl-C, SIGTERM or SIGHUP, or killed outright (as a crash would end it),
// or cancelled at a progress step (--cancel-at), leaves no file of any name
// in the output folder, and a stop is obeyed where the run is, also inside a
// statement that never ends by itself and inside a long fill (no further
// statement runs); a print that produces no page writes no file and says so
// in its status. The prints stopped cannot end first: they read entries
// that never come (CopyDemoDatabaseSemFim), or are cancelled at a step. No
// case bounds the time a stop takes (bench/stops.sh measures it): a child
// still running two minutes after its signal is killed and reported hung.
#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <signal.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "host/app/runner.h"
#include "host/core/interrupcao.h"
#include "host/data/connection.h"
#include "host/data/sqlite_steps.h"
#include "reports/common/tracking/account_tracking.h"
#include "tests/test_support.h"

using namespace nrwtest;
namespace fs = std::filesystem;
using Relogio = std::chrono::steady_clock;

namespace {

// Starts nrw with `args` (stdout to /dev/null, stderr to `erros`), the
// signals that stop a run in their default disposition, but those of
// `ignorados`, which nrw inherits ignored (as `nohup` starts a command).
pid_t Iniciar(const std::vector<std::string>& args, const std::string& erros,
              const std::vector<int>& ignorados = {}) {
  std::vector<std::string> todos{Nrw()};
  todos.insert(todos.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : todos) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    const int err = ::open(erros.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int nul = ::open("/dev/null", O_WRONLY);
    if (err >= 0) dup2(err, 2);
    if (nul >= 0) dup2(nul, 1);
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) signal(sig, SIG_DFL);
    for (int sig : ignorados) signal(sig, SIG_IGN);
    execv(argv[0], argv.data());
    _exit(127);
  }
  return pid;
}

// Waits for the process up to `limite`; false when it is still running.
bool Esperar(pid_t pid, std::chrono::milliseconds limite, int& status) {
  const auto fim = Relogio::now() + limite;
  while (Relogio::now() < fim) {
    if (waitpid(pid, &status, WNOHANG) == pid) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// Waits for the process to end; one still running after a guard of ten
// minutes, far beyond any run here even on a loaded machine (a demo of
// 400,000 entries took over two minutes beside a build), is hung: it is
// killed and reaped so that it does not hold the suite, and false is
// answered.
bool EsperarSemTravar(pid_t pid, int& status) {
  if (Esperar(pid, std::chrono::seconds(600), status)) return true;
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  return false;
}

// Waits up to 30 seconds for nrw to install its signal handlers (that of
// `sinal`); false (the process killed and reaped) when it never does.
bool TratadoresInstalados(pid_t pid, int& status, int sinal = SIGINT) {
  if (EsperarTratadoresDeSinal(pid, std::chrono::seconds(30), sinal)) return true;
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  return false;
}

struct Interrupcao {
  const char* Nome;
  const char* Modulo;
  std::vector<std::string> Params;
  const char* Saida;  // file name in the output folder
  int Sinal;          // the signal that stops the print, 0 for --cancel-at
  int StatusSaida;     // exit status expected, or -1 when the signal ends the process
  bool Formulario = false;  // printed by an action of nrw form
};

}  // namespace

// A demo ledger whose prints end in moments: what stops them is their
// entries that never come, or a cancel.
class ImpressaoInterrompida
    : public TSuiteComDemo<ImpressaoInterrompida, 4, 4000, ::testing::TestWithParam<Interrupcao>> {};

// The print cannot end by itself (its entries never come, or it is
// cancelled at a progress step): it gets the signal once nrw has set up its
// handlers, or its cancel, and ends by it: the expected status and message,
// the output folder left empty, nothing beside the database.
TEST_P(ImpressaoInterrompida, NaoDeixaArquivoEParaLogo) {
  const Interrupcao& caso = GetParam();
  TempDir t;
  const std::string db = t / "demo.sqlite";
  nrw::TDemoOptions o;
  o.Companies = 4;
  o.Entries = 4000;
  if (caso.Sinal != 0) CopyDemoDatabaseSemFim(db, o);
  else CopyDemoDatabase(db, o);
  const fs::path saida = t.Path / "saida";
  fs::create_directories(saida);
  std::vector<std::string> args{"print", caso.Modulo, "--modules", ModulesDir(), "--db", db, "--date", "13/12/2026",
                                "-o", (saida / caso.Saida).string()};
  for (const std::string& p : caso.Params) {
    args.push_back("-p");
    args.push_back(p);
  }
  if (caso.Sinal == 0) {
    args.push_back("--cancel-at");
    args.push_back("3");
  }
  if (caso.Formulario) {
    std::string acao = "print -o " + (saida / caso.Saida).string();
    for (const std::string& p : caso.Params) acao += " -p " + p;
    args = {"form", caso.Modulo, "--modules", ModulesDir(), "--db", db, "--date", "13/12/2026", acao};
  }
  const pid_t pid = Iniciar(args, t / "stderr");
  ASSERT_GT(pid, 0);
  int status = 0;
  if (!TratadoresInstalados(pid, status)) FAIL() << "nrw never installed its signal handlers: " << ReadFile(t / "stderr");
  if (caso.Sinal != 0) {
    // A moment for the run to reach its entries (not a bound: a stop that
    // comes sooner must end the run alike).
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_EQ(kill(pid, caso.Sinal), 0);
  }
  ASSERT_TRUE(EsperarSemTravar(pid, status)) << "hung: still printing after the stop: " << ReadFile(t / "stderr");
  if (caso.StatusSaida >= 0) {
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == caso.StatusSaida) << status << " " << ReadFile(t / "stderr");
    // Said so: the print, or the form whose print was stopped.
    const std::string dito = caso.Formulario ? "Formulário cancelado pelo usuário."
                                             : "Impressão cancelada pelo usuário: nenhum arquivo foi gravado.";
    EXPECT_NE(ReadFile(t / "stderr").find(dito), std::string::npos) << ReadFile(t / "stderr");
  } else {
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == caso.Sinal) << status << " " << ReadFile(t / "stderr");
  }
  std::vector<std::string> deixados;
  for (const auto& e : fs::directory_iterator(saida)) deixados.push_back(e.path().filename().string());
  EXPECT_TRUE(deixados.empty()) << deixados.front() << " " << ReadFile(t / "stderr");
  // Nothing beside the database either, but after SIGKILL: no process can
  // tidy up after it, and the next print removes what SQLite left.
  if (caso.Sinal != SIGKILL) {
    for (const char* sufixo : {"-wal", "-shm"}) EXPECT_FALSE(fs::exists(db + sufixo)) << sufixo;
  }
  if (caso.Formulario && caso.StatusSaida == -1) {
    EXPECT_NE(ReadFile(t / "stderr").find("Formulário encerrado por sinal."), std::string::npos) << ReadFile(t / "stderr");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sinais, ImpressaoInterrompida,
    ::testing::Values(
        Interrupcao{"DiarioPdfSigterm", "nRptJournal", {"pCodigoEmpresa=1-9"}, "diario.pdf", SIGTERM, -1},
        Interrupcao{"DiarioPdfSighup", "nRptJournal", {"pCodigoEmpresa=1-9"}, "diario.pdf", SIGHUP, -1},
        Interrupcao{"DiarioPdfSigkill", "nRptJournal", {"pCodigoEmpresa=1-9"}, "diario.pdf", SIGKILL, -1},
        Interrupcao{"DiarioPdfCancelAt", "nRptJournal", {"pCodigoEmpresa=1-9"}, "diario.pdf", 0, 1},
        Interrupcao{"RazaoPdfCtrlC", "nRptLedger", {"pCodigoEmpresa=1-9"}, "razao.pdf", SIGINT, 130},
        Interrupcao{"RazaoTextoCancelAt", "nRptLedger", {"pCodigoEmpresa=1-9"}, "razao.txt", 0, 1},
        Interrupcao{"AcompanhamentoMensalCtrlC", "nRptMonthlyTracking",
                    {"pDataInicial=01/01/2020", "pDataFinal=31/12/2024", "pListar=4"}, "mensal.pdf", SIGINT, 130},
        Interrupcao{"AcompanhamentoMensalSigterm", "nRptMonthlyTracking",
                    {"pDataInicial=01/01/2020", "pDataFinal=31/12/2024", "pListar=4"}, "mensal.pdf", SIGTERM, -1},
        Interrupcao{"FormularioDiarioSigterm", "nRptJournal", {"pCodigoEmpresa=1-9"}, "diario.pdf", SIGTERM, -1, true},
        Interrupcao{"FormularioDiarioSighup", "nRptJournal", {"pCodigoEmpresa=1-9"}, "diario.pdf", SIGHUP, -1, true},
        Interrupcao{"FormularioRazaoCtrlC", "nRptLedger", {"pCodigoEmpresa=1-9"}, "razao.pdf", SIGINT, 130, true}),
    [](const ::testing::TestParamInfo<Interrupcao>& i) { return std::string(i.param.Nome); });

// A signal ignored when nrw starts stays ignored, as the shells keep it:
// `nohup nrw print … &` survives logging out (SIGHUP), a background job of a
// script is not stopped by Ctrl-C (SIGINT). The run gets the signal while it
// prints, goes on, and ends with status 0 and its file written whole; the
// other signals are still obeyed (the cases above). A print cannot end
// before its signal: another program holds its database locked until the
// signal was sent, and the print waits for it. The demo database being
// made has no such wait: made large, it gets the signal while it is made,
// unless the machine made it first, which is said.
TEST_F(ImpressaoInterrompida, SinalIgnoradoAoIniciarContinuaIgnorado) {
  struct Caso {
    const char* Nome;
    const char* Comando;
    int Sinal;
    const char* Saida;
  };
  const Caso casos[] = {
      {"print sob nohup", "print", SIGHUP, "razao.txt"},
      {"print em segundo plano", "print", SIGINT, "razao.txt"},
      {"print com SIGTERM ignorado", "print", SIGTERM, "razao.txt"},
      {"form sob nohup", "form", SIGHUP, "razao.txt"},
      {"demo-db sob nohup", "demo-db", SIGHUP, "demo.sqlite"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.Nome);
    TempDir t;
    const std::string saida = t / c.Saida;
    const bool demo = std::string(c.Comando) == "demo-db";
    // A copy in the rollback-journal mode, where a writer's lock keeps
    // readers out, held by another process until the signal was sent.
    const std::string db = t / "demo.sqlite";
    std::unique_ptr<TTravaDeOutroProcesso> outro;
    if (!demo) {
      fs::copy_file(Db, db);
      nrw::OpenConnection(db)->ExecuteScript("PRAGMA journal_mode = DELETE");
      outro = std::make_unique<TTravaDeOutroProcesso>(db);
    }
    const std::string modulo = "nRptLedger";
    std::vector<std::string> args{"print", modulo, "--modules", ModulesDir(), "--db", db, "--date", "13/12/2026",
                                  "-p", "pCodigoEmpresa=1-3", "-o", saida};
    if (std::string(c.Comando) == "form")
      args = {"form", modulo, "--modules", ModulesDir(), "--db", db, "--date", "13/12/2026",
              "print -p pCodigoEmpresa=1-3 -o " + saida};
    if (demo) args = {"demo-db", saida, "--entries", "400000"};
    const pid_t pid = Iniciar(args, t / "stderr", {c.Sinal});
    ASSERT_GT(pid, 0);
    int status = 0;
    // A handler of a signal that is not ignored says that nrw set them up.
    if (!TratadoresInstalados(pid, status, c.Sinal == SIGINT ? SIGTERM : SIGINT))
      FAIL() << "nrw never installed its signal handlers: " << ReadFile(t / "stderr");
    if (demo && Esperar(pid, std::chrono::milliseconds(300), status)) {
      std::printf("%s: the run ended before the signal\n", c.Nome);
    } else {
      ASSERT_EQ(kill(pid, c.Sinal), 0);
      if (outro) outro->Soltar();
      if (!EsperarSemTravar(pid, status)) FAIL() << "hung: still running: " << ReadFile(t / "stderr");
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << " " << ReadFile(t / "stderr");
    if (demo)
      EXPECT_GT(nrw::OpenConnection(saida)->Query("select count(*) from LCTOCTB", nrw::Variant())->Fields(0)->AsInteger(), 0);
    else
      EXPECT_NE(ReadFile(saida).find("Razão"), std::string::npos) << ReadFile(t / "stderr");
  }
}

// A stop asked for just as the balance provider hands over a company's
// balances (its last progress step) ends the run at once: the tracking's
// fill of the month columns, the long step that follows, looks at the
// request on every row instead of going on to the next section. Counted,
// not timed: from the request on, no statement runs (no later company's
// balances are read), and the fill, stopped at a row, reads no further row.
TEST_F(ImpressaoInterrompida, ParadaLogoAposOProvedorEncerraOPreenchimento) {
  struct TLimpar {
    ~TLimpar() { nrw::LimparInterrupcao(); }
  } limpar;
  nrw::LimparInterrupcao();
  nrw::TPrintRequest req = PrintRequest("nRptMonthlyTracking", Db,
                                        {{"pDataInicial", "01/01/2020"}, {"pDataFinal", "31/12/2024"}, {"pListar", "4"}});
  bool pedida = false;
  uint64_t comandos = 0;
  req.Progress = [&](int passo, int total) {
    if (!pedida && passo == 4 && total == 4) {
      pedida = true;
      comandos = nrw::SQLiteStatements();
      nrw::PedirInterrupcao();
    }
    return false;
  };
  EXPECT_THROW(nrw::PrintReport(req), nrw::EInterrupcao);
  ASSERT_TRUE(pedida) << "the provider never reached its last step";
  EXPECT_EQ(nrw::SQLiteStatements(), comandos) << "statements ran after the request";

  // The fill itself: a balance table of a thousand rows, the stop asked for
  // while the third is placed.
  nrw::LimparInterrupcao();
  nrw::TnClientDataSet saldos;
  for (const auto& [n, t] : std::vector<std::pair<const char*, nrw::TFieldType>>{{"CONTACTB", nrw::ftInteger},
                                                                              {"CLASSIFCONTA", nrw::ftString},
                                                                              {"TIPOCONTA", nrw::ftInteger},
                                                                              {"DESCRCONTA", nrw::ftString},
                                                                              {"SALDOATUAL", nrw::ftFloat}})
    saldos.FieldDefs().Add(n, t, t == nrw::ftString ? 60 : 0);
  saldos.CreateDataSet();
  for (int i = 1; i <= 1000; ++i)
    saldos.AppendRecord({nrw::Variant(i), nrw::Variant("1.1." + std::to_string(i)), nrw::Variant(2),
                         nrw::Variant("Conta " + std::to_string(i)), nrw::Variant(1.0)});
  nrw::acompanhamento::TPivo pivo(12);
  int lidas = 0;
  EXPECT_THROW(pivo.Preencher(&saldos, "SALDOATUAL", true, nullptr,
                              [&](nrw::TnClientDataSet*) {
                                if (++lidas == 3) nrw::PedirInterrupcao();
                                return 0;
                              }),
               nrw::EInterrupcao);
  EXPECT_EQ(lidas, 3) << "the fill went on after the stop";
}

// A print that produces no page (a selection without rows) writes no file and
// leaves an earlier file of that name as it was; it says so after the
// module's notices and ends with status 3, from the command line and from
// the form. The same print for a company with rows writes its file. A
// company without a branch prints nothing in the reports that read the
// entries by branch, and a notice says why.
TEST(ImpressaoSemPaginas, NaoGravaArquivoEDizPorQue) {
  TempDir t;
  const std::string db = t / "demo.sqlite";
  CopyDemoDatabase(db);
  nrw::OpenConnection(db)->Execute("insert into EMPRESA (CODIGOEMPRESA, NOMEEMPRESA) values (8, 'Holding Sem Filial')",
                                   nrw::Variant());
  const std::string semFilial = "Aviso: Empresa: 0008 Holding Sem Filial - A empresa não tem filial cadastrada: o "
                                "relatório lê os lançamentos por filial e não a imprime.\n";
  struct Caso {
    const char* Nome;
    const char* Modulo;
    const char* Params;
    const char* Saida;
    int Status;
    std::string Aviso = "";  // the notice before the status's line
  };
  const std::vector<Caso> casos = {
      {"listagem sem linhas", "nRptCostCenters", "-p pClassifCentro=9.99", "centros.txt", 3},
      {"listagem sem linhas em PDF", "nRptCostCenters", "-p pClassifCentro=9.99", "centros.pdf", 3},
      {"diário de um ano sem lançamentos", "nRptJournal",
       "-p pCodigoEmpresa=1 -p pDataInicial=01/01/1990 -p pDataFinal=31/12/1990", "diario.json", 3},
      {"listagem com linhas", "nRptCostCenters", "-p pCodigoEmpresa=1", "centros-1.txt", 0},
      {"razão de uma empresa sem filial", "nRptLedger", "-p pCodigoEmpresa=8", "razao.txt", 3, semFilial},
      {"conferência de uma empresa sem filial", "nRptEntryCheck", "-p pCodigoEmpresa=8", "conferencia.txt", 3,
       semFilial},
      {"conferência gerencial de uma empresa sem filial", "nRptEntryCheckMgmt", "-p pCodigoEmpresa=8",
       "conferencia-ger.txt", 3, semFilial},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.Nome);
    const std::string saida = t / c.Saida;
    {
      std::ofstream antes(saida);
      antes << "impressão anterior";
    }
    const CmdResult r = RunCmd(Nrw() + " print " + c.Modulo + " --modules " + Quote(ModulesDir()) + " --db " + Quote(db) +
                               " --date 13/12/2026 " + c.Params + " -o " + Quote(saida));
    EXPECT_EQ(r.Status, c.Status) << r.Err;
    if (c.Status == 3) {
      EXPECT_NE(r.Err.find("nenhuma página impressa"), std::string::npos) << r.Err;
      if (!c.Aviso.empty()) {
        EXPECT_EQ(r.Err.substr(0, r.Err.find("Relatório sem páginas")), c.Aviso);
      }
      EXPECT_EQ(ReadFile(saida), "impressão anterior");
    } else {
      EXPECT_EQ(r.Err.find("nenhuma página impressa"), std::string::npos) << r.Err;
      EXPECT_NE(ReadFile(saida).find("Relação de Centros de Custo"), std::string::npos);
    }
  }
  // From the form: nothing written, the session's status says so.
  const std::string saida = t / "form.txt";
  const CmdResult f = RunCmd(Nrw() + " form nRptCostCenters --modules " + Quote(ModulesDir()) + " --db " + Quote(db) +
                             " 'set pClassifCentro=9.99' " + Quote("print -o " + saida));
  EXPECT_EQ(f.Status, 3) << f.Err;
  EXPECT_NE(f.Err.find("nenhuma página impressa"), std::string::npos) << f.Err;
  EXPECT_FALSE(fs::exists(saida));
}

// The line nrw shows on a terminal while a run reports its progress: the bar
// keeps its width whatever the count, so a count past its total (a run whose
// estimate fell short) or a run without a total never breaks the display.
TEST(LinhaDeProgresso, BarraNuncaPassaDaLargura) {
  struct Caso {
    int atual, total, largura;
    const char* linha;
  };
  const Caso casos[] = {
      {0, 10, 10, "[          ] 0/10"},
      {5, 10, 10, "[#####     ] 5/10"},
      {10, 10, 10, "[##########] 10/10"},
      {11, 10, 10, "[##########] 11/10"},
      {5000, 3, 10, "[##########] 5000/3"},
      {2147483647, 1, 4, "[####] 2147483647/1"},
      {-3, 10, 10, "[          ] -3/10"},
      {7, 0, 10, "7"},
      {0, 0, 10, "0"},
      {12, -1, 10, "12"},
      {1, 3, 30, "[##########                    ] 1/3"},
      {2, 3, 0, "[] 2/3"},
  };
  for (const Caso& c : casos)
    EXPECT_EQ(nrw::LinhaDeProgresso(c.atual, c.total, c.largura), c.linha) << c.atual << "/" << c.total;
  // The width nrw uses.
  EXPECT_EQ(nrw::LinhaDeProgresso(40, 20), "[" + std::string(30, '#') + "] 40/20");
}

// The demo database stopped while it is being made: Ctrl-C, SIGTERM or
// SIGHUP end it, it says that nothing was written, and the
// folder holds neither the database nor its temporary file.
TEST(DemoDbInterrompido, DizQueNadaFoiGravado) {
  for (int sinal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sinal);
    TempDir t;
    const fs::path pasta = t.Path / "banco";
    fs::create_directories(pasta);
    const std::string alvo = (pasta / "demo.sqlite").string();
    const pid_t pid = Iniciar({"demo-db", alvo, "--companies", "9", "--entries", "3000000"}, t / "stderr");
    ASSERT_GT(pid, 0);
    int status = 0;
    if (!TratadoresInstalados(pid, status))
      FAIL() << "demo-db never installed its signal handlers: " << ReadFile(t / "stderr");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_EQ(kill(pid, sinal), 0);
    ASSERT_TRUE(EsperarSemTravar(pid, status)) << "hung: still running after the signal: " << ReadFile(t / "stderr");
    // Ended by the signal, or with the status a shell shows for it (128 + signal).
    EXPECT_TRUE((WIFSIGNALED(status) && WTERMSIG(status) == sinal) ||
                (WIFEXITED(status) && WEXITSTATUS(status) == 128 + sinal))
        << status << " " << ReadFile(t / "stderr");
    EXPECT_EQ(ReadFile(t / "stderr"),
              "\nCriação do banco de demonstração interrompida: nada foi gravado em " + alvo + ".\n");
    EXPECT_TRUE(fs::is_empty(pasta)) << fs::directory_iterator(pasta)->path();
  }
}
