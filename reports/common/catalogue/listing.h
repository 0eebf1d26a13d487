// Steps that the catalogue listings share when they narrow the report's main
// query: the classification-prefix filter and the "synthetic only" filter
// added to it (flags are read by host/report/paramread.h).
#pragma once
#include <string>

#include "host/core/dataset.h"
#include "host/report/paramread.h"
#include "host/report/params.h"

namespace nrw::catalogo {

// Filters the query to rows whose `campo` begins with the trimmed prefix
// (nothing when the prefix is blank) and goes to the first row. The prefix is
// a literal inside the quotes: a quote in it is doubled, so it can only fail
// to match, never change the filter, and "%" or "_" match only themselves.
// Letters match without regard to case.
void FiltrarPrefixo(TnClientDataSet* ds, const std::string& campo, const std::string& prefixo);
// Adds `condicao` to the current filter: "(cond)" alone, or "(filtro) and (cond)";
// filtering on, first row.
void AcrescentarFiltro(TnClientDataSet* ds, const std::string& condicao);

}  // namespace nrw::catalogo
