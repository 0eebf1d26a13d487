// Routines the balance sheets and the statements share: the amount text with
// its closing parenthesis in a separate layout variable, the explanatory-note
// references appended to account descriptions, the condition that keeps the
// asset and liability groups of a company's chart, and the zeroing of the
// synthetic rows of a balance table before it is re-totalled.
#pragma once
#include <string>

#include "host/core/dataset.h"
#include "host/report/params.h"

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

}  // namespace nrw::balanco
