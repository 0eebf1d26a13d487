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

TParteCotas::TParteCotas(double percentual) {
  if (!(percentual >= 0 && percentual <= 100)) {
    char texto[64];
    std::snprintf(texto, sizeof texto, "%g", percentual);
    throw Exception(std::string("Percentual das cotas ") + texto + " fora de 0 a 100.");
  }
  FMilionesimos = std::llround(percentual * 1e6);
}

int64_t TParteCotas::De(int64_t centavos) const {
  if (FMilionesimos == kInteira) return centavos;
  // |centavos| = a x 100 % + b: a x share is at most |centavos|, and b x
  // share stays below 10^16, so nothing overflows.
  const bool negativo = centavos < 0;
  const uint64_t m = negativo ? 0 - uint64_t(centavos) : uint64_t(centavos);
  const uint64_t p = uint64_t(FMilionesimos), k = uint64_t(kInteira);
  const uint64_t a = m / k, b = m % k;
  uint64_t q = a * p + b * p / k;
  if (2 * (b * p % k) >= k) ++q;
  return negativo ? -int64_t(q) : int64_t(q);
}

}  // namespace nrw
