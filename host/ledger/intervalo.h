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
}  // namespace nrw
