// Totals below and long descriptions of the balance reports that print line
// by line (trial balances, debit-and-credit and simulated-closing trial
// balances): the walk that prints the pending totals a row closes, the
// totals left at the end of a company, and an account line whose
// description goes on over continuation lines.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "host/core/dataset.h"
#include "host/report/report.h"
#include "reports/common/trial_balances/lines.h"

namespace nrw::balancetes {

// Prints one pending total: the row current in the table of totals below,
// indented by `chave` (its classification, ".1" longer for a consolidated
// analytic row printed under its own title); `primeiro` is True for the
// first total of a call (no blank line before it) and is cleared by the
// printer.
using TImprimirTotal = std::function<void(const std::string& chave, bool& primeiro)>;

// The totals that the row about to be printed closes: from the
// classification of the last printed line up, every pending total whose
// subtree has ended (the current row is neither that account nor under it)
// is printed, deepest first, and deleted. `totais` is indexed by
// CLASSIFCONTA; `ixTipo` is its TIPOCONTA column. With branches related in
// modes 2 and 3, a title row prints a pending consolidated analytic row of
// the same key first (indented by ".1"), and an analytic row leaves a
// pending title whose key has no pending analytic row for a later call.
void ImprimirTotaisFechados(TnClientDataSet* totais, std::string ultimaClassif, const std::string& classifAtual,
                            int tipoAtual, int modoFiliais, int ixTipo, const TImprimirTotal& imprimir);

// Every total still pending at the end of a company, from the last row of
// the table (deepest classification) back to the first; the rows stay.
void ImprimirTotaisRestantes(TnClientDataSet* totais, int ixClassif, const TImprimirTotal& imprimir);

// The totals-below list of the books that print a synthetic account's
// total under its subtree instead of on its own line (the expense book):
// pending totals by classification, each printed, deepest first, once a
// row leaves its subtree, through the walk of ImprimirTotaisFechados.
struct TListaSomaAbaixo {
  TListaSomaAbaixo();
  // CLASSIFCONTA, TIPOCONTA, DESCRCONTA, VALOR; indexed by CLASSIFCONTA.
  std::unique_ptr<TnClientDataSet> Totais;
  // Classification of the last account line printed (where the walk starts).
  std::string UltimaClassif;
  // Set when totals were printed since the last account line (that line then
  // needs no blank line of its own before it).
  bool FImpTotalBaixo = false;
};

// A pending total for the balance row `saldos` stands on: its
// CLASSIFCONTA, DESCRCONTA and MOVIMENTO (field names in any case); only
// synthetic rows (TIPOCONTA 1) wait when `somenteSintetica`.
void IncluirListaSomaAbaixo(TListaSomaAbaixo& lista, TnClientDataSet* saldos, bool somenteSintetica);
// A pending total of an account summed over branches: its classification,
// description and amounts (the movement is the one printed).
void IncluirListaSomaAbaixoRelacaoFiliais(TListaSomaAbaixo& lista, const std::string& classif,
                                          const std::string& descricao, double saldoAnterior, double debito,
                                          double credito, double movimento, double saldoAtual, bool sintetica);
// Prints the pending totals the current row of `saldos` closes (its
// CLASSIFCONTA and TIPOCONTA), deepest first: the description variable
// (`descricao`, "R3") := the total's indentation (4 blanks a level) +
// "*** Total de " + description, the amount into the pair `valores`
// ("R6;pParentMov", FormatarValoresComParenteses), section `secLinha`.
void ImprimirListaSomaAbaixo(TListaSomaAbaixo& lista, TnClientDataSet* saldos, TnrwReport* report,
                             const std::string& valores, const std::string& descricao, int secLinha);
// Every total still pending (end of a company), deepest first; the list is
// emptied.
void ImprimirRestoDaLista(TListaSomaAbaixo& lista, TnrwReport* report, const std::string& valores,
                          const std::string& descricao, int secLinha);

// Prints the account line (section 10) built in the layout variables, its
// description ("R3" in the label "EdtDescrDIS") broken to the column's
// width by font measure and text columns: the rest goes on continuation
// lines (section 17, label "EdtDescrCont" with "pDescrCont"), each keeping
// the description's indentation, kept on one page with the line.
void ImprimirLinhaDescricao(TnrwReport* report, TPaginaBalancete& pagina);

}  // namespace nrw::balancetes
