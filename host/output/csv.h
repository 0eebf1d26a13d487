// Writes a table as CSV the way Brazilian spreadsheets read it: ";" between
// fields, amounts with "," decimals, dates dd/mm/yyyy, a header row of field
// names; a field holding ";", quotes or line breaks is quoted.
#pragma once
#include <ostream>

#include "host/core/dataset.h"

namespace nrw {
void WriteCSV(TnClientDataSet& ds, std::ostream& out);
// The two halves of WriteCSV, for a table written a block of rows at a time:
// the header row, then the rows (in the current index's order) of each block.
void WriteCSVHeader(TnClientDataSet& ds, std::ostream& out);
void WriteCSVRows(TnClientDataSet& ds, std::ostream& out);
}  // namespace nrw
