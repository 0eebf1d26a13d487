// Helpers shared by the tests: paths of the build tree, running nrw, and
// small fixture databases built from the real schema. Declared here and
// compiled once in test_support.cpp: every test source reads this header
// (through the precompiled header too), so it carries only what callers
// need to see.
#pragma once
#include <chrono>
#include <csignal>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

#include "db/demo_generator.h"
#include "host/app/runner.h"
#include "host/data/connection.h"
#include "host/report/definition.h"
#include "host/report/printlog.h"

namespace nrwtest {

// The build tree the running test program belongs to (<build>/bin/nrw_tests),
// read from the program's own path: the sanitizer build links the release
// build's compiled test sources, which name no build tree of their own.
std::string BuildDir();
std::string SourceDir();
std::string Nrw();
std::string ModulesDir();

// Whether this program runs under the address sanitizer (the sanitizer
// build). Asked at run time: the test sources are compiled once, without the
// sanitizers, and linked by both builds, so no compile-time mark tells them
// which one they run in. Time limits widen under it.
bool SanitizedBuild();

// A fresh temporary folder per call, removed by the caller's TempDir object.
struct TempDir {
  std::filesystem::path Path;
  TempDir();
  ~TempDir();
  std::string operator/(const std::string& name) const;
};

// A copy at `path` (a SQLite file) of the demo database with the options `o`.
// ctest runs each test in a process of its own: the database is generated
// once per build of the test program, under the build folder, and each test
// gets a copy of its own to read or change. Generated under a name of its own
// and renamed into place, so that tests starting together never read half a
// file.
void CopyDemoDatabase(const std::string& path, const nrw::TDemoOptions& o = nrw::TDemoOptions());

// Every item of `nrw list`: each module and each other definition beside
// it (the module, the definition's name, "" for the module's own, the name
// a run is known by) with its definition.
struct TDefinicaoDoModulo {
  std::string Modulo, Definicao, Nome;
  nrw::TReportDefinition Def;
};
std::vector<TDefinicaoDoModulo> TodasAsDefinicoes();

// A copy of the demo (`empresas` companies, `lancamentos` entries) named
// `nome` in the folder `t`; its path.
std::string CopiaDoDemo(const TempDir& t, const std::string& nome, int empresas, int lancamentos);

// A copy at `path` of the demo database with the options `o` changed by
// `prepare` (given the path of a copy, it changes that file). Made once per
// build of the test program under the name `name`, like the demo database
// itself: a suite whose tests each run in a process of their own changes it
// once, not once per test, and each test still gets a copy of its own.
void CopyPreparedDemoDatabase(const std::string& path, const std::string& name, const nrw::TDemoOptions& o,
                              const std::function<void(const std::string&)>& prepare);

// A test suite's own copy of a generated demo database of `Companies` and
// `Entries`, made once for the suite: `Dir` holds it, `Db` is its path. `Self`
// gives each suite statics of its own; `Base` is the test class to derive
// from (a parameterised test's too).
template <class Self, int Companies, int Entries, class Base>
class TSuiteComDemo : public Base {
protected:
  static void SetUpTestSuite() {
    Dir = new TempDir();
    Db = *Dir / "demo.sqlite";
    nrw::TDemoOptions o;
    o.Companies = Companies;
    o.Entries = Entries;
    CopyDemoDatabase(Db, o);
  }
  static void TearDownTestSuite() {
    delete Dir;
    Dir = nullptr;
  }
  static inline TempDir* Dir = nullptr;
  static inline std::string Db;
};

struct CmdResult {
  int Status = -1;
  std::string Out;
  std::string Err;
};

// Runs a shell command line; captures stdout and stderr.
CmdResult RunCmd(const std::string& cmdline);

// Waits until the process `pid` has installed its signal handlers (the
// SigCgt mask of /proc/<pid>/status holds `sinal`, SIGINT unless said), so
// that a signal sent afterwards tests how the run stops, not a process still
// loading on a busy machine. False when the process ended first or `limite`
// passed.
bool EsperarTratadoresDeSinal(pid_t pid, std::chrono::milliseconds limite, int sinal = SIGINT);

// `s` quoted for the shell.
std::string Quote(const std::string& s);

std::string ReadFile(const std::string& path);

// Creates a SQLite database with the whole schema (and the triggers that
// keep the stored sums) and no rows.
std::unique_ptr<nrw::TnConnection> CreateSchemaDb(const std::string& path);

// Runs `script` on the SQLite file `path` with its columns' CHECK
// constraints off: a database made otherwise (an older schema, another
// program), holding values the schema refuses, for the tests of how a
// print answers them.
void EscreverSemChecagens(const std::string& path, const std::string& script);

// A copy at `path` of the demo database with the options `o` whose entries
// never come: the table of entries is a view over a statement that never
// ends by itself (it counts without end and yields no row). A print that
// reads the entries cannot end before a stop (a signal, a cancel), so a
// test of the stop does not depend on how fast the machine is.
void CopyDemoDatabaseSemFim(const std::string& path, const nrw::TDemoOptions& o = nrw::TDemoOptions());

// Another program holding the SQLite file `path` locked: a process of its
// own that has begun an exclusive transaction (which, in the rollback-journal
// mode, keeps every reader out) when the constructor returns, and ends it
// at Soltar() or at the destruction. Its descriptors are not inherited by
// the programs a test starts.
class TTravaDeOutroProcesso {
public:
  explicit TTravaDeOutroProcesso(const std::string& path);
  ~TTravaDeOutroProcesso();
  TTravaDeOutroProcesso(const TTravaDeOutroProcesso&) = delete;
  TTravaDeOutroProcesso& operator=(const TTravaDeOutroProcesso&) = delete;
  void Soltar();

private:
  pid_t FPid = -1;
  int FSolta = -1;
};

// Makes the SQLite file `path` a database made before its amounts' decimals
// were checked: every NUMERIC(p,s) column's CHECK bounds the magnitude only,
// so an amount with a third decimal is written as it comes, and the prints
// read such columns through the rounding of SqlValorNaEscala.
void SemChecagemDeEscala(const std::string& path);

using TParams = std::vector<std::pair<std::string, std::string>>;

// A print request for a module on a database, with a fixed emission date so
// that page headers are the same every day.
nrw::TPrintRequest PrintRequest(const std::string& module, const std::string& db, TParams params = {},
                                int cancelAt = 0, const std::string& modulesDir = ModulesDir());

// Prints a module through the host, as nrw print does.
nrw::TPrintResult PrintModule(const std::string& module, const std::string& db, TParams params = {},
                              int cancelAt = 0, const std::string& modulesDir = ModulesDir());

// The printed text of a named object of a section instance ("<absent>" when
// the section has no such object).
std::string Text(const nrw::TPrintSection& s, const std::string& name);

// How many visible objects of a page show a text holding `piece`.
int VisibleTextsHolding(const nrw::TPrintPage& p, const std::string& piece);

// A database for a test suite: the schema and the given scripts, in a
// temporary folder that goes with it.
class FixtureDb {
public:
  explicit FixtureDb(const std::vector<const char*>& scripts);
  nrw::TPrintResult Print(const std::string& module, TParams params, int cancelAt = 0) const;
  TempDir Dir;
  std::string Path;
};

// A PostgreSQL schema of its own for one test on the cluster NRW_TEST_PG names,
// dropped at the end; Uri() opens connections that work inside it.
class PgSchema {
public:
  explicit PgSchema(const std::string& prefix);
  ~PgSchema();
  PgSchema(const PgSchema&) = delete;
  PgSchema& operator=(const PgSchema&) = delete;
  static bool Available();
  const std::string& Uri() const { return FUri; }
  std::string Name;

private:
  std::unique_ptr<nrw::TnConnection> Admin;
  std::string FUri;
};

// Two companies with their head offices: 1 "Alfa Indústria Ltda" (CNPJ, SP)
// and 2 "Beta Comércio S.A." (CPF, AL).
inline const char* const kDuasEmpresas = R"SQL(
insert into EMPRESA (CODIGOEMPRESA, NOMEEMPRESA) values (1, 'Alfa Indústria Ltda');
insert into EMPRESA (CODIGOEMPRESA, NOMEEMPRESA) values (2, 'Beta Comércio S.A.');
insert into ESTAB (CODIGOEMPRESA, CODIGOESTAB, INSCRFEDERAL, TIPOINSCR, SIGLAESTADO, APELIDOESTAB)
  values (1, 1, '11222333000181', 2, 'SP', 'Matriz');
insert into ESTAB (CODIGOEMPRESA, CODIGOESTAB, INSCRFEDERAL, TIPOINSCR, SIGLAESTADO, APELIDOESTAB)
  values (2, 1, '12345678909', 1, 'AL', 'Matriz');
)SQL";

// The printed sections of a run in order, each with its page (the page's
// index in the log) and its objects' texts by name.
struct PrintedSection {
  int Page = 0;
  int Number = 0;
  std::map<std::string, std::string> Texts;
  // The text of a named object, "<absent>" when the section has none.
  std::string operator[](const std::string& name) const {
    auto it = Texts.find(name);
    return it == Texts.end() ? "<absent>" : it->second;
  }
};

std::vector<PrintedSection> PrintedSections(const nrw::TPrintLog& log);

// Pairs of visible objects with non-empty text in one printed section that
// overlap horizontally (left..left + width) while sharing vertical space
// (top..top + height), as "A [l,r) x B [l,r)"; with `gap`, texts closer than
// that many units count as overlapping too (6 keeps one character of the
// text output between them). A report whose columns are laid out right gives
// none, in any renderer.
std::vector<std::string> OverlappingTexts(const nrw::TPrintSection& s, int gap = 0);

// ---- the layout guard -------------------------------------------------------
//
// Where a text lands in each output, as the renderers draw it: every line of a
// visible label or memo (lines split at "\n") is a piece with its span on the
// page (PDF: left edge to left edge + the font's measure, placed by the
// object's alignment; lines one font line apart) and its columns in the text
// output (one column per kTextColumnUnits units, placed as the text renderer
// places it; lines one text row, 14 units, apart).
struct TLayoutPiece {
  const nrw::TPrintObject* Object = nullptr;
  int Line = 0;
  double Top = 0, Bottom = 0;     // page
  double X0 = 0, X1 = 0;          // page
  int RowTop = 0;                 // text output, in units
  int C0 = 0, C1 = 0;             // text output columns [C0, C1)
  std::string Text;
};

// The lines of a text split at "\n" (a "\r" before it dropped).
std::vector<std::string> LayoutLines(const std::string& text);

// Faults of a rich memo's lines: a run past the memo's right edge by the
// font's measure (the PDF) or past its columns (the text output), a line
// below the section's bottom. Each line becomes a piece for the overlap tests.
std::vector<std::string> RichMemoFaults(const nrw::TPrintSection& s, const nrw::TPrintObject& o,
                                        std::vector<TLayoutPiece>& pieces);

// Faults of one printed section: a text that does not fit its box by the
// font's measure (the PDF clips it) or by its characters (the text output
// clips it to the columns its box covers), two texts whose boxes overlap, or
// whose drawn texts overlap in either output or touch in the text output (a
// closing parenthesis beside its amount excepted), a text line below the
// section's bottom in the PDF (it would run into the next section). Each
// fault names the section and objects.
std::vector<std::string> SectionLayoutFaults(const nrw::TPrintSection& s);

// Pages that end on a heading: the last section of a page that shows any
// text (the page footer, section 50, aside) is a heading of the definition
// ("heading": true) while the print goes on over the next page. The last
// page of the log is not tested (a book's end may close on anything).
std::vector<std::string> HeadingAtPageEndFaults(const nrw::TPrintLog& log);

// ---- the sheet's edges and the logo ----------------------------------------
//
// What a printed section puts on paper, in page units (the page's corner at
// 0, 0): each line of a label or memo where its text is drawn (its measure
// placed by the alignment and clipped to the box), each run of a rich memo,
// the box of a shape, image or chart, and the stripe behind the section.
struct TMarcaNaFolha {
  double X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;
  std::string What;
  bool Logo = false;  // an image with a picture
};

std::vector<TMarcaNaFolha> MarcasNaFolha(const nrw::TPrintSection& s, const nrw::TPageSetup& page,
                                         double larguraFolha);

// Whatever prints within 10 mm of an edge of the sheet (a printer's
// unprintable border and more), and any text drawn over the logo, each as
// "page N section S: <object> ...".
std::vector<std::string> BordaELogoFaults(const nrw::TPrintLog& log);

// The first instance of a section's object of that name in a print log
// (nullptr when none printed).
const nrw::TPrintObject* ObjetoDaSecao(const nrw::TPrintLog& log, int secao, const std::string& nome);

// Every fault of a print log, each prefixed with its page; at most `limit`.
std::vector<std::string> LayoutFaults(const nrw::TPrintLog& log, std::size_t limit = 20);

// Visible texts of one printed section that do not fit their object: a line
// (each line of a memo apart) wider than the object in its font, or with more
// characters than the text output gives it (Width / 6 units a character), as
// "Name \"line\"". A section whose texts all fit loses nothing in either
// renderer.
std::vector<std::string> TextsOutsideTheirBox(const nrw::TPrintSection& s);

// `base` with the values of `extra` set over it (added when absent).
TParams MesclarParams(TParams base, const TParams& extra);

// ---- pages that open inside a group ----------------------------------------
//
// A group is the lines a heading opens (a section the definition marks
// "heading": true): an account with its lines and its total, a centre with its
// accounts, a day with its entries, a branch. A page that goes on inside a
// group must say which: it opens with the group's heading again (marked
// "(continuação)"), for every group it goes on inside (a centre and the
// account within it alike).
//
// Read from the print log alone, in order:
// - A page's lines are its printed sections that show some text, the page
//   header (section 1) and footer (section 50) aside. What a page repeats at
//   its top, under the header, before its first heading (the column titles:
//   the same sections with the same texts as at the top of the page before)
//   is part of its head.
// - A heading instance goes on with an open group when its text (the first
//   it shows, the mark "continuação" aside) is that group's, or when it is
//   marked "continuação" (then the innermost open group of its section, else
//   the innermost open group). Any other heading opens a group: it closes the
//   open group of its own section, with every group opened inside that one,
//   and opens inside the groups left open.
// - The sections of a group are learnt from the log: those printed between a
//   heading and the next heading of the same section (a group closed by
//   another of its kind: what follows the last group of a company, a grand
//   total or a closing block, belongs to none of its kind). A group whose
//   kind never closes so has no sections known and is never taken as gone on.
// - A page whose header differs from the page before's in more than its page
//   or folio number (another company, branch or book) opens no group.
// A page after the first of its header opens inside a group when its first
// line (skipping any section that belongs to no open group) is one of the
// group's sections, or it opens with a heading that opens inside the group;
// it is inside that group and the groups around it, and names those its
// opening headings go on with.
struct TPaginaDentroDeGrupo {
  int Pagina = 0;                     // the page's index in the log (from 1)
  std::vector<std::string> Grupos;    // the groups it goes on inside without naming them, outermost first
  std::string Linha;                  // the line that goes on inside them: its texts, " | " between them
};
struct TCensoDeGrupos {
  int Continuadas = 0;                // pages that follow a page of the same header
  std::vector<TPaginaDentroDeGrupo> SemNome;
};
TCensoDeGrupos PaginasDentroDeGrupo(const nrw::TPrintLog& log);

// The census of a print's pages, five properties read from the print log
// alone (each count 0 in a sound print):
// - GruposCortados: groups (a heading and the lines of its kind under it,
//   as PaginasDentroDeGrupo learns them) whose lines run over two pages or
//   more although their height is no more than the fullest page's body;
// - LancamentosCortados: pages that open with a line that goes on an entry
//   begun on the page before: a line of the section that ended that page
//   whose dated column (a column some lines of the section fill with a day,
//   dd/mm/yyyy) is blank;
// - PaginasEmBranco: pages of a print of more than one page that hold
//   nothing under their header but what the pages beside them repeat at
//   their top (column titles);
// - SemNome: pages that open inside a group without naming it (as above);
// - TitulosVazios: headings repeated " (continuação)" with nothing of their
//   own under them (the next line another heading of the same kind, or the
//   page's end).
// Each fault is described in `Faltas` ("page 7: ...").
struct TCensoDePaginas {
  int Continuadas = 0;
  int GruposCortados = 0, LancamentosCortados = 0, PaginasEmBranco = 0, SemNome = 0, TitulosVazios = 0;
  std::vector<std::string> Faltas;
  int Total() const { return GruposCortados + LancamentosCortados + PaginasEmBranco + SemNome + TitulosVazios; }
};
TCensoDePaginas CensoDasPaginas(const nrw::TPrintLog& log);

// The census as messages, one a page ("page 7 opens inside "Data:
// 25/03/2024" without naming it: ..."); none when every such page names its
// groups.
std::vector<std::string> PaginasDentroDeGrupoSemNome(const nrw::TPrintLog& log);

}  // namespace nrwtest
