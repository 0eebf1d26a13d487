// Explanatory notes by period: the note texts the definition's own query
// returns, one memo band each, as stored. The company header follows the
// rows: when the company changes the new company begins on a page of its
// own, with its header and the page numbers starting again at 1. No SQL of
// its own, no tables, no recognition, no signatures.
#include <memory>
#include <string>

#include "frame/nrwBaseDllReg.h"
#include "host/core/rtl.h"
#include "host/report/cabecalho.h"
#include "host/sheet/planilha.h"

using namespace nrw;

class TnRptExplanatoryNotesPeriod : public TnrwBaseDll {
public:
  using TnrwBaseDll::TnrwBaseDll;

  std::string Versao() override { return "[versao: 1.0.19.0]"; }
  void ImprimirInterno() override;
  void DoParamChange(TObject*, TnpqParamItem*) override {}
  void DoParamEnter(TObject*, TnpqParamItem*) override {}
  void DoParamExit(TObject*, TnpqParamItem*) override {}

private:
  std::unique_ptr<TnCabecalhoRelatorio> FCabecalho;
  std::unique_ptr<TnCtbDMPlanilha> FPlanilha;
};

void TnRptExplanatoryNotesPeriod::ImprimirInterno() {
  TnClientDataSet* ds = DataSet;
  ds->First();
  int n = 0;
  const int total = ds->RecordCount();
  TField* fEmpresa = ds->FieldByName("CodigoEmpresa");
  TField* fTexto = ds->FieldByName("DETALHNOTAEXPLICA");
  auto empresa = [&] { return ds->IsEmpty() || fEmpresa->IsNull() ? 0 : fEmpresa->AsInteger(); };
  // The texts are rich text: the memo lays them out in their styles.
  nrw::ModoRich = true;
  struct TLiberar {
    TnRptExplanatoryNotesPeriod* S;
    ~TLiberar() {
      S->FCabecalho.reset();
      S->FPlanilha.reset();
      nrw::ModoRich = false;
    }
  } liberar{this};
  FCabecalho = std::make_unique<TnCabecalhoRelatorio>(Report, false, false, true, false, true, Variant(), -1, 0, 0, "",
                                                       "", false);
  FCabecalho->Executar(empresa());
  FPlanilha = std::make_unique<TnCtbDMPlanilha>(nullptr, std::make_unique<TAction>());
  TnpqSchema* schema = Report->Schema();
  const int ixctbVSetParam = schema->RepVar("ctbVSetParam");
  if (ixctbVSetParam >= 0)
    schema->Run(ixctbVSetParam, {FPlanilha->HandleText(), RepParam("pCodigoEmpresa"), "", RepParam("pDataNotaExplica"),
                                 RepParam("pDataNotaFim")});
  while (!ds->Eof()) {
    const int ixctbVSetEmpresa = schema->RepVar("ctbVSetEmpresa");
    if (ixctbVSetEmpresa >= 0) schema->Run(ixctbVSetEmpresa, {IntToStr(empresa())});
    RepObjCaption("Memo", fTexto->AsString());
    RepPrintSection(8);
    Report->CSLShowProgress(++n, total);
    const int anterior = empresa();
    ds->Next();
    if (!ds->Eof() && empresa() != anterior) {
      // Another company: its texts begin on a page of their own, under its
      // header, numbered from 1.
      Report->SetCSLIsPageEnd(true);
      FCabecalho->Executar(empresa());
      Report->SetPageNo(0);
    }
  }
}

NRW_MAIN_BLOCK(TnRptExplanatoryNotesPeriod)
