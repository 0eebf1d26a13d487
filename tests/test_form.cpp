// The parameter form as a user meets it: editors, tool buttons and their
// shortcuts, the book-and-folio dialog and action, the active-company
// reactions of the modules, printing from the form on the form's report
// object, and `nrw form` on the demo database.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "host/app/formsession.h"
#include "host/app/runner.h"
#include "host/core/exception.h"
#include "host/core/rtl.h"
#include "host/data/nutildb.h"
#include "host/report/form.h"
#include "tests/test_support.h"

#include "reports/common/catalogue/activecompany.h"
#include "reports/common/catalogue/bookfolio.h"

using namespace nrw;
using namespace nrwtest;

namespace {

// ---- a report class with the action, as the legal books and balance sheets have it ----

class TnRptTesteLivroFolha : public TnrwBaseDll {
public:
  using TnrwBaseDll::TnrwBaseDll;
  // The print log carries this text as its Version, and the printing test compares it literally,
  // so the two have to change together.
  std::string Versao() override { return "[versao: 9.9.9.9]"; }

  // FConf gets the control after the base class has run. It makes the F6 button and fills FAction
  // when the control's form is a TnFrmVisual. On another kind of form FAction stays null, but the
  // remembered filters are still reset.
  void DepoisConfigurar(TWinControl* Control) override {
    TnrwBaseDll::DepoisConfigurar(Control);
    FConf.DepoisConfigurar(Report->GetParams(), Control);
  }
  // Param goes to the branch reaction because that one touches the action just for its own two
  // parameters. The plain reaction takes no Param, as it works the action out again on every
  // change. Each reaction has its own string to remember the company by.
  void DoParamChange(TObject*, TnpqParamItem* Param) override {
    if (Filiais) FConf.DoParamChangeFiliais(Report->GetParams(), FOldCodEmpAtiva, Param);
    else FConf.DoParamChangeSimples(Report->GetParams(), FOldCodigoEstab);
  }
  // Prints the kept configuration, one line per row, or a line saying there is none.
  void ImprimirInterno() override {
    // The kept rows are null until the dialog has run once, so a print before the first F6 takes
    // this path and prints one line.
    if (!FConf.cdsConfLivroFolha) {
      RepParam("R1", "sem configuração");
      RepPrintSection(8);
      return;
    }
    TnClientDataSet* c = FConf.cdsConfLivroFolha.get();
    for (c->First(); !c->Eof(); c->Next()) {
      // A row of company 1, branch 2 with book 7 and folio 30 prints as "1/2 livro 7 folha 30".
      RepParam("R1", c->FieldByName("CODIGOEMPRESA")->AsString() + "/" + c->FieldByName("CODIGOESTAB")->AsString() +
                         " livro " + c->FieldByName("LIVRO")->AsString() + " folha " +
                         c->FieldByName("FOLHA")->AsString());
      RepPrintSection(8);
    }
  }

  // The factory below cannot pass this flag, so Abrir sets it once the session has made the
  // object. Opening the form does not read it; the first parameter change does.
  bool Filiais = false;  // the balance-sheet family's reaction instead of the plain one
  catalogo::TConfLivroFolha FConf;
  // What the two reactions remember between changes. Both start empty, so with an active company
  // the first change counts as a switch, while without one nothing is cleared.
  std::string FOldCodigoEstab, FOldCodEmpAtiva;
};

// Sessions are given the address of this constant, so it sits at namespace scope and outlives them
// all.
const TnrwBaseDllClass kTesteLivroFolha = {"TnRptTesteLivroFolha",
                                           [](TnrwReport* r) -> TnrwBaseDll* { return new TnRptTesteLivroFolha(r); }};

// The tests lean on these defaults. "pInclLivroFol" at 1 opens the plain form with the action
// enabled, and book 3 and folio 9 are not blank, so clearing them shows. "pObservacao" is required
// and blank, so a print is refused until it is filled; it also serves as the neutral field typed
// into just to fire a change. Section 8 prints R1, the variable ImprimirInterno fills.
const char* kDefinicaoTeste = R"JSON({
  "title": "Teste de livro e folha",
  "params": [
    {"name": "pCodigoEmpresa", "default": "1", "kind": "text", "label": "Empresa"},
    {"name": "pCodigoEstab", "default": "", "kind": "text", "label": "Filial"},
    {"name": "pInclLivroFol", "default": "1", "kind": "flag", "label": "Livro e folha"},
    {"name": "pImpRelCadaFilial", "default": "0", "kind": "flag", "label": "Cada filial"},
    {"name": "pNumeroLivro", "default": "3", "kind": "int", "label": "Livro"},
    {"name": "pNumeroFolha", "default": "9", "kind": "int", "label": "Folha"},
    {"name": "pObservacao", "default": "", "kind": "text", "label": "Observação", "required": true}
  ],
  "variables": {"R1": ""},
  "sections": [
    {"number": 1, "name": "Cabeçalho", "height": 20, "objects": [
      {"kind": "label", "name": "EtqTitulo", "caption": "Teste", "left": 0, "top": 0, "width": 300, "height": 16}]},
    {"number": 8, "name": "Linha", "height": 16, "objects": [
      {"kind": "label", "name": "EtqLinha", "caption": "[R1]", "left": 0, "top": 0, "width": 600, "height": 14}]}
  ]
})JSON";

// Company 1 with branches 1 and 2 (header kind 2), company 2 with branch 1 (no configuration).
const char* kFixture = R"SQL(
insert into EMPRESA (CODIGOEMPRESA, NOMEEMPRESA) values (1, 'Alfa Indústria Ltda');
insert into EMPRESA (CODIGOEMPRESA, NOMEEMPRESA) values (2, 'Beta Comércio S.A.');
insert into ESTAB (CODIGOEMPRESA, CODIGOESTAB, INSCRFEDERAL, INSCRESTAD, NUMEROREGIST, TIPOINSCR, SIGLAESTADO) values
  (1, 1, '11222333000181', '123', 'JC-1', 2, 'SP'),
  (1, 2, '11222333000262', '456', 'JC-2', 2, 'AL'),
  (2, 1, '12345678909', NULL, NULL, 1, 'AL');
insert into CFGEMPRESAGEM (CODIGOEMPRESA, TIPOINFCABECALHO) values (1, 2);
)SQL";

// The tests share one database file and open a session of their own on it. What a user edits in
// the dialog stays in its rows and is not stored, so a fresh load gives zeros for book and folio
// again.
class FormFixture : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    Dir = new TempDir();
    Db = *Dir / "fixture.sqlite";
    auto conn = CreateSchemaDb(Db);
    // The connection closes when this function returns, before a session opens the same file.
    conn->ExecuteScript(kFixture);
  }
  static void TearDownTestSuite() { delete Dir; }

  // Opens a form on the test class and the definition above, without reading a module from disk.
  // An empty empresaAtiva means no active company.
  static std::unique_ptr<TFormSession> Abrir(const std::string& empresaAtiva = "", bool filiais = false) {
    TFormOptions opt;
    opt.Database = Db;
    opt.EmpresaAtiva = empresaAtiva;
    opt.DataEmissao = "13/12/2026";
    auto form = std::make_unique<TFormSession>(
        &kTesteLivroFolha, TReportDefinition::LoadFromText(kDefinicaoTeste, "teste"), opt);
    // This has to come before the first Digitar, since that is when the object chooses its
    // reaction.
    Objeto(*form).Filiais = filiais;
    return form;
  }
  // The cast is made to a reference, so an object of another class raises std::bad_cast here. The
  // result is valid while the session lives.
  static TnRptTesteLivroFolha& Objeto(TFormSession& f) { return dynamic_cast<TnRptTesteLivroFolha&>(*f.ReportObject()); }
  // Options for the tests that open a real module from the modules directory instead of the
  // definition above.
  static TFormOptions Opcoes(const std::string& module, const std::string& empresaAtiva = "") {
    TFormOptions opt;
    opt.Module = module;
    opt.ModulesDir = ModulesDir();
    opt.Database = Db;
    opt.EmpresaAtiva = empresaAtiva;
    return opt;
  }
  // Presses F6 with the user's CSV edits; the dialog closes with OK or Cancel.
  static void F6(TFormSession& f, const std::string& csv = "", bool cancelar = false) {
    // The dialog runs inside Pressionar, so the user's answer has to be in place before the key is
    // pressed.
    f.DefinirUsuarioDialogo(csv, cancelar);
    bool executou = false;
    TAction* act = f.Pressionar(TextToShortCut("F6"), executou);
    // Puts back the answer "OK, no edits" for the next opening. When Pressionar throws, this line
    // is not reached, and the edits passed to F6 would stay set.
    f.DefinirUsuarioDialogo("", false);
    // A failed ASSERT leaves this helper but not the test that called it, which goes on with its
    // own checks.
    ASSERT_NE(act, nullptr);
    ASSERT_TRUE(executou);
  }
  // "empresa/filial livro folha indice" per row.
  static std::vector<std::string> Linhas(TnClientDataSet* ds) {
    std::vector<std::string> out;
    // A missing dataset and one without rows both give an empty list, so a test that must tell
    // them apart checks the pointer itself.
    if (!ds) return out;
    // The walk leaves the cursor past the last row, so a caller that reads fields afterwards has
    // to call First again.
    for (ds->First(); !ds->Eof(); ds->Next())
      out.push_back(ds->FieldByName("CODIGOEMPRESA")->AsString() + "/" + ds->FieldByName("CODIGOESTAB")->AsString() +
                    " " + ds->FieldByName("LIVRO")->AsString() + " " + ds->FieldByName("FOLHA")->AsString() + " " +
                    ds->FieldByName("INDICE")->AsString());
    return out;
  }
  // Reads the text from the editor, as the user sees it. The field must exist, since the editor is
  // used without a check.
  static std::string Texto(TFormSession& f, const std::string& campo) { return f.Editor(campo)->GetAsString(); }

  static TempDir* Dir;
  static std::string Db;
};
TempDir* FormFixture::Dir = nullptr;
std::string FormFixture::Db;

// ---- shortcuts, controls, actions, editors ---------------------------------------

TEST(FormShortcuts, TextAndShortcutConvertBothWays) {
  // Code 0 stands for a text that is no shortcut. Function keys count up from 0x70 for F1, so F6
  // is 0x70 + 5 = 0x75 and F12 is 0x7B. Back is the one spelling a code is written in: "shift+f2"
  // comes back as "Shift+F2".
  struct Case {
    const char* Text;
    TShortCut Code;
    const char* Back;
  } cases[] = {{"F6", 0x75, "F6"},          {"f6", 0x75, "F6"},         {"F12", 0x7B, "F12"},
               {"Ctrl+S", scCtrl | 'S', "Ctrl+S"}, {"shift+f2", scShift | 0x71, "Shift+F2"},
               {"Alt+X", scAlt | 'X', "Alt+X"}, {"Enter", 0x0D, "Enter"},     {"Del", 0x2E, "Del"},
               {"F13", 0, ""},               {"F0", 0, ""},               {"F06", 0, ""},
               {"", 0, ""},                  {"Ctrl+", 0, ""},            {"Configuracao", 0, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(TextToShortCut(c.Text), c.Code);
    // Starts from the expected code and not from the result above, so an error in one direction
    // does not hide in the other. Code 0 gives an empty text.
    EXPECT_EQ(ShortCutToText(c.Code), c.Back);
  }
}

TEST(FormControls, ParentFormActionsAndButtons) {
  TnFrmVisual form;
  TWinControl* painel = form.AddControl<TWinControl>("Painel");
  TWinControl* interno = painel->AddControl<TWinControl>("Interno");
  EXPECT_EQ(GetParentForm(interno, true), &form);
  // The search goes below the direct children, as Interno sits inside Painel, and does not mind
  // upper or lower case.
  EXPECT_EQ(form.FindChildControl("interno"), interno);
  TWinControl solto;
  EXPECT_EQ(GetParentForm(&solto, true), nullptr);
  // A form inside another: the outermost one when asked for the top form.
  TForm* dentro = painel->AddControl<TForm>("Dentro");
  TWinControl* c = dentro->AddControl<TWinControl>("C");
  EXPECT_EQ(GetParentForm(c, true), &form);
  // With false the search stops at the nearest form, which is the inner one.
  EXPECT_EQ(GetParentForm(c, false), dentro);

  int cliques = 0;
  // The name "Teste" gives both the caption and the action's name, "act" plus the name. The
  // handler holds a reference to cliques, so the counter is declared outside it and lives through
  // all the clicks.
  TToolButton* b = form.CriarToolButton("Teste", "Dica", 7, [&](TObject*) { ++cliques; }, TextToShortCut("Ctrl+T"));
  TAction* act = form.ActionList()->FindAction("ACTTESTE");
  ASSERT_NE(act, nullptr);
  EXPECT_EQ(b->Action(), act);
  EXPECT_EQ(act->Caption, "Teste");
  EXPECT_TRUE(b->Click());
  EXPECT_EQ(form.ActionList()->FindShortCut(scCtrl | 'T'), act);
  // Button and action share this one switch: once it is off, both Click and Execute return false
  // and the handler does not run.
  act->Enabled = false;
  EXPECT_FALSE(b->Click());
  EXPECT_FALSE(act->Execute());
  // The one click is the one made while the action was enabled.
  EXPECT_EQ(cliques, 1);
  // A second button of the same name is refused, and the refusal leaves no half-made action
  // behind: the list still counts one.
  EXPECT_THROW(form.CriarToolButton("Teste", "", 0, nullptr, 0), Exception);
  EXPECT_EQ(form.ActionList()->Count(), 1);
}

TEST(FormControls, EditorsAreViewsOverTheParametersWhileTheyLive) {
  // The parameters are declared outside the inner block, so they outlive the form and can be asked
  // about its editors once it is gone.
  TnpqPowerParam params;
  TnpqParamItem* item = params.AddParam("pNumeroFolha", "2");
  params.AddParam("pSemEditor", "x");
  {
    TnFrmVisual form;
    TnFraControle* ed = form.AddControl<TnFraControle>(&params, item);
    EXPECT_EQ(params.EdFindFieldControl("PNUMEROFOLHA"), ed);
    EXPECT_EQ(ed->GetAsString(), "2");
    // The editor keeps no copy of its own: the number is written straight to the parameter as the
    // text "15".
    ed->SetAsInteger(15);
    EXPECT_EQ(params.GetValues("pNumeroFolha"), "15");
    ed->Clear();
    EXPECT_EQ(item->GetValue(), "");
    // The switches are set through the parameters and read from the editor, the opposite direction
    // to the value above.
    params.EdEnabledField("pNumeroFolha", false);
    params.EdRequiredField("pNumeroFolha", true);
    EXPECT_FALSE(ed->Enabled());
    EXPECT_TRUE(ed->Required());
    EXPECT_EQ(params.EdFindFieldControl("pSemEditor"), nullptr);
  }
  // The form is gone: no editor is found any more, and the flags stay on the item.
  EXPECT_EQ(params.EdFindFieldControl("pNumeroFolha"), nullptr);
  EXPECT_FALSE(item->Enabled);
  // A parameter without an editor keeps the flag on its own item.
  params.EdEnabledField("pSemEditor", false);
  EXPECT_FALSE(params.ParamUnCheck("pSemEditor")->Enabled);
  params.EdEnabledField("pNaoExiste", false);  // nothing to switch
  // Switching an unknown name must not add a parameter of that name.
  EXPECT_FALSE(params.ParamExists("pNaoExiste"));
}

// ---- the book-and-folio dialog ----------------------------------------------------

TEST_F(FormFixture, DialogLoadsCompaniesAndBranchesForItsFilters) {
  auto f = Abrir();  // connection and globals of a form
  struct Case {
    const char* Empresa;
    const char* Estab;
    // INDICE numbers the listed rows from 1, whatever the company. Branch 2/1 is row 3 in the full
    // list but row 1 when the filter leaves company 2 alone. "1-2" is a range of companies, and
    // with branch "2" it finds just 1/2, as company 2 has no such branch. Company 3 does not exist
    // and gives an empty list, not an error.
    std::vector<std::string> Linhas;
  } cases[] = {{"", "", {"1/1 0 0 1", "1/2 0 0 2", "2/1 0 0 3"}},
               {"1", "", {"1/1 0 0 1", "1/2 0 0 2"}},
               {" 2 ", "", {"2/1 0 0 1"}},
               {"", "1", {"1/1 0 0 1", "2/1 0 0 2"}},
               {"1-2", "2", {"1/2 0 0 1"}},
               {"3", "", {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Empresa) + ";" + c.Estab);
    // A new dialog for each case, so no filter or row of the case before is left in it.
    TnFrmDlgConfLivroFolha dlg(nullptr);
    dlg.SetCodigoEmpresa(c.Empresa);
    dlg.SetCodigoEstab(c.Estab);
    f->DefinirUsuarioDialogo("", false);
    EXPECT_EQ(dlg.ShowModal(), mrOk);
    EXPECT_EQ(Linhas(dlg.ClientDataSet()), c.Linhas);
    TnClientDataSet* ds = dlg.ClientDataSet();
    // CHAVE holds the two trimmed filters joined by a semicolon, the same in each row of a load: "
    // 2 " and "" give "2;".
    for (ds->First(); !ds->Eof(); ds->Next())
      EXPECT_EQ(ds->FieldByName("CHAVE")->AsString(), Trim(c.Empresa) + ";" + Trim(c.Estab));
  }
  // The columns the print runs read, from the database.
  TnFrmDlgConfLivroFolha dlg(nullptr);
  dlg.SetCodigoEmpresa("1");
  dlg.SetCodigoEstab("2");
  dlg.ShowModal();
  TnClientDataSet* ds = dlg.ClientDataSet();
  ASSERT_EQ(ds->RecordCount(), 1);
  EXPECT_EQ(ds->FieldByName("NOMEEMPRESA")->AsString(), "Alfa Indústria Ltda");
  // CODIGOFILIAL repeats the branch number under a second name.
  EXPECT_EQ(ds->FieldByName("CODIGOFILIAL")->AsInteger(), 2);
  EXPECT_EQ(ds->FieldByName("SIGLAESTADO")->AsString(), "AL");
  EXPECT_EQ(ds->FieldByName("INSCRFEDERAL")->AsString(), "11222333000262");
  EXPECT_EQ(ds->FieldByName("INSCRESTAD")->AsString(), "456");
  EXPECT_EQ(ds->FieldByName("NUMEROREGIST")->AsString(), "JC-2");
  EXPECT_EQ(ds->FieldByName("TIPOINFCABECALHO")->AsInteger(), 2);
  // Company 2 has no row in CFGEMPRESAGEM, so the header kind falls back to 1 instead of coming
  // back null.
  TnFrmDlgConfLivroFolha dlg2(nullptr);
  dlg2.SetCodigoEmpresa("2");
  dlg2.ShowModal();
  EXPECT_EQ(dlg2.ClientDataSet()->FieldByName("TIPOINFCABECALHO")->AsInteger(), 1);  // not configured
  // Filter texts are intervals of codes, never SQL.
  for (const char* bad : {"1 or 1=1", "x", "1'--"}) {
    TnFrmDlgConfLivroFolha d(nullptr);
    // The setter takes any text. The filter is read as codes when the dialog opens, so the error
    // comes from ShowModal.
    d.SetCodigoEmpresa(bad);
    EXPECT_THROW(d.ShowModal(), EConvertError) << bad;
  }
}

TEST_F(FormFixture, DialogEditsComeFromCsvAndABadLineChangesNothing) {
  auto f = Abrir();
  TnFrmDlgConfLivroFolha dlg(nullptr);
  dlg.SetCodigoEmpresa("");
  dlg.SetCodigoEstab("");
  // Loads all three branches. Edits can change listed rows but not add any, so this has to come
  // first.
  dlg.ShowModal();
  // The text mixes what a spreadsheet may write: a byte order mark, lower-case names, commas, both
  // line endings and a blank line. The literal is split after the mark because the "c" that
  // follows would be read as one more hex digit of \xBF. The result, 2, counts the rows edited.
  EXPECT_EQ(dlg.AplicarEdicoes("\xEF\xBB\xBF" "codigoempresa,CODIGOESTAB,LIVRO,FOLHA,INDICE\r\n1,2,7,30,\n\n2,1,,,0\n"), 2);
  // An empty cell leaves its value alone: 1/2 takes book 7 and folio 30 but keeps index 2, and 2/1
  // changes just its index to 0.
  EXPECT_EQ(Linhas(dlg.ClientDataSet()), (std::vector<std::string>{"1/1 0 0 1", "1/2 7 30 2", "2/1 0 0 0"}));
  struct Case {
    std::string Csv;
    std::string Mensagem;
  } cases[] = {
      {"CODIGOEMPRESA;CODIGOESTAB;LIVRO\n1;1;5\n9;1;5\n", "Linha 3: a empresa 9, filial 1, não está na lista do diálogo."},
      {"CODIGOEMPRESA;CODIGOESTAB;LIVRO\n1;1;5\n1;2;x\n", "Linha 3: LIVRO 'x' não é um número inteiro."},
      {"CODIGOEMPRESA;CODIGOESTAB;NOME\n1;1;a\n", "Linha 1: coluna desconhecida 'NOME'"},
      {"CODIGOEMPRESA;LIVRO\n1;5\n", "o cabeçalho precisa das colunas CODIGOEMPRESA e CODIGOESTAB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Csv);
    try {
      dlg.AplicarEdicoes(c.Csv);
      ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
      // Looks for a part of the message, so the text around it may vary.
      EXPECT_NE(e.Message.find(c.Mensagem), std::string::npos) << e.Message;
    }
    // The good line before the bad one did not change the row either.
    EXPECT_EQ(Linhas(dlg.ClientDataSet()), (std::vector<std::string>{"1/1 0 0 1", "1/2 7 30 2", "2/1 0 0 0"}));
  }
}

// ---- the book-and-folio action ----------------------------------------------------

TEST_F(FormFixture, ButtonIsMadeOnTheVisualFormWithItsProperties) {
  auto f = Abrir();
  TnRptTesteLivroFolha& obj = Objeto(*f);
  // The mark for "not opened yet". An empty text would not do, because an empty filter is a valid
  // one and is remembered as such after an opening.
  EXPECT_EQ(obj.FConf.FOldConfCodEmpresa, "/-#%*&-/");
  EXPECT_EQ(obj.FConf.FOldConfCodEstab, "/-#%*&-/");
  EXPECT_EQ(obj.FConf.cdsConfLivroFolha, nullptr);
  TAction* act = f->Form()->ActionList()->FindAction("actConfiguracao");
  ASSERT_NE(act, nullptr);
  EXPECT_EQ(obj.FConf.FAction, act);
  // Enabled from the start because "pInclLivroFol" is 1 by default.
  EXPECT_TRUE(act->Enabled);
  EXPECT_EQ(act->Hint, "Empresa/Filiais - Configurações do Número de Livro e Folha");
  EXPECT_EQ(act->ImageIndex, 223);
  EXPECT_EQ(ShortCutToText(act->ShortCut), "F6");
  EXPECT_EQ(act->Caption, "Configuracao");
  ASSERT_EQ(f->Form()->ToolButtons().size(), 1u);
  // The tool button and F6 lead to the same action, so disabling it stops both.
  EXPECT_EQ(f->Form()->ToolButtons()[0]->Action(), act);

  // On a form that is not a TnFrmVisual: no button, no action, but the sentinel.
  TnrwReport report(TReportDefinition::LoadFromText(kDefinicaoTeste, "teste"));
  TnRptTesteLivroFolha outro(&report);
  // Puts in a value other than the mark, so the check below proves that configuring resets it even
  // where no button is made.
  outro.FConf.FOldConfCodEmpresa = "1";
  TForm simples;
  TWinControl* painel = simples.AddControl<TWinControl>("Painel");
  outro.DepoisConfigurar(painel);
  EXPECT_EQ(outro.FConf.FAction, nullptr);
  EXPECT_EQ(outro.FConf.FOldConfCodEmpresa, "/-#%*&-/");
  outro.DoParamChange(nullptr, report.GetParams()->Param("pInclLivroFol"));  // no action to enable: no fault
}

TEST_F(FormFixture, SecondOpeningWithTheSameFiltersShowsTheKeptRows) {
  auto f = Abrir();
  f->Digitar("pCodigoEmpresa", " 1 ");  // trimmed for the dialog
  // The first opening has filters to pass, since the mark differs from any typed text here, and
  // the user leaves book 7 and folio 30 on branch 2.
  F6(*f, "CODIGOEMPRESA;CODIGOESTAB;LIVRO;FOLHA\n1;2;7;30\n");
  F6(*f);
  ASSERT_EQ(f->Dialogos().size(), 2u);
  const TDialogRecord& primeira = f->Dialogos()[0];
  EXPECT_TRUE(primeira.Filtros);
  EXPECT_EQ(primeira.CodigoEmpresa, "1");
  EXPECT_EQ(primeira.CodigoEstab, "");
  // The record holds the rows as the dialog first showed them, before the user's edits, so 1/2
  // still has zeros.
  EXPECT_EQ(Linhas(primeira.Mostradas.get()), (std::vector<std::string>{"1/1 0 0 1", "1/2 0 0 2"}));
  // No filters the second time: the dialog shows what the user left there.
  const TDialogRecord& segunda = f->Dialogos()[1];
  EXPECT_FALSE(segunda.Filtros);
  EXPECT_EQ(Linhas(segunda.Mostradas.get()), (std::vector<std::string>{"1/1 0 0 1", "1/2 7 30 2"}));
  TnRptTesteLivroFolha& obj = Objeto(*f);
  // The trimmed text is remembered, not the " 1 " typed.
  EXPECT_EQ(obj.FConf.FOldConfCodEmpresa, "1");
  EXPECT_EQ(obj.FConf.FOldConfCodEstab, "");
  // The second opening made no edits, and its rows are copied back unchanged.
  EXPECT_EQ(Linhas(obj.FConf.cdsConfLivroFolha.get()), (std::vector<std::string>{"1/1 0 0 1", "1/2 7 30 2"}));
}

TEST_F(FormFixture, ChangedBranchPassesBothFiltersAndReplacesTheKeptRows) {
  auto f = Abrir();
  F6(*f, "CODIGOEMPRESA;CODIGOESTAB;LIVRO;FOLHA\n1;1;4;11\n1;2;7;30\n");
  // Just the branch changes, yet the company is passed again with it: one differing filter is
  // enough to load the list anew.
  f->Digitar("pCodigoEstab", "2");
  F6(*f);
  ASSERT_EQ(f->Dialogos().size(), 2u);
  const TDialogRecord& segunda = f->Dialogos()[1];
  EXPECT_TRUE(segunda.Filtros);
  EXPECT_EQ(segunda.CodigoEmpresa, "1");
  EXPECT_EQ(segunda.CodigoEstab, "2");
  // Fresh from the database: the earlier edits are gone from the dialog and from the kept rows.
  EXPECT_EQ(Linhas(segunda.Mostradas.get()), (std::vector<std::string>{"1/2 0 0 1"}));
  EXPECT_EQ(Linhas(Objeto(*f).FConf.cdsConfLivroFolha.get()), (std::vector<std::string>{"1/2 0 0 1"}));
}

TEST_F(FormFixture, CancelledDialogStillCopiesItsRows) {
  auto f = Abrir();
  // The true closes the dialog with Cancel after the edits have been made.
  F6(*f, "CODIGOEMPRESA;CODIGOESTAB;FOLHA;INDICE\n1;1;50;-1\n", true);
  ASSERT_EQ(f->Dialogos().size(), 1u);
  EXPECT_EQ(f->Dialogos()[0].Resultado, mrCancel);
  // The copy does not depend on how the dialog was closed: folio 50 and index -1 are kept.
  EXPECT_EQ(Linhas(Objeto(*f).FConf.cdsConfLivroFolha.get()), (std::vector<std::string>{"1/1 0 50 -1", "1/2 0 0 2"}));
}

TEST_F(FormFixture, DialogThatFailsToOpenPassesItsFiltersAgain) {
  auto f = Abrir();
  // Typing does not check the text; it fails when the dialog turns it into codes.
  f->Digitar("pCodigoEmpresa", "abc");
  EXPECT_THROW(F6(*f), EConvertError);
  // After the failure the mark is in place, not "abc", so the next opening passes its filters
  // whatever they are.
  EXPECT_EQ(Objeto(*f).FConf.FOldConfCodEmpresa, "/-#%*&-/");
  f->Digitar("pCodigoEmpresa", "2");
  F6(*f);
  ASSERT_EQ(f->Dialogos().size(), 1u);  // the failed one never reached the user
  EXPECT_TRUE(f->Dialogos()[0].Filtros);
  EXPECT_EQ(Linhas(Objeto(*f).FConf.cdsConfLivroFolha.get()), (std::vector<std::string>{"2/1 0 0 1"}));
}

TEST_F(FormFixture, EnablingComparesTheEditorTextsWithOneExactly) {
  // The texts are compared, not the numbers: " 1", "1 " and "01" all leave the action disabled. In
  // the branch reaction both fields have to be "1".
  struct Case {
    const char* Incl;
    const char* Cada;
    bool Habilitado;
  } cases[] = {{"1", "1", true},  {" 1", "1", false}, {"01", "1", false}, {"1 ", "1", false},
               {"1", "0", false}, {"1", "", false},   {"0", "1", false},  {"1", "01", false}};
  auto f = Abrir("", true);
  TnRptTesteLivroFolha& obj = Objeto(*f);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("'") + c.Incl + "' '" + c.Cada + "'");
    f->Digitar("pInclLivroFol", c.Incl);
    f->Digitar("pImpRelCadaFilial", c.Cada);
    // Called directly to check its answer; the line after checks that the action follows it.
    EXPECT_EQ(obj.FConf.HabilitarConfiguracaoLivroFolha(), c.Habilitado);
    EXPECT_EQ(obj.FConf.FAction->Enabled, c.Habilitado);
  }
  // The balance-sheet reaction touches the action only for its two parameters.
  f->Digitar("pInclLivroFol", "1");
  f->Digitar("pImpRelCadaFilial", "1");
  // Disabled by hand against what the fields say. If the neutral field made the reaction work the
  // state out again, the action would come back on.
  obj.FConf.FAction->Enabled = false;
  f->Digitar("pObservacao", "x");
  EXPECT_FALSE(obj.FConf.FAction->Enabled);
  // Pressing the shortcut of a disabled action does nothing.
  bool executou = true;
  // The action is found and returned although it is disabled. The flag starts as true, so the
  // false below must have been written by the call.
  EXPECT_NE(f->Pressionar(TextToShortCut("F6"), executou), nullptr);
  EXPECT_FALSE(executou);
  EXPECT_TRUE(f->Dialogos().empty());

  // The plain reaction follows "pInclLivroFol" alone, on every change.
  auto g = Abrir("", false);
  TAction* act = Objeto(*g).FConf.FAction;
  // The first "1" equals the default and fires no change, so it checks the state from opening. The
  // last one checks that the action comes back after two texts that disabled it.
  for (const char* v : {"1", "01", " 1", "1"}) {
    g->Digitar("pInclLivroFol", v);
    EXPECT_EQ(act->Enabled, std::string(v) == "1") << v;
  }
  // The same trial as above with the opposite result: here any change works the state out again,
  // so the action is enabled once more.
  act->Enabled = false;
  g->Digitar("pObservacao", "y");
  EXPECT_TRUE(act->Enabled);
}

TEST_F(FormFixture, FirstChangeClearsTheCompanyFieldsThenOnlyACompanySwitch) {
  for (bool filiais : {false, true}) {
    SCOPED_TRACE(filiais ? "balanço" : "simples");
    auto f = Abrir("1", filiais);
    // Set on the editor itself and not typed through the session, so no reaction runs and the
    // first change is still to come.
    f->Editor("pCodigoEstab")->SetAsString("2");
    // Opening the form clears nothing; the first change does.
    EXPECT_EQ(Texto(*f, "pNumeroLivro"), "3");
    // A field unrelated to the company is enough: the reaction compares the active company at each
    // change, whichever field changed.
    f->Digitar("pObservacao", "a");
    EXPECT_EQ(Texto(*f, "pCodigoEstab"), "");
    EXPECT_EQ(Texto(*f, "pNumeroLivro"), "");
    EXPECT_EQ(Texto(*f, "pNumeroFolha"), "");
    // Later changes with the same company leave what the user typed.
    f->Digitar("pNumeroLivro", "5");
    f->Digitar("pCodigoEstab", "1");
    f->Digitar("pObservacao", "b");
    EXPECT_EQ(Texto(*f, "pNumeroLivro"), "5");
    EXPECT_EQ(Texto(*f, "pCodigoEstab"), "1");
    // A switch of the active company clears them at the next change.
    f->SetEmpresaAtiva("2");
    // The switch alone clears nothing, as no parameter has changed yet.
    EXPECT_EQ(Texto(*f, "pNumeroLivro"), "5");
    f->Digitar("pObservacao", "c");
    EXPECT_EQ(Texto(*f, "pNumeroLivro"), "");
    EXPECT_EQ(Texto(*f, "pCodigoEstab"), "");
  }
  // Without an active company nothing is cleared.
  auto g = Abrir("");
  g->Digitar("pObservacao", "a");
  EXPECT_EQ(Texto(*g, "pNumeroLivro"), "3");
  // The plain reaction trims the company; the balance-sheet one compares it as read.
  auto s = Abrir(" 1", false);
  // This first change clears the fields and remembers company " 1". The book is typed afterwards,
  // so it shows whether "1" then counts as another company.
  s->Digitar("pObservacao", "a");
  s->Digitar("pNumeroLivro", "5");
  s->SetEmpresaAtiva("1");
  s->Digitar("pObservacao", "b");
  EXPECT_EQ(Texto(*s, "pNumeroLivro"), "5");
  auto b = Abrir(" 1", true);
  b->Digitar("pObservacao", "a");
  b->Digitar("pNumeroLivro", "5");
  b->SetEmpresaAtiva("1");
  b->Digitar("pObservacao", "b");
  // Compared as read, " 1" and "1" are two companies, so the typed book is cleared.
  EXPECT_EQ(Texto(*b, "pNumeroLivro"), "");
}

TEST_F(FormFixture, PrintingFromTheFormUsesTheKeptConfiguration) {
  auto f = Abrir();
  // The required field has to be filled or Imprimir would refuse.
  f->Digitar("pObservacao", "ok");
  TPrintResult antes = f->Imprimir();
  ASSERT_EQ(antes.Log.Pages.size(), 1u);
  EXPECT_EQ(antes.Log.Pages[0].Sections.back().Objects[0].Text, "sem configuração");
  EXPECT_EQ(antes.Log.Version, "[versao: 9.9.9.9]");

  F6(*f, "CODIGOEMPRESA;CODIGOESTAB;LIVRO;FOLHA\n1;2;7;30\n");
  TPrintResult depois = f->Imprimir();
  std::vector<std::string> linhas;
  for (const TPrintSection& s : depois.Log.Pages.at(0).Sections)
    if (s.Number == 8) linhas.push_back(s.Objects[0].Text);
  EXPECT_EQ(linhas, (std::vector<std::string>{"1/1 livro 0 folha 0", "1/2 livro 7 folha 30"}));
  // The object points back at the form, which keeps working after the print.
  EXPECT_EQ(f->ReportObject()->Report->GetParams(), f->Params());
  // The global connection is still the form's own, which the next F6 needs to load its rows.
  EXPECT_EQ(nDMConexao::Connection(), f->Connection());
  F6(*f);
  // The print did not disturb the remembered filters, so the dialog opens on the kept rows.
  EXPECT_FALSE(f->Dialogos().back().Filtros);
}

TEST_F(FormFixture, FormRefusesBlankRequiredFieldsAndDisabledTyping) {
  auto f = Abrir();
  try {
    f->Imprimir();
    FAIL() << "printed with a blank required field";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message, "Preencha o campo obrigatório \"Observação\" (pObservacao).");
  }
  f->Form()->Editor("pObservacao")->SetEnabled(false);
  EXPECT_NO_THROW(f->Imprimir());  // a disabled field is not asked for
  EXPECT_THROW(f->Digitar("pObservacao", "x"), Exception);
  EXPECT_THROW(f->Digitar("pNaoExiste", "x"), Exception);
  // Typing the same text fires no change.
  EXPECT_FALSE(f->Digitar("pCodigoEmpresa", "1"));
}

// ---- the modules' reactions -------------------------------------------------------

TEST_F(FormFixture, CompanyChartClearsBookAndFolioAtTheFirstChange) {
  TFormSession f(Opcoes("nRptCompanyChartWithoutBalance", "1"));
  EXPECT_TRUE(f.Form()->ActionList()->Actions().empty());  // no book-and-folio button on this listing
  EXPECT_EQ(Texto(f, "pNumeroLivro"), "1");
  EXPECT_EQ(Texto(f, "pNumeroFolha"), "2");
  // With company 1 active and none remembered, this first change clears the defaults 1 and 2 of
  // book and folio.
  f.Digitar("pClassifConta", "1");
  EXPECT_EQ(Texto(f, "pNumeroLivro"), "");
  EXPECT_EQ(Texto(f, "pNumeroFolha"), "");
  f.Digitar("pNumeroLivro", "4");
  f.Digitar("pNumeroFolha", "10");
  f.Digitar("pClassifConta", "2");
  EXPECT_EQ(Texto(f, "pNumeroLivro"), "4");
  f.SetEmpresaAtiva("2");
  f.Digitar("pImpSintetica", "1");
  EXPECT_EQ(Texto(f, "pNumeroLivro"), "");
  EXPECT_EQ(Texto(f, "pNumeroFolha"), "");
  // Entering and leaving fields is no change.
  f.Digitar("pNumeroLivro", "4");
  // Company 1 differs from the remembered 2, so a real change would clear the book now. That makes
  // the untouched "4" below proof that entering and leaving fire none.
  f.SetEmpresaAtiva("1");
  f.Entrar("pClassifConta");
  f.Sair("pClassifConta");
  EXPECT_EQ(Texto(f, "pNumeroLivro"), "4");
}

TEST_F(FormFixture, PersonGroupsSwitchTheOrderingFieldOnlyForTheLongForm) {
  TFormSession f(Opcoes("nRptPersonGroups"));
  auto estado = [&](const std::string& campo) {
    // Sums up one field as "hab" or "des", with "+obr" when required. A name not on the form gives
    // "?", which matches no expected state.
    for (const TEditorState& e : f.Estados())
      if (e.Name == campo) return std::string(e.Enabled ? "hab" : "des") + (e.Required ? "+obr" : "");
    return std::string("?");
  };
  EXPECT_EQ(estado("pOrdenarLista"), "hab");
  // The ordering is enabled and required for the exact text "0". Anything else disables it and
  // drops the requirement, even " 0" or "00".
  struct Case {
    const char* Valor;
    const char* Estado;
  } cases[] = {{"0", "hab+obr"}, {"1", "des"}, {"0", "hab+obr"}, {" 0", "des"}, {"00", "des"}, {"0 ", "des"}};
  for (const Case& c : cases) {
    f.Digitar("pListaClienteFornec", c.Valor);
    EXPECT_EQ(estado("pOrdenarLista"), c.Estado) << "'" << c.Valor << "'";
  }
  // Changes of other fields are ignored.
  f.Editor("pOrdenarLista")->SetEnabled(true);
  f.Digitar("pCodigoGruPessoa", "1");
  EXPECT_EQ(estado("pOrdenarLista"), "hab");
  // The long form asks for the ordering before printing.
  f.Digitar("pListaClienteFornec", "0");
  // The "0" typed just before made the ordering required, so blanking it must stop the print.
  f.Digitar("pOrdenarLista", "");
  try {
    f.Imprimir();
    FAIL() << "printed without an order";
  } catch (const Exception& e) {
    EXPECT_NE(e.Message.find("(pOrdenarLista)"), std::string::npos) << e.Message;
  }
}

// ---- nrw form ----------------------------------------------------------------------

TEST(FormCli, ScriptShowsTheEditorsAfterEachStepAndPrintsFromTheForm) {
  TempDir t;
  std::string db = t / "demo.sqlite";
  ASSERT_EQ(RunCmd(Nrw() + " demo-db " + Quote(db) + " --companies 2 --entries 100").Status, 0);
  {
    // The inner block closes the stream, so the whole script is on disk before the command reads
    // it.
    std::ofstream s(t / "roteiro.txt");
    s << "# grupos com pessoas\n"
         "set pListaClienteFornec=0\n"
         "\n"
         "set pOrdenarLista=NOMEPESSOA desc\n"
         "print -o " << (t / "grupos.json") << "\n"
         "set pListaClienteFornec=1\n";
  }
  CmdResult r = RunCmd(Nrw() + " form nRptPersonGroups --db " + Quote(db) + " --script " + Quote(t / "roteiro.txt"));
  ASSERT_EQ(r.Status, 0) << r.Err;
  EXPECT_NE(r.Out.find("Formulário de nRptPersonGroups - Grupos de Pessoas"), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("> set pListaClienteFornec=0\n"), std::string::npos);
  // The first step shows the default order, now required. The later lines show the typed one, and
  // then that disabling the field keeps its text.
  EXPECT_NE(r.Out.find("pOrdenarLista       = \"NOMEPESSOA\" [obrigatório]"), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("pOrdenarLista       = \"NOMEPESSOA desc\" [obrigatório]"), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("pOrdenarLista       = \"NOMEPESSOA desc\" [desabilitado]"), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("impresso em"), std::string::npos);
  // No format option is given: the .json ending of the output name is what makes the file JSON.
  nlohmann::json log = nlohmann::json::parse(ReadFile(t / "grupos.json"));
  EXPECT_EQ(log["module"], "nRptPersonGroups");
  // Members in descending name order on the first group's page.
  std::vector<std::string> nomes;
  for (const auto& sec : log["pages"][0]["sections"])
    if (sec["number"] == 12)
      for (const auto& o : sec["objects"])
        if (o["name"] == "EtqNomePessoa") nomes.push_back(o["text"]);
  // A list of no names or one would pass the order check whatever the print did. That check walks
  // the names backwards, so ascending from the end means descending on the page.
  ASSERT_GT(nomes.size(), 2u);
  // In the reader's order of names (accents after their base letter).
  EXPECT_TRUE(std::is_sorted(nomes.rbegin(), nomes.rend(),
                             [](const std::string& a, const std::string& b) { return AnsiCompareStr(a, b) < 0; }));
}

TEST(FormCli, ActionsOnTheCommandLineAndTheirErrors) {
  TempDir t;
  std::string db = t / "demo.sqlite";
  ASSERT_EQ(RunCmd(Nrw() + " demo-db " + Quote(db) + " --companies 2 --entries 100").Status, 0);
  CmdResult r = RunCmd(Nrw() + " form nRptCompanyChartWithoutBalance --db " + Quote(db) +
                       " --company 1 'set pCodigoEmpresa=2' 'print'");
  ASSERT_EQ(r.Status, 0) << r.Err;
  // The output holds the editors both before and after the step. Setting the company is the first
  // change with company 1 active, so the folio goes from "2" to blank.
  EXPECT_NE(r.Out.find("pNumeroFolha         = \"2\""), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("pNumeroFolha         = \"\""), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("Plano de Contas da Empresa"), std::string::npos);

  struct Case {
    // The text goes into the command line as it stands, so it brings its own quotes. The last case
    // holds two actions: typing 'x' into a flag is accepted, and the print after it refuses the
    // value.
    std::string Acao;
    std::string Mensagem;
  } cases[] = {
      {"'press F6'", "O formulário não tem ação com o atalho F6."},
      {"'set pNaoExiste=1'", "não tem o campo 'pNaoExiste'"},
      {"'press F99'", "Tecla desconhecida: F99"},
      {"'dance'", "Ação desconhecida: dance"},
      {"'set pImpSintetica=x' print", "Valor inválido para \"Somente sintéticas\" (pImpSintetica): 'x'."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Acao);
    CmdResult e = RunCmd(Nrw() + " form nRptCompanyChartWithoutBalance --db " + Quote(db) + " " + c.Acao);
    // Each failing action ends the command with status 1 and puts its message on the error output.
    EXPECT_EQ(e.Status, 1);
    EXPECT_NE(e.Err.find(c.Mensagem), std::string::npos) << e.Err;
  }
  CmdResult help = RunCmd(Nrw() + " form --help");
  EXPECT_EQ(help.Status, 0);
  EXPECT_NE(help.Out.find("press TECLA [ARQ.csv] [cancel]"), std::string::npos);
}

}  // namespace
