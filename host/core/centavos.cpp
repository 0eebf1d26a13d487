#include "host/core/centavos.h"

#include <charconv>
#include <cstdio>
#include <system_error>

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

std::string TParteCotas::TextoPercentual(double percentual) {
  if (std::isnan(percentual)) return "NaN";
  // The shortest fixed text that reads back as the same double (a
  // percentage beyond 0 to 100 is quoted the same way).
  char texto[512];
  const auto r = std::to_chars(texto, texto + sizeof texto, percentual, std::chars_format::fixed);
  std::string v = r.ec == std::errc() ? std::string(texto, r.ptr) : std::to_string(percentual);
  for (char& c : v)
    if (c == '.') c = ',';
  return v;
}

TParteCotas::TParteCotas(double percentual) {
  if (!(percentual >= 0 && percentual <= 100))
    throw Exception("Percentual das cotas " + TextoPercentual(percentual) + " fora de 0 a 100.");
  FPercentual = percentual == 0 ? 0.0 : percentual;  // -0 is 0
  FNumerador = 0;
  FExpoente = 0;
  if (percentual == 0) return;
  // percentual = f x 2^e, f in [0,5; 1): the 53 bits of f as an integer
  // over 2^(53 - e), then reduced while both are even.
  int e = 0;
  const double f = std::frexp(percentual, &e);
  uint64_t m = uint64_t(std::ldexp(f, 53));
  int k = 53 - e;
  while (k > 0 && (m & 1) == 0) m >>= 1, --k;
  // A whole percentage of more bits than its mantissa (none up to 100 has).
  if (k < 0) m <<= -k, k = 0;
  FNumerador = m;
  FExpoente = k;
}

int64_t TParteCotas::De(int64_t centavos) const {
  if (Inteira()) return centavos;
  // |centavos| x numerator < 2^63 x 2^53 = 2^116; the denominator is
  // 100 x 2^k. Beyond k = 119 the quotient is below half a cent.
  if (FNumerador == 0 || FExpoente >= 120) return 0;
  using u128 = unsigned __int128;
  const bool negativo = centavos < 0;
  const uint64_t m = negativo ? 0 - uint64_t(centavos) : uint64_t(centavos);
  const u128 n = u128(m) * FNumerador;
  const u128 d = u128(100) << FExpoente;
  u128 q = n / d;
  const u128 r = n % d;
  if (r >= d - r) ++q;  // 2r >= d: half a cent or more, away from zero
  const int64_t v = int64_t(uint64_t(q));
  return negativo ? -v : v;
}

}  // namespace nrw
