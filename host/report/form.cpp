/*
 * Backs a parameter form with a tree of controls, shortcuts packed into one integer, actions run
 * through tool buttons, and a dialog that edits a table of companies and branches. Parents own
 * their child controls, while the action list owns the actions and buttons only point at them;
 * CriarToolButton creates both halves, and a click ends in the action's handler. Editors keep no
 * text and pass reads and writes to their parameter item. In the dialog the filter setters arm the
 * load, ShowModal queries and hands the rows to OnShowModal, and AplicarEdicoes writes CSV edits
 * into that same table.
 */
#include "host/report/form.h"

#include <algorithm>
#include <map>

#include "host/core/exception.h"
#include "host/core/nutil.h"
#include "host/core/rtl.h"
#include "host/data/nutildb.h"

namespace nrw {

// ---- shortcuts ---------------------------------------------------------------

namespace {

// Names must be upper case, because TextToShortCut looks them up after UpperCase. The codes must
// stay clear of letters, digits and 0x70-0x7B, which ShortCutToText tests before it searches here.
const std::map<std::string, int>& NamedKeys() {
  static const std::map<std::string, int> keys = {
      {"BKSP", 0x08}, {"TAB", 0x09},  {"ENTER", 0x0D}, {"ESC", 0x1B},  {"SPACE", 0x20}, {"PGUP", 0x21},
      {"PGDN", 0x22}, {"END", 0x23},  {"HOME", 0x24},  {"LEFT", 0x25}, {"UP", 0x26},    {"RIGHT", 0x27},
      {"DOWN", 0x28}, {"INS", 0x2D},  {"DEL", 0x2E}};
  return keys;
}

}  // namespace

TShortCut TextToShortCut(const std::string& text) {
  std::string rest = UpperCase(Trim(text));
  TShortCut mods = 0;
  // Strips modifiers in whatever order they come, so "Shift+Ctrl+S" and "Ctrl+Shift+S" give the
  // same number. "Ctrl+S" becomes 0x4000 | 0x53 = 0x4053.
  for (;;) {
    if (rest.rfind("CTRL+", 0) == 0) mods |= scCtrl, rest = rest.substr(5);
    else if (rest.rfind("SHIFT+", 0) == 0) mods |= scShift, rest = rest.substr(6);
    else if (rest.rfind("ALT+", 0) == 0) mods |= scAlt, rest = rest.substr(4);
    else break;
  }
  // A modifier with no key after it, such as "Ctrl+", is no shortcut.
  if (rest.empty()) return 0;
  int key = 0;
  if (rest.size() == 1 && ((rest[0] >= 'A' && rest[0] <= 'Z') || (rest[0] >= '0' && rest[0] <= '9'))) {
    key = rest[0];
  } else if (rest[0] == 'F' && rest.size() <= 3) {
    int n = 0;
    // Comparing with IntToStr(n) rejects spellings such as "F06". "F6" gives 0x70 + 5 = 0x75. A
    // lone "F" never gets here, since the single-character branch takes it as the letter.
    if (TryStrToInt(rest.substr(1), n) && n >= 1 && n <= 12 && rest.substr(1) == IntToStr(n)) key = 0x70 + n - 1;
  } else {
    auto it = NamedKeys().find(rest);
    if (it != NamedKeys().end()) key = it->second;
  }
  // Modifiers are dropped when the key is unknown, so a caller can test the result against 0.
  return key ? (mods | key) : 0;
}

// Writes modifiers in the fixed order Ctrl, Shift, Alt, whatever order the text once had. Named
// keys come out capitalised, as in "Pgup", which TextToShortCut reads back because it ignores
// case.
std::string ShortCutToText(TShortCut shortCut) {
  int key = shortCut & 0xFF;
  if (!key) return "";
  std::string name;
  if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) name = std::string(1, char(key));
  else if (key >= 0x70 && key <= 0x7B) name = "F" + IntToStr(key - 0x70 + 1);
  else {
    for (const auto& [n, k] : NamedKeys())
      if (k == key) name = n.substr(0, 1) + LowerCase(n.substr(1));
    if (name.empty()) return "";
  }
  std::string out;
  if (shortCut & scCtrl) out += "Ctrl+";
  if (shortCut & scShift) out += "Shift+";
  if (shortCut & scAlt) out += "Alt+";
  return out + name;
}

// ---- controls ----------------------------------------------------------------

TWinControl::TWinControl(TWinControl* parent, std::string name) : FParent(parent), FName(std::move(name)) {}

// Members of a derived class are already destroyed when this runs, so a child's destructor must
// not reach into them: a TnFrmVisual's action list is gone before its buttons are.
TWinControl::~TWinControl() {
  // Children go first, the last made first, while their parent still exists.
  while (!FChildren.empty()) FChildren.pop_back();
}

std::vector<TWinControl*> TWinControl::Controls() const {
  std::vector<TWinControl*> out;
  out.reserve(FChildren.size());
  for (const auto& c : FChildren) out.push_back(c.get());
  return out;
}

// Searches depth first in creation order, so with duplicate names a grandchild under an earlier
// child wins over a later child. Unnamed controls never match, but their children are still
// searched. The control itself is not tested.
TWinControl* TWinControl::FindChildControl(const std::string& name) const {
  for (const auto& c : FChildren) {
    if (!c->FName.empty() && SameText(c->FName, name)) return c.get();
    if (TWinControl* found = c->FindChildControl(name)) return found;
  }
  return nullptr;
}

// The child is fully built before it arrives here, so a constructor that throws inside AddControl
// leaves the list unchanged.
void TWinControl::Adopt(std::unique_ptr<TWinControl> child) { FChildren.push_back(std::move(child)); }

TForm::TForm(TWinControl* parent, std::string name) : TWinControl(parent, std::move(name)) {}

// The walk starts at the control itself, so a form without an outer form yields itself in both
// modes.
TForm* GetParentForm(TWinControl* control, bool topForm) {
  TForm* found = nullptr;
  for (TWinControl* c = control; c; c = c->Parent()) {
    if (auto* f = dynamic_cast<TForm*>(c)) {
      found = f;
      if (!topForm) return found;
    }
  }
  return found;
}

// ---- actions -----------------------------------------------------------------

bool TAction::Execute() {
  // Visible is not consulted: a hidden action still runs when it is called directly or through its
  // button.
  if (!Enabled || !OnExecute) return false;
  OnExecute(this);
  return true;
}

// Returned pointers stay valid as the list grows, because the vector moves the unique_ptrs and not
// the actions. Both checks come before the push, so a refused action leaves the list as it was.
TAction* TnActionList::Add(std::unique_ptr<TAction> action) {
  if (!action) throw Exception("Ação não informada.");
  if (FindAction(action->Name)) throw Exception("Já existe a ação " + action->Name + " no formulário.");
  FActions.push_back(std::move(action));
  return FActions.back().get();
}

TAction* TnActionList::FindAction(const std::string& name) const {
  for (const auto& a : FActions)
    if (SameText(a->Name, name)) return a.get();
  return nullptr;
}

TAction* TnActionList::FindShortCut(TShortCut shortCut) const {
  // 0 means "no shortcut", and without this test it would match the first visible action that has
  // none.
  if (!shortCut) return nullptr;
  // A disabled action is still returned, and Execute is what refuses to run it. The first one
  // added wins when two share a shortcut.
  for (const auto& a : FActions)
    if (a->Visible && a->ShortCut == shortCut) return a.get();
  return nullptr;
}

std::vector<TAction*> TnActionList::Actions() const {
  std::vector<TAction*> out;
  for (const auto& a : FActions) out.push_back(a.get());
  return out;
}

TToolButton::TToolButton(TWinControl* parent, std::string name, TAction* action)
    : TWinControl(parent, std::move(name)), FAction(action) {}

bool TToolButton::Click() { return FAction && FAction->Execute(); }

// ---- editors -----------------------------------------------------------------

TnFraControle::TnFraControle(TWinControl* parent, TnpqPowerParam* params, TnpqParamItem* item)
    : TWinControl(parent, "Ed" + (item ? item->Name() : std::string())), FParams(params), FItem(item) {
  // The base initialiser runs before this check, which is why it tests item for null itself.
  // Throwing here also means the destructor never runs, so nothing is unregistered that was not
  // registered.
  if (!FItem || !FParams) throw Exception("Editor sem parâmetro.");
  FParams->RegistrarEditor(FItem->Name(), this);
}

// Uses both pointers, so the parameter set and the item must outlive the editor.
TnFraControle::~TnFraControle() { FParams->RemoverEditor(FItem->Name(), this); }

std::string TnFraControle::GetAsString() const { return FItem->GetValue(); }
void TnFraControle::SetAsString(const std::string& text) { FItem->SetValue(text); }
void TnFraControle::SetAsInteger(int64_t value) { FItem->SetAsInteger(value); }
void TnFraControle::Clear() { FItem->SetValue(""); }

// ---- the parameter form ------------------------------------------------------

TnFrmVisual::TnFrmVisual(TWinControl* parent, std::string name) : TForm(parent, std::move(name)) {}
TnFrmVisual::~TnFrmVisual() = default;

TToolButton* TnFrmVisual::CriarToolButton(const std::string& nome, const std::string& hint, int imageIndex,
                                          TNotifyEvent onClick, TShortCut shortCut, int /*grupo*/, int posicao,
                                          bool visivel, bool habilitado, bool /*separador*/, TActionClass classeAcao,
                                          const std::string& texto) {
  std::unique_ptr<TAction> action = classeAcao ? classeAcao() : std::make_unique<TAction>();
  // A factory may decline by returning nullptr, and the button then gets a plain TAction.
  if (!action) action = std::make_unique<TAction>();
  action->Name = "act" + nome;
  action->Caption = texto.empty() ? nome : texto;
  action->Hint = hint;
  action->ImageIndex = imageIndex;
  action->ShortCut = shortCut;
  action->Visible = visivel;
  action->Enabled = habilitado;
  action->OnExecute = std::move(onClick);
  // The action is added before the button is made, so a duplicate name raises with no button left
  // on the form.
  TAction* act = FActionList.Add(std::move(action));
  TToolButton* btn = AddControl<TToolButton>("btn" + nome, act);
  // With buttons A, B and C, posicao 1 puts the new one between A and B, while -1 or 3 appends it.
  // Only this list follows the tool-bar order; the child list keeps creation order.
  if (posicao < 0 || std::size_t(posicao) >= FToolButtons.size()) FToolButtons.push_back(btn);
  else FToolButtons.insert(FToolButtons.begin() + posicao, btn);
  return btn;
}

namespace {
// Lists a parent before its children and also descends into editors, so nested ones are found too.
void CollectEditors(const TWinControl* c, std::vector<TnFraControle*>& out) {
  for (TWinControl* child : c->Controls()) {
    if (auto* ed = dynamic_cast<TnFraControle*>(child)) out.push_back(ed);
    CollectEditors(child, out);
  }
}
}  // namespace

std::vector<TnFraControle*> TnFrmVisual::Editors() const {
  std::vector<TnFraControle*> out;
  CollectEditors(this, out);
  return out;
}

// Matches the parameter's name, not the control's, which carries the prefix "Ed".
TnFraControle* TnFrmVisual::Editor(const std::string& name) const {
  for (TnFraControle* ed : Editors())
    if (SameText(ed->FieldName(), name)) return ed;
  return nullptr;
}

// ---- the book-and-folio dialog -----------------------------------------------

std::function<int(TnFrmDlgConfLivroFolha&)> TnFrmDlgConfLivroFolha::OnShowModal;

namespace {

// The always-true condition keeps the statement valid when the filters add nothing. The left join
// with coalesce keeps companies that have no configuration row, while the inner join drops
// companies without a branch.
const char* kEmpresasFiliais =
    "select E.CODIGOEMPRESA, E.NOMEEMPRESA, E.LOGOTIPOEMPRESA, F.CODIGOESTAB, F.SIGLAESTADO, F.INSCRFEDERAL, "
    "F.INSCRESTAD, F.NUMEROREGIST, coalesce(C.TIPOINFCABECALHO, 1) as TIPOINFCABECALHO "
    "from EMPRESA E join ESTAB F on F.CODIGOEMPRESA = E.CODIGOEMPRESA "
    "left join CFGEMPRESAGEM C on C.CODIGOEMPRESA = E.CODIGOEMPRESA where 0 = 0";

// Splits one CSV line at ";" (or "," when the line has no ";"); fields may be quoted.
std::vector<std::string> SplitCsvLine(const std::string& line) {
  const char sep = line.find(';') != std::string::npos ? ';' : ',';
  std::vector<std::string> out;
  std::string cur;
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (quoted) {
      // Inside quotes a doubled quote stands for one quote character, so "a""b" reads as a"b. The
      // extra ++i skips the second of the pair.
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') cur += '"', ++i;
      else if (c == '"') quoted = false;
      else cur += c;
    } else if (c == '"') {
      quoted = true;
    } else if (c == sep) {
      out.push_back(Trim(cur));
      cur.clear();
    } else {
      cur += c;
    }
  }
  // The last field has no separator after it. A line that ends in a separator therefore yields one
  // more, empty field.
  out.push_back(Trim(cur));
  return out;
}

}  // namespace

TnFrmDlgConfLivroFolha::TnFrmDlgConfLivroFolha(TObject*) : TForm(nullptr, "FrmDlgConfLivroFolha") {
  Caption = "Empresa/Filiais - Configurações do Número de Livro e Folha";
  // The order matters: CarregarLinhas appends its values by position, so a column added or moved
  // here must change there as well.
  TFieldDefs& d = FDados.FieldDefs();
  d.Add("CHAVE", ftString, 60);
  d.Add("CODIGOEMPRESA", ftInteger);
  d.Add("NOMEEMPRESA", ftString, 100);
  d.Add("LOGOTIPOEMPRESA", ftBlob);
  d.Add("CODIGOESTAB", ftInteger);
  d.Add("CODIGOFILIAL", ftInteger);
  d.Add("SIGLAESTADO", ftString, 2);
  d.Add("INSCRFEDERAL", ftString, 20);
  d.Add("INSCRESTAD", ftString, 20);
  d.Add("NUMEROREGIST", ftString, 20);
  d.Add("TIPOINFCABECALHO", ftInteger);
  d.Add("LIVRO", ftInteger);
  d.Add("FOLHA", ftInteger);
  d.Add("INDICE", ftInteger);
  FDados.CreateDataSet();
  FDados.SetLogChanges(false);
}

TnFrmDlgConfLivroFolha::~TnFrmDlgConfLivroFolha() = default;

void TnFrmDlgConfLivroFolha::SetCodigoEmpresa(const std::string& text) {
  FCodigoEmpresa = Trim(text);
  // Set even for an empty text, which loads all companies. Nothing clears it, so each later
  // ShowModal loads the rows anew, with LIVRO and FOLHA back at 0.
  FFiltrar = true;
}

void TnFrmDlgConfLivroFolha::SetCodigoEstab(const std::string& text) {
  FCodigoEstab = Trim(text);
  FFiltrar = true;
}

void TnFrmDlgConfLivroFolha::CarregarLinhas() {
  // The interval texts become checked numeric conditions: a text that is not
  // a list of codes raises before the statement is built.
  std::string sql = kEmpresasFiliais;
  sql += Nutilinclusao::FilterInterval({"E.CODIGOEMPRESA"}, FCodigoEmpresa, {1}, true, 1);
  sql += Nutilinclusao::FilterInterval({"F.CODIGOESTAB"}, FCodigoEstab, {1}, true, 1);
  sql += " order by E.CODIGOEMPRESA, F.CODIGOESTAB";
  // The query runs before the table is emptied, so a refused filter or a failing statement leaves
  // the earlier rows in place.
  std::unique_ptr<TnClientDataSet> q = Nutildb::Query(sql);

  // Uses the filter texts as given, not the codes found: "1" and "3-5" give "1;3-5" on every row.
  const std::string chave = FCodigoEmpresa + ";" + FCodigoEstab;
  FDados.EmptyDataSet();
  int indice = 0;
  for (q->First(); !q->Eof(); q->Next()) {
    const Variant estab = q->FieldByName("CODIGOESTAB")->Value();
    // Values follow the order of the field definitions. The two zeros are LIVRO and FOLHA, and
    // INDICE counts from 1 in the query's order.
    FDados.AppendRecord({chave, q->FieldByName("CODIGOEMPRESA")->Value(), q->FieldByName("NOMEEMPRESA")->Value(),
                         q->FieldByName("LOGOTIPOEMPRESA")->Value(), estab, estab,
                         q->FieldByName("SIGLAESTADO")->Value(), q->FieldByName("INSCRFEDERAL")->Value(),
                         q->FieldByName("INSCRESTAD")->Value(), q->FieldByName("NUMEROREGIST")->Value(),
                         q->FieldByName("TIPOINFCABECALHO")->Value(), 0, 0, ++indice});
  }
  FDados.First();
}

int TnFrmDlgConfLivroFolha::ShowModal() {
  if (FFiltrar) CarregarLinhas();
  FDados.First();
  ModalResult = OnShowModal ? OnShowModal(*this) : mrOk;
  // Any result other than mrCancel counts as consent, including mrNone from a handler that set
  // nothing.
  if (ModalResult != mrCancel) ModalResult = mrOk;
  return ModalResult;
}

// Works in two passes: the first parses and checks the lines into edicoes, the second writes them.
// The result counts data lines, so two lines for one branch count as two, and the later one wins
// where both set a column.
int TnFrmDlgConfLivroFolha::AplicarEdicoes(const std::string& csv) {
  std::vector<std::string> lines;
  {
    std::string cur;
    for (char c : csv) {
      // Blank lines are kept so that the numbers in messages match the text. Dropping '\r' makes
      // CRLF and LF input read alike.
      if (c == '\n') lines.push_back(cur), cur.clear();
      else if (c != '\r') cur += c;
    }
    if (!cur.empty()) lines.push_back(cur);
  }
  // Strip a UTF-8 byte-order mark.
  if (!lines.empty() && lines[0].rfind("\xEF\xBB\xBF", 0) == 0) lines[0] = lines[0].substr(3);

  std::size_t first = 0;
  while (first < lines.size() && Trim(lines[first]).empty()) ++first;
  if (first == lines.size()) return 0;
  const std::vector<std::string> header = SplitCsvLine(lines[first]);
  int colEmpresa = -1, colEstab = -1;
  std::vector<std::pair<int, std::string>> editable;  // column, field
  for (std::size_t i = 0; i < header.size(); ++i) {
    // An empty heading is passed over, so a header line may end in a separator.
    const std::string h = UpperCase(header[i]);
    if (h == "CODIGOEMPRESA") colEmpresa = int(i);
    else if (h == "CODIGOESTAB" || h == "CODIGOFILIAL") colEstab = int(i);
    else if (h == "LIVRO" || h == "FOLHA" || h == "INDICE") editable.emplace_back(int(i), h);
    else if (!h.empty())
      throw Exception("Linha " + IntToStr(int64_t(first) + 1) + ": coluna desconhecida '" + header[i] +
                      "' (use CODIGOEMPRESA, CODIGOESTAB, LIVRO, FOLHA, INDICE).");
  }
  if (colEmpresa < 0 || colEstab < 0)
    throw Exception("Linha " + IntToStr(int64_t(first) + 1) +
                    ": o cabeçalho precisa das colunas CODIGOEMPRESA e CODIGOESTAB.");

  // Every line is checked before any row changes, so a bad line leaves the
  // rows as they were. Rows are found by company and branch on a sorted view;
  // the table's own order is restored afterwards.
  struct TEdicao {
    int Empresa, Estab;
    std::vector<std::pair<std::string, int>> Valores;
  };
  std::vector<TEdicao> edicoes;
  const std::string indice = FDados.GetIndexFieldNames();
  // FindKey takes its values in the order of these fields, company first and then branch.
  FDados.SetIndexFieldNames("CODIGOEMPRESA;CODIGOESTAB");
  try {
    for (std::size_t n = first + 1; n < lines.size(); ++n) {
      if (Trim(lines[n]).empty()) continue;
      const std::string onde = "Linha " + IntToStr(int64_t(n) + 1) + ": ";
      const std::vector<std::string> cols = SplitCsvLine(lines[n]);
      auto valor = [&](int col, const std::string& nome) {
        // A line shorter than the header gives "" for the missing column instead of reading past
        // the end.
        const std::string t = std::size_t(col) < cols.size() ? cols[std::size_t(col)] : "";
        int v = 0;
        if (!TryStrToInt(t, v)) throw Exception(onde + nome + " '" + TextoParaMensagem(t) + "' não é um número inteiro.");
        return v;
      };
      TEdicao e{valor(colEmpresa, "CODIGOEMPRESA"), valor(colEstab, "CODIGOESTAB"), {}};
      if (!FDados.FindKey({e.Empresa, e.Estab}))
        throw Exception(onde + "a empresa " + IntToStr(e.Empresa) + ", filial " + IntToStr(e.Estab) +
                        ", não está na lista do diálogo.");
      for (const auto& [col, campo] : editable)
        if (std::size_t(col) < cols.size() && !cols[std::size_t(col)].empty())
          e.Valores.emplace_back(campo, valor(col, campo));
      edicoes.push_back(std::move(e));
    }
    for (const TEdicao& e : edicoes) {
      // The search is repeated because the checking pass left the cursor on its last match. None
      // of the editable columns belongs to the sort key, so posting does not shift rows in the
      // view.
      FDados.FindKey({e.Empresa, e.Estab});
      FDados.Edit();
      for (const auto& [campo, v] : e.Valores) FDados.FieldByName(campo)->SetAsInteger(v);
      FDados.Post();
    }
  } catch (...) {
    // An edit left open by an exception is dropped before the index changes back.
    if (FDados.State() != TDataSetState::Browse) FDados.Cancel();
    FDados.SetIndexFieldNames(indice);
    throw;
  }
  FDados.SetIndexFieldNames(indice);
  FDados.First();
  return int(edicoes.size());
}

}  // namespace nrw
