// What the tests of a caller's tables (nrw print --table) share: a small
// copy of the demo to print them on, and the printed lines read as words.
#pragma once
#include <sstream>
#include <string>
#include <vector>

#include "tests/test_support.h"

namespace nrwtest {

// A small copy of the demo for the runs over caller's tables.
struct DemoDasTabelas {
  TempDir Dir;
  std::string Db;
  DemoDasTabelas() : Db(CopiaDoDemo(Dir, "demo.sqlite", 2, 50)) {}
};

// The fields of a line of a ";"-separated file (none quoted here).
inline std::vector<std::string> Split(const std::string& linha, char separador) {
  std::vector<std::string> v(1);
  for (char c : linha)
    if (c == separador) v.emplace_back();
    else v.back().push_back(c);
  return v;
}

// The words of a line, blanks of any width between them.
inline std::vector<std::string> Palavras(const std::string& linha) {
  std::vector<std::string> v;
  std::istringstream in(linha);
  for (std::string w; in >> w;) v.push_back(w);
  return v;
}

// The printed lines (as words) that start with `inicio`.
inline std::vector<std::vector<std::string>> LinhasQueComecam(const std::string& texto, const std::string& inicio) {
  std::vector<std::vector<std::string>> out;
  std::istringstream in(texto);
  for (std::string l; std::getline(in, l);)
    if (l.rfind(inicio, 0) == 0) out.push_back(Palavras(l));
  return out;
}

}  // namespace nrwtest
