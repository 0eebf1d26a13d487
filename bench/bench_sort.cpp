// The in-memory table's sort and key search, timed: a table of N rows of a
// whole number and a short text (the rows of the suite's
// DataSet.LargeTableSortsAndSearches) ordered by both, then searched by key
// a thousand times. A sort whose cost grows as N log N shows nearly the same
// nanoseconds per row at each size; one gone quadratic shows them growing
// with N. The suite checks the order and the searches, not their time.
//
//   bench_sort [--runs 3]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "tests/sort_rows.h"
#include "host/core/dataset.h"

using namespace nrw;
using namespace nrwbench;

int main(int argc, char** argv) {
  int runs = 3;
  for (int i = 1; i + 1 < argc; i += 2)
    if (!std::strcmp(argv[i], "--runs")) runs = std::max(1, std::atoi(argv[i + 1]));
  std::printf("%10s %14s %10s %16s\n", "linhas", "ordenar ms", "ns/linha", "1000 buscas ms");
  for (int n : {200000, 1000000, 4000000}) {
    std::vector<double> ordenar, buscar;
    for (int k = 0; k < runs; ++k) {
      TnClientDataSet ds;
      std::mt19937 rng(7);
      nrwtest::EncherTabelaDeOrdenar(ds, n, rng);
      double t0 = CpuSeconds();
      ds.SetIndexFieldNames("A;B");
      ds.First();
      ordenar.push_back(CpuSeconds() - t0);
      t0 = CpuSeconds();
      for (int b = 0; b < 1000; ++b) ds.FindKey({int(rng() % 1000)});
      buscar.push_back(CpuSeconds() - t0);
    }
    std::sort(ordenar.begin(), ordenar.end());
    std::sort(buscar.begin(), buscar.end());
    const double o = ordenar[ordenar.size() / 2], b = buscar[buscar.size() / 2];
    std::printf("%10d %14.1f %10.1f %16.2f\n", n, o * 1e3, o * 1e9 / n, b * 1e3);
  }
  return 0;
}
