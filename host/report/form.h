// The parameter form, headless. The host builds one form per report while
// the user fills its parameters: a TnFrmVisual holding one editor
// (TnFraControle) per declared parameter, a tool bar whose buttons run the
// actions of the form's action list, and the dialogs those actions open.
// Nothing is drawn: the command-line host (`nrw form`) and the tests play
// the user, and the editors' texts, enabled and required flags are the state
// they show.
//
// The editors are views over the report's parameter items: an editor's text
// is the item's value, its Enabled and Required flags are the item's. The
// parameter set finds an editor by parameter name (TnpqPowerParam::
// EdFindFieldControl) while the editor lives.
//
// The book-and-folio dialog TnFrmDlgConfLivroFolha lists one row per company
// and branch with the book and first folio to print for it. It loads its rows
// from the database when it is shown with filters, and otherwise shows the
// rows that were copied into its table; the user's edits come from the host's
// dialog user (OnShowModal), which the command-line host feeds from a CSV file.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/core/dataset.h"
#include "host/core/object.h"
#include "host/report/params.h"

namespace nrw {

using TNotifyEvent = std::function<void(TObject* Sender)>;
// A key with its modifiers, numbered as the class library numbers them:
// the virtual-key code plus scShift, scCtrl and scAlt.
using TShortCut = int;
constexpr TShortCut scShift = 0x2000;
constexpr TShortCut scCtrl = 0x4000;
constexpr TShortCut scAlt = 0x8000;

// "F6", "Ctrl+S", "Shift+F2", "Alt+X", "Enter", "Esc", "Del" -> the shortcut;
// 0 for a text that names no key.
TShortCut TextToShortCut(const std::string& text);
// The shortcut's text ("F6", "Ctrl+S"); "" for 0.
std::string ShortCutToText(TShortCut shortCut);

// Modal results.
constexpr int mrNone = 0;
constexpr int mrOk = 1;
constexpr int mrCancel = 2;

// A control of the form. A control owns its children and frees them with
// itself; a child named at creation can be found by name from its parent.
class TWinControl : public TObject {
public:
  explicit TWinControl(TWinControl* parent = nullptr, std::string name = "");
  ~TWinControl() override;
  TWinControl(const TWinControl&) = delete;
  TWinControl& operator=(const TWinControl&) = delete;

  TWinControl* Parent() const { return FParent; }
  const std::string& Name() const { return FName; }
  // Children in creation order.
  std::vector<TWinControl*> Controls() const;
  // A child, grandchild... with that name (case-insensitive); nullptr when absent.
  TWinControl* FindChildControl(const std::string& name) const;

  // Creates a child control owned by this one.
  template <class T, class... Args>
  T* AddControl(Args&&... args) {
    auto child = std::make_unique<T>(this, std::forward<Args>(args)...);
    T* raw = child.get();
    Adopt(std::move(child));
    return raw;
  }

private:
  void Adopt(std::unique_ptr<TWinControl> child);
  TWinControl* FParent;
  std::string FName;
  std::vector<std::unique_ptr<TWinControl>> FChildren;
};

// A window: the parameter form, a dialog.
class TForm : public TWinControl {
public:
  explicit TForm(TWinControl* parent = nullptr, std::string name = "");
  std::string Caption;
  int ModalResult = mrNone;
};

// The form that holds the control: the outermost form when topForm is True,
// the nearest one otherwise; nullptr when the control lies on no form.
TForm* GetParentForm(TWinControl* control, bool topForm = true);

// An action of a form: a command with caption, hint, image, shortcut and a
// handler, run from a tool button or its shortcut while it is enabled.
class TAction : public TObject {
public:
  std::string Name;
  std::string Caption;
  std::string Hint;
  int ImageIndex = -1;
  TShortCut ShortCut = 0;
  bool Enabled = true;
  bool Visible = true;
  TNotifyEvent OnExecute;

  // Runs the handler when the action is enabled and has one; True when it ran.
  bool Execute();
};
// Creates the action object of a tool button; nullptr means a plain TAction.
using TActionClass = std::unique_ptr<TAction> (*)();

class TnActionList : public TObject {
public:
  // Adds an action; raises Exception when the list already has that name.
  TAction* Add(std::unique_ptr<TAction> action);
  // The action of that name (case-insensitive), or nullptr.
  TAction* FindAction(const std::string& name) const;
  // The visible action with that shortcut, or nullptr.
  TAction* FindShortCut(TShortCut shortCut) const;
  std::vector<TAction*> Actions() const;
  int Count() const { return int(FActions.size()); }

private:
  std::vector<std::unique_ptr<TAction>> FActions;
};

// A tool-bar button bound to an action of the form.
class TToolButton : public TWinControl {
public:
  TToolButton(TWinControl* parent, std::string name, TAction* action);
  TAction* Action() const { return FAction; }
  bool Click();  // runs the action; True when it ran

private:
  TAction* FAction;
};


// The editor of one parameter on the form.
class TnFraControle : public TWinControl {
public:
  TnFraControle(TWinControl* parent, TnpqPowerParam* params, TnpqParamItem* item);
  ~TnFraControle() override;

  TnpqParamItem* Item() const { return FItem; }
  const std::string& FieldName() const { return FItem->Name(); }

  std::string GetAsString() const;
  void SetAsString(const std::string& text);
  void SetAsInteger(int64_t value);
  void Clear();
  bool Enabled() const { return FItem->Enabled; }
  void SetEnabled(bool on) { FItem->Enabled = on; }
  bool Required() const { return FItem->Required; }
  void SetRequired(bool on) { FItem->Required = on; }

private:
  TnpqPowerParam* FParams;
  TnpqParamItem* FItem;
};

// The parameter form: editors, a tool bar and an action list.
class TnFrmVisual : public TForm {
public:
  explicit TnFrmVisual(TWinControl* parent = nullptr, std::string name = "FrmParametros");
  ~TnFrmVisual() override;

  TnActionList* ActionList() { return &FActionList; }

  // Adds a tool button and its action "act" + name to the form. The
  // arguments after the shortcut are the button's group (0 = none), its
  // position on the tool bar (-1 = after the others), whether the action is
  // visible and enabled, whether a separator goes before the button, the
  // class of the action (nullptr = TAction) and the button's caption (""
  // = the name). Raises Exception when the form already has that action.
  TToolButton* CriarToolButton(const std::string& nome, const std::string& hint, int imageIndex,
                               TNotifyEvent onClick, TShortCut shortCut, int grupo = 0, int posicao = -1,
                               bool visivel = true, bool habilitado = true, bool separador = false,
                               TActionClass classeAcao = nullptr, const std::string& texto = "");
  // Tool buttons in tool-bar order.
  const std::vector<TToolButton*>& ToolButtons() const { return FToolButtons; }

  // The editor of a parameter, or nullptr.
  TnFraControle* Editor(const std::string& name) const;
  std::vector<TnFraControle*> Editors() const;

private:
  TnActionList FActionList;
  std::vector<TToolButton*> FToolButtons;
};

// The book-and-folio dialog: one row per company and branch with the book
// number and first folio that the user sets for it. Columns (table
// "cdsConfLivroFolha" of the dialog):
//   CHAVE             the filters the rows were loaded for: company text + ";" + branch text
//   CODIGOEMPRESA, NOMEEMPRESA, LOGOTIPOEMPRESA
//   CODIGOESTAB, CODIGOFILIAL (the same branch code, under the name the legal books read)
//   SIGLAESTADO, INSCRFEDERAL, INSCRESTAD, NUMEROREGIST, TIPOINFCABECALHO (1 when not configured)
//   LIVRO, FOLHA      book and first folio; 0 = the report's own parameter
//   INDICE            the row's place in the list (1, 2, ...); 0 or -1 leaves the branch out
class TnFrmDlgConfLivroFolha : public TForm {
public:
  // Made without owner (Create(nil)); the table exists, empty, from the start.
  explicit TnFrmDlgConfLivroFolha(TObject* owner = nullptr);
  ~TnFrmDlgConfLivroFolha() override;

  // Filters of the next showing: interval texts ("1", "1;3-5", "" = all).
  // Once either is given, showing the dialog loads its rows from the database.
  void SetCodigoEmpresa(const std::string& text);
  void SetCodigoEstab(const std::string& text);
  bool TemFiltros() const { return FFiltrar; }
  const std::string& CodigoEmpresa() const { return FCodigoEmpresa; }
  const std::string& CodigoEstab() const { return FCodigoEstab; }

  // Loads the rows (with filters), lets the dialog user act, returns mrOk or
  // mrCancel. Without a dialog user the dialog closes with mrOk untouched.
  // Raises on a filter text that is not an interval of codes, or a failing query.
  int ShowModal();

  TnClientDataSet* ClientDataSet() { return &FDados; }

  // Applies edits to the rows: a CSV text (";" or "," separated) with a
  // header naming CODIGOEMPRESA and CODIGOESTAB and any of LIVRO, FOLHA,
  // INDICE; each line sets those columns of the row of that company and
  // branch. Raises Exception naming the line for an unknown column, a value
  // that is not a whole number, or a company and branch the dialog does not
  // list. Returns the number of rows edited.
  int AplicarEdicoes(const std::string& csv);

  // The host's dialog user: called by ShowModal after the rows are loaded;
  // edits the rows and returns the modal result. Set by the form's host.
  static std::function<int(TnFrmDlgConfLivroFolha&)> OnShowModal;

private:
  void CarregarLinhas();
  TnClientDataSet FDados;
  bool FFiltrar = false;
  std::string FCodigoEmpresa, FCodigoEstab;
};

}  // namespace nrw
