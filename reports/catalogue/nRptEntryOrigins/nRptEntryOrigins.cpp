// Entry origins: one line per origin, marked standard (a code that is not a
// whole number) or user-defined; "pTipo" 1 lists the user-defined ones only,
// 2 the standard ones only, any other number all. No company header, no page
// breaks of its own; the listing does not stop on a cancel.
#include <string>

#include "frame/nrwBaseDllReg.h"
#include "host/core/rtl.h"
#include "reports/common/catalogue/walk.h"

using namespace nrw;

class TnRptEntryOrigins : public TnrwBaseDll {
public:
  using TnrwBaseDll::TnrwBaseDll;

  std::string Versao() override { return "[versao: 1.0.0.0]"; }
  void ImprimirInterno() override;
  void DoParamChange(TObject*, TnpqParamItem*) override {}
  void DoParamEnter(TObject*, TnpqParamItem*) override {}
  void DoParamExit(TObject*, TnpqParamItem*) override {}
};

void TnRptEntryOrigins::ImprimirInterno() {
  // 1. Field and progress total (skipped rows included).
  DataSet->First();
  TField* fldCodigo = DataSet->FieldByName("CodigoOrigLctoCtb");
  catalogo::TProgresso progresso(Report, DataSet->RecordCount(), false);

  // 2. One line per origin of the chosen kind.
  while (!DataSet->Eof()) {
    const int tipo = StrToInt(RepParam("pTipo"));  // strict, on every row
    const bool padrao = StrToIntDef(fldCodigo->AsString(), -1) == -1;
    if ((tipo == 1 && padrao) || (tipo == 2 && !padrao)) {
      DataSet->Next();
      continue;
    }
    RepObjCaption("tipo", padrao ? "Padrão" : "Usuário");
    RepPrintSection(8);
    progresso.Avancar();  // a cancel does not stop this listing
    DataSet->Next();
  }
}

NRW_MAIN_BLOCK(TnRptEntryOrigins)
