// The engine's breaking of long texts into lines of a width, timed: a word
// of N characters (cut where the width ends) and N characters of short
// words, for N of 256 KiB, 1 MiB and 4 MiB. A break whose cost grows with
// the text's length shows the same nanoseconds per character at each size;
// one that grows faster shows them rising with N.
//
//   bench_wrap [--runs 3] [--width 150]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "host/report/definition.h"
#include "host/report/report.h"

using namespace nrw;
using namespace nrwbench;

namespace {

const char* kDefinicao = R"({
 "title": "Quebra de textos",
 "page": {"width": 600, "height": 200, "margins": {"left": 10, "top": 0, "right": 10, "bottom": 0}},
 "sections": [{"number": 8, "name": "Detalhe", "height": 30}]
})";

}  // namespace

int main(int argc, char** argv) {
  int runs = 3, largura = 150;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--runs")) runs = std::max(1, std::atoi(argv[i + 1]));
    else if (!std::strcmp(argv[i], "--width")) largura = std::atoi(argv[i + 1]);
  }
  TnrwReport r(TReportDefinition::LoadFromText(kDefinicao, "/defs/QuebraDeTextos.json"));
  std::printf("%-8s %10s %8s %12s %10s\n", "texto", "caracteres", "linhas", "mediana ms", "ns/car.");
  for (std::size_t n : {std::size_t(1) << 18, std::size_t(1) << 20, std::size_t(1) << 22}) {
    const std::string palavra(n, 'x');
    std::string palavras;
    while (palavras.size() < n) palavras += "ação ";
    for (const auto& [nome, texto] : {std::pair<const char*, const std::string*>{"palavra", &palavra},
                                      std::pair<const char*, const std::string*>{"palavras", &palavras}}) {
      std::vector<double> tempos;
      std::size_t linhas = 0;
      for (int k = 0; k < runs; ++k) {
        const Clock::time_point inicio = Clock::now();
        linhas = r.WrapText(*texto, largura).size();
        tempos.push_back(Seconds(inicio));
      }
      std::sort(tempos.begin(), tempos.end());
      const double mediana = tempos[tempos.size() / 2];
      std::printf("%-8s %10zu %8zu %12.1f %10.1f\n", nome, texto->size(), linhas, mediana * 1e3,
                  mediana * 1e9 / double(texto->size()));
    }
  }
  return 0;
}
