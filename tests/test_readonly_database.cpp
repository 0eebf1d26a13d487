// A print on a database the user may only read: a read-only file, a
// read-only folder (as on a read-only medium), in the WAL and the
// rollback-journal modes, with or without a writer holding the file open,
// with a log left without its index. The print works and leaves no file
// beside the database; a log the user may not read is named. The user is
// "nobody" when the tests run as root (root ignores file permissions).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <vector>

#include "host/data/connection.h"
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
