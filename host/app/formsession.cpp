/*
 * Drives a report module's parameter form from code. Both constructors end in Construir, which
 * opens the database, publishes the globals and then builds the report, the form and the module's
 * object. Callers then enter, change and leave fields by name, which runs the module's handlers,
 * and may press shortcuts or print. The connection, the active company and the dialog hook are
 * process-wide, so a later session replaces an earlier one's.
 */
#include "host/app/formsession.h"

#include "host/app/modules.h"
#include "host/app/runner.h"
#include "host/core/exception.h"
#include "host/core/rtl.h"
#include "host/data/nutildb.h"

namespace nrw {

TFormSession::TGlobais::~TGlobais() {
  nDMConexao::SetConnection(nullptr);
  nDMDBXDataModel::Clear();
}

TFormSession::TFormSession(const TFormOptions& options) : FOptions(options) {
  TModuleInfo info = FindModule(options.Module, options.ModulesDir);
  TLoadedModule lib = LoadModule(info);
  if (info.DefinitionPath.empty())
    throw Exception("O módulo " + info.Name + " não tem definição de relatório (" + info.Name + ".json).");
  const TnrwBaseDllClass* cls = lib.ClassDll();
  // Null here means the library loaded but no main block stored its class.
  if (!cls) throw Exception("FClassDll está nil.");
  FModule = info.Name;
  Construir(cls, TReportDefinition::LoadFromFile(info.DefinitionPath));
}

TFormSession::TFormSession(const TnrwBaseDllClass* cls, TReportDefinition def, const TFormOptions& options)
    : FOptions(options) {
  if (!cls) throw Exception("FClassDll está nil.");
  // The caller's name wins, then the definition's, then the class name; this must be settled
  // before def is moved away below.
  FModule = options.Module.empty() ? (def.Module.empty() ? std::string(cls->ClassName) : def.Module) : options.Module;
  Construir(cls, std::move(def));
}

TFormSession::~TFormSession() {
  // The hook holds this session's address, so it goes before anything it uses.
  TnFrmDlgConfLivroFolha::OnShowModal = nullptr;
  // The report object goes before the form whose actions it may point at.
  FObject.reset();
  FForm.reset();
}

void TFormSession::Construir(const TnrwBaseDllClass* cls, TReportDefinition def) {
  FClass = cls;
  // The form and the prints from it only read the database.
  if (!FOptions.Database.empty()) FConn = AbrirBancoDoRelatorio(FOptions.Database, def.Writes);
  // Set before any module code runs below; without a database name the global connection is null.
  AplicarGlobais();

  FReport = std::make_unique<TnrwReport>(std::move(def));
  FForm = std::make_unique<TnFrmVisual>();
  FForm->Caption = FReport->Definition().Title;
  TWinControl* painel = FForm->AddControl<TWinControl>("PnlParametros");

  // The editors are made between the two hooks: a parameter declared in the first still gets one,
  // and the second finds them all in place.
  FObject.reset(cls->Create(FReport.get()));
  FObject->AntesConfigurar(painel);
  for (TnpqParamItem* item : FReport->GetParams()->Items())
    if (item->Declared) painel->AddControl<TnFraControle>(FReport->GetParams(), item);
  FObject->DepoisConfigurar(painel);

  // The dialogs that the module opens from this form meet the session's user.
  TnFrmDlgConfLivroFolha::OnShowModal = [this](TnFrmDlgConfLivroFolha& dlg) {
    TDialogRecord rec;
    rec.Filtros = dlg.TemFiltros();
    rec.CodigoEmpresa = dlg.CodigoEmpresa();
    rec.CodigoEstab = dlg.CodigoEstab();
    // Cloned before the edits, as Finais is after them, so a record keeps both states; the edits
    // apply even when the answer is cancel.
    rec.Mostradas = dlg.ClientDataSet()->Clone();
    if (!FDialogoCSV.empty()) rec.Editadas = dlg.AplicarEdicoes(FDialogoCSV);
    rec.Resultado = FDialogoCancelar ? mrCancel : mrOk;
    rec.Finais = dlg.ClientDataSet()->Clone();
    FDialogos.push_back(std::move(rec));
    return FDialogos.back().Resultado;
  };
}

void TFormSession::AplicarGlobais() {
  nDMConexao::SetConnection(FConn.get());
  nDMConexao::SetCodigoUsuario(FOptions.Usuario);
  nDMDBXDataModel::SetValue("gCodigoEmpresaAtiva", FOptions.EmpresaAtiva);
  nDMDBXDataModel::SetValue("gDataEmissao", FOptions.DataEmissao);
}

// Throws instead of returning null, so the callers below use the result unchecked.
TnFraControle* TFormSession::Editor(const std::string& name) const {
  TnFraControle* ed = FForm->Editor(name);
  if (!ed) throw Exception("O formulário do relatório " + FModule + " não tem o campo '" + name + "'.");
  return ed;
}

void TFormSession::Entrar(const std::string& name) {
  TnFraControle* ed = Editor(name);
  FObject->DoParamEnter(ed, ed->Item());
}

void TFormSession::Sair(const std::string& name) {
  TnFraControle* ed = Editor(name);
  FObject->DoParamExit(ed, ed->Item());
}

bool TFormSession::Alterar(const std::string& name, const std::string& text) {
  TnFraControle* ed = Editor(name);
  if (!ed->Enabled()) throw Exception("O campo '" + ed->FieldName() + "' está desabilitado.");
  // Unchanged text does not fire the module's change handler.
  if (ed->GetAsString() == text) return false;
  ed->SetAsString(text);
  FObject->DoParamChange(ed, ed->Item());
  return true;
}

// The exit handler runs even when nothing changed, but not when Alterar throws.
bool TFormSession::Digitar(const std::string& name, const std::string& text) {
  Entrar(name);
  bool mudou = Alterar(name, text);
  Sair(name);
  return mudou;
}

void TFormSession::SetEmpresaAtiva(const std::string& codigo) {
  FOptions.EmpresaAtiva = codigo;
  nDMDBXDataModel::SetValue("gCodigoEmpresaAtiva", codigo);
}

// A null result means no action has the shortcut; an action with executou false was found but did
// not run.
TAction* TFormSession::Pressionar(TShortCut shortCut, bool& executou) {
  executou = false;
  TAction* act = FForm->ActionList()->FindShortCut(shortCut);
  if (act) executou = act->Execute();
  return act;
}

// The answer stays in force for every later dialog until set again; an empty csv leaves the rows
// unedited.
void TFormSession::DefinirUsuarioDialogo(const std::string& csv, bool cancelar) {
  FDialogoCSV = csv;
  FDialogoCancelar = cancelar;
}

std::vector<TEditorState> TFormSession::Estados() const {
  std::vector<TEditorState> out;
  for (TnFraControle* ed : FForm->Editors())
    out.push_back({ed->FieldName(), ed->Item()->Label, ed->GetAsString(), ed->Enabled(), ed->Required()});
  return out;
}

// Stops at the first enabled required field that is empty or blank; disabled ones are skipped.
void TFormSession::VerificarObrigatorios() const {
  for (TnFraControle* ed : FForm->Editors())
    if (ed->Enabled() && ed->Required() && Trim(ed->GetAsString()).empty()) {
      const std::string& label = ed->Item()->Label;
      throw Exception("Preencha o campo obrigatório " + (label.empty() ? "" : "\"" + label + "\" ") + "(" +
                      ed->FieldName() + ").");
    }
}

TPrintResult TFormSession::Imprimir(TPrintRequest req) {
  req.Form = this;
  return PrintReport(req);
}

}  // namespace nrw
