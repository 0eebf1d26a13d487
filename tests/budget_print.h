// What the budget-against-actual reports' tests read back from a print log:
// the body of a print as one text per section, and the amounts as printed.
#pragma once
#include <string>
#include <vector>

#include "tests/test_support.h"

namespace nrwtest {

// The sections of a budget report's print log.
struct TSecoesOrcamento {
  int Linha, Branco, Tipo;
  int Marcador;  // the bracket label of the budget column: "EtqP" + Marcador
};

// The body of a print, one text per section: "-" a blank line, "T <type>
// [continuation]" a type heading, "R1|R2|R3|R4|R5|R6" a line (each amount
// with its bracket); page headers and column titles left out; only the page
// of index `pagina` when it is not negative.
inline std::vector<std::string> CorpoOrcamento(const nrw::TPrintLog& log, const TSecoesOrcamento& m, int pagina = -1) {
  std::vector<std::string> out;
  for (const PrintedSection& s : PrintedSections(log)) {
    if (pagina >= 0 && s.Page != pagina) continue;
    if (s.Number == m.Branco) {
      out.push_back("-");
    } else if (s.Number == m.Tipo) {
      const std::string c = s["pContinua"];
      out.push_back("T " + s["EtqTipo"] + (c.empty() ? "" : " " + c));
    } else if (s.Number == m.Linha) {
      std::string t = s["EtqSintetica"] + "|" + s["EtqDescricao"];
      const char* v[] = {"EtqOrcado", "EtqRealizado", "EtqDiferenca", "EtqPercentual"};
      for (int i = 0; i < 4; ++i) t += "|" + s[v[i]] + s["EtqP" + std::to_string(m.Marcador + i)];
      out.push_back(t);
    }
  }
  return out;
}

// An amount as printed ("1.234,56", "(20,00)" negative, "" zero).
inline double ValorOrcamento(const std::string& t) {
  std::string s;
  for (char c : t)
    if (c != '.' && c != '(' && c != ')') s += c == ',' ? '.' : c;
  const double v = s.empty() ? 0 : std::stod(s);
  return t.find('(') != std::string::npos ? -v : v;
}

}  // namespace nrwtest
