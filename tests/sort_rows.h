// The rows of the in-memory table's sort test and of its benchmark
// (bench/bench_sort.cpp): `n` rows of a whole number below 1,000 and a short
// text, drawn from `rng`, in a table of those two fields.
#pragma once
#include <random>
#include <string>

#include "host/core/dataset.h"

namespace nrwtest {

inline void EncherTabelaDeOrdenar(nrw::TnClientDataSet& ds, int n, std::mt19937& rng) {
  ds.FieldDefs().Add("A", nrw::ftInteger);
  ds.FieldDefs().Add("B", nrw::ftString, 12);
  ds.CreateDataSet();
  ds.BeginBulkLoad();
  for (int i = 0; i < n; ++i)
    ds.BulkAppend({nrw::Variant(int(rng() % 1000)), nrw::Variant("k" + std::to_string(rng() % 100000))});
  ds.EndBulkLoad();
}

}  // namespace nrwtest
