// Printing a module end to end, as the host application does: find and load
// the module, build the report from its definition, fill the parameters
// (defaults, then the caller's), open the main query, call Imprimir with the
// report's handle, close the last page and hand back the print log.
#pragma once
#include <functional>
#include <ostream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/core/dataset.h"
#include "host/data/connection.h"
#include "host/report/printlog.h"
#include "host/report/report.h"

namespace nrw {

class TFormSession;  // host/app/formsession.h

struct TPrintRequest {
  std::string Module;
  std::string Definition;                               // "" = the module's own; else a definition beside it
  std::string ModulesDir;                               // "" = the default search path
  std::string Database;                                 // SQLite file or postgresql:// URI
  std::vector<std::pair<std::string, std::string>> Params;
  int CancelAt = 0;                                     // the K-th progress call answers cancel (0 = never)
  std::function<bool(int, int)> Progress;               // interactive progress; True = cancel
  // The fraction of the whole run done, 0 to 1, at each progress report
  // (TProgressoDaExecucao over the module's reports): what a progress bar
  // shows. True = cancel.
  std::function<bool(double)> ProgressoDaExecucao;
  std::function<void(const std::string&)> ProgressText; // what the run is doing, for the progress display
  std::string DataEmissao;                              // fixed emission date for the header ("" = today)
  int Usuario = 1;                                      // logged-on user
  std::string EmpresaAtiva;                             // "gCodigoEmpresaAtiva" ("" = none)
  // Values of the application's value list set for the run ("pTermoNumeroFolha",
  // "gFiltroLctoCtbDataInicial", ...), after EmpresaAtiva and DataEmissao.
  std::vector<std::pair<std::string, std::string>> Globals;
  // Printing from an open parameter form: the run uses the form's module,
  // values, connection and globals (Module, ModulesDir, Database, Usuario,
  // EmpresaAtiva and DataEmissao are not read; Params are applied on top of
  // the form's values) and runs ImprimirInterno on the form's own report
  // object, so that what the object kept while the form was open reaches
  // the run. A blank required field that is enabled stops the print.
  TFormSession* Form = nullptr;
  // Streaming output: when set, the run calls Sink->Begin before the module
  // starts, hands every page to it as soon as the page can no longer change
  // (dropping it from the log) and calls Sink->End with the finished log, so
  // a long book is never held whole; the result's Log then holds no pages.
  // A run that fails raises without calling End. Null (the default) keeps
  // every page in the result's Log.
  TPrintSink* Sink = nullptr;
  // Checks every declared parameter's value against its kind, options and
  // range before the module runs (host/report/paramcheck.h), as a parameter
  // form does: nrw, the form of the command line, sets it. Off, values reach
  // the module as given and its own conversions decide.
  bool VerificarValores = false;
  // The export table: off, the module is told it is not wanted
  // (TnrwReport::ExportRequested) and may leave it empty. With ExportStream
  // set, the table is written there as CSV (the bytes of WriteCSV) while the
  // module fills it, a block of rows at a time, and the result's Export is
  // the emptied table.
  bool Exportar = true;
  std::ostream* ExportStream = nullptr;
};

struct TPrintResult {
  TPrintLog Log;                                        // without pages when the request had a Sink
  std::unique_ptr<TnClientDataSet> Export;              // the main query / export table after the run
  int ProgressCalls = 0;
};

// The line of a terminal progress display for `atual` steps of `total`:
// a bar of `largura` characters with "atual/total" beside it. A count past
// its total shows a full bar (the bar never overflows its width), a negative
// one an empty bar; a total of 0 (or less) shows the bare count, as a run
// that does not know its length reports.
std::string LinhaDeProgresso(int atual, int total, int largura = 30);

// The terminal line for a whole run's progress: a bar of `largura`
// characters and the percentage ("[#######          ]  25%").
std::string LinhaDaExecucao(double fracao, int largura = 30);

// The progress of a whole run, from the steps a module reports. A module
// that counted its whole work before starting reports (atual, total) of the
// run (`daExecucao`): the bar is that fraction, and from then on the other
// reports of the run (its providers' steps) leave it. Otherwise a module
// reports (atual, total) per stage (a block of rows, a branch, a company),
// each stage starting again from its beginning, and the share of each is a
// guess: stages are numbered as they come (a new total, or a count that
// goes back); the first covers three quarters of the bar and each later
// one half of what is left. Either way the bar only ever advances over the
// run and is full only when it ends (Concluir).
class TProgressoDaExecucao {
public:
  // Takes a report; the fraction of the whole run done, 0 to 1.
  double Registrar(int atual, int total, bool daExecucao = false);
  // The run ended: the bar is full.
  void Concluir() { FFeito = 1.0; }
  double Fracao() const { return FFeito; }
  int Etapa() const { return FEtapa; }

private:
  int FEtapa = 0;            // stages started (0: none yet)
  int FAtual = 0, FTotal = 0;
  double FInicio = 0.0;      // where the current stage starts on the bar
  double FFeito = 0.0;
  bool FDaExecucao = false;  // the module reports over the whole run
};

// Raises Exception with the module's or the host's message on failure.
// Without a form the module prints through its Imprimir on a fresh report object.
TPrintResult PrintReport(const TPrintRequest& req);
// The modules folder of the print running now ("" the default search path),
// where the report data modules a run creates by name find their module.
const std::string& PastaModulosDaExecucao();

// Opens the run's database: an SQLite file must exist and be an SQLite
// database (a missing, empty or foreign file is refused with one message
// rather than created or read as empty); a PostgreSQL URI must reach its
// server. The database is opened read-only: a print never writes to it,
// but for a report whose definition says it repairs stored data
// (`escreve`), whose changes go through TnConnection::ExecuteIsolated.
// Raises Exception naming the target (its password masked).
std::unique_ptr<TnConnection> AbrirBancoDoRelatorio(const std::string& target, bool escreve = false);

// Builds a report object from a module's definition with its default parameters.
// `definition` names another definition of the module (ArquivoDefinicao).
std::unique_ptr<TnrwReport> CreateReportForModule(const std::string& module, const std::string& modulesDir = "",
                                                  const std::string& definition = "");
// The module's version text (from a report object made through ClassDll).
std::string ModuleVersion(const std::string& module, const std::string& modulesDir = "");

// Whether a run of the definition fills an export table (`--export`): the
// reports with a main query (the books build theirs over it).
bool TemTabelaDeExportacao(const TReportDefinition& def);

// Binds the report's parameters to the main query's markers by name, typed by
// each parameter's kind (int, float, date, text). Raises for a marker that is
// not a parameter.
Variant MainQueryValues(TnrwReport& report, const std::string& sql);

}  // namespace nrw
