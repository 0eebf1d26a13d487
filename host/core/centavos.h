// Amounts in whole cents: the arithmetic of the ledger's sums. Every amount
// read from a table (an entry's value, a stored or queried sum, a caller's
// row) passes through ValorEmCentavos before anything adds it up, so that
// no sum of amounts the columns may hold can overflow, and an amount they
// cannot hold is refused naming where it was read.
#pragma once
#include <cmath>
#include <cstdint>
#include <string>

namespace nrw {

// The largest amount an amount column holds (NUMERIC(15,2)):
// 9.999.999.999.999,99.
constexpr double kValorMaximo = 9999999999999.99;

// The same limit in cents.
constexpr int64_t kCentavosMaximo = 999999999999999;

// Raises Exception: the amount (not a number, or beyond kValorMaximo either
// way) cannot be summed; `onde` says where it was read (table or file,
// key or line, column).
[[noreturn]] void RecusarValorForaDoLimite(double valor, const std::string& onde);
// The same refusal quoting the amount as the user wrote it (a caller's
// file), since the nearest double of a figure of 16 digits is not it.
[[noreturn]] void RecusarValorForaDoLimite(const std::string& comoEscrito, const std::string& onde);

// The same refusal quoting a sum in whole cents exactly ("…976,05"): a
// double holds every cent only up to 2^53 cents, and a sum beyond 64 bits
// is passed in 128.
[[noreturn]] void RecusarCentavosForaDoLimite(__int128 centavos, const std::string& onde);

// ---- an amount as a NUMERIC(p,s) column holds it -----------------------
//
// SQLite keeps an amount as a real, and a real written past the schema's
// checks (an older database, or a writer that turned them off) may carry
// more decimals than its column's scale: 1.005 in a NUMERIC(15,2), which
// PostgreSQL would have rounded to 1.01 as it stored it. Such an amount is
// read as PostgreSQL would have stored it: the real to 15 significant digits
// (the text SQLite writes for a real, and what PostgreSQL makes of one),
// then rounded at the scale, half away from zero (1.005 is 1,01, -0.125 at
// two decimals -0,13). An amount without more decimals than its scale reads
// as itself. The rule holds once in C++ (ValorNaEscala, CentavosNaEscala)
// and once in SQL (SqlValorNaEscala), the same arithmetic step by step, so
// that an amount rounded as it is read and one summed by SQLite agree.

// The scales the rule knows (NUMERIC(p,0) to NUMERIC(p,6)): the factor to
// whole units of the scale, and the margin, relative to the amount, under
// which a real is whole there (a real nearest a value of the scale is within
// 2.3e-16 of it, one nearest a value with a further decimal at 15 digits at
// least 7.7e-16 away; the margin, 5e-16, relative to the whole units).
inline constexpr int kEscalaMaxima = 6;
inline constexpr double kFatorEscala[kEscalaMaxima + 1] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6};
inline constexpr double kFolgaEscala[kEscalaMaxima + 1] = {5e-16, 5e-15, 5e-14, 5e-13, 5e-12, 5e-11, 5e-10};

// Whether `valor` holds more decimals than `escala` (0 to kEscalaMaxima) at
// 15 significant digits; the cheap test every read makes first.
inline bool TemCasasAlemDaEscala(double valor, int escala) {
  const double y = valor * kFatorEscala[escala];
  return std::fabs(y - std::nearbyint(y)) > std::fabs(valor) * kFolgaEscala[escala];
}

// An amount with more decimals than `escala`, as the column holds it.
double ValorArredondadoNaEscala(double valor, int escala);

// `valor` as a NUMERIC column of scale `escala` holds it.
inline double ValorNaEscala(double valor, int escala) {
  return TemCasasAlemDaEscala(valor, escala) ? ValorArredondadoNaEscala(valor, escala) : valor;
}

// An amount in whole cents by the rule above, computed as SqlValorNaEscala
// computes it (CentavosPelaRegra's way near a half cent).
int64_t CentavosAlemDaEscala(double valor);

// The SQLite condition true for the amount `termo` (a column, or an
// expression in parentheses) holding more decimals than `escala`: the
// first test of SqlValorNaEscala, and what the schema's CHECK of a NUMERIC
// column refuses.
std::string SqlAlemDaEscala(const std::string& termo, int escala);

// The SQL expression of the amount `expr` as a column of scale `escala`
// holds it, for a statement that sums or compares amounts on `engine`: on
// SQLite the rule above (an amount without more decimals is itself), on an
// engine whose NUMERIC columns round as they store, `expr` as it is.
std::string SqlValorNaEscala(const std::string& engine, const std::string& expr, int escala = 2);

// An amount (within what a real holds to the cent) in whole cents by the
// rule above: away from a half cent the nearest cent is the rule's; near
// one, the rule tells (a real's 15 digits are within 5e-15 of it).
inline int64_t CentavosPelaRegra(double valor) {
  const double y = valor * 100.0;
  const int64_t centavos = std::llround(y);
  if (std::fabs(y - double(centavos)) < 0.5 - std::fabs(y) * 1e-14) return centavos;
  return CentavosAlemDaEscala(valor);
}

// The amount in whole cents, rounded half away from zero (an amount with
// a third decimal by the rule above). `onde()` gives the place named in
// the refusal; it is called only for a refused amount.
template <class Onde> int64_t ValorEmCentavos(double valor, Onde&& onde) {
  if (!(std::fabs(valor) <= kValorMaximo)) RecusarValorForaDoLimite(valor, onde());
  return CentavosPelaRegra(valor);
}

// A sum of amounts read from the database (an SQL sum, a stored sum of
// several months) in whole cents, by the same rule: it may pass what one
// amount column holds (the figures it makes are checked where they are
// printed, ConferirSoma and ConferirFiguras), and is refused naming
// `onde()` only past what a real holds to the cent (2^53 cents).
template <class Onde> int64_t SomaEmCentavos(double soma, Onde&& onde) {
  if (!(std::fabs(soma) < 90071992547409.0)) RecusarValorForaDoLimite(soma, onde());
  return CentavosPelaRegra(soma);
}

// `valor` itself, for a caller that goes on with the amount as read, once
// it is found within kValorMaximo (else refused naming `onde()`, as
// ValorEmCentavos refuses it).
template <class Onde> double ValorNoLimite(double valor, Onde&& onde) {
  if (!(std::fabs(valor) <= kValorMaximo)) RecusarValorForaDoLimite(valor, onde());
  return valor;
}

// `soma` plus `parcela`, cents of amounts each within the limit. A sum is
// kept whole while it fits in 64 bits (some nine thousand of the largest
// amounts); one that does not is refused naming `onde()`, never wrapped.
template <class Onde> void SomarCentavos(int64_t& soma, int64_t parcela, Onde&& onde) {
  int64_t r;
  if (__builtin_add_overflow(soma, parcela, &r))
    RecusarCentavosForaDoLimite(static_cast<__int128>(soma) + parcela, onde());
  soma = r;
}

// A sum that will be printed as one figure (an account's balance or its
// debits or credits over a period): beyond what an amount column holds it
// is refused naming `onde()`, since no column prints it whole.
template <class Onde> void ConferirSoma(int64_t soma, Onde&& onde) {
  if (soma > kCentavosMaximo || soma < -kCentavosMaximo) RecusarCentavosForaDoLimite(soma, onde());
}

// A share of the amounts (a partner's quotas: 70 = 70 %), taken of whole
// cents: the exact product of the percentage as stored (a double, whose
// value is a fraction of a power of two) and the amount in cents, divided
// by 100, the half cent away from zero. 70 % of 846,25 is 592,38, where the
// double product (592,37499...) would round down; a stored third
// (33,3333333333333) of 581.422,67 is 193.807,56. The arithmetic is of
// integers (128 bits), exact for every amount of 64 bits. A share of 0 % is
// a share (every amount nothing); 100 % leaves the amounts whole.
class TParteCotas {
public:
  TParteCotas() = default;  // 100 %
  // A percentage from 0 to 100; anything else (not a number too) raises
  // Exception naming it as stored ("Percentual das cotas 150 fora de 0 a 100.").
  explicit TParteCotas(double percentual);
  bool Inteira() const { return FNumerador == 100 && FExpoente == 0; }
  // The share of an amount in cents.
  int64_t De(int64_t centavos) const;
  // The percentage as a page shows it (TextoPercentual).
  std::string Texto() const { return TextoPercentual(FPercentual); }
  // The percentage in the fewest digits that read back as the same double,
  // with a decimal comma ("60", "33,333333333333336"): what a report hands
  // another so that both take the same share.
  std::string TextoExato() const;
  // A percentage as a page or a message shows it: the fewest digits that
  // read back as the stored value, up to the 15 a double holds of any
  // decimal figure (and a database shows of it): a stored third reads
  // "33,3333333333333", 60 "60", 1e308 "1E308".
  static std::string TextoPercentual(double percentual);

private:
  // The percentage as stored, which is FNumerador / 2^FExpoente exactly
  // (FExpoente >= 0).
  double FPercentual = 100;
  uint64_t FNumerador = 100;
  int FExpoente = 0;
};

// An account's figures over a period, in cents: its balance before the
// period, its debits and its credits.
struct TFigurasConta {
  int64_t Ant = 0, Deb = 0, Cred = 0;
};

// Each of an account's printed figures, its final balance included, within
// what an amount column holds; `onde(figura)` names the account and figure.
template <class Onde> void ConferirFiguras(const TFigurasConta& t, Onde&& onde) {
  ConferirSoma(t.Ant, onde("saldo anterior"));
  ConferirSoma(t.Deb, onde("débitos do período"));
  ConferirSoma(t.Cred, onde("créditos do período"));
  int64_t saldo = t.Ant;
  SomarCentavos(saldo, t.Deb - t.Cred, onde("saldo final"));
  ConferirSoma(saldo, onde("saldo final"));
}

}  // namespace nrw
