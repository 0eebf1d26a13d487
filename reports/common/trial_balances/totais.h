// Totals below and long descriptions of the balance reports that print line
// by line (trial balances, debit-and-credit and simulated-closing trial
// balances): the walk that prints the pending totals a row closes, the
// totals left at the end of a company, and an account line whose
// description goes on over continuation lines.
#pragma once
#include <functional>
#include <string>

#include "host/core/dataset.h"
#include "host/report/report.h"
#include "reports/common/trial_balances/linhas.h"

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

// Prints the account line (section 10) built in the layout variables, its
// description ("R3" in the label "EdtDescrDIS") broken to the column's
// width by font measure and text columns: the rest goes on continuation
// lines (section 17, label "EdtDescrCont" with "pDescrCont"), each keeping
// the description's indentation, kept on one page with the line.
void ImprimirLinhaDescricao(TnrwReport* report, TPaginaBalancete& pagina);

}  // namespace nrw::balancetes
