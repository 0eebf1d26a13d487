// A print on a database the user may only read: a read-only file, a
// read-only folder (as on a read-only medium), in the WAL and the
// rollback-journal modes, with or without a writer holding the file open,
// with a log left without its index. The print works and leaves no file
// beside the database; a log the user may not read is named. The user is
// "nobody" when the tests run as root (root ignores file permissions).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <vector>

#include "host/data/connection.h"
#include "host/data/sqlite_steps.h"
#include "tests/test_support.h"

using namespace nrw;
using namespace nrwtest;
namespace fs = std::filesystem;

namespace {

std::set<std::string> Arquivos(const fs::path& dir) {
  std::set<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) out.insert(e.path().filename().string());
  return out;
}

std::string Texto(TnConnection& c, const std::string& sql) {
  auto ds = c.Query(sql, Variant());
  return ds->IsEmpty() ? std::string() : ds->Fields(0)->AsString();
}

struct Caso {
  const char* Nome;
  const char* Modo;      // journal mode of the copy
  bool PastaSomenteLeitura;
  bool ArquivoSomenteLeitura;
  bool EscritorAberto;   // another program holds the file open and has written to it
  // A writer that ended without closing left its change in the -wal, and
  // the -shm is gone (a copy of the database taken with its log).
  bool LogSemIndice = false;
  bool LogIlegivel = false;  // that -wal may not be read by the user
  const char* Recusa = nullptr;  // the refusal expected (status 1), else the print
};

}  // namespace

class BancoSomenteLeitura : public ::testing::TestWithParam<Caso> {};

TEST_P(BancoSomenteLeitura, ImprimeSemDeixarArquivo) {
  const Caso& caso = GetParam();
  const bool root = getuid() == 0;
  if (root && ::access("/usr/sbin/runuser", X_OK) != 0 && ::access("/sbin/runuser", X_OK) != 0)
    GTEST_SKIP() << "runuser not found";
  TempDir t;
  ::chmod(t.Path.c_str(), 0755);
  const fs::path pasta = t.Path / "dados";
  fs::create_directories(pasta);
  const std::string db = (pasta / "demo.sqlite").string();
  CopyDemoDatabase(db);
  std::string esperado;
  {
    auto c = OpenConnection(db);
    c->ExecuteScript(std::string("PRAGMA journal_mode = ") + caso.Modo);
    esperado = Texto(*c, "select DESCRCENTROCUSTO from CENTROCUSTO where CODIGOEMPRESA = 1 order by CLASSIFCENTROCUSTO");
  }
  ASSERT_FALSE(esperado.empty());
  std::unique_ptr<TnConnection> escritor;
  if (caso.EscritorAberto) {
    // Its change lies in the -wal file, not yet in the database file.
    escritor = OpenConnection(db);
    escritor->ExecuteScript("PRAGMA wal_autocheckpoint = 0");
    esperado = "Centro Gravado Pelo Escritor";
    escritor->Execute("update CENTROCUSTO set DESCRCENTROCUSTO = '" + esperado +
                          "' where CODIGOEMPRESA = 1 and CLASSIFCENTROCUSTO = (select min(CLASSIFCENTROCUSTO) "
                          "from CENTROCUSTO where CODIGOEMPRESA = 1)",
                      Variant());
    ASSERT_TRUE(fs::exists(db + "-wal"));
  }
  if (caso.LogSemIndice) {
    esperado = "Centro Gravado No Log";
    const pid_t filho = fork();
    ASSERT_GE(filho, 0);
    if (filho == 0) {
      auto escritor = OpenConnection(db);
      escritor->ExecuteScript("PRAGMA wal_autocheckpoint = 0");
      escritor->Execute("update CENTROCUSTO set DESCRCENTROCUSTO = '" + esperado +
                            "' where CODIGOEMPRESA = 1 and CLASSIFCENTROCUSTO = (select min(CLASSIFCENTROCUSTO) "
                            "from CENTROCUSTO where CODIGOEMPRESA = 1)",
                        Variant());
      _exit(0);
    }
    int st = 0;
    waitpid(filho, &st, 0);
    ASSERT_TRUE(fs::exists(db + "-wal"));
    fs::remove(db + "-shm");
  }
  ::chmod(db.c_str(), caso.ArquivoSomenteLeitura ? 0444 : 0666);
  for (const char* sufixo : {"-wal", "-shm"})
    if (fs::exists(db + sufixo)) ::chmod((db + sufixo).c_str(), caso.ArquivoSomenteLeitura ? 0444 : 0666);
  if (caso.LogIlegivel) ::chmod((db + "-wal").c_str(), 0);
  ::chmod(pasta.c_str(), caso.PastaSomenteLeitura ? 0555 : 0777);
  const std::set<std::string> antes = Arquivos(pasta);

  const std::string usuario = root ? "runuser -u nobody -- " : "";
  const CmdResult r = RunCmd("cd / && " + usuario + Nrw() + " print nRptCostCenters --modules " + Quote(ModulesDir()) +
                             " --db " + Quote(db) + " --date 13/12/2026 -p pCodigoEmpresa=1");
  ::chmod(pasta.c_str(), 0755);
  if (caso.Recusa) {
    EXPECT_EQ(r.Status, 1) << r.Err;
    EXPECT_NE(r.Err.find(caso.Recusa), std::string::npos) << r.Err;
    EXPECT_NE(r.Err.find(db + "-wal"), std::string::npos) << r.Err;
    EXPECT_EQ(r.Out, "");
  } else {
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_NE(r.Out.find(esperado), std::string::npos) << r.Out.substr(0, 2000);
  }
  // Nothing new; where the user may write, the log folded into the
  // database is gone with its index.
  const std::set<std::string> depois = Arquivos(pasta);
  for (const std::string& f : depois) EXPECT_EQ(antes.count(f), 1u) << f;
  if (caso.PastaSomenteLeitura || caso.ArquivoSomenteLeitura || caso.EscritorAberto) {
    EXPECT_EQ(depois, antes);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Casos, BancoSomenteLeitura,
    ::testing::Values(Caso{"WalPastaSomenteLeitura", "WAL", true, true, false},
                      Caso{"WalArquivoSomenteLeitura", "WAL", false, true, false},
                      Caso{"WalGravavel", "WAL", false, false, false},
                      Caso{"WalComEscritorPastaSomenteLeitura", "WAL", true, true, true},
                      Caso{"WalComEscritorGravavel", "WAL", false, false, true},
                      Caso{"DeletePastaSomenteLeitura", "DELETE", true, true, false},
                      Caso{"DeleteGravavel", "DELETE", false, false, false},
                      Caso{"LogSemIndicePastaSomenteLeitura", "WAL", true, true, false, true},
                      Caso{"LogSemIndiceArquivoSomenteLeitura", "WAL", false, true, false, true},
                      Caso{"LogSemIndiceGravavel", "WAL", false, false, false, true},
                      Caso{"LogIlegivelPastaSomenteLeitura", "WAL", true, true, false, true, true,
                           "não pode ser lido. Dê permissão de leitura a ele, ou abra o banco uma vez com "
                           "permissão de escrita na pasta para que o log seja incorporado."}),
    [](const ::testing::TestParamInfo<Caso>& i) { return std::string(i.param.Nome); });

// Prints at the same time on a demo database (WAL mode): once the last one
// ends, no -wal or -shm file is left beside it, try after try.
TEST(BancoSemArquivosDeixados, ImpressoesSimultaneas) {
  TempDir t;
  const std::string db = t / "demo.sqlite";
  TDemoOptions o;
  o.Companies = 1;
  o.Entries = 2000;
  CopyDemoDatabase(db, o);
  const std::set<std::string> antes = Arquivos(t.Path);
  const std::string um = Nrw() + " print nRptLedger --modules " + Quote(ModulesDir()) + " --db " + Quote(db) +
                         " -p pCodigoEmpresa=1 -o /dev/null";
  for (int tentativa = 0; tentativa < 4; ++tentativa) {
    const CmdResult r = RunCmd("for i in 1 2 3; do " + um + " & done; wait");
    EXPECT_EQ(r.Err.find("Erro"), std::string::npos) << r.Err;
    EXPECT_EQ(Arquivos(t.Path), antes) << "tentativa " << tentativa;
  }
  // A -wal and -shm left by a writer that ended without closing (its
  // change is in the -wal) are folded in and removed by the next print.
  const pid_t filho = fork();
  ASSERT_GE(filho, 0);
  if (filho == 0) {
    auto escritor = OpenConnection(db);
    escritor->ExecuteScript("PRAGMA wal_autocheckpoint = 0");
    escritor->Execute("update EMPRESA set NOMEEMPRESA = 'Empresa Do Log' where CODIGOEMPRESA = 1", Variant());
    _exit(0);
  }
  int st = 0;
  waitpid(filho, &st, 0);
  ASSERT_TRUE(fs::exists(db + "-wal"));
  const CmdResult r = RunCmd(Nrw() + " print nRptLedger --modules " + Quote(ModulesDir()) + " --db " + Quote(db) +
                             " -p pCodigoEmpresa=1 -o -");
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_NE(r.Out.find("Empresa Do Log"), std::string::npos);
  EXPECT_EQ(Arquivos(t.Path), antes);
}

// Every way a run can end, in a table: the folder of the database (a demo
// in WAL mode, writable), the folder of the outputs and the folder of
// temporaries (TMPDIR) are listed before and after, and nothing is new but
// the files of a run that printed. Stops by a signal in the middle of a
// long print are the interrupted prints' own table; here a demo database
// being made is stopped.
TEST(BancoSemArquivosDeixados, NadaNovoAlemDaSaidaImpressa) {
  TempDir t;
  ::chmod(t.Path.c_str(), 0755);
  const fs::path base = t.Path / "base", saida = t.Path / "saida", temporarios = t.Path / "tmp";
  for (const fs::path& p : {base, saida, temporarios}) fs::create_directories(p);
  const std::string db = (base / "demo.sqlite").string();
  CopyDemoDatabase(db);
  {
    std::ofstream(saida / "linhas.csv") << "CHAVELCTOCTB;DATALCTOCTB;CONTACTBDEB;CONTACTBCRED;VALORLCTOCTB;HISTORICO:text;"
                                           "CODIGOESTAB;APELIDOESTAB\n1;02/05/2024;101;202;abc;a;1;SP\n";
    std::ofstream(saida / "datas.csv") << "DATA;HISTORICO\n01/02/2024;um\n31/02/2024;dois\n";
  }
  const std::string nrw = "cd " + Quote(saida.string()) + " && TMPDIR=" + Quote(temporarios.string()) + " " + Nrw();
  auto imprimir = [&](const std::string& modulo, const std::string& resto) {
    return nrw + " print " + modulo + " --modules " + Quote(ModulesDir()) + " --db " + Quote(db) +
           " --date 13/12/2026 " + resto;
  };
  auto formulario = [&](const std::string& modulo, const std::string& acoes) {
    return nrw + " form " + modulo + " --modules " + Quote(ModulesDir()) + " --db " + Quote(db) + " " + acoes;
  };
  struct Caso {
    const char* Nome;
    std::string Comando;  // run in the output folder
    int Status;
    std::set<std::string> Novos;  // in the output folder afterwards
  };
  const std::vector<Caso> casos = {
      {"impresso com exportação", imprimir("nRptLedger", "-p pCodigoEmpresa=1 -o razao.pdf --export razao.csv"), 0,
       {"razao.pdf", "razao.csv"}},
      {"impresso na saída padrão", imprimir("nRptCostCenters", "-p pCodigoEmpresa=1 >/dev/null"), 0, {}},
      {"impresso em parte: o arquivo é gravado", imprimir("nRptBalanceSheetIfrs", "-p pCodigoEmpresa=1-2 -o ifrs.pdf"),
       4, {"ifrs.pdf"}},
      {"empresa não cadastrada", imprimir("nRptLedger", "-p pCodigoEmpresa=99 -o razao.pdf --export razao.csv"), 1, {}},
      {"data inválida", imprimir("nRptLedger", "-p pDataFinal=31/02/2024 -o razao.pdf"), 1, {}},
      {"módulo desconhecido", imprimir("nRptRazaoQueNaoExiste", "-o razao.pdf"), 1, {}},
      {"opção desconhecida", imprimir("nRptLedger", "--sem-opcao -o razao.pdf"), 2, {}},
      {"sem páginas", imprimir("nRptCostCenters", "-p pClassifCentro=9.99 -o centros.pdf"), 3, {}},
      {"erro do relatório ao ler a tabela",
       imprimir("nRptEntryCheck", "-p pCodigoEmpresa=1 --table pClientRefer=linhas.csv -o conf.pdf"), 1, {}},
      {"tabela com data inexistente", imprimir("nRptSupplierReconciliation", "--table pDados=datas.csv -o conc.pdf"), 1, {}},
      {"cancelado", imprimir("nRptLedger", "--cancel-at 3 -o razao.pdf --export razao.csv"), 1, {}},
      {"exportação numa pasta que não existe", imprimir("nRptLedger", "-o razao.pdf --export falta/razao.csv"), 1, {}},
      {"exportação de relatório sem tabela", imprimir("nRptBalanceSheet", "-o balanco.pdf --export balanco.csv"), 2, {}},
      {"saída igual à exportação", imprimir("nRptLedger", "-o razao.csv --export razao.csv"), 1, {}},
      {"formulário com empresa não cadastrada",
       formulario("nRptLedger", "'set pCodigoEmpresa=99' 'print -o razao.pdf'"), 1, {}},
      {"formulário com ação desconhecida", formulario("nRptLedger", "'apagar tudo' 'print -o razao.pdf'"), 1, {}},
      {"formulário impresso",
       formulario("nRptCostCenters", "'set pCodigoEmpresa=1' 'print -o centros.pdf' >/dev/null"), 0,
       {"centros.pdf"}},
      {"banco de demonstração com valor inválido", nrw + " demo-db demo2.sqlite --entries abc", 2, {}},
      // Stopped while it writes: SIGTERM ends it by the signal (143).
      {"banco de demonstração interrompido",
       "{ cd " + Quote(saida.string()) + " && TMPDIR=" + Quote(temporarios.string()) + " timeout -s TERM 0.5 " + Nrw() +
           " demo-db demo3.sqlite --companies 9 --entries 3000000; echo status $? >&2; }",
       0, {}},
  };
  auto listar = [&] {
    std::set<std::string> out;
    for (const fs::path& p : {base, saida, temporarios})
      for (const auto& e : fs::directory_iterator(p)) out.insert(p.filename().string() + "/" + e.path().filename().string());
    return out;
  };
  const std::set<std::string> inicio = listar();
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.Nome);
    const CmdResult r = RunCmd(c.Comando);
    if (std::string(c.Nome) == "banco de demonstração interrompido") {
      EXPECT_NE(r.Err.find("status 124"), std::string::npos) << "the demo was made before the signal: " << r.Err;
    } else {
      EXPECT_EQ(r.Status, c.Status) << r.Err;
    }
    std::set<std::string> esperado = inicio;
    for (const std::string& n : c.Novos) esperado.insert("saida/" + n);
    EXPECT_EQ(listar(), esperado) << r.Err;
    for (const std::string& n : c.Novos) fs::remove(saida / n);
  }
}

namespace {

// The voluntary context switches of this thread so far: every wait that
// sleeps (a pause between tries of a lock, a blocked lock) is one.
long Esperas() {
  rusage u{};
  getrusage(RUSAGE_THREAD, &u);
  return u.ru_nvcsw;
}

}  // namespace

// A lock another program holds on the database's folder or on its files (a
// shell's `flock -x`) is none of the close's business: a print's connection
// closes without waiting for it (it polls nothing: the close sleeps no more
// than without the lock), takes its own turn all the same, and removes the
// -wal and -shm.
TEST(BancoSemArquivosDeixados, TravaAlheiaNaPastaNaoFazOFechamentoEsperar) {
  TempDir t;
  const std::string db = CopiaDoDemo(t, "demo.sqlite", 1, 300);
  const std::set<std::string> antes = Arquivos(t.Path);
  auto fechar = [&](bool travado) {
    auto c = OpenConnection(db, false, true);
    EXPECT_FALSE(Texto(*c, "select NOMEEMPRESA from EMPRESA").empty());
    EXPECT_TRUE(fs::exists(db + "-wal"));
    // Locks of another open file, as another process's: the folder, the
    // database and both of its companions.
    std::vector<int> travas;
    if (travado)
      for (const std::string& p : {t.Path.string(), db, db + "-wal", db + "-shm"}) {
        const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
        EXPECT_GE(fd, 0) << p;
        EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0) << p;
        travas.push_back(fd);
      }
    const TFechamentosSQLite fechamentos = SQLiteCloses();
    const long esperas = Esperas();
    c.reset();
    const long feitas = Esperas() - esperas;
    EXPECT_EQ(SQLiteCloses().Fechamentos, fechamentos.Fechamentos + 1);
    EXPECT_EQ(SQLiteCloses().NaVez, fechamentos.NaVez + 1) << "the close went without its turn";
    for (int fd : travas) ::close(fd);
    EXPECT_EQ(Arquivos(t.Path), antes) << (travado ? "with" : "without") << " the other program's locks";
    return feitas;
  };
  const long livre = fechar(false), travado = fechar(true);
  EXPECT_LE(travado, livre + 20) << "the close waited for a lock that was not another close's";
}

// A report that writes to the database and a print that reads it, closing
// at the same moment, try after try (each in a process of its own, both let
// go by one signal): the second to close finds the first gone and removes
// the -wal and -shm, whichever writes. A writing connection's close takes
// its turn as a reading one's does.
TEST(BancoSemArquivosDeixados, EscritorELeitorFechandoJuntos) {
  TempDir t;
  const std::string db = CopiaDoDemo(t, "demo.sqlite", 1, 300);
  const std::set<std::string> antes = Arquivos(t.Path);
  {
    auto escritor = OpenConnection(db);
    escritor->Execute("update EMPRESA set NOMEEMPRESA = NOMEEMPRESA where CODIGOEMPRESA = 1", Variant());
    const TFechamentosSQLite fechamentos = SQLiteCloses();
    escritor.reset();
    EXPECT_EQ(SQLiteCloses().NaVez, fechamentos.NaVez + 1) << "the writer's close went without its turn";
  }
  int deixados = 0;
  constexpr int kTentativas = 24;
  for (int tentativa = 0; tentativa < kTentativas; ++tentativa) {
    int sinal[2], prontos[2];
    ASSERT_EQ(::pipe(sinal), 0);
    ASSERT_EQ(::pipe(prontos), 0);
    std::vector<pid_t> filhos;
    for (const bool escreve : {true, false}) {
      const pid_t filho = fork();
      ASSERT_GE(filho, 0);
      if (filho == 0) {
        ::close(sinal[1]);
        ::close(prontos[0]);
        int status = 1;
        {
          auto c = escreve ? OpenConnection(db) : OpenConnection(db, false, true);
          if (escreve)
            c->Execute("update EMPRESA set NOMEEMPRESA = NOMEEMPRESA where CODIGOEMPRESA = 1", Variant());
          else
            Texto(*c, "select NOMEEMPRESA from EMPRESA");
          char b = '1';
          if (::write(prontos[1], &b, 1) == 1 && ::read(sinal[0], &b, 1) == 1) status = 0;
        }
        _exit(status);
      }
      filhos.push_back(filho);
    }
    ::close(sinal[0]);
    ::close(prontos[1]);
    // Both open and waiting, then both let go at once.
    char lidos[2];
    std::size_t n = 0;
    for (ssize_t r; n < 2 && (r = ::read(prontos[0], lidos + n, 2 - n)) > 0;) n += std::size_t(r);
    EXPECT_EQ(n, 2u);
    ::close(prontos[0]);
    const char go[2] = {'1', '1'};
    EXPECT_EQ(::write(sinal[1], go, 2), 2);
    ::close(sinal[1]);
    for (pid_t f : filhos) {
      int st = 0;
      waitpid(f, &st, 0);
      EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << "tentativa " << tentativa;
    }
    if (Arquivos(t.Path) != antes) {
      ++deixados;
      for (const char* s : {"-wal", "-shm"}) fs::remove(db + s);
    }
  }
  EXPECT_EQ(deixados, 0) << "tries that left the -wal or -shm, of " << kTentativas;
}

// Under a file-size limit (bash's `ulimit -f`, in KiB) a print that would
// write past it ends with status 1 naming the file, the limit and what to
// do, and leaves no file beside the database (its -wal and -shm included)
// nor an output; below what the log's index needs (32 KiB) the database is
// read without one, and a print that fits the limit prints. A report that
// writes to the database is refused before it starts when the limit would
// stop its writes.
TEST(BancoSemArquivosDeixados, LimiteDeTamanhoDeArquivo) {
  TempDir t;
  ::chmod(t.Path.c_str(), 0755);
  const fs::path base = t.Path / "base", saida = t.Path / "saida";
  for (const fs::path& p : {base, saida}) fs::create_directories(p);
  const std::string db = (base / "demo.sqlite").string();
  CopyDemoDatabase(db);
  const std::set<std::string> banco = Arquivos(base);
  struct Caso {
    const char* Nome;
    int KiB;
    std::string Args;
    int Status;
    std::vector<std::string> Mensagem;  // parts of stderr
    std::set<std::string> Saidas;       // in the output folder afterwards
  };
  const std::string limite = "o arquivo chegou ao limite de tamanho de arquivo deste processo (ulimit -f: ";
  const std::string conselho = "aumente o limite (ulimit -f unlimited) e imprima de novo";
  const std::vector<Caso> casos = {
      {"journal as text past the limit", 200, "nRptJournal -p pCodigoEmpresa=1 -o diario.txt", 1,
       {"Não foi possível gravar diario.txt: " + limite + "200 KiB); " + conselho + "."}, {}},
      {"journal as PDF past the limit", 200, "nRptJournal -p pCodigoEmpresa=1 -o diario.pdf", 1,
       {"Não foi possível gravar diario.pdf: " + limite + "200 KiB); " + conselho + "."}, {}},
      {"a print and its export past the limit", 200, "nRptLedger -p pCodigoEmpresa=1 -o razao.txt --export razao.csv",
       1, {limite + "200 KiB)"}, {}},
      {"below the log's index, past the limit", 16, "nRptJournal -p pCodigoEmpresa=1 -o diario.txt", 1,
       {"Não foi possível gravar diario.txt: " + limite + "16 KiB); " + conselho + "."}, {}},
      {"below the log's index, within the limit", 16, "nRptCostCenters -p pCodigoEmpresa=1 -o centros.txt", 0, {},
       {"centros.txt"}},
      {"a report that writes", 200,
       "nRptDeclarationNbcTg1002 -p pDataInicial=01/01/2023 -p pDataFinal=31/12/2024 -o declaracao.txt", 1,
       {"Este relatório grava no banco de dados " + db + ", e o limite de tamanho de arquivo deste processo "
        "(ulimit -f: 200 KiB) não deixa gravá-lo: aumente o limite (ulimit -f unlimited) e imprima de novo."},
       {}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.Nome);
    const std::string comando = "cd " + Quote(saida.string()) + " && ulimit -f " + std::to_string(c.KiB) + " && " +
                                Nrw() + " print " + c.Args + " --modules " + Quote(ModulesDir()) + " --db " +
                                Quote(db) + " --date 13/12/2026";
    const CmdResult r = RunCmd("bash -c " + Quote(comando));
    EXPECT_EQ(r.Status, c.Status) << r.Err;
    for (const std::string& m : c.Mensagem) EXPECT_NE(r.Err.find(m), std::string::npos) << r.Err;
    EXPECT_EQ(r.Err.find("disk I/O error"), std::string::npos) << r.Err;
    EXPECT_EQ(Arquivos(base), banco);
    EXPECT_EQ(Arquivos(saida), c.Saidas);
    for (const std::string& n : c.Saidas) fs::remove(saida / n);
  }
}

// A database file that is damaged (cut short, as by an interrupted copy, or
// with pages overwritten) is refused in the user's words, the file named and
// what to do, without SQLite's English or a statement's text, and no print
// leaves a file beside it: neither the open that finds the damage nor a
// statement that meets it in the middle of the run.
TEST(BancoSemArquivosDeixados, BancoDanificado) {
  TempDir t;
  const std::string demo = CopiaDoDemo(t, "demo.sqlite", 1, 2000);
  const std::string bytes = ReadFile(demo);
  struct Caso {
    const char* Nome;
    std::string Bytes;
    const char* Modulo;
  };
  // Pages of the entries overwritten past the schema: the open reads the
  // schema, the journal meets the damage.
  std::string sobrescrito = bytes;
  for (std::size_t i = sobrescrito.size() / 2; i < sobrescrito.size() / 2 + 200000; ++i) sobrescrito[i] = char(0xA5);
  const Caso casos[] = {
      {"cortado ao meio", bytes.substr(0, bytes.size() / 2), "nRptCostCenters"},
      {"cortado perto do fim", bytes.substr(0, bytes.size() - 5000), "nRptCostCenters"},
      {"páginas sobrescritas", sobrescrito, "nRptJournal"},
  };
  const fs::path pasta = t.Path / "dados";
  fs::create_directories(pasta);
  const std::string db = (pasta / "banco.sqlite").string();
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.Nome);
    std::ofstream(db, std::ios::binary | std::ios::trunc) << c.Bytes;
    const CmdResult r = RunCmd(Nrw() + " print " + c.Modulo + " --modules " + Quote(ModulesDir()) + " --db " + Quote(db) +
                               " --date 13/12/2026 -p pCodigoEmpresa=1 -o " + Quote(t / "saida.txt"));
    EXPECT_EQ(r.Status, 1) << r.Err;
    EXPECT_NE(r.Err.find(db + ": o arquivo está danificado: restaure-o de uma cópia de segurança"), std::string::npos)
        << r.Err;
    EXPECT_EQ(r.Err.find("malformed"), std::string::npos) << r.Err;
    EXPECT_EQ(r.Err.find('['), std::string::npos) << "a statement's text: " << r.Err;
    EXPECT_EQ(Arquivos(pasta), std::set<std::string>{"banco.sqlite"});
    EXPECT_FALSE(fs::exists(t / "saida.txt"));
  }
}

// A disk without room left (a file system of its own, filled): the print of
// a database on it, each format of output written to it (a new file, or an
// older one it would replace) and a demo database made on it end with
// status 1, naming the file and the disk full, and leave nothing on it but
// what was there; an older output stays as it was. The file system is a
// tmpfs mounted in a mount namespace of the test's own (unshare), which
// needs the right to mount: without it the case cannot be made.
TEST(BancoSemArquivosDeixados, DiscoCheio) {
  if (RunCmd("unshare -m true 2>/dev/null").Status != 0) GTEST_SKIP() << "no mount namespace of our own (unshare -m)";
  TempDir t;
  ::chmod(t.Path.c_str(), 0755);
  const std::string demo = CopiaDoDemo(t, "origem.sqlite", 1, 300);
  const fs::path cheio = t.Path / "cheio", res = t.Path / "res";
  fs::create_directories(cheio);
  fs::create_directories(res);
  const std::string c = cheio.string();
  struct Caso {
    const char* Nome;
    std::string Args;        // of nrw, the disk's folder as C
    std::string Mensagem;    // a part of stderr
  };
  const std::string imprimir = "print nRptCostCenters --modules " + Quote(ModulesDir()) + " --date 13/12/2026 ";
  const std::vector<Caso> casos = {
      {"banco no disco cheio", imprimir + "--db " + Quote(c + "/demo.sqlite") + " -o " + Quote((res / "x.txt").string()),
       "Não foi possível abrir o banco de dados " + c + "/demo.sqlite: disco cheio"},
      {"texto sobre um arquivo", imprimir + "--db " + Quote(demo) + " -o " + Quote(c + "/velho.txt"),
       "Não foi possível gravar " + c + "/velho.txt: disco cheio."},
      {"texto novo", imprimir + "--db " + Quote(demo) + " -o " + Quote(c + "/novo.txt"),
       "Não foi possível gravar " + c + "/novo.txt: disco cheio."},
      {"PDF", imprimir + "--db " + Quote(demo) + " -o " + Quote(c + "/novo.pdf"),
       "Não foi possível gravar " + c + "/novo.pdf: disco cheio."},
      {"JSON", imprimir + "--db " + Quote(demo) + " -o " + Quote(c + "/novo.json"),
       "Não foi possível gravar " + c + "/novo.json: disco cheio."},
      {"exportação", "print nRptDeletedAccounts --modules " + Quote(ModulesDir()) + " --db " + Quote(demo) + " -o " +
                         Quote((res / "contas.txt").string()) + " --export " + Quote(c + "/contas.csv"),
       "Não foi possível gravar " + c + "/contas.csv: disco cheio."},
      {"banco de demonstração", "demo-db " + Quote(c + "/novo.sqlite") + " --companies 1 --entries 300",
       "Não foi possível criar o banco de demonstração " + c + "/novo.sqlite: disco cheio."},
  };
  // One shell in the namespace: the disk lives as long as it does. Each
  // case's status, stderr and the disk's listing go to the results folder.
  std::string script = "mount -t tmpfs -o size=4m tmpfs " + Quote(c) + " || exit 90\ncp " + Quote(demo) + " " +
                       Quote(c + "/demo.sqlite") + " && echo VELHO > " + Quote(c + "/velho.txt") +
                       " && dd if=/dev/zero of=" + Quote(c + "/enche") + " bs=4096 2>/dev/null\n";
  for (std::size_t i = 0; i < casos.size(); ++i) {
    const std::string n = (res / std::to_string(i)).string();
    script += Nrw() + " " + casos[i].Args + " >/dev/null 2>" + Quote(n + ".err") + "; echo $? >" + Quote(n + ".st") +
              "; ls -A " + Quote(c) + " >" + Quote(n + ".ls") + "; cat " + Quote(c + "/velho.txt") + " >" +
              Quote(n + ".velho") + "\n";
  }
  const CmdResult r = RunCmd("unshare -m bash -c " + Quote(script));
  if (r.Status == 90) GTEST_SKIP() << "no tmpfs mounted in the namespace: " << r.Err;
  ASSERT_EQ(r.Status, 0) << r.Err;
  for (std::size_t i = 0; i < casos.size(); ++i) {
    SCOPED_TRACE(casos[i].Nome);
    const std::string n = (res / std::to_string(i)).string();
    EXPECT_EQ(ReadFile(n + ".st"), "1\n") << ReadFile(n + ".err");
    EXPECT_NE(ReadFile(n + ".err").find(casos[i].Mensagem), std::string::npos) << ReadFile(n + ".err");
    EXPECT_EQ(ReadFile(n + ".err").find("disk I/O error"), std::string::npos) << ReadFile(n + ".err");
    EXPECT_EQ(ReadFile(n + ".ls"), "demo.sqlite\nenche\nvelho.txt\n");
    EXPECT_EQ(ReadFile(n + ".velho"), "VELHO\n");
  }
  // Nor did a print whose other output failed publish its own.
  EXPECT_FALSE(fs::exists(res / "contas.txt"));
  EXPECT_FALSE(fs::exists(res / "x.txt"));
}

// Another program holding the database locked for longer than a print waits
// for it (10 s): the print ends with status 1 saying so in the user's words,
// with what to do, and leaves nothing beside the database.
TEST(BancoSemArquivosDeixados, TravaDeOutroPrograma) {
  TempDir t;
  const std::string db = CopiaDoDemo(t, "demo.sqlite", 1, 300);
  OpenConnection(db)->ExecuteScript("PRAGMA journal_mode = DELETE");
  const std::set<std::string> antes = Arquivos(t.Path);
  TTravaDeOutroProcesso outro(db);
  const CmdResult r = RunCmd(Nrw() + " print nRptCostCenters --modules " + Quote(ModulesDir()) + " --db " + Quote(db) +
                             " --date 13/12/2026 -o " + Quote(t / "saida.txt"));
  outro.Soltar();
  EXPECT_EQ(r.Status, 1) << r.Err;
  EXPECT_EQ(r.Err, "Não foi possível abrir o banco de dados " + db +
                       ": outro programa mantém o banco de dados bloqueado (a espera foi de 10 s): tente de novo "
                       "quando ele o liberar\n");
  EXPECT_EQ(Arquivos(t.Path), antes);
}

// A database named through a symbolic link: SQLite opens the file the link
// points to and keeps its -wal and -shm beside it; a print, read-only or
// writing, leaves nothing beside either.
TEST(BancoSemArquivosDeixados, PorUmaLigacaoSimbolica) {
  TempDir t;
  const fs::path real = t.Path / "dados" / "real.sqlite", ligacao = t.Path / "ligacao.sqlite";
  fs::create_directories(real.parent_path());
  CopyDemoDatabase(real.string());
  fs::create_symlink(real, ligacao);
  for (const char* modulo : {"nRptBalanceSheet -p pDataFinal=31/12/2023",
                             "nRptTrialBalances -p pDataInicial=01/01/2023 -p pDataFinal=31/12/2023"}) {
    const CmdResult r = RunCmd(Nrw() + " print " + modulo + " --db " + Quote(ligacao.string()) +
                               " -p pCodigoEmpresa=1 -o " + Quote((t.Path / "saida.txt").string()));
    EXPECT_EQ(r.Status, 0) << modulo << ": " << r.Err;
    std::set<std::string> arquivos;
    for (const auto& e : fs::recursive_directory_iterator(t.Path)) arquivos.insert(e.path().lexically_relative(t.Path).string());
    EXPECT_EQ(arquivos, (std::set<std::string>{"dados", "dados/real.sqlite", "ligacao.sqlite", "saida.txt"})) << modulo;
  }
  {
    // Through the link, a connection that writes closes as cleanly.
    auto c = OpenConnection(ligacao.string());
    c->ExecuteScript("update EMPRESA set NOMEEMPRESA = NOMEEMPRESA");
  }
  for (const char* sufixo : {"-wal", "-shm", "-journal"}) EXPECT_FALSE(fs::exists(real.string() + sufixo)) << sufixo;
}
