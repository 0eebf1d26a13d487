// Amount columns as wide as the figures a run prints: the measure of a text
// in both outputs, the widest text of an amount of so many digits, the
// digits of the widest figure, and a line's amount columns widened toward
// the left (the line's right edge kept, the description giving the room)
// when a run's figures need more than the definition's boxes hold.
#pragma once
#include <algorithm>
#include <string>
#include <vector>

#include "host/report/report.h"

namespace nrw {

// Units a text takes in both outputs (its font's measure and its characters
// in the text output), rounded up to whole text columns: the width of a
// column that holds it. With `inteiroNaCaixa`, the width of a box that holds
// it whole within its edges wherever they fall on the text columns (a
// figure placed from the right edge of its bracket): its characters and a
// column less one unit (the text output ends a right-aligned text at the
// last whole column within the box, and the box's left edge may fall
// anywhere in a column), and its measure with two units of room on the page.
int LarguraEmColunas(const std::string& texto, const TnpqFont& fonte, bool inteiroNaCaixa = false);
// The integer digits of an amount as a report prints it (rounded to cents;
// at least 1; 1 for a value that is not a number).
int DigitosInteiros(double valor);
// The widest text an amount of `digitos` integer digits takes in `mascara`:
// its negative form with every digit a 9 ("(9.999.999.999,99)" for 10 in
// "##,###,##0.00;(##,###,##0.00)"). A column sized by it holds every amount
// of that many digits, whatever the font's digits measure.
std::string TextoMaisLargo(const std::string& mascara, int digitos);
// The integer digits of the widest figure a column prints, the layout's
// own when every figure is within it: the column keeps its present width
// unless a figure of the run needs more.
class TDigitosMaximos {
public:
  explicit TDigitosMaximos(int minimo = 1) : FDigitos(minimo) {}
  void Incluir(double valor) { FDigitos = std::max(FDigitos, DigitosInteiros(valor)); }
  int Digitos() const { return FDigitos; }

private:
  int FDigitos;
};

// A line's amount columns sized for a run's figures. Each column is the
// objects of those names (its title, its line's amount, its total, in any
// section); the others named move with the columns to their right, and the
// descriptions keep their left edge and give (or take) the room. Every edge
// right of a description's left moves left by what the columns that start
// at or right of it gained, so the line's right edge stays and the columns
// keep their gaps. The definition's geometry is read when this is made, and
// each Aplicar or Dimensionar starts from it (a run sizes per company).
class TColunasValor {
public:
  TColunasValor(TnrwReport* report, const std::vector<std::vector<std::string>>& colunas,
                const std::vector<std::string>& deslocados, const std::vector<std::string>& descricoes);
  // The definition's width of column `i` (0 when none of its objects exists).
  int Largura(std::size_t i) const { return i < FColunas.size() ? FColunas[i].Largura : 0; }
  // Back to the definition's geometry, then column i widened by extras[i]
  // (a missing or negative extra leaves it as defined).
  void Aplicar(const std::vector<int>& extras);
  // Back to the definition's geometry, then column i made larguras[i] wide,
  // narrower or wider than defined (a missing or non-positive width leaves
  // it as defined): a layout whose boxes hold the widest amount the ledger
  // stores gives an ordinary company's figures narrower columns.
  void Dimensionar(const std::vector<int>& larguras);

private:
  // Back to the definition's geometry, then column i changed by deltas[i].
  void Mover(const std::vector<int>& deltas);

  struct TColuna {
    int Left = -1, Largura = 0;
  };
  struct TObjeto {
    TnpqObject* Objeto;
    int Left, Width;
    bool Descricao;
  };
  std::vector<TColuna> FColunas;
  std::vector<TObjeto> FObjetos;
};

}  // namespace nrw
