// The interval filter of Nutilinclusao::FilterInterval in the dataset
// filter language (TnClientDataSet::SetFilter), for narrowing an in-memory
// table by an interval the user typed ("101;205-210").
#pragma once
#include <string>
#include <vector>

namespace nrw::Nutilinclusao {

// The condition FilterInterval builds, written for a dataset filter: ranges
// as ">=" and "<=" terms (the filter has no "between"), a text's beginning
// with Substring. Same grammar, kinds, checks and errors (EConvertError for
// a malformed entry); "" for an empty interval.
std::string FilterIntervalFiltro(const std::vector<std::string>& fields, const std::string& interval,
                                 const std::vector<int>& kinds, bool appendFlag);

}  // namespace nrw::Nutilinclusao
