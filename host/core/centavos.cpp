#include "host/core/centavos.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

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

namespace {

// The constants of the rule at a scale: the factor to whole units of the
// scale, the margin under which an amount already is whole there (relative
// to it: a real nearest a value of the scale is within 2.3e-16 of it, and
// one nearest a value with a further decimal at 15 digits at least 7.7e-16
// away), and the factor that lifts a value whose 15 digits end in a half
// unit above the half, without lifting any other (the real nearest the 15
// digits and the two products are each within 1.1e-16; the next value of 15
// digits is at least 1e-15 away): the factor's real a few steps above it,
// between 2.3e-16 and 6.6e-16 over.
struct TEscala {
  double Fator, Folga, Elevado;
  std::string TextoFator, TextoFolga, TextoElevado;
};

// The shortest text of `v` that reads back as `v`.
std::string Exato(double v) {
  char texto[40];
  for (int digitos = 15; digitos <= 17; ++digitos) {
    std::snprintf(texto, sizeof texto, "%.*g", digitos, v);
    if (std::strtod(texto, nullptr) == v) break;
  }
  return texto;
}

const TEscala& Escala(int escala) {
  static const std::vector<TEscala> escalas = [] {
    std::vector<TEscala> v;
    for (int s = 0; s <= 6; ++s) {
      TEscala e;
      e.Fator = std::pow(10.0, s);
      e.Folga = std::stod("5e-" + std::to_string(16 - s));
      e.Elevado = e.Fator;
      while (e.Elevado < e.Fator * (1 + 3.4e-16)) e.Elevado = std::nextafter(e.Elevado, 2 * e.Fator);
      e.TextoFator = Exato(e.Fator);
      e.TextoFolga = Exato(e.Folga);
      e.TextoElevado = Exato(e.Elevado);
      v.push_back(std::move(e));
    }
    return v;
  }();
  if (escala < 0 || escala >= int(escalas.size())) throw Exception("Escala " + std::to_string(escala) + " sem regra de arredondamento.");
  return escalas[std::size_t(escala)];
}

// SQLite's round(y): half away from zero through a whole number of 64 bits.
double ArredondarComoSQLite(double y) {
  if (!(std::fabs(y) < 9.2e18)) return y;
  return y >= 0 ? double(int64_t(y + 0.5)) : -double(int64_t(-y + 0.5));
}

bool AlemDaEscala(double valor, const TEscala& e) {
  const double y = valor * e.Fator;
  return std::fabs(y - ArredondarComoSQLite(y)) > std::fabs(valor) * e.Folga;
}

// The whole units of the scale of an amount beyond it: its 15 significant
// digits, lifted past a half, rounded (SqlValorNaEscala's second branch).
double UnidadesAlemDaEscala(double valor, const TEscala& e) {
  char texto[40];
  std::snprintf(texto, sizeof texto, "%.14e", valor);
  const double quinzeDigitos = std::strtod(texto, nullptr);
  const double elevado = quinzeDigitos * e.Elevado;
  return ArredondarComoSQLite(elevado);
}

}  // namespace

bool TemCasasAlemDaEscala(double valor, int escala) { return AlemDaEscala(valor, Escala(escala)); }

double ValorNaEscala(double valor, int escala) {
  const TEscala& e = Escala(escala);
  if (!AlemDaEscala(valor, e)) return valor;
  return UnidadesAlemDaEscala(valor, e) / e.Fator;
}

int64_t CentavosAlemDaEscala(double valor) { return int64_t(UnidadesAlemDaEscala(valor, Escala(2))); }

std::string SqlAlemDaEscala(const std::string& termo, int escala) {
  const TEscala& e = Escala(escala);
  return "abs(" + termo + "*" + e.TextoFator + "-round(" + termo + "*" + e.TextoFator + "))>abs(" + termo + ")*" +
         e.TextoFolga;
}

std::string SqlValorNaEscala(const std::string& engine, const std::string& expr, int escala) {
  if (engine != "sqlite") return expr;
  const TEscala& e = Escala(escala);
  const std::string x = "(" + expr + ")";
  return "(case when " + SqlAlemDaEscala(x, escala) + " then round(cast(printf('%.14e', " + x + ") as real)*" +
         e.TextoElevado + ")/" + e.TextoFator + " else " + x + " end)";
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
