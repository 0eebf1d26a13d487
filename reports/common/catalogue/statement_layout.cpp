#include "reports/common/catalogue/statement_layout.h"

#include "host/core/exception.h"
#include "host/core/nutil.h"
#include "host/core/rtl.h"
#include "host/data/nutildb.h"
#include "host/report/nrwutilapp.h"

namespace nrw::catalogo {

const char* const kEtiquetasAtributos[10] = {
    "EtiquetaTipo",     "Step_1.Tipocontadre",       "EtiquetaNatureza", "Step_1.Naturezacontadre",
    "EtiquetaSaldo",    "Step_1.Tiposaldocontactb",  "EtiquetaCalcular", "Step_1.Calcularcontadre",
    "EtiquetaImprimir", "Step_1.Imprimircontadre"};

std::string DescricaoOperacao(int operacao) {
  switch (operacao) {
    case 1: return "Somar";
    case 2: return "Diminuir";
    default: return "";
  }
}

std::string ClassificacaoDetalhe(const std::string& mascara, const std::string& classif) {
  const std::vector<std::string> segmentos = Nutil::StrToStrArray(mascara, ".");
  const int nivel = Nutil::ContarQtdeChar(".", classif, false);
  const std::string padrao =
      std::size_t(nivel) < segmentos.size() ? StringReplaceAll(segmentos[std::size_t(nivel)], "9", "0") : "000";
  return classif + "." + FormatFloat(padrao, 1);
}

// ---- mask -----------------------------------------------------------------------

TMascaraDRE::~TMascaraDRE() { Nutildb::DestruirSQL(FQuery); }

void TMascaraDRE::Carregar(int codigoDRE) {
  if (FCarregada && codigoDRE == FCodigoDRE) return;
  const Variant valores = VarArrayOf({Variant(static_cast<long long>(codigoDRE))});
  if (!FQuery)
    FQuery = Nutildb::ExecutarSQL("Select MASCCLASSIFDRE from CFGDRE where codigoDRE = :pCodigoDRE", valores, false, true,
                                  10, "", nullptr, true);
  else
    Nutildb::RefreshSQL(FQuery, valores, true);
  FCarregada = true;
  FCodigoDRE = codigoDRE;
  // A layout without a configuration row has no mask: its detail lines take the pattern "000".
  FMascara = FQuery->IsEmpty() ? std::string() : FQuery->FieldByName("MASCCLASSIFDRE")->AsString();
}

// ---- formula lines --------------------------------------------------------------

TFormulasDRE::TFormulasDRE(TnrwBaseDll* dll, bool textoFormula)
    : FDll(dll),
      FTextoFormula(textoFormula),
      FListar(dll->Report->GetParams()->GetValues("pListarFormulas") == "1"),
      FConta(dll->DataSet->FieldByName("CONTADRE")),
      FCodigo(dll->DataSet->FieldByName("CODIGODRE")),
      FTipo(dll->DataSet->FieldByName("TIPOCONTADRE")) {
  if (textoFormula) FFormula = dll->DataSet->FieldByName("FORMULACONTADRE");
}

TFormulasDRE::~TFormulasDRE() { Nutildb::DestruirSQL(FLinhas); }

void TFormulasDRE::FaixaDaLinha() {
  if (!FLinhas) {
    // Every layout's formula lines at once; an entering line missing from DRE
    // still lists with its number, so a broken reference shows.
    FLinhas = Nutildb::ExecutarSQL(
        "select DD.CODIGODRE, DD.CONTADRE, DD.CONTADRECALC, D.DESCRCONTADRE, DD.OPERACAO from DREDETALHE DD "
        "left join DRE D on DD.CODIGODRE = D.CODIGODRE and DD.CONTADRECALC = D.CONTADRE",
        Variant(), false, true, -1, "", nullptr, true);
    FLinhas->SetIndexFieldNames("CODIGODRE;CONTADRE;CONTADRECALC");
  }
  const Variant codigo(static_cast<long long>(FCodigo->AsInteger()));
  const Variant conta(static_cast<long long>(FConta->AsInteger()));
  FLinhas->SetRange({codigo, conta}, {codigo, conta});
}

int TFormulasDRE::Linhas() {
  if (!FListar) return 0;
  const std::string tipo = Trim(FTipo->AsString());
  if (tipo == "2") {
    FaixaDaLinha();
    const int n = FLinhas->RecordCount();
    FLinhas->CancelRange();
    return n;
  }
  return FTextoFormula && tipo == "3" && !Trim(FFormula->AsString()).empty() ? 1 : 0;
}

void TFormulasDRE::ImprimirFormulas() {
  if (!FListar) return;
  TnpqPowerParam* params = FDll->Report->GetParams();
  const std::string tipo = Trim(FTipo->AsString());
  if (tipo == "2") {
    FaixaDaLinha();
    TField* calc = FLinhas->FieldByName("CONTADRECALC");
    TField* descr = FLinhas->FieldByName("DESCRCONTADRE");
    TField* operacao = FLinhas->FieldByName("OPERACAO");
    for (FLinhas->First(); !FLinhas->Eof(); FLinhas->Next()) {
      params->SetValues("pContaCalc", IntToStr(calc->AsInteger()));
      params->SetValues("pDescrConta", descr->AsString());
      params->SetValues("pOperacao", DescricaoOperacao(operacao->AsInteger()));
      FDll->RepPrintSection(10);
    }
    FLinhas->CancelRange();
  } else if (FTextoFormula && tipo == "3") {
    const std::string formula = Trim(FFormula->AsString());
    if (formula.empty()) return;
    params->SetValues("pContaCalc", "");
    params->SetValues("pDescrConta", formula);
    params->SetValues("pOperacao", "");
    FDll->RepPrintSection(10);
  }
}

namespace {

// A layout line (after a blank line, with `branco`) and its formula lines,
// which go to a new page together when they do not fit in the room left: no
// page opens with formula lines whose line is on the page before.
void ImprimirLinhaComFormulas(TnrwBaseDll* dll, TFormulasDRE& formulas, bool branco) {
  TnrwReport* report = dll->Report;
  const int n = formulas.Linhas();
  if (n > 0 && report->HeadingNeedsNewPage(report->AlturaAtual(8) + (branco ? report->AlturaAtual(9) : 0), {10, n}))
    report->SetCSLIsPageEnd(true);
  if (branco) dll->RepPrintSection(9);
  dll->RepPrintSection(8);
  formulas.ImprimirFormulas();
}

}  // namespace

// ---- statement-layout listing ---------------------------------------------------

void ImprimirPlanoDRE(TnrwBaseDll* dll, const TOpcoesPlanoDRE& opcoes) {
  TnrwReport* report = dll->Report;
  TnClientDataSet* ds = dll->DataSet;
  TnpqPowerParam* params = report->GetParams();

  ds->First();
  int contador = 0;
  const int total = ds->RecordCount();

  // The attribute columns are shown unless "pListarFormulas" is "0".
  const bool atributos = params->GetValues("pListarFormulas") != "0";
  for (const char* nome : kEtiquetasAtributos) {
    TnpqLabel* etiqueta = report->LabelByName(nome);
    if (!etiqueta)
      throw Exception("O relatório '" + report->Definition().Module + "' não tem o objeto de texto '" + nome + "'.");
    etiqueta->Visible = atributos;
  }

  // Nothing to list: no header, no mask, no field of an empty row read.
  if (ds->IsEmpty()) return;

  TField* fldEmpresa = opcoes.Cabecalho ? ds->Fields(0) : nullptr;
  TField* fldCodigoDRE = ds->FieldByName("CodigoDRE");
  TField* fldClassif = ds->FieldByName("ClassifContaDRE");
  TField* fldTipoImp = ds->FieldByName("TipoImp");
  TFormulasDRE formulas(dll, true);
  TMascaraDRE mascara;
  const bool somenteSinteticas = StrToInt(params->GetValues("pImpSintetica")) == 1;
  const bool pularLinha = params->GetValues(opcoes.ParamPularLinha) == "1";

  // The header object lives for the run and is freed however the run ends.
  struct TLiberar {
    std::unique_ptr<TnCabecalhoRelatorio>* c;
    ~TLiberar() {
      if (c) c->reset();
    }
  } liberar{opcoes.Cabecalho};
  if (opcoes.Cabecalho) {
    *opcoes.Cabecalho = std::make_unique<TnCabecalhoRelatorio>(report, false, false, true, false, true, Variant(), -1, 0,
                                                               0, "", "", false);
    (*opcoes.Cabecalho)->Executar(fldEmpresa->AsInteger());
  }

  // Next row; a new company starts a new page under its header, numbered from 1.
  auto avancar = [&]() {
    const int empresa = fldEmpresa ? fldEmpresa->AsInteger() : 0;
    ds->Next();
    if (fldEmpresa && !ds->Eof() && fldEmpresa->AsInteger() != empresa) {
      (*opcoes.Cabecalho)->Executar(fldEmpresa->AsInteger());
      report->SetCSLIsPageEnd(true);
      report->SetPageNo(0);
    }
  };

  while (!ds->Eof()) {
    const bool detalhe = fldTipoImp->AsInteger() == 2;
    if (somenteSinteticas && detalhe) {
      // Left out, but counted: the cancel may fall on it.
      ++contador;
      if (report->CSLShowProgress(contador, total)) break;
      avancar();
      continue;
    }
    mascara.Carregar(fldCodigoDRE->AsInteger());
    const std::string classif = fldClassif->AsString();
    params->SetValues("pCLassif", detalhe ? ClassificacaoDetalhe(mascara.Mascara(), classif) : classif);
    params->SetValues("pTipo", detalhe ? " " : "S");

    ++contador;
    if (report->CSLShowProgress(contador, total)) break;
    ImprimirLinhaComFormulas(dll, formulas, !detalhe && pularLinha);
    avancar();
  }
}

// ---- income-statement chart without balances -------------------------------------

void ImprimirPlanoDRESemSaldo(TnrwBaseDll* dll, bool quebraEmpresa) {
  TnrwReport* report = dll->Report;
  TnClientDataSet* ds = dll->DataSet;
  TnpqPowerParam* params = report->GetParams();

  ds->First();
  int contador = 0;
  const int total = ds->RecordCount();
  // Nothing to list: no mask query, no field of an empty row read.
  if (ds->IsEmpty()) return;

  TField* fldEmpresa = quebraEmpresa ? ds->Fields(0) : nullptr;
  TField* fldCodigoDRE = ds->FieldByName("CodigoDRE");
  TField* fldClassif = ds->FieldByName("ClassifContaDRE");
  TField* fldTipoImp = ds->FieldByName("TipoImp");
  TFormulasDRE formulas(dll, false);
  TMascaraDRE mascara;
  const bool pularLinha = params->GetValues("pPularlinha") == "1";
  const bool quebraGrupo = params->GetValues("pQuebraGrupo") == "1";

  while (!ds->Eof()) {
    const bool detalhe = fldTipoImp->AsInteger() == 2;
    mascara.Carregar(fldCodigoDRE->AsInteger());
    const std::string classif = fldClassif->AsString();
    params->SetValues("pCLassif", detalhe ? ClassificacaoDetalhe(mascara.Mascara(), classif) : classif);
    params->SetValues("pTipo", detalhe ? " " : "T");
    const std::string grupo = Trim(Nrwutilapp::PegarGrupoClassif(classif));

    ++contador;
    if (report->CSLShowProgress(contador, total)) break;
    ImprimirLinhaComFormulas(dll, formulas, !detalhe && pularLinha);

    const int empresa = fldEmpresa ? fldEmpresa->AsInteger() : 0;
    ds->Next();
    if (ds->Eof()) break;
    // A company never shares a page with the next one; within a company the
    // group break follows the first classification level.
    if (fldEmpresa && fldEmpresa->AsInteger() != empresa)
      dll->RepEndOfPage(true);
    else if (quebraGrupo && grupo != Trim(Nrwutilapp::PegarGrupoClassif(fldClassif->AsString())))
      dll->RepEndOfPage(true);
  }
}

}  // namespace nrw::catalogo
