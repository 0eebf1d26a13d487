// The budget variant of the layout manager (gerente.h): a table of budget
// against actual over several periods. Its columns come from the period
// table of the budget consultation providers ("CdsPeriodos": MES, the
// period's caption, one group per run of equal MES; DESCRICAOCAMPO, the
// amount's caption; ORDEM, the lines table's field that holds it), after a
// description column "Classificação" fed by "ClassifDescricao". Only the
// amounts the report asks for get a column ("Orçado", "Realizado", "Saldo",
// "% Realizado", compared with A to Z lowered).
//
// Widths: the value columns share 854 units: w = 854 / n rounded to the
// nearest integer (a half to the even one); what rounding leaves (854 - w·n,
// spread over the groups and rounded likewise) widens or narrows the last
// group's columns. Below 58 units a column may not hold its amounts: the
// report gets a notice naming the company (its code in plain digits). The
// description group takes what the page leaves beside the value columns,
// 250 at most; with no value column it stands alone, 250 wide.
//
// Bands: when the widest amount of the lines does not fit a column on one
// line at those widths (by the font's measure in the PDF and by the text
// output's character columns), the months are printed in bands, as many
// months a band as keep every amount whole on its line: each band is a table
// of its own (the description column and its months) that lists every line,
// and each band after the first starts a page. Every band takes the widths
// of the first (the 854 units spread over the first band's value columns as
// above, its description column), column by column: the bands look alike,
// and a shorter last band leaves the rest of its line blank rather than
// spread a month or two over the whole width. The notice of narrow columns
// is still judged on the whole table and given once.
//
// A line: its description (the lines table's fourth field) is wrapped to the
// description column; two or three rows print in the description label and
// "Auxiliar1"/"Auxiliar2" one row apart, one or four and more whole in the
// description label. An amount wider than its column (a single month whose
// columns cannot hold it) is wrapped too, so no output loses a figure; the
// line and its rules grow with the tallest text. A line that no longer fits
// ends the page, and the new page shows the group and column captions first.
#pragma once
#include <climits>
#include <string>
#include <vector>

#include "reports/common/statements/layout_manager.h"

namespace nrw::demonstracoes {

extern const TVarianteGerente kGerenteOrcamento;

// The amounts a report asks columns for.
struct TColunasOrcamento {
  bool Orcado = false, Realizado = false, Saldo = false, Percentual = false;
};

// The value columns' width w and the last group's columns' width, for n
// value columns over `largura` units in g groups (the description's group
// counted).
struct TLargurasOrcamento {
  int Coluna = 0;   // w
  int Ultimo = 0;   // the last group's columns
};
TLargurasOrcamento LargurasOrcamento(int largura, int colunas, int grupos);

// A band of months: the period table's months (runs of equal MES, counted
// from 0 in its order) from `Primeiro` to before `Fim`.
struct TFaixaMeses {
  int Primeiro = 0;
  int Fim = INT_MAX;
  // The value columns the notice of narrow columns is judged on: the whole
  // table's for the first band, 0 (no notice) for the others, -1 the band's own.
  int ColunasAviso = -1;
  // The first band's layout every band of a split table takes: the widths
  // of its value columns, the number of its months (the one whose columns
  // are `Larguras.Ultimo` wide) and the units its value columns take beside
  // the description. No months: the band lays itself out.
  TLargurasOrcamento Larguras;
  int MesesModelo = 0;
  int ValoresModelo = 0;
};

// The bands that print every amount of the lines table on one line: one
// band of every month when the widths of the whole table hold the widest
// amount of the listed columns, else as many months a band as fit (at
// least one).
std::vector<TFaixaMeses> FaixasDeMeses(TnClientDataSet* periodos, TnClientDataSet* linhas, TColunasOrcamento colunas);

class TGerenteOrcamento : public TGerenteDemonstrativo {
public:
  TGerenteOrcamento(TnrwReport* report, int codigoEmpresa, const std::string& nomeEmpresa, TColunasOrcamento colunas);

  // Builds the groups and columns of the band's months from the period
  // table and lays them out.
  void PrepararPeriodos(TnClientDataSet* periodos, TFaixaMeses faixa = {});
  // Prints the lines table's current row.
  void ImprimirItemOrcamento(TnClientDataSet* dados);

  int LarguraDescricao = 0;   // of the last layout

protected:
  void PrepararCabecalho() override;

private:
  void DistribuirLargurasOrcamento(const TFaixaMeses& faixa);
  // The rules of a row as tall as the row.
  void EsticarLinhas(int secao, int altura);
  int FCodigoEmpresaNum;
  TColunasOrcamento FColunas;
};

}  // namespace nrw::demonstracoes
