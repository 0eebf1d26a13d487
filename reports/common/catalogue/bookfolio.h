// The book-and-folio configuration action of the parameter forms of the
// reports that number their pages as folios of a bound book (balance sheets,
// journal, general ledger, abbreviations book...). The form gets a tool
// button "Configuracao" (shortcut F6) that opens the book-and-folio dialog
// for the companies and branches of the form's "pCodigoEmpresa" and
// "pCodigoEstab"; what the user leaves in the dialog is kept in
// cdsConfLivroFolha for as long as the report object lives, and the print
// runs read it from there.
//
// A report class with the action holds one TConfLivroFolha as a field and
// calls it from its DepoisConfigurar (after the inherited call) and from its
// DoParamChange.
#pragma once
#include <memory>
#include <string>

#include "host/core/dataset.h"
#include "host/report/form.h"
#include "host/report/params.h"

namespace nrw::catalogo {

// The remembered filter texts after the form is built: no trimmed company or
// branch text equals it, so the first opening always passes the filters.
extern const char* const kSentinelaConfLivroFolha;  // "/-#%*&-/"

class TConfLivroFolha {
public:
  // The body of DepoisConfigurar after the inherited call: sets the
  // remembered filters to the sentinel and, when the control lies on a
  // TnFrmVisual, creates the button and keeps its action, enabled. On another
  // form there is no button and FAction stays nil.
  void DepoisConfigurar(TnpqPowerParam* params, TWinControl* control);

  // The button's handler: opens the dialog. With the same (trimmed) company
  // and branch texts as the last opening the dialog gets no filters and shows
  // the kept rows; otherwise it loads its rows for the new filters. Whatever
  // the dialog holds when it closes, by OK or by cancel, replaces the kept rows.
  void ExecutarConfiguracaoLivroFolha(TObject* Sender);

  // The enabling rule of the balance-sheet family: the editors of
  // "pInclLivroFol" and "pImpRelCadaFilial" both hold exactly "1" (a leading
  // blank or zero does not count).
  bool HabilitarConfiguracaoLivroFolha() const;
  static bool HabilitarConfiguracaoLivroFolha(TnpqPowerParam* params);

  // The company-change reaction of the abbreviations book, on every change:
  // the trimmed active company against FOldCodigoEstab clears "pCodigoEstab",
  // "pNumeroLivro" and "pNumeroFolha"; then the action (when there is one) is
  // enabled exactly when the editor of "pInclLivroFol" holds "1".
  void DoParamChangeSimples(TnpqPowerParam* params, std::string& FOldCodigoEstab);

  // The company-change reaction of the balance sheets and the journal: the
  // active company (as read) against FOldCodEmpAtiva clears the same three
  // fields; a change of "pInclLivroFol" or "pImpRelCadaFilial" (any case)
  // sets the action's Enabled to HabilitarConfiguracaoLivroFolha.
  void DoParamChangeFiliais(TnpqPowerParam* params, std::string& FOldCodEmpAtiva, const TnpqParamItem* Param);

  TAction* FAction = nullptr;            // the button's action; nil without a button
  std::string FOldConfCodEmpresa;        // company text of the last opening
  std::string FOldConfCodEstab;          // branch text of the last opening
  std::unique_ptr<TnClientDataSet> cdsConfLivroFolha;  // the kept rows; nil until the first opening

private:
  TnpqPowerParam* FParams = nullptr;     // the form's parameters (their editors)
};

// The rows the book-and-folio dialog kept (`conf`, indexed by its "CHAVE"
// "company;branch"), cloned, when they were made for these company and branch
// texts; nullptr otherwise (no dialog rows, or rows of other filters). The
// caller owns the clone; `conf` keeps its index.
TnClientDataSet* ClonarLinhasLivroFolha(TnClientDataSet* conf, const std::string& empresa, const std::string& estab);

}  // namespace nrw::catalogo
