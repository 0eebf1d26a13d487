/*
 * Works out how wide value columns must be and moves a report's objects to fit. LarguraEmColunas,
 * DigitosInteiros and TextoMaisLargo turn a value or text into a width; TColunasValor records the
 * original positions once, and Aplicar and Dimensionar both hand width changes to Mover.
 */
#include "host/report/larguras.h"

#include <cmath>
#include <map>

#include "host/core/rtl.h"
#include "host/output/fontmetrics.h"

namespace nrw {

int LarguraEmColunas(const std::string& texto, const TnpqFont& fonte, bool inteiroNaCaixa) {
  const int medida = TnrwReport::TextWidth(texto, fonte);
  const int colunas = Utf8Length(texto) * kTextColumnUnits;
  // This form is not rounded to whole columns, unlike the one below.
  if (inteiroNaCaixa) return std::max(medida + 2, colunas + kTextColumnUnits - 1);
  const int w = std::max(medida, colunas);
  return (w + kTextColumnUnits - 1) / kTextColumnUnits * kTextColumnUnits;
}

int DigitosInteiros(double valor) {
  if (!std::isfinite(valor)) return 1;
  int digitos = 0;
  // Counting the formatted text includes rounding: 999.999 prints as 1000.00, six digits less two
  // decimals, so 4.
  for (char c : FormatFloat("0.00", std::fabs(valor)))
    if (c >= '0' && c <= '9') ++digitos;
  return std::max(1, digitos - 2);
}

std::string TextoMaisLargo(const std::string& mascara, int digitos) {
  // Beyond 15 digits a double holds no cents: the next power of ten, one
  // digit wider, still bounds the text.
  const int d = std::clamp(digitos, 1, 18);
  // For 3 digits this is 999.99; it is formatted negative so the mask's sign takes room too.
  const double noves = d <= 15 ? std::pow(10.0, d) - 0.01 : std::pow(10.0, d);
  return FormatFloat(mascara, -noves);
}

TColunasValor::TColunasValor(TnrwReport* report, const std::vector<std::vector<std::string>>& colunas,
                             const std::vector<std::string>& deslocados, const std::vector<std::string>& descricoes) {
  // Each name's role: a column's index, -1 moved with the columns, -2 a
  // description.
  std::map<std::string, int> papel;
  // Later loops overwrite earlier roles, so a name in several lists ends as a description first,
  // then as moved.
  for (std::size_t i = 0; i < colunas.size(); ++i)
    for (const std::string& n : colunas[i]) papel[UpperCase(n)] = int(i);
  for (const std::string& n : deslocados) papel[UpperCase(n)] = -1;
  for (const std::string& n : descricoes) papel[UpperCase(n)] = -2;
  FColunas.resize(colunas.size());
  for (int i = 0; TnpqObject* o = report->GetObjects(i); ++i) {
    auto it = papel.find(UpperCase(o->Name));
    if (it == papel.end()) continue;
    FObjetos.push_back({o, o->Left, o->Width, it->second == -2});
    if (it->second >= 0 && FColunas[std::size_t(it->second)].Left < 0)
      FColunas[std::size_t(it->second)] = {o->Left, o->Width};
  }
}

void TColunasValor::Aplicar(const std::vector<int>& extras) {
  std::vector<int> deltas(extras.size(), 0);
  for (std::size_t i = 0; i < extras.size(); ++i) deltas[i] = std::max(0, extras[i]);
  Mover(deltas);
}

void TColunasValor::Dimensionar(const std::vector<int>& larguras) {
  // A width of 0 or less leaves its column unchanged.
  std::vector<int> deltas(larguras.size(), 0);
  for (std::size_t i = 0; i < larguras.size() && i < FColunas.size(); ++i)
    if (larguras[i] > 0) deltas[i] = larguras[i] - FColunas[i].Largura;
  Mover(deltas);
}

void TColunasValor::Mover(const std::vector<int>& deltas) {
  // Shifts a position left by the growth of each column starting at or after it, so right edges
  // hold. With columns at 500 and 600, each 100 wide, and the second growing by 20, the second
  // spans 580-700 and the first 480-580. Starting from saved positions keeps repeated calls from
  // adding up.
  auto novo = [&](int x) {
    int d = 0;
    for (std::size_t i = 0; i < FColunas.size() && i < deltas.size(); ++i)
      if (FColunas[i].Left >= 0 && FColunas[i].Left >= x) d += deltas[i];
    return x - d;
  };
  for (const TObjeto& o : FObjetos) {
    const int left = o.Descricao ? o.Left : novo(o.Left);
    o.Objeto->Left = left;
    o.Objeto->Width = novo(o.Left + o.Width) - left;
  }
}

}  // namespace nrw
