#include "host/core/centavos.h"

#include <cstdio>

#include "host/core/exception.h"

namespace nrw {

void RecusarValorForaDoLimite(double valor, const std::string& onde) {
  char texto[64];
  if (std::isnan(valor)) std::snprintf(texto, sizeof texto, "inválido");
  else if (std::fabs(valor) < 1e21) std::snprintf(texto, sizeof texto, "%.2f", valor);
  else std::snprintf(texto, sizeof texto, "%.6g", valor);
  std::string v = texto;
  for (char& c : v)
    if (c == '.') c = ',';
  RecusarValorForaDoLimite(v, onde);
}

void RecusarValorForaDoLimite(const std::string& v, const std::string& onde) {
  throw Exception("Valor " + v + " em " + onde +
                  " fora do limite de um valor contábil (9.999.999.999.999,99): corrija o valor antes de imprimir.");
}

}  // namespace nrw
