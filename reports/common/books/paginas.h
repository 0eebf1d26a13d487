// Page routines shared by the legal books (journal, general ledger): the
// diagonal of "**" that closes the last page of a company, and text broken to
// a column.
#pragma once
#include <string>
#include <vector>

#include "host/report/report.h"

namespace nrw::livros {

// Fills the rest of the page with a diagonal of "**": up to 60 steps, each
// setting variable `var` to i*5 blanks + "**" and printing section `secA`
// then `secB`. Stops as soon as the closing block (pairs of section, count
// that must stay free for the closing lines) or the next section no longer
// fits. The variable ends holding the last step's text ('' when none).
void PreencherRestoFolha(TnrwReport* report, int secA, int secB, const std::string& var,
                         const std::vector<int>& blocoFechamento);

// Breaks a column's lines so that each fits its label both on the printed
// page (measured in the label's font) and in the text output (at most Width / 6
// characters), between words; a word too long for a line is cut by
// characters. Line breaks of the text stay.
void QuebrarNaLargura(std::vector<std::string>& linhas, TnpqLabel* etiqueta);

}  // namespace nrw::livros
