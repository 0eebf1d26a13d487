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

void RecusarCentavosForaDoLimite(__int128 centavos, const std::string& onde) {
  unsigned __int128 resto = centavos < 0 ? -static_cast<unsigned __int128>(centavos) : centavos;
  std::string v;
  for (int casa = 0; casa < 3 || resto != 0; ++casa) {
    if (casa == 2) v.insert(v.begin(), ',');
    v.insert(v.begin(), char('0' + int(resto % 10)));
    resto /= 10;
  }
  if (centavos < 0) v.insert(v.begin(), '-');
  RecusarValorForaDoLimite(v, onde);
}

void RecusarValorForaDoLimite(const std::string& v, const std::string& onde) {
  throw Exception("Valor " + v + " em " + onde +
                  " fora do limite de um valor contábil (9.999.999.999.999,99): corrija o valor antes de imprimir.");
}

}  // namespace nrw
