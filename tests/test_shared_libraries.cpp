// What the host library and the modules ask of the C++ run time when they
// are loaded.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "test_support.h"

using namespace nrwtest;
namespace fs = std::filesystem;

// A thread-local object with a destructor registers it with
// __cxa_thread_atexit; at the exit of a thread or of the process the leak
// checker's tracer faulted on such objects (a run that had passed ended on
// signal 11). Neither the host nor any module may hold one: a library that
// does imports the routine.
TEST(SharedLibraries, NoThreadLocalObjectWithADestructor) {
  std::vector<fs::path> libs{fs::path(BuildDir()) / "lib" / "libnrwhost.so"};
  for (const auto& e : fs::directory_iterator(ModulesDir()))
    if (e.path().extension() == ".so") libs.push_back(e.path());
  ASSERT_GT(libs.size(), 10u);
  std::string cmd = "nm -D --undefined-only -A";
  for (const fs::path& lib : libs) {
    ASSERT_TRUE(fs::exists(lib)) << lib;
    cmd += " " + Quote(lib.string());
  }
  // One line per undefined symbol, prefixed with its library.
  const CmdResult r = RunCmd(cmd);
  ASSERT_EQ(r.Status, 0) << r.Err;
  ASSERT_NE(r.Out.find("libnrwhost.so:"), std::string::npos);
  std::istringstream linhas(r.Out);
  for (std::string l; std::getline(linhas, l);)
    EXPECT_EQ(l.find("__cxa_thread_atexit"), std::string::npos)
        << l.substr(0, l.find(':')) << " holds a thread-local object with a destructor";
}

namespace {

// A small demo database in the folder, and prints of the cost-centre
// tracking from it with the dynamic loader's trace (LD_DEBUG=files) on
// stderr: which libraries the print mapped.
struct TPrintsTraced {
  TempDir Dir;
  std::string Sqlite = Dir / "demo.sqlite";
  nrw::TDemoOptions Options;

  TPrintsTraced() {
    Options.Companies = 1;
    Options.Entries = 600;
    CopyDemoDatabase(Sqlite, Options);
  }
  CmdResult Print(const std::string& db, const std::string& saida, const std::string& extra = "") const {
    return RunCmd("LD_DEBUG=files " + Quote(Nrw()) + " print nRptCostCenterTrackingByAccount --modules " +
                  Quote(ModulesDir()) + " --db " + Quote(db) +
                  " -p pCodigoEmpresa=1 -p pDataInicial=01/01/2024 -p pDataFinal=31/12/2024 --date 01/01/2025" +
                  extra + " -o " + Quote(saida));
  }
};

}  // namespace

// The PostgreSQL access (libnrwpg.so and libpq with the TLS, Kerberos and
// LDAP libraries it pulls in) is loaded only when a postgresql:// database
// is opened: a print from an SQLite file maps none of it, which is most of
// a short print's start-up. A print from PostgreSQL loads it and prints
// what the same data prints from SQLite.
TEST(SharedLibraries, PostgreSqlAccessLoadedOnlyForAPostgreSqlDatabase) {
  const TPrintsTraced prints;
  const TempDir& dir = prints.Dir;
  auto imprimir = [&](const std::string& db, const std::string& saida) { return prints.Print(db, saida); };
  const CmdResult s = imprimir(prints.Sqlite, dir / "sqlite.txt");
  ASSERT_EQ(s.Status, 0) << s.Err.substr(s.Err.size() > 2000 ? s.Err.size() - 2000 : 0);
  ASSERT_NE(s.Err.find("libnrwhost.so"), std::string::npos) << "the loader's trace is missing";
  EXPECT_EQ(s.Err.find("libpq.so"), std::string::npos);
  EXPECT_EQ(s.Err.find("libnrwpg.so"), std::string::npos);
  const std::string texto = ReadFile(dir / "sqlite.txt");
  ASSERT_NE(texto.find("Centro de Custo: "), std::string::npos);

  if (!PgSchema::Available()) GTEST_SKIP() << "NRW_TEST_PG not set";
  PgSchema pg("nrwcarga");
  nrw::GenerateDemoDatabase(pg.Uri(), prints.Options);
  const CmdResult p = imprimir(pg.Uri(), dir / "pg.txt");
  ASSERT_EQ(p.Status, 0) << p.Err.substr(p.Err.size() > 2000 ? p.Err.size() - 2000 : 0);
  EXPECT_NE(p.Err.find("libnrwpg.so"), std::string::npos);
  EXPECT_NE(p.Err.find("libpq.so"), std::string::npos);
  EXPECT_EQ(ReadFile(dir / "pg.txt"), texto);
}

// The drawing (libnrwdraw.so with cairo and the libraries it pulls in:
// pixman, fontconfig, X11, ...) is loaded only when a PDF is asked for: a
// text or JSON print measures its texts with FreeType alone and maps none
// of it. The PDF of the same run loads it and still prints the report.
TEST(SharedLibraries, DrawingLoadedOnlyForAPdf) {
  const TPrintsTraced prints;
  const TempDir& dir = prints.Dir;
  auto imprimir = [&](const std::string& formato, const std::string& saida) {
    return prints.Print(prints.Sqlite, saida, " --format " + formato);
  };
  for (const char* formato : {"text", "json"}) {
    SCOPED_TRACE(formato);
    const CmdResult r = imprimir(formato, dir / (std::string("saida.") + formato));
    ASSERT_EQ(r.Status, 0) << r.Err.substr(r.Err.size() > 2000 ? r.Err.size() - 2000 : 0);
    ASSERT_NE(r.Err.find("libnrwhost.so"), std::string::npos) << "the loader's trace is missing";
    for (const char* lib : {"libnrwdraw.so", "libcairo.so", "libpixman", "libfontconfig", "libX11", "libxcb"})
      EXPECT_EQ(r.Err.find(lib), std::string::npos) << lib;
    EXPECT_NE(ReadFile(dir / (std::string("saida.") + formato)).find("Centro de Custo: "), std::string::npos);
  }
  const CmdResult p = imprimir("pdf", dir / "saida.pdf");
  ASSERT_EQ(p.Status, 0) << p.Err.substr(p.Err.size() > 2000 ? p.Err.size() - 2000 : 0);
  EXPECT_NE(p.Err.find("libnrwdraw.so"), std::string::npos);
  EXPECT_NE(p.Err.find("libcairo.so"), std::string::npos);
  const std::string pdf = ReadFile(dir / "saida.pdf");
  ASSERT_EQ(pdf.compare(0, 5, "%PDF-"), 0);
  if (RunCmd("command -v pdftotext").Status != 0) GTEST_SKIP() << "poppler-utils missing";
  const std::string texto = RunCmd("pdftotext -enc UTF-8 " + Quote(dir / "saida.pdf") + " -").Out;
  EXPECT_NE(texto.find("Centro de Custo: "), std::string::npos) << texto.substr(0, 2000);
}
