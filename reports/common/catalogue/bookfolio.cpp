/*
 * Puts a button on the parameter form that opens the book-and-folio dialog, and carries the
 * dialog's rows from one opening to the next and on to printing. DepoisConfigurar must run first,
 * because it stores the parameters and the action that the handler and the field-change reactions
 * use. The kept dataset and the two remembered filter texts together decide whether the dialog
 * reloads or gets its old rows back.
 */
#include "reports/common/catalogue/bookfolio.h"

#include "host/core/rtl.h"
#include "host/data/nutildb.h"
#include "reports/common/catalogue/activecompany.h"

namespace nrw::catalogo {

const char* const kSentinelaConfLivroFolha = "/-#%*&-/";

void TConfLivroFolha::DepoisConfigurar(TnpqPowerParam* params, TWinControl* control) {
  FParams = params;
  FOldConfCodEmpresa = kSentinelaConfLivroFolha;
  FOldConfCodEstab = kSentinelaConfLivroFolha;
  FAction = nullptr;
  auto* form = dynamic_cast<TnFrmVisual*>(GetParentForm(control, true));
  if (!form) return;
  // The handler captures this object, which must therefore stay alive as long as the button can be
  // used.
  form->CriarToolButton(
      "Configuracao", "Empresa/Filiais - Configurações do Número de Livro e Folha", 223,
      [this](TObject* sender) { ExecutarConfiguracaoLivroFolha(sender); }, TextToShortCut("F6"), 0, -1, true, true,
      false, nullptr, "");
  FAction = form->ActionList()->FindAction("actConfiguracao");
  if (FAction) FAction->Enabled = true;
}

void TConfLivroFolha::ExecutarConfiguracaoLivroFolha(TObject*) {
  auto dlg = std::make_unique<TnFrmDlgConfLivroFolha>(nullptr);
  const std::string empresa = Trim(TextoEditor(FParams, "pCodigoEmpresa"));
  const std::string estab = Trim(TextoEditor(FParams, "pCodigoEstab"));
  // Only the last opening is remembered: going from company 1 to 2 and back to 1 loads the rows
  // again and does not bring back what was edited for 1 at first.
  if (!cdsConfLivroFolha || empresa != FOldConfCodEmpresa || estab != FOldConfCodEstab) {
    dlg->SetCodigoEmpresa(empresa);
    dlg->SetCodigoEstab(estab);
    if (!cdsConfLivroFolha) {
      cdsConfLivroFolha = std::make_unique<TnClientDataSet>();
      cdsConfLivroFolha->FieldDefs().Assign(dlg->ClientDataSet()->FieldDefs());
      cdsConfLivroFolha->CreateDataSet();
      cdsConfLivroFolha->SetLogChanges(false);
    }
  } else {
    // Same filters as the last opening: the dialog shows what the user left there.
    Nutildb::CopyDataCDS(cdsConfLivroFolha.get(), dlg->ClientDataSet(), false);
  }
  // The answer is not looked at: a cancelled dialog's rows are kept too.
  dlg->ShowModal();
  Nutildb::CopyDataCDS(dlg->ClientDataSet(), cdsConfLivroFolha.get(), false);
  // Remembered only once the dialog has shown them, so that a dialog that
  // failed to open (an invalid filter text) passes its filters again next time.
  FOldConfCodEmpresa = empresa;
  FOldConfCodEstab = estab;
}

bool TConfLivroFolha::HabilitarConfiguracaoLivroFolha(TnpqPowerParam* params) {
  return TextoEditor(params, "pInclLivroFol") == "1" && TextoEditor(params, "pImpRelCadaFilial") == "1";
}

bool TConfLivroFolha::HabilitarConfiguracaoLivroFolha() const { return HabilitarConfiguracaoLivroFolha(FParams); }

void TConfLivroFolha::DoParamChangeSimples(TnpqPowerParam* params, std::string& FOldCodigoEstab) {
  // Despite its name, FOldCodigoEstab carries the active company's code here, trimmed before it is
  // compared and stored.
  LimparFilialLivroFolhaAoTrocarEmpresa(params, FOldCodigoEstab, true);
  if (FAction) FAction->Enabled = TextoEditor(params, "pInclLivroFol") == "1";
}

void TConfLivroFolha::DoParamChangeFiliais(TnpqPowerParam* params, std::string& FOldCodEmpAtiva,
                                           const TnpqParamItem* Param) {
  LimparFilialLivroFolhaAoTrocarEmpresa(params, FOldCodEmpAtiva, false);
  // The clearing above runs for any field, while the action is recalculated just for these two;
  // with a null Param it keeps its state.
  if (Param && FAction && (SameText(Param->Name(), "pInclLivroFol") || SameText(Param->Name(), "pImpRelCadaFilial")))
    FAction->Enabled = HabilitarConfiguracaoLivroFolha(params);
}

TnClientDataSet* ClonarLinhasLivroFolha(TnClientDataSet* conf, const std::string& empresa, const std::string& estab) {
  if (!conf || !conf->Active() || !conf->FindField("CHAVE")) return nullptr;
  // Gives `conf` its former index back on both returns below, and also when the search or the
  // cloning raises.
  struct TVolta {
    TnClientDataSet* C;
    std::string I;
    ~TVolta() { C->SetIndexFieldNames(I); }
  } volta{conf, conf->GetIndexFieldNames()};
  conf->SetIndexFieldNames("CHAVE");
  // Company "1" and branch "2" are looked up as "1;2", so the texts must be written as they were
  // when the rows were made.
  if (!conf->FindKey({Variant(empresa + ";" + estab)})) return nullptr;
  return Nutildb::CloneCDS(conf);
}

}  // namespace nrw::catalogo
