/*
 * Narrows a chart of accounts and prints it one account per line, driven by flags read once into a
 * small options record. The filter has to be set before the walk, which starts at the dataset's
 * current row and leaves it at the end unless cancelled. Each row is handed to the report's
 * sections through the R1 to R3 parameters.
 */
#include "reports/common/catalogue/chartlisting.h"

#include "host/core/rtl.h"
#include "host/report/nrwutilapp.h"
#include "reports/common/catalogue/listing.h"

namespace nrw::catalogo {

void FiltrarPlanoDeContas(TnClientDataSet* ds, TnpqPowerParam* params, const std::string& campoClassif) {
  // The old filter goes first because the calls below add conditions, and those of an earlier run
  // would otherwise stay in force.
  ds->SetFiltered(false);
  ds->SetFilter("");
  FiltrarPrefixo(ds, campoClassif, params->GetValues("pClassifConta"));
  if (FlagEstrita(params, "pImpSintetica")) AcrescentarFiltro(ds, "TIPOCONTA = 1");
}

TOpcoesPlano LerOpcoesPlano(TnpqPowerParam* params) {
  TOpcoesPlano op;
  op.QuebraGrupo = FlagEstrita(params, "pQuebraGrupo");
  op.EmitirBalanco = FlagEstrita(params, "pEmitirBalanco");
  op.PularLinha = FlagEstrita(params, "pPularLinha");
  params->SetValues("C1", op.EmitirBalanco ? "Entra no Balanço" : "");
  return op;
}

void ImprimirContasPlano(TnrwReport* report, TnClientDataSet* ds, const TOpcoesPlano& op, int total,
                         std::string& grupoAnterior, const std::function<void()>& antesDaLinha) {
  TnpqPowerParam* params = report->GetParams();
  TField* fldClassif = ds->FieldByName("ClassifConta");
  TField* fldDescr = ds->FieldByName("DescrConta");
  TField* fldEmitir = ds->FieldByName("EmitirBalanco");
  TField* fldTipo = ds->FieldByName("TipoConta");
  int contador = 0;
  while (!ds->Eof()) {
    if (antesDaLinha) antesDaLinha();
    params->SetValues("R2", fldClassif->AsString() + "     " + fldDescr->AsString());
    params->SetValues("R3", op.EmitirBalanco ? (StrToInt(fldEmitir->AsString()) == 1 ? "Sim" : "Não") : "");
    bool linhaEmBranco = false;
    if (fldTipo->AsInteger() == 1) {
      params->SetValues("R1", "S");
      linhaEmBranco = op.PularLinha;
    } else {
      params->SetValues("R1", "");
    }
    if (linhaEmBranco) report->RepPrintSection(9);
    report->RepPrintSection(8);

    ++contador;
    if (report->CSLShowProgress(contador, total)) break;

    // Taken before Next, since the field objects follow the current row and would then give the
    // next account's group.
    grupoAnterior = Nrwutilapp::PegarGrupoClassif(fldClassif->AsString());
    ds->Next();
    // Leaving here keeps the last account from asking for a page end with nothing to follow.
    if (ds->Eof()) break;
    if (op.QuebraGrupo && Trim(grupoAnterior) != Trim(Nrwutilapp::PegarGrupoClassif(fldClassif->AsString())))
      report->SetCSLIsPageEnd(true);
  }
}

}  // namespace nrw::catalogo
