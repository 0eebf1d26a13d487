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

// Raises Exception: the amount (not a number, or beyond kValorMaximo either
// way) cannot be summed; `onde` says where it was read (table or file,
// key or line, column).
[[noreturn]] void RecusarValorForaDoLimite(double valor, const std::string& onde);

// The amount in whole cents, rounded half away from zero. `onde()` gives
// the place named in the refusal; it is called only for a refused amount.
template <class Onde> int64_t ValorEmCentavos(double valor, Onde&& onde) {
  if (!(std::fabs(valor) <= kValorMaximo)) RecusarValorForaDoLimite(valor, onde());
  return std::llround(valor * 100.0);
}

}  // namespace nrw
