// A parameter form held open by the host: the module's report object made
// through ClassDll, the form with one editor per declared parameter, and the
// application's globals (connection, user, active company) while it is open.
//
// Building the form calls AntesConfigurar with the form's parameter panel,
// creates the editors, then calls DepoisConfigurar with the same panel (the
// module reaches the form with GetParentForm). The user's actions on the
// form drive DoParamEnter, DoParamChange and DoParamExit with the editor as
// the sender and the parameter item as the argument. Changes that the
// module's own reactions make to other editors do not fire DoParamChange
// again, so a reaction can never recurse into itself.
//
// The report object lives as long as the session, so whatever it keeps
// between calls (the book-and-folio configuration) is there when the user
// prints from the form: printing from the session runs ImprimirInterno on
// that same object, pointed for the run at a fresh report made from the
// form's values (PrintReport with TPrintRequest::Form).
//
// The application's globals are process-wide: keep one session open at a time.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "host/app/runner.h"
#include "host/data/connection.h"
#include "host/report/basedll.h"
#include "host/report/definition.h"
#include "host/report/form.h"

namespace nrw {

struct TFormOptions {
  std::string Module;
  std::string ModulesDir;      // "" = the default search path
  std::string Database;        // SQLite file or postgresql:// URI; "" = none
  std::string EmpresaAtiva;    // "gCodigoEmpresaAtiva" ("" = none)
  std::string DataEmissao;     // fixed emission date for printed headers ("" = today)
  int Usuario = 1;
};

// An editor as the user sees it.
struct TEditorState {
  std::string Name;
  std::string Label;
  std::string Text;
  bool Enabled = true;
  bool Required = false;
};

// What a book-and-folio dialog showed and how it was closed.
struct TDialogRecord {
  bool Filtros = false;                        // opened with filters (rows from the database)
  std::string CodigoEmpresa, CodigoEstab;      // the filters given
  std::unique_ptr<TnClientDataSet> Mostradas;  // the rows as the dialog opened
  std::unique_ptr<TnClientDataSet> Finais;     // the rows as the dialog closed
  int Editadas = 0;                            // rows the user edited
  int Resultado = mrNone;
};

class TFormSession {
public:
  // Loads the module by name and builds its form.
  explicit TFormSession(const TFormOptions& options);
  // Builds the form of a report class already at hand with its definition.
  TFormSession(const TnrwBaseDllClass* cls, TReportDefinition def, const TFormOptions& options);
  ~TFormSession();
  TFormSession(const TFormSession&) = delete;
  TFormSession& operator=(const TFormSession&) = delete;

  const std::string& ModuleName() const { return FModule; }
  const TReportDefinition& Definition() const { return FReport->Definition(); }
  const TnrwBaseDllClass* Class() const { return FClass; }
  TnFrmVisual* Form() { return FForm.get(); }
  TnrwBaseDll* ReportObject() { return FObject.get(); }
  TnpqPowerParam* Params() { return FReport->GetParams(); }
  TnConnection* Connection() { return FConn.get(); }
  const TFormOptions& Options() const { return FOptions; }

  // ---- the user on the form ----
  // The editor of a declared parameter; raises Exception when the form has none.
  TnFraControle* Editor(const std::string& name) const;
  void Entrar(const std::string& name);                        // DoParamEnter
  void Sair(const std::string& name);                          // DoParamExit
  // Types a text into the field: DoParamChange when the text changed. Raises
  // when the field is disabled. True when the text changed.
  bool Alterar(const std::string& name, const std::string& text);
  // Enter, type, leave.
  bool Digitar(const std::string& name, const std::string& text);
  // The host's active company changes (no form event by itself).
  void SetEmpresaAtiva(const std::string& codigo);
  // Presses a shortcut key: the form's visible action with it runs when it is
  // enabled. Returns the action (nullptr when the form has none); `executou`
  // tells whether it ran.
  TAction* Pressionar(TShortCut shortCut, bool& executou);
  // How the user will treat the book-and-folio dialogs opened from now on:
  // the CSV edits to apply (AplicarEdicoes) and whether to cancel.
  void DefinirUsuarioDialogo(const std::string& csv, bool cancelar);
  // Every dialog shown so far, in order.
  const std::vector<TDialogRecord>& Dialogos() const { return FDialogos; }

  // The editors in form order.
  std::vector<TEditorState> Estados() const;
  // Raises Exception naming the first enabled required field that is blank.
  void VerificarObrigatorios() const;

  // Prints from the form (PrintReport with req.Form = this).
  TPrintResult Imprimir(TPrintRequest req = {});

  // Puts the session's connection, user, active company and emission date
  // back into the application's globals (after a print run, for instance).
  void AplicarGlobais();

private:
  void Construir(const TnrwBaseDllClass* cls, TReportDefinition def);
  struct TGlobais {
    ~TGlobais();
  } FGlobais;  // first member: clears the globals last, also when building fails
  TFormOptions FOptions;
  std::string FModule;
  const TnrwBaseDllClass* FClass = nullptr;
  std::unique_ptr<TnConnection> FConn;
  std::unique_ptr<TnrwReport> FReport;
  std::unique_ptr<TnFrmVisual> FForm;
  std::unique_ptr<TnrwBaseDll> FObject;
  std::string FDialogoCSV;
  bool FDialogoCancelar = false;
  std::vector<TDialogRecord> FDialogos;
};

}  // namespace nrw
