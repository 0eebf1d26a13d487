// Routines the balance sheets and the statements share: the amount text with
// its closing parenthesis in a separate layout variable, the explanatory-note
// references appended to account descriptions, the condition that keeps the
// asset and liability groups of a company's chart, and the zeroing of the
// synthetic rows of a balance table before it is re-totalled.
#pragma once
#include <string>

#include "host/core/dataset.h"
#include "host/report/params.h"
#include "host/report/report.h"

namespace nrw::balanco {

// Mask of every amount of the balance sheets.
inline constexpr const char* kMascaraValor = "##,###,##0.00";

// The amount text: a negative amount prints as "(" + its absolute value, and
// ")" goes into `parenteses` (a layout variable printed right of the amount);
// zero and positive amounts clear it. The sign is decided on the amount
// rounded to cents, so -0.001 prints "0,00" and never "(0,00)".
// `parenteses` may be null (the closing parenthesis is then not kept).
std::string FormatarValor(double valor, TnpqParamItem* parenteses);

// The explanatory-note references of the accounts of one company at a time:
// rows (CONTACTB, SEQINDICE) of RELACNOTAEXPLINDICEPLESPEC whose SEQUENCIA
// lies in the user's interval. Owns its table.
class TnNotasExplicativas {
public:
  TnNotasExplicativas() = default;
  ~TnNotasExplicativas();
  TnNotasExplicativas(const TnNotasExplicativas&) = delete;
  TnNotasExplicativas& operator=(const TnNotasExplicativas&) = delete;

  // Loads the references of `empresa` for the interval text of
  // "pIndiceNotaExplica" ("1;3-5"); a blank text loads nothing. The first
  // call builds the query (the interval read strictly: a malformed text
  // raises EConvertError and nothing is loaded); later calls run it again for
  // the new company. Database errors are not caught.
  void CarregarIndicesNotas(int empresa, const std::string& intervalo);
  // `descricao` followed by " (3)(7)" for an account with the references 3
  // and 7; unchanged when nothing is loaded or the account has none.
  std::string DescricaoComNotas(const std::string& descricao, double contaCtb) const;
  // The loaded table (null until a company was loaded with a non-blank interval).
  TnClientDataSet* Tabela() const { return FTabela; }

private:
  TnClientDataSet* FTabela = nullptr;
  TField* FCampoConta = nullptr;
  TField* FCampoIndice = nullptr;
};

// The account-group types of the company's chart (CFGPLANOESPEC), kept
// between companies. Owns its query.
class TnGruposBalanco {
public:
  TnGruposBalanco() = default;
  ~TnGruposBalanco();
  TnGruposBalanco(const TnGruposBalanco&) = delete;
  TnGruposBalanco& operator=(const TnGruposBalanco&) = delete;

  // "(ClassifConta like '1%' or ClassifConta like '2%') and (<filtro>)" for
  // the groups 1..9 of `empresa` whose type is set and is not 3 (result);
  // "(1=2) and (<filtro>)" when there is none (or no configuration row), so
  // no row is kept. A blank `filtro` counts as "0 = 0". `filtro` is the
  // caller's own condition text.
  std::string FiltroGruposBalanco(const std::string& filtro, int empresa);

private:
  TnClientDataSet* FContasAtivoPassivo = nullptr;
};

// Sets "Movimento", "SaldoAnterior", "SaldoAtual", "Debito" and "Credito" of
// every synthetic row (TIPOCONTA = 1) to 0. The table is left filtered on
// "TIPOCONTA = 1"; the caller sets its own filter again.
void ZerarContasSinteticas(TnClientDataSet* dados);

// Whether a row after the current one of `dados`, in its order, under the
// current row's classification (its text begins with it) has a balance
// (`saldo`) other than 0: the walk stops at the first following row outside
// the subtree. The table is left on the row it started from. Keeps a
// synthetic account whose own balance is 0 when an account under it has one.
bool TemDescendenteComSaldo(TnClientDataSet* dados, TField* classif, TField* saldo);

// The result not yet closed, shown inside equity. A balance table of the
// provider (rows of CONTACTB, CLASSIFCONTA, DESCRCONTA, TIPOCONTA,
// SALDOATUAL) holds at its date the balance of the result groups
// (CFGPLANOESPEC.TIPOGRUPOn = 3) that no closing entry has moved to equity
// yet; the sheets leave those groups out, so without this line the assets
// exceed liabilities and equity by that balance. `IncluirResultadoNaoEncerrado`
// appends one analytic row captioned `kDescrResultadoNaoEncerrado`, with the
// reduced code `kContaResultadoNaoEncerrado`, under the company's equity
// account (DEFPLANOESPEC kind 7) or, without one, under the last title one
// level below the liability group's root (or the root itself), as the last
// account of that level; its SALDOATUAL is the result in
// the liability group's sign (a profit positive) and every title row above it
// takes the amount too. Nothing is added when the result is 0 (a closed year
// at its end) or the chart has no liability group. Returns the amount added.
// The table's filter is off afterwards and its index is kept.
// The balance of the result groups in a balance table of the provider, from
// its analytic rows (the company rows when it has branch rows), in the
// liability group's sign (a profit positive): before the period
// (SALDOANTERIOR) and at its end (SALDOATUAL). Zero without a liability
// group. Two statements: the group types and natures of the chart.
struct TResultadoAberto {
  double Anterior = 0, Atual = 0;
};
TResultadoAberto ResultadoNaoEncerrado(TnClientDataSet* dados, int empresa);
inline constexpr const char* kDescrResultadoNaoEncerrado = "Resultado do período não encerrado";
inline constexpr double kContaResultadoNaoEncerrado = -1;
double IncluirResultadoNaoEncerrado(TnClientDataSet* dados, int empresa);
// The balance-sheet code of a row's account (Nutilctb_u::TnDadosConta::TipoBalanco);
// the row of the unclosed result counts as a result account, so it enters
// the sheet with the accounts marked for the balance sheet.
int TipoBalancoLinha(double contaCtb);

// A balance sheet's two totals, as its lines print them: the balance of the
// asset group and that of the liability and equity group (`descrAtivo`,
// `descrPassivo` their descriptions), at `data`. Where they differ to the
// cent the report says so as an error (the company, the day, both totals and
// the difference), so that the print, which still shows them, never ends as
// a complete balance sheet (nrw: status 4). A company without one of the two
// groups prints no such pair: nothing is said.
void ConferirTotaisDoBalanco(TnrwReport& report, int empresa, const std::string& nomeEmpresa, TDateTime data,
                             const std::string& descrAtivo, double ativo, const std::string& descrPassivo,
                             double passivo);

}  // namespace nrw::balanco
