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

// The amount in whole cents, rounded half away from zero. `onde()` gives
// the place named in the refusal; it is called only for a refused amount.
template <class Onde> int64_t ValorEmCentavos(double valor, Onde&& onde) {
  if (!(std::fabs(valor) <= kValorMaximo)) RecusarValorForaDoLimite(valor, onde());
  return std::llround(valor * 100.0);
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
  // The percentage in the fewest digits that read back as the same double,
  // with a decimal comma ("60", "33,333333333333336"): what a page shows and
  // what a report hands another so that both take the same share.
  std::string Texto() const { return TextoPercentual(FPercentual); }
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
