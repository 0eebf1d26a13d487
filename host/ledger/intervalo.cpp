#include "host/ledger/intervalo.h"

#include <algorithm>
#include <cstdint>

#include "host/core/exception.h"
#include "host/core/nutil.h"
#include "host/core/rtl.h"

namespace nrw {
namespace Nctbsfuncoes_u {

std::vector<TnFaixa> LerIntervaloNumerico(const std::string& texto) {
  // FilterInterval validates the whole text and raises its own message.
  if (Nutilinclusao::FilterInterval({"X"}, texto, {1}, false).empty()) return {};
  std::vector<TnFaixa> out;
  std::string cur;
  auto flush = [&] {
    std::string item = Trim(cur);
    cur.clear();
    if (item.empty()) return;
    std::string de = item, ate;
    bool faixa = false;
    std::size_t dots = item.find("..");
    if (dots != std::string::npos) {
      faixa = true;
      de = Trim(item.substr(0, dots));
      ate = Trim(item.substr(dots + 2));
    } else if (std::size_t dash = item.size() > 1 ? item.find('-', 1) : std::string::npos; dash != std::string::npos) {
      faixa = true;
      de = Trim(item.substr(0, dash));
      ate = Trim(item.substr(dash + 1));
    }
    TnFaixa f;
    f.De = StrToInt64(de);
    f.Ate = faixa ? StrToInt64(ate) : f.De;
    if (f.Ate < f.De) std::swap(f.De, f.Ate);
    out.push_back(f);
  };
  for (char c : texto) {
    if (c == ',' || c == ';') flush();
    else cur.push_back(c);
  }
  flush();
  return out;
}

bool FaixaContem(const std::vector<TnFaixa>& faixas, int64_t valor) {
  for (const TnFaixa& f : faixas)
    if (valor >= f.De && valor <= f.Ate) return true;
  return false;
}

}  // namespace Nctbsfuncoes_u

namespace Nutilfiltro_u {

std::string FiltroIgual(const std::string& campo, const std::string& valor, bool comAnd) {
  if (Trim(valor).empty()) return "";
  // Reading the ranges first refuses anything but whole numbers (a decimal
  // or a text that only looks numeric); the condition then comes from the
  // same text, with the numbers as plain literals.
  for (const Nctbsfuncoes_u::TnFaixa& f : Nctbsfuncoes_u::LerIntervaloNumerico(valor))
    if (f.De < INT32_MIN || f.Ate > INT32_MAX) throw EConvertError("'" + TextoParaMensagem(Trim(valor)) + "' não é um código válido.");
  return Nutilinclusao::FilterInterval({campo}, valor, {1}, comAnd);
}

}  // namespace Nutilfiltro_u
}  // namespace nrw
