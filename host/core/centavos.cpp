#include "host/core/centavos.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>
#include <vector>

#include "host/core/exception.h"
#include "host/core/rtl.h"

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
  return FloatToStr(percentual);
}

std::string TParteCotas::TextoExato() const {
  // The shortest fixed text that reads back as the same double (a
  // percentage from 0 to 100: a few digits before the comma).
  char texto[512];
  const auto r = std::to_chars(texto, texto + sizeof texto, FPercentual, std::chars_format::fixed);
  std::string v = r.ec == std::errc() ? std::string(texto, r.ptr) : std::to_string(FPercentual);
  for (char& c : v)
    if (c == '.') c = ',';
  return v;
}

namespace {

// The factor that lifts a value whose 15 digits end in a half unit of the
// scale above the half, without lifting any other: the real nearest the 15
// digits and the two products are each within 1.1e-16 of theirs, and below
// 10^14 units of the scale (where a 15th digit lies past it) the next value
// of 15 digits is at least 1e-15 away from a half, so the factor's real a few
// steps above the scale's factor, between 2.3e-16 and 6.6e-16 over.
double Elevado(int escala) {
  const double fator = kFatorEscala[escala];
  double elevado = fator;
  while (elevado < fator * (1 + 3.4e-16)) elevado = std::nextafter(elevado, 2 * fator);
  return elevado;
}

void ConferirEscala(int escala) {
  if (escala < 0 || escala > kEscalaMaxima)
    throw Exception("Escala " + std::to_string(escala) + " sem regra de arredondamento.");
}

// The shortest text of `v` that reads back as `v`.
std::string Exato(double v) {
  char texto[40];
  for (int digitos = 15; digitos <= 17; ++digitos) {
    std::snprintf(texto, sizeof texto, "%.*g", digitos, v);
    if (std::strtod(texto, nullptr) == v) break;
  }
  return texto;
}

// SQLite's round(y): half away from zero through a whole number of 64 bits.
double ArredondarComoSQLite(double y) {
  if (!(std::fabs(y) < 9.2e18)) return y;
  return y >= 0 ? double(int64_t(y + 0.5)) : -double(int64_t(-y + 0.5));
}

// The whole units of the scale of an amount beyond it: its 15 significant
// digits, lifted past a half, rounded (SqlValorNaEscala's second branch).
// From 10^(14 - escala) on, 15 digits reach no further than the scale: the
// amount has no decimal past it to round (SqlAlemDaEscala never holds
// there), and a sum of 16 digits or more keeps its last ones; the amount is
// the nearest whole unit, as the lift would move a value a unit of the 15th
// digit away from a half past it.
double UnidadesAlemDaEscala(double valor, int escala) {
  const double y = valor * kFatorEscala[escala];
  if (std::fabs(y) >= 1e14) return ArredondarComoSQLite(y);
  char texto[40];
  std::snprintf(texto, sizeof texto, "%.14e", valor);
  const double quinzeDigitos = std::strtod(texto, nullptr);
  const double elevado = quinzeDigitos * Elevado(escala);
  return ArredondarComoSQLite(elevado);
}

}  // namespace

double ValorArredondadoNaEscala(double valor, int escala) {
  ConferirEscala(escala);
  return UnidadesAlemDaEscala(valor, escala) / kFatorEscala[escala];
}

int64_t CentavosAlemDaEscala(double valor) { return int64_t(UnidadesAlemDaEscala(valor, 2)); }

namespace {

// The constants of a scale as SQL writes them, made once.
struct TTextosEscala {
  std::string Fator, Folga, Elevado;
};

const TTextosEscala& TextosEscala(int escala) {
  ConferirEscala(escala);
  static const auto textos = [] {
    std::array<TTextosEscala, kEscalaMaxima + 1> t;
    for (int s = 0; s <= kEscalaMaxima; ++s)
      t[std::size_t(s)] = {Exato(kFatorEscala[s]), Exato(kFolgaEscala[s]), Exato(Elevado(s))};
    return t;
  }();
  return textos[std::size_t(escala)];
}

}  // namespace

std::string SqlAlemDaEscala(const std::string& termo, int escala) {
  const TTextosEscala& t = TextosEscala(escala);
  return "abs(" + termo + "*" + t.Fator + "-round(" + termo + "*" + t.Fator + "))>abs(" + termo + ")*" + t.Folga;
}

std::string SqlValorNaEscala(const std::string& engine, const std::string& expr, int escala) {
  if (engine != "sqlite") return expr;
  const TTextosEscala& t = TextosEscala(escala);
  const std::string x = "(" + expr + ")";
  return "(case when " + SqlAlemDaEscala(x, escala) + " then round(cast(printf('%.14e', " + x + ") as real)*" +
         t.Elevado + ")/" + t.Fator + " else " + x + " end)";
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
