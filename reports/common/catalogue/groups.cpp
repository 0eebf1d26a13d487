#include "reports/common/catalogue/groups.h"

#include "host/core/exception.h"
#include "host/core/rtl.h"
#include "reports/common/catalogue/walk.h"
#include "host/report/report.h"

namespace nrw::catalogo {

namespace {

// "pQuebra" picks one of the two layouts; any other number would leave the
// listing without a sort order or group field, so the run stops with a
// message instead.
const TLayoutGrupos& EscolherLayout(const TListagemGrupos& def, const std::string& texto, int quebra) {
  if (quebra == 1 || quebra == 2) return def.Quebra[quebra - 1];
  throw Exception("Valor inválido no parâmetro \"pQuebra\": \"" + TextoParaMensagem(texto) + "\". Valores aceitos: 1 (quebra por " +
                  def.Quebra[0].Agrupamento + ") ou 2 (quebra por " + def.Quebra[1].Agrupamento + ").");
}

}  // namespace

void ImprimeCabecalho(TnrwBaseDll* modulo, TEstadoGrupos& estado) {
  TnClientDataSet* ds = modulo->DataSet;
  const std::string cabecalho = estado.FTituloCabecalho + ds->Fields(estado.FIndexCodigoCabecalho)->AsString() + " " +
                                ds->Fields(estado.FIndexDescrCabecalho)->AsString();
  modulo->RepParam("pCabecalho", cabecalho);
  TnrwReport* report = modulo->Report;
  if (report->HeadingNeedsNewPage(report->AlturaAtual(8), {9, 1})) report->SetCSLIsPageEnd(true);
  // A group the engine keeps on one page when it fits, its head repeated on
  // a page it goes on to.
  report->AbrirGrupo(1, {8, "pCabecalho", cabecalho});
  modulo->RepPrintSection(8);
}

void ImprimirGrupos(TnrwBaseDll* modulo, const TListagemGrupos& def, TEstadoGrupos& estado,
                    const std::function<TnCabecalhoRelatorio*(int)>& criarCabecalho) {
  TnrwReport* report = modulo->Report;
  TnClientDataSet* ds = modulo->DataSet;

  // 1. Progress total and the two choices.
  ds->First();
  TProgresso progresso(report, ds->RecordCount(), true);
  const std::string textoQuebra = modulo->RepParam("pQuebra");
  const int quebra = StrToIntDef(textoQuebra, 1);
  const int ordem = StrToIntDef(modulo->RepParam("poStep_1"), 1);
  const TLayoutGrupos& layout = EscolherLayout(def, textoQuebra, quebra);

  // 2. Nothing to list: no head, no header object.
  if (ds->IsEmpty()) return;

  // 3. The layout: headings, group and line fields, sort order.
  modulo->RepParam("pTitulo", layout.Titulo);
  estado.FTituloCabecalho = layout.TituloCabecalho;
  estado.FIndexCodigoCabecalho = ds->FieldByName(layout.CampoCodigoGrupo)->Index();
  estado.FIndexDescrCabecalho = ds->FieldByName(layout.CampoDescrGrupo)->Index();
  TField* fldCodigoLinha = ds->FieldByName(layout.CampoCodigoLinha);
  TField* fldDescrLinha = ds->FieldByName(layout.CampoDescrLinha);
  TField* fldGrupo = ds->Fields(estado.FIndexCodigoCabecalho);
  TField* fldChave = def.ChaveExterna ? ds->FieldByName(def.ChaveExterna) : nullptr;
  ds->SetIndexFieldNames(std::string(ordem == 1 ? layout.OrdemPorCodigo : layout.OrdemPorDescricao) +
                         layout.OrdemFinal);
  ds->First();

  // 4. The header object, when the listing has one, with the first row's key.
  TnCabecalhoRelatorio* cabecalho = nullptr;
  if (criarCabecalho) cabecalho = criarCabecalho(fldChave ? fldChave->AsInteger() : 0);


  // 5. The first head, then one line per row.
  ImprimeCabecalho(modulo, estado);
  while (!ds->Eof()) {
    modulo->RepParam("R1", fldCodigoLinha->AsString());
    modulo->RepParam("R2", fldDescrLinha->AsString());
    modulo->RepPrintSection(9);

    if (progresso.Avancar()) break;

    const int grupo = fldGrupo->AsInteger();
    if (fldChave) estado.FChaveExterna = fldChave->AsInteger();
    ds->Next();
    if (ds->Eof()) break;  // the last group gets no closing line

    if (fldChave && fldChave->AsInteger() != estado.FChaveExterna) {
      // A new company or standard chart: a new page numbered from 1, without
      // the previous group's closing line.
      report->FecharGrupos();
      IniciarEmpresa(report, cabecalho, fldChave->AsInteger());
      ImprimeCabecalho(modulo, estado);
    } else if (fldGrupo->AsInteger() != grupo) {
      modulo->RepPrintSection(10);
      report->FecharGrupos();
      ImprimeCabecalho(modulo, estado);
    }
  }
  report->FecharGrupos();
}

}  // namespace nrw::catalogo
