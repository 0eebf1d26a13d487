// Interval texts of account and branch codes typed by a user ("1;3-5;8",
// "10..20"), read into ranges for tests in memory. The grammar and the
// errors are those of Nutilinclusao::FilterInterval, which builds the SQL
// condition of the same text.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace nrw {
namespace Nctbsfuncoes_u {

struct TnFaixa {
  int64_t De = 0, Ate = 0;
};

// The ranges of a numeric interval text (single codes give De = Ate).
// Raises EConvertError, as FilterInterval does, for a malformed text.
// An empty text gives no range.
std::vector<TnFaixa> LerIntervaloNumerico(const std::string& texto);
bool FaixaContem(const std::vector<TnFaixa>& faixas, int64_t valor);

}  // namespace Nctbsfuncoes_u

namespace Nutilfiltro_u {

// The SQL condition selecting `campo` equal to the code typed in `valor` (or
// to the codes of an interval, "1;3-5"), through the strict interval
// routine: every code must be a whole number, so the condition holds only
// the field name and integer literals; a malformed text raises
// EConvertError. With `comAnd` it begins with " and ". An empty (blank)
// value gives "" and the caller decides what no code means.
std::string FiltroIgual(const std::string& campo, const std::string& valor, bool comAnd);

}  // namespace Nutilfiltro_u
}  // namespace nrw
