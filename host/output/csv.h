// Writes a table as CSV the way Brazilian spreadsheets read it: ";" between
// fields, amounts with "," decimals, dates dd/mm/yyyy, a header row of field
// names; a field holding ";", quotes or line breaks is quoted.
#pragma once
#include <ostream>

#include "host/core/dataset.h"

namespace nrw {
void WriteCSV(TnClientDataSet& ds, std::ostream& out);
}  // namespace nrw
