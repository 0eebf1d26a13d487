// The test helpers declared in test_support.h, compiled once for the whole
// test program.
#include "tests/test_support.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <fstream>
#include <set>
#include <signal.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "host/app/modules.h"
#include "host/core/centavos.h"
#include "host/core/rtl.h"
#include "host/output/chart_output.h"
#include "host/output/fontmetrics.h"

namespace nrwtest {

// mkdtemp writes the unique name over the six X characters, so the template has to be a writable
// local array and not a string literal. Path takes its copy before the array goes out of scope.
TempDir::TempDir() {
  char tmpl[] = "/tmp/nrwtest-XXXXXX";
  Path = mkdtemp(tmpl);
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload reports a failed removal through ec instead of throwing, since an
  // exception leaving a destructor would end the test program. A directory that cannot be removed
  // is left behind silently.
  std::filesystem::remove_all(Path, ec);
}

std::string TempDir::operator/(const std::string& name) const { return (Path / name).string(); }

// The schema is created before the scripts, which run in the order given, so a later script may
// rely on rows of an earlier one. The connection is local and goes away with the constructor;
// Print hands on the path, not the connection.
FixtureDb::FixtureDb(const std::vector<const char*>& scripts) {
  Path = Dir / "fixture.sqlite";
  auto conn = CreateSchemaDb(Path);
  for (const char* s : scripts) conn->ExecuteScript(s);
}

nrw::TPrintResult FixtureDb::Print(const std::string& module, TParams params, int cancelAt) const {
  return PrintModule(module, Path, std::move(params), cancelAt);
}

// Call it only when Available() is true, because the address from the environment is used
// unchecked. The process id and the counter keep names apart between test programs running
// together and between schemas of one program: prefix "rel" in process 4321 gives rel_4321_1, then
// rel_4321_2.
PgSchema::PgSchema(const std::string& prefix) {
  const char* uri = std::getenv("NRW_TEST_PG");
  static std::atomic<int> seq{0};
  Name = prefix + "_" + std::to_string(getpid()) + "_" + std::to_string(++seq);
  Admin = nrw::OpenConnection(uri);
  Admin->Execute("create schema " + Name, nrw::Variant());
  std::string u = uri;
  // The connection address gets an options parameter that sets search_path, so that statements run
  // through FUri find their tables in this schema without naming it. %3D is the escaped equals
  // sign inside the value. The parameter is joined with ? when the address has no query yet, with
  // & otherwise.
  FUri = u + (u.find('?') == std::string::npos ? "?" : "&") + "options=-csearch_path%3D" + Name;
}

PgSchema::~PgSchema() {
  try {
    // The cascade takes along the tables the test created, without which the drop would be
    // refused. A failure is swallowed because this runs in a destructor, possibly while another
    // exception is unwinding.
    Admin->Execute("drop schema " + Name + " cascade", nrw::Variant());
  } catch (...) {
  }
}

bool PgSchema::Available() {
  const char* uri = std::getenv("NRW_TEST_PG");
  // A variable that is set but empty counts as no server.
  return uri && *uri;
}

std::string BuildDir() {
  // The link is read once and two levels are stripped from it: a program at /x/build/bin/tests
  // gives /x/build. The directory therefore follows the running program and not the current
  // directory. bin/nrw and modules are looked up below it.
  static const std::string dir = std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path().string();
  return dir;
}

std::string SourceDir() { return NRW_SOURCE_DIR; }

std::string Nrw() { return BuildDir() + "/bin/nrw"; }

std::string ModulesDir() { return BuildDir() + "/modules"; }

// The sanitizer's runtime, linked into the program by the sanitizer build,
// exports its entry point; a release build has none.
bool SanitizedBuild() {
  // RTLD_DEFAULT searches the program and the libraries loaded with it, so the answer comes from
  // the running process and needs no compile-time flag. The lookup is done once.
  static const bool sanitized = dlsym(RTLD_DEFAULT, "__asan_init") != nullptr;
  return sanitized;
}

// Generates a database once for each combination of companies, entries and seed, then serves
// copies of it. Those three values form the cached file's name; any other option a caller sets is
// not part of the key. The caller gets its own copy and may change it without touching the cached
// one.
void CopyDemoDatabase(const std::string& path, const nrw::TDemoOptions& o) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(BuildDir()) / "test-demo";
  const fs::path cached = dir / ("demo-" + std::to_string(o.Companies) + "-" + std::to_string(o.Entries) + "-" +
                                 std::to_string(o.Seed) + ".sqlite");
  std::error_code ec;
  const auto programa = fs::last_write_time("/proc/self/exe", ec);
  // A cached file older than the test program is generated again, since a rebuilt program may
  // produce other data. If the program's own time cannot be read, ec is set and the cache is not
  // used either.
  if (ec || !fs::exists(cached) || fs::last_write_time(cached) < programa) {
    fs::create_directories(dir);
    // The database is written under a name ending in the process id and then renamed onto the
    // cached name. The rename replaces the file in one step within the directory, so another test
    // process sees either the old file or a complete new one, not one half written.
    const fs::path novo = cached.string() + "." + std::to_string(getpid());
    nrw::GenerateDemoDatabase(novo.string(), o);
    fs::rename(novo, cached);
  }
  fs::copy_file(cached, path, fs::copy_options::overwrite_existing);
}

std::vector<TDefinicaoDoModulo> TodasAsDefinicoes() {
  std::vector<TDefinicaoDoModulo> out;
  for (const nrw::TModuleInfo& m : nrw::FindModules(ModulesDir())) {
    // The list starts with one entry of its own before the named definitions are appended, so a
    // module without named definitions still yields a result. An entry whose name is empty is
    // labelled with the module's name.
    std::vector<std::string> definicoes = {""};
    for (const std::string& d : nrw::DefinicoesDoModulo(m)) definicoes.push_back(d);
    for (const std::string& d : definicoes)
      out.push_back({m.Name, d, d.empty() ? m.Name : d, nrw::TReportDefinition::LoadFromFile(nrw::ArquivoDefinicao(m, d))});
  }
  return out;
}

std::string CopiaDoDemo(const TempDir& t, const std::string& nome, int empresas, int lancamentos) {
  const std::string db = t / nome;
  nrw::TDemoOptions o;
  o.Companies = empresas;
  o.Entries = lancamentos;
  CopyDemoDatabase(db, o);
  return db;
}

// Keeps a second level of cache: the demo database after `prepare` has changed it. The function
// itself is not part of the key, so two different preparations need two different names, or the
// second would be given the first one's file.
void CopyPreparedDemoDatabase(const std::string& path, const std::string& name, const nrw::TDemoOptions& o,
                                     const std::function<void(const std::string&)>& prepare) {
  namespace fs = std::filesystem;
  const fs::path cached = fs::path(BuildDir()) / "test-demo" /
                          ("demo-" + std::to_string(o.Companies) + "-" + std::to_string(o.Entries) + "-" +
                           std::to_string(o.Seed) + "-" + name + ".sqlite");
  std::error_code ec;
  const auto programa = fs::last_write_time("/proc/self/exe", ec);
  if (ec || !fs::exists(cached) || fs::last_write_time(cached) < programa) {
    const fs::path novo = cached.string() + "." + std::to_string(getpid());
    // This call comes first for two reasons: it supplies the data that `prepare` changes, and it
    // creates the cache directory when that does not exist yet. Should `prepare` throw, the rename
    // is not reached and no unfinished file takes the cached name.
    CopyDemoDatabase(novo.string(), o);
    prepare(novo.string());
    fs::rename(novo, cached);
  }
  fs::copy_file(cached, path, fs::copy_options::overwrite_existing);
}

// popen gives a single pipe, used here for standard output; standard error goes to a temporary
// file read after the command ends. The line is run by the shell, so arguments with blanks or
// special characters need Quote, and in a line such as "a | b" the redirection applies to b alone.
CmdResult RunCmd(const std::string& cmdline) {
  TempDir t;
  std::string errFile = t / "stderr";
  std::string full = cmdline + " 2>" + errFile;
  CmdResult r;
  FILE* p = popen(full.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  std::size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.Out.append(buf, n);
  // The output has been read to its end before this wait. Waiting first could hang both sides once
  // the command filled the pipe.
  int st = pclose(p);
  // WEXITSTATUS means something only after a normal exit; other endings give -1. A child killed by
  // a signal under a shell that lives on appears as the shell's own code, such as 137 for signal
  // 9.
  r.Status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  std::ifstream e(errFile);
  std::stringstream ss;
  ss << e.rdbuf();
  r.Err = ss.str();
  return r;
}

// Polls the kernel's status of the process about every 10 ms until it has installed a handler for
// `sinal`. A test that sent the signal earlier would meet the default action. False means that the
// time ran out or the process ended.
bool EsperarTratadoresDeSinal(pid_t pid, std::chrono::milliseconds limite, int sinal) {
  const auto fim = std::chrono::steady_clock::now() + limite;
  const std::string arquivo = "/proc/" + std::to_string(pid) + "/status";
  while (std::chrono::steady_clock::now() < fim) {
    std::ifstream in(arquivo);
    std::string linha;
    while (std::getline(in, linha)) {
      if (linha.rfind("SigCgt:", 0) != 0) continue;
      // The text after the seven characters of "SigCgt:" is a hexadecimal mask in which signal n
      // has bit n - 1. Signal 15 is bit 14, so a mask of 4000 says that it is caught. stoull skips
      // the tab before the digits.
      const unsigned long long mascara = std::stoull(linha.substr(7), nullptr, 16);
      if (mascara & (1ULL << (sinal - 1))) return true;
    }
    int status = 0;
    // A child that has ended is noticed at once instead of after the whole limit. This works only
    // for a child of the caller, and it also collects the child: after a false from here the
    // caller cannot wait for that pid again.
    if (waitpid(pid, &status, WNOHANG) == pid) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// Within single quotes the shell treats every character but the quote itself as plain text. A
// quote is written by closing the string, adding an escaped quote and opening it again: it's
// becomes 'it'\''s'. An empty text becomes '', still an argument of its own.
std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) {
    if (c == '\'') q += "'\\''";
    else q += c;
  }
  return q + "'";
}

// A file that cannot be opened gives an empty string, the same as an empty file; tests that care
// about the difference must check that it exists. Binary mode keeps the bytes as they are.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void EscreverSemChecagens(const std::string& path, const std::string& script) {
  nrw::OpenConnection(path)->ExecuteScript("PRAGMA ignore_check_constraints = ON;\n" + script);
}

void CopyDemoDatabaseSemFim(const std::string& path, const nrw::TDemoOptions& o) {
  // Renaming the table and giving its name to a view makes a statement on LCTOCTB run without end,
  // for tests that need one to interrupt. SQLite keeps the order of a CROSS JOIN, so the counter
  // stays the outer loop; it starts at 1, so N < 0 never holds and no row comes out. Creating the
  // view does not run it, so preparing the file finishes.
  CopyPreparedDemoDatabase(path, "semfim", o, [](const std::string& db) {
    // The view's first loop counts without end; the entries' loop inside
    // it is never reached, whatever the statement asks of them.
    nrw::OpenConnection(db)->ExecuteScript(
        "ALTER TABLE LCTOCTB RENAME TO LCTOCTB_GRAVADO;\n"
        "CREATE VIEW LCTOCTB AS WITH RECURSIVE SEMFIM(N) AS (SELECT 1 UNION ALL SELECT N + 1 FROM SEMFIM) "
        "SELECT L.* FROM SEMFIM CROSS JOIN LCTOCTB_GRAVADO L WHERE SEMFIM.N < 0");
  });
}

// Starts a child that holds an exclusive lock on the database and returns once the lock is in
// place. Two pipes keep them in step: on `pronto` the child says that it has locked, on `solta`
// the parent tells it to let go. A real second process is used because locks between processes are
// what the tests need.
TTravaDeOutroProcesso::TTravaDeOutroProcesso(const std::string& path) {
  int pronto[2], solta[2];
  // O_CLOEXEC keeps the pipe ends out of programs started later by the tests. An inherited copy of
  // the writing end of `solta` would stop the child from seeing that pipe closed.
  if (::pipe2(pronto, O_CLOEXEC) != 0 || ::pipe2(solta, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  FPid = fork();
  if (FPid == 0) {
    ::close(pronto[0]);
    ::close(solta[1]);
    char b = '1';
    {
      // The connection is opened after the fork, in the child, because a SQLite connection must
      // not be carried across one.
      auto c = nrw::OpenConnection(path);
      c->ExecuteScript("BEGIN EXCLUSIVE; UPDATE EMPRESA SET NOMEEMPRESA = NOMEEMPRESA");
      // The byte goes out only after the UPDATE has succeeded, so the parent cannot go on too
      // early. The read then blocks until the parent writes or closes its end; a closed pipe gives
      // 0, which is not an error here and also leads to the rollback.
      if (::write(pronto[1], &b, 1) != 1 || ::read(solta[0], &b, 1) < 0) _exit(1);
      c->Rollback();
    }
    // _exit leaves without running the exit handlers and static destructors the child inherited
    // from the test program, which belong to the parent. The block above has already closed the
    // connection.
    _exit(0);
  }
  ::close(pronto[1]);
  ::close(solta[0]);
  FSolta = solta[1];
  char b = 0;
  // The parent has closed its own copy of the writing end, so a child that dies before locking
  // makes this read return 0 instead of blocking for good. A failed fork is caught by the test of
  // FPid.
  const bool travado = FPid > 0 && ::read(pronto[0], &b, 1) == 1;
  ::close(pronto[0]);
  if (!travado) {
    // A destructor does not run for an object whose constructor throws, so the pipe and the child
    // are released here first.
    Soltar();
    throw std::runtime_error("the other process did not lock " + path);
  }
}

// May be called early by a test and again by the destructor: both members are set to -1 once
// released, and a second call does nothing.
void TTravaDeOutroProcesso::Soltar() {
  if (FSolta >= 0) {
    const char b = '1';
    // Closing the pipe lets the process go too, should the byte not pass.
    [[maybe_unused]] const ssize_t n = ::write(FSolta, &b, 1);
    ::close(FSolta);
    FSolta = -1;
  }
  if (FPid > 0) {
    int st = 0;
    // Waiting for the child to exit means that the lock is gone when this returns. The guard on
    // FPid matters after a failed fork, since waitpid with -1 would wait for any child of the test
    // program.
    waitpid(FPid, &st, 0);
    FPid = -1;
  }
}

TTravaDeOutroProcesso::~TTravaDeOutroProcesso() { Soltar(); }

// Takes the scale check out of the tables' stored CREATE statements, so that a test can store
// amounts with too many decimals. The statements are changed as text in sqlite_master; connections
// opened afterwards parse the changed text.
void SemChecagemDeEscala(const std::string& path) {
  auto conn = nrw::OpenConnection(path);
  auto colunas = conn->Query("select m.name, p.name, p.type from sqlite_master m join pragma_table_info(m.name) p "
                             "where m.type = 'table' and upper(p.type) like 'NUMERIC(%,%)'",
                             nrw::Variant());
  // The updates are gathered here and run after the loop, so the schema is not rewritten while the
  // query over it is still being read.
  std::string script = "PRAGMA writable_schema = ON;\n";
  for (colunas->First(); !colunas->Eof(); colunas->Next()) {
    int p = 0, s = 0;
    // The pattern skips what comes before the parenthesis and reads two numbers: NUMERIC(15,2)
    // gives p = 15 and s = 2. Only s is used afterwards. A type that does not give both numbers is
    // skipped.
    if (std::sscanf(colunas->Fields(2)->AsString().c_str(), "%*[^(](%d,%d)", &p, &s) != 2) continue;
    // The condition is rebuilt with SqlAlemDaEscala for the column and its scale, then replaced by
    // nothing. The replacement acts only where the stored text has exactly these characters,
    // including the leading AND NOT; otherwise the table keeps its statement.
    script += "update sqlite_master set sql = replace(sql, ' AND NOT " +
              nrw::SqlAlemDaEscala(colunas->Fields(1)->AsString(), s) + "', '') where type = 'table' and name = '" +
              colunas->Fields(0)->AsString() + "';\n";
  }
  conn->ExecuteScript(script + "PRAGMA writable_schema = OFF;");
}

std::unique_ptr<nrw::TnConnection> CreateSchemaDb(const std::string& path) {
  auto conn = nrw::OpenConnection(path, true);
  nrw::CreateSchema(*conn);
  return conn;
}

nrw::TPrintRequest PrintRequest(const std::string& module, const std::string& db, TParams params, int cancelAt,
                                const std::string& modulesDir) {
  nrw::TPrintRequest req;
  req.Module = module;
  req.ModulesDir = modulesDir;
  req.Database = db;
  req.Params = std::move(params);
  req.CancelAt = cancelAt;
  // A fixed issue date keeps printed output the same whatever day the tests run.
  req.DataEmissao = "13/12/2026";
  return req;
}

nrw::TPrintResult PrintModule(const std::string& module, const std::string& db, TParams params, int cancelAt,
                              const std::string& modulesDir) {
  return nrw::PrintReport(PrintRequest(module, db, std::move(params), cancelAt, modulesDir));
}

std::string Text(const nrw::TPrintSection& s, const std::string& name) {
  for (const nrw::TPrintObject& o : s.Objects)
    if (o.Name == name) return o.Text;
  // The marker tells a missing object from one that printed an empty text. When several objects
  // share the name, the first one counts, visible or not.
  return "<absent>";
}

int VisibleTextsHolding(const nrw::TPrintPage& p, const std::string& piece) {
  int n = 0;
  // This counts objects, not occurrences: a text holding the piece twice adds one.
  for (const nrw::TPrintSection& s : p.Sections)
    for (const nrw::TPrintObject& o : s.Objects)
      if (o.Visible && o.Text.find(piece) != std::string::npos) ++n;
  return n;
}

// Flattens the log into one entry for each printed section, in print order. Hidden objects are
// included, and when two objects of a section share a name the later text replaces the earlier
// one.
std::vector<PrintedSection> PrintedSections(const nrw::TPrintLog& log) {
  std::vector<PrintedSection> out;
  for (const nrw::TPrintPage& p : log.Pages)
    for (const nrw::TPrintSection& s : p.Sections) {
      PrintedSection l;
      l.Page = p.Index;
      l.Number = s.Number;
      for (const nrw::TPrintObject& o : s.Objects) l.Texts[o.Name] = o.Text;
      out.push_back(std::move(l));
    }
  return out;
}

// Compares the boxes of the visible, non-blank texts pair by pair, without measuring the text
// inside them. `gap` is the horizontal distance demanded between two boxes: [0,60) and [60,120)
// pass with a gap of 0 and are reported with a gap of 6.
std::vector<std::string> OverlappingTexts(const nrw::TPrintSection& s, int gap) {
  std::vector<const nrw::TPrintObject*> t;
  for (const nrw::TPrintObject& o : s.Objects)
    if (o.Visible && !o.Text.empty() && o.Text.find_first_not_of(' ') != std::string::npos) t.push_back(&o);
  auto faixa = [](const nrw::TPrintObject& o) {
    return o.Name + " [" + std::to_string(o.Left) + "," + std::to_string(o.Left + o.Width) + ")";
  };
  std::vector<std::string> out;
  for (std::size_t i = 0; i < t.size(); ++i)
    for (std::size_t j = i + 1; j < t.size(); ++j) {
      const nrw::TPrintObject &a = *t[i], &b = *t[j];
      const bool horizontal = a.Left < b.Left + b.Width + gap && b.Left < a.Left + a.Width + gap;
      // A box without height is taken as 1 high. With a height of 0, two texts at the same Top
      // would fail the vertical test and their overlap would go unseen.
      const int altA = a.Height > 0 ? a.Height : 1, altB = b.Height > 0 ? b.Height : 1;
      const bool vertical = a.Top < b.Top + altB && b.Top < a.Top + altA;
      if (horizontal && vertical) out.push_back(faixa(a) + " x " + faixa(b));
    }
  return out;
}

// Splits at line feeds and drops a carriage return before one. Empty lines are kept, also the
// last: "a\n" gives "a" and "", and an empty text gives one empty line. Callers multiply the index
// by the line height, so a dropped line would move those below it.
std::vector<std::string> LayoutLines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (;;) {
    std::size_t nl = text.find('\n', start);
    std::string l = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    if (!l.empty() && l.back() == '\r') l.pop_back();
    out.push_back(l);
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return out;
}

// Checks the lines of a rich memo, whose runs already carry their positions, and appends a piece
// for each line that has runs. The caller compares these pieces with those of other objects. Run
// positions are relative to the object, pieces to the section.
std::vector<std::string> RichMemoFaults(const nrw::TPrintSection& s, const nrw::TPrintObject& o,
                                               std::vector<TLayoutPiece>& pieces) {
  constexpr int kCol = nrw::kTextColumnUnits;
  std::vector<std::string> out;
  const int left = std::max(0, o.Left) / kCol;
  // The right edge is rounded up to the column it reaches into, the left edge down. With columns
  // of 6 units, Left 10 and Width 45 give left = 1 and clipRight = 60 / 6 = 10, so there is room
  // for 9 characters.
  const int clipRight = (std::max(0, o.Left + o.Width) + kCol - 1) / kCol;
  const int room = std::max(1, clipRight - left);
  for (std::size_t i = 0; i < o.Lines.size(); ++i) {
    const nrw::TPrintLine& line = o.Lines[i];
    TLayoutPiece p;
    p.Object = &o;
    p.Line = int(i);
    p.Top = o.Top + line.Top;
    p.Bottom = p.Top + line.Height;
    p.RowTop = o.Top + line.Top;
    // The extents start inverted, so that the first run sets both ends through min and max. A line
    // without runs would keep these values, which is why it is skipped before it becomes a piece.
    p.X0 = 1e9, p.X1 = -1e9;
    p.C0 = 1 << 30, p.C1 = -(1 << 30);
    for (const nrw::TPrintRun& r : line.Runs) {
      const double w = nrw::MeasureTextWidth(r.Text, r.Font);
      const int len = nrw::Utf8Length(r.Text);
      const std::string what = o.Name + " line " + std::to_string(i) + " \"" + r.Text + "\"";
      // The 0.01 absorbs rounding in the measured widths. A width of 0 sets no limit on the right,
      // in units here and in columns below.
      if (r.X < -0.01 || (o.Width > 0 && r.X + w > o.Width + 0.01))
        out.push_back(what + " spans " + std::to_string(r.X) + ".." + std::to_string(r.X + w) +
                      " units in a box of " + std::to_string(o.Width));
      if (r.Col < 0 || (o.Width > 0 && r.Col + len > room))
        out.push_back(what + " spans columns " + std::to_string(r.Col) + ".." + std::to_string(r.Col + len) +
                      " in a box of " + std::to_string(room) + " columns");
      p.X0 = std::min(p.X0, o.Left + r.X);
      p.X1 = std::max(p.X1, o.Left + r.X + w);
      p.C0 = std::min(p.C0, left + r.Col);
      p.C1 = std::max(p.C1, left + r.Col + len);
      p.Text += r.Text;
    }
    if (line.Runs.empty()) continue;
    if (s.Height > 0 && p.Bottom > s.Height + 0.5)
      out.push_back(o.Name + " line " + std::to_string(i) + " reaches " + std::to_string(int(p.Bottom)) +
                    " below the section's height " + std::to_string(s.Height));
    pieces.push_back(p);
  }
  return out;
}

// Checks a section for both outputs at once: the page, in measured units, and the text output, in
// whole columns and rows. Each line of text is tested against its own box and becomes a piece;
// when all objects are done, the pieces are compared with each other.
std::vector<std::string> SectionLayoutFaults(const nrw::TPrintSection& s) {
  constexpr int kCol = nrw::kTextColumnUnits, kRow = 14;
  std::vector<std::string> out;
  std::vector<TLayoutPiece> pieces;
  const std::string sec = "section " + std::to_string(s.Number) + ": ";
  for (const nrw::TPrintObject& o : s.Objects) {
    // A chart's text table must fit the chart's columns.
    if (o.Visible && o.Kind == "chart" && o.Chart) {
      const int cols = std::max(1, (std::max(0, o.Left + o.Width) - std::max(0, o.Left)) / kCol);
      for (const std::string& l : nrw::LinhasTextoGrafico(*o.Chart, cols))
        if (nrw::Utf8Length(l) > cols)
          out.push_back(sec + o.Name + " \"" + l + "\" has " + std::to_string(nrw::Utf8Length(l)) +
                        " characters in a chart of " + std::to_string(cols) + " columns");
    }
    if (o.Visible && o.Kind == "richmemo") {
      for (const std::string& f : RichMemoFaults(s, o, pieces)) out.push_back(sec + f);
      continue;
    }
    if (!o.Visible || (o.Kind != "label" && o.Kind != "memo")) continue;
    if (o.Text.find_first_not_of(" \n") == std::string::npos) continue;
    const std::vector<std::string> lines = LayoutLines(o.Text);
    const double lh = nrw::FontLineHeight(o.Font);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      std::string l = lines[i];
      // Trailing blanks draw nothing and must not count as width. On a line of blanks alone the
      // search gives npos, which plus 1 is 0, so the whole line is erased and then skipped.
      l.erase(l.find_last_not_of(' ') + 1);
      if (l.empty()) continue;
      const double w = nrw::MeasureTextWidth(l, o.Font);
      const int len = nrw::Utf8Length(l);
      const std::string what = sec + o.Name + " \"" + l + "\"";
      TLayoutPiece p;
      p.Object = &o;
      p.Text = l;
      p.Line = int(i);
      p.Top = o.Top + lh * double(i);
      p.Bottom = p.Top + lh;
      // The text output places lines by rows of fixed height, whatever the font, so this differs
      // from Top whenever the font's line height is not kRow. Top serves the comparison on the
      // page, RowTop the one in the text output.
      p.RowTop = o.Top + int(i) * kRow;
      const int left = std::max(0, o.Left) / kCol, right = std::max(0, o.Left + o.Width) / kCol;
      if (o.Width > 0) {
        if (w > o.Width + 0.01)
          out.push_back(what + " is " + std::to_string(int(std::ceil(w))) + " units wide in a box of " +
                        std::to_string(o.Width));
        // The columns the text renderer keeps: from left / 6 up to the column
        // the right edge reaches into (a left-aligned text), or up to the
        // right edge's column (right-aligned and centred texts start from it).
        const int clipRight = (std::max(0, o.Left + o.Width) + kCol - 1) / kCol;
        // With columns of 6 units, Left 0 and Width 63, a left-aligned text has 11 columns and the
        // others have 10. At least one column is granted even to a narrower box.
        const int room = std::max(1, (o.Alignment == nrw::taLeftJustify ? clipRight : right) - left);
        if (len > room)
          out.push_back(what + " has " + std::to_string(len) + " characters in a box of " + std::to_string(room) +
                        " columns");
        const double x0 = o.Alignment == nrw::taRightJustify ? o.Left + o.Width - w
                          : o.Alignment == nrw::taCenter     ? o.Left + (o.Width - w) / 2
                                                             : o.Left;
        // The extents are clipped to the box. A text that is too wide has been reported above
        // already and should not also count as colliding with neighbours it is cut off from.
        p.X0 = std::max<double>(x0, o.Left);
        p.X1 = std::min<double>(x0 + w, o.Left + o.Width);
        // Columns are counted with the end excluded: a right-aligned text of 5 characters whose
        // box ends at column 20 takes columns 15 to 20. A text longer than its box gives a start
        // before `left`, which the next lines clip.
        const int c0 = o.Alignment == nrw::taRightJustify ? right - len
                       : o.Alignment == nrw::taCenter     ? left + (right - left - len) / 2
                                                          : left;
        p.C0 = std::max(c0, left);
        p.C1 = std::min(c0 + len, std::max(left + 1, clipRight));
      } else {
        // Without a width there is no box to clip to, and the text's own extent is what other
        // texts must keep clear of.
        p.X0 = o.Left;
        p.X1 = o.Left + w;
        p.C0 = left;
        p.C1 = left + len;
      }
      // Half a line of slack is given, because a line's height includes space its letters may not
      // fill. A section of height 0 has no lower limit.
      if (s.Height > 0 && p.Bottom > s.Height + lh / 2)
        out.push_back(what + " reaches " + std::to_string(int(p.Bottom)) + " below the section's height " +
                      std::to_string(s.Height));
      pieces.push_back(p);
    }
  }
  for (const std::string& o : OverlappingTexts(s)) out.push_back(sec + "boxes overlap: " + o);
  for (std::size_t i = 0; i < pieces.size(); ++i)
    for (std::size_t j = i + 1; j < pieces.size(); ++j) {
      const TLayoutPiece &a = pieces[i], &b = pieces[j];
      if (a.Object == b.Object) continue;
      const std::string both = sec + a.Object->Name + " x " + b.Object->Name;
      // The half unit of slack lets one line start where another ends without being reported.
      if (a.Top < b.Bottom - 0.5 && b.Top < a.Bottom - 0.5 && a.X0 < b.X1 && b.X0 < a.X1)
        out.push_back(both + " overlap on the page");
      // The text output keeps at least one blank column between two texts of
      // a row; a parenthesis closing an amount is meant to touch it.
      const bool parentese = a.Text == ")" || b.Text == ")";
      const int folga = parentese ? 0 : 1;
      // Texts whose tops lie at most 7 units apart are taken to share a row. With one blank column
      // demanded, columns 0-10 and 10-15 are reported since 10 < 11, while 0-10 and 11-15 pass.
      if (std::abs(a.RowTop - b.RowTop) <= kRow / 2 && a.C0 < b.C1 + folga && b.C0 < a.C1 + folga)
        out.push_back(both + " touch in the text output (columns " + std::to_string(a.C0) + "-" +
                      std::to_string(a.C1) + ", " + std::to_string(b.C0) + "-" + std::to_string(b.C1) + ")");
    }
  return out;
}

// Looks for a page whose last text is a heading, parted from what it introduces. The last page is
// left out, as nothing follows it. Each page is read from the bottom up, and the first section
// with text decides; section 50 and sections without text do not count.
std::vector<std::string> HeadingAtPageEndFaults(const nrw::TPrintLog& log) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i + 1 < log.Pages.size(); ++i) {
    const nrw::TPrintPage& p = log.Pages[i];
    for (auto s = p.Sections.rbegin(); s != p.Sections.rend(); ++s) {
      if (s->Number == 50) continue;
      const bool texto = std::any_of(s->Objects.begin(), s->Objects.end(), [](const nrw::TPrintObject& o) {
        return o.Visible && o.Text.find_first_not_of(" \n") != std::string::npos;
      });
      if (!texto) continue;
      if (s->Heading) {
        std::string t;
        for (const nrw::TPrintObject& o : s->Objects)
          if (o.Visible && !o.Text.empty()) t += (t.empty() ? "" : " ") + o.Text;
        out.push_back("page " + std::to_string(p.Index) + " ends on the heading of section " +
                      std::to_string(s->Number) + " \"" + t + "\"");
      }
      break;
    }
  }
  return out;
}

// Turns a section's objects into rectangles measured from the sheet's corner, margins included,
// covering what is actually inked rather than the boxes. Hidden objects, negative sizes, blank
// lines and images without bytes leave no mark.
std::vector<TMarcaNaFolha> MarcasNaFolha(const nrw::TPrintSection& s, const nrw::TPageSetup& page,
                                                double larguraFolha) {
  std::vector<TMarcaNaFolha> out;
  const double topo = page.MarginTop + s.Top;
  const std::string sec = "section " + std::to_string(s.Number) + ": ";
  // The two back colours compared here draw no stripe. Any other colour fills the section's full
  // height between the left and right margins.
  if (s.BackColor != 0xFFFFFFFF && s.BackColor != 0xFFFFFF && s.Height > 0)
    out.push_back({double(page.MarginLeft), topo, larguraFolha - page.MarginRight, topo + s.Height,
                   sec + "stripe", false});
  for (const nrw::TPrintObject& o : s.Objects) {
    if (!o.Visible || o.Width < 0 || o.Height < 0) continue;
    const double x = page.MarginLeft + o.Left, y = topo + o.Top;
    if (o.Kind == "label" || o.Kind == "memo") {
      const std::vector<std::string> linhas = LayoutLines(o.Text);
      const double lh = nrw::FontLineHeight(o.Font);
      for (std::size_t i = 0; i < linhas.size(); ++i) {
        std::string l = linhas[i];
        l.erase(l.find_last_not_of(' ') + 1);
        if (l.find_first_not_of(' ') == std::string::npos) continue;
        const double w = nrw::MeasureTextWidth(l, o.Font);
        double x0 = o.Alignment == nrw::taRightJustify ? x + o.Width - w
                    : o.Alignment == nrw::taCenter     ? x + (o.Width - w) / 2
                                                       : x;
        double x1 = x0 + w;
        // Text is cut at its box, so a line too long for it does not count as ink outside.
        if (o.Width > 0) x0 = std::max(x0, x), x1 = std::min(x1, x + o.Width);
        // Leading blanks draw nothing.
        x0 += nrw::MeasureTextWidth(l.substr(0, l.find_first_not_of(' ')), o.Font);
        out.push_back({x0, y + lh * double(i), x1, y + lh * double(i + 1), sec + o.Name + " \"" + l + "\"", false});
      }
    } else if (o.Kind == "richmemo") {
      for (const nrw::TPrintLine& line : o.Lines)
        for (const nrw::TPrintRun& r : line.Runs) {
          if (r.Text.find_first_not_of(' ') == std::string::npos) continue;
          const double w = nrw::MeasureTextWidth(r.Text, r.Font);
          out.push_back({x + r.X, y + line.Top, x + r.X + w, y + line.Top + line.Height, sec + o.Name, false});
        }
    } else if (o.Kind == "shape" || o.Kind == "chart" || (o.Kind == "image" && !o.ImageBytes.empty())) {
      // A shape's line is centred on its outline, so half the pen lies outside the box. The pen
      // counts as at least 1 wide, which adds 0.5 on each side.
      const double pena = o.Kind == "shape" ? std::max(1, o.PenWidth) / 2.0 : 0.0;
      out.push_back({x - pena, y - pena, x + o.Width + pena, y + std::max(o.Height, 0) + pena, sec + o.Name,
                     o.Kind == "image"});
    }
  }
  return out;
}

std::vector<std::string> BordaELogoFaults(const nrw::TPrintLog& log) {
  // Ten millimetres in units of 96 to the inch: 10 / 25.4 * 96 is about 37.8. With the slack, a
  // mark is reported when it lies less than about 37.3 units from an edge.
  constexpr double kBorda = 10.0 / 25.4 * 96.0, kFolga = 0.5;
  nrw::TPageSetup page = log.Page;
  if (page.Landscape && page.Width < page.Height) std::swap(page.Width, page.Height);
  auto mm = [](double u) {
    char b[32];
    std::snprintf(b, sizeof b, "%.1f mm", u * 25.4 / 96.0);
    return std::string(b);
  };
  std::vector<std::string> out;
  for (const nrw::TPrintPage& p : log.Pages) {
    const std::string pag = "page " + std::to_string(p.Index) + " ";
    page = nrw::PapelDaPagina(log, p);  // a page printed inside another report's job has its own
    // Width and Height may be given upright even for a landscape page. They are swapped so that
    // distances to the right and lower edges are measured on the turned sheet: 794 by 1123 becomes
    // 1123 by 794.
    if (page.Landscape && page.Width < page.Height) std::swap(page.Width, page.Height);
    std::vector<TMarcaNaFolha> marcas;
    for (const nrw::TPrintSection& s : p.Sections)
      for (TMarcaNaFolha& m : MarcasNaFolha(s, page, page.Width)) marcas.push_back(std::move(m));
    for (const TMarcaNaFolha& m : marcas) {
      // The smallest of the four distances decides; it is negative for a mark that runs off the
      // sheet.
      const double borda = std::min({m.X0, m.Y0, page.Width - m.X1, page.Height - m.Y1});
      if (borda < kBorda - kFolga) out.push_back(pag + m.What + " prints " + mm(borda) + " from the sheet's edge");
    }
    // Each logo is compared with the other marks of its page. Stripes, other logos and marks at
    // least half the sheet wide are let pass, since a background or a frame may lie around a logo
    // on purpose.
    for (const TMarcaNaFolha& logo : marcas) {
      if (!logo.Logo) continue;
      for (const TMarcaNaFolha& m : marcas)
        if (&m != &logo && !m.Logo && m.What.find("stripe") == std::string::npos && m.X0 < logo.X1 - kFolga &&
            logo.X0 < m.X1 - kFolga && m.Y0 < logo.Y1 - kFolga && logo.Y0 < m.Y1 - kFolga &&
            m.X1 - m.X0 < page.Width / 2)
          out.push_back(pag + m.What + " prints over the logo (" + logo.What + ")");
    }
  }
  return out;
}

// Gives the first match in print order, or null when there is none. The pointer leads into the
// log, so the log must outlive it and stay unchanged meanwhile.
const nrw::TPrintObject* ObjetoDaSecao(const nrw::TPrintLog& log, int secao, const std::string& nome) {
  for (const nrw::TPrintPage& p : log.Pages)
    for (const nrw::TPrintSection& s : p.Sections)
      if (s.Number == secao)
        for (const nrw::TPrintObject& o : s.Objects)
          if (o.Name == nome) return &o;
  return nullptr;
}

// Gathers the faults of sections first, then headings at page ends, then borders and logos, and
// stops at `limit`. A broken report can thus fill the list with section faults before the later
// checks add anything; an empty list means that none of them found a fault.
std::vector<std::string> LayoutFaults(const nrw::TPrintLog& log, std::size_t limit) {
  std::vector<std::string> out;
  for (const nrw::TPrintPage& p : log.Pages)
    for (const nrw::TPrintSection& s : p.Sections)
      for (const std::string& f : SectionLayoutFaults(s)) {
        if (out.size() >= limit) return out;
        out.push_back("page " + std::to_string(p.Index) + " " + f);
      }
  for (const std::string& f : HeadingAtPageEndFaults(log)) {
    if (out.size() >= limit) return out;
    out.push_back(f);
  }
  for (const std::string& f : BordaELogoFaults(log)) {
    if (out.size() >= limit) return out;
    out.push_back(f);
  }
  return out;
}

// Only the boxes' widths are checked here, not collisions. A line must pass both measures, 6 units
// for each character and the width in its font: ten characters need a box of at least 60.
std::vector<std::string> TextsOutsideTheirBox(const nrw::TPrintSection& s) {
  std::vector<std::string> out;
  for (const nrw::TPrintObject& o : s.Objects) {
    if (o.Visible && o.Kind == "richmemo") {
      std::vector<TLayoutPiece> pieces;
      for (const std::string& f : RichMemoFaults(s, o, pieces)) out.push_back(f);
      continue;
    }
    if (!o.Visible || o.Text.empty() || (o.Kind != "label" && o.Kind != "memo")) continue;
    std::stringstream linhas(o.Text);
    for (std::string l; std::getline(linhas, l);)
      if (int(nrw::Utf8Length(l)) * 6 > o.Width || nrw::MeasureTextWidth(l, o.Font) > o.Width + 0.01)
        out.push_back(o.Name + " \"" + l + "\" (" + std::to_string(o.Width) + ")");
  }
  return out;
}

// A name already in `base` keeps its place and takes the new value; a new name goes to the end.
// When `extra` repeats a name, its last value wins, because the first one is found in `base` by
// then.
TParams MesclarParams(TParams base, const TParams& extra) {
  for (const auto& [n, v] : extra) {
    bool achou = false;
    for (auto& [n2, v2] : base)
      if (n2 == n) v2 = v, achou = true;
    if (!achou) base.emplace_back(n, v);
  }
  return base;
}

// ---- pages that open inside a group -----------------------------------------

namespace {

bool MostraTexto(const nrw::TPrintObject& o) {
  return o.Visible && o.Text.find_first_not_of(" \n\r\t") != std::string::npos;
}

// A section that prints no text (a spacer, a rule) is no line of a page.
bool LinhaDaPagina(const nrw::TPrintSection& s) {
  return s.Number != 1 && s.Number != 50 && std::any_of(s.Objects.begin(), s.Objects.end(), MostraTexto);
}

std::string TextosDaSecao(const nrw::TPrintSection& s) {
  std::string t;
  for (const nrw::TPrintObject& o : s.Objects)
    if (MostraTexto(o)) t += (t.empty() ? "" : " | ") + o.Text;
  return t;
}

// A text on one line, for a message.
std::string NumaLinha(std::string t) {
  std::replace(t.begin(), t.end(), '\n', ' ');
  return t;
}

// Where a text is marked as going on from the page before ("(continuação)",
// "Continuação..."), in any case; npos when it is not.
std::size_t MarcaDeContinuacao(const std::string& t) {
  // The three spellings are compared byte for byte, accents included; a mixed spelling or one
  // without accents is not recognised. The result is a byte offset, fit for substr.
  for (const char* m : {"continuação", "Continuação", "CONTINUAÇÃO"}) {
    const std::size_t at = t.find(m);
    if (at != std::string::npos) return at;
  }
  return std::string::npos;
}

bool MarcadaContinuacao(const nrw::TPrintSection& s) {
  return std::any_of(s.Objects.begin(), s.Objects.end(), [](const nrw::TPrintObject& o) {
    return MostraTexto(o) && MarcaDeContinuacao(o.Text) != std::string::npos;
  });
}

// What a heading names: its first text, the continuation mark with what
// leads it ("(", " - ") left out.
std::string TituloDoGrupo(const nrw::TPrintSection& s) {
  for (const nrw::TPrintObject& o : s.Objects) {
    if (!MostraTexto(o)) continue;
    // Without a mark the offset is npos and substr keeps the whole text. "Conta 12 -
    // (continuação)" is cut to "Conta 12 - (" and then trimmed to "Conta 12", so it equals the
    // title of the heading that opened the group. A text that starts with the mark gives an empty
    // title.
    std::string t = o.Text.substr(0, MarcaDeContinuacao(o.Text));
    const std::size_t fim = t.find_last_not_of(" \n\r\t(-");
    t.resize(fim == std::string::npos ? 0 : fim + 1);
    const std::size_t ini = t.find_first_not_of(" \n\r\t");
    return ini == std::string::npos ? std::string() : t.substr(ini);
  }
  return {};
}

// Two digit runs of a page header that differ between two pages of one header:
// the page or folio number (the later one the page's number, or one or two
// past the earlier: a folio of two faces).
bool NumeroDeFolha(const std::string& antes, const std::string& depois, const nrw::TPrintPage& pagina) {
  // At most nine digits are converted, which fits a long on every platform; a longer run would
  // make stol throw. Both arguments must be non-empty runs of digits.
  const long a = std::stol(antes.substr(0, 9)), d = std::stol(depois.substr(0, 9));
  return d == pagina.PageNo || d == pagina.Index || (d > a && d - a <= 2);
}

// Whether two texts differ only in page or folio numbers.
bool SoNumeroDeFolha(const std::string& a, const std::string& b, const nrw::TPrintPage& pagina) {
  // Walks both texts with a cursor each and compares runs of digits as whole numbers, so that
  // "Folha 9" and "Folha 10" stay in step although their lengths differ. Outside the digits every
  // byte must be equal, and both texts must end together.
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    const bool da = std::isdigit(static_cast<unsigned char>(a[i])), db = std::isdigit(static_cast<unsigned char>(b[j]));
    if (da && db) {
      std::size_t fi = i, fj = j;
      while (fi < a.size() && std::isdigit(static_cast<unsigned char>(a[fi]))) ++fi;
      while (fj < b.size() && std::isdigit(static_cast<unsigned char>(b[fj]))) ++fj;
      const std::string na = a.substr(i, fi - i), nb = b.substr(j, fj - j);
      if (na != nb && !NumeroDeFolha(na, nb, pagina)) return false;
      i = fi;
      j = fj;
    } else if (a[i] != b[j]) {
      return false;
    } else {
      ++i;
      ++j;
    }
  }
  return i == a.size() && j == b.size();
}

const nrw::TPrintSection* CabecalhoDaPagina(const nrw::TPrintPage& p) {
  for (const nrw::TPrintSection& s : p.Sections)
    if (s.Number == 1) return &s;
  return nullptr;
}

// Whether `depois` goes on under the header of `antes`: the same company,
// branch and book, only the page or folio number changed.
bool MesmoCabecalho(const nrw::TPrintPage& antes, const nrw::TPrintPage& depois) {
  const nrw::TPrintSection *a = CabecalhoDaPagina(antes), *d = CabecalhoDaPagina(depois);
  // Two pages without a header count as having the same one, so a report that prints none is
  // treated as one continuous run of pages.
  if (!a || !d) return !a && !d;
  if (a->Objects.size() != d->Objects.size()) return false;
  for (std::size_t k = 0; k < a->Objects.size(); ++k) {
    const nrw::TPrintObject &oa = a->Objects[k], &od = d->Objects[k];
    // Objects are paired by position, and one that shows no text compares as empty. An object
    // hidden on one page and blank on the other is therefore no difference.
    const std::string ta = MostraTexto(oa) ? oa.Text : std::string(), td = MostraTexto(od) ? od.Text : std::string();
    if (ta != td && !SoNumeroDeFolha(ta, td, depois)) return false;
  }
  return true;
}

// The kind of a printed section for the census of groups: its number, a
// heading apart from the lines of its own section (a report may print the
// line that opens a group and the lines under it through one section, the
// first logged as a heading).
int Tipo(const nrw::TPrintSection& s) { return s.Heading ? -s.Number : s.Number; }

struct TGrupoAberto {
  // Holds what Tipo gives for the heading, so it is negative: a group opened by a heading of
  // section 12 has -12 here, while lines printed through that section are 12.
  int Secao = 0;
  std::string Titulo;
  std::set<int> Secoes;  // the sections printed inside it so far
  int64_t Altura = 0;    // the height of its heading and of its lines
  int PrimeiraPagina = 0, UltimaPagina = 0;  // the pages its heading and lines are on
};

// The walk of a log's groups, in two passes: the first learns the sections
// each kind of group holds, the second finds the pages that go on inside one.
class TCensoGrupos {
public:
  // Only a reference is kept, so the log must outlive the object.
  explicit TCensoGrupos(const nrw::TPrintLog& log) : FLog(log) {}

  // The first pass fills FSecoesDoGrupo and reports nothing, because a group's contents are known
  // only once a later one of its kind has closed it. The second pass starts again from the first
  // page with that knowledge. Fechados and PaginaMaisCheia have their results only after this has
  // run.
  TCensoDeGrupos Executar() {
    Percorrer(false);
    TCensoDeGrupos censo;
    FCenso = &censo;
    Percorrer(true);
    return censo;
  }

  // The groups closed over the walk (their height and pages), and the
  // fullest page's body.
  const std::vector<TGrupoAberto>& Fechados() const { return FFechados; }
  int64_t PaginaMaisCheia() const { return FMaisCheia; }

private:
  // Whether sections of `secao` were seen inside a group of the heading
  // section `grupo` closed by the next of its kind.
  bool Pertence(int grupo, int secao) const {
    // A kind of group that was not closed by another of its kind taught the first pass nothing, so
    // no section belongs to it.
    auto it = FSecoesDoGrupo.find(grupo);
    return it != FSecoesDoGrupo.end() && it->second.count(secao) > 0;
  }

  // The open group a heading goes on with, or -1 when it opens one.
  int Continua(const nrw::TPrintSection& h) const {
    // An open group with the same title is taken as going on, even without a continuation mark. A
    // marked heading whose title matches none goes to the innermost group of its own kind, or else
    // to the innermost group of all; with no group open that gives -1 as well.
    const std::string titulo = TituloDoGrupo(h);
    for (int g = int(FAbertos.size()) - 1; g >= 0; --g)
      if (FAbertos[std::size_t(g)].Titulo == titulo) return g;
    if (!MarcadaContinuacao(h)) return -1;
    for (int g = int(FAbertos.size()) - 1; g >= 0; --g)
      if (FAbertos[std::size_t(g)].Secao == Tipo(h)) return g;
    return int(FAbertos.size()) - 1;
  }

  // How many of the open groups a new heading opens inside: those under the
  // open group of its own section, else under the innermost one it is known
  // to belong to (while learning, every open group).
  std::size_t AbreDentroDe(int secao, bool aprendido) const {
    // The result is the number of open groups kept; those from that index on are closed by the
    // heading. With groups of kinds -2, -3 and -4 open, a new heading of kind -3 gives 1: it opens
    // inside the first, and the other two end.
    std::size_t n = FAbertos.size();
    for (std::size_t g = FAbertos.size(); g-- > 0;)
      if (FAbertos[g].Secao == secao) {
        n = g;
        break;
      }
    if (aprendido)
      while (n > 0 && FAbertos[n - 1].Secao != secao && !Pertence(FAbertos[n - 1].Secao, secao)) --n;
    return n;
  }

  void Imprimir(const nrw::TPrintSection& s, bool aprendido, int pagina) {
    // A heading that goes on with an open group changes nothing: its height is not counted again
    // and no group is opened or closed.
    if (s.Heading && Continua(s) >= 0) return;
    // A heading counts in the groups it opens inside, a line in those it belongs to.
    const std::size_t n = s.Heading ? AbreDentroDe(Tipo(s), aprendido) : FAbertos.size();
    for (std::size_t g = 0; g < FAbertos.size(); ++g) {
      // In the learning pass it is not yet known what belongs where, so the section is noted in
      // every open group, even in those this heading is about to close. Heights and last pages
      // wait for the second pass, when membership can be tested.
      FAbertos[g].Secoes.insert(Tipo(s));
      if (aprendido && (s.Heading ? g < n : Pertence(FAbertos[g].Secao, Tipo(s)))) {
        FAbertos[g].Altura += s.Height;
        FAbertos[g].UltimaPagina = pagina;
      }
    }
    if (!s.Heading) return;
    // A group closed by the next of its kind: what it held is what its kind holds.
    if (!aprendido && n < FAbertos.size() && FAbertos[n].Secao == Tipo(s)) {
      // Only this ending is learned from. A group ended by an outer heading or a new header may
      // have gathered sections that were printed after it, such as the outer group's totals, and
      // would teach wrong contents.
      std::set<int>& secoes = FSecoesDoGrupo[Tipo(s)];
      secoes.insert(FAbertos[n].Secoes.begin(), FAbertos[n].Secoes.end());
      // The closing heading was noted in the group by the loop above. Left in, it would make this
      // kind of group seem to hold groups of its own kind.
      secoes.erase(Tipo(s));
    }
    // The old groups are closed before the new one is added, so that FAbertos stays ordered from
    // the outermost to the innermost.
    Fechar(n, aprendido);
    FAbertos.push_back({Tipo(s), TituloDoGrupo(s), {}, s.Height, pagina, pagina});
  }

  // Closes the open groups from the n-th on (kept when the walk knows its kinds).
  void Fechar(std::size_t n, bool aprendido) {
    if (aprendido)
      for (std::size_t g = n; g < FAbertos.size(); ++g) FFechados.push_back(FAbertos[g]);
    FAbertos.resize(std::min(n, FAbertos.size()));
  }

  // A page that follows one of its header: the groups it goes on inside
  // that its opening headings do not name.
  void Verificar(const nrw::TPrintPage& p, const std::vector<const nrw::TPrintSection*>& linhas, std::size_t inicio) {
    // Must run before the page's own lines are printed into the walk, as it reads the groups left
    // open by the page before. Repeated headings at the top are collected as named until a new
    // heading or a line shows how deep the page goes on.
    std::set<int> nomeados;
    int dentro = -1;  // the innermost open group the page goes on inside
    const nrw::TPrintSection* linha = nullptr;  // the line that goes on inside it
    for (std::size_t k = inicio; k < linhas.size(); ++k) {
      const nrw::TPrintSection& s = *linhas[k];
      if (s.Heading) {
        const int g = Continua(s);
        if (g >= 0) {
          nomeados.insert(g);
          dentro = std::max(dentro, g);
          continue;
        }
        // A new heading opens inside a number of groups, so the innermost of them has that number
        // minus 1 as its index; -1 means it stands outside all of them. A new heading for an inner
        // group can thus still show that an outer one goes on.
        dentro = std::max(dentro, int(AbreDentroDe(Tipo(s), true)) - 1);
        linha = &s;
        break;
      }
      int g = int(FAbertos.size()) - 1;
      while (g >= 0 && !Pertence(FAbertos[std::size_t(g)].Secao, Tipo(s))) --g;
      if (g < 0) continue;  // belongs to no open group: look at the next line
      dentro = std::max(dentro, g);
      linha = &s;
      break;
    }
    TPaginaDentroDeGrupo falta;
    // With groups 0 and 1 open, a page whose first line belongs to group 1 and whose top repeats
    // only the heading of group 1 is reported with group 0. Groups deeper than the line's own are
    // not demanded.
    for (int g = 0; g <= dentro; ++g)
      if (!nomeados.count(g)) falta.Grupos.push_back(NumaLinha(FAbertos[std::size_t(g)].Titulo));
    if (falta.Grupos.empty()) return;
    falta.Pagina = p.Index;
    if (linha) falta.Linha = NumaLinha(TextosDaSecao(*linha));
    FCenso->SemNome.push_back(std::move(falta));
  }

  void Percorrer(bool aprendido) {
    FAbertos.clear();
    std::vector<const nrw::TPrintSection*> anteriores;
    for (std::size_t i = 0; i < FLog.Pages.size(); ++i) {
      const nrw::TPrintPage& p = FLog.Pages[i];
      std::vector<const nrw::TPrintSection*> linhas;
      for (const nrw::TPrintSection& s : p.Sections)
        if (LinhaDaPagina(s)) linhas.push_back(&s);
      // A change of header, such as to another company or book, ends the groups open so far. The
      // first page also starts afresh.
      const bool segue = i > 0 && MesmoCabecalho(FLog.Pages[i - 1], p);
      std::size_t inicio = 0;
      if (!segue) {
        Fechar(0, aprendido);
      } else {
        // The head of the page: what it repeats of the top of the page before
        // (its page number aside).
        while (inicio < linhas.size() && inicio < anteriores.size() && !linhas[inicio]->Heading &&
               linhas[inicio]->Number == anteriores[inicio]->Number &&
               SoNumeroDeFolha(TextosDaSecao(*anteriores[inicio]), TextosDaSecao(*linhas[inicio]), p))
          ++inicio;
        if (aprendido) {
          ++FCenso->Continuadas;
          // Called before Imprimir handles this page's lines, since those would already open and
          // close groups.
          if (!FAbertos.empty()) Verificar(p, linhas, inicio);
        }
      }
      int64_t corpo = 0;
      for (std::size_t k = inicio; k < linhas.size(); ++k) corpo += linhas[k]->Height;
      // The body leaves out the repeated top lines, so this is the height a page can give to
      // groups. CensoDasPaginas uses it to judge whether a cut group could have fitted on one
      // page.
      FMaisCheia = std::max(FMaisCheia, corpo);
      for (std::size_t k = inicio; k < linhas.size(); ++k) Imprimir(*linhas[k], aprendido, p.Index);
      anteriores = std::move(linhas);
    }
    // Groups still open at the end of the log are closed here; otherwise the second pass would not
    // record their height and pages.
    Fechar(0, aprendido);
  }

  const nrw::TPrintLog& FLog;
  // Ordered from the outermost group to the innermost; an index into it serves as the group's
  // depth.
  std::vector<TGrupoAberto> FAbertos;
  // Maps the Tipo of a group's heading to the Tipos of the sections seen inside such groups.
  // Filled in the first pass and only read in the second.
  std::map<int, std::set<int>> FSecoesDoGrupo;
  TCensoDeGrupos* FCenso = nullptr;
  std::vector<TGrupoAberto> FFechados;
  int64_t FMaisCheia = 0;
};

// A day as the books print it: dd/mm/yyyy.
bool EDia(const std::string& t) {
  // Only the shape is checked: after leading blanks, ten characters with slashes at places 2 and 5
  // and digits elsewhere. "05/03/2026 saldo" passes because the rest is ignored, and so would
  // 99/99/9999.
  const std::size_t i = t.find_first_not_of(' ');
  if (i == std::string::npos || t.size() < i + 10) return false;
  for (std::size_t k = 0; k < 10; ++k) {
    const char c = t[i + k];
    if (k == 2 || k == 5 ? c != '/' : !std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

// The lines of a page: its printed sections that show text, header and footer aside.
std::vector<const nrw::TPrintSection*> LinhasDe(const nrw::TPrintPage& p) {
  std::vector<const nrw::TPrintSection*> out;
  for (const nrw::TPrintSection& s : p.Sections)
    if (LinhaDaPagina(s)) out.push_back(&s);
  return out;
}

// How many of a page's first lines repeat the first lines of another page
// (column titles): the same sections with the same texts, page numbers aside.
std::size_t Repetidas(const std::vector<const nrw::TPrintSection*>& a, const std::vector<const nrw::TPrintSection*>& b,
                      const nrw::TPrintPage& p) {
  std::size_t n = 0;
  while (n < a.size() && n < b.size() && !a[n]->Heading && a[n]->Number == b[n]->Number &&
         SoNumeroDeFolha(TextosDaSecao(*b[n]), TextosDaSecao(*a[n]), p))
    ++n;
  return n;
}

}  // namespace

// Counts four kinds of bad page breaks besides the groups not named, and adds a message to Faltas
// for each case, so that a test can compare the counts and show where they come from.
TCensoDePaginas CensoDasPaginas(const nrw::TPrintLog& log) {
  TCensoDePaginas c;
  {
    TCensoGrupos grupos(log);
    const TCensoDeGrupos g = grupos.Executar();
    c.Continuadas = g.Continuadas;
    c.SemNome = int(g.SemNome.size());
    for (const TPaginaDentroDeGrupo& p : g.SemNome)
      c.Faltas.push_back("page " + std::to_string(p.Pagina) + ": opens inside \"" +
                         (p.Grupos.empty() ? std::string() : p.Grupos.back()) + "\" without naming it");
    // A group higher than the fullest page had to be cut and is not counted. One of 300 on pages 4
    // to 5 is counted when the fullest page holds 700, since a break before it would have kept it
    // whole.
    for (const TGrupoAberto& f : grupos.Fechados())
      if (f.UltimaPagina > f.PrimeiraPagina && f.Altura <= grupos.PaginaMaisCheia()) {
        ++c.GruposCortados;
        c.Faltas.push_back("page " + std::to_string(f.PrimeiraPagina) + ": group \"" + NumaLinha(f.Titulo) +
                           "\" (" + std::to_string(f.Altura) + " high, the fullest page " +
                           std::to_string(grupos.PaginaMaisCheia()) + ") cut over pages " +
                           std::to_string(f.PrimeiraPagina) + " to " + std::to_string(f.UltimaPagina));
      }
  }
  // Each section's dated column: an object some of its instances fill with a day.
  std::map<int, std::set<std::size_t>> datadas;
  // The column is remembered by its position in the section, not by its text, so it can also be
  // found in an instance that leaves it empty. The whole log is read first, because the instance
  // with the day may come later.
  for (const nrw::TPrintPage& p : log.Pages)
    for (const nrw::TPrintSection& s : p.Sections)
      if (!s.Heading)
        for (std::size_t k = 0; k < s.Objects.size(); ++k)
          if (MostraTexto(s.Objects[k]) && EDia(s.Objects[k].Text)) datadas[s.Number].insert(k);
  std::vector<std::vector<const nrw::TPrintSection*>> linhas;
  // The lines of all pages are gathered beforehand, as the loop below looks at the page before and
  // the page after.
  for (const nrw::TPrintPage& p : log.Pages) linhas.push_back(LinhasDe(p));
  for (std::size_t i = 0; i < log.Pages.size(); ++i) {
    const nrw::TPrintPage& p = log.Pages[i];
    const std::vector<const nrw::TPrintSection*>& l = linhas[i];
    // The head: what the page before or after of the same header repeats at its top.
    std::size_t cabeca = 0;
    // The longer of the two matches is taken as the head. The first page has no page before it, so
    // only the next one can show which of its lines are column titles.
    if (i > 0 && MesmoCabecalho(log.Pages[i - 1], p)) cabeca = std::max(cabeca, Repetidas(l, linhas[i - 1], p));
    if (i + 1 < log.Pages.size() && MesmoCabecalho(p, log.Pages[i + 1]))
      cabeca = std::max(cabeca, Repetidas(l, linhas[i + 1], log.Pages[i + 1]));
    // A chart or a picture is something on the page too.
    const bool figura = std::any_of(p.Sections.begin(), p.Sections.end(), [](const nrw::TPrintSection& s) {
      return s.Number != 1 && s.Number != 50 && std::any_of(s.Objects.begin(), s.Objects.end(), [](const nrw::TPrintObject& o) {
               return o.Visible && (o.Chart || o.Kind == "chart" || o.Kind == "image");
             });
    });
    // A report of a single page is not counted, having no other page to compare with. A page
    // without any lines is counted too, as 0 equals 0, unless it shows a figure.
    if (log.Pages.size() > 1 && cabeca == l.size() && !figura) {
      ++c.PaginasEmBranco;
      c.Faltas.push_back("page " + std::to_string(p.Index) + ": nothing under its header and column titles");
    }
    // The first line under the head and the repeated headings.
    std::size_t k = cabeca;
    while (k < l.size() && l[k]->Heading && MarcadaContinuacao(*l[k])) ++k;
    if (i > 0 && k < l.size() && !linhas[i - 1].empty() && MesmoCabecalho(log.Pages[i - 1], p)) {
      const nrw::TPrintSection& primeira = *l[k];
      const nrw::TPrintSection& ultima = *linhas[i - 1].back();
      auto it = datadas.find(primeira.Number);
      // An entry may take several lines with the day on the first only. A page that opens with a
      // line of the same section as the last line before it, and whose date column is empty, goes
      // on inside such an entry. Sections that never showed a day are left out.
      if (!primeira.Heading && primeira.Number == ultima.Number && it != datadas.end()) {
        bool semDia = true;
        // One filled date column is enough for the line to count as the start of an entry. The
        // size check is needed because instances of a section may have fewer objects.
        for (std::size_t o : it->second)
          if (o < primeira.Objects.size() && MostraTexto(primeira.Objects[o])) semDia = false;
        if (semDia) {
          ++c.LancamentosCortados;
          c.Faltas.push_back("page " + std::to_string(p.Index) + ": opens inside an entry: \"" +
                             NumaLinha(TextosDaSecao(primeira)) + "\"");
        }
      }
    }
    // Repeated headings with nothing of their own under them.
    for (std::size_t j = cabeca; j < l.size(); ++j) {
      if (!l[j]->Heading || !MarcadaContinuacao(*l[j])) continue;
      std::size_t prox = j + 1;
      // The headings of the groups open inside it, repeated after it, come
      // first (of its own section too: the levels of one kind of group).
      while (prox < l.size() && l[prox]->Heading && MarcadaContinuacao(*l[prox])) ++prox;
      // A repeated heading is empty when the page ends after it or when the next heading comes
      // from its own section, that is, another group of its kind. A new heading of a different
      // section counts as content, being a group inside it.
      if (prox == l.size() || (l[prox]->Heading && l[prox]->Number == l[j]->Number)) {
        ++c.TitulosVazios;
        c.Faltas.push_back("page " + std::to_string(p.Index) + ": \"" + NumaLinha(TextosDaSecao(*l[j])) +
                           "\" with nothing under it");
      }
    }
  }
  return c;
}

TCensoDeGrupos PaginasDentroDeGrupo(const nrw::TPrintLog& log) { return TCensoGrupos(log).Executar(); }

std::vector<std::string> PaginasDentroDeGrupoSemNome(const nrw::TPrintLog& log) {
  std::vector<std::string> out;
  for (const TPaginaDentroDeGrupo& p : PaginasDentroDeGrupo(log).SemNome) {
    // The names are listed from the outermost group to the innermost, each in quotes and parted by
    // commas.
    std::string grupos;
    for (const std::string& g : p.Grupos) grupos += (grupos.empty() ? "\"" : ", \"") + g + "\"";
    out.push_back("page " + std::to_string(p.Pagina) + " opens inside " + grupos + " without naming it: \"" + p.Linha +
                  "\"");
  }
  return out;
}

}  // namespace nrwtest
