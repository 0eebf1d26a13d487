// Cost-centre listing: one line per centre of the report's main query,
// narrowed by a classification prefix and to synthetic centres on request,
// with a blank line before synthetic centres, a page break when the first
// classification level changes, and page numbers restarting per company.
#include <memory>
#include <string>

#include "frame/nrwBaseDllReg.h"
#include "host/core/rtl.h"
#include "host/report/cabecalho.h"
#include "host/report/nrwutilapp.h"
#include "reports/common/catalogue/listing.h"
#include "reports/common/catalogue/ordering.h"

using namespace nrw;

class TnRptCostCenters : public TnrwBaseDll {
public:
  using TnrwBaseDll::TnrwBaseDll;

  std::string Versao() override { return "[versao: 1.0.26.0]"; }
  void ImprimirInterno() override;
  void DoParamChange(TObject*, TnpqParamItem*) override {}
  void DoParamEnter(TObject*, TnpqParamItem*) override {}
  void DoParamExit(TObject*, TnpqParamItem*) override {}

private:
  std::string FGrupoAnterior;
  std::unique_ptr<TnCabecalhoRelatorio> FCabecalho;
};

void TnRptCostCenters::ImprimirInterno() {
  TnpqPowerParam* params = Report->GetParams();

  // 1-2. Start from the whole query, centres in classification order
  // ("2.01.001" before "10.1"); fields looked up once.
  catalogo::OrdenarComoLeitor(DataSet, catalogo::OrdemDaConsulta(Report->Definition().Query), {"CLASSIFCENTROCUSTO"});
  DataSet->SetFiltered(false);
  DataSet->SetFilter("");
  DataSet->First();
  TField* fldTipo = DataSet->FieldByName("TipoCentroCusto");
  TField* fldEmpresa = DataSet->FieldByName("CodigoEmpresa");
  TField* fldClassif = DataSet->FieldByName("ClassifCentroCusto");

  // 3-4. Classification prefix, then synthetic centres only.
  catalogo::FiltrarPrefixo(DataSet, "ClassifCentroCusto", params->GetValues("pClassifCentro"));
  if (FlagEstrita(params, "pImpSintetica")) catalogo::AcrescentarFiltro(DataSet, "TipoCentroCusto = 1");

  // 5-6. Progress total and the layout flags.
  const int total = DataSet->RecordCount();
  int contador = 0;
  const bool pularLinha = FlagEstrita(params, "pPularLinha");
  const bool quebraGrupo = FlagEstrita(params, "pQuebraGrupo");

  // 7. The header object, loaded with the first row's company.
  FCabecalho = std::make_unique<TnCabecalhoRelatorio>(Report, false, false, true, false, true, Variant(), -1, 0, 0,
                                                      "", "", false);
  struct TLiberar {
    std::unique_ptr<TnCabecalhoRelatorio>& c;
    ~TLiberar() { c.reset(); }
  } liberar{FCabecalho};
  if (DataSet->IsEmpty()) return;
  FCabecalho->Executar(fldEmpresa->AsInteger());

  // 8. One line per centre.
  while (!DataSet->Eof()) {
    bool linhaEmBranco = false;
    if (fldTipo->AsInteger() == 1) {
      params->SetValues("R1", "S");
      linhaEmBranco = pularLinha;
    } else {
      params->SetValues("R1", "");
    }
    if (linhaEmBranco) RepPrintSection(9);
    RepPrintSection(8);

    ++contador;
    if (Report->CSLShowProgress(contador, total)) break;

    const int empresa = fldEmpresa->AsInteger();
    FGrupoAnterior = Nrwutilapp::PegarGrupoClassif(fldClassif->AsString());
    DataSet->Next();
    if (DataSet->Eof()) break;

    if (fldEmpresa->AsInteger() != empresa) {
      FCabecalho->Executar(fldEmpresa->AsInteger());
      Report->SetCSLIsPageEnd(true);
      Report->SetPageNo(0);
    } else if (quebraGrupo &&
               Trim(FGrupoAnterior) != Trim(Nrwutilapp::PegarGrupoClassif(fldClassif->AsString()))) {
      Report->SetCSLIsPageEnd(true);
    }
  }
}

NRW_MAIN_BLOCK(TnRptCostCenters)
