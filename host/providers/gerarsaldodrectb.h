// TnCtbDPGerarSaldoDRECtb: the lines of a company's statement layout with a
// balance per line for a period, the provider behind the income statements,
// the accounting statements by layout (value added, cash flows, retained
// earnings, comprehensive income), the funds statement and the analyses of
// the income statement.
//
// Parameters (text; names without regard to case) and their defaults:
//   pCodigoEmpresa         company (required)
//   pCodigoEstabInclusion  ""   branch interval ("1;3", "1-4"); "" = all branches
//   pDataInicial           "01/01/0001" first day; blank or year 1 = no lower bound
//   pDataFinal             ""   last day; blank = no upper bound
//   pTipoProcesso          "1"  1 income statement, 2 funds statement, 3 value added,
//                               4 direct cash flow, 5 indirect cash flow, 6 retained
//                               earnings, 7 comprehensive income
//   pTipoSaldoCtb          "0"  0 corporate; 1 fiscal (IFRS adjustments, origin "AI", left out)
//   pIgnorarSaldoAnt       "0"  "1": the balance before the period counts as 0
//   pFiltroOrigemLcto      ""   entry origins to include, ";"-separated; "" = every origin
//   pConsiderarFiltroLctoCtb "1" apply the application's entry filter
//   pCodigoIdioma          ""   accepted; layout lines are described in one language
//   pCodigoMoeda           "0"  0 or 1 = reais; the functional currency = its amounts;
//                               another currency = converted at the daily rate
//   pReferReport           ""   the report's handle: progress and cancel
//
// The layout. Kind 1 reads the company's CFGPLANOESPEC.CODIGODRE; every kind
// (kind 1 too, when the company names none) then reads the company's layout
// of that kind in CFGDREPROCESSO and last the first CFGDRE (lowest code) of
// the matching CFGDRE.TIPODRE (TipoDrePorProcesso). No layout: an empty
// result, not an error.
//
// The lines (DRE), each computed once per run:
//   TIPOCONTADRE '1'  sums over its DRECONTA rows (the account of that
//                     classification and every account below it; OPERACAO 2
//                     subtracts, any other value adds) the figure that
//                     TIPOSALDOCONTACTB names: 1 previous balance, 2 movement
//                     (debits - credits), 3 debits, 4 credits, 5 current
//                     balance (previous + movement), 6 average of previous and
//                     current; the debit-positive sum (1, 2, 5, 6) is then
//                     multiplied by NATUREZACONTADRE, so a line shows its
//                     natural side as positive; debits and credits (3, 4) are
//                     sums and stay positive.
//   TIPOCONTADRE '2'  adds (OPERACAO 1) or subtracts (2) the lines its
//                     DREDETALHE rows name, as those lines show them.
//   TIPOCONTADRE '3'  evaluates FORMULACONTADRE: "[n]" is line n, with + - * /
//                     and parentheses and decimal numbers; a division by zero
//                     gives 0, as does a malformed formula.
//   A line with no source of its own (no DRECONTA, no DREDETALHE, no
//   formula) that has lines below it (TIPOCLASSIFDRE 1) carries their sum,
//   each turned to its natural side; a title line stays 0. A line that
//   refers to itself through other lines counts that reference as 0.
// The movement figures (2, 3 and 4) of every account leave out the year-end
// closing entries (origin "EN", and in the functional currency the zeroing
// entries of that origin): a closed year shows its result, and the equity
// account that receives it does not show it again (the closing has no cash
// effect, so a cash flow of a closed year adds up to the change in cash).
// The balances (1, 5 and 6) keep them: a result account starts a new year at
// 0 and is 0 at the end of a closed year.
// MOVIMENTO is 1 when an account of the line (or of a line it uses) moved
// in the period, else 0.
//
// Result "cdsDRE" (the same object for the provider's whole life; each run
// empties and refills it, so a caller's index and field references stay
// valid), one row per layout line in classification order: CONTADRE,
// CLASSIFCONTADRE, TIPOCLASSIFDRE (1 synthetic, 2 analytic), CLASSIFCONTA
// (the first classification of the line's accounts, for ordering),
// DESCRCONTADRE, NATUREZACONTADRE (1 debit, -1 credit), TIPOCONTADRE,
// TIPOSALDOCONTACTB, SALDOANTERIOR, DEBITO, CREDITO (the line's accounts, in
// their debit-positive sign), SALDOATUAL (the line's amount), MOVIMENTO,
// IMPRIMIRCONTADRE and IMPCONTADREREGIME (null read as 0).
//
// Cost: the layout (three statements), the chart, the account computation of
// Ncalculosaldoctb_u (its constant number of statements) and one statement
// for the closing entries of the period; lines are mapped to accounts in
// memory. Memory follows accounts and lines, never entries.
#pragma once
#include <functional>
#include <string>

#include "host/providers/dmpowerparam.h"

namespace nrw {

class TnCtbDPGerarSaldoDRECtb : public TnDMPowerParam {
public:
  TnCtbDPGerarSaldoDRECtb();
  ~TnCtbDPGerarSaldoDRECtb() override;

  void Inicializar() override;
  void Executar() override;
  Variant GetPropertyValue(const std::string& name) override;
  std::string ClassName() const override { return "TnCtbDPGerarSaldoDRECtb"; }

  // The layout the last run used (0: none), statements it sent and whether
  // the period had movement.
  int CodigoDreUltimaExecucao() const { return FCodigoDre; }
  int ConsultasUltimaExecucao() const { return FConsultas; }
  bool ExisteMovimento() const { return FExisteMovimento; }

  // CFGDRE.TIPODRE of the layouts of a process kind (1..7); 0 for another kind.
  static int TipoDrePorProcesso(int tipoProcesso);

private:
  void DefinirCampos();
  int FCodigoDre = 0;
  int FConsultas = 0;
  bool FExisteMovimento = false;
};

// Evaluates a statement-line formula: "[n]" takes valor(n); + - * / with the
// usual precedence, unary minus, parentheses and numbers ("12,5" or "12.5").
// A division by zero gives 0; a malformed formula gives 0 as a whole.
double AvaliarFormulaDre(const std::string& formula, const std::function<double(int)>& valor);

}  // namespace nrw
