// What the monthly and the annual account tracking share: the accepted
// values of "pListar", the account filter over the balance
// provider's result, the pivot of one row per account with one amount per
// period column (a month or a year), the line texts, and the totals of
// synthetic accounts printed below their subtree.
#pragma once
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/core/dataset.h"
#include "host/core/rtl.h"
#include "host/output/fontmetrics.h"
#include "host/report/larguras.h"
#include "host/report/nrwutilapp.h"
#include "host/report/paramread.h"
#include "host/report/report.h"

namespace nrw::acompanhamento {

// ---- parameters -------------------------------------------------------------

// Strict parameter readers (whole numbers, accepted values, filters):
// host/report/paramread.h.

// "pListar" of the account trackings: the provider column shown (1
// "SALDOATUAL", 2 "DEBITO", 3 "CREDITO", 4 "MOVIMENTO") and its caption for
// "pTipoMovim" (1 "Saldo", 2 "Débito", 3 "Crédito", 4 "Movimento"); '' for
// any other value.
std::string CampoValor(int listar);
std::string TextoTipoMovim(int listar);
inline constexpr const char* kListarAceitos = "1 (Saldo), 2 (Débito), 3 (Crédito) e 4 (Movimento)";

// The account filter of the trackings ("pContaCtb" intervals, included and
// excluded classification groups) joined with " and "; '' when all are blank.
std::string MontarFiltroContas(const std::string& contas, const std::string& inclui, const std::string& exclui);
// Adds the condition to the table's filter: alone when the table has none,
// else "(" + the filter + ") and " + the condition; nothing for ''.
void FiltrarSaldos(TnClientDataSet* tabela, const std::string& condicao);

// ---- page parts -------------------------------------------------------------

// The narrowest description the period columns of a line leave (20 text
// columns): when the periods a line would narrow it further, fewer periods
// go on a line.
inline constexpr int kDescricaoMinima = 20 * kTextColumnUnits;
// The narrowest an indentation leaves of a description's box (15 text
// columns, the longest word of most descriptions).
inline constexpr int kDescricaoMinimaRecuada = 15 * kTextColumnUnits;
// A description's leading blanks as a left offset of its box, in whole text
// columns, at most what leaves the box (`largura` wide) its narrowest; the
// text then goes without them, so that it wraps in the room left.
int RecuoDaDescricao(const std::string& texto, const TnpqFont& fonte, int largura);
// The measure of a column for its widest figure (LarguraEmColunas,
// TextoMaisLargo, TDigitosMaximos): host/report/larguras.h.
// Printable width of the report's sheet as it stands (its width less the
// side margins).
inline int LarguraImpressa(const TPageSetup& folha) { return folha.Width - folha.MarginLeft - folha.MarginRight; }

// The signature block closing a company's lines, when the accountant signs
// or a partner option other than 3 is chosen: sections 12 (once) and 13 (a
// row of signatures), section 16 and a page end first when they do not fit;
// a problem of the block becomes the company's notice.
void ImprimirAssinaturas(TnrwReport* report, int empresa, const std::string& nomeEmpresa, int assinSocio,
                         bool assinCont, TDateTime data, bool imprimirRegistro, const std::string& codigoContador);

// ---- variation against the monthly average ---------------------------------

// The variation of a month's value against the average, in percent: (value -
// average) / average x 100; 0 when either is 0.
double CalcularVariacao(double valor, double media);
// Its colour against the threshold, both rounded to two decimals: red below
// -threshold, blue above +threshold, black otherwise (a variation exactly at
// the threshold is black).
inline constexpr TColor kCorVariacaoAbaixo = 0xFF0000;
inline constexpr TColor kCorVariacaoAcima = 0x0000FF;
inline constexpr TColor kCorVariacaoNormal = 0x000000;
TColor CorVariacao(double variacao, double limite);

// ---- pivot ------------------------------------------------------------------

// One account with one amount per period column (a column without an amount
// reads 0).
struct TLinhaPivo {
  double Conta = 0;
  std::string Classif;
  int Tipo = 2;                       // 1 synthetic, 2 analytic
  std::string Descr;
  std::vector<double> Valores;
  double TotalImpresso = 0;  // the total column's figure, in whole cents: the months summed (balances: the last month's)
  double Media = 0;          // the monthly average: the months' whole-cents sum over the months
  double Percent = 0;
};

// The pivot of a company: accounts in the order "CLASSIFCONTA;TIPOCONTA;
// DESCRCONTA;CONTACTB" once Ordenar ran.
class TPivo {
public:
  explicit TPivo(int colunas) : FColunas(colunas) {}
  void Limpar() {
    FLinhas.clear();
    FPorConta.clear();
  }
  // The row of the account, appended (with the texts of its first provider
  // row) when it is not there yet.
  TLinhaPivo& Linha(double conta, const std::string& classif, int tipo, const std::string& descr);
  // Adds every visible row of a balance provider's result (filtered and
  // indexed as the caller left it) to the pivot: the row's value column
  // goes into the column `coluna(row)` gives (rows for which it gives -1
  // are passed over). Unless `saldoZero`, a row whose value is zero and
  // whose subtree (in `copia`, a clone of the result) has nothing either is
  // left out (Nrwutilapp::AvaliarContaSaldoZero).
  void Preencher(TnClientDataSet* resultado, const std::string& campoValor, bool saldoZero, TnClientDataSet* copia,
                 const std::function<int(TnClientDataSet*)>& coluna);
  void Ordenar();
  std::vector<TLinhaPivo>& Linhas() { return FLinhas; }
  int Colunas() const { return FColunas; }

private:
  int FColunas;
  std::vector<TLinhaPivo> FLinhas;
  std::map<double, std::size_t> FPorConta;
};

// ---- line texts ---------------------------------------------------------------

// The description of an account line: with the classification, CLASSIFCONTA
// + three blanks + DESCRCONTA; without, as many blanks as the classification
// has characters, then DESCRCONTA.
std::string DescricaoConta(const std::string& classif, const std::string& descr, bool comClassif);
// The description of a total line below a subtree: the classification's
// length in blanks, "* Total de " and the account's description.
std::string DescricaoTotal(const std::string& classif, const std::string& descr);

// The description of the lines of one account (or total): its leading
// blanks (the classification's indentation) move the description's box
// right (RecuoDaDescricao) instead of taking its room; the rest is wrapped
// at word boundaries in the box that is left and goes one part a line
// beside the account's period lines, what is left over growing its last
// line. Lembrar takes the box as the layout placed it, before any line.
class TDescricaoEmPartes {
public:
  void Lembrar(TnpqLabel* caixa) {
    FCaixa = caixa;
    if (caixa) FLeft = caixa->Left, FWidth = caixa->Width;
  }
  // Starts the lines of a new text (blanks leading).
  void Definir(TnrwReport* report, const std::string& texto);
  // The text of the next line: one part, or on the last line every part
  // left, one under the other.
  std::string Proxima(bool ultima);
  std::size_t Partes() const { return FPartes.size(); }

private:
  TnpqLabel* FCaixa = nullptr;
  int FLeft = 0, FWidth = 0;
  std::vector<std::string> FPartes;
  std::size_t FProxima = 0;
};

// ---- totals below -------------------------------------------------------------

// The synthetic accounts whose totals wait to be printed below their subtree,
// in classification order, and the walk that prints them where the subtree
// ends. `Imprimir(linha, primeira)` prints one total (with a blank line
// before it unless it is the first of a run of totals).
class TTotaisAbaixo {
public:
  void Limpar() { FPendentes.clear(); }
  void Incluir(const TLinhaPivo& linha) { FPendentes[Trim(linha.Classif)] = linha; }
  bool Vazio() const { return FPendentes.empty(); }
  // After a row (printed or passed over): prints the totals of the subtrees
  // that end with it (the row's own and its ancestors' that do not hold the
  // next row), deepest first; after the last row (no next), every total
  // still pending. A total thus follows its own subtree, whatever sibling
  // comes next.
  void AposLinha(const TLinhaPivo& atual, const TLinhaPivo* proxima,
                 const std::function<void(const TLinhaPivo&, bool)>& imprimir);

private:
  std::map<std::string, TLinhaPivo> FPendentes;
};

}  // namespace nrw::acompanhamento
