// A print on a database the user may only read: a read-only file, a
// read-only folder (as on a read-only medium), in the WAL and the
// rollback-journal modes, with or without a writer holding the file open.
// The print works and leaves no file beside the database. The user is
// "nobody" when the tests run as root (root ignores file permissions).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>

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
  ::chmod(db.c_str(), caso.ArquivoSomenteLeitura ? 0444 : 0666);
  for (const char* sufixo : {"-wal", "-shm"})
    if (fs::exists(db + sufixo)) ::chmod((db + sufixo).c_str(), caso.ArquivoSomenteLeitura ? 0444 : 0666);
  ::chmod(pasta.c_str(), caso.PastaSomenteLeitura ? 0555 : 0777);
  const std::set<std::string> antes = Arquivos(pasta);

  const std::string usuario = root ? "runuser -u nobody -- " : "";
  const CmdResult r = RunCmd("cd / && " + usuario + Nrw() + " print nRptCostCenters --modules " + Quote(ModulesDir()) +
                             " --db " + Quote(db) + " --date 13/12/2026 -p pCodigoEmpresa=1");
  ::chmod(pasta.c_str(), 0755);
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_NE(r.Out.find(esperado), std::string::npos) << r.Out.substr(0, 2000);
  EXPECT_EQ(Arquivos(pasta), antes);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, BancoSomenteLeitura,
    ::testing::Values(Caso{"WalPastaSomenteLeitura", "WAL", true, true, false},
                      Caso{"WalArquivoSomenteLeitura", "WAL", false, true, false},
                      Caso{"WalGravavel", "WAL", false, false, false},
                      Caso{"WalComEscritorPastaSomenteLeitura", "WAL", true, true, true},
                      Caso{"WalComEscritorGravavel", "WAL", false, false, true},
                      Caso{"DeletePastaSomenteLeitura", "DELETE", true, true, false},
                      Caso{"DeleteGravavel", "DELETE", false, false, false}),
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
