// Listings of statement layouts (the numbered, classified lines of an income
// statement, a funds statement or any other statement, tables DRE, DREDETALHE
// and CFGDRE): the printed classification built from the layout's mask, the
// formula lines of a computed line, and the two walks over the report's main
// query that the layout listings and the income-statement charts without
// balances run.
//
// Main-query fields the walks read (names matched without regard to case):
// "CodigoDRE", "CONTADRE", "ClassifContaDRE", "TipoImp" (2 a detail line, any
// other value a title line), "TIPOCONTADRE", "FORMULACONTADRE" (layout
// listings only) and, for the company-chart modules, the company code as the
// first field of the query.
//
// Layout variables: "pCLassif" (printed classification), "pTipo" (title mark),
// "pContaCalc", "pDescrConta", "pOperacao" (one formula line).
// Sections: 8 the layout line, 9 a blank line before a title line, 10 one
// formula line. A line and its formula lines go to a new page together when
// they do not fit in the room left.
#pragma once
#include <memory>
#include <string>

#include "host/core/dataset.h"
#include "host/report/basedll.h"
#include "host/report/cabecalho.h"

namespace nrw::catalogo {

// Text of a formula operation: 1 "Somar", 2 "Diminuir", anything else "".
std::string DescricaoOperacao(int operacao);

// Printed classification of a detail line: its classification, ".", and the
// number 1 written with the mask segment of the line's own last level (the
// segment's "9"s as "0"s), or "000" when the mask has no such segment.
// Mask 9.99.999: "3.01" -> "3.01.01", "3.01.001" -> "3.01.001.001",
// "3.01.001.1" -> "3.01.001.1.001".
std::string ClassificacaoDetalhe(const std::string& mascara, const std::string& classif);

// The classification mask of the layout of the current row (CFGDRE.
// MASCCLASSIFDRE). The query runs at the first row and again only when the
// layout changes, so every layout of a run is numbered with its own mask.
// A layout without a CFGDRE row has the empty mask.
class TMascaraDRE {
public:
  TMascaraDRE() = default;
  ~TMascaraDRE();
  TMascaraDRE(const TMascaraDRE&) = delete;
  TMascaraDRE& operator=(const TMascaraDRE&) = delete;

  // Makes the mask of the layout current.
  void Carregar(int codigoDRE);
  const std::string& Mascara() const { return FMascara; }

private:
  TnClientDataSet* FQuery = nullptr;
  bool FCarregada = false;
  int FCodigoDRE = 0;
  std::string FMascara;
};

// The formula step after a layout line: with "pListarFormulas" "1", a computed
// line (TIPOCONTADRE "2") lists the lines it adds or subtracts (DREDETALHE, with
// the entering line's description from DRE) as section 10, one per line in
// the order of the entering line numbers; with `textoFormula`, a line given by
// a formula (TIPOCONTADRE "3") prints its formula text once as section 10.
// The formula lines of every layout are read with one query, the first time a
// computed line needs them, and searched by key from then on.
class TFormulasDRE {
public:
  // Looks the fields up in the main query (a missing one raises the dataset's
  // field-not-found error) and reads "pListarFormulas".
  TFormulasDRE(TnrwBaseDll* dll, bool textoFormula);
  ~TFormulasDRE();
  TFormulasDRE(const TFormulasDRE&) = delete;
  TFormulasDRE& operator=(const TFormulasDRE&) = delete;

  // Prints the formula lines of the main query's current row.
  void ImprimirFormulas();
  // How many formula lines the current row prints (each section 10 once).
  int Linhas();

private:
  // The formula lines read (the first time) and ranged on the current row.
  void FaixaDaLinha();
  TnrwBaseDll* FDll;
  bool FTextoFormula;
  bool FListar;
  TField* FConta;
  TField* FCodigo;
  TField* FTipo;
  TField* FFormula = nullptr;
  TnClientDataSet* FLinhas = nullptr;
};

// The statement-layout listing: one line per row of the main query, title
// lines marked "S" (and preceded by a blank line when the blank-line flag is
// "1"), detail lines numbered with their layout's mask, the line-attribute
// labels hidden when "pListarFormulas" is "0", detail lines left out when
// "pImpSintetica" is 1, the formula step after each line. With a header object
// (company-chart listings) each company starts a new page under its own header
// with the page numbers restarted.
struct TOpcoesPlanoDRE {
  std::string ParamPularLinha = "pPularlinha";
  // The module's header-object field; null for the standard-chart listings.
  std::unique_ptr<TnCabecalhoRelatorio>* Cabecalho = nullptr;
};
void ImprimirPlanoDRE(TnrwBaseDll* dll, const TOpcoesPlanoDRE& opcoes);

// The income-statement chart without balances: the same lines with title
// lines marked "T", formula lines of computed lines only, a page end at each
// change of the classification's first level when "pQuebraGrupo" is "1", and,
// with `quebraEmpresa`, a page end at each change of company.
void ImprimirPlanoDRESemSaldo(TnrwBaseDll* dll, bool quebraEmpresa);

// The labels that show the line attributes (heading, then column), hidden
// together when "pListarFormulas" is "0".
extern const char* const kEtiquetasAtributos[10];

// The report class of the statement-layout listings (each module names its
// own class after it): ImprimirPlanoDRE and no form reactions. The
// company-chart listings (`Empresa`) print under a header object of their
// own; the standard-chart listings have none.
template <bool Empresa>
class TnRptPlanoDRE : public TnrwBaseDll {
public:
  using TnrwBaseDll::TnrwBaseDll;

  std::string Versao() override { return "[versao: 1.0.26.0]"; }
  void ImprimirInterno() override {
    ImprimirPlanoDRE(this, {"pPularLinha", Empresa ? &FCabecalho : nullptr});
  }
  void DoParamChange(TObject*, TnpqParamItem*) override {}
  void DoParamEnter(TObject*, TnpqParamItem*) override {}
  void DoParamExit(TObject*, TnpqParamItem*) override {}

private:
  // The header object of the current run (company charts).
  std::unique_ptr<TnCabecalhoRelatorio> FCabecalho;
};

}  // namespace nrw::catalogo
