// Page routines shared by the legal books (journal, general ledger): the
// diagonal of "**" that closes the last page of a company.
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

}  // namespace nrw::livros
